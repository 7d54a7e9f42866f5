// SPDX-License-Identifier: MIT
#pragma once
// Reading a saved calculation, and writing any file, without letting a slow or stuck file system
// hold up the window: the work is done off the main thread (format/background.h); most files are
// in within a moment and come back at once, the rest come later, or are given up on after a few
// seconds.

#include "format/background.h"
#include "format/filepath.h"
#include "format/pifile.h"

#include <chrono>
#include <functional>

class QObject;

namespace zirvo {

using ReadOutcome = Outcome<SavedCalculation>;

// Starts reading path (readSavedCalculationFile) off the main thread. Returns its outcome when it
// is in within `quick`; otherwise pending, and `late` is called on context's thread with the
// outcome once it is in, or with a reason after `giveUp` (then whatever the read finds is
// dropped). `late` is not called once context is gone. A file that is being read already is not
// read a second time: this read waits for that one.
ReadOutcome readSavedCalculationBounded(const FilePath &path, QObject *context,
                                        std::function<void(const ReadOutcome &)> late,
                                        std::chrono::milliseconds quick = kQuickJob,
                                        std::chrono::milliseconds giveUp = kJobGiveUp);

// Waits this long for a read before the window goes on without it; gives it up after this long.
inline constexpr std::chrono::milliseconds kQuickRead = kQuickJob;
inline constexpr std::chrono::milliseconds kReadGiveUp = kJobGiveUp;

// Writes bytes to path by writeFileDurably, off the main thread, after every write of path asked
// for before it. Returns its outcome when it is in within `quick`; otherwise pending, and `late`
// is called as for a read. A write given up never replaces the file afterwards: the old one stays
// whole.
Result writeFileBounded(const QString &path, QByteArray bytes, QObject *context,
                        std::function<void(const Result &)> late, std::chrono::milliseconds quick = kQuickJob,
                        std::chrono::milliseconds giveUp = kJobGiveUp);

// Tests: every read first waits this long, as a slow file system would make it.
void setReadDelayForTests(std::chrono::milliseconds delay);

} // namespace zirvo
