// SPDX-License-Identifier: MIT
// Save: the Save button writes the approximation as last computed with its denominator, the Save
// As menu command the one on display with the denominator it was shown at, so either file resumes
// the series exactly; the elapsed time is the same in both.
#include "ui/mainwindow/window1.h"

#include "filedialogs/dialogs.h"
#include "filedialogs/openfailures.h"
#include "format/background.h"
#include "format/boundedread.h"
#include "format/doctype.h"
#include "format/pifile.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace zirvo {

void Window1::save(bool shownApproximation)
{
    FileDialogSettings settings;
    settings.title = tr("Save your Pi");
    settings.prompt = tr("Enter a filename");
    settings.suggestedName = tr("My Pi.pi");
    settings.filter = QString(kPiDocument.filter);
    settings.defaultSuffix = QString(kPiDocument.extension).mid(1);
    settings.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QPointer<Window1> self(this);
    QString path = dialogs().getSaveFileName(this, settings);
    if (!self || path.isEmpty())
        return;
    // A name without an extension would never show in the Open dialog, which lists the document
    // type only; a dialog that does not add it (a desktop's own) leaves it to us.
    if (QFileInfo(path).suffix().isEmpty() && !path.endsWith(u'/'))
        path += QString(kPiDocument.extension);

    // Taken together after the dialog, so the file holds one moment even while the thread runs.
    const Controller::Snapshot s = m_controller->snapshot();
    SavedCalculation calc;
    calc.pi = shownApproximation ? s.display.text() : s.pi.text();
    // The display lags the calculation by up to the display frequency: the value shown belongs
    // to the tier of its refresh, and paired with the current one it would resume off the series.
    calc.tier = shownApproximation ? s.displayTier : s.tier;
    calc.caption = s.elapsed;
    calc.seconds = s.clock.seconds;
    calc.minutes = s.clock.minutes;
    calc.hours = s.clock.hours;
    calc.days = s.clock.days;
    // Written off the main thread, so the window answers while the disk takes its time; the file
    // holds the moment of the click, whatever the run does meanwhile.
    const auto told = [this, path](const Result &outcome) {
        if (outcome.isFailed())
            dialogs().message(this, tr("Could not save \u201c%1\u201d:\n%2.").arg(plainPath(path), outcome.reason));
    };
    told(writeFileBounded(path, savedCalculationBytes(calc), this, told));
}

bool Window1::FileSaveAs_Action()
{
    save(true);
    return false;
}

void Window1::PushButton4_Action()
{
    save(false);
}

} // namespace zirvo
