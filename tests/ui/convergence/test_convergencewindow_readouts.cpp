// SPDX-License-Identifier: MIT
// The Convergence window's readouts: what each reads of a fresh, a loaded and a running
// calculation, the exact sums beside them, and what each says it is.
#include "convergencewindowfixture.h"

using namespace zirvo;
using namespace zirvo::test;

class TestConvergenceReadouts : public QObject, public ConvergenceWindowFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void readoutsOfAFreshCalculation();
    void readoutsOfALoadedPartialSum();
    void notAvailable_data();
    void notAvailable();
    void exactReadouts_data();
    void exactReadouts();
    void driftOfAPacedRunFromTheStart();
    void correctedExactSumAtManyTerms_data();
    void correctedExactSumAtManyTerms();
    void readoutsSayWhatTheyAre();
    void helpOpensByF1AndTheButton();
};

void TestConvergenceReadouts::readoutsOfAFreshCalculation()
{
    QCOMPARE(readout("TermsSummed"), QStringLiteral("1"));
    QCOMPARE(readout("Approximation"), QStringLiteral("4"));
    QCOMPARE(readout("Error"), QStringLiteral("8.58e-01"));
    QCOMPARE(readout("MatchingDecimals"), QStringLiteral("0"));
    QCOMPARE(readout("TermsPerSecond"), QStringLiteral("\u2013")); // no run yet
    QCOMPARE(readout("CorrectedEstimate"), QStringLiteral("3.890625"));
    QCOMPARE(readout("CorrectedDecimals"), QStringLiteral("0"));
    QCOMPARE(m_c->samples().size(), std::size_t(1));
}

void TestConvergenceReadouts::readoutsOfALoadedPartialSum()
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

void TestConvergenceReadouts::notAvailable_data()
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

void TestConvergenceReadouts::notAvailable()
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
    QCOMPARE(ConvergenceWindowProbe::chartPointCount(*m_c), 0);
}

void TestConvergenceReadouts::exactReadouts_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fromStart");

    const auto [tier, value] = replayed(5000);
    const QString reached = shortestText(value);
    QTest::newRow("reached from the start") << tier << reached << true;
    // The same tier one step of the last bit away: no run reaches it.
    QTest::newRow("a bit off") << tier << shortestText(std::nextafter(value, 10.0)) << false;
    // The correctly rounded sum of 1001 terms, as a saved file holds it: the running double sum
    // of a run has drifted from it.
    QTest::newRow("correctly rounded") << qint64(2001) << "3.142591654339543" << false;
    // Passes of two terms from the first reach odd numbers of terms only.
    QTest::newRow("even terms") << tier + 2 << reached << false;
    QTest::newRow("beyond the replay") << 2 * (Controller::kMostReplayedTerms + 2) - 1 << "3.14159" << false;
}

void TestConvergenceReadouts::exactReadouts()
{
    QFETCH(qint64, tier);
    QFETCH(QString, text);
    QFETCH(bool, fromStart);
    load(tier, text);
    QCOMPARE(Window1Probe::controller(*m_w).fromStart(), fromStart);
    const double value = textToNumber(text);
    const qint64 terms = *termsSummed(tier);
    const std::optional<ExactSum> exact = exactPartialSum(terms);
    QVERIFY(exact);
    QCOMPARE(readout("ExactPartialSum"), QString::fromStdString(exact->decimal));
    QCOMPARE(readout("SeriesError"), scientificText(std::fabs(exact->remainder), 2));
    QCOMPARE(readout("ExactCorrectedEstimate"), QString::fromStdString(exact->correctedDecimal));
    QLabel *drift = label("RoundingDrift");
    // What the drift is, as its name says; of a loaded value, why there is none.
    const QString about = label("RoundingDriftName")->toolTip();
    QVERIFY(!about.isEmpty());
    if (fromStart) {
        QCOMPARE(drift->text(), driftText(*roundingDrift(value, terms)));
        QCOMPARE(drift->toolTip(), about);
    } else {
        QCOMPARE(drift->text(), QStringLiteral("n/a"));
        QVERIFY(!drift->toolTip().isEmpty());
        QVERIFY(drift->toolTip() != about);
    }
    // The sample the load began with says the same. A state from the start comes with the run's
    // states before it, from its first term; another with itself alone.
    QCOMPARE(m_c->samples().back().terms, terms);
    QCOMPARE(m_c->samples().back().fromStart, fromStart);
    QCOMPARE(m_c->samples().back().drift.has_value(), fromStart);
    QCOMPARE(m_c->samples().size() > 1, fromStart);
    QCOMPARE(m_c->samples().front().terms, fromStart ? qint64(1) : terms);
}

