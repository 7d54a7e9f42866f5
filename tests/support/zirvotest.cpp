// SPDX-License-Identifier: MIT
#include "support/zirvotest.h"

#include "engine/fastloop.h"
#include "support/appprobe.h"

#include "format/pifile.h"
#include "ui/mainwindow/window1.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <optional>

namespace zirvo::test {

Window1 *freshMainWindow()
{
    App *app = App::instance();
    if (Window1 *old = AppProbe::existingMainWindow(*app)) {
        old->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Window1 *w = app->mainWindow();
    w->show();
    w->activateWindow();
    if (!waitForActive(w))
        qWarning("main window did not become active");
    return w;
}

bool programActivatesWindows()
{
    return QGuiApplication::platformName() != QLatin1String("wayland");
}

bool waitForActive(QWidget *w)
{
    if (programActivatesWindows())
        return QTest::qWaitForWindowActive(w);
    if (!QTest::qWaitForWindowExposed(w))
        return false;
    // What the compositor does when it gives the window the keyboard focus. Deprecated since Qt 6.5
    // in favour of activateWindow(), which is the request this stands in for.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(w->window());
    QT_WARNING_POP
    return w->isActiveWindow();
}

bool clipboardKeepsText()
{
    if (programActivatesWindows())
        return true;
    const QString probe = QStringLiteral("zirvo clipboard probe");
    // The probe replaces what the clipboard held, so on Wayland this has to be called before the
    // copy under test.
    QGuiApplication::clipboard()->setText(probe);
    return QGuiApplication::clipboard()->text() == probe;
}

namespace {

QByteArray chosenPlatform()
{
    return qgetenv("ZIRVO_TEST_PLATFORM");
}

} // namespace

void choosePlatform()
{
    const QByteArray platform = chosenPlatform();
    // A plugin's name only: no options, nothing a shell or Qt would read more into.
    if (!platform.isEmpty() &&
        QRegularExpression(QStringLiteral("^[a-z][a-z0-9_-]{0,31}$")).match(QString::fromLatin1(platform)).hasMatch())
        qputenv("QT_QPA_PLATFORM", platform);
}

bool onChosenPlatform()
{
    const QByteArray platform = chosenPlatform();
    const QString running = QGuiApplication::platformName();
    // Compares with the variable as it was given, even if choosePlatform() passed it over. A value
    // such as "offscreen:x" fails the pattern at its colon, Qt starts on another platform, and the
    // mismatch makes the test main return 1.
    if (!platform.isEmpty() && running != QString::fromLatin1(platform)) {
        std::fprintf(stderr, "zirvo test: ZIRVO_TEST_PLATFORM asks for another platform than %s\n",
                     qPrintable(running));
        return false;
    }
    std::fprintf(stderr, "zirvo test: on platform %s\n", qPrintable(running));
    return true;
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    // A failure of the test that pressed it, not an abort of the whole program in QTest.
    if (!target) {
        // Records the failure and returns here; the calling test function goes on with its next
        // statement.
        QTest::qFail("no window is active to take the key", __FILE__, __LINE__);
        return;
    }
    QTest::keyClick(target, key, modifiers);
}

QString frequencyTag(const QString &frequency)
{
    return QStringLiteral("The calculations will only be displayed every ") + frequency +
           QStringLiteral(" calculations. ");
}

QRect wrappedTextNeeds(const QLabel *label)
{
    // The height of 100000 leaves room for any number of wrapped lines, so the label's width alone
    // decides the wrapping.
    return QFontMetrics(label->font())
        .boundingRect(QRect(0, 0, label->width(), 100000), int(label->alignment()) | Qt::TextWordWrap, label->text());
}

void loadThroughFile(Window1 *w, const QString &path, qint64 tier, const QString &pi)
{
    SavedCalculation calc;
    calc.pi = pi;
    calc.tier = tier;
    calc.caption = QStringLiteral("0:00:00:07");
    calc.seconds = QStringLiteral("07");
    calc.minutes = calc.hours = QStringLiteral("00");
    calc.days = QStringLiteral("0");
    QString error;
    QVERIFY2(writeSavedCalculationFile(path, calc, &error), qPrintable(error));
    // A busy machine may take longer than the window waits: then the file comes in later.
    auto late = std::make_shared<std::optional<Result>>();
    Result outcome = w->loadSavedCalculation(FilePath::fromText(path), [late](const Result &in) { *late = in; });
    if (outcome.isPending()) {
        QTRY_VERIFY_WITH_TIMEOUT(late->has_value(), 10000);
        outcome = **late;
    }
    QVERIFY2(outcome.isDone(), qPrintable(outcome.reason));
}

} // namespace zirvo::test

namespace zirvo::test {

void runsLast()
{
    setFastLoopPath(FastLoopPath::Chain);
}

} // namespace zirvo::test
