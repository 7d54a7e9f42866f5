// SPDX-License-Identifier: MIT
#include "control/controller.h"

#include "analysis/runsummary.h"
#include "engine/intmath.h"
#include "engine/numtext.h"
#include "format/pifile.h"

#include <algorithm>

namespace zirvo {

template <typename Steps> void Controller::command(Steps &&steps)
{
    News news;
    {
        CalculationState::Section s(m_state);
        steps(s, news);
    }
    tell(news);
}

Controller::Controller(QObject *parent) : QObject(parent), m_elapsed(ClockFields::zero().caption())
{
    setObjectName(QStringLiteral("Controller"));
    m_paced = new PacedTimer(this);
    m_paced->setObjectName(QStringLiteral("Timer1"));
    m_paced->setInterval(100);
    m_clockTimer = new QTimer(this);
    m_clockTimer->setObjectName(QStringLiteral("Timer2"));
    m_clockTimer->setInterval(1000);
    m_thread = new Calculate(m_state, this);
    // While the thread runs, the display follows the state at about 60 Hz.
    m_displayTimer = new QTimer(this);
    m_displayTimer->setObjectName(QStringLiteral("DisplayTimer"));
    m_displayTimer->setInterval(16);

    connect(m_paced, &PacedTimer::timeout, this, &Controller::pacedStep);
    connect(m_clockTimer, &QTimer::timeout, this, &Controller::clockTick);
    connect(m_displayTimer, &QTimer::timeout, this, [this] {
        command([this](CalculationState::Section &s, News &news) {
            if (sampleDue())
                news.samples = takeSample(s);
            news.display = true;
        });
    });
    m_sampleClock.start();
    connect(m_thread, &QThread::finished, this, &Controller::threadFinished);
}

Controller::~Controller()
{
    // Before the members go: the thread works on m_state, and children are deleted only after it.
    delete m_thread;
    m_thread = nullptr;
}

Controller::Snapshot Controller::snapshot() const
{
    CalculationState::ReadSection s(m_state);
    Rate rate;
    if (s->running) {
        rate.stepsPerSecond = m_steps.perSecond();
        rate.termsPerSecond = m_stretch.termsPerSecond();
    } else {
        rate.stepsPerSecond = m_lastRunSteps;
    }
    return Snapshot{s.get(), m_clock, m_elapsed, rate};
}

Controller::Snapshot Controller::snapshot(const CalculationState::Section &) const
{
    // The section is open: the read nests in it.
    return snapshot();
}

void Controller::tell(const News &news)
{
    if (news.samples)
        emit samplesChanged();
    if (news.running)
        emit runningChanged(*news.running);
    if (news.clock)
        emit clockChanged();
    if (news.reset)
        emit calculationReset();
    if (news.frequency)
        emit frequencyShown(*news.frequency);
    if (news.done)
        emit commandDone(*news.done);
    if (news.display)
        emit displayDue();
}

void Controller::open()
{
    // The clock's fields stay empty, as a new window's are, until its first second fills them.
    restart(ClockFields());
}

void Controller::startOver()
{
    restart(ClockFields::zero());
}

void Controller::restart(const ClockFields &clock)
{
    command([&](CalculationState::Section &s, News &news) {
        s.startSeries();
        m_clock = clock;
        m_elapsed = ClockFields::zero().caption();
        // A run that had just ended by itself goes on from the new calculation.
        if (s->running && s->fastest)
            startThread(s);
        restartSamples(s, true);
        news.samples = true;
        news.clock = true;
        news.reset = true;
        news.done = snapshot(s);
    });
}

void Controller::calculate()
{
    command([&](CalculationState::Section &s, News &news) {
        if (!s->fastest)
            m_paced->start();
        else
            startThread(s);
        m_clockTimer->start();
        m_sampleNext = true;
        setRunning(s, true, news);
        news.done = snapshot(s);
    });
}

void Controller::pause()
{
    command([&](CalculationState::Section &s, News &news) {
        m_paced->stop();
        m_clockTimer->stop();
        // The frozen end: the thread publishes no pass after this, and drops whatever it did after
        // the last published one, so what the snapshot shows is final.
        setRunning(s, false, news);
        news.done = snapshot(s);
    });
}

void Controller::pacedStep()
{
    command([&](CalculationState::Section &s, News &news) {
        auto &d = s.edit();
        if (seriesPass(d.tier, d.pi, d.calculationNum, m_frequency))
            s.setDisplay(d.pi, d.tier);
        if (m_sampleNext || sampleDue()) {
            m_sampleNext = false;
            news.samples = takeSample(s);
        }
        news.display = true;
    });
}

void Controller::setPacedInterval(int ms)
{
    m_paced->setInterval(ms);
}

void Controller::clockTick()
{
    m_clock.tick();
    m_elapsed = m_clock.caption();
    emit clockChanged();
}

void Controller::setClock(const ClockFields &fields, const QString &caption)
{
    m_clock = fields;
    m_elapsed = caption;
    emit clockChanged();
}

void Controller::setFastest(bool on)
{
    command([&](CalculationState::Section &s, News &news) {
        s.edit().fastest = on;
        s.edit().ended = RunEnd::Open; // the paced timer goes on from an ended run, if it runs
        if (on) {
            m_paced->stop();
            if (s->running)
                startThread(s);
            m_oldnum = static_cast<int>(truncateToInt64(m_frequency));
            m_frequency = kFastestFrequency;
        } else {
            // The thread sees fastest mode off at its next test and ends by itself.
            if (s->running)
                m_paced->start();
            else
                m_paced->stop();
            m_frequency = m_oldnum;
        }
        s.edit().calculationNum = 0;
        news.frequency = static_cast<int>(m_frequency);
        news.done = snapshot(s);
    });
}

void Controller::load(const SavedCalculation &calc)
{
    command([&](CalculationState::Section &s, News &news) {
        // One section: neither driver sees part of the file, and the display shows the file, not a
        // pass the thread made after it.
        auto &d = s.edit();
        d.pi = PiValue::fromText(calc.pi);
        d.tier = calc.tier;
        s.setDisplay(d.pi, d.tier);
        d.ended = RunEnd::Open;
        if (d.running && d.fastest)
            startThread(s);
        m_elapsed = calc.caption;
        m_clock = ClockFields{calc.seconds, calc.minutes, calc.hours, calc.days};
        // A state a run from the start reaches: that run went through every state before it, and
        // its samples begin with them, the whole run's forecast below this tier.
        const bool reached = reachedFromStart(d.tier, d.pi.value);
        restartSamples(s, reached, reached ? d.tier : 0);
        news.samples = true;
        news.clock = true;
        news.reset = true;
        news.done = snapshot(s);
    });
}

void Controller::setFrequency(double frequency)
{
    CalculationState::Section s(m_state);
    m_frequency = frequency;
    s.edit().calculationNum = 0;
}

void Controller::close()
{
    // The loop ends without another pass before the window goes.
    m_thread->stopAndWait();
    m_displayTimer->stop();
    m_paced->stop();
    m_clockTimer->stop();
}

void Controller::startThread(CalculationState::Section &section)
{
    section.edit().ended = RunEnd::Open;
    m_thread->startRun(section);
    m_displayTimer->start();
}

void Controller::threadFinished()
{
    command([&](CalculationState::Section &s, News &news) {
        // A command may have started the next run after this one ended.
        const bool alive = m_thread->isRunning();
        if (!alive && s->running && s->fastest && s->ended != RunEnd::Open) {
            // The run is over by itself: paused where it stopped, the clock with it.
            m_clockTimer->stop();
            setRunning(s, false, news);
            news.done = snapshot(s);
        }
        if (!alive)
            m_displayTimer->stop();
        news.samples = takeSample(s) || news.samples;
        news.display = true;
    });
}

void Controller::setRunning(CalculationState::Section &section, bool running, News &news)
{
    const bool was = section->running;
    if (running && !was) {
        restartRate(std::nullopt); // a run of its own: the last one is told no more
    } else if (!running && was) {
        // The frozen end is the run's last look at the tier.
        measure(section);
        restartRate(m_steps.perSecond());
    }
    section.edit().running = running;
    // Where the run starts (the rate's first look at the tier), or where it froze.
    news.samples = takeSample(section) || news.samples;
    if (running != was)
        news.running = running;
}

void Controller::sample()
{
    command([this](CalculationState::Section &s, News &news) { news.samples = takeSample(s); });
}

bool Controller::takeSample(CalculationState::Section &section)
{
    const std::uint64_t before = m_samples.revision();
    // What the thread passed since the last sample comes before the state it has reached.
    for (const CalculationState::Mark &m : section.takeMarks())
        m_samples.add(m.tier, m.value, m_fromStart);
    m_samples.add(section->tier, section->pi.value, m_fromStart);
    if (section->running)
        measure(section);
    m_sampledAt[m_sampledNext] = m_sampleClock.elapsed();
    m_sampledNext = (m_sampledNext + 1) % m_sampledAt.size();
    m_sampledCount = std::min(m_sampledCount + 1, int(m_sampledAt.size()));
    return m_samples.revision() != before;
}

void Controller::measure(const CalculationState::Section &section)
{
    const double seconds = double(m_sampleClock.nsecsElapsed()) / 1e9;
    m_steps.add(seconds, section->tier);
    m_stretch.add(seconds, section->tier);
}

void Controller::restartRate(std::optional<double> lastRun)
{
    m_steps.clear();
    m_stretch.clear();
    m_lastRunSteps = lastRun;
}

bool Controller::sampleDue() const
{
    // m_sampledNext holds the oldest of the last kSamplesPerSecond samples once there are that many.
    // Spread over the second (a display frame apart), and never more than kSamplesPerSecond in one.
    const qint64 now = m_sampleClock.elapsed();
    const qint64 last = m_sampledAt[(m_sampledNext + m_sampledAt.size() - 1) % m_sampledAt.size()];
    if (m_sampledCount > 0 && now - last < 1000 / kSamplesPerSecond)
        return false;
    if (m_sampledCount == int(m_sampledAt.size()) && now - m_sampledAt[m_sampledNext] < 1000)
        return false;
    return true;
}

void Controller::restartSamples(CalculationState::Section &section, bool fromStart, std::int64_t pastBelow)
{
    m_fromStart = fromStart;
    m_samples.clear();
    section.restartMarks();    // they belong to the calculation that was replaced
    restartRate(std::nullopt); // of the calculation replaced; a run goes on measured from here
    if (pastBelow > 1) {
        const std::optional<qint64> terms = termsSummed(pastBelow);
        for (const RunSample &past : wholeRunSamples())
            if (terms && past.terms < *terms)
                m_samples.add(past);
    }
    takeSample(section);
}

bool Controller::reachedFromStart(qint64 tier, double value)
{
    return zirvo::reachedFromStart(tier, value);
}

} // namespace zirvo
