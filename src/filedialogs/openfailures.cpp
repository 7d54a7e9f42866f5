// SPDX-License-Identifier: MIT
#include "filedialogs/openfailures.h"

#include <QCoreApplication>
#include <QStringList>

#include <limits>

namespace zirvo {

QString openFailureMessage(const QList<OpenFailure> &failures)
{
    if (failures.isEmpty())
        return QString();
    // The two-argument arg() fills both places in one pass, so a "%2" inside a file's name stays
    // as it is and does not take in the reason.
    if (failures.size() == 1)
        return QCoreApplication::translate("zirvo::OpenFailures", "Could not open \u201c%1\u201d:\n%2.")
            .arg(plainPath(failures.first().path), failures.first().reason);

    // translate() takes its plural number as an int, while a list's size is a qsizetype, hence the
    // clamp.
    const int count = int(qMin<qsizetype>(failures.size(), std::numeric_limits<int>::max()));
    QStringList lines{QCoreApplication::translate("zirvo::OpenFailures", "Could not open %n files:", nullptr, count)};
    const qsizetype listed = qMin<qsizetype>(failures.size(), kOpenFailuresListed);
    for (qsizetype i = 0; i < listed; ++i)
        lines << QCoreApplication::translate("zirvo::OpenFailures", "\u201c%1\u201d: %2.")
                     .arg(plainPath(failures[i].path), failures[i].reason);
    // With 13 failures, 10 are listed and this adds "And 3 more."; with exactly 10 there is no
    // such line.
    if (failures.size() > listed)
        lines << QCoreApplication::translate("zirvo::OpenFailures", "And %n more.", nullptr, int(count - listed));
    return lines.join(QLatin1Char('\n'));
}

} // namespace zirvo
