// SPDX-License-Identifier: MIT
#include "ui/convergence/convergenceforecast.h"

#include "analysis/runsummary.h"
#include "control/controller.h"
#include "engine/integersums.h"
#include "engine/numtext.h"
#include "engine/runend.h"
#include "ui/convergence/convergencechart.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zirvo {

namespace {

QString superscript(std::int64_t n)
{
    static const char16_t digits[] = u"\u2070\u00b9\u00b2\u00b3\u2074\u2075\u2076\u2077\u2078\u2079";
    QString text;
    for (QChar c : QString::number(n))
        text += c.isDigit() ? QChar(digits[c.digitValue()]) : QChar(u'\u207b');
    return text;
}

// The numbers read down a column, and the counts of decimals under their heading's end, well
// apart from the error before them: side by side the two would read as one number.
Qt::Alignment columnAlignment(int column)
{
    return column == 0 || column == 3 ? Qt::AlignRight : Qt::AlignLeft;
}

QString scientificIn(double v, const QLocale &locale)
{
    return withDecimalSeparator(scientificText(v, 2), locale);
}

QLabel *cell(QWidget *parent, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

void setSpokenText(QLabel *l, const QString &text)
{
    if (l->text() != text)
        l->setText(text);
    if (l->accessibleName() != text)
        l->setAccessibleName(text);
}

} // namespace

void ForecastWorker::work(quint64 generation, qint64 tier, double value, int pointsPerDecade, bool wholeRun)
{
    emit done(generation, tier, forecastRun(tier, value, pointsPerDecade), wholeRun ? wholeRunForecast() : Forecast{});
}

ConvergenceForecast::ConvergenceForecast(Controller &controller, ConvergenceChart *chart, QWidget *parent)
    : QWidget(parent), m_controller(&controller), m_chart(chart)
{
    setObjectName(QStringLiteral("Forecast"));
    qRegisterMetaType<zirvo::Forecast>();
    createControls();

    m_thread.setObjectName(QStringLiteral("Forecast"));
    m_worker = new ForecastWorker;
    m_worker->moveToThread(&m_thread);
    connect(this, &ConvergenceForecast::requested, m_worker, &ForecastWorker::work);
    connect(m_worker, &ForecastWorker::done, this, &ConvergenceForecast::received);
    // Below every other thread (SCHED_IDLE on Linux): on a single core the run it looks ahead for
    // goes first, and a fresh fastest run is over before its forecast is worked out.
    m_thread.start(QThread::IdlePriority);

    m_ticker.setObjectName(QStringLiteral("ForecastTimer"));
    m_ticker.setInterval(kUpdateInterval);
    connect(&m_ticker, &QTimer::timeout, this, &ConvergenceForecast::tick);
    connect(&controller, &Controller::calculationReset, this, &ConvergenceForecast::replaced);
    connect(&controller, &Controller::runningChanged, this, &ConvergenceForecast::runningChanged);
    m_running = controller.snapshot().running;
    if (m_running)
        m_ticker.start();
    request();
}

ConvergenceForecast::~ConvergenceForecast()
{
    // A forecast under way ends within a few tenths of a second; its result goes nowhere.
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

void ConvergenceForecast::createControls()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(3);

    auto *top = new QHBoxLayout;
    auto *heading = new QLabel(tr("Later in this run"), this);
    heading->setObjectName(QStringLiteral("ForecastHeading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setToolTip(tr("What the main window will show when the run gets to each power of ten of "
                           "terms, worked out now: the same numbers, to the last bit, that the run's "
                           "own steps will give."));
    top->addWidget(heading);
    top->addStretch(1);
    m_copy = new QAction(tr("Copy Forecast"), this);
    m_copy->setObjectName(QStringLiteral("CopyForecast"));
    m_copy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_copy->setShortcutContext(Qt::WindowShortcut);
    m_copy->setToolTip(tr("Puts the forecast on the clipboard as text, one point a line (%1).")
                           .arg(m_copy->shortcut().toString(QKeySequence::NativeText)));
    connect(m_copy, &QAction::triggered, this, &ConvergenceForecast::copy);
    addAction(m_copy);
    m_copyButton = new QToolButton(this);
    m_copyButton->setObjectName(QStringLiteral("CopyForecastButton"));
    m_copyButton->setText(tr("Copy"));
    m_copyButton->setToolTip(m_copy->toolTip());
    m_copyButton->setAccessibleName(m_copy->text());
    connect(m_copyButton, &QToolButton::clicked, this, &ConvergenceForecast::copy);
    top->addWidget(m_copyButton);
    column->addLayout(top);

    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(0); // empty rows have none: rows come and go without a shift
    const struct {
        QString title;
        QString tip;
    } headers[] = {
        {tr("Terms"), tr("The first count of terms at or past each power of ten that the run reaches: "
                         "\u201c+ 1\u201d where it is one past.")},
        {tr("Value"), tr("The approximation the main window will show at that count.")},
        {tr("Error"), tr("How far that value will be from \u03c0.")},
        // The readouts' name for them, on two lines: the column is no wider than its numbers.
        {tr("Matching\ndecimals"), tr("How many decimals of that value will agree with \u03c0's.")},
        {tr("Reached in"), tr("Roughly when the run gets there, at the speed it has kept over the last half "
                              "minute; a dash while it is paused or its speed is not known yet.")},
    };
    int c = 0;
    for (const auto &h : headers) {
        QLabel *l = cell(this, h.title);
        l->setObjectName(QStringLiteral("ForecastHeader%1").arg(c));
        l->setToolTip(h.tip);
        QFont f = l->font();
        f.setItalic(true);
        l->setFont(f);
        // On the line of their last words, the lower of two.
        m_grid->addWidget(l, 0, c, columnAlignment(c) | Qt::AlignBottom);
        ++c;
    }
    column->addLayout(m_grid);
    // Room for the rows and for the longest text of each column, so that the readouts neither
    // grow nor shift as the run goes on and the rows come and go.
    QLabel probe(QStringLiteral("10"));
    probe.setFont(font());
    const int lineHeight = std::max(QFontMetrics(font()).height(), probe.sizeHint().height());
    for (int r = 1; r <= kShownRows; ++r)
        m_grid->setRowMinimumHeight(r, lineHeight);
    const QLocale locale = translationLocale();
    QStringList whens{whenText(std::nullopt)};
    for (double s = 1; s < 1e12; s *= 1.05) // every rough time, up to beyond a thousand years
        whens << whenText(s);
    whens.removeDuplicates();
    const QStringList longest[] = {
        {decadeText(1000000000000001)},
        {withDecimalSeparator(QStringLiteral("3.1415926535897931"), locale)},
        {scientificIn(8.88e-16, locale)},
        {QStringLiteral("16")},
        whens,
    };
    // Measured as a label measures itself: its text's bounding box can pass the advance.
    for (int c = 0; c < 5; ++c) {
        int width = 0;
        for (const QString &t : longest[c]) {
            probe.setText(t);
            width = std::max(width, probe.sizeHint().width());
        }
        m_grid->setColumnMinimumWidth(c, width);
    }

    // Two notes of two lines at most each.
    m_notesBox = new QWidget(this);
    m_notes = new QVBoxLayout(m_notesBox);
    m_notes->setContentsMargins(0, 0, 0, 0);
    m_notes->setSpacing(3);
    probe.setText(QStringLiteral("1\n2"));
    m_notesBox->setMinimumHeight(2 * probe.sizeHint().height() + m_notes->spacing());
    column->addWidget(m_notesBox);
}

// A label is there only while it has something to say: put in place, changed or taken away.
void ConvergenceForecast::place(QLabel *&label, const QString &text, const std::function<void(QLabel *)> &add)
{
    if (text.isEmpty()) {
        delete label;
        label = nullptr;
        return;
    }
    if (!label) {
        label = cell(this);
        add(label);
    }
    setSpokenText(label, text);
}

void ConvergenceForecast::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showForecast();
}

