#pragma once
// What the Convergence window shows, in words: each line of its chart and each of its readouts,
// for a reader who meets them for the first time. It opens from that window (F1 or its "?"
// button) and closes with it.

#include <QStringList>
#include <QWidget>

namespace zirvo {

class ConvergenceHelp : public QWidget {
    Q_OBJECT
public:
    // A window of its own over that one, deleted when closed or when that one goes.
    explicit ConvergenceHelp(QWidget *convergenceWindow);

    // The explanation, one paragraph each, in the language the program speaks.
    static QStringList paragraphs();
};

} // namespace zirvo
