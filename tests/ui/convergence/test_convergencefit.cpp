// SPDX-License-Identifier: MIT
// The Convergence window on the screens people have: where it opens beside the main window, and
// that at each size it opens at every readout, legend entry and button text is whole and the
// chart keeps its smallest size. Screens are worked out in logical pixels (W x H at scale s is
// W/s x H/s), so no real screen is needed. The desktop's font is the default one, and at scale 1
// also the larger one of qt6ct's "darker" scheme (12 points where Qt's default is 9: the font
// qt6ct hands to Qt when its configuration names none).
#include "support/convergenceforecastprobe.h"
#include "support/convergencewindowprobe.h"
#include "support/screenplaces.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "format/pifile.h"
#include "ui/convergence/convergencechart.h"
#include "ui/convergence/convergenceforecast.h"
#include "ui/convergence/convergencewindow.h"
#include "ui/placement.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTranslator>

using namespace zirvo;
using test::kFrame;
using test::kLargerFont;
using test::Where;

namespace {

// Whether some side of the main window has room for the window's smallest framed size.
bool roomBeside(const QRect &screen, const QRect &main, QSize smallest)
{
    const QSize framed = smallest.grownBy(kFrame);
    return screen.right() - main.right() >= framed.width() || main.left() - screen.left() >= framed.width() ||
           screen.bottom() - main.bottom() >= framed.height() || main.top() - screen.top() >= framed.height();
}

// The texts the chart's scene draws.
QStringList drawnTexts(const QChartView *view)
{
    QStringList out;
    for (QGraphicsItem *item : view->scene()->items()) {
        if (auto *t = dynamic_cast<QGraphicsTextItem *>(item); t && t->isVisible())
            out << t->toPlainText();
    }
    return out;
}

QString sizeText(QSize s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

} // namespace

class TestConvergenceFit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void placement_data();
    void placement();
    void opensWherePlacementSays();
    void fitsTheScreen_data();
    void fitsTheScreen();
    void lastXLabelInsideTheCard_data();
    void lastXLabelInsideTheCard();
    void exportCarriesTheWholeLegend();

private:
    void open(const QString &language);
    void loadLongReadouts();

    QTemporaryDir m_dir;
    test::FakeDialogs m_dialogs;
    Window1 *m_w = nullptr;
    QPointer<ConvergenceWindow> m_c;
    test::ProgramTranslation m_translation;
    test::DesktopFont m_font;
};

void TestConvergenceFit::init()
{
    m_dialogs = test::FakeDialogs();
    test::programDialogs().install(&m_dialogs);
    m_w = test::freshMainWindow();
}

void TestConvergenceFit::cleanup()
{
    if (m_c)
        m_c->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_translation.reset();
    test::programDialogs().install(nullptr);
    m_font.reset();
}

// Opens the Convergence window in that language ("en" the texts as written).
void TestConvergenceFit::open(const QString &language)
{
    if (language != QLatin1String("en"))
        QVERIFY2(m_translation.install(language, QStringLiteral(ZIRVO_TRANSLATIONS_DIR)), qPrintable(language));
    Window1Probe::menuItems(*m_w).CalculateConvergence->trigger();
    m_c = m_w->convergenceWindow();
    QVERIFY(m_c && m_c->isVisible());
}

