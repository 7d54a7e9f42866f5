// SPDX-License-Identifier: MIT
// Export: the run as a CSV file of its samples or as a PNG or SVG picture of its chart, after the
// name's extension; a run with nothing in it is not exported.
#include "ui/convergence/convergencewindow.h"

#include "analysis/convergence.h"
#include "analysis/convergencecsv.h"
#include "control/controller.h"
#include "engine/numtext.h"
#include "filedialogs/dialogs.h"
#include "filedialogs/openfailures.h"
#include "format/boundedread.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QStandardPaths>

#include <cmath>

namespace zirvo {

bool ConvergenceWindow::hasRun() const
{
    const std::vector<RunSample> &run = samples();
    // The one sample of a fresh start is a single point at the first term: nothing to look at.
    return run.size() > 1 || (run.size() == 1 && run.front().terms > 1);
}

QString ConvergenceWindow::exportTitle() const
{
    QString terms = notAvailable(), value = notAvailable(), error = notAvailable();
    if (!samples().empty()) {
        const RunSample &last = samples().back();
        terms = groupedText(last.terms);
        value = shortestText(last.value);
        if (std::isfinite(last.value))
            error = scientificText(piError(last.value), 2);
    }
    // The date as numbers, the same in every language.
    const QString date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return tr("Convergence to \u03c0 after %1 terms, %2\napproximation %3, its error %4")
        .arg(terms, date, value, error);
}

bool ConvergenceWindow::exportRun()
{
    if (!m_controller)
        return false;
    if (!hasRun()) {
        const Controller::Snapshot state = m_controller->snapshot();
        const QString why = noFiguresText(state.tier, state.pi.value);
        m_dialogs.message(this, why.isEmpty() ? tr("There is nothing to export yet: the run has no samples. Press "
                                                   "Calculate to start one.")
                                              : tr("There is nothing to export: %1").arg(why));
        return false;
    }
    FileDialogSettings settings;
    settings.title = tr("Export Convergence");
    settings.suggestedName = tr("Convergence.csv");
    settings.filter = tr("CSV (*.csv);;PNG image (*.png);;SVG image (*.svg)");
    settings.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QPointer<ConvergenceWindow> self(this);
    const QString path = m_dialogs.getSaveFileName(this, settings);
    if (!self || path.isEmpty())
        return false;
    // Whatever ran while the dialog was up belongs in it.
    m_chart->redraw();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("png") && suffix != QLatin1String("svg")) {
        m_dialogs.message(
            this, tr("\u201c%1\u201d was not exported: the name must end in .csv, .png or .svg.").arg(plainPath(path)));
        return false;
    }
    return !writeExport(path).isFailed();
}

Result ConvergenceWindow::writeExport(const QString &path)
{
    // Made whole in memory on the main thread (the chart is drawn here), then written off it as a
    // save is: the window answers while the disk takes its time, and a full disk or another
    // user's link in a shared folder must never cost the file that was there.
    // A failure that comes after this window was closed is still told: the application hears the
    // outcome, and the message stands on its own then.
    const QPointer<ConvergenceWindow> self(this);
    Dialogs &dialogs = m_dialogs;
    const auto told = [self, &dialogs, path](const Result &outcome) {
        if (outcome.isFailed())
            dialogs.message(self, tr("Could not export \u201c%1\u201d:\n%2.").arg(plainPath(path), outcome.reason));
        return outcome;
    };
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray bytes;
    if (suffix == QLatin1String("csv")) {
        bytes = convergenceCsv(samples());
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const QString title = exportTitle();
        const bool made = suffix == QLatin1String("png") ? m_chart->image(title).save(&buffer, "PNG")
                                                         : m_chart->writeSvg(&buffer, title);
        if (!made || bytes.isEmpty())
            return told(Result::failed(tr("the image could not be written")));
    }
    return told(writeFileBounded(path, std::move(bytes), QCoreApplication::instance(), told));
}

} // namespace zirvo
