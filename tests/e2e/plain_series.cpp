// SPDX-License-Identifier: MIT
// The series with nothing shared with the program: divide by 4, subtract 1/(tier + 2), add
// 1/(tier + 4), multiply by 4, from 4 at tier 1, stepped as written up to denominators of 2^29 and
// by runs of equal rounding beyond (tests/support/seriesreference.h, checked there against the
// plain pass). For each tier given, in rising order, prints the tier and the value as a
// hexadecimal float, which reads back as exactly that double.
#include "support/seriesreference.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: plain_series TIER...\n");
        return 2;
    }
    zirvo::test::SeriesReference series;
    for (int i = 1; i < argc; ++i) {
        const long long upTo = std::strtoll(argv[i], nullptr, 10);
        if (upTo < series.tier() || (upTo - series.tier()) % 4 != 0) {
            std::fprintf(stderr, "plain_series: %s is not a later tier of the run\n", argv[i]);
            return 2;
        }
        series.advanceTo(upTo);
        std::printf("%lld %a\n", static_cast<long long>(series.tier()), series.value());
    }
    return 0;
}
