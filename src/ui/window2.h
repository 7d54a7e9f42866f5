// SPDX-License-Identifier: MIT
#pragma once
// The Help window: a heading, a separator line and the help text.

#include <QString>
#include <QWidget>

class QLabel;

namespace zirvo {

// The help text as the program keeps it: nineteen lines joined by carriage returns.
QString helpText();

class Window2 : public QWidget {
    Q_OBJECT
public:
    // Showing it is the caller's step; it deletes itself when closed.
    Window2();

protected:
    void changeEvent(QEvent *event) override;

private:
    void Layout();
    void CreateControls();
    void showHeadingColour();

    QLabel *m_heading = nullptr; // StaticText2
};

} // namespace zirvo
