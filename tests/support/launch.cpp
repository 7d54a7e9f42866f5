// SPDX-License-Identifier: MIT
#include "support/launch.h"

#include "support/files.h"

#include <QTest>
#include <QThread>

#include <memory>

namespace zirvo::test {

// Runs a second claim in a worker thread while the caller's event loop keeps turning, and undoes
// environment changes from a list of earlier values.
SingleInstance::Role launchElsewhere(const QString &name, const QList<FilePath> &documents, std::optional<uint> asUser,
                                     const QByteArray &token)
{
    SingleInstance::Role role = SingleInstance::Role::Primary;
    // The lambda uses role and the arguments by reference, so this function must not return before
    // the thread finishes; a timeout therefore aborts.
    std::unique_ptr<QThread> t(QThread::create([&] {
        SingleInstance second(name);
        if (asUser)
            second.setUserId(*asUser);
        role = second.claim(documents, token);
    }));
    t->start();
    // Generous: it only shows that the launch is not stuck.
    if (!QTest::qWaitFor([&] { return t->isFinished(); }, 15000))
        qFatal("the second launch did not finish");
    return role;
}

SingleInstance::Role launchElsewhere(const QString &name, const QStringList &documents, std::optional<uint> asUser,
                                     const QByteArray &token)
{
    return launchElsewhere(name, filePaths(documents), asUser, token);
}

ScopedEnvironment::~ScopedEnvironment()
{
    // Newest first: a variable set from A to B to C was saved as A, then B, so undoing ends at A.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->second)
            qputenv(it->first, *it->second);
        else
            qunsetenv(it->first);
    }
}

void ScopedEnvironment::set(const char *name, const std::optional<QByteArray> &value)
{
    // Only the name's pointer is kept, so it must outlive this object; nullopt tells unset from
    // empty.
    m_saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt});
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

} // namespace zirvo::test
