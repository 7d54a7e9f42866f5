#pragma once
// Reading a saved calculation without letting a slow or stuck file system hold up the window: the
// file is read on a worker thread; most files are in within a moment and come back at once, the
// rest come later, or are given up on after a few seconds.

#include "format/filepath.h"
#include "format/pifile.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

namespace zirvo {

struct ReadOutcome {
    bool ok = false;
    SavedCalculation calc;
    QString error; // for the user, without a final point
};

// Waits this long for a read before the window goes on without it.
inline constexpr std::chrono::milliseconds kQuickRead{50};
// Gives a read up after this long.
inline constexpr std::chrono::milliseconds kReadGiveUp{5000};
// Reads under way at once (a stuck one keeps its thread until the file system lets it go).
inline constexpr int kMostReads = 16;

// Starts reading path (readSavedCalculationFile) on a worker. Returns its outcome when it is in
// within `quick`; otherwise nothing, and `late` is called on context's thread with the outcome
// once it is in, or with a reason after `giveUp` (then whatever the worker finds is dropped).
// `late` is not called once context is gone.
std::optional<ReadOutcome> readSavedCalculationBounded(const FilePath &path, QObject *context,
                                                       std::function<void(const ReadOutcome &)> late,
                                                       std::chrono::milliseconds quick = kQuickRead,
                                                       std::chrono::milliseconds giveUp = kReadGiveUp);

// Tests: every read first waits this long, as a slow file system would make it.
void setReadDelayForTests(std::chrono::milliseconds delay);

} // namespace zirvo
