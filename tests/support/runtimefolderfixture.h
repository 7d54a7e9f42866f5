// SPDX-License-Identifier: MIT
#pragma once
// The main window, its dialogs answered in place of a person, and a runtime folder of each test's
// own, where later launches put their socket, that holds its documents too: what the tests of
// documents reaching the running program share. A test class derives from it besides QObject and
// calls setUp() and tearDown() around each test.

#include "support/fakedialogs.h"
#include "support/launch.h"
#include "support/zirvotest.h"

#include <QTest>

#include <memory>

namespace zirvo::test {

class RuntimeFolderFixture {
public:
    // The dialogs are answered here for as long as the test object lives, which is its whole run.
    RuntimeFolderFixture() { programDialogs().install(&m_fake); }
    ~RuntimeFolderFixture() { programDialogs().install(nullptr); }
    RuntimeFolderFixture(const RuntimeFolderFixture &) = delete;
    RuntimeFolderFixture &operator=(const RuntimeFolderFixture &) = delete;

protected:
    void setUp()
    {
        m_fake.calls.clear();
        m_fake.messagesAllowed = 0;
        m_runtime = std::make_unique<PrivateRuntimeFolder>();
        QVERIFY(m_runtime->isValid());
        m_w = freshMainWindow();
    }
    void tearDown() { m_runtime.reset(); }

    FakeDialogs m_fake;
    std::unique_ptr<PrivateRuntimeFolder> m_runtime;
    Window1 *m_w = nullptr;
};

} // namespace zirvo::test