void ConvergenceForecast::request()
{
    if (!m_controller)
        return;
    if (m_working) {
        m_again = true;
        return;
    }
    const Controller::Snapshot state = m_controller->snapshot();
    m_working = true;
    emit requested(m_generation, state.tier, state.pi.value, kPointsPerDecade,
                   m_controller->fromStart() && !m_wholeRun);
}

void ConvergenceForecast::received(quint64 generation, qint64 tier, const Forecast &forecast, const Forecast &wholeRun)
{
    Q_UNUSED(tier);
    m_working = false;
    if (!wholeRun.points.empty())
        m_wholeRun = wholeRun; // whatever calculation it came for: it is every such run's
    if (m_again) {
        m_again = false;
        request();
    }
    // One for a calculation that was replaced since it was asked for says nothing about this one.
    if (generation != m_generation)
        return;
    m_forecast = forecast;
    m_handedOn = ~std::size_t(0);
    showForecast();
    emit shown();
}

void ConvergenceForecast::replaced()
{
    ++m_generation;
    m_forecast.reset();
    m_steady.clear();
    request();
    showForecast();
}

void ConvergenceForecast::runningChanged()
{
    const bool running = m_controller && m_controller->snapshot().running;
    if (running == m_running)
        return;
    m_running = running;
    m_steady.clear();
    if (running) {
        m_ticker.start();
    } else {
        m_ticker.stop();
        // Where the run stopped, worked out afresh.
        request();
    }
    showForecast();
}

