// SPDX-License-Identifier: MIT
#include "format/boundedread.h"

#include "format/durablefile.h"

#include <QFile>

namespace zirvo {

namespace {

// The file read where the path leads, its links followed by the rule the writer keeps: a link
// another user put in a shared folder, anywhere on the way, is refused, or it could pass off their
// file as the one the user named. Walked on the worker, as a stuck file system may hold any part
// of the walk; read through the walk's folder, so a link put on the way after the walk is not
// followed either.
bool readThroughLinks(const FilePath &path, SavedCalculation &out, QString *error)
{
#ifdef Q_OS_UNIX
    if (!path.isElsewhere()) {
        WalkedPath walked;
        if (!walked.walk(path.native(), error))
            return false;
        return readSavedCalculationFile(FilePath::fromNative(walked.throughFolder()), out, error);
    }
#endif
    return readSavedCalculationFile(path, out, error);
}

// A job on the file the system names by those bytes. The name as given, made absolute only: ".."
// is left alone, as a link before it would make "a/link/../b" another file than "a/b", and two
// files must never share one read or be taken for one in the order of writes.
JobRequest fileJob(JobRequest::Kind kind, const QByteArray &native, QObject *context, std::chrono::milliseconds quick,
                   std::chrono::milliseconds giveUp)
{
    JobRequest request;
    request.kind = kind;
    request.key = native.startsWith('/') ? native : FilePath::workingFolder().native() + '/' + native;
    request.context = context;
    request.quick = quick;
    request.giveUp = giveUp;
    return request;
}

} // namespace

ReadOutcome readSavedCalculationBounded(const FilePath &path, QObject *context,
                                        std::function<void(const ReadOutcome &)> late, std::chrono::milliseconds quick,
                                        std::chrono::milliseconds giveUp)
{
    return runJob<SavedCalculation>(
        fileJob(JobRequest::Kind::Read, path.native(), context, quick, giveUp),
        [path](const std::function<bool()> &) {
            SavedCalculation calc;
            QString error;
            if (!readThroughLinks(path, calc, &error))
                return ReadOutcome::failed(error);
            return ReadOutcome::done(std::move(calc));
        },
        std::move(late));
}

Result writeFileBounded(const QString &path, QByteArray bytes, QObject *context,
                        std::function<void(const Result &)> late, std::chrono::milliseconds quick,
                        std::chrono::milliseconds giveUp)
{
    return runJob<Nothing>(
        fileJob(JobRequest::Kind::Write, QFile::encodeName(path), context, quick, giveUp),
        [path, bytes = std::move(bytes)](const std::function<bool()> &mayCommit) {
            QString error;
            if (!writeFileDurably(path, bytes, &error, mayCommit))
                return Result::failed(error);
            return Result::done();
        },
        std::move(late));
}

void setReadDelayForTests(std::chrono::milliseconds delay)
{
    setJobDelayForTests(JobRequest::Kind::Read, delay);
}

} // namespace zirvo
