// SPDX-License-Identifier: MIT
// States that no run from the start reaches, as files bring them: values beyond every double
// (INF, -INF, NAN as a save writes them, 1e309 as a person might) and denominators that meet a
// division by zero. They go on as the plain arithmetic gives, on every path a pass can take, and
// save and load back as themselves.
#include "analysis/convergencereadouts.h"
#include "analysis/forecast.h"
#include "analysis/fromstart.h"
#include "engine/calculate.h"
#include "engine/calculation.h"
#include "engine/cpu.h"
#include "engine/fastloop.h"
#include "engine/integersums.h"
#include "engine/runend.h"
#include "format/pifile.h"

#include "support/bits.h"
#include "support/calculationloop.h"

#include <QBuffer>
#include <QTest>

#include <cmath>
#include <limits>

using namespace zirvo;
using namespace zirvo::test;

Q_DECLARE_METATYPE(zirvo::FastLoopPath)
Q_DECLARE_METATYPE(zirvo::NoFigures)

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What a number beyond every double is, as a word a failure message can show.
QString kindOf(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("+inf") : QStringLiteral("-inf");
    return QStringLiteral("finite %1").arg(v, 0, 'g', 17);
}

// A saved calculation's seven lines with that first line and denominator.
QByteArray fileWith(const QByteArray &line1, qint64 tier)
{
    return line1 + '\n' + QByteArray::number(tier) + "\n0:00:00:05\n05\n00\n00\n0\n";
}

SavedCalculation readBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    SavedCalculation calc;
    QString error;
    const bool read = readCalculation(buffer, calc, &error);
    if (!read)
        qWarning("not read: %s", qPrintable(error));
    return read ? calc : SavedCalculation{QStringLiteral("<not read>"), 0, {}, {}, {}, {}, {}};
}

const FastLoopPath kPaths[] = {FastLoopPath::Plain, FastLoopPath::Chain, FastLoopPath::Sums, FastLoopPath::Avx2Sums};

} // namespace

class TestOddStates : public QObject {
    Q_OBJECT
private slots:
    void filesReadBackAsThemselves_data();
    void filesReadBackAsThemselves();
    void noPathTakesTheValueElsewhere_data();
    void noPathTakesTheValueElsewhere();
    void fastestRunEndsWhereTheArithmeticStays_data();
    void fastestRunEndsWhereTheArithmeticStays();
    void whyAStateHasNoFigures_data();
    void whyAStateHasNoFigures();
};

void TestOddStates::filesReadBackAsThemselves_data()
{
    QTest::addColumn<QByteArray>("line1");
    QTest::addColumn<double>("value");  // what line 1 stands for
    QTest::addColumn<QString>("after"); // the text after a few passes
    QTest::newRow("INF, as a save writes it") << QByteArray("INF") << kInf << "INF";
    QTest::newRow("-INF") << QByteArray("-INF") << -kInf << "-INF";
    QTest::newRow("NAN") << QByteArray("NAN") << kNaN << "NAN";
    QTest::newRow("1e309, just past the largest double") << QByteArray("1e309") << kInf << "INF";
    QTest::newRow("-1e309") << QByteArray("-1e309") << -kInf << "-INF";
    QTest::newRow("1e400 with digits after the point") << QByteArray("1.5e400") << kInf << "INF";
}

void TestOddStates::filesReadBackAsThemselves()
{
    // Opened at denominator 21 and run on, saved, opened again: the value is what the file said
    // all the way, never the 0 that a plain number reading of "INF" gives.
    QFETCH(QByteArray, line1);
    QFETCH(double, value);
    QFETCH(QString, after);
    const SavedCalculation loaded = readBytes(fileWith(line1, 21));
    QCOMPARE(loaded.pi, QString::fromLatin1(line1));
    QCOMPARE(loaded.tier, qint64(21));
    PiValue pi = PiValue::fromText(loaded.pi);
    QVERIFY2(sameBits(pi.value, value) || (std::isnan(pi.value) && std::isnan(value)), qPrintable(kindOf(pi.value)));
    QCOMPARE(pi.text(), QString::fromLatin1(line1)); // shown as loaded until the first pass

    std::int64_t tier = 21;
    for (int i = 0; i < 25; ++i) {
        seriesStep(tier, pi);
        QVERIFY2(std::isnan(value) ? std::isnan(pi.value) : pi.value == value, qPrintable(kindOf(pi.value)));
        QCOMPARE(pi.text(), after);
    }
    QCOMPARE(tier, std::int64_t(21 + 4 * 25));

    SavedCalculation saved = loaded;
    saved.pi = pi.text();
    saved.tier = tier;
    const QByteArray bytes = savedCalculationBytes(saved);
    QVERIFY2(bytes.startsWith(after.toLatin1() + "\n121\n"), bytes.constData());
    const SavedCalculation again = readBytes(bytes);
    QCOMPARE(again, saved);
    const PiValue reopened = PiValue::fromText(again.pi);
    QVERIFY2(std::isnan(value) ? std::isnan(reopened.value) : reopened.value == value,
             qPrintable(kindOf(reopened.value)));
}

