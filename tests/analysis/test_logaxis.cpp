// SPDX-License-Identifier: MIT
// Log axes that can always be read: at least three labelled ticks over any span, labels that say
// exactly where their ticks are, and a range that holds the data without squeezing it.
#include "analysis/logaxis.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace zirvo;

namespace {

// Whatever is wrong with the axis for data from lo to hi, or an empty text.
QString faultOf(const LogAxis &axis, double lo, double hi, int most)
{
    if (lo > hi)
        std::swap(lo, hi);
    const auto &t = axis.ticks;
    if (int(t.size()) < 3 || int(t.size()) > std::max(most, 5))
        return QStringLiteral("%1 ticks").arg(t.size());
    if (!(axis.from > 0 && std::isfinite(axis.to)))
        return QStringLiteral("range %1 to %2").arg(axis.from).arg(axis.to);
    // The data is inside, but for what the doubles' normal range leaves out.
    if (axis.from > std::max(lo, kLogAxisLeast) || axis.to < std::min(hi, kLogAxisMost))
        return QStringLiteral("range %1 to %2 leaves out data").arg(axis.from).arg(axis.to);
    // Each end at a tick, or where that tick would leave the doubles, at the data's own end.
    if (axis.from != t.front().value && !(axis.from == std::max(lo, kLogAxisLeast) && axis.from < 1e-200))
        return QStringLiteral("range starts at %1, not at a tick").arg(axis.from);
    if (axis.to != t.back().value && !(axis.to == std::min(hi, kLogAxisMost) && axis.to > 1e200))
        return QStringLiteral("range ends at %1, not at a tick").arg(axis.to);
    const double decades = std::log10(hi) - std::log10(lo);
    for (std::size_t i = 0; i < t.size(); ++i) {
        bool ok = false;
        const double read = t[i].label.toDouble(&ok);
        if (!ok || read != t[i].value)
            return QStringLiteral("label %1 for %2").arg(t[i].label).arg(t[i].value, 0, 'g', 17);
        if (!(t[i].value >= axis.from && t[i].value <= axis.to))
            return QStringLiteral("tick %1 outside the range").arg(t[i].label);
        if (i > 0 && !(t[i].value > t[i - 1].value))
            return QStringLiteral("tick %1 after %2").arg(t[i].label, t[i - 1].label);
        // Within a decade: 1, 2 and 5 times a power of ten, or finer.
        if (i > 0 && decades <= 1 && t[i].value / t[i - 1].value > 2.5 * (1 + 1e-15))
            return QStringLiteral("ticks %1 and %2 too far apart within a decade").arg(t[i - 1].label, t[i].label);
        // Over many decades: powers of ten.
        if (decades >= 3 && t[i].value != QStringLiteral("1e%1").arg(std::round(std::log10(t[i].value))).toDouble())
            return QStringLiteral("tick %1 over %2 decades").arg(t[i].label).arg(decades);
    }
    return QString();
}

QStringList labels(const LogAxis &axis)
{
    QStringList l;
    for (const LogAxisTick &t : axis.ticks)
        l << t.label;
    return l;
}

} // namespace

class TestLogAxis : public QObject {
    Q_OBJECT
private slots:
    void readableOverEverySpan_data();
    void readableOverEverySpan();
    void ticksOfSomeSpans_data();
    void ticksOfSomeSpans();
    void readableOverASweepOfSpans();
    void spansWithoutUsableEnds();
};

void TestLogAxis::readableOverEverySpan_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<int>("most");
    QTest::newRow("within a decade: 1e-11 to 3e-11") << 1e-11 << 3e-11 << 8;
    QTest::newRow("1.2e-11 to 1.9e-11") << 1.2e-11 << 1.9e-11 << 8;
    QTest::newRow("one part in a thousand") << 1.001 << 1.002 << 8;
    QTest::newRow("one part in ten million") << 5.0 << 5.0000005 << 8;
    QTest::newRow("a single value") << 2.5e-7 << 2.5e-7 << 8;
    QTest::newRow("exactly one decade") << 1e-5 << 1e-4 << 8;
    QTest::newRow("a little over a decade") << 0.9 << 11.0 << 8;
    QTest::newRow("same with at most 5") << 0.9 << 11.0 << 5;
    QTest::newRow("two decades") << 3e-9 << 2e-7 << 8;
    QTest::newRow("3 decades") << 1e-3 << 1.0 << 8;
    QTest::newRow("3 decades, at most 5") << 1e-3 << 1.0 << 5;
    QTest::newRow("the terms of the longest run") << 1.0 << 4611686018427387904.0 << 7;
    QTest::newRow("errors of a long run") << 2.2e-19 << 0.86 << 10;
    QTest::newRow("300 decades") << 1e-300 << 1.0 << 8;
    QTest::newRow("300 decades, at most 12") << 1e-300 << 1.0 << 12;
    QTest::newRow("the ends of the doubles") << 1e-306 << 1e307 << 8;
    QTest::newRow("beyond the normal doubles") << 4.9e-324 << 1.7976931348623157e308 << 8;
    QTest::newRow("the largest doubles") << 1.5e308 << 1.7e308 << 8;
    QTest::newRow("reversed") << 1e3 << 1e-2 << 8;
    QTest::newRow("too few asked for") << 1e-3 << 1e3 << 1;
}

