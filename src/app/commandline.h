#pragma once
// The command line: the options that are answered without a window (help, version, mistakes),
// and the saved calculations to open. Read before the windowing application exists, so that
// `zirvo --version` needs neither a display nor the running Zirvo.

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
        ShowVersion, // the same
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

// Reads arguments (the program's name first), as the system passed them; relative names are
// taken in workingFolder. Needs an application object (any kind), whose translators give the
// texts. Error messages quote the user's text only through plainTerminalText.
ParsedCommandLine parseCommandLine(const QByteArrayList &arguments,
                                   const FilePath &workingFolder = FilePath::workingFolder());

// Answers the command line on a core application of its own (which ends before this returns),
// with the user's language. Returns the exit status when the command line was answered (help,
// version, a mistake), nothing when the program should go on and open its window, with
// *documents to open. Either way *noDisplay receives the one line to print when no window can be
// opened.
std::optional<int> answerCommandLine(int argc, char **argv, QByteArray *noDisplay, QList<FilePath> *documents);

// Turns a display that cannot be reached into *noDisplay on stderr and exit status 1, where Qt
// would print several lines and abort: the platform's failure is fatal while the application
// object is constructed. Active from construction to release(); messages that Qt logs meanwhile
// are held back and passed on at release(), unless the start fails.
class DisplayGuard {
public:
    explicit DisplayGuard(const QByteArray &noDisplay);
    ~DisplayGuard();
    void release();

    DisplayGuard(const DisplayGuard &) = delete;
    DisplayGuard &operator=(const DisplayGuard &) = delete;

private:
    bool m_active = false;
};

} // namespace zirvo