void TestOddStates::noPathTakesTheValueElsewhere_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<double>("value");
    constexpr qint64 k2To53 = qint64(1) << 53;
    const qint64 tiers[] = {1,
                            21,
                            0,
                            -1,
                            -7,
                            k2To53 - 3,
                            k2To53,
                            kIntegerSumsLast - 4,
                            (qint64(1) << 54) + 1,
                            std::numeric_limits<qint64>::max() - 2};
    for (const double v : {kInf, -kInf, kNaN})
        for (const qint64 t : tiers)
            QTest::addRow("%s at %lld", qPrintable(kindOf(v)), static_cast<long long>(t)) << t << v;
}

void TestOddStates::noPathTakesTheValueElsewhere()
{
    // None of the shortcuts takes such a state (each would cast the value to an integer or sum
    // units of a range it is not in), none crashes, and the plain pass is left to keep it.
    QFETCH(qint64, tier);
    QFETCH(double, value);
    auto same = [value](double v) { return sameBits(v, value); };

    for (const FastLoopPath path : kPaths) {
        QVERIFY2(path != FastLoopPath::Avx2Sums || cpuHasAvx2(),
                 "this CPU has no AVX2: its loop cannot be tested here");
        FastLoop f{tier, value, 10, 0, 0, false};
        QCOMPARE(fastLoopPasses(f, 1000, path), std::int64_t(0));
        QCOMPARE(f.tier, std::int64_t(tier));
        QVERIFY2(same(f.value), fastLoopPathName(path));
        QCOMPARE(f.count, std::int64_t(10));
        QVERIFY(!f.refreshed);
    }
    QVERIFY(!fastLoopSums(tier, value));
    QVERIFY(!integerSumsHold(tier, value));
    for (const bool avx2 : {false, true}) {
        std::int64_t t = tier;
        double v = value;
        QVERIFY(!jumpPasses(t, v, 100, avx2));
        QCOMPARE(t, std::int64_t(tier));
        QVERIFY(same(v));
    }
    // To its end: nothing is summed, and what it stops at is still the value.
    std::int64_t t = tier;
    double v = value;
    passToTheEnd(t, v);
    QVERIFY2(std::isnan(value) ? std::isnan(v) : v == value, qPrintable(kindOf(v)));

    const Forecast forecast = forecastRun(tier, value);
    QVERIFY(forecast.points.empty());
    QVERIFY(!forecast.end && !forecast.best && !forecast.driftOvertakes);
    QVERIFY(!reachedFromStart(tier, value));

    // What the run's end says holds for the plain pass: a final value stays, bit for bit.
    const RunEnd end = runEnd(tier, value);
    QCOMPARE(end, tier == std::numeric_limits<qint64>::max() ? RunEnd::CountAtLimit : RunEnd::ValueFinal);
    PiValue pi = PiValue::fromNumber(value);
    std::int64_t plainTier = tier;
    for (int i = 0; i < 100; ++i)
        seriesStep(plainTier, pi);
    QVERIFY2(same(pi.value), qPrintable(kindOf(pi.value)));
    QCOMPARE(pi.text(), piText(value));
}

void TestOddStates::fastestRunEndsWhereTheArithmeticStays_data()
{
    QTest::addColumn<FastLoopPath>("path");
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("pi");
    QTest::addColumn<qint64>("endTier");
    QTest::addColumn<QString>("endText");
    for (const FastLoopPath path : kPaths) {
        auto row = [&](const char *name, qint64 tier, const char *pi, qint64 endTier, const char *endText) {
            QTest::addRow("%s: %s", fastLoopPathName(path), name)
                << path << tier << QString::fromLatin1(pi) << endTier << QString::fromLatin1(endText);
        };
        // One pass replaces the loaded text; the value it leaves can change no more.
        row("INF", 21, "INF", 25, "INF");
        row("-INF", 21, "-INF", 25, "-INF");
        row("NAN", 21, "NAN", 25, "NAN");
        row("1e309", 21, "1e309", 25, "INF");
        // A denominator of 0: 1/0 is an infinity, and so is what it is subtracted from or added to.
        row("denominator -2", -2, "3.14", 2, "-INF");
        row("denominator -4", -4, "3.14", 0, "INF");
        row("denominator 0 on the second pass", -6, "4", 2, "-INF");
        // An infinity meeting 1/0: infinity minus infinity.
        row("INF meeting 1/0", -6, "INF", 2, "NAN");
    }
}

