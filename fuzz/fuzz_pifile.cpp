// SPDX-License-Identifier: MIT
// libFuzzer target for the saved-calculation reader: any bytes must read without a crash or a
// sanitizer report, and whatever reads must keep its meaning through a write and a second read.

#include "format/pifile.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Hands out the bytes a few at a time, as a slow device would, to shake out line ends split
// between two reads.
class TrickleDevice : public QIODevice {
public:
    TrickleDevice(const QByteArray &data, qint64 step) : m_data(data), m_step(step)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        const qint64 n = std::min({max, m_step, qint64(m_data.size()) - m_pos});
        std::memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_step;
    qint64 m_pos = 0;
};

bool read(const QByteArray &bytes, zirvo::SavedCalculation &out, qint64 maxBytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QString error;
    const bool ok = zirvo::readSavedCalculation(buffer, out, &error, maxBytes);
    if (!ok && error.isEmpty())
        std::abort();
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    zirvo::SavedCalculation whole;
    const bool ok = read(bytes, whole, zirvo::kMaxSavedCalculationBytes);
    // Anything that fits the bound reads, but for UTF-32 text, which is refused with a reason.
    const bool utf32 =
        bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)) || bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4));
    if (!ok && bytes.size() <= zirvo::kMaxSavedCalculationBytes && !utf32)
        std::abort();

    // The same bytes in small pieces read the same.
    const qint64 step = size ? 1 + data[0] % 7 : 1;
    TrickleDevice trickle(bytes, step);
    zirvo::SavedCalculation pieces;
    QString error;
    if (zirvo::readSavedCalculation(trickle, pieces, &error) != ok || (ok && pieces != whole))
        std::abort();

    // A tighter bound refuses or reads the same.
    const qint64 tight = size ? qint64(data[size - 1]) : 0;
    zirvo::SavedCalculation bounded;
    if (read(bytes, bounded, tight) && (!ok || bounded != whole))
        std::abort();

    // What was read survives a write and a second read. A second byte-order mark in front is
    // the one exception: the first is skipped on each read.
    if (ok && !whole.pi.startsWith(QChar(0xFEFF))) {
        zirvo::SavedCalculation again;
        if (!read(zirvo::savedCalculationBytes(whole), again, zirvo::kMaxSavedCalculationBytes) || again != whole)
            std::abort();
    }
    return 0;
}