void ConvergenceForecast::tick()
{
    if (!m_controller || !isVisible())
        return;
    showForecast();
}

void ConvergenceForecast::setRows(int count)
{
    while (int(m_rowLabels.size()) > count) {
        for (QLabel *l : m_rowLabels.back().cells)
            delete l;
        m_rowLabels.pop_back();
    }
    while (int(m_rowLabels.size()) < count) {
        const int r = int(m_rowLabels.size());
        Row row;
        for (int c = 0; c < 5; ++c) {
            row.cells[c] = cell(this);
            row.cells[c]->setObjectName(QStringLiteral("ForecastCell%1_%2").arg(r).arg(c));
            m_grid->addWidget(row.cells[c], r + 1, c, columnAlignment(c));
        }
        m_rowLabels.push_back(row);
    }
}

void ConvergenceForecast::showForecast()
{
    if (!m_controller)
        return;
    const Controller::Snapshot state = m_controller->snapshot();
    const std::int64_t tier = state.tier;
    const QLocale locale = translationLocale();

    std::vector<FuturePoint> ahead;
    m_rows.clear();
    if (m_forecast) {
        for (const FuturePoint &p : m_forecast->points) {
            if (p.tier <= tier)
                continue;
            ahead.push_back(p);
            if (p.decade)
                m_rows.push_back(p);
        }
    }
    // The chart draws on from its last sample: the points it has been given lose the passed ones
    // only as the run passes them.
    if (m_chart && ahead.size() != m_handedOn) {
        m_handedOn = ahead.size();
        m_chart->setFuture(ahead);
    }

    updateReach(tier, state.rate.termsPerSecond);

    const int shown = int(std::min<std::size_t>(m_rows.size(), kShownRows));
    setRows(shown);
    for (int i = 0; i < shown; ++i) {
        const FuturePoint &p = m_rows[std::size_t(i)];
        const QStringList texts = rowTexts(p);
        for (int c = 0; c < 5; ++c)
            setSpokenText(m_rowLabels[std::size_t(i)].cells[c], texts[c]);
        m_rowLabels[std::size_t(i)].cells[0]->setToolTip(tr("%1 terms").arg(groupedText(p.terms)));
    }

    // A loaded text that is its number's own is that state; another the next pass replaces.
    const bool ownText = state.pi.verbatim.isNull() || state.pi.verbatim == piText(state.pi.value);
    const RunEnd end = ownText ? runEnd(state.tier, state.pi.value) : RunEnd::Open;
    QString status;
    if (end == RunEnd::ValueFinal)
        status = tr("The run is over: no further term can\nchange the value.");
    else if (end == RunEnd::CountAtLimit)
        status = tr("The run is over: the count of terms is at\nthe largest number Zirvo can hold.");
    else if (!m_forecast)
        status = tr("Working out what the run will show\u2026");
    else if (m_forecast->points.empty())
        status = tr("Nothing to work out ahead: this state is not\none the series' passes continue exactly.");
    else if (m_rows.empty())
        status = tr("No power of ten of terms is left before\nthe run ends.");
    place(m_status, status, [this](QLabel *l) {
        l->setObjectName(QStringLiteral("ForecastStatus"));
        m_grid->addWidget(l, 1, 0, 2, 5, Qt::AlignLeft | Qt::AlignTop);
    });

    // The whole run's: what was seen of it, and for a run from the start its whole life, which
    // every such run goes through, whether it runs on, is paused, was loaded or is over.
    const bool fromStart = m_controller->fromStart();
    const Forecast *life = fromStart && m_wholeRun ? &*m_wholeRun : nullptr;
    const RunSummary summary =
        summarizeRun(m_controller->samples().samples(), life, m_forecast ? &*m_forecast : nullptr, fromStart);
    QString overtakes;
    QString best;
    if (m_forecast || life) {
        // A state with no exact sum or no finite value has no distance from it to speak of: the
        // chart's note says why.
        if (!fromStart && whyNoFigures(state.tier, state.pi.value) != NoFigures::None)
            overtakes.clear();
        else if (!fromStart)
            overtakes = tr("This value was not reached from the start: its\ndistance from the exact sum says "
                           "nothing about rounding.");
        else if (summary.driftOvertakes)
            overtakes = tr("From about %1 terms, more terms stop\nbringing the value closer to \u03c0.")
                            .arg(aboutTermsText(*summary.driftOvertakes));
        else if (life || !m_forecast->points.empty())
            overtakes = tr("The rounding drift stays below the series\nerror up to where the run ends.");
        if (const std::optional<RunSummary::Best> &b = summary.best)
            best = tr("Least error of this run: %1, at about\n%2 terms (matching decimals: %3).")
                       .arg(scientificIn(b->error, locale), aboutTermsText(b->terms),
                            b->matchingDecimals ? QString::number(*b->matchingDecimals) : QStringLiteral("\u2013"));
    }
    place(m_overtakes, overtakes, [this](QLabel *l) {
        l->setObjectName(QStringLiteral("DriftOvertakes"));
        l->setToolTip(tr("Each term brings the exact sum closer to \u03c0, while the double arithmetic adds a "
                         "little rounding with each. Where that rounding drift has grown as large as the "
                         "series error, further terms stop helping."));
        m_notes->insertWidget(0, l);
    });
    place(m_best, best, [this](QLabel *l) {
        l->setObjectName(QStringLiteral("BestError"));
        l->setToolTip(tr("The least distance from \u03c0 that this run's value reaches in its whole life, and "
                         "where: among the states it was seen at and those it will pass, and for a run from "
                         "the start every count it goes through, worked out ahead."));
        m_notes->addWidget(l);
    });
}