void TestLogAxis::readableOverEverySpan()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(int, most);
    const LogAxis axis = logAxis(lo, hi, most);
    const QString fault = faultOf(axis, lo, hi, most);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral(": ") + labels(axis).join(u' ')));

    const double span = std::log10(std::max(lo, hi)) - std::log10(std::min(lo, hi));
    const auto &t = axis.ticks;
    if (span >= 3 && std::max(lo, hi) < kLogAxisMost) {
        // Over many decades, the powers of ten the same number of decades apart.
        const double step = std::round(std::log10(t[1].value / t[0].value));
        QVERIFY(step >= 1);
        for (std::size_t i = 1; i < t.size(); ++i)
            QCOMPARE(std::round(std::log10(t[i].value / t[i - 1].value)), step);
    }
    // The data keeps at least half the axis where the doubles leave room to round it out.
    if (lo != hi && std::min(lo, hi) >= kLogAxisLeast && std::max(lo, hi) <= kLogAxisMost / 10 && span >= 1e-6) {
        const double kept = span / (std::log10(axis.to) - std::log10(axis.from));
        QVERIFY2(kept >= 0.5, qPrintable(QString::number(kept) + QStringLiteral(": ") + labels(axis).join(u' ')));
    }
}

void TestLogAxis::ticksOfSomeSpans_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<int>("most");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("1e-11 to 3e-11") << 1e-11 << 3e-11 << 8 << QStringList{"1e-11", "2e-11", "5e-11"};
    QTest::newRow("1.2e-11 to 1.9e-11") << 1.2e-11 << 1.9e-11 << 8 << QStringList{"1e-11", "1.5e-11", "2e-11"};
    QTest::newRow("1.001 to 1.002") << 1.001 << 1.002 << 8 << QStringList{"1.001", "1.0015", "1.002"};
    QTest::newRow("one decade") << 1e-5 << 1e-4 << 8 << QStringList{"1e-5", "2e-5", "5e-5", "1e-4"};
    QTest::newRow("0.9 to 11") << 0.9 << 11.0 << 8 << QStringList{"0.5", "1", "2", "5", "10", "20"};
    QTest::newRow("0.9 to 11, at most 5") << 0.9 << 11.0 << 5 << QStringList{"0.3", "1", "3", "10", "30"};
    QTest::newRow("3 decades") << 1e-3 << 1.0 << 8 << QStringList{"0.001", "0.01", "0.1", "1"};
    QTest::newRow("1 to 1e9, at most 7") << 1.0 << 1e9 << 7 << QStringList{"1", "100", "1e4", "1e6", "1e8", "1e10"};
    QTest::newRow("300 decades") << 1e-300 << 1.0 << 8
                                 << QStringList{"1e-300", "1e-250", "1e-200", "1e-150", "1e-100", "1e-50", "1"};
}

void TestLogAxis::ticksOfSomeSpans()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(int, most);
    QFETCH(QStringList, expected);
    const LogAxis axis = logAxis(lo, hi, most);
    QCOMPARE(labels(axis), expected);
    QCOMPARE(axis.from, expected.front().toDouble());
    QCOMPARE(axis.to, expected.back().toDouble());
}

void TestLogAxis::readableOverASweepOfSpans()
{
    // Spans of every width from a ten-millionth of a decade to 400 decades, centred anywhere from
    // 1e-30 to 1e30, for a few tick budgets.
    const double widths[] = {1e-7, 3e-6, 1e-4, 0.003, 0.05, 0.3, 0.7, 1, 1.3, 2, 2.9, 4, 9, 17, 60, 150, 400};
    int checked = 0;
    for (const int most : {5, 7, 8, 12}) {
        for (double start = -30; start <= 30; start += 0.37) {
            for (const double width : widths) {
                const double lo = std::pow(10.0, start - width / 2);
                const double hi = std::pow(10.0, start + width / 2);
                const LogAxis axis = logAxis(lo, hi, most);
                const QString fault = faultOf(axis, lo, hi, most);
                QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("%1 to %2 at most %3: %4: %5")
                                                         .arg(lo)
                                                         .arg(hi)
                                                         .arg(most)
                                                         .arg(fault, labels(axis).join(u' '))));
                ++checked;
            }
        }
    }
    QVERIFY(checked > 10000);
}

void TestLogAxis::spansWithoutUsableEnds()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Nothing to go by: one decade.
    for (const auto &[lo, hi] : {std::pair{0.0, 0.0}, {nan, nan}, {-1.0, inf}}) {
        const LogAxis axis = logAxis(lo, hi);
        QVERIFY2(faultOf(axis, 1, 10, 8).isEmpty(), qPrintable(labels(axis).join(u' ')));
    }
    // One end to go by: a sliver around it.
    for (const auto &[lo, hi] : {std::pair{-1.0, 5.0}, {5.0, nan}, {0.0, 5.0}, {5.0, inf}}) {
        const LogAxis axis = logAxis(lo, hi);
        QVERIFY2(faultOf(axis, 5, 5, 8).isEmpty(), qPrintable(labels(axis).join(u' ')));
        QVERIFY2(axis.to / axis.from < 1.001, qPrintable(labels(axis).join(u' ')));
    }
}

QTEST_APPLESS_MAIN(TestLogAxis)
#include "test_logaxis.moc"
