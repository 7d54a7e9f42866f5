#pragma once
// The message a later launch hands to the running Zirvo: its documents, as absolute paths.
//
// Its layout is what Qt's data stream (version 6.4) writes for a byte array holding a magic
// number and a string list, so launches of earlier builds and this one understand each other.
// All numbers are big-endian 32-bit:
//
//   size of the rest | "ZIRV" | number of documents | per document: its size in bytes, UTF-16BE
//
// Decoding is strict: every size must fit what follows it exactly, a document is a non-empty
// absolute path without a NUL, and nothing may follow the last one. So whatever decodes encodes
// back to the same bytes, and a peer can make the receiver hold no more than the bounds below.
// QtCore only: no sockets, so the decoder can be fuzzed on its own.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace zirvo::handover {

inline constexpr qsizetype kMaxBodyBytes = 1024 * 1024; // a command line's paths, with room to spare
inline constexpr qsizetype kMaxFrameBytes = 4 + kMaxBodyBytes;
inline constexpr qsizetype kMaxDocuments = 1000;
inline constexpr qsizetype kMaxPathLength = 4096; // in UTF-16 units, as the system's own path limit
inline constexpr char kAck = '\x06';              // the receiver's answer once it has taken them

// Whether one document can travel: what the decoder accepts.
bool isSendable(const QString &document);

// The message for these documents, or an empty array when they do not fit the bounds or one of
// them is not sendable.
QByteArray encode(const QStringList &documents);

enum class Status {
    Incomplete, // a prefix of a message that may still turn out valid: wait for more
    Invalid,    // never a message, whatever follows
    Complete,
};
struct Decoded {
    Status status = Status::Incomplete;
    QStringList documents; // only when complete
};

// Decodes what has arrived so far.
Decoded decode(QByteArrayView received);

} // namespace zirvo::handover
