// SPDX-License-Identifier: MIT
// Where a window opens beside the main window when the screen is short of room, worked out from
// rectangles alone: the free room around windows already open, a window that takes less than its
// minimum rather than cover what must stay in sight, and a window placed clear of several; and a
// new window placed clear of the windows it opens from.
#include "support/screenplaces.h"
#include "support/zirvotest.h"

#include "ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <memory>

using namespace zirvo;
using test::kFrame;

namespace {

// Rectangles in a fixed order, for comparing lists whatever order they came in.
QList<QRect> sorted(QList<QRect> rects)
{
    std::sort(rects.begin(), rects.end(), [](const QRect &a, const QRect &b) {
        return std::make_tuple(a.left(), a.top(), a.width(), a.height()) <
               std::make_tuple(b.left(), b.top(), b.width(), b.height());
    });
    return rects;
}

} // namespace

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void freeRooms_data();
    void freeRooms();
    void shortOfRoom_data();
    void shortOfRoom();
    void clearOfOthers_data();
    void clearOfOthers();
    void newWindowClear_data();
    void newWindowClear();
};

void TestPlacement::freeRooms_data()
{
    QTest::addColumn<QList<QRect>>("taken");
    QTest::addColumn<QList<QRect>>("expected");
    const QRect screen(0, 0, 100, 80);
    QTest::newRow("nothing taken") << QList<QRect>{} << QList<QRect>{screen};
    QTest::newRow("one off the screen") << QList<QRect>{QRect(200, 0, 10, 10)} << QList<QRect>{screen};
    QTest::newRow("one in the middle: four strips")
        << QList<QRect>{QRect(40, 30, 20, 20)}
        << QList<QRect>{QRect(0, 0, 40, 80), QRect(60, 0, 40, 80), QRect(0, 0, 100, 30), QRect(0, 50, 100, 30)};
    QTest::newRow("against the left edge: no strip there")
        << QList<QRect>{QRect(0, 30, 20, 20)}
        << QList<QRect>{QRect(20, 0, 80, 80), QRect(0, 0, 100, 30), QRect(0, 50, 100, 30)};
    QTest::newRow("all of it") << QList<QRect>{QRect(-5, -5, 200, 200)} << QList<QRect>{};
    // Two side by side: the strips between and around them, none inside another.
    QTest::newRow("two side by side") << QList<QRect>{QRect(10, 10, 20, 60), QRect(50, 10, 20, 60)}
                                      << QList<QRect>{QRect(0, 0, 10, 80), QRect(30, 0, 20, 80), QRect(70, 0, 30, 80),
                                                      QRect(0, 0, 100, 10), QRect(0, 70, 100, 10)};
}

void TestPlacement::freeRooms()
{
    QFETCH(QList<QRect>, taken);
    QFETCH(QList<QRect>, expected);
    const QRect screen(0, 0, 100, 80);
    const QList<QRect> free = freeRects(screen, taken);
    QCOMPARE(sorted(free), sorted(expected));
    for (const QRect &f : free) {
        QVERIFY(screen.contains(f));
        for (const QRect &t : taken)
            QVERIFY(!f.intersects(t));
    }
}

void TestPlacement::shortOfRoom_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("expected");
    // A window that wants 900x440, shows everything from 600 wide on (its readouts scrolled up and
    // down), and is of use down to 450 wide, its readouts scrolled sideways too. The main window's
    // value field, buttons, time and count lie 20 in from its sides.
    QTest::newRow("room for the minimum: beside it, whole below the preferred width")
        << QRect(0, 0, 1920, 1080) << QRect(0, 300, 1000, 370) << QRect(1016, 330, 900, 440);
    // Centred on 1366x768, the sides have 520 each less the frame: less than the minimum.
    QTest::newRow("1366x768: the room there is on the right, not over it")
        << QRect(0, 0, 1366, 768) << QRect(533, 199, 300, 370) << QRect(849, 30, 513, 734);
    QTest::newRow("off to the right: the room there is on the left")
        << QRect(0, 0, 1366, 768) << QRect(600, 199, 300, 370) << QRect(4, 30, 580, 734);
    // 1190 wide: 445 beside it, less than its least framed; 465 beside its controls, over its edge.
    QTest::newRow("no room beside it: over its edge, clear of its controls")
        << QRect(0, 0, 1190, 768) << QRect(445, 199, 300, 370) << QRect(729, 30, 457, 734);
    // 800 wide: not even beside its controls; at the screen's edge, at its least.
    QTest::newRow("no room at all: at the edge, its least across")
        << QRect(0, 0, 800, 600) << QRect(250, 115, 300, 370) << QRect(346, 30, 450, 566);
}

void TestPlacement::shortOfRoom()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, main);
    QFETCH(QRect, expected);
    WindowSizes sizes;
    sizes.least = QSize(450, 360);
    sizes.minimum = QSize(600, 360);
    sizes.preferred = QSize(900, 440);
    sizes.heightForWidth = [](int width) { return width >= 700 ? 440 : 900; };
    const QRect keep = main.adjusted(20, 60, -20, -30);
    const QRect r = placeBeside(screen, main, kFrame, sizes, keep);
    QCOMPARE(r, expected);
    const QRect framed = r.marginsAdded(kFrame);
    QVERIFY2(screen.contains(framed), "it leaves the screen");
    QVERIFY(r.width() >= sizes.least.width() && r.height() >= sizes.least.height());
    const QByteArray tag = QTest::currentDataTag();
    if (!tag.startsWith("no room"))
        QVERIFY2(!framed.intersects(main), "it covers the main window");
    if (!tag.startsWith("no room at all"))
        QVERIFY2(!framed.intersects(keep), "it covers the main window's controls");
    // Without a least size it is never narrower than its minimum.
    sizes.least = QSize();
    const QRect plain = placeBeside(screen, main, kFrame, sizes, keep);
    QVERIFY(plain.width() >= sizes.minimum.width());
}