// A state whose readouts are about as long as they get: many terms, 30-digit sums, a long value.
void TestConvergenceFit::loadLongReadouts()
{
    test::loadThroughFile(m_w, m_dir.filePath(QStringLiteral("long.pi")), 2000000000001,
                          QStringLiteral("3.1415926535892931"));
    QCoreApplication::processEvents();
    // The forecast of the loaded state comes from a thread of its own and adds its notes when it
    // does: the window is measured as it stands once they are in and laid out.
    if (m_c) {
        const auto *forecast = m_c->findChild<ConvergenceForecast *>();
        QVERIFY(forecast);
        QTRY_VERIFY_WITH_TIMEOUT(!ConvergenceForecastProbe::isWorking(*forecast), 10000);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

void TestConvergenceFit::placement_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("main"); // its frame
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("expected");
    // Wide enough for the readouts beside the chart from 700 on; narrower, they go under it and
    // the window wants to be 760 high.
    const QSize preferred(900, 440);
    const QMargins none;
    const QMargins frame(4, 30, 4, 4);
    QTest::newRow("room on the right") << QRect(0, 0, 1920, 1080) << QRect(100, 100, 300, 340) << none
                                       << QRect(QPoint(412, 100), preferred);
    QTest::newRow("with frames: the frames 12 apart")
        << QRect(0, 0, 1920, 1080) << QRect(100, 100, 308, 370) << frame << QRect(QPoint(424, 130), preferred);
    QTest::newRow("centred on 1920x1080: narrower, right")
        << QRect(0, 0, 1920, 1080) << QRect(810, 370, 300, 340) << none << QRect(1122, 370, 798, 440);
    QTest::newRow("a little narrower on the right before whole below")
        << QRect(0, 0, 1280, 1024) << QRect(0, 0, 380, 340) << none << QRect(392, 0, 888, 440);
    QTest::newRow("against the right edge: left")
        << QRect(0, 0, 1280, 1024) << QRect(980, 0, 300, 340) << none << QRect(QPoint(980 - 12 - 900, 0), preferred);
    QTest::newRow("at the top of 1280x1024: below")
        << QRect(0, 0, 1280, 1024) << QRect(490, 0, 300, 340) << none << QRect(QPoint(1280 - 900, 352), preferred);
    QTest::newRow("at the bottom of 1280x1024: above") << QRect(0, 0, 1280, 1024) << QRect(490, 684, 300, 340) << none
                                                       << QRect(QPoint(380, 684 - 12 - 440), preferred);
    // Above and below are too low for the readouts whole; on the right they go under the chart.
    QTest::newRow("centred on 1280x1024: under the chart, right")
        << QRect(0, 0, 1280, 1024) << QRect(490, 342, 300, 340) << none << QRect(802, 264, 478, 760);
    QTest::newRow("centred on 1366x768: right, moved up to be whole")
        << QRect(0, 0, 1366, 768) << QRect(533, 214, 300, 340) << none << QRect(845, 8, 521, 760);
    QTest::newRow("a panel at the top: within the free area")
        << QRect(0, 32, 1366, 736) << QRect(533, 214, 300, 340) << none << QRect(845, 32, 521, 736);
    // 1366x768 at scale 1.5: no side has room for its smallest, so it covers as little as it can:
    // at its smallest width against the right edge, as high as the screen (narrow, it stacks).
    QTest::newRow("no room: over it, on the screen")
        << QRect(0, 0, 910, 512) << QRect(305, 86, 300, 340) << frame << QRect(506, 30, 400, 478);
    // A wider main window off to the left: on the right it covers a narrower strip of it.
    QTest::newRow("no room, off to the left: right")
        << QRect(0, 0, 910, 512) << QRect(200, 86, 400, 340) << frame << QRect(506, 30, 400, 478);
    // Off to the right: the left side.
    QTest::newRow("no room, off to the right: left")
        << QRect(0, 0, 910, 512) << QRect(330, 86, 400, 340) << frame << QRect(4, 30, 400, 478);
    // Low and wide: below covers the least.
    QTest::newRow("no room, a wide main window near the top: below")
        << QRect(0, 0, 910, 512) << QRect(0, 0, 910, 130) << frame << QRect(4, 148, 900, 360);
}

void TestConvergenceFit::placement()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, main);
    QFETCH(QMargins, frame);
    QFETCH(QRect, expected);
    WindowSizes sizes;
    sizes.minimum = QSize(400, 360);
    sizes.preferred = QSize(900, 440);
    sizes.heightForWidth = [](int width) { return width >= 700 ? 440 : 760; };
    const QRect r = placeBeside(screen, main, frame, sizes);
    QCOMPARE(r, expected);
    QVERIFY2(screen.contains(r.marginsAdded(frame)), "it leaves the screen");
    QVERIFY(r.width() >= sizes.minimum.width() && r.height() >= sizes.minimum.height());
    if (!QByteArray(QTest::currentDataTag()).startsWith("no room"))
        QVERIFY2(!r.marginsAdded(frame).intersects(main), "it covers the main window");
}