void ConvergenceForecast::updateReach(std::int64_t tier, std::optional<double> rate)
{
    m_reach.clear();
    // The points passed are gone, and with them what was said of them.
    m_steady.erase(m_steady.begin(), m_steady.upper_bound(tier));
    if (!rate || !(*rate > 0))
        return;
    for (const FuturePoint &p : m_rows) {
        const double seconds = double(p.tier - tier) / 2.0 / *rate; // a tier grows by two a term
        if (std::isfinite(seconds))
            m_reach[p.tier] = m_steady[p.tier].update(seconds);
    }
}

QStringList ConvergenceForecast::rowTexts(const FuturePoint &p) const
{
    const QLocale locale = translationLocale();
    const auto reach = m_reach.find(p.tier);
    return {decadeText(p.terms), withDecimalSeparator(piText(p.value), locale), scientificIn(p.error, locale),
            p.matchingDecimals ? QString::number(*p.matchingDecimals) : QStringLiteral("\u2013"),
            reach == m_reach.end() ? whenText(std::nullopt) : whenText(reach->second)};
}

QString ConvergenceForecast::text() const
{
    QStringList lines;
    QStringList header;
    for (int c = 0; c < 5; ++c) {
        if (auto *item = m_grid->itemAtPosition(0, c); item && item->widget())
            header << static_cast<QLabel *>(item->widget())->text().replace(u'\n', u' ');
    }
    lines << header.join(u'\t');
    // Every point ahead, also those past the rows shown; the terms in plain digits.
    for (const FuturePoint &p : m_rows) {
        QStringList texts = rowTexts(p);
        texts[0] = QString::number(p.terms);
        lines << texts.join(u'\t');
    }
    for (const QLabel *l : {m_status, m_overtakes, m_best}) {
        if (l)
            lines << QString(l->text()).replace(u'\n', u' ');
    }
    return lines.join(u'\n') + u'\n';
}

