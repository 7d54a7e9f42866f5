// SPDX-License-Identifier: MIT
#pragma once
// What the window tests share: the real application object set up as start-up does, and a fresh,
// opened, active main window per test.

#include "app/app.h"
#include "format/background.h"
#include "support/fakedialogs.h"
#include "support/lookup.h"
#include "ui/mainwindow/window1.h"

#include <QRect>
#include <QString>
#include <QTest>
#include <QTranslator>

#include <memory>

class QLabel;

namespace zirvo::test {

// Closes any main window and opens a new one, shown and active, as start-up does.
Window1 *freshMainWindow();
// A saved calculation of that value and tier (seven seconds on the clock) written to path and
// opened in the window, as every way of opening ends; fails the running test when it cannot.
void loadThroughFile(Window1 *w, const QString &path, qint64 tier, const QString &pi);

// Waits until the window is the active one. Where the desktop, not the program, decides which
// window is active (Wayland: a client cannot activate itself, and a compositor without a seat
// activates nothing), the test stands in for the desktop once the window is shown on screen: there
// it checks what follows from the activation, not that the program's request was granted.
bool waitForActive(QWidget *w);

// Whether the program's own activation requests decide which window is active.
bool programActivatesWindows();

// Whether the clipboard keeps what is copied. A Wayland compositor's clipboard belongs to a seat,
// and one without a seat (weston's headless backend) keeps nothing: there a check of what was
// copied cannot run, and the test skips it saying why (scripts/wayland-tests fails on any skip it
// does not list). Elsewhere this is true without looking, so the check runs and fails when
// copying does.
bool clipboardKeepsText();

// ZIRVO_TEST_PLATFORM names a platform plugin to run the window tests on instead of the offscreen
// one the suite sets: choosePlatform() asks Qt for it before the application object exists, and
// onChosenPlatform() says whether the test runs there, printing the platform it runs on.
void choosePlatform();
bool onChosenPlatform();

// Sends a key to whatever has the focus, as a person's key press reaches it.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The help tag of the display-frequency controls while that is the frequency.
QString frequencyTag(const QString &frequency);

// The rectangle that a word-wrapped label's text needs at the label's width.
QRect wrappedTextNeeds(const QLabel *label);

} // namespace zirvo::test

// Skips the rest of the test function where the clipboard keeps nothing.
#define ZIRVO_REQUIRE_CLIPBOARD()                                                                                      \
    do {                                                                                                               \
        if (!zirvo::test::clipboardKeepsText())                                                                        \
            QSKIP("the clipboard keeps nothing: a Wayland compositor without a seat");                                 \
    } while (false)

// A test main that runs the test object with the program's own application object, given
// ProgramDialogs, after `prepare`.
namespace zirvo::test {
// The program's translation into a language, installed while this holds it.
class ProgramTranslation {
public:
    ProgramTranslation() = default;
    ProgramTranslation(const ProgramTranslation &) = delete;
    ProgramTranslation &operator=(const ProgramTranslation &) = delete;
    ~ProgramTranslation() { reset(); }
    // zirvo_<language>.qm from that folder; false when it does not load.
    bool install(const QString &language, const QString &folder)
    {
        reset();
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(QStringLiteral("zirvo_") + language, folder))
            return false;
        QCoreApplication::installTranslator(translator.get());
        m_translator = std::move(translator);
        return true;
    }
    void reset()
    {
        if (m_translator)
            QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }

private:
    std::unique_ptr<QTranslator> m_translator;
};
} // namespace zirvo::test

namespace zirvo::test {
// The window tests watch fastest runs that go on while they act: fastest mode goes term by term
// in them, as on a state the jump does not take, since the jump ends a fresh run within a tenth
// of a second. A test of the run's end asks for the jump (support/calculationloop.h, TheJump).
void runsLast();
} // namespace zirvo::test

// Every test program waits for its saves and exports as if they were written on the main thread,
// so that a test of what they write reads the file at once; the tests of the window going on
// while a file system takes its time (ui/test_slowfilesystems.cpp) put the real wait back.

#define ZIRVO_TEST_MAIN_WITH(TestObject, prepare)                                                                      \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        zirvo::test::choosePlatform();                                                                                 \
        zirvo::test::ProgramDialogs dialogs;                                                                           \
        zirvo::App app(argc, argv, &dialogs);                                                                          \
        if (!zirvo::test::onChosenPlatform())                                                                          \
            return 1;                                                                                                  \
        prepare;                                                                                                       \
        zirvo::setWriteWaitForTests(std::chrono::seconds(30));                                                         \
        zirvo::test::runsLast();                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        TestObject tc;                                                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

// Set up as start-up does.
#define ZIRVO_TEST_MAIN(TestObject) ZIRVO_TEST_MAIN_WITH(TestObject, app.setUp())
// As the application object is before start-up: no menu bar yet, no main window.
#define ZIRVO_BARE_TEST_MAIN(TestObject) ZIRVO_TEST_MAIN_WITH(TestObject, (void)app)
