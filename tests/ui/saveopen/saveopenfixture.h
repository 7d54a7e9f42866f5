// SPDX-License-Identifier: MIT
#pragma once
// The main window, its file dialogs answered in place of a person, and a folder of files: what
// the tests of saving and opening share. A test class derives from it besides QObject and calls
// setUp() and tearDown() around each test.
#include "support/controllerprobe.h"
#include "support/fakedialogs.h"
#include "support/files.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "engine/calculation.h"
#include "format/pifile.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace zirvo::test {

// Gives the save and open tests a main window, scripted dialog answers and a temporary folder,
// with one call for each way a user can save or open a file. A test queues what the dialogs should
// return, acts through saveBy(), openBy() or drop(), and compares snapshot() or the file's lines
// before and after. setUp() clears the script and takes a fresh window; tearDown() stops a running
// calculation, checks that each queued answer was used and empties the folder.
enum class SaveBy { Menu, Button, CtrlS };
// The first three go through the file dialog and use up a queued answer; Drop and Desktop hand the
// file over without one.
enum class OpenBy { Menu, Button, CtrlO, Drop, Desktop };

inline QList<QByteArray> fileLines(const QString &path)
{
    // A final newline makes split() return an empty last piece, which is dropped: "a\nb\n" gives
    // two lines. Only one is dropped, so a blank line at the end of the file still counts, and an
    // empty file gives an empty list.
    QList<QByteArray> lines = fileBytes(path).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The approximation after stepping the series from (pi, tier) up to the given tier.
inline QString seriesFrom(const QString &pi, qint64 tier, qint64 upTo)
{
    PiValue p = PiValue::fromText(pi);
    std::int64_t t = tier;
    while (t < upTo)
        seriesStep(t, p);
    // Steps may jump past the wanted tier, or it may lie below the start. From tier 21 up to 20
    // the loop does not run and the marker text comes back, which no approximation equals, so the
    // comparison fails with the reason in it.
    return t == upTo ? p.text() : QStringLiteral("<tier %1 not on the way>").arg(upTo);
}

class SaveOpenFixture {
public:
    // The dialogs are answered here for as long as the test object lives, which is its whole run.
    SaveOpenFixture() { programDialogs().install(&m_fake); }
    // The destructor's body runs before the members are destroyed, so the program lets go of
    // m_fake while it still exists.
    ~SaveOpenFixture() { programDialogs().install(nullptr); }
    SaveOpenFixture(const SaveOpenFixture &) = delete;
    SaveOpenFixture &operator=(const SaveOpenFixture &) = delete;

protected:
    void setUp();
    void tearDown();
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void saveBy(SaveBy how);
    void openBy(OpenBy how, const QString &file);
    bool drop(const QList<QUrl> &urls, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction,
              Qt::DropAction proposed = Qt::CopyAction, Qt::DropAction *taken = nullptr);
    QStringList snapshot() const;
    QString text(const char *name) const;
    void step(int times);

    FakeDialogs m_fake;
    QTemporaryDir m_dir;
    Window1 *m_w = nullptr;
};

inline void SaveOpenFixture::setUp()
{
    m_fake.calls.clear();
    m_fake.answers.clear();
    // No message is expected by default; a test that provokes one raises this itself.
    m_fake.messagesAllowed = 0;
    m_fake.whileOpen = nullptr;
    QVERIFY(m_dir.isValid());
    m_w = freshMainWindow();
}

inline void SaveOpenFixture::tearDown()
{
    // Pausing only asks the thread to stop, so the next check keeps the event loop running until
    // it has.
    if (m_w && Window1Probe::isRunning(*m_w))
        m_w->PushButton2_Action();
    if (m_w)
        QTRY_VERIFY(!ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning());
    // openBy() and the tests queue an answer for each dialog they expect, so one left over means
    // that its dialog never came up.
    QVERIFY2(m_fake.answers.isEmpty(), "a file dialog that was expected did not open");
    // The folder is removed and made again under the same path, so path() stays valid and the next
    // test starts with no files.
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
}

inline QString SaveOpenFixture::text(const char *name) const
{
    const QString n = QString::fromLatin1(name);
    // Labels are tried first; any other name is taken to be a line edit.
    if (auto *l = m_w->findChild<QLabel *>(n))
        return l->text();
    return control<QLineEdit>(m_w, n)->text();
}

inline void SaveOpenFixture::step(int times)
{
    // Steps are taken by direct calls, so their number is exact and does not depend on the timer.
    for (int i = 0; i < times; ++i)
        m_w->Timer1_Action();
}

// Everything of the window that opening either sets or must leave alone.
inline QStringList SaveOpenFixture::snapshot() const
{
    auto flag = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };
    // Each entry carries its name, so a failed comparison of two snapshots shows which part of the
    // window differs. Visibility of the busy arrows is asked relative to the window, so it does
    // not depend on the window itself being on screen.
    return {
        "ActualPi=" + Window1Probe::ActualPi(*m_w),
        "EditField1=" + text("EditField1"),
        "tier=" + QString::number(Window1Probe::tier(*m_w)),
        "StaticText7=" + text("StaticText7"),
        "StaticText10=" + text("StaticText10"),
        "StaticText12=" + text("StaticText12"),
        "clock=" + QStringList{Window1Probe::seconds(*m_w), Window1Probe::minutes(*m_w), Window1Probe::hours(*m_w),
                               Window1Probe::days(*m_w)}
                       .join('|'),
        "CalculationNum=" + QString::number(Window1Probe::CalculationNum(*m_w)),
        "oldnum=" + QString::number(Window1Probe::oldnum(*m_w)),
        "slider=" + QString::number(control<QSlider>(m_w, "Slider1")->value()),
        "fastest=" + flag(control<QCheckBox>(m_w, "CheckBox1")->isChecked()),
        "EditField2=" + text("EditField2"),
        "Calculate enabled=" + flag(control<QPushButton>(m_w, "PushButton1")->isEnabled()),
        "Pause enabled=" + flag(control<QPushButton>(m_w, "PushButton2")->isEnabled()),
        "Timer1=" + flag(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive()),
        "Timer2=" + flag(ControllerProbe::clockTimer(Window1Probe::controller(*m_w))->isActive()),
        "busy=" + flag(control<QWidget>(m_w, "ChasingArrows1")->isVisibleTo(m_w)),
        "menu Calculate=" + flag(Window1Probe::menuItems(*m_w).CalculateCalculate->isVisible()),
        "menu Pause=" + flag(Window1Probe::menuItems(*m_w).CalculatePause->isVisible()),
    };
}