void TestConvergenceReadouts::driftOfAPacedRunFromTheStart()
{
    // Fresh: one term, no rounding yet.
    QCOMPARE(readout("ExactPartialSum").left(5), QStringLiteral("4.000"));
    QCOMPARE(textToNumber(readout("ExactPartialSum")), 4.0);
    QCOMPARE(readout("RoundingDrift"), QStringLiteral("0"));
    settle();
    QCOMPARE(ConvergenceWindowProbe::chartPointCount(*m_c), 1);

    test::control<QSlider>(m_w, QStringLiteral("Slider1"))->setValue(1);
    m_w->PushButton1_Action();
    settle();
    QTRY_VERIFY_WITH_TIMEOUT(*termsSummed(Window1Probe::tier(*m_w)) > 2000, 10000);
    m_w->PushButton2_Action();
    settle();
    const qint64 tier = Window1Probe::tier(*m_w);
    const qint64 terms = *termsSummed(tier);
    // The paced run is the series from the start, bit for bit.
    const auto [replayedTier, replayedValue] = replayed((tier - 1) / 4);
    QCOMPARE(replayedTier, tier);
    const double value = textToNumber(Window1Probe::ActualPi(*m_w));
    QVERIFY(std::memcmp(&value, &replayedValue, sizeof value) == 0);
    const std::optional<double> drift = roundingDrift(value, terms);
    QVERIFY(drift && *drift != 0);
    QCOMPARE(readout("RoundingDrift"), driftText(*drift));
    QCOMPARE(readout("ExactPartialSum"), QString::fromStdString(exactPartialSum(terms)->decimal));
    QCOMPARE(label("RoundingDrift")->toolTip(), label("RoundingDriftName")->toolTip());
    // The last sample is the pause's, with the same drift.
    QCOMPARE(m_c->samples().back().terms, terms);
    QCOMPARE(*m_c->samples().back().drift, *drift);
}

void TestConvergenceReadouts::correctedExactSumAtManyTerms_data()
{
    QTest::addColumn<qint64>("terms");
    QTest::newRow("10^6") << qint64(1000000);
    QTest::newRow("10^9") << qint64(1000000000);
    QTest::newRow("10^15") << qint64(1000000000000000);
}

void TestConvergenceReadouts::correctedExactSumAtManyTerms()
{
    QFETCH(qint64, terms);
    load(2 * terms - 1, QStringLiteral("3.14159"));
    const QString corrected = readout("ExactCorrectedEstimate");
    // Its decimals that agree with pi's, counted here against 40 of them.
    const QString pi = QStringLiteral("3.1415926535897932384626433832795028841971");
    int agree = 0;
    while (agree + 2 < corrected.size() && agree + 2 < pi.size() && corrected[agree + 2] == pi[agree + 2])
        ++agree;
    QVERIFY(corrected.startsWith(QStringLiteral("3.")));
    QVERIFY2(agree >= 25, qPrintable(corrected));
    QCOMPARE(readout("ExactCorrectedDecimals"), QString::number(agree));
}