void ConvergenceForecast::copy()
{
    QApplication::clipboard()->setText(text());
}

QString ConvergenceForecast::whenText(std::optional<double> seconds)
{
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0)
        return QStringLiteral("\u2014");
    return whenText(roughTime(*seconds));
}

QString ConvergenceForecast::whenText(const RoughTime &time)
{
    // One of a unit in words: an English numerus form needs a translation file of its own.
    const auto about = [&time](const char *one, const char *many) {
        return time.count == 1 ? tr(one) : tr(many, nullptr, time.count);
    };
    using U = RoughTime::Unit;
    switch (time.unit) {
    case U::FewSeconds:
        return tr("a few seconds");
    case U::Seconds:
        return tr("about %n seconds", nullptr, time.count);
    case U::Minutes:
        return about(QT_TR_NOOP("about a minute"), QT_TR_N_NOOP("about %n minutes"));
    case U::Hours:
        return about(QT_TR_NOOP("about an hour"), QT_TR_N_NOOP("about %n hours"));
    case U::Days:
        return about(QT_TR_NOOP("about a day"), QT_TR_N_NOOP("about %n days"));
    case U::Weeks:
        return about(QT_TR_NOOP("about a week"), QT_TR_N_NOOP("about %n weeks"));
    case U::Months:
        return about(QT_TR_NOOP("about a month"), QT_TR_N_NOOP("about %n months"));
    case U::Years:
        return about(QT_TR_NOOP("about a year"), QT_TR_N_NOOP("about %n years"));
    case U::Beyond:
        break;
    }
    return tr("over 1000 years");
}

QString ConvergenceForecast::aboutTermsText(std::int64_t terms)
{
    if (terms < 1000000)
        return groupedText(terms);
    int power = 0;
    double mantissa = double(terms);
    while (mantissa >= 10) {
        mantissa /= 10;
        ++power;
    }
    mantissa = std::round(mantissa * 10) / 10;
    if (mantissa >= 10) {
        mantissa /= 10;
        ++power;
    }
    return QStringLiteral("%1 \u00d7 10%2")
        .arg(withDecimalSeparator(QString::number(mantissa, 'f', 1), translationLocale()), superscript(power));
}

QString ConvergenceForecast::decadeText(std::int64_t terms)
{
    std::int64_t power = 1;
    int exponent = 0;
    while (power <= terms / 10) {
        power *= 10;
        ++exponent;
    }
    const QString ten = QStringLiteral("10") + superscript(exponent);
    return terms == power ? ten : QStringLiteral("%1 + %2").arg(ten, groupedText(terms - power));
}

} // namespace zirvo
