// SPDX-License-Identifier: MIT
// The readouts beside the chart: each one's name and what it is, the room each needs, and what
// each shows of the state at a sample.
#include "ui/convergence/convergencewindow.h"

#include "analysis/convergencereadouts.h"
#include "control/controller.h"
#include "engine/numtext.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace zirvo {

namespace {

QString decimalsText(int n)
{
    return QString::number(n);
}

template <typename T, typename F> QString orNotAvailable(const std::optional<T> &v, F format)
{
    return v ? format(*v) : ConvergenceWindow::notAvailable();
}

// The numbers in the words of the window: with the decimal separator of its language.
QString shortestIn(double v, const QLocale &locale)
{
    return withDecimalSeparator(shortestText(v), locale);
}

QString scientificIn(double v, const QLocale &locale)
{
    return withDecimalSeparator(scientificText(v, 2), locale);
}

QString exactText(const std::optional<std::string> &text, const QLocale &locale)
{
    return text ? withDecimalSeparator(QString::fromStdString(*text), locale) : ConvergenceWindow::notAvailable();
}

// Stopped, the rate is the one the last run had.
QString lastRunRateText(qint64 perSecond)
{
    return ConvergenceWindow::tr("%1 (last run)").arg(groupedText(perSecond));
}

// Signed, and said which way: the chart draws only its size.
QString driftText(double drift, const QLocale &locale)
{
    if (drift == 0)
        return QStringLiteral("0");
    return (drift > 0 ? ConvergenceWindow::tr("%1 (above S\u2099)") : ConvergenceWindow::tr("%1 (below S\u2099)"))
        .arg(scientificIn(drift, locale));
}

QLabel *readout(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

// What a loaded file makes meaningless.
QString ConvergenceWindow::notAvailable()
{
    return ConvergenceWindow::tr("n/a");
}

QString ConvergenceWindow::noFiguresText(qint64 tier, double value)
{
    switch (whyNoFigures(tier, value)) {
    case NoFigures::None:
        break;
    case NoFigures::ValueNotFinite:
        // The value as the main window shows it and a save writes it.
        return std::isnan(value) ? tr("Loaded from a file, this calculation holds NAN, which is not a number: its "
                                      "error, matching decimals and rounding drift are n/a.")
                                 : tr("Loaded from a file, this calculation holds %1, a value beyond every double: "
                                      "its error, matching decimals and rounding drift are n/a.")
                                       .arg(piText(value));
    case NoFigures::EvenDenominator:
        return tr("Loaded from a file, this calculation is at the denominator %1, an even one: no partial sum of "
                  "this series ends at an even denominator, so the terms summed, the exact sum, the series error and "
                  "the rounding drift are n/a.")
            .arg(numberToText(std::int64_t(tier)));
    case NoFigures::DenominatorBelow1:
        return tr("Loaded from a file, this calculation is at the denominator %1, below 1: no partial sum of this "
                  "series ends there, so the terms summed, the exact sum, the series error and the rounding drift are "
                  "n/a.")
            .arg(numberToText(std::int64_t(tier)));
    }
    return QString();
}

void ConvergenceWindow::createReadouts(QWidget *panel)
{
    auto *form = new QFormLayout(panel);
    form->setLabelAlignment(Qt::AlignRight);
    // Each readout's name and what it is, for a student who meets it here first. Those that an
    // export's CSV file holds say under which column.
    struct Readout {
        QLabel *&label;
        const char *objectName;
        QString name;
        QString about;
    };
    const QString column = tr("In an exported CSV file: the column \u201c%1\u201d.");
    const Readout readouts[] = {
        {m_terms, "TermsSummed", tr("Terms summed (n):"),
         tr("n, how many terms of 4(1 \u2212 1/3 + 1/5 \u2212 1/7 + \u2026) the calculation has added. The "
            "main window shows the same number beside \u201c"
            "Calculation #\u201d.") +
             u' ' + column.arg(QStringLiteral("terms"))},
        {m_value, "Approximation", tr("Approximation:"),
         tr("The value the calculation has reached, summed term by term in the computer's double "
            "arithmetic, as the main window shows it.") +
             u' ' + column.arg(QStringLiteral("value"))},
        {m_error, "Error", tr("Approximation's error:"),
         tr("How far the approximation is from \u03c0: |approximation \u2212 \u03c0|.")},
        {m_decimals, "MatchingDecimals", tr("Matching decimals:"),
         tr("How many digits of the approximation after the point agree with \u03c0's.")},
        {m_rateLabel, "TermsPerSecond", tr("Terms per second:"),
         tr("How many terms the calculation adds in a second, over the last second (a step of the "
            "main window adds two). Paused, the rate its last run had; a dash before this "
            "calculation has run.")},
        {m_corrected, "CorrectedEstimate", tr("Corrected approximation:"),
         tr("The approximation plus the first four terms of the Euler\u2013"
            "Boole expansion of what the series still lacks after n terms: an estimate of \u03c0 "
            "much closer than the approximation itself.")},
        {m_correctedDecimals, "CorrectedDecimals", tr("Corrected matching decimals:"),
         tr("How many digits of the corrected approximation after the point agree with \u03c0's.")},
        {m_exactSum, "ExactPartialSum", tr("Exact partial sum S\u2099:"),
         tr("S\u2099, the exact sum of the first n terms, worked out without rounding, to 30 "
            "digits.") +
             u' ' + column.arg(QStringLiteral("exact_partial_sum"))},
        {m_seriesError, "SeriesError", tr("Series error:"),
         tr("How far S\u2099 is from \u03c0: |S\u2099 \u2212 \u03c0|, the error of the series itself after "
            "n terms, with no rounding in it.") +
             u' ' + column.arg(QStringLiteral("series_error"))},
        {m_drift, "RoundingDrift", tr("Rounding drift:"),
         tr("The approximation minus S\u2099: what the double arithmetic added by rounding at every "
            "step. Its sign says whether the approximation lies above or below S\u2099; the chart "
            "draws its size.") +
             u' ' + column.arg(QStringLiteral("rounding_drift"))},
        {m_exactCorrected, "ExactCorrectedEstimate", tr("Corrected estimate of S\u2099:"),
         tr("S\u2099 with the same Euler\u2013"
            "Boole correction, worked out without rounding: what the correction gives with no "
            "drift in it.") +
             u' ' + column.arg(QStringLiteral("corrected_estimate"))},
        {m_exactCorrectedDecimals, "ExactCorrectedDecimals", tr("Corrected S\u2099 matching decimals:"),
         tr("How many digits of the corrected estimate of S\u2099 after the point agree with \u03c0's.")},
    };
    for (const Readout &r : readouts) {
        r.label = readout(panel, r.objectName);
        if (r.label == m_drift)
            m_driftAbout = r.about;
        r.label->setToolTip(r.about);
        r.label->setAccessibleDescription(r.name + u' ' + r.about);
        auto *name = new QLabel(r.name, panel);
        name->setObjectName(QLatin1String(r.objectName) + QStringLiteral("Name"));
        name->setBuddy(r.label);
        name->setToolTip(r.about);
        name->setAccessibleDescription(r.about);
        form->addRow(name, r.label);
        m_readouts.push_back(r.label);
    }
    // The 30-digit sums a little smaller, so that the readouts stay narrow.
    for (QLabel *l : {m_exactSum, m_exactCorrected}) {
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        l->setFont(f);
    }
    // Room for the longest text each can show, so that none is cut and the chart does not shift
    // as the numbers grow.
    const qint64 most = std::numeric_limits<qint64>::max();
    const QLocale locale = translationLocale();
    const QStringList longest = {
        groupedText(most),
        shortestIn(-std::numeric_limits<double>::max(), locale),
        shortestIn(-std::numeric_limits<double>::denorm_min(), locale),
        shortestIn(-std::numeric_limits<double>::min(), locale),
        scientificIn(std::numeric_limits<double>::max(), locale),
        lastRunRateText(std::int64_t(1) << 41),
        driftText(-std::numeric_limits<double>::max(), locale),
        notAvailable(),
    };
    for (QLabel *l : m_readouts) {
        const QFontMetrics fm(l->font());
        int width = 0;
        for (const QString &t : longest)
            width = std::max(width, fm.horizontalAdvance(t));
        if (l == m_exactSum || l == m_exactCorrected)
            width = std::max(width, fm.horizontalAdvance(withDecimalSeparator(
                                        QStringLiteral("3.14159265358979323846264338328"), locale)));
        l->setMinimumWidth(width);
    }
    auto *note = new QLabel(tr("The corrected values add the first four terms of the\n"
                               // Two literals: lupdate would read \u2013B as one escape.
                               "Euler\u2013"
                               "Boole expansion of what the series still lacks."),
                            panel);
    note->setObjectName(QStringLiteral("CorrectionNote"));
    note->setTextFormat(Qt::PlainText);
    QFont small = note->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    note->setFont(small);
    form->addRow(note);
    m_exportButton = new QPushButton(tr("Export\u2026"), panel);
    m_exportButton->setObjectName(QStringLiteral("ExportButton"));
    m_exportButton->setToolTip(tr("Writes the run to a file: CSV, PNG or SVG (Ctrl+E)."));
    m_helpButton = new QToolButton(panel);
    m_helpButton->setObjectName(QStringLiteral("HelpButton"));
    m_helpButton->setText(QStringLiteral("?"));
    m_helpButton->setAccessibleName(tr("What this window shows"));
    m_helpButton->setToolTip(tr("What this window shows, line by line (F1)"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_exportButton, 1);
    buttons->addWidget(m_helpButton);
    form->addRow(buttons);

    // Narrow, a label goes over its value rather than cut it.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setVerticalSpacing(3);
}

void ConvergenceWindow::refresh()
{
    if (!m_controller)
        return;
    Controller &controller = *m_controller;
    // Stopped, the state changes only by a command: the run's samples take in what it left.
    // While it runs the controller samples at its own pace.
    if (!m_running)
        controller.sample();
    // A read: the thread's batch stays valid.
    const Controller::Snapshot state = controller.snapshot();
    const int interval = state.fastest ? kFastestRefreshInterval : kRefreshInterval;
    if (m_sampler.interval() != interval)
        m_sampler.setInterval(interval);
    // The chart keeps the readouts' pace, and its lines' smoothing waits as long: a fastest
    // run's lines move little in a quarter second, and each drawing is taken from that run's
    // only core on a one-core machine.
    m_chart->setRedrawInterval(interval);
    ReadoutInput input;
    input.tier = state.tier;
    input.value = state.pi.value;
    input.fromStart = controller.fromStart();
    // The controller's one rate: of the run going on, or stopped of the last one.
    input.running = state.running;
    input.rate = state.rate.stepsPerSecond;
    const ConvergenceReadouts r = convergenceReadouts(input);
    const QLocale locale = translationLocale();
    const auto shortest = [&locale](double v) { return shortestIn(v, locale); };
    const auto scientific = [&locale](double v) { return scientificIn(v, locale); };

    m_terms->setText(orNotAvailable(r.terms, groupedText));
    // Beyond every double, the value as the main window shows it: INF, -INF or NAN.
    m_value->setText(std::isfinite(r.value) ? shortest(r.value) : piText(r.value));
    m_error->setText(orNotAvailable(r.error, scientific));
    m_decimals->setText(orNotAvailable(r.decimals, decimalsText));
    if (!r.termsPerSecond)
        m_rateLabel->setText(QStringLiteral("\u2013"));
    else
        m_rateLabel->setText(r.rateOfLastRun ? lastRunRateText(*r.termsPerSecond) : groupedText(*r.termsPerSecond));
    m_corrected->setText(orNotAvailable(r.corrected, shortest));
    m_correctedDecimals->setText(orNotAvailable(r.correctedDecimals, decimalsText));
    m_exactSum->setText(exactText(r.exactSum, locale));
    m_seriesError->setText(orNotAvailable(r.seriesError, scientific));
    m_drift->setText(orNotAvailable(r.drift, [&locale](double d) { return driftText(d, locale); }));
    // Of a loaded value, why there is no drift to read.
    const QString driftTip = r.driftOfALoadedValue
                                 ? tr("The calculation was loaded from a file at a state that a run from the "
                                      "start does not provably reach, so its distance from the exact sum says "
                                      "nothing about rounding.")
                                 : m_driftAbout;
    if (m_drift->toolTip() != driftTip)
        m_drift->setToolTip(driftTip);
    m_exactCorrected->setText(exactText(r.exactCorrected, locale));
    m_exactCorrectedDecimals->setText(orNotAvailable(r.exactCorrectedDecimals, decimalsText));

    // A label's text is its spoken name and each change is announced: sixty a second is noise.
    // With a name of its own a label announces only when the name is set, at most once a
    // second while the calculation runs.
    if (!m_running || !m_spoken.isValid() || m_spoken.hasExpired(kSpokenInterval)) {
        for (QLabel *l : m_readouts) {
            if (l->accessibleName() != l->text())
                l->setAccessibleName(l->text());
        }
        m_spoken.start();
    }
    m_chart->setEmptyNote(noFiguresText(state.tier, state.pi.value));
    // With the readouts while it samples, that the window repaints once for both.
    if (m_sampler.isActive())
        m_chart->redraw();
    else
        m_chart->scheduleRedraw();
}

} // namespace zirvo
