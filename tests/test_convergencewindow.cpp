// The Convergence window over a real main window: what it reads, when it samples, and how it
// starts over.
#include "support/zirvotest.h"

#include "format/pifile.h"
#include "ui/convergencewindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace zirvo;

class TestConvergenceWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readoutsOfAFreshCalculation();
    void readoutsOfALoadedPartialSum();
    void notAvailable_data();
    void notAvailable();
    void extremeValuesStillPlot_data();
    void extremeValuesStillPlot();
    void samplesOnlyWhileShownAndRunning();
    void followsAFastestRunAndFreezesOnPause();
    void followsAPacedRun();
    void followsTheDisplayWhilePaused();
    void readoutsAreSpokenAtMostOnceASecond();
    void startOverResetsTheChart();
    void aLoadResetsTheChart();
    void aStateGoingBackStartsTheLineOver();
    void chartStaysBoundedOverManyRefreshes();
    void closesWithItsMainWindow();

private:
    QString readout(const char *name) const { return m_c->findChild<QLabel *>(QLatin1String(name))->text(); }
    // Opens a saved calculation with these two lines, as every way of opening one ends.
    void load(qint64 tier, const QString &text)
    {
        SavedCalculation calc;
        calc.pi = text;
        calc.tier = tier;
        calc.caption = QStringLiteral("0:00:00:07");
        calc.seconds = QStringLiteral("07");
        calc.minutes = calc.hours = QStringLiteral("00");
        calc.days = QStringLiteral("0");
        const QString path = m_dir.filePath(QStringLiteral("saved.pi"));
        QString error;
        QVERIFY2(writeSavedCalculationFile(path, calc, &error), qPrintable(error));
        QVERIFY2(m_w->loadSavedCalculation(path, &error), qPrintable(error));
    }
    void setState(qint64 tier, double value)
    {
        CalculationState::Section s(m_w->controller().state());
        s.edit().tier = tier;
        s.edit().pi = PiValue::fromNumber(value);
    }
    // Lets the run commands' queued notice reach the window.
    static void settle() { QCoreApplication::processEvents(); }

    QTemporaryDir m_dir;
    Window1 *m_w = nullptr;
    QPointer<ConvergenceWindow> m_c;
};

void TestConvergenceWindow::init()
{
    m_w = test::freshMainWindow();
    m_w->CalculateConvergence()->trigger();
    m_c = m_w->convergenceWindow();
    QVERIFY(m_c->isVisible());
    QCOMPARE(m_c->mainWindow(), m_w);
}

void TestConvergenceWindow::cleanup()
{
    if (m_w->isRunning())
        m_w->PushButton2_Action();
    m_w->controller().thread()->stopAndWait();
    if (m_c)
        m_c->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestConvergenceWindow::readoutsOfAFreshCalculation()
{
    QCOMPARE(readout("TermsSummed"), QStringLiteral("1"));
    QCOMPARE(readout("Approximation"), QStringLiteral("4"));
    QCOMPARE(readout("Error"), QStringLiteral("8.58e-01"));
    QCOMPARE(readout("MatchingDecimals"), QStringLiteral("0"));
    QCOMPARE(readout("StepsPerSecond"), QStringLiteral("0"));
    QCOMPARE(readout("CorrectedEstimate"), QStringLiteral("3.890625"));
    QCOMPARE(readout("CorrectedDecimals"), QStringLiteral("0"));
    QCOMPARE(m_c->samples().size(), std::size_t(1));
}

void TestConvergenceWindow::readoutsOfALoadedPartialSum()
{
    // The correctly rounded sum of 1001 terms, as a saved file holds it.
    load(2001, QStringLiteral("3.142591654339543"));
    QCOMPARE(readout("TermsSummed"), QString(QStringLiteral("1") + QChar(0x202F) + QStringLiteral("001")));
    QCOMPARE(readout("Approximation"), QStringLiteral("3.142591654339543"));
    QCOMPARE(readout("Error"), QStringLiteral("9.99e-04"));
    QCOMPARE(readout("MatchingDecimals"), QStringLiteral("2"));
    QVERIFY(readout("CorrectedEstimate").startsWith(QStringLiteral("3.1415926535897")));
    QVERIFY2(readout("CorrectedDecimals").toInt() >= 13, qPrintable(readout("CorrectedDecimals")));
}

void TestConvergenceWindow::notAvailable_data()
{
    // As a file's lines can bring them: a tier that is no partial sum's, a value beyond a double.
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valueFinite");
    QTest::addColumn<bool>("tierOk");
    QTest::newRow("even tier") << qint64(4) << "3.2" << true << false;
    QTest::newRow("negative tier") << qint64(-3) << "3.2" << true << false;
    QTest::newRow("infinite value") << qint64(5) << "1e999" << false << true;
    QTest::newRow("negative infinite value") << qint64(5) << "-1e999" << false << true;
}

void TestConvergenceWindow::notAvailable()
{
    QFETCH(qint64, tier);
    QFETCH(QString, text);
    QFETCH(bool, valueFinite);
    QFETCH(bool, tierOk);
    const QString na = QStringLiteral("n/a");
    load(tier, text);
    QCOMPARE(readout("TermsSummed") == na, !tierOk);
    QCOMPARE(readout("Error") == na, !valueFinite);
    QCOMPARE(readout("MatchingDecimals") == na, !valueFinite);
    QCOMPARE(readout("CorrectedEstimate"), na);
    QCOMPARE(readout("CorrectedDecimals"), na);
    if (valueFinite)
        QCOMPARE(readout("MatchingDecimals"), QStringLiteral("0"));
    // Nothing to place on the chart either.
    QVERIFY(m_c->samples().empty());
    settle();
    QCOMPARE(m_c->chartPointCount(), 0);
}

void TestConvergenceWindow::extremeValuesStillPlot_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("text");
    QTest::newRow("largest double") << qint64(5) << "1.7976931348623157e308";
    QTest::newRow("far below pi") << qint64(5) << "-1e300";
    QTest::newRow("largest tier") << std::numeric_limits<qint64>::max() << "3.14159";
}

