/*
 * Builds the captions for a tier's last term and term count.
 */
#include "core/calculation.h"

namespace zirvo {

QString lastTermCaption(std::int64_t tier)
{
    return QStringLiteral("1/") + numberToText(static_cast<double>(tier));
}

QString termCountCaption(std::int64_t tier)
{
    // At INT64_MAX the integer sum would overflow, so the 1 is added as a double.
    const double sum = tier < INT64_MAX ? static_cast<double>(tier + 1) : static_cast<double>(tier) + 1.0;
    return numberToText(sum / 2.0);
}

} // namespace zirvo
