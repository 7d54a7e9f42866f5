// The integer sums made by helper threads ahead of their caller: the one core's integers, whatever
// the calls' sizes, places and order, and through the fastest-mode thread the plain passes' bits.
#include "core/calculate.h"
#include "core/calculation.h"
#include "core/fastloop.h"
#include "core/integersums.h"
#include "core/sharedsums.h"
#include "support/bits.h"
#include "support/calculationloop.h"
#include "support/controllerprobe.h"

#include <QRandomGenerator>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

using namespace zirvo;
using namespace zirvo::test;

namespace {

constexpr qint64 B = kSharedBlock;

// The helper count for one test, put back afterwards.
class Helpers {
public:
    explicit Helpers(int n) : m_before(passUnitHelpers()) { setPassUnitHelpers(n); }
    ~Helpers() { setPassUnitHelpers(m_before); }
    Helpers(const Helpers &) = delete;
    Helpers &operator=(const Helpers &) = delete;

private:
    int m_before;
};

struct Call {
    std::int64_t tier;
    std::int64_t n;
};

// The state n plain passes make of (tier, value), by the jump with the helpers off: on the one
// core, apart from the blocks under test (the integer-sum tests hold the jump to the plain
// passes).
bool alone(std::int64_t &tier, double &value, std::int64_t n)
{
    const Helpers none(0);
    return jumpPasses(tier, value, n);
}

QString describe(double v)
{
    return QString::number(v, 'g', 17);
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Call>)

class TestSharedSums : public QObject {
    Q_OBJECT
private slots:
    void blockBoundaries_data();
    void blockBoundaries();
    void callsAreTheOneCoreSums_data();
    void callsAreTheOneCoreSums();
    void twoCallersAtOnce();
    void fastestRunOnTheBlocks_data();
    void fastestRunOnTheBlocks();
    void fastestRunMeetsTheBlocks_data();
    void fastestRunMeetsTheBlocks();
};

void TestSharedSums::blockBoundaries_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<qint64>("passes");
    QTest::newRow("first tier") << qint64(1) << qint64(0);
    QTest::newRow("on a boundary") << 4 * B + 1 << qint64(0);
    QTest::newRow("on a boundary, other residue") << 4 * B + 3 << qint64(0);
    QTest::newRow("one pass after") << 4 * B + 5 << B - 1;
    QTest::newRow("one pass before") << 8 * B - 3 << qint64(1);
    QTest::newRow("far") << qint64(4000000000000001) << B - (qint64(1000000000000000) % B);
}

void TestSharedSums::blockBoundaries()
{
    QFETCH(qint64, tier);
    QFETCH(qint64, passes);
    QCOMPARE(passesToSharedBlock(tier), passes);
    // After that many passes the tier is on a boundary.
    QCOMPARE(passesToSharedBlock(tier + 4 * passes), qint64(0));
}

void TestSharedSums::callsAreTheOneCoreSums_data()
{
    QTest::addColumn<int>("helpers");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<std::vector<Call>>("calls");
    // Low, where a pass moves the sum by thousands of units: a block begun a pass early or late
    // shows.
    const std::int64_t t = 4 * B + 1; // on a boundary
    // One after another, each where the last ended: the helpers' blocks meet the calls whatever
    // their sizes; a head and a tail off the boundaries; both residues modulo 4.
    const std::vector<Call> chained = {{t, B - 1},
                                       {t + 4 * (B - 1), 3 * B + 5},
                                       {t + 4 * (4 * B + 4), 2 * B},
                                       {t + 4 * (6 * B + 4), 7},
                                       {t + 4 * (6 * B + 11), 12 * B + 3}};
    // Back to an earlier place, ahead past the window, a few blocks skipped, the other residue.
    const std::vector<Call> jumping = {{t, 5 * B},
                                       {t, 2 * B},
                                       {t + 4 * 100 * B, 3 * B},
                                       {t + 4 * 105 * B, B},
                                       {t + 2 + 4 * B, 9 * B},
                                       {t + 4 * 3 * B, 2 * B + 1}};
    for (int helpers : {0, 1, 2, 7, kMostPassUnitHelpers})
        for (bool goesOn : {false, true}) {
            QTest::addRow("%d helpers, %s, chained", helpers, goesOn ? "going on" : "one call")
                << helpers << goesOn << chained;
            QTest::addRow("%d helpers, %s, jumping", helpers, goesOn ? "going on" : "one call")
                << helpers << goesOn << jumping;
        }
}

void TestSharedSums::callsAreTheOneCoreSums()
{
    QFETCH(int, helpers);
    QFETCH(bool, goesOn);
    QFETCH(std::vector<Call>, calls);
    Helpers h(helpers);
    const bool avx2 = cpuHasAvx2();
    for (const Call &c : calls) {
        const std::int64_t alone = passUnits(c.tier, c.n, false);
        QCOMPARE(sharedPassUnits(c.tier, c.n, avx2, goesOn), alone);
        // The same call again, its blocks made already or made again.
        QCOMPARE(sharedPassUnits(c.tier, c.n, avx2, goesOn), alone);
    }
}

void TestSharedSums::twoCallersAtOnce()
{
    // A forecast's jump beside the fastest-mode loop: one has the helpers, the other sums alone,
    // and both get their own integers.
    Helpers h(4);
    const bool avx2 = cpuHasAvx2();
    const std::int64_t a = 4 * 2 * B + 1;
    const std::int64_t b = 4 * 90 * B + 3;
    const std::int64_t wantA = passUnits(a, 30 * B, false);
    const std::int64_t wantB = passUnits(b, 30 * B, false);
    std::vector<std::int64_t> gotB;
    std::thread other([&] {
        for (int i = 0; i < 20; ++i)
            gotB.push_back(sharedPassUnits(b, 30 * B, avx2, i % 2 == 0));
    });
    std::vector<std::int64_t> gotA;
    for (int i = 0; i < 20; ++i)
        gotA.push_back(sharedPassUnits(a, 30 * B, avx2, true));
    other.join();
    for (std::int64_t got : gotA)
        QCOMPARE(got, wantA);
    for (std::int64_t got : gotB)
        QCOMPARE(got, wantB);
}

