// SPDX-License-Identifier: MIT
#include "filedialogs/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

namespace zirvo {

namespace {

// Shared by saving and opening. An empty filter, suffix, prompt or suggested name is not passed
// on, which leaves the dialog's own default in place.
QString runFileDialog(QWidget *parent, const FileDialogSettings &settings, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, settings.title, settings.folder);
    dialog.setAcceptMode(mode);
    // Saving must accept a name that does not exist yet; opening takes one existing file.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!settings.filter.isEmpty())
        dialog.setNameFilter(settings.filter);
    // Given to the dialog, so that its question about replacing a file asks about the real name.
    if (mode == QFileDialog::AcceptSave && !settings.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(settings.defaultSuffix);
    if (!settings.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::FileName, settings.prompt);
    if (!settings.suggestedName.isEmpty())
        dialog.selectFile(settings.suggestedName);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace

QString StandardDialogs::getSaveFileName(QWidget *parent, const FileDialogSettings &settings)
{
    return runFileDialog(parent, settings, QFileDialog::AcceptSave);
}

QString StandardDialogs::getOpenFileName(QWidget *parent, const FileDialogSettings &settings)
{
    return runFileDialog(parent, settings, QFileDialog::AcceptOpen);
}

void StandardDialogs::message(QWidget *parent, const QString &text)
{
    // Reached when a slot or event run by box.exec() below calls back in. The text is queued and
    // this call returns at once, without waiting for the user; the outer call, still in its loop,
    // shows it later.
    if (m_boxOpen) {
        if (m_waiting.size() < kMostWaiting)
            m_waiting << text;
        else
            ++m_notKept;
        return;
    }
    const QPointer<QWidget> owner(parent);
    // Read once before the first box, so the later rounds use this copy and do not touch parent
    // again.
    const QString title = parent ? parent->window()->windowTitle() : QStringLiteral("Zirvo");
    QString next = text;
    do {
        QMessageBox box(QMessageBox::Warning, title, QString(), QMessageBox::Ok, owner.data());
        // The text names files and quotes the system: never markup.
        box.setTextFormat(Qt::PlainText);
        // Set after the format, as the constructor was given an empty text: the real one is never
        // examined for markup.
        box.setText(next);
        // True just while exec() runs its event loop, the span in which a nested call can arrive.
        m_boxOpen = true;
        box.exec();
        m_boxOpen = false;
        // Whatever came in during this box makes up the next one. Messages arriving during that
        // box queue up again, so the loop ends after a box that nothing interrupted.
        next = takeWaiting();
    } while (!next.isEmpty());
}

// Empties the queue into one text, empty when nothing waited. With 12 messages during one box, the
// first 10 are joined by blank lines and the end reads "…and 2 more." The list and the count are
// reset together, so the next box starts from nothing.
QString StandardDialogs::takeWaiting()
{
    QString joined = m_waiting.join(QStringLiteral("\n\n"));
    if (m_notKept > 0)
        joined +=
            QStringLiteral("\n\n") + QApplication::translate("zirvo::Dialogs", "…and %n more.", nullptr, m_notKept);
    m_waiting.clear();
    m_notKept = 0;
    return joined;
}

} // namespace zirvo
