// SPDX-License-Identifier: MIT
// The fast pass loop against the plain pass, bit for bit: on its own from states of every kind,
// inside the fastest-mode thread, and the choice of its path.
#include "engine/calculate.h"
#include "engine/calculation.h"
#include "engine/cpu.h"
#include "engine/fastloop.h"
#include "engine/integersums.h"
#include "engine/intmath.h"
#include "engine/state.h"
#include "support/controllerprobe.h"

#include "support/bits.h"
#include "support/calculationloop.h"
#include <QProcess>
#include <QRandomGenerator>

#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>

using namespace zirvo;
using namespace zirvo::test;

Q_DECLARE_METATYPE(zirvo::FastLoopPath)

namespace {

constexpr std::int64_t kExactIntegers = std::int64_t(1) << 53;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kTiniest = std::numeric_limits<double>::denorm_min();
// What shown holds before any refresh: no pass makes it.
constexpr double kNotShown = -1.25;

QString describe(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    char text[64];
    std::snprintf(text, sizeof text, "%.17g (0x%016llx)", v, static_cast<unsigned long long>(bits));
    return QString::fromLatin1(text);
}

// The first difference between two states, or an empty text.
QString difference(const FastLoop &got, const FastLoop &want)
{
    if (got.tier != want.tier)
        return QStringLiteral("tier %1, plain %2").arg(got.tier).arg(want.tier);
    if (!sameBits(got.value, want.value))
        return QStringLiteral("value %1, plain %2").arg(describe(got.value), describe(want.value));
    if (got.count != want.count)
        return QStringLiteral("count %1, plain %2").arg(got.count).arg(want.count);
    if (got.refreshed != want.refreshed)
        return QStringLiteral("refreshed %1, plain %2").arg(got.refreshed).arg(want.refreshed);
    if (!sameBits(got.shown, want.shown))
        return QStringLiteral("shown %1, plain %2").arg(describe(got.shown), describe(want.shown));
    if (got.refreshed && got.shownTier != want.shownTier)
        return QStringLiteral("shown at tier %1, plain %2").arg(got.shownTier).arg(want.shownTier);
    return QString();
}

// The plain pass on numbers, as the fastest-mode thread made it before the shortcut: false,
// changing nothing, where the value's text would not read back.
bool plainPass(FastLoop &f)
{
    std::int64_t tier = f.tier;
    const double next = seriesStepValue(tier, f.value);
    if (!piTextRoundTrips(next))
        return false;
    f.tier = tier;
    f.value = next;
    f.count = saturatingAdd(f.count, 2);
    if (f.count >= 100) {
        f.shown = next;
        f.shownTier = tier;
        f.refreshed = true;
        f.count = 0;
    }
    return true;
}

std::int64_t plainPasses(FastLoop &f, std::int64_t n)
{
    std::int64_t made = 0;
    while (made < n && plainPass(f))
        ++made;
    return made;
}

struct Run {
    std::int64_t passes = 0;
    std::int64_t firstCall = -1; // what the shortcut made when first asked
    std::int64_t byShortcut = 0;
    bool overran = false; // the shortcut made more than it was asked
};

// n passes by the shortcut as far as it goes, one plain pass where it stops, and so on.
Run throughShortcut(FastLoop &f, std::int64_t n, FastLoopPath path)
{
    Run r;
    while (r.passes < n) {
        const std::int64_t made = fastLoopPasses(f, n - r.passes, path);
        if (made < 0 || made > n - r.passes) {
            r.overran = true;
            return r;
        }
        if (r.firstCall < 0)
            r.firstCall = made;
        r.passes += made;
        r.byShortcut += made;
        if (r.passes == n || !plainPass(f))
            break;
        ++r.passes;
    }
    return r;
}

// The first difference between the thread's state and n plain passes, or an empty text.
QString differenceFromPlain(const CalculationState::Data &d, const Expected &e)
{
    if (d.tier != e.tier)
        return QStringLiteral("tier %1, plain %2").arg(d.tier).arg(e.tier);
    if (!sameBits(d.pi.value, e.pi.value) || d.pi.text() != e.pi.text())
        return QStringLiteral("value %1 \"%2\", plain %3 \"%4\"")
            .arg(describe(d.pi.value), d.pi.text(), describe(e.pi.value), e.pi.text());
    if (d.pi.verbatim.isNull() != e.pi.verbatim.isNull())
        return QStringLiteral("text kept %1, plain %2").arg(!d.pi.verbatim.isNull()).arg(!e.pi.verbatim.isNull());
    if (d.calculationNum != e.count)
        return QStringLiteral("count %1, plain %2").arg(d.calculationNum).arg(e.count);
    if (!sameBits(d.display.value, e.display.value) || d.display.text() != e.display.text())
        return QStringLiteral("shown %1 \"%2\", plain %3 \"%4\"")
            .arg(describe(d.display.value), d.display.text(), describe(e.display.value), e.display.text());
    if (d.displayTier != e.displayTier)
        return QStringLiteral("shown at tier %1, plain %2").arg(d.displayTier).arg(e.displayTier);
    return QString();
}

const FastLoopPath kPaths[] = {FastLoopPath::Plain, FastLoopPath::Chain, FastLoopPath::Sums, FastLoopPath::Avx2Sums};

// A path a test is about runs here, or the test fails: the AVX2 rows must not pass on the
// portable loops unnoticed.
bool pathRuns(FastLoopPath path)
{
    return path != FastLoopPath::Avx2Sums || cpuHasAvx2();
}

} // namespace

