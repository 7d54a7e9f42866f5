#include "control/controller.h"

#include "analysis/runsummary.h"
#include "engine/intmath.h"
#include "engine/numtext.h"
#include "format/pifile.h"

#include <algorithm>

namespace zirvo {

namespace {
const QString kZeroCaption = QStringLiteral("0:00:00:00");
} // namespace

Controller::Controller(QObject *parent) : QObject(parent), m_elapsed(kZeroCaption)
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
        sampleIfDue();
        emit displayDue();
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
    const CalculationState::Data &d = s.get();
    return Snapshot{d.tier,  d.pi,      d.calculationNum, d.display, d.displayTier, d.displaySerial,
                    m_clock, m_elapsed, d.running,        d.fastest, d.ended};
}

Controller::Snapshot Controller::snapshot(const CalculationState::Section &) const
{
    // The section is open: the read nests in it.
    return snapshot();
}

std::int64_t Controller::tier() const
{
    CalculationState::ReadSection s(m_state);
    return s->tier;
}

PiValue Controller::pi() const
{
    CalculationState::ReadSection s(m_state);
    return s->pi;
}

std::int64_t Controller::calculationNum() const
{
    CalculationState::ReadSection s(m_state);
    return s->calculationNum;
}

bool Controller::isRunning() const
{
    CalculationState::ReadSection s(m_state);
    return s->running;
}

bool Controller::isFastest() const
{
    CalculationState::ReadSection s(m_state);
    return s->fastest;
}

void Controller::open()
{
    CalculationState::Section s(m_state);
    s.edit().tier = 1;
    s.setDisplay(PiValue::fromText(QStringLiteral("4")), 1);
    s.edit().pi = PiValue::fromText(QStringLiteral("4"));
    restartSamples(true);
    emit commandDone(snapshot(s));
}

void Controller::calculate()
{
    CalculationState::Section s(m_state);
    if (!s->fastest)
        m_paced->start();
    else
        startThread(s);
    m_clockTimer->start();
    m_sampleNext = true;
    setRunning(s, true);
    emit commandDone(snapshot(s));
}

void Controller::pause()
{
    CalculationState::Section s(m_state);
    m_paced->stop();
    m_clockTimer->stop();
    // The frozen end: the thread publishes no pass after this, and drops whatever it did after
    // the last published one, so what the snapshot shows is final.
    setRunning(s, false);
    emit commandDone(snapshot(s));
}

void Controller::startOver()
{
    CalculationState::Section s(m_state);
    s.setDisplay(PiValue::fromText(QStringLiteral("4")), 1);
    s.edit().tier = 1;
    m_clock = ClockFields::zero();
    m_elapsed = kZeroCaption;
    s.edit().pi = PiValue::fromText(QStringLiteral("4"));
    s.edit().calculationNum = 0;
    s.edit().ended = RunEnd::Open;
    // A run that had just ended by itself goes on from the new calculation.
    if (s->running && s->fastest)
        startThread(s);
    restartSamples(true);
    emit clockChanged();
    emit calculationReset();
    emit commandDone(snapshot(s));
}

void Controller::pacedStep()
{
    CalculationState::Section s(m_state);
    auto &d = s.edit();
    if (seriesPass(d.tier, d.pi, d.calculationNum, m_frequency))
        s.setDisplay(d.pi, d.tier);
    if (m_sampleNext) {
        m_sampleNext = false;
        sample();
    } else {
        sampleIfDue();
    }
    // Inside the section: the display shows this step, whatever the thread may do next.
    emit displayDue();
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
    CalculationState::Section s(m_state);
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
    emit frequencyShown(static_cast<int>(m_frequency));
    emit commandDone(snapshot(s));
}

void Controller::load(const SavedCalculation &calc)
{
    // One section: neither driver sees part of the file, and the display shows the file, not a
    // pass the thread made after it.
    CalculationState::Section s(m_state);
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
    restartSamples(reached, reached ? d.tier : 0);
    emit clockChanged();
    emit calculationReset();
    emit commandDone(snapshot(s));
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
    bool alive;
    {
        // A command may have started the next run after this one ended.
        CalculationState::Section s(m_state);
        alive = m_thread->isRunning();
        if (!alive && s->running && s->fastest && s->ended != RunEnd::Open) {
            // The run is over by itself: paused where it stopped, the clock with it.
            m_clockTimer->stop();
            m_displayTimer->stop();
            setRunning(s, false);
            emit commandDone(snapshot(s));
        }
    }
    if (!alive)
        m_displayTimer->stop();
    sample();
    emit displayDue();
}

void Controller::setRunning(CalculationState::Section &section, bool running)
{
    const bool was = section->running;
    section.edit().running = running;
    // Where the run starts, or where it froze.
    sample();
    if (running != was)
        emit runningChanged(running);
}

void Controller::sample()
{
    const std::uint64_t before = m_samples.revision();
    {
        CalculationState::Section s(m_state);
        // What the thread passed since the last sample comes before the state it has reached.
        for (const CalculationState::Mark &m : s.takeMarks())
            m_samples.add(m.tier, m.value, m_fromStart);
        m_samples.add(s->tier, s->pi.value, m_fromStart);
    }
    const qint64 now = m_sampleClock.elapsed();
    m_sampledAt[m_sampledNext] = now;
    m_sampledNext = (m_sampledNext + 1) % m_sampledAt.size();
    m_sampledCount = std::min(m_sampledCount + 1, int(m_sampledAt.size()));
    if (m_samples.revision() != before)
        emit samplesChanged();
}

void Controller::sampleIfDue()
{
    // m_sampledNext holds the oldest of the last kSamplesPerSecond samples once there are that many.
    // Spread over the second (a display frame apart), and never more than kSamplesPerSecond in one.
    const qint64 now = m_sampleClock.elapsed();
    const qint64 last = m_sampledAt[(m_sampledNext + m_sampledAt.size() - 1) % m_sampledAt.size()];
    if (m_sampledCount > 0 && now - last < 1000 / kSamplesPerSecond)
        return;
    if (m_sampledCount == int(m_sampledAt.size()) && now - m_sampledAt[m_sampledNext] < 1000)
        return;
    sample();
}

void Controller::restartSamples(bool fromStart, std::int64_t pastBelow)
{
    m_fromStart = fromStart;
    m_samples.clear();
    {
        CalculationState::Section s(m_state);
        s.restartMarks(); // they belong to the calculation that was replaced
    }
    if (pastBelow > 1) {
        const std::optional<qint64> terms = termsSummed(pastBelow);
        for (const RunSample &past : wholeRunSamples())
            if (terms && past.terms < *terms)
                m_samples.add(past);
    }
    sample();
}

bool Controller::reachedFromStart(qint64 tier, double value)
{
    return zirvo::reachedFromStart(tier, value);
}

} // namespace zirvo
