// SPDX-License-Identifier: MIT
// libFuzzer target for the hand-over message decoder: any bytes a peer sends must decode without
// a crash or a sanitizer report, within the message's bounds, and whatever decodes must be
// exactly what encoding its documents and activation token gives.

#include "app/handovermessage.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <cstdlib>

using namespace zirvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const handover::Decoded d = handover::decode(bytes);
    if (d.status != handover::Status::Complete) {
        if (!d.documents.isEmpty() || !d.activationToken.isEmpty())
            std::abort(); // documents and token only with a whole message
        // Nothing longer than the largest message is ever worth waiting on.
        if (d.status == handover::Status::Incomplete && bytes.size() >= handover::kMaxFrameBytes)
            std::abort();
        return 0;
    }

    if (bytes.size() > handover::kMaxFrameBytes || d.documents.size() > handover::kMaxDocuments)
        std::abort();
    for (const FilePath &document : d.documents)
        if (!handover::isSendable(document))
            std::abort();
    // A token goes to the desktop: only a short printable word, never anything else.
    if (!d.activationToken.isEmpty() && !handover::isSendableToken(d.activationToken))
        std::abort();
    // One message has one encoding.
    if (handover::encode(d.documents, d.activationToken) != bytes)
        std::abort();
    // Cut short, it is still on its way; with a byte more, it is no message.
    if (handover::decode(bytes.first(bytes.size() - 1)).status != handover::Status::Incomplete)
        std::abort();
    const QByteArray longer = bytes.toByteArray() + '\0';
    if (handover::decode(longer).status != handover::Status::Invalid)
        std::abort();
    return 0;
}
