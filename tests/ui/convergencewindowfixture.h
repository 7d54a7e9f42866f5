#pragma once
// The Convergence window over a real main window, its file dialogs answered in place of a person:
// what its tests share. A test class derives from it besides QObject and calls setUp() and
// tearDown() around each test.
#include "support/controllerprobe.h"
#include "support/zirvotest.h"

#include "core/convergencecsv.h"
#include "core/exactsum.h"
#include "format/pifile.h"
#include "support/files.h"
#include "ui/convergencechart.h"
#include "ui/convergencewindow.h"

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

    // The state a run from "4" at tier 1 reaches after that many passes, step by step as the
    // series is written.
    static std::pair<qint64, double> replayed(qint64 passes)
    {
        qint64 tier = 1;
        double value = 4;
        for (qint64 i = 0; i < passes; ++i) {
            value = ((value / 4 - 1.0 / double(tier + 2)) + 1.0 / double(tier + 4)) * 4;
            tier += 4;
        }
        return {tier, value};
    }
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
        ControllerProbe::Section s(ControllerProbe::state(m_w->controller()));
        s.edit().tier = tier;
        s.edit().pi = PiValue::fromNumber(value);
    }
    // Lets the run commands' queued notice reach the window.
    static void settle() { QCoreApplication::processEvents(); }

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
    m_w->menuItems().CalculateConvergence->trigger();
    m_c = m_w->convergenceWindow();
    QVERIFY(m_c->isVisible());
    QCOMPARE(m_c->controller(), &m_w->controller());
}

inline void ConvergenceWindowFixture::tearDown()
{
    if (m_w->isRunning())
        m_w->PushButton2_Action();
    ControllerProbe::thread(m_w->controller())->stopAndWait();
    if (m_c)
        m_c->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::programDialogs().install(nullptr);
    QVERIFY2(m_dialogs.answers.isEmpty(), "a file dialog that was expected did not open");
}

} // namespace zirvo::test