class TestFastLoop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void bitsCheckIsTheTextCheck_data();
    void bitsCheckIsTheTextCheck();
    void shortcutMatchesPlainPasses_data();
    void shortcutMatchesPlainPasses();
    void threadMatchesPlainPasses_data();
    void threadMatchesPlainPasses();
    void pausedAtAnyMomentLeavesPlainPasses_data();
    void pausedAtAnyMomentLeavesPlainPasses();
    void pathCanBeForced_data();
    void pathCanBeForced();
    void pathFromEnvironment_data();
    void pathFromEnvironment();

private:
    FastLoopPath m_initialPath = FastLoopPath::Plain;
};

void TestFastLoop::initTestCase()
{
    m_initialPath = fastLoopPath();
}

void TestFastLoop::cleanup()
{
    setFastLoopPath(m_initialPath);
}

void TestFastLoop::bitsCheckIsTheTextCheck_data()
{
    QTest::addColumn<double>("value");
    const double low = 1e-60;
    const double values[] = {0.0,
                             4.0,
                             3.141592653589793,
                             low,
                             std::nextafter(low, 0.0),
                             std::nextafter(low, 1.0),
                             kLargest,
                             std::nextafter(kLargest, 0.0),
                             kInf,
                             std::numeric_limits<double>::quiet_NaN(),
                             kTiniest,
                             std::numeric_limits<double>::min(),
                             0x1p1020};
    for (const double v : values) {
        QTest::newRow(qPrintable(describe(v))) << v;
        QTest::newRow(qPrintable(QStringLiteral("-") + describe(v))) << -v;
    }
}

void TestFastLoop::bitsCheckIsTheTextCheck()
{
    QFETCH(double, value);
    QCOMPARE(piTextRoundTripsBits(value), piTextRoundTrips(value));
}

