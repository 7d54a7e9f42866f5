// SPDX-License-Identifier: MIT
#pragma once
// The screens people have and where they leave the main window on them, worked out in logical
// pixels (W x H at scale s is W/s x H/s), so that no real screen is needed; the main window framed
// as a window manager frames it.

#include "ui/placement.h"

#include <QApplication>
#include <QFont>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <cmath>

namespace zirvo::test {

// A window manager's frame: a title bar and thin borders.
inline const QMargins kFrame(4, 30, 4, 4);

// The point size of the desktop font that qt6ct gives Qt when its configuration names none (Qt's
// default is 9).
constexpr int kLargerFont = 12;

// Common screens, in device pixels.
inline const QSize kCommonScreens[] = {{1366, 768}, {1280, 1024}, {1920, 1080}, {2560, 1440}};

// A screen of that many device pixels at that scale, in logical pixels.
inline QSize logicalScreen(QSize device, double scale)
{
    return QSize(int(std::floor(device.width() / scale)), int(std::floor(device.height() / scale)));
}

// Where a person leaves the main window on the screen.
enum class Where { Centred, Left, Right, Top, Bottom };

// The frame of the main window `main`, framed by kFrame, where a person left it on the screen.
inline QRect mainFrameAt(const QRect &screen, const QWidget *main, Where where)
{
    QRect r(QPoint(0, 0), main->frameGeometry().size().grownBy(kFrame));
    r.moveCenter(screen.center());
    switch (where) {
    case Where::Centred:
        break;
    case Where::Left:
        r.moveLeft(screen.left());
        break;
    case Where::Right:
        r.moveRight(screen.right());
        break;
    case Where::Top:
        r.moveTop(screen.top());
        break;
    case Where::Bottom:
        r.moveBottom(screen.bottom());
        break;
    }
    return r;
}

// What must stay in sight of the main window `main` (keptInSight), where that lies once its frame
// is `frame`, framed by kFrame.
inline QRect keptInSightAt(const QWidget *main, const QRect &frame)
{
    return keptInSight(main).translated(frame.topLeft() + QPoint(kFrame.left(), kFrame.top()) -
                                        main->geometry().topLeft());
}

// The desktop's font at another size, as on a desktop that sets one; the font the test began
// with comes back on reset() and when this goes.
class DesktopFont {
public:
    DesktopFont() = default;
    DesktopFont(const DesktopFont &) = delete;
    DesktopFont &operator=(const DesktopFont &) = delete;
    ~DesktopFont() { reset(); }
    void setPointSize(int points)
    {
        QFont font = m_font;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    void reset()
    {
        if (QApplication::font() != m_font)
            QApplication::setFont(m_font);
    }

private:
    QFont m_font = QApplication::font();
};

} // namespace zirvo::test
