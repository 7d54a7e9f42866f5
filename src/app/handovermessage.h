// SPDX-License-Identifier: MIT
#pragma once
// The message a later launch hands to the running Zirvo: its documents, as absolute paths, and
// the activation token the desktop gave the launch, if any, so that the running window may take
// the focus with it.
//
// Its layout is what Qt's data stream (version 6.4) writes for a byte array holding a magic
// number, the documents and, under the magics with a token, a byte array. All numbers are
// big-endian 32-bit:
//
//   size of the rest | "ZIRV" | number of documents | per document: its size in bytes, UTF-16BE
//   size of the rest | "ZIRA" | the same documents | the token's size | the token
//   size of the rest | "ZIRB" | number of documents | per document: its size, the name's bytes
//   size of the rest | "ZIRC" | the same documents | the token's size | the token
//
// The documents travel as text (a string list, the first two) when every name is text, as the
// launches and running ones of earlier builds know them; only names that are not (on Linux, bytes
// that are not UTF-8) need the last two, a list of byte arrays. A launch without a token sends the
// first or the third.
//
// Decoding is strict: every size must fit what follows it exactly, a document is a non-empty
// absolute path (or another computer's file: address, which the receiver refuses by name) of at
// most kMaxPathBytes without a NUL, text under the first two magics and not all text under the
// last two, a token is 1 to kMaxTokenBytes printable ASCII characters without a space, and
// nothing may follow the last field. So whatever decodes encodes back to the same bytes, and a
// peer can make the receiver hold no more than the bounds below. QtCore only: no sockets, so the
// decoder can be fuzzed on its own.

#include "format/filepath.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace zirvo::handover {

inline constexpr qsizetype kMaxBodyBytes = 1024 * 1024; // a command line's paths, with room to spare
inline constexpr qsizetype kMaxFrameBytes = 4 + kMaxBodyBytes;
inline constexpr qsizetype kMaxDocuments = 1000;
inline constexpr qsizetype kMaxPathBytes = 4096; // in the system's encoding: its own path limit
inline constexpr qsizetype kMaxTokenBytes = 512; // desktops' tokens are a few dozen characters
inline constexpr char kAck = '\x06';             // the receiver's answer once it has taken them

// Whether one document can travel: what the decoder accepts.
bool isSendable(const FilePath &document);

// Whether an activation token can travel: what the decoder accepts. The token comes from the
// launch's environment and goes to the desktop: nothing else is ever done with it.
bool isSendableToken(QByteArrayView token);

// The message for these documents and token (none: empty), or an empty array when they do not fit
// the bounds, one of the documents is not sendable or the token is given and not sendable.
QByteArray encode(const QList<FilePath> &documents, QByteArrayView activationToken = {});

enum class Status {
    Incomplete, // a prefix of a message that may still turn out valid: wait for more
    Invalid,    // never a message, whatever follows
    Complete,
};
struct Decoded {
    Status status = Status::Incomplete;
    QList<FilePath> documents;  // only when complete
    QByteArray activationToken; // only when complete; empty when the launch had none
};

// Decodes what has arrived so far.
Decoded decode(QByteArrayView received);

} // namespace zirvo::handover