void TestConvergenceReadouts::readoutsSayWhatTheyAre()
{
    runAMoment();
    // Each readout has a name of its own and says what it is, on its name and on its value.
    const char *names[] = {"TermsSummed",       "Approximation",          "Error",
                           "MatchingDecimals",  "TermsPerSecond",         "CorrectedEstimate",
                           "CorrectedDecimals", "ExactPartialSum",        "SeriesError",
                           "RoundingDrift",     "ExactCorrectedEstimate", "ExactCorrectedDecimals"};
    QSet<QString> captions;
    QHash<QString, QString> ofColumn; // CSV column -> the readout that says it is that column
    const QList<QByteArray> columns = QByteArray(kConvergenceCsvHeader).split(',');
    for (const char *name : names) {
        QLabel *value = label(name);
        QLabel *caption = m_c->findChild<QLabel *>(QLatin1String(name) + QStringLiteral("Name"));
        QVERIFY2(value && caption, name);
        QCOMPARE(caption->buddy(), value);
        captions << caption->text();
        const QString about = value->toolTip();
        QVERIFY2(about.size() > 30, name);
        QCOMPARE(caption->toolTip(), about);
        QVERIFY2(value->accessibleDescription().contains(about), name);
        QVERIFY2(caption->accessibleDescription().contains(about), name);
        for (const QByteArray &c : columns) {
            if (about.contains(QStringLiteral("\u201c%1\u201d").arg(QLatin1String(c)))) {
                QVERIFY2(!ofColumn.contains(QLatin1String(c)), c.constData());
                ofColumn.insert(QLatin1String(c), QLatin1String(name));
            }
        }
    }
    QCOMPARE(captions.size(), qsizetype(std::size(names)));
    QCOMPARE(ofColumn.size(), columns.size());

    // And the readout that names a column shows what the last row of the CSV holds there.
    QList<QByteArray> lines = convergenceCsv(m_c->samples()).split('\n');
    lines.removeLast();
    const QList<QByteArray> row = lines.back().split(',');
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString column = QLatin1String(columns[i]);
        const QString shown = readout(ofColumn[column].toLatin1().constData()).remove(QChar(0x202F));
        const QString cell = QString::fromLatin1(row[i]);
        if (column == u"series_error" || column == u"rounding_drift") {
            const double csv = cell.toDouble(), readout = textToNumber(shown);
            QVERIFY2(std::fabs(readout - csv) <= std::fabs(csv) * 0.01, qPrintable(column + u' ' + shown));
        } else {
            QCOMPARE(shown, cell);
        }
    }
}

void TestConvergenceReadouts::helpOpensByF1AndTheButton()
{
    QCOMPARE(ConvergenceWindowProbe::helpAction(*m_c)->shortcut(), QKeySequence(Qt::Key_F1));
    QVERIFY(!ConvergenceWindowProbe::helpWindow(*m_c));
    m_c->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_c));
    // Through the window system, as a key press comes: that is where shortcuts are looked up.
    QTest::keyClick(m_c->windowHandle(), Qt::Key_F1);
    QPointer<QWidget> help = ConvergenceWindowProbe::helpWindow(*m_c);
    QVERIFY(help && help->isVisible());
    QVERIFY(help->isWindow());
    // It explains what the readouts and lines are made of.
    const QString text = help->findChild<QLabel *>(QStringLiteral("ConvergenceHelpText"))->text();
    for (const char *word : {"S\u2099", "|S\u2099 \u2212 \u03c0|", "1/n", "Euler", "drift", "Ctrl+E"})
        QVERIFY2(text.contains(QString::fromUtf8(word)), word);
    // One of it: the button brings up the same window.
    help->hide();
    auto *button = m_c->findChild<QAbstractButton *>(QStringLiteral("HelpButton"));
    QVERIFY(button && !button->toolTip().isEmpty() && !button->accessibleName().isEmpty());
    button->click();
    QCOMPARE(ConvergenceWindowProbe::helpWindow(*m_c), help.data());
    QVERIFY(help->isVisible());
    // It goes with the window it explains.
    m_c->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!help);
}

ZIRVO_TEST_MAIN(TestConvergenceReadouts)
#include "test_convergencewindow_readouts.moc"