void TestSharedSums::fastestRunOnTheBlocks_data()
{
    QTest::addColumn<int>("helpers");
    QTest::addColumn<FastLoopPath>("path");
    const FastLoopPath fastest = cpuHasAvx2() ? FastLoopPath::Avx2 : FastLoopPath::Scalar;
    for (int helpers : {0, 1, 2, kMostPassUnitHelpers})
        for (int run = 1; run <= 3; ++run)
            QTest::addRow("%d helpers, %s, run %d", helpers, fastLoopPathName(fastest), run) << helpers << fastest;
    QTest::addRow("2 helpers, scalar") << 2 << FastLoopPath::Scalar;
}

void TestSharedSums::fastestRunOnTheBlocks()
{
    // The real thread from a state where its batches are made of the helpers' blocks and a pass
    // still moves the value by units, paused at some moment: the state it leaves is the plain
    // passes' for as many passes as it published, the value and the last refresh.
    QFETCH(int, helpers);
    QFETCH(FastLoopPath, path);
    std::int64_t startTier = 1;
    double startValue = seriesStepValue(startTier, 4.0);
    QVERIFY(alone(startTier, startValue, 80000000));
    QVERIFY(integerSumsHold(startTier, startValue));
    const Helpers h(helpers);
    QCOMPARE(setFastLoopPath(path), path);
    // A random moment once the blocks have begun: after a random number of published passes.
    const std::int64_t after = QRandomGenerator::global()->bounded(qint64(4 * B), qint64(60 * B));
    qInfo("paused after %lld passes or more", qint64(after));
    Loop loop(startTier, PiValue::fromNumber(startValue).text(), 0);
    loop.start();
    QTRY_VERIFY_WITH_TIMEOUT(loop.thread.passesPublished() >= after, 60000);
    {
        ControllerProbe::Section s(loop.state);
        s.edit().running = false;
    }
    QVERIFY(loop.thread.wait(10000));
    const std::int64_t passes = loop.thread.passesPublished();
    const CalculationState::Data d = loop.data();
    QCOMPARE(d.tier, startTier + 4 * passes);

    std::int64_t tier = startTier;
    double value = startValue;
    const std::int64_t refreshedAt = passes - passes % (kFastestFrequency / 2);
    QVERIFY(alone(tier, value, refreshedAt));
    QCOMPARE(d.displayTier, tier);
    QVERIFY2(sameBits(d.display.value, value),
             qPrintable(describe(d.display.value) + QStringLiteral(", plain ") + describe(value)));
    QVERIFY(alone(tier, value, passes - refreshedAt));
    QVERIFY2(sameBits(d.pi.value, value),
             qPrintable(describe(d.pi.value) + QStringLiteral(", plain ") + describe(value)));
    QCOMPARE(d.calculationNum, 2 * (passes - refreshedAt));
}

void TestSharedSums::fastestRunMeetsTheBlocks_data()
{
    QTest::addColumn<qint64>("into"); // passes into the block the run starts in
    QTest::newRow("on a boundary") << qint64(0);
    QTest::newRow("one pass in") << qint64(1);
    QTest::newRow("midway") << B / 2;
    QTest::newRow("one pass before the next") << B - 1;
}

void TestSharedSums::fastestRunMeetsTheBlocks()
{
    // Wherever a run starts, its batches soon end on the blocks' boundaries, so that nearly all
    // of it is summed in the helpers' blocks; otherwise every pass is summed on the thread's own
    // core, right but no faster than one core.
    QFETCH(qint64, into);
    std::int64_t tier = 1;
    double value = seriesStepValue(tier, 4.0);
    const std::int64_t toStart = 80000000 - 80000000 % B + into; // passes from tier 1: tier / 4
    QVERIFY(alone(tier, value, toStart - 1));
    QCOMPARE((tier / 4) % B, into);
    const Helpers h(2);
    QCOMPARE(setFastLoopPath(cpuHasAvx2() ? FastLoopPath::Avx2 : FastLoopPath::Scalar),
             cpuHasAvx2() ? FastLoopPath::Avx2 : FastLoopPath::Scalar);
    const SharedPassCounts before = sharedPassCounts();
    Loop loop(tier, PiValue::fromNumber(value).text(), 0);
    loop.thread.setPassBudget(200 * B);
    loop.start();
    QVERIFY(loop.thread.wait(120000));
    const SharedPassCounts after = sharedPassCounts();
    const std::int64_t inBlocks = after.inBlocks - before.inBlocks;
    const std::int64_t aloneOff = after.alone - before.alone;
    qInfo("%lld passes in blocks, %lld alone", qint64(inBlocks), qint64(aloneOff));
    QVERIFY2(inBlocks >= 5 * aloneOff,
             qPrintable(QStringLiteral("%1 in blocks, %2 alone").arg(inBlocks).arg(aloneOff)));
    // And still the plain passes' value.
    QVERIFY(alone(tier, value, loop.thread.passesPublished()));
    QCOMPARE(loop.data().tier, tier);
    QVERIFY(sameBits(loop.data().pi.value, value));
}

QTEST_GUILESS_MAIN(TestSharedSums)

#include "test_sharedsums.moc"
