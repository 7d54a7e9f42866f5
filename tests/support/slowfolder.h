// SPDX-License-Identifier: MIT
#pragma once
// A folder on a file system the test controls (support/slowfs.py over FUSE): slow/ takes seconds
// for each write, held/ does not answer while the test holds it, full/ has no room. Mounting
// fails the test where FUSE cannot be had; it never skips.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <sys/prctl.h>

#ifndef ZIRVO_SLOWFS
#error "ZIRVO_SLOWFS names support/slowfs.py"
#endif

namespace zirvo::test {

class SlowFolder {
public:
    SlowFolder() = default;
    SlowFolder(const SlowFolder &) = delete;
    SlowFolder &operator=(const SlowFolder &) = delete;
    ~SlowFolder() { unmount(); }

    // Mounts it, each write under slow/ taking that long. False, with the reason in why(),
    // when it cannot be mounted.
    bool mount(double writeSeconds)
    {
        if (!m_dir.isValid())
            return failed(QStringLiteral("no temporary folder"));
        for (const char *sub : {"backing", "mount", "control"})
            QDir(m_dir.path()).mkdir(QLatin1String(sub));
        // Debian's FUSE binding is for Debian's own Python.
        m_fs.setProgram(QStringLiteral("/usr/bin/python3"));
        m_fs.setArguments({QStringLiteral(ZIRVO_SLOWFS), where("backing"), where("mount"), where("control"),
                           QStringLiteral("--write-delay"), QString::number(writeSeconds)});
        // Unmounted when the test program ends in any way, a crash too.
        m_fs.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_fs.start();
        if (!m_fs.waitForStarted(10000))
            return failed(QStringLiteral("/usr/bin/python3 did not start: ") + m_fs.errorString());
        const bool mounted =
            QTest::qWaitFor([this] { return isMounted() || m_fs.state() == QProcess::NotRunning; }, 20000);
        if (!mounted || !isMounted())
            return failed(QStringLiteral("FUSE folder not mounted (fuse3 and python3-fusepy, /dev/fuse): ") +
                          QString::fromLocal8Bit(m_fs.readAllStandardError()));
        return true;
    }
    const QString &why() const { return m_why; }

    // A name under the mounted folder, and the same file in the folder it passes through to.
    QString path(const QString &name) const { return where("mount") + u'/' + name; }
    QString backing(const QString &name) const { return where("backing") + u'/' + name; }

    // held/ answers nothing until release(), or until atMost has gone by, so that a program that
    // waits for it cannot hang the test.
    void hold(std::chrono::milliseconds atMost)
    {
        release();
        QFile(where("control") + QStringLiteral("/hold")).open(QIODevice::WriteOnly);
        m_released = false;
        m_watch = std::thread([this, atMost] {
            std::unique_lock lock(m_mutex);
            m_cv.wait_for(lock, atMost, [this] { return m_released; });
            QFile::remove(where("control") + QStringLiteral("/hold"));
        });
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_cv.notify_all();
        if (m_watch.joinable())
            m_watch.join();
    }
    bool isHeld() const { return QFile::exists(where("control") + QStringLiteral("/hold")); }

    // What reached the file system, a line each: "open /held/x.pi", "write-begin /slow/x.pi", …
    QStringList events() const
    {
        QFile f(where("control") + QStringLiteral("/events"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    int count(const QString &event) const { return int(events().count(event)); }
    void clearEvents() { QFile(where("control") + QStringLiteral("/events")).resize(0); }

private:
    QString where(const char *sub) const { return m_dir.filePath(QLatin1String(sub)); }
    bool failed(const QString &why)
    {
        m_why = why;
        return false;
    }
    bool isMounted() const
    {
        QFile info(QStringLiteral("/proc/self/mountinfo"));
        if (!info.open(QIODevice::ReadOnly))
            return false;
        const QByteArray mountPoint = QFile::encodeName(where("mount"));
        for (const QByteArray &line : info.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() > 4 && fields[4] == mountPoint)
                return true;
        }
        return false;
    }
    void unmount()
    {
        release();
        if (m_fs.state() == QProcess::NotRunning)
            return;
        QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), where("mount")});
        if (!m_fs.waitForFinished(10000)) {
            m_fs.kill();
            m_fs.waitForFinished(5000);
        }
    }

    QTemporaryDir m_dir;
    QProcess m_fs;
    QString m_why;
    std::thread m_watch;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_released = true;
};

} // namespace zirvo::test
