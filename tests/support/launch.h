// SPDX-License-Identifier: MIT
#pragma once
// Later launches in tests: a SingleInstance claiming in a thread of its own, so that the first
// can answer it from the test's event loop; the process's environment set for one test, and a
// runtime folder of its own.

#include "app/singleinstance.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <utility>

namespace zirvo::test {

// A second launch at the given socket, as the given user (by default this process's), with the
// activation token the desktop gave it.
SingleInstance::Role launchElsewhere(const QString &name, const QList<FilePath> &documents,
                                     std::optional<uint> asUser = std::nullopt, const QByteArray &token = {});
// The same with paths written as text.
SingleInstance::Role launchElsewhere(const QString &name, const QStringList &documents,
                                     std::optional<uint> asUser = std::nullopt, const QByteArray &token = {});

// Sets environment variables (nullopt: unsets them) and puts them back when it goes.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;
    ~ScopedEnvironment();
    void set(const char *name, const std::optional<QByteArray> &value);

private:
    QList<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

// A folder of a test's own as the runtime folder, where launches put their socket, without the
// activation token this test's own launch may have had; both put back when it goes.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder()
    {
        m_env.set("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
        m_env.set("XDG_ACTIVATION_TOKEN", std::nullopt);
    }
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    ScopedEnvironment m_env;
};

} // namespace zirvo::test
