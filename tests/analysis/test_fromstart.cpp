// SPDX-License-Identifier: MIT
// The proof that a state is the start's, against one plain replay of the whole range.
#include "analysis/fromstart.h"
#include "engine/calculation.h"
#include "support/seriesreference.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace zirvo;

class TestFromStart : public QObject {
    Q_OBJECT
private slots:
    void everyCheckedPassAgainstThePlainRun();
    void tiersNoRunReaches();
    void farTiersAgainstTheReference();
};

void TestFromStart::everyCheckedPassAgainstThePlainRun()
{
    constexpr std::int64_t kLastPass = (kMostReplayedTerms - 1) / 2;
    // Around the proof's checkpoints (every 256 passes) and its ends, and random counts between.
    std::vector<std::int64_t> passes = {
        0,        1, 2, 255, 256, 257, 511, 512, 513, 65535, 65536, kLastPass - 257, kLastPass - 256, kLastPass - 1,
        kLastPass};
    std::mt19937_64 random(20261219);
    std::uniform_int_distribution<std::int64_t> anyPass(0, kLastPass);
    for (int i = 0; i < 300; ++i)
        passes.push_back(anyPass(random));
    std::sort(passes.begin(), passes.end());

    std::int64_t tier = 1;
    double value = 4;
    std::int64_t done = 0;
    int checked = 0;
    for (const std::int64_t target : passes) {
        while (done < target) {
            seriesStep(tier, value);
            ++done;
        }
        QVERIFY2(reachedFromStart(tier, value), qPrintable(QStringLiteral("pass %1").arg(done)));
        // The next double either way is no run's.
        QVERIFY2(!reachedFromStart(tier, std::nextafter(value, 10.0)), qPrintable(QString::number(done)));
        QVERIFY2(!reachedFromStart(tier, std::nextafter(value, 0.0)), qPrintable(QString::number(done)));
        ++checked;
    }
    QCOMPARE(checked, int(passes.size()));
    // One pass past the replayed range, the jump takes over.
    seriesStep(tier, value);
    QCOMPARE(2 * (tier - 1) / 4 + 1, kMostReplayedTerms + 1);
    QVERIFY(reachedFromStart(tier, value));
    QVERIFY(!reachedFromStart(tier, std::nextafter(value, 0.0)));
}

void TestFromStart::farTiersAgainstTheReference()
{
    // Far out, by the jump from the far checkpoints, against the series worked out apart from
    // the program; past the run's end the value stays, up to the 64-bit limit.
    constexpr std::int64_t k2To54 = std::int64_t(1) << 54;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t tiers[] = {2000005,    123456789,  1000000000001, (std::int64_t(1) << 53) + 1,
                                  k2To54 - 3, k2To54 + 1, k2To54 + 5};
    test::SeriesReference reference;
    for (const std::int64_t tier : tiers) {
        reference.advanceTo(tier);
        const double value = reference.value();
        QVERIFY2(reachedFromStart(tier, value), qPrintable(QString::number(tier)));
        QVERIFY2(!reachedFromStart(tier, std::nextafter(value, 10.0)), qPrintable(QString::number(tier)));
        QVERIFY2(!reachedFromStart(tier + 2, value), qPrintable(QString::number(tier)));
    }
    const double end = reference.value();
    QVERIFY(reachedFromStart(kMax - 2, end));
    QVERIFY(reachedFromStart(kMax, end));
    QVERIFY(!reachedFromStart(kMax, std::nextafter(end, 0.0)));
}

void TestFromStart::tiersNoRunReaches()
{
    const std::int64_t tiers[] = {
        0, -3, 3, 7, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max() - 4};
    for (const std::int64_t tier : tiers)
        QVERIFY2(!reachedFromStart(tier, 4.0), qPrintable(QString::number(tier)));
    // An even number of terms is never reached, whatever the value.
    std::int64_t tier = 1;
    double value = 4;
    seriesStep(tier, value);
    QVERIFY(reachedFromStart(tier, value));
    QVERIFY(!reachedFromStart(tier + 2, value));
    QVERIFY(!reachedFromStart(tier - 2, 4.0 - 4.0 / 3));
}

QTEST_APPLESS_MAIN(TestFromStart)
#include "test_fromstart.moc"
