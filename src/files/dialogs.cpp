/*
 * Asks the user for a path to save to or open, and shows warnings, in modal Qt dialogs. Both path
 * requests go through one helper, which sets up a QFileDialog from the settings, runs it and hands
 * back the choice; they differ in the accept mode alone. No state is kept between calls, and each
 * call returns once its dialog has closed.
 */
#include "files/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace zirvo {

namespace {

QString runFileDialog(QWidget *parent, const FileDialogSettings &settings, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, settings.title, settings.folder);
    dialog.setAcceptMode(mode);
    // A name to save under need not exist yet, whereas a file to open must.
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
    // Cancelling gives the empty string that callers take as "no file chosen".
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
    // The box carries the title of the top-level window that holds parent, or a fixed one when
    // there is no parent.
    const QString title = parent ? parent->window()->windowTitle() : QStringLiteral("Zirvo");
    QMessageBox box(QMessageBox::Warning, title, QString(), QMessageBox::Ok, parent);
    // The text names files and quotes the system: never markup.
    box.setTextFormat(Qt::PlainText);
    // The constructor got an empty text, so the real one arrives with the plain format already in
    // force.
    box.setText(text);
    box.exec();
}

} // namespace zirvo
