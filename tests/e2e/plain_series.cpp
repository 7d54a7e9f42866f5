// The series stepped as written, with nothing shared with the program: divide by 4, subtract
// 1/(tier + 2), add 1/(tier + 4), multiply by 4, from 4 at tier 1 up to the tier given.
// Prints the value as a hexadecimal float, which reads back as exactly that double.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: plain_series TIER\n");
        return 2;
    }
    const long long upTo = std::strtoll(argv[1], nullptr, 10);
    double value = 4;
    long long tier = 1;
    while (tier < upTo) {
        double s = value / 4;
        tier += 2;
        s = s - 1.0 / static_cast<double>(tier);
        tier += 2;
        s = s + 1.0 / static_cast<double>(tier);
        value = s * 4;
    }
    std::printf("%lld %a\n", tier, value);
    return 0;
}