void TestFastLoop::shortcutMatchesPlainPasses_data()
{
    QTest::addColumn<FastLoopPath>("path");
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("refreshed");
    QTest::addColumn<qint64>("passes");
    QTest::addColumn<qint64>("firstCall");  // what the shortcut must make when first asked
    QTest::addColumn<qint64>("byShortcut"); // and in all, asked again after each plain pass

    for (const FastLoopPath path : {FastLoopPath::Chain, FastLoopPath::Sums, FastLoopPath::Avx2Sums}) {
        auto row = [&](const char *name, qint64 tier, double value, qint64 count, qint64 passes, qint64 firstCall,
                       qint64 byShortcut, bool refreshed = false) {
            QTest::addRow("%s: %s", fastLoopPathName(path), name)
                << path << tier << value << count << refreshed << passes << firstCall << byShortcut;
        };
        // From the start, around a turn of the loop, the refresh period and the reciprocals'
        // ring, and a whole batch of the thread.
        for (const qint64 n : {1, 2, 3, 15, 16, 17, 49, 50, 51, 255, 256, 257, 4096, 100000})
            row(qPrintable(QStringLiteral("fresh, %1 passes").arg(n)), 1, 4.0, 0, n, n, n);
        // A refresh at the first pass, at the second of a turn, and after the first period.
        row("count 98", 1, 4.0, 98, 3, 3, 3);
        row("count 96", 1, 4.0, 96, 3, 3, 3);
        row("count 2", 1, 4.0, 2, 100, 100, 100);
        row("far into the series", 4000005, 3.141592653589793, 42, 4097, 4097, 4097);
        row("a tier past 32 bits", (qint64(1) << 33) + 1, 3.141592653589793, 0, 4097, 4097, 4097);
        row("negative value", 11, -2.5, 0, 300, 300, 300);
        row("tiny normal value", 1, 0x1p-1000, 0, 300, 300, 300);
        // Values so large that no term changes them: the run is over there, and the shortcut
        // leaves the passes that only count to the plain pass.
        row("value 2^1020", 1, 0x1p1020, 0, 300, 0, 0);
        row("value -2^1020", 1, -0x1p1020, 0, 300, 0, 0);
        // Counts that pass 100 (odd ones, or those already past it), or reach it from below zero;
        // those at the limit saturate.
        row("odd count", 1, 4.0, 7, 300, 300, 300);
        row("odd count, a refresh already made stays", 1, 4.0, 7, 300, 300, 300, true);
        row("count 100", 1, 4.0, 100, 300, 300, 300);
        row("count 102", 1, 4.0, 102, 300, 300, 300);
        row("count -4", 1, 4.0, -4, 300, 300, 300);
        row("count -3", 1, 4.0, -3, 300, 300, 300);
        row("odd count at its limit", 1, 4.0, INT64_MAX - 3, 10, 10, 10);
        row("even count at its limit", 1, 4.0, INT64_MAX - 1, 10, 10, 10);
        row("lowest count", 1, 4.0, INT64_MIN, 300, 300, 300);
        row("lowest odd count", 1, 4.0, INT64_MIN + 1, 300, 300, 300);
        // Next to 2^53: the chain stops while the last denominator is below it; the integer
        // sums go on past it, where the denominators round to even doubles.
        const qint64 past = path == FastLoopPath::Chain ? 0 : 300;
        row("100 passes below 2^53", kExactIntegers - 1 - 4 * 100, 3.14159, 0, 300, std::max<qint64>(past, 100),
            std::max<qint64>(past, 100));
        // A value the size of the terms there, so that a denominator rounded past 2^53 shows.
        row("100 passes below 2^53, a small value", kExactIntegers - 1 - 4 * 100, 0x1p-51, 0, 300, 100, 100);
        row("1 pass below 2^53", kExactIntegers - 5, 3.14159, 0, 300, std::max<qint64>(past, 1),
            std::max<qint64>(past, 1));
        row("no pass below 2^53", kExactIntegers - 3, 3.14159, 0, 300, past, past);
        row("past 2^53", kExactIntegers + 1, 3.14159, 0, 300, past, past);
        // Up to 2^54 − 3, the sums' last denominator; 2^54 − 1 is half a unit, the plain pass's.
        row("to the sums' last denominator", kIntegerSumsLast - 4 * 300, 3.14159, 0, 300, past, past);
        row("past the sums' last denominator", kIntegerSumsLast - 4 * 100, 3.14159, 0, 300, past / 3, past / 3);
        row("tier at its limit", INT64_MAX - 9, 3.14, 0, 10, 0, 0);
        // Tiers it does not take: even, zero, negative (taken once the plain passes make it
        // positive), and one whose denominators reach 0 and the value infinity.
        row("even tier", 4, 3.1, 0, 300, 0, 0);
        row("tier 0", 0, 3.1, 0, 300, 0, 0);
        row("negative tier", -7, 4.0, 0, 300, 0, 298);
        row("denominator 0", -6, 4.0, 0, 300, 0, 0);
        // Values it does not take, until a plain pass leaves a normal one.
        row("value 0", 1, 0.0, 0, 300, 0, 299);
        row("value -0", 1, -0.0, 0, 300, 0, 299);
        row("smallest subnormal value", 1, kTiniest, 0, 300, 0, 299);
        row("negative subnormal value", 1, -0x1p-1030, 0, 300, 0, 299);
        row("value 2^1021", 1, 0x1p1021, 0, 300, 0, 0);
        row("largest value", 1, kLargest, 0, 300, 0, 0);
        row("infinite value", 1, kInf, 0, 300, 0, 0);
        row("negative infinite value", 1, -kInf, 0, 300, 0, 0);
        row("NaN value", 1, std::numeric_limits<double>::quiet_NaN(), 0, 300, 0, 0);
    }
}

