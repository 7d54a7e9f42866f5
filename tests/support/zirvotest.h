#pragma once
// What the window tests share: the real application object set up as start-up does, and a fresh,
// opened, active main window per test.

#include "app/app.h"
#include "support/fakedialogs.h"
#include "ui/window1.h"

#include <QRect>
#include <QString>
#include <QTest>

class QLabel;

namespace zirvo::test {

// Closes any main window and opens a new one, shown and active, as start-up does.
Window1 *freshMainWindow();

// Sends a key to whatever has the focus, as a person's key press reaches it.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The help tag of the display-frequency controls while that is the frequency.
QString frequencyTag(const QString &frequency);

// The rectangle that a word-wrapped label's text needs at the label's width.
QRect wrappedTextNeeds(const QLabel *label);

} // namespace zirvo::test

// A test main that runs the test object with the program's own application object, given
// ProgramDialogs, after `prepare`.
#define ZIRVO_TEST_MAIN_WITH(TestObject, prepare)                                                                      \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        zirvo::test::ProgramDialogs dialogs;                                                                           \
        zirvo::App app(argc, argv, &dialogs);                                                                          \
        prepare;                                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        TestObject tc;                                                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

// Set up as start-up does.
#define ZIRVO_TEST_MAIN(TestObject) ZIRVO_TEST_MAIN_WITH(TestObject, app.setUp())
// As the application object is before start-up: no menu bar yet, no main window.
#define ZIRVO_BARE_TEST_MAIN(TestObject) ZIRVO_TEST_MAIN_WITH(TestObject, (void)app)
