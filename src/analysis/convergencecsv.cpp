// SPDX-License-Identifier: MIT
#include "analysis/convergencecsv.h"

#include "analysis/exactsum.h"

#include <charconv>

namespace zirvo {

namespace {

void appendShortest(QByteArray &out, double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, qsizetype(r.ptr - buf));
}

void appendText(QByteArray &out, const std::string &text)
{
    out.append(text.data(), qsizetype(text.size()));
}

} // namespace

QByteArray convergenceCsv(const std::vector<RunSample> &samples)
{
    QByteArray out(kConvergenceCsvHeader);
    out.append('\n');
    // The samples come in growing terms: the exact sums below the expansion's threshold carry on
    // from one to the next.
    for (const RunSample &s : samples) {
        const std::optional<ExactSum> exact = exactPartialSum(s.terms);
        if (!exact)
            continue;
        out.append(QByteArray::number(s.terms));
        out.append(',');
        appendShortest(out, s.value);
        out.append(',');
        appendText(out, exact->decimal);
        out.append(',');
        appendShortest(out, s.seriesError);
        out.append(',');
        if (s.drift)
            appendShortest(out, *s.drift);
        out.append(',');
        appendText(out, exact->correctedDecimal);
        out.append('\n');
    }
    return out;
}

} // namespace zirvo