void TestConvergenceWindow::extremeValuesStillPlot()
{
    QFETCH(qint64, tier);
    QFETCH(QString, text);
    load(tier, text);
    settle();
    QCOMPARE(m_c->chartPointCount(), 1);
    m_c->grab(); // the chart paints with what it was given
}

void TestConvergenceWindow::samplesOnlyWhileShownAndRunning()
{
    QVERIFY(!m_c->sampler().isActive()); // paused
    m_w->PushButton1_Action();
    settle();
    QVERIFY(m_c->sampler().isActive());
    QCOMPARE(m_c->sampler().interval(), 16);
    m_c->hide();
    QVERIFY(!m_c->sampler().isActive());
    m_c->show();
    QVERIFY(m_c->sampler().isActive());
    m_w->PushButton2_Action();
    settle();
    QVERIFY(!m_c->sampler().isActive());
    QCOMPARE(readout("StepsPerSecond"), QStringLiteral("0"));
}

void TestConvergenceWindow::followsAFastestRunAndFreezesOnPause()
{
    m_w->control<QCheckBox>(QStringLiteral("CheckBox1"))->setChecked(true);
    m_w->PushButton1_Action();
    settle();
    QTRY_VERIFY_WITH_TIMEOUT(m_c->samples().size() >= 5, 5000);
    QVERIFY(double(m_c->samples().back().terms) > 1000);
    QTRY_VERIFY(readout("StepsPerSecond").remove(QChar(0x202F)).toLongLong() > 0);

    m_w->PushButton2_Action();
    settle();
    QTRY_VERIFY(!m_w->controller().thread()->isRunning());
    settle();
    // The last sample is the state the pause left, and nothing moves after it.
    const qint64 tier = m_w->tier();
    const auto revision = m_w->controller().samples().revision();
    QCOMPARE(double(m_c->samples().back().terms), double(*termsSummed(tier)));
    QCOMPARE(readout("TermsSummed").remove(QChar(0x202F)), QString::number(*termsSummed(tier)));
    QTest::qWait(100);
    QCOMPARE(m_w->controller().samples().revision(), revision);
    QCOMPARE(m_c->chartPointCount(), int(m_c->samples().size()));
}

void TestConvergenceWindow::followsTheDisplayWhilePaused()
{
    // Paused, the sampler is off; each step the main window shows, this window shows too.
    QVERIFY(!m_w->isRunning());
    for (int i = 1; i <= 3; ++i) {
        m_w->Timer1_Action(); // at the display frequency 2: EditField1 is written every step
        const qint64 terms = *termsSummed(m_w->tier());
        QCOMPARE(readout("TermsSummed"), QString::number(terms));
        QCOMPARE(double(m_c->samples().back().terms), double(terms));
        QCOMPARE(piError(m_c->samples().back().value), piError(textToNumber(m_w->ActualPi())));
    }
    QVERIFY(!m_c->sampler().isActive());
}

