// SPDX-License-Identifier: MIT
// The Convergence window read at the scale the environment sets (QT_SCALE_FACTOR, one run of this
// test for each scale; see tests/CMakeLists.txt), in English and German: its tooltips are shown
// wrapped at a readable width, a readouts area that scrolls ends under a whole line and shows
// every forecast row whole when scrolled down, and the forecast's columns keep an em apart.
#include "support/convergenceforecastprobe.h"
#include "support/screenplaces.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "ui/convergence/convergenceforecast.h"
#include "ui/convergence/convergencewindow.h"
#include "ui/placement.h"

#include <QHelpEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QTranslator>

using namespace zirvo;
using test::kFrame;
using test::Where;

namespace {

double environmentScale()
{
    bool ok = false;
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? scale : 1.0;
}

// The tooltip shown now, if any.
QLabel *shownToolTip()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel") && w->isVisible())
            return qobject_cast<QLabel *>(w);
    }
    return nullptr;
}

// The widgets that draw a line of the readouts: those with no widgets inside.
QList<QWidget *> lines(QWidget *panel)
{
    QList<QWidget *> out;
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        if (!w->isHidden() && w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
            out << w;
    }
    return out;
}

} // namespace

class TestConvergenceLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void toolTipsWrap_data();
    void toolTipsWrap();
    void wrappedToolTipsStayPlainText();
    void rowsWholeAndApart_data();
    void rowsWholeAndApart();

private:
    void open(const QString &language);
    QLabel *cell(int row, int column) const
    {
        return m_c->findChild<QLabel *>(QStringLiteral("ForecastCell%1_%2").arg(row).arg(column));
    }

    QTemporaryDir m_dir;
    test::FakeDialogs m_dialogs;
    Window1 *m_w = nullptr;
    QPointer<ConvergenceWindow> m_c;
    test::ProgramTranslation m_translation;
};

void TestConvergenceLayout::initTestCase()
{
    // Each run is at the scale it is named after, or it proves nothing of that scale.
    m_w = test::freshMainWindow();
    QCOMPARE(m_w->devicePixelRatioF(), environmentScale());
}

void TestConvergenceLayout::init()
{
    m_dialogs = test::FakeDialogs();
    test::programDialogs().install(&m_dialogs);
    m_w = test::freshMainWindow();
}

void TestConvergenceLayout::cleanup()
{
    QToolTip::hideText();
    if (m_c)
        m_c->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_translation.reset();
    test::programDialogs().install(nullptr);
}

// Opens the window in that language over a state whose readouts are about as long as they get,
// its forecast in.
void TestConvergenceLayout::open(const QString &language)
{
    if (language != QLatin1String("en"))
        QVERIFY2(m_translation.install(language, QStringLiteral(ZIRVO_TRANSLATIONS_DIR)), qPrintable(language));
    Window1Probe::menuItems(*m_w).CalculateConvergence->trigger();
    m_c = m_w->convergenceWindow();
    QVERIFY(m_c && m_c->isVisible());
    test::loadThroughFile(m_w, m_dir.filePath(QStringLiteral("long.pi")), 2000000000001,
                          QStringLiteral("3.1415926535892931"));
    const auto *forecast = m_c->findChild<ConvergenceForecast *>();
    QVERIFY(forecast);
    QTRY_VERIFY_WITH_TIMEOUT(
        ConvergenceForecastProbe::forecast(*forecast) && !ConvergenceForecastProbe::isWorking(*forecast), 10000);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void TestConvergenceLayout::toolTipsWrap_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("widget");
    for (const char *language : {"en", "de"}) {
        // The longest: a forecast note's, a readout's that names a CSV column, a heading's; and a
        // short one, a line of its own.
        for (const char *name : {"DriftOvertakes", "RoundingDrift", "ExactPartialSumName", "ForecastHeading",
                                 "ForecastHeader4", "HelpButton"})
            QTest::addRow("%s %s", language, name) << QString::fromLatin1(language) << QString::fromLatin1(name);
    }
}

void TestConvergenceLayout::toolTipsWrap()
{
    QFETCH(QString, language);
    QFETCH(QString, widget);
    open(language);
    auto *w = m_c->findChild<QWidget *>(widget);
    QVERIFY(w);
    const QString tip = w->toolTip();
    QVERIFY(!tip.isEmpty());
    // The pointer resting on the widget, as the application sends it.
    const QPoint at = w->rect().center();
    QHelpEvent event(QEvent::ToolTip, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &event);
    QLabel *shown = shownToolTip();
    QVERIFY2(shown, "no tooltip shown");

    const int width = ConvergenceWindow::toolTipWidth();
    const QFontMetrics fm(shown->font());
    const QStringList shownLines = shown->text().split(u'\n');
    // The same words, no line wider than the width, and a long one on more lines than one.
    QCOMPARE(shownLines.join(u' ').simplified(), QString(tip).replace(u'\n', u' ').simplified());
    for (const QString &line : shownLines)
        QVERIFY2(fm.horizontalAdvance(line) <= width,
                 qPrintable(QStringLiteral("%1 px of %2: %3").arg(fm.horizontalAdvance(line)).arg(width).arg(line)));
    if (fm.horizontalAdvance(tip) > width)
        QVERIFY2(shownLines.size() >= 2, qPrintable(shown->text()));
    else
        QCOMPARE(shownLines.size(), 1);
    // The tip itself no wider than its lines and its margins.
    QVERIFY2(shown->width() <= width + 2 * fm.height(), qPrintable(QString::number(shown->width())));
    // What the widget says it is stays as written: a screen reader reads no line breaks of ours.
    QCOMPARE(w->toolTip(), tip);
}