void TestFastLoop::shortcutMatchesPlainPasses()
{
    QFETCH(FastLoopPath, path);
    QFETCH(qint64, tier);
    QFETCH(double, value);
    QFETCH(qint64, count);
    QFETCH(bool, refreshed);
    QFETCH(qint64, passes);
    QFETCH(qint64, firstCall);
    QFETCH(qint64, byShortcut);
    QVERIFY2(pathRuns(path), "this CPU has no AVX2: the AVX2 loop cannot be tested here");

    const FastLoop start{tier, value, count, kNotShown, 0, refreshed};
    FastLoop plain = start;
    const std::int64_t plainMade = plainPasses(plain, passes);
    FastLoop fast = start;
    const Run run = throughShortcut(fast, passes, path);

    QVERIFY(!run.overran);
    QCOMPARE(run.passes, plainMade);
    const QString diff = difference(fast, plain);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(run.firstCall, firstCall);
    QCOMPARE(run.byShortcut, byShortcut);
}

void TestFastLoop::threadMatchesPlainPasses_data()
{
    QTest::addColumn<FastLoopPath>("path");
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("pi");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("passes");

    for (const FastLoopPath path : kPaths) {
        auto row = [&](const char *name, qint64 tier, const char *pi, qint64 count, qint64 passes) {
            QTest::addRow("%s: %s", fastLoopPathName(path), name)
                << path << tier << QString::fromLatin1(pi) << count << passes;
        };
        row("fresh, 1 pass", 1, "4", 0, 1);
        row("fresh, 50 passes", 1, "4", 0, 50);
        row("fresh, 51 passes", 1, "4", 0, 51);
        row("fresh, a batch and the first pass", 1, "4", 0, Calculate::kBatch + 1);
        row("fresh, 100000 passes", 1, "4", 0, 100000);
        row("odd count", 1, "4", 7, 5000);
        row("across 2^53", kExactIntegers - 1 - 4 * 1000, "3.14159", 0, 5000);
        row("even tier", 4, "3.1", 0, 5000);
        // A text that is not the value's own: the first pass replaces it, and the passes after
        // it follow from the number it read as.
        row("text kept from a file", 1, "3.1x", 0, 5000);
        row("text of a zero value", 1, "0", 0, 5000);
        row("text of a subnormal value", 1, "1e-310", 0, 5000);
        // 1/0 on the way: the passes up to the infinity it makes, where the run ends by itself.
        row("denominator 0", -6, "4", 0, 2);
    }
}

