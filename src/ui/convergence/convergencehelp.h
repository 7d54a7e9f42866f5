// SPDX-License-Identifier: MIT
#pragma once
// What the Convergence window shows, in words: each line of its chart and each of its readouts,
// for a reader who meets them for the first time. It opens from that window (F1, or "?" and its
// "?" button, which close it again) and closes with it.

#include "ui/placement.h"

#include <QStringList>
#include <QWidget>

class QKeyEvent;

namespace zirvo {

class ConvergenceHelpProbe;

class ConvergenceHelp : public QWidget {
    Q_OBJECT
public:
    // A window of its own over that one, deleted when closed or when that one goes.
    explicit ConvergenceHelp(QWidget *convergenceWindow);

    // Puts it beside the Convergence window before it is shown, where it covers neither that
    // one nor `main` (may be null), as far as the screen allows; never over the main window's
    // value field, buttons, time or count where the screen has any such room.
    void placeBeside(const QWidget *convergenceWindow, const QWidget *main);

    // "?", with or without the Shift it takes to type: the key that opens and closes it.
    static bool isQuestionKey(const QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class ConvergenceHelpProbe;

    // The explanation, one paragraph each, in the language the program speaks.
    static QStringList paragraphs();

    WindowSizes m_sizes; // its smallest (the text scrolls) and the size it opens at
};

} // namespace zirvo