void TestConvergenceLayout::wrappedToolTipsStayPlainText()
{
    const QFont font = QToolTip::font();
    const int width = QFontMetrics(font).averageCharWidth() * 20;
    // A text that Qt would take for markup is shown as written, each of its lines whole.
    const QString markup = QStringLiteral("<b>bold</b> and a line long enough to be wrapped at twenty characters");
    const QString wrapped = ConvergenceWindow::wrappedToolTip(markup, font, width);
    QVERIFY(!wrapped.contains(QStringLiteral("<b>")));
    QTextDocument shown;
    shown.setHtml(wrapped);
    QCOMPARE(shown.toPlainText().simplified(), markup);
    QVERIFY2(shown.toPlainText().count(u'\n') + shown.toPlainText().count(QChar::LineSeparator) >= 2,
             qPrintable(wrapped));
    // Plain text comes back plain, its own line breaks kept.
    const QString plain = ConvergenceWindow::wrappedToolTip(QStringLiteral("one\ntwo"), font, width);
    QCOMPARE(plain, QStringLiteral("one\ntwo"));
    QCOMPARE(ConvergenceWindow::wrappedToolTip(QString(), font, width), QString());
}

void TestConvergenceLayout::rowsWholeAndApart_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("screen"); // in logical pixels at the scale of this run
    QTest::addColumn<int>("where");    // 0 centred, 1 against the left edge, 2 the right, 3 the top
    const double scale = environmentScale();
    for (const char *language : {"en", "de"}) {
        for (QSize s : test::kCommonScreens) {
            const QSize logical = test::logicalScreen(s, scale);
            for (int where = 0; where < 4; ++where)
                QTest::addRow("%s %dx%d at %g, place %d", language, s.width(), s.height(), scale, where)
                    << QString::fromLatin1(language) << logical << where;
        }
    }
}

void TestConvergenceLayout::rowsWholeAndApart()
{
    QFETCH(QString, language);
    QFETCH(QSize, screen);
    QFETCH(int, where);
    open(language);
    if (QTest::currentTestFailed())
        return;
    const QRect available(QPoint(0, 0), screen);
    const QRect main = test::mainFrameAt(available, m_w, Where(where));
    const QRect r = placeBeside(available, main, kFrame, m_c->sizes());
    m_c->resize(r.size());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_c->grab();
    const QString place = QStringLiteral(" (window %1x%2)").arg(r.width()).arg(r.height());

    auto *side = m_c->findChild<QScrollArea *>(QStringLiteral("Readouts"));
    QVERIFY(side);
    QWidget *viewport = side->viewport();
    QScrollBar *bar = side->verticalScrollBar();
    const auto inViewport = [viewport](const QWidget *w) { return QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()); };
    // At every place it scrolls to, the area's lower edge runs between two lines, never across
    // one: step by step down to the end, and back up; each step gets somewhere.
    QList<int> reached;
    bool stuck = false;
    const auto step = [&](QAbstractSlider::SliderAction action) {
        const int before = bar->value();
        bar->triggerAction(action);
        QCoreApplication::processEvents();
        stuck = stuck || bar->value() == before;
        reached << bar->value();
    };
    bar->setValue(bar->minimum());
    reached << bar->value();
    while (bar->value() < bar->maximum() && !stuck)
        step(QAbstractSlider::SliderSingleStepAdd);
    while (bar->value() > bar->minimum() && !stuck)
        step(QAbstractSlider::SliderSingleStepSub);
    QVERIFY2(!stuck, qPrintable(QStringLiteral("the scroll bar stuck at %1").arg(bar->value()) + place));
    for (int v : std::as_const(reached)) {
        bar->setValue(v);
        QCoreApplication::processEvents();
        for (const QWidget *w : lines(side->widget())) {
            const QRect at = inViewport(w);
            QVERIFY2(at.bottom() < viewport->height() || at.top() >= viewport->height(),
                     qPrintable(w->objectName() +
                                QStringLiteral(" cut at the bottom, %1..%2 of %3, scrolled to %4")
                                    .arg(at.top())
                                    .arg(at.bottom())
                                    .arg(viewport->height())
                                    .arg(bar->value()) +
                                place));
        }
    }
    const int rows =
        int(std::min<std::size_t>(ConvergenceForecastProbe::rows(*m_c->findChild<ConvergenceForecast *>()).size(),
                                  ConvergenceForecast::kShownRows));
    QVERIFY(rows > 0);
    for (int row = 0; row < rows; ++row) {
        // The decimals an em or more after the error, so that the two do not read as one number.
        QLabel *error = cell(row, 2);
        QLabel *decimals = cell(row, 3);
        const int em = QFontMetrics(error->font()).horizontalAdvance(u'M');
        const int gap = decimals->x() - (error->x() + QFontMetrics(error->font()).horizontalAdvance(error->text()));
        QVERIFY2(gap >= em, qPrintable(QStringLiteral("\"%1\" and \"%2\" %3 px apart, an em is %4")
                                           .arg(error->text(), decimals->text())
                                           .arg(gap)
                                           .arg(em) +
                                       place));
        // And the decimals right under the end of their heading.
        auto *heading = m_c->findChild<QLabel *>(QStringLiteral("ForecastHeader3"));
        QVERIFY(heading);
        QCOMPARE(decimals->x() + decimals->width(), heading->x() + heading->width());
    }
}

ZIRVO_TEST_MAIN(TestConvergenceLayout)
#include "test_convergencelayout.moc"
