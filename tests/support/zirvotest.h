#pragma once
// What the window tests share: the real application object set up as start-up does, and a fresh,
// opened, active main window per test.

#include "app/app.h"
#include "ui/window1.h"

#include <QTest>

namespace zirvo::test {

// Start-up's steps 3 to 5 on the test's application object.
void setUpApplication(App &app);

// Closes any main window and opens a new one, shown and active, as start-up does.
Window1 *freshMainWindow();

// Sends a key to whatever has the focus, as a person's key press reaches it.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace zirvo::test

// A test main that runs the test object with the program's own application object.
#define ZIRVO_TEST_MAIN(TestObject)                                   \
    int main(int argc, char **argv)                                   \
    {                                                                 \
        zirvo::App app(argc, argv);                                   \
        zirvo::test::setUpApplication(app);                           \
        QTEST_SET_MAIN_SOURCE_PATH                                    \
        TestObject tc;                                                \
        return QTest::qExec(&tc, argc, argv);                         \
    }