void TestFastLoop::threadMatchesPlainPasses()
{
    QFETCH(FastLoopPath, path);
    QFETCH(qint64, tier);
    QFETCH(QString, pi);
    QFETCH(qint64, count);
    QFETCH(qint64, passes);
    QVERIFY2(pathRuns(path), "this CPU has no AVX2: the AVX2 loop cannot be tested here");
    QCOMPARE(setFastLoopPath(path), path);

    Loop loop(tier, pi, count);
    loop.thread.setPassBudget(passes);
    loop.start();
    QVERIFY(loop.thread.wait(60000));

    QCOMPARE(loop.thread.passesPublished(), passes);
    const QString diff = differenceFromPlain(loop.data(), after(tier, pi, count, passes));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestFastLoop::pausedAtAnyMomentLeavesPlainPasses_data()
{
    QTest::addColumn<FastLoopPath>("path");
    QTest::addColumn<bool>("atOnce"); // paused as soon as started, most often before the first pass
    for (const FastLoopPath path : kPaths) {
        QTest::addRow("%s, at once", fastLoopPathName(path)) << path << true;
        for (int i = 1; i <= 3; ++i)
            QTest::addRow("%s, run %d", fastLoopPathName(path), i) << path << false;
    }
}

void TestFastLoop::pausedAtAnyMomentLeavesPlainPasses()
{
    QFETCH(FastLoopPath, path);
    QFETCH(bool, atOnce);
    QVERIFY2(pathRuns(path), "this CPU has no AVX2: the AVX2 loop cannot be tested here");
    QCOMPARE(setFastLoopPath(path), path);

    const int delayUs = atOnce ? 0 : QRandomGenerator::global()->bounded(20000);
    qInfo("paused after %d us", delayUs);
    Loop loop(1, QStringLiteral("4"), 0);
    loop.start();
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    std::int64_t published;
    {
        ControllerProbe::Section s(loop.state);
        published = loop.thread.passesPublished();
        s.edit().running = false;
    }
    QVERIFY(loop.thread.wait(10000));
    // A run makes its first pass whatever comes after the start: a pause before the thread got
    // to it leaves that one pass.
    published = std::max<std::int64_t>(published, 1);
    QCOMPARE(loop.thread.passesPublished(), published);
    const QString diff = differenceFromPlain(loop.data(), after(1, QStringLiteral("4"), 0, published));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestFastLoop::pathCanBeForced_data()
{
    QTest::addColumn<FastLoopPath>("path");
    for (const FastLoopPath path : kPaths)
        QTest::newRow(fastLoopPathName(path)) << path;
}

void TestFastLoop::pathCanBeForced()
{
    QFETCH(FastLoopPath, path);
    QVERIFY2(pathRuns(path), "this CPU has no AVX2: the AVX2 loop cannot be tested here");
    // From each other path, so that a setter that kept the old one cannot pass.
    for (const FastLoopPath from : kPaths) {
        if (from == path || !pathRuns(from))
            continue;
        QCOMPARE(setFastLoopPath(from), from);
        QCOMPARE(setFastLoopPath(path), path);
        QCOMPARE(fastLoopPath(), path);
    }
    // The plain path leaves every pass to the caller; the others take a fresh start whole.
    FastLoop f{1, 4.0, 0, kNotShown, 0, false};
    QCOMPARE(fastLoopPasses(f, 1000), path == FastLoopPath::Plain ? qint64(0) : qint64(1000));
}

void TestFastLoop::pathFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("setting"); // empty: ZIRVO_FASTLOOP unset
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("warned");
    const QString fastest =
        QString::fromLatin1(fastLoopPathName(cpuHasAvx2() ? FastLoopPath::Avx2Sums : FastLoopPath::Sums));
    QTest::newRow("unset") << QByteArray() << fastest << false;
    QTest::newRow("plain") << QByteArray("plain") << QStringLiteral("plain") << false;
    QTest::newRow("sums") << QByteArray("sums") << QStringLiteral("sums") << false;
    QTest::newRow("avx2") << QByteArray("avx2") << QStringLiteral("avx2") << false;
    QTest::newRow("unknown") << QByteArray("fast") << fastest << true;
    QTest::newRow("a terminal's escape sequence") << QByteArray("\x1b]0;owned\x07\x1b[31m") << fastest << true;
}

void TestFastLoop::pathFromEnvironment()
{
    QFETCH(QByteArray, setting);
    QFETCH(QString, path);
    QFETCH(bool, warned);
    QVERIFY2(path != QLatin1String("avx2") || cpuHasAvx2(),
             "this CPU has no AVX2: the AVX2 loop cannot be tested here");

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ZIRVO_FASTLOOP"));
    if (!setting.isEmpty())
        env.insert(QStringLiteral("ZIRVO_FASTLOOP"), QString::fromLatin1(setting));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print-fastloop-path")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()).trimmed(), path);
    const QByteArray errors = child.readAllStandardError();
    QVERIFY2(errors.contains("ZIRVO_FASTLOOP") == warned, errors.constData());
    QVERIFY2(!errors.contains('\x1b'), errors.toPercentEncoding().constData()); // the value is not echoed
}

int main(int argc, char **argv)
{
    // As the child of pathFromEnvironment: the path this process chose, and nothing else.
    if (argc == 2 && qstrcmp(argv[1], "--print-fastloop-path") == 0) {
        std::puts(fastLoopPathName(fastLoopPath()));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestFastLoop test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_fastloop.moc"