void TestConvergenceWindow::readoutsAreSpokenAtMostOnceASecond()
{
    // A screen reader reads a label's name; the text changes sixty times a second, the name may
    // change about once a second, and it is the text again once the run pauses.
    auto *terms = m_c->findChild<QLabel *>(QStringLiteral("TermsSummed"));
    QVERIFY(terms);
    m_w->control<QCheckBox>(QStringLiteral("CheckBox1"))->setChecked(true);
    m_w->PushButton1_Action();
    settle();
    QSet<QString> texts, names;
    QElapsedTimer watched;
    watched.start();
    while (!watched.hasExpired(2500)) {
        QTest::qWait(10);
        texts << terms->text();
        names << terms->accessibleName();
    }
    QVERIFY2(texts.size() >= 20, qPrintable(QStringLiteral("%1 texts").arg(texts.size())));
    // 2.5 s at one a second, and the name the run started with.
    QVERIFY2(names.size() <= 4, qPrintable(QStringLiteral("%1 names in 2.5 s").arg(names.size())));

    m_w->PushButton2_Action();
    settle();
    QTRY_VERIFY(!m_w->controller().thread()->isRunning());
    QTRY_COMPARE(terms->accessibleName(), terms->text());
}

void TestConvergenceWindow::followsAPacedRun()
{
    m_w->control<QSlider>(QStringLiteral("Slider1"))->setValue(1);
    m_w->PushButton1_Action();
    settle();
    QTRY_VERIFY_WITH_TIMEOUT(m_c->samples().size() >= 5, 5000);
    m_w->PushButton2_Action();
    settle();
    const auto &p = m_c->samples();
    for (std::size_t i = 1; i < p.size(); ++i)
        QVERIFY(p[i].terms > p[i - 1].terms);
    // The error of a sum of M terms is close to 1/M: the line follows the reference.
    for (const auto &q : p) {
        const double x = double(q.terms);
        QVERIFY2(std::fabs(piError(q.value) * x - 1) < 0.01 || x < 10, qPrintable(QString::number(x)));
    }
    QCOMPARE(double(p.back().terms), double(*termsSummed(m_w->tier())));
}

void TestConvergenceWindow::startOverResetsTheChart()
{
    load(2001, QStringLiteral("3.142591654339543"));
    setState(4001, 3.1420924036835256);
    m_c->refresh();
    QCOMPARE(m_c->samples().size(), std::size_t(2));
    m_w->control<QPushButton>(QStringLiteral("PushButton3"))->click();
    QCOMPARE(m_c->samples().size(), std::size_t(1));
    QCOMPARE(double(m_c->samples().front().terms), 1.0);
    QCOMPARE(readout("TermsSummed"), QStringLiteral("1"));
    QCOMPARE(readout("Approximation"), QStringLiteral("4"));
}

void TestConvergenceWindow::aLoadResetsTheChart()
{
    // A load may bring a calculation further along than the one shown: the window must be told.
    setState(2001, 3.142591654339543);
    m_c->refresh();
    QCOMPARE(m_c->samples().size(), std::size_t(2));
    load(999999, QStringLiteral("3.1415906535897933"));
    QCOMPARE(m_c->samples().size(), std::size_t(1));
    QCOMPARE(double(m_c->samples().front().terms), 500000.0);
    QCOMPARE(readout("MatchingDecimals"), QStringLiteral("5"));
}

void TestConvergenceWindow::aStateGoingBackStartsTheLineOver()
{
    setState(4001, 3.1420924036835256);
    m_c->refresh();
    setState(2001, 3.142591654339543);
    m_c->refresh();
    QCOMPARE(m_c->samples().size(), std::size_t(1));
    QCOMPARE(double(m_c->samples().front().terms), 1001.0);
}

void TestConvergenceWindow::chartStaysBoundedOverManyRefreshes()
{
    // The state as a long run leaves it, refresh after refresh, the chart drawn now and then.
    constexpr qint64 kRefreshes = 1000000;
    std::size_t most = 0;
    for (qint64 i = 1; i <= kRefreshes; ++i) {
        const qint64 tier = 1 + 4 * i * 1000;
        setState(tier, kPi + 1.0 / double(*termsSummed(tier)));
        m_c->refresh();
        most = std::max(most, m_c->samples().size());
        if (i % 10000 == 0) {
            settle();
            QVERIFY(m_c->chartPointCount() <= ConvergenceWindow::kMaxPoints);
        }
    }
    QVERIFY(most <= std::size_t(ConvergenceWindow::kMaxPoints));
    settle();
    QCOMPARE(m_c->chartPointCount(), int(m_c->samples().size()));
    QCOMPARE(double(m_c->samples().back().terms), double(*termsSummed(1 + 4 * kRefreshes * 1000)));
}

void TestConvergenceWindow::closesWithItsMainWindow()
{
    QSignalSpy gone(m_c.data(), &QObject::destroyed);
    m_w = test::freshMainWindow();
    QCOMPARE(gone.size(), 1);
    QVERIFY(!m_c);
    QCOMPARE(App::instance()->NumWindows, 1);
}

ZIRVO_TEST_MAIN(TestConvergenceWindow)
#include "test_convergencewindow.moc"