inline void SaveOpenFixture::saveBy(SaveBy how)
{
    // Unlike openBy(), this queues no answer: the test has to put the target path into
    // m_fake.answers beforehand.
    switch (how) {
    case SaveBy::Menu:
        Window1Probe::menuItems(*m_w).FileSaveAs->trigger();
        break;
    case SaveBy::Button:
        QTest::mouseClick(control<QPushButton>(m_w, "PushButton4"), Qt::LeftButton);
        break;
    case SaveBy::CtrlS:
        pressKey(Qt::Key_S, Qt::ControlModifier);
        break;
    }
}

inline void SaveOpenFixture::openBy(OpenBy how, const QString &file)
{
    switch (how) {
    case OpenBy::Menu:
        // Queued before the trigger, because the dialog asks for its answer while the trigger is
        // still being handled.
        m_fake.answers << file;
        Window1Probe::menuItems(*m_w).FileOpen->trigger();
        break;
    case OpenBy::Button:
        m_fake.answers << file;
        QTest::mouseClick(control<QPushButton>(m_w, "PushButton5"), Qt::LeftButton);
        break;
    case OpenBy::CtrlO:
        m_fake.answers << file;
        pressKey(Qt::Key_O, Qt::ControlModifier);
        break;
    case OpenBy::Drop:
        QVERIFY(drop({QUrl::fromLocalFile(file)}));
        break;
    case OpenBy::Desktop:
        App::instance()->OpenDocument(FilePath::fromText(file));
        break;
    }
}

inline bool SaveOpenFixture::drop(const QList<QUrl> &urls, Qt::DropActions actions, Qt::DropAction proposed,
                                  Qt::DropAction *taken)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(150, 150);
    // A drop is played as two events, as a window system would send them: if the window refuses
    // the enter, no drop follows and *taken is left untouched.
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(proposed);
    QCoreApplication::sendEvent(m_w, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop is a new event that knows nothing of the enter, so the proposed action is set
    // again; the window may change it, and *taken reports what it settled on.
    dropped.setDropAction(proposed);
    QCoreApplication::sendEvent(m_w, &dropped);
    if (taken)
        *taken = dropped.dropAction();
    return dropped.isAccepted();
}

} // namespace zirvo::test