void TestPlacement::clearOfOthers_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QList<QRect>>("keepClear"); // the main window's controls, the main window, the window beside
    QTest::addColumn<QRect>("expected");
    const QRect controls(553, 259, 260, 250), main(533, 199, 300, 370);
    QTest::newRow("room beside both: right of the one beside")
        << QRect(0, 0, 1920, 1080) << QList<QRect>{controls, main, QRect(845, 199, 500, 500)}
        << QRect(1361, 229, 384, 476);
    QTest::newRow("no room right of it: on the main window's other side, level with it")
        << QRect(0, 0, 1366, 768) << QList<QRect>{controls, main, QRect(845, 0, 521, 768)} << QRect(133, 30, 384, 476);
    // The free room left of the main window is narrower than it would like: as wide as the room.
    QTest::newRow("narrow room: as narrow as it, no narrower than its minimum")
        << QRect(0, 0, 910, 512)
        << QList<QRect>{controls.translated(-250, -100), main.translated(-250, -100), QRect(595, 0, 315, 512)}
        << QRect(4, 30, 263, 476);
    // Nowhere clear of the window beside: over it, still clear of the main window.
    QTest::newRow("over the one beside, not the main window")
        << QRect(0, 0, 1366, 768) << QList<QRect>{controls, main, QRect(0, 0, 1366, 768)} << QRect(4, 30, 384, 476);
    // Nor of the main window (175 beside it): over its edge, clear of its controls (195 beside them).
    QTest::newRow("over the main window's edge, clear of its controls")
        << QRect(0, 0, 650, 512)
        << QList<QRect>{controls.translated(-358, -128), main.translated(-358, -128), QRect(0, 0, 650, 512)}
        << QRect(4, 30, 187, 476);
}

void TestPlacement::clearOfOthers()
{
    QFETCH(QRect, screen);
    QFETCH(QList<QRect>, keepClear);
    QFETCH(QRect, expected);
    WindowSizes sizes;
    sizes.minimum = QSize(180, 140);
    sizes.preferred = QSize(384, 476);
    const QRect beside = keepClear.last();
    const QRect r = placeClear(screen, keepClear, beside, kFrame, sizes);
    QCOMPARE(r, expected);
    const QRect framed = r.marginsAdded(kFrame);
    QVERIFY2(screen.contains(framed), "it leaves the screen");
    QVERIFY(r.width() >= sizes.minimum.width() && r.height() >= sizes.minimum.height());
    QVERIFY2(!framed.intersects(keepClear.first()), "it covers the main window's controls");
    const QByteArray tag = QTest::currentDataTag();
    if (!tag.startsWith("over the main"))
        QVERIFY2(!framed.intersects(keepClear[1]), "it covers the main window");
    if (!tag.startsWith("over"))
        QVERIFY2(!framed.intersects(beside), "it covers the window beside");
}

void TestPlacement::newWindowClear_data()
{
    // On the screen's free area from its top left; the windows are not shown, so they have no
    // frames. The new window wants 150x150.
    QTest::addColumn<QRect>("near");
    QTest::addColumn<QRect>("main");       // empty: none
    QTest::addColumn<bool>("mainOverAll"); // the main window as large as the free area, not `main`
    QTest::addColumn<QRect>("kept");       // what must stay in sight of it, within it; empty: nothing
    QTest::addColumn<QRect>("expected");
    QTest::newRow("no main window: right of the one it opens from")
        << QRect(100, 100, 200, 200) << QRect() << false << QRect() << QRect(312, 100, 150, 150);
    QTest::newRow("the main window on that side: below, clear of both")
        << QRect(100, 100, 200, 200) << QRect(320, 100, 200, 200) << false << QRect() << QRect(100, 312, 150, 150);
    // Nowhere clear of the main window: over it, but beside what must stay in sight of it.
    QTest::newRow("the main window over the screen: clear of its controls")
        << QRect(330, 0, 200, 200) << QRect() << true << QRect(0, 0, 300, 300) << QRect(542, 0, 150, 150);
}

void TestPlacement::newWindowClear()
{
    QFETCH(QRect, near);
    QFETCH(QRect, main);
    QFETCH(bool, mainOverAll);
    QFETCH(QRect, kept);
    QFETCH(QRect, expected);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(available.width() >= 800 && available.height() >= 600, "the rows need a screen of 800x600 or more");
    if (mainOverAll)
        main = QRect(QPoint(0, 0), available.size());
    const QPoint origin = available.topLeft();
    QWidget nearWindow;
    nearWindow.setGeometry(near.translated(origin));
    std::unique_ptr<QWidget> mainWindow;
    if (!main.isEmpty()) {
        mainWindow = std::make_unique<QWidget>();
        mainWindow->setGeometry(main.translated(origin));
        if (!kept.isEmpty()) {
            auto *field = new QWidget(mainWindow.get());
            field->setObjectName(QStringLiteral("EditField1"));
            field->setGeometry(kept.translated(-main.topLeft()));
        }
    }
    QWidget window;
    WindowSizes sizes;
    sizes.minimum = QSize(100, 100);
    sizes.preferred = QSize(150, 150);
    placeNewWindowClear(&window, &nearWindow, mainWindow.get(), sizes);
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // The compositor places it; it only has the size it wants, as far as the screen goes.
        QCOMPARE(window.size(), sizes.preferred.boundedTo(available.size()));
        return;
    }
    QCOMPARE(window.geometry(), expected.translated(origin));
}

ZIRVO_BARE_TEST_MAIN(TestPlacement)
#include "test_placement.moc"