void TestOddStates::fastestRunEndsWhereTheArithmeticStays()
{
    // The real thread, unbounded: it stops by itself where the value can change no more, says
    // so, and holds what the plain passes give there (not a value read from "INF" as 0 and run on).
    QFETCH(FastLoopPath, path);
    QFETCH(qint64, tier);
    QFETCH(QString, pi);
    QFETCH(qint64, endTier);
    QFETCH(QString, endText);
    QVERIFY2(path != FastLoopPath::Avx2Sums || cpuHasAvx2(), "this CPU has no AVX2: its loop cannot be tested here");
    const FastLoopPath before = fastLoopPath();
    QCOMPARE(setFastLoopPath(path), path);
    Loop loop(tier, pi);
    // A bound far past the pass or two the run needs: one that went on would stop there, not
    // by itself, and say so.
    loop.thread.setPassBudget(1000);
    loop.start();
    const bool ended = loop.thread.wait(60000);
    setFastLoopPath(before);
    QVERIFY(ended);

    const CalculationState::Data d = loop.data();
    QCOMPARE(d.ended, RunEnd::ValueFinal);
    QCOMPARE(d.tier, std::int64_t(endTier));
    QCOMPARE(d.pi.text(), endText);
    const double want = piTextToNumber(endText);
    QVERIFY2(std::isnan(want) ? std::isnan(d.pi.value) : d.pi.value == want, qPrintable(kindOf(d.pi.value)));
    QCOMPARE(loop.thread.passesPublished(), (endTier - tier) / 4);
    const Expected plain = after(tier, pi, 0, (endTier - tier) / 4);
    QCOMPARE(plain.pi.text(), endText);
}

void TestOddStates::whyAStateHasNoFigures_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<double>("value");
    QTest::addColumn<NoFigures>("why");
    QTest::newRow("a run's state") << qint64(21) << 3.1417360992606653 << NoFigures::None;
    QTest::newRow("the first term") << qint64(1) << 4.0 << NoFigures::None;
    QTest::newRow("at the 64-bit limit") << std::numeric_limits<qint64>::max() << 3.14 << NoFigures::None;
    QTest::newRow("INF") << qint64(21) << kInf << NoFigures::ValueNotFinite;
    QTest::newRow("-INF") << qint64(21) << -kInf << NoFigures::ValueNotFinite;
    QTest::newRow("NAN") << qint64(21) << kNaN << NoFigures::ValueNotFinite;
    QTest::newRow("INF at an even denominator: the value first") << qint64(22) << kInf << NoFigures::ValueNotFinite;
    QTest::newRow("denominator 0") << qint64(0) << 3.14 << NoFigures::EvenDenominator;
    QTest::newRow("denominator 22") << qint64(22) << 3.14 << NoFigures::EvenDenominator;
    QTest::newRow("denominator 2^53") << (qint64(1) << 53) << 3.14 << NoFigures::EvenDenominator;
    QTest::newRow("denominator -2") << qint64(-2) << 3.14 << NoFigures::EvenDenominator;
    QTest::newRow("denominator -1") << qint64(-1) << 3.14 << NoFigures::DenominatorBelow1;
    QTest::newRow("denominator -3") << qint64(-3) << 3.14 << NoFigures::DenominatorBelow1;
    QTest::newRow("the 64-bit minimum") << std::numeric_limits<qint64>::min() << 3.14 << NoFigures::EvenDenominator;
}

void TestOddStates::whyAStateHasNoFigures()
{
    QFETCH(qint64, tier);
    QFETCH(double, value);
    QFETCH(NoFigures, why);
    QCOMPARE(whyNoFigures(tier, value), why);
    // The readouts agree: where there is a reason, what it takes away is not read out.
    ReadoutInput in;
    in.tier = tier;
    in.value = value;
    const ConvergenceReadouts r = convergenceReadouts(in);
    if (why == NoFigures::None) {
        QVERIFY(r.terms && r.error && r.exactSum);
    } else {
        QVERIFY(!r.error || !r.terms);
        QVERIFY(!r.drift && !r.exactCorrected && !r.corrected);
    }
    if (why == NoFigures::EvenDenominator || why == NoFigures::DenominatorBelow1)
        QVERIFY(!r.terms && !r.exactSum && !r.seriesError);
    if (why == NoFigures::ValueNotFinite)
        QVERIFY(!r.error && !r.decimals);
}

QTEST_GUILESS_MAIN(TestOddStates)
#include "test_oddstates.moc"