void TestConvergenceFit::opensWherePlacementSays()
{
    // The main window somewhere off the middle of the screen, so that the side matters.
    const QRect available = m_w->screen()->availableGeometry();
    m_w->move(available.topLeft() + QPoint(10, 20));
    QTRY_COMPARE(m_w->frameGeometry().topLeft(), available.topLeft() + QPoint(10, 20));
    open(QStringLiteral("en"));
    const WindowSizes sizes = m_c->sizes();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // The compositor places it; it only has the size it wants, as far as the screen goes.
        QCOMPARE(m_c->size(), sizes.preferred.boundedTo(available.size()).expandedTo(sizes.minimum));
        return;
    }
    const QRect expected = placeBeside(available, m_w->frameGeometry(), frameMargins(m_w), sizes);
    QCOMPARE(m_c->geometry(), expected);
    QVERIFY(!m_c->frameGeometry().intersects(m_w->frameGeometry()));
}

void TestConvergenceFit::fitsTheScreen_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("screen"); // in logical pixels
    QTest::addColumn<int>("where");
    QTest::addColumn<int>("points"); // the desktop's font; 0: Qt's default
    const double scales[] = {1, 1.25, 1.5, 2};
    const std::pair<Where, const char *> places[] = {{Where::Centred, "centred"},
                                                     {Where::Left, "left"},
                                                     {Where::Right, "right"},
                                                     {Where::Top, "top"},
                                                     {Where::Bottom, "bottom"}};
    for (const char *language : {"en", "de"}) {
        for (QSize s : test::kCommonScreens) {
            for (double scale : scales) {
                const QSize logical = test::logicalScreen(s, scale);
                for (const auto &[where, name] : places) {
                    QTest::addRow("%s %dx%d at %g, %s", language, s.width(), s.height(), scale, name)
                        << QString::fromLatin1(language) << logical << int(where) << 0;
                    if (scale == 1)
                        QTest::addRow("%s %dx%d at %g, %s, larger font", language, s.width(), s.height(), scale, name)
                            << QString::fromLatin1(language) << logical << int(where) << kLargerFont;
                }
            }
        }
    }
}

