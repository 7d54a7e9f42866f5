// SPDX-License-Identifier: MIT
// The export of a run's samples: the header, a row a sample, and fields that read back as the
// sample's doubles and the exact sum's figures.
#include "analysis/convergence.h"
#include "analysis/convergencecsv.h"
#include "analysis/exactsum.h"
#include "engine/calculation.h"

#include <QTest>

#include <charconv>
#include <cmath>
#include <limits>

using namespace zirvo;

namespace {

constexpr char kPi30[] = "3.14159265358979323846264338328";

// A run from a fresh start sampled at every step up to that many terms, or a single state.
RunSamples freshRun(qint64 terms)
{
    RunSamples samples(300);
    std::int64_t tier = 1;
    double value = 4;
    samples.add(tier, value, true);
    while (*termsSummed(tier) < terms) {
        value = seriesStepValue(tier, value);
        samples.add(tier, value, true);
    }
    return samples;
}

std::optional<double> readDouble(const QByteArray &field)
{
    double v = 0;
    const auto r = std::from_chars(field.constData(), field.constData() + field.size(), v);
    if (r.ec != std::errc() || r.ptr != field.constData() + field.size())
        return std::nullopt;
    return v;
}

// The shortest decimal that reads back as v: nothing shorter does.
bool isShortest(const QByteArray &field, double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return field == QByteArray(buf, qsizetype(r.ptr - buf));
}

int significantDigits(const QByteArray &field)
{
    int n = 0;
    bool leading = true;
    for (const char c : field) {
        if (c == 'e' || c == 'E')
            break;
        if (c >= '1' && c <= '9')
            leading = false;
        if (c >= '0' && c <= '9' && !leading)
            ++n;
    }
    return n;
}

} // namespace

class TestConvergenceCsv : public QObject {
    Q_OBJECT
private slots:
    void headerThenARowASample();
    void fieldsReadBack_data();
    void fieldsReadBack();
};

void TestConvergenceCsv::headerThenARowASample()
{
    const RunSamples run = freshRun(5000);
    const QByteArray csv = convergenceCsv(run.samples());
    QVERIFY(csv.endsWith('\n'));
    const QList<QByteArray> lines = csv.chopped(1).split('\n');
    QCOMPARE(lines.front(), QByteArray("terms,value,exact_partial_sum,series_error,rounding_drift,corrected_estimate"));
    QCOMPARE(std::size_t(lines.size() - 1), run.samples().size());
    QVERIFY(run.samples().size() > 100);
    for (const QByteArray &line : lines)
        QCOMPARE(line.count(','), 5);
    // Nothing but the header for no samples.
    QCOMPARE(convergenceCsv({}), QByteArray(kConvergenceCsvHeader) + '\n');
}

void TestConvergenceCsv::fieldsReadBack_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fromStart");
    QTest::addColumn<qint64>("runTerms"); // a fresh run of that many terms instead, when not 0
    QTest::newRow("a fresh run past the expansion's threshold") << qint64(0) << 0.0 << true << qint64(200001);
    QTest::newRow("a short fresh run") << qint64(0) << 0.0 << true << qint64(40);
    QTest::newRow("a loaded value") << qint64(2001) << 3.2 << false << qint64(0);
    QTest::newRow("a loaded value at the top") << std::numeric_limits<qint64>::max() << kPi << false << qint64(0);
    QTest::newRow("the top from a fresh start") << std::numeric_limits<qint64>::max() << kPi << true << qint64(0);
}

void TestConvergenceCsv::fieldsReadBack()
{
    QFETCH(qint64, tier);
    QFETCH(double, value);
    QFETCH(bool, fromStart);
    QFETCH(qint64, runTerms);
    RunSamples run = runTerms ? freshRun(runTerms) : RunSamples();
    if (!runTerms)
        run.add(tier, value, fromStart);
    const auto &samples = run.samples();
    QVERIFY(!samples.empty());
    const QList<QByteArray> lines = convergenceCsv(samples).chopped(1).split('\n');
    QCOMPARE(std::size_t(lines.size() - 1), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const RunSample &s = samples[i];
        const QByteArray &line = lines[qsizetype(i) + 1];
        const QList<QByteArray> f = line.split(',');
        QCOMPARE(f.size(), 6);
        QCOMPARE(f[0].toLongLong(), s.terms);
        const std::optional<ExactSum> exact = exactPartialSum(s.terms);
        QVERIFY(exact);
        const double n = double(s.terms);

        QVERIFY2(isShortest(f[1], s.value), line.constData());
        QVERIFY2(readDouble(f[1]) == s.value, line.constData());

        // S_N in 30 digits: those of the exact sum, reading as its nearest double.
        QCOMPARE(significantDigits(f[2]), 30);
        QCOMPARE(f[2].toStdString(), exact->decimal);
        QVERIFY2(readDouble(f[2]) == exact->nearest, line.constData());

        // |S_N - pi|, from the double-doubles of S_N and pi, and about 1/N.
        const std::optional<double> error = readDouble(f[3]);
        QVERIFY2(error && isShortest(f[3], *error), line.constData());
        const double fromParts = std::fabs((exact->nearest - kPi) + (exact->low - kPiLow));
        QVERIFY2(std::fabs(*error - fromParts) <= 1e-30 + *error * 2.3e-16, line.constData());
        QVERIFY2(std::fabs(*error * n - 1) <= 0.25 / (n * n) + 1e-15, line.constData());

        // value - S_N for a run from a fresh start, nothing for a loaded value.
        if (!s.fromStart) {
            QVERIFY2(f[4].isEmpty(), line.constData());
        } else {
            const std::optional<double> drift = readDouble(f[4]);
            QVERIFY2(drift && isShortest(f[4], *drift), line.constData());
            const double gap = (s.value - exact->nearest) - exact->low - *drift;
            QVERIFY2(std::fabs(gap) <= std::fabs(*drift) * 2.3e-16 + 1e-31, line.constData());
        }

        // S_N corrected: within the first term the correction leaves out, 2 * 1385 / (2N)^9, of pi;
        // from ten thousand terms on, pi in all 30 digits.
        QCOMPARE(significantDigits(f[5]), 30);
        const std::optional<double> corrected = readDouble(f[5]);
        QVERIFY2(corrected, line.constData());
        QVERIFY2(std::fabs(*corrected - kPi) <= 2770 * std::pow(0.5 / n, 9) * 1.1 + 4.5e-16, line.constData());
        if (s.terms >= 10000)
            QCOMPARE(f[5], QByteArray(kPi30));
    }
}

QTEST_APPLESS_MAIN(TestConvergenceCsv)
#include "test_convergencecsv.moc"
