// SPDX-License-Identifier: MIT
// Opening a saved calculation: by the Open dialog (menu and button), by a drop on the window and
// from the desktop (App). All of them end in the same load procedure.
#include "ui/mainwindow/window1.h"

#include "filedialogs/dialogs.h"
#include "filedialogs/openfailures.h"
#include "format/boundedread.h"
#include "format/doctype.h"
#include "format/filepath.h"
#include "format/pifile.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace zirvo {

void Window1::load(const SavedCalculation &calc)
{
    ++m_loads;
    m_controller->load(calc);
}

Result Window1::loadRead(const ReadOutcome &read)
{
    if (read.isPending())
        return Result::pending();
    if (read.isFailed())
        return Result::failed(read.reason);
    QString error;
    if (!fitsWindow(read.value, &error))
        return Result::failed(error);
    load(read.value);
    return Result::done();
}

Result Window1::loadSavedCalculation(const FilePath &path, std::function<void(const Result &)> late,
                                     std::chrono::milliseconds quick)
{
    // The address of a file on another computer: never read as a path of ours.
    if (path.isElsewhere())
        return Result::failed(tr("It is on another computer; only files on this one open"));
    const std::uint64_t loadsBefore = m_loads;
    const ReadOutcome read = readSavedCalculationBounded(
        path, this,
        [this, path, loadsBefore, late](const ReadOutcome &in) {
            // A file opened after this one, and loaded first, stays: it is the one asked for last.
            const Result outcome = in.isDone() && m_loads != loadsBefore ? Result::done() : loadRead(in);
            if (late)
                late(outcome);
            else if (outcome.isFailed())
                dialogs().message(this, openFailureMessage({{path.text(), outcome.reason}}));
        },
        quick);
    return loadRead(read);
}

void Window1::openSavedCalculation(const FilePath &path, MessageTiming timing)
{
    const Result outcome = loadSavedCalculation(path);
    if (!outcome.isFailed()) // loaded, or to come
        return;
    const QString text = openFailureMessage({{path.text(), outcome.reason}});
    if (timing == MessageTiming::Now)
        dialogs().message(this, text);
    else
        QTimer::singleShot(0, this, [this, text] { dialogs().message(this, text); });
}

void Window1::openByDialog()
{
    FileDialogSettings settings;
    settings.title = tr("Select a Pi file");
    settings.filter = QString(kPiDocument.filter);
    settings.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QPointer<Window1> self(this);
    const QString path = dialogs().getOpenFileName(this, settings);
    if (!self || path.isEmpty())
        return;
    // The dialog names files as text; one whose name is not is opened by the other ways.
    openSavedCalculation(FilePath::fromText(path));
}

bool Window1::FileOpen_Action()
{
    openByDialog();
    return false;
}

void Window1::PushButton5_Action()
{
    openByDialog();
}

namespace {

// Copy, never move: a drag source told that its file was moved may delete it.
bool takeAsCopy(QDropEvent *event)
{
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        return true;
    }
    if (event->possibleActions() & Qt::LinkAction) {
        event->setDropAction(Qt::LinkAction);
        return true;
    }
    return false;
}

} // namespace

void Window1::dragEnterEvent(QDragEnterEvent *event)
{
    // Any dragged URL is let in, so that a drop of something other than a .pi file can say so.
    if (event->mimeData()->hasUrls() && takeAsCopy(event))
        event->accept();
    else
        event->ignore();
}

void Window1::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    const bool loads = !urls.isEmpty() && urls.first().isLocalFile() && hasPiExtension(urls.first().toLocalFile());
    if (loads && takeAsCopy(event))
        event->accept();
    else
        event->ignore();
    DropObject(event->mimeData());
}

void Window1::DropObject(const QMimeData *data)
{
    // Only the first item is read. Messages wait until the drop has returned, so the drag source
    // is not held up by a modal box.
    const QList<QUrl> urls = data->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
        // From the URL's bytes: a name that is not UTF-8 is percent-encoded there as it is.
        const FilePath path = FilePath::fromFileUrl(urls.first());
        if (hasPiExtension(path.text())) {
            openSavedCalculation(path, MessageTiming::Later);
            return;
        }
    }
    QTimer::singleShot(0, this, [this] { dialogs().message(this, tr("Only .pi files are accepted")); });
}

} // namespace zirvo