void TestConvergenceFit::fitsTheScreen()
{
    QFETCH(QString, language);
    QFETCH(QSize, screen);
    QFETCH(int, where);
    QFETCH(int, points);
    if (points) {
        // The main window is made anew in that font, as it opens on such a desktop.
        m_font.setPointSize(points);
        m_w = test::freshMainWindow();
    }
    open(language);
    loadLongReadouts();
    const QRect available(QPoint(0, 0), screen);
    const QRect main = test::mainFrameAt(available, m_w, Where(where));
    // What must stay in sight of it, where that lies in the main window moved there.
    const QRect keep = test::keptInSightAt(m_w, main);
    QVERIFY(!keep.isEmpty() && main.contains(keep));
    const WindowSizes sizes = m_c->sizes();
    const QRect r = placeBeside(available, main, kFrame, sizes, keep);
    m_c->resize(r.size());
    QCoreApplication::processEvents(); // the chart lays itself out when the event loop turns
    m_c->grab();

    const QString where_ = QStringLiteral(" (window %1, smallest %2)").arg(sizeText(r.size()), sizeText(sizes.minimum));
    QCOMPARE(m_c->size(), r.size());
    QVERIFY2(available.contains(r.marginsAdded(kFrame)), qPrintable(QStringLiteral("off the screen") + where_));
    if (roomBeside(available, main, sizes.minimum))
        QVERIFY2(!r.marginsAdded(kFrame).intersects(main),
                 qPrintable(QStringLiteral("it covers the main window") + where_));
    // From 1366x768 on, at any font, the main window's value field, buttons, time and count stay
    // in sight, and it is no smaller than its least.
    if (screen.width() >= 1366 && screen.height() >= 768)
        QVERIFY2(!r.marginsAdded(kFrame).intersects(keep),
                 qPrintable(QStringLiteral("it covers the main window's controls") + where_));
    QVERIFY2(r.width() >= sizes.least.width() && r.height() >= sizes.least.height(), qPrintable(where_));

    const auto *view = m_c->findChild<QChartView *>(QStringLiteral("ConvergenceChart"));
    QVERIFY(view);
    QVERIFY2(view->width() >= ConvergenceChart::kSmallest.width() &&
                 view->height() >= ConvergenceChart::kSmallest.height(),
             qPrintable(QStringLiteral("chart ") + sizeText(view->size()) + where_));

    // Every readout, and the note and the button under them, whole in width, within sight or, in
    // a window narrower than its minimum, within reach of the scroll bar under them; where the
    // window had the room it wanted they are all in sight too, not scrolled away.
    const auto *side = m_c->findChild<QScrollArea *>(QStringLiteral("Readouts"));
    QVERIFY(side);
    const QWidget *viewport = side->viewport();
    const QScrollBar *sideways = side->horizontalScrollBar();
    if (r.width() >= sizes.minimum.width())
        QVERIFY2(sideways->maximum() == 0, qPrintable(QStringLiteral("the readouts scroll sideways") + where_));
    // Shown once the scroll area has laid itself out again (on Wayland, when the event loop turns).
    if (sideways->maximum() > 0)
        QTRY_VERIFY2(sideways->isVisible(), qPrintable(QStringLiteral("no scroll bar under the readouts") + where_));
    // Narrower than its minimum it scrolls sideways, and only reach is asked for.
    const bool roomForAll = r.width() >= sizes.minimum.width() && r.height() >= sizes.heightForWidth(r.width());
    QList<QWidget *> shown;
    for (QLabel *l : side->widget()->findChildren<QLabel *>()) {
        QVERIFY2(!l->text().isEmpty(), qPrintable(l->objectName()));
        const int needed = l->sizeHint().width();
        QVERIFY2(l->width() >= needed,
                 qPrintable(QStringLiteral("\"%1\" is %2 wide, needs %3").arg(l->text()).arg(l->width()).arg(needed) +
                            where_));
        shown << l;
    }
    auto *button = side->widget()->findChild<QPushButton *>(QStringLiteral("ExportButton"));
    QVERIFY(button);
    QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + 8,
             qPrintable(QStringLiteral("the button is %1 wide").arg(button->width()) + where_));
    QVERIFY2(button->width() >= button->minimumSizeHint().width(), qPrintable(where_));
    shown << button;
    for (QWidget *w : shown) {
        const QRect inViewport(w->mapTo(viewport, QPoint(0, 0)), w->size());
        const QRect inPanel(w->mapTo(side->widget(), QPoint(0, 0)), w->size());
        QVERIFY2(inPanel.left() >= 0 && inPanel.right() <= viewport->width() - 1 + sideways->maximum(),
                 qPrintable(w->objectName() + QStringLiteral(" cut at the side") + where_));
        if (roomForAll)
            QVERIFY2(viewport->rect().contains(inViewport),
                     qPrintable(w->objectName() + QStringLiteral(" out of sight") + where_));
    }
    if (roomForAll)
        QVERIFY2(!side->verticalScrollBar()->isVisible(), qPrintable(QStringLiteral("the readouts scroll") + where_));

    // Each legend entry whole, and no two alike: the run's four lines, and the dotted future's
    // entry while it is drawn.
    const QStringList drawn = drawnTexts(view);
    QSet<QString> names;
    int entries = 0;
    for (QLegendMarker *marker : view->chart()->legend()->markers()) {
        if (!marker->isVisible())
            continue; // the future's lines continue lines that have entries
        QVERIFY2(drawn.contains(marker->label()),
                 qPrintable(marker->label() + QStringLiteral(" not drawn whole among: ") + drawn.join(u'|') + where_));
        names << marker->label();
        ++entries;
    }
    QCOMPARE(names.size(), entries);
    QCOMPARE(entries, qobject_cast<const ConvergenceChart *>(view)->futurePointCount() > 0 ? 5 : 4);
}

