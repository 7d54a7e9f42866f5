// SPDX-License-Identifier: MIT
#pragma once
// The Convergence window over a real main window, its file dialogs answered in place of a person:
// what its tests share. A test class derives from it besides QObject and calls setUp() and
// tearDown() around each test.
#include "support/bits.h"
#include "support/controllerprobe.h"
#include "support/convergencechartprobe.h"
#include "support/convergencewindowprobe.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "analysis/convergencecsv.h"
#include "analysis/exactsum.h"
#include "format/pifile.h"
#include "support/files.h"
#include "ui/convergence/convergencechart.h"
#include "ui/convergence/convergencewindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QChartView>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zirvo::test {

class ConvergenceWindowFixture {
protected:
    void setUp();
    void tearDown();

    // The state a run from "4" at tier 1 reaches after that many passes.
    static std::pair<qint64, double> replayed(qint64 passes) { return test::replayed(passes); }
    QLabel *label(const char *name) const { return m_c->findChild<QLabel *>(QLatin1String(name)); }
    // The drift as the window reads it out: signed, and which side of S_n the value is.
    static QString driftText(double drift)
    {
        if (drift == 0)
            return QStringLiteral("0");
        return scientificText(drift, 2) +
               (drift > 0 ? QStringLiteral(" (above S\u2099)") : QStringLiteral(" (below S\u2099)"));
    }
    // A paced run from the start for a moment, paused: samples with drift to export.
    void runAMoment()
    {
        test::control<QSlider>(m_w, QStringLiteral("Slider1"))->setValue(1);
        m_w->PushButton1_Action();
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(m_c->samples().size() >= 10, 10000);
        m_w->PushButton2_Action();
        settle();
    }
    QString readout(const char *name) const { return m_c->findChild<QLabel *>(QLatin1String(name))->text(); }
    // Opens a saved calculation with these two lines, as every way of opening one ends.
    void load(qint64 tier, const QString &text)
    {
        test::loadThroughFile(m_w, m_dir.filePath(QStringLiteral("saved.pi")), tier, text);
    }
    void setState(qint64 tier, double value)
    {
        ControllerProbe::Section s(ControllerProbe::state(Window1Probe::controller(*m_w)));
        s.edit().tier = tier;
        s.edit().pi = PiValue::fromNumber(value);
    }
    ConvergenceChart *chart() const { return m_c->findChild<ConvergenceChart *>(QStringLiteral("ConvergenceChart")); }
    // Lets posted events through (a thread's end reaches the controller as a queued call), and
    // the chart draw what it scheduled (it draws at most ten times a second).
    void settle() const
    {
        QCoreApplication::processEvents();
        if (m_c)
            QTRY_VERIFY(!ConvergenceChartProbe::redrawPending(*chart()));
    }
    // Points is a line of the samples: a part of them in order, at most one a column of pixels,
    // from the first to the last.
    static bool thinnedFrom(const QList<QPointF> &points, const QList<QPointF> &all, int columns)
    {
        if (points.size() > columns || points.size() > all.size() || points.isEmpty() != all.isEmpty())
            return false;
        if (!points.isEmpty() && (points.front() != all.front() || points.back() != all.back()))
            return false;
        qsizetype at = 0;
        for (const QPointF &p : points) {
            while (at < all.size() && all[at] != p)
                ++at;
            if (at == all.size())
                return false;
            ++at;
        }
        return true;
    }
    // The error line draws the samples, however many they are.
    void errorLineDrawsTheSamples() const
    {
        QList<QPointF> all;
        for (const RunSample &r : m_c->samples())
            all << QPointF(std::log10(double(r.terms)), std::log10(piError(r.value)));
        const ConvergenceChart *c = chart();
        QVERIFY2(thinnedFrom(c->lines().front()->points(), all, c->plotColumns()),
                 qPrintable(QStringLiteral("%1 points of %2 samples, %3 columns")
                                .arg(ConvergenceChartProbe::pointCount(*c))
                                .arg(all.size())
                                .arg(c->plotColumns())));
    }

    QTemporaryDir m_dir;
    test::FakeDialogs m_dialogs;
    Window1 *m_w = nullptr;
    QPointer<ConvergenceWindow> m_c;
};

inline void ConvergenceWindowFixture::setUp()
{
    m_dialogs = test::FakeDialogs();
    test::programDialogs().install(&m_dialogs);
    m_w = test::freshMainWindow();
    Window1Probe::menuItems(*m_w).CalculateConvergence->trigger();
    m_c = m_w->convergenceWindow();
    QVERIFY(m_c->isVisible());
    QCOMPARE(ConvergenceWindowProbe::controller(*m_c), &Window1Probe::controller(*m_w));
}

inline void ConvergenceWindowFixture::tearDown()
{
    if (Window1Probe::isRunning(*m_w))
        m_w->PushButton2_Action();
    ControllerProbe::thread(Window1Probe::controller(*m_w))->stopAndWait();
    if (m_c)
        m_c->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::programDialogs().install(nullptr);
    QVERIFY2(m_dialogs.answers.isEmpty(), "a file dialog that was expected did not open");
}

} // namespace zirvo::test
