// SPDX-License-Identifier: MIT
// Start-up as a whole: its steps run in order, and an exception that escapes one of them is
// reported and ends start-up with a failure status instead of crossing the event loop.
#include "app/app.h"
#include "app/startup.h"
#include "support/appprobe.h"
#include "support/zirvotest.h"
#include "ui/mainwindow/window1.h"

#include <QFile>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

using namespace zirvo;

namespace {

// Runs f with stderr going to a file, and returns what it wrote.
template <typename F> QByteArray captureStderr(F f)
{
    QTemporaryFile file;
    if (!file.open())
        qFatal("no temporary file");
    // Text still buffered from before would otherwise be flushed into the file and returned as f's
    // output.
    std::fflush(stderr);
    // Keeps the real stderr reachable while descriptor 2 points at the file. Redirecting the
    // descriptor, not the stream, also catches output that bypasses stdio.
    const int saved = dup(2);
    dup2(file.handle(), 2);
    f();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // The duplicated descriptor shares its offset with file, so after f has written, the position
    // is at the end and readAll would find nothing.
    file.seek(0);
    return file.readAll();
}

} // namespace

// Lets a StartUpStep travel through QVariant, which the data table's column and QFETCH need.
Q_DECLARE_METATYPE(StartUpStep)

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void stepsRunInOrderAndTheLoopEndsWithTheWindow();
    void exceptionInAStepIsReportedAndEndsStartUp_data();
    void exceptionInAStepIsReportedAndEndsStartUp();
};

void TestStartup::stepsRunInOrderAndTheLoopEndsWithTheWindow()
{
    App *app = App::instance();
    QList<StartUpStep> steps;
    // Neither 0 nor 1, so it can't pass for a status that startUp returned.
    int status = -1;
    status = startUp(*app, [&](StartUpStep step) {
        steps << step;
        if (step == StartUpStep::RunEventLoop) {
            QCOMPARE(app->NumWindows, 1);
            QVERIFY(AppProbe::existingMainWindow(*app)->isVisible());
            // The callback runs before the loop does, so the close is queued for the loop's first
            // pass, where it lets startUp return.
            QTimer::singleShot(0, app, [app] { AppProbe::existingMainWindow(*app)->close(); });
        }
    });
    QCOMPARE(steps, QList<StartUpStep>({StartUpStep::SetUp, StartUpStep::OpenMainWindow, StartUpStep::RunEventLoop}));
    QCOMPARE(status, 0);
    QCOMPARE(app->NumWindows, 0);
}

void TestStartup::exceptionInAStepIsReportedAndEndsStartUp_data()
{
    QTest::addColumn<StartUpStep>("failingStep");
    QTest::newRow("before the set-up") << StartUpStep::SetUp;
    QTest::newRow("before the window opens") << StartUpStep::OpenMainWindow;
    QTest::newRow("before the event loop") << StartUpStep::RunEventLoop;
}

void TestStartup::exceptionInAStepIsReportedAndEndsStartUp()
{
    QFETCH(StartUpStep, failingStep);
    App *app = App::instance();
    QList<StartUpStep> steps;
    int status = -1;
    const QByteArray err = captureStderr([&] {
        status = startUp(*app, [&](StartUpStep step) {
            steps << step;
            if (step == failingStep)
                throw std::runtime_error("no control named EditField9");
        });
    });
    QCOMPARE(status, 1);
    // The callback records a step before it throws: failing at OpenMainWindow leaves SetUp,
    // OpenMainWindow.
    QCOMPARE(steps.last(), failingStep); // nothing after the failing step ran
    QVERIFY2(err.contains("no control named EditField9"), err.constData());
    // A failure at RunEventLoop comes when the window is already open. No loop is running to carry
    // out its deferred deletion, so that is delivered by hand before the next test.
    if (Window1 *w = AppProbe::existingMainWindow(*app)) {
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

ZIRVO_BARE_TEST_MAIN(TestStartup)

#include "test_startup.moc"