void TestConvergenceFit::lastXLabelInsideTheCard_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QSize>("size");
    QTest::newRow("one term, smallest") << qint64(1) << QSize();
    QTest::newRow("a trillion terms, smallest") << qint64(2000000000001) << QSize();
    QTest::newRow("a trillion terms, wide") << qint64(2000000000001) << QSize(1200, 600);
    QTest::newRow("largest tier") << std::numeric_limits<qint64>::max() << QSize(900, 440);
}

void TestConvergenceFit::lastXLabelInsideTheCard()
{
    QFETCH(qint64, tier);
    QFETCH(QSize, size);
    open(QStringLiteral("en"));
    test::loadThroughFile(m_w, m_dir.filePath(QStringLiteral("x.pi")), tier, QStringLiteral("3.14159"));
    if (QTest::currentTestFailed())
        return;
    m_c->resize(size.isValid() ? size : m_c->minimumSize());
    QCoreApplication::processEvents();
    m_c->grab();
    const auto *view = m_c->findChild<QChartView *>(QStringLiteral("ConvergenceChart"));
    const QChart *chart = view->chart();
    const QStringList labels = ConvergenceWindowProbe::axisLabels(*m_c, Qt::Horizontal);
    QVERIFY(!labels.isEmpty());
    // The card is the chart's background, inside the chart's own margins around it.
    qreal left = 0, top = 0, right = 0, bottom = 0;
    chart->layout()->getContentsMargins(&left, &top, &right, &bottom);
    const QRectF card = chart->geometry().adjusted(left, top, -right, -bottom);
    bool found = false;
    for (QGraphicsItem *item : view->scene()->items()) {
        auto *t = dynamic_cast<QGraphicsTextItem *>(item);
        if (!t || t->toPlainText() != labels.last())
            continue;
        found = true;
        const QRectF r = t->sceneBoundingRect();
        QVERIFY2(card.contains(r), qPrintable(QStringLiteral("\"%1\" at %2..%3, the card ends at %4")
                                                  .arg(labels.last())
                                                  .arg(r.left())
                                                  .arg(r.right())
                                                  .arg(card.right())));
    }
    QVERIFY2(found, qPrintable(labels.last()));
}

void TestConvergenceFit::exportCarriesTheWholeLegend()
{
    // At its smallest, where the legend has the least room: the SVG's texts are the legend's
    // names whole, in English and in German.
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("de")}) {
        open(language);
        m_w->Timer1_Action(); // a step: a run to export
        m_c->resize(m_c->minimumSize());
        QCoreApplication::processEvents();
        const QString path = m_dir.filePath(language + QStringLiteral(".svg"));
        m_dialogs.answers << path;
        QVERIFY(m_c->exportRun());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(file.readAll());
        const auto *view = m_c->findChild<QChartView *>(QStringLiteral("ConvergenceChart"));
        for (QLegendMarker *marker : view->chart()->legend()->markers())
            QVERIFY2(!marker->isVisible() ||
                         svg.contains(QStringLiteral(">") + marker->label().toHtmlEscaped() + QStringLiteral("<")),
                     qPrintable(language + QStringLiteral(": ") + marker->label()));
        QVERIFY2(!svg.contains(QChar(0x2026)), "a cut text in the SVG");
        cleanup();
        init();
    }
}

ZIRVO_TEST_MAIN(TestConvergenceFit)
#include "test_convergencefit.moc"
