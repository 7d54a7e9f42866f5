// SPDX-License-Identifier: MIT
#pragma once
// The command line: the options that are answered without a window (help, version, mistakes),
// and the saved calculations to open. Read before the windowing application exists, so that
// `zirvo --version` needs neither a display nor the running Zirvo, and once more after it has
// taken Qt's own options, which only it knows.

#include "format/filepath.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

#include <optional>

namespace zirvo {

struct ParsedCommandLine {
    enum class Action {
        Run,         // open the window, with the documents
        ShowHelp,    // print output on stdout, exit 0
        ShowHelpAll, // the help with Qt's own options, which Qt prints itself (showHelpAll)
        ShowVersion, // print output on stdout, exit 0
        Fail,        // print output on stderr, exit with kUsageError
    };
    Action action = Action::Run;
    QString output;
    // The files to open, absolute: the arguments after the options, file: URLs of this computer
    // as their paths, another computer's as its address (which opening refuses); after "--",
    // every argument as the name it is. Names are the arguments' bytes, UTF-8 or not.
    QList<FilePath> documents;
};

// The status of a command line that could not be read. Below 128, so never taken for a signal.
constexpr int kUsageError = 2;

// Reads arguments (the program's name first) as Qt left them: its own options (-style fusion,
// -platform ...) taken out by the application object, and the first "--" the one that ends the
// options. Relative names are taken in workingFolder. Needs an application object (any kind),
// whose translators give the texts. Error messages quote the user's text only through
// plainTerminalText.
ParsedCommandLine parseCommandLine(const QByteArrayList &arguments,
                                   const FilePath &workingFolder = FilePath::workingFolder());

// Prints the help with Qt's own options, as the application object running now knows them, and
// exits with status 0.
[[noreturn]] void showHelpAll();

// What the windowing application is started with, once the command line has been answered as far
// as it can be without a display.
struct Launch {
    // The arguments Qt may read: those before the "--" that ends the options. The names after it
    // are documents, which Qt must not take for its own options.
    int qtArgumentCount = 0;
    QByteArrayList names; // the arguments after that "--", as they are
    // What to print on stderr, and the status to end with, when no window can be opened: that
    // there is no display, and the mistake in the command line if it has one that the windowing
    // system did not take away.
    QByteArray noWindow;
    int noWindowStatus = 1;
};

// Answers the command line without a display or the running Zirvo: help, version and mistakes.
// Qt's own options are taken out by a windowing application of Qt's "minimal" platform, which
// needs no display, and which ends before this returns; options that only the real windowing
// system knows (X11's -display, say) are left to finishCommandLine. Returns the exit status when
// the command line was answered, nothing when the program should go on and open its window, with
// *launch.
std::optional<int> answerCommandLine(int argc, char **argv, Launch *launch);

// Reads the command line again after the application object has taken Qt's options out of argv
// (argc of them, as it left them): the exit status when it was answered now (help, version, a
// mistake), or nothing, with the *documents to open.
std::optional<int> finishCommandLine(int argc, char **argv, const Launch &launch, QList<FilePath> *documents);

// Turns a display that cannot be reached into launch.noWindow on stderr and its status, where Qt
// would print several lines and abort: the platform's failure is fatal while the application
// object is constructed. Active from construction to release(); messages that Qt logs meanwhile
// are held back and passed on at release(), unless the start fails.
class DisplayGuard {
public:
    explicit DisplayGuard(const Launch &launch);
    ~DisplayGuard();
    void release();

    DisplayGuard(const DisplayGuard &) = delete;
    DisplayGuard &operator=(const DisplayGuard &) = delete;

private:
    bool m_active = false;
};

} // namespace zirvo
