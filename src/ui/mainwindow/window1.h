// SPDX-License-Identifier: MIT
#pragma once
// The main window: its thirty controls and the handlers of its controls and menu items. The run
// logic (the calculation, its thread and timers, the clock) is the controller's; the handlers call
// it and show what it holds. The handlers of each area live in their own file here:
//   window1.cpp                   construction, opening and closing, the display
//   window1_runcommands.cpp       Calculate, Pause, Start Over, the paced step, the clock
//   window1_speed.cpp             the slider, Faster, Slower, fastest mode
//   window1_displayfrequency.cpp  the display-frequency field and its arrows
//   window1_optionspanel.cpp      folding the options
//   window1_save.cpp, window1_open.cpp  Save and the ways of opening
//   window1_convergence.cpp       the Convergence command

#include "control/controller.h"
#include "format/boundedread.h"
#include "ui/mainwindow/menubar1.h"
#include "ui/mainwindow/window1controls.h"

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>

class QLabel;
class QMimeData;

namespace zirvo {

class ConvergenceWindow;
class Dialogs;
class FilePath;
class Window1Probe;
struct SavedCalculation;

class Window1 : public QMainWindow {
    Q_OBJECT
public:
    // The window asks with `dialogs` when saving and opening, and shows the menus of `menus`; it
    // owns neither.
    Window1(Dialogs &dialogs, const MenuBar1 &menus, QWidget *parent = nullptr);
    ~Window1() override;

    // The content area, without the menu bar.
    static constexpr int kWidth = 300;
    static constexpr int kHeightShown = 313;
    static constexpr int kHeightHidden = 226;
    // The longest line of a saved calculation that the window takes, in UTF-16 units, and what
    // EditField1 holds. Saved lines are under a hundred; past a few thousand characters of mixed
    // scripts, laying out a caption or the field takes a visible pause at every repaint.
    static constexpr int kLongestLine = 4096;

    void setContentHeight(int height);

    // Opening: the initial calculation state and menu items. Run once, by App, after construction.
    void Open();

    // Shows on screen what the state holds for EditField1 and the two term captions.
    void syncDisplay();

    // Saved calculations
    // The dialogs and message boxes of saving and opening.
    Dialogs &dialogs() const { return m_dialogs; }
    // The load procedure on a file: done when it is loaded; failed, with the reason, when it
    // cannot be read (the window is then unchanged). A file that does not come in at once (a slow
    // or stuck file system) is read on while the window answers: pending, and the window loads it
    // when it comes, unless another file was loaded meanwhile (then it is dropped, and counts as
    // done). `late` hears the outcome then; without one, the window says itself why it failed.
    // The window waits for the file up to `quick` before it goes on.
    Result loadSavedCalculation(const FilePath &path, std::function<void(const Result &)> late = {},
                                std::chrono::milliseconds quick = kQuickRead);
    // The same, telling the user when it fails; later means once the current event has returned.
    enum class MessageTiming { Now, Later };
    void openSavedCalculation(const FilePath &path, MessageTiming timing = MessageTiming::Now);
    // A drop: the first dragged item's local .pi file is loaded.
    void DropObject(const QMimeData *data);

    // The open Convergence window of this window's calculation, or a new one when none is open.
    // Showing it is the caller's step.
    ConvergenceWindow *convergenceWindow();

public slots:
    // Run commands
    void PushButton1_Action();
    bool CalculateCalculate_Action();
    void PushButton2_Action();
    bool CalculatePause_Action();
    void PushButton3_Action();
    bool CalculateStartOver_Action();
    void Timer1_Action();
    void Timer2_Action();

    // Speed and fastest mode
    void Slider1_ValueChanged();
    bool SpeedFaster_Action();
    bool SpeedSlower_Action();
    void CheckBox1_Action();
    bool SpeedFastest_Action();

    // Display frequency
    void EditField2_TextChange();
    void LittleArrows1_Up();
    void LittleArrows1_Down();

    // Options panel
    void DisclosureTriangle1_Action();
    bool AppleShowOptions_Action();
    bool AppleHideOptions_Action();

    // Saved calculations
    bool FileSaveAs_Action();
    void PushButton4_Action();
    bool FileOpen_Action();
    void PushButton5_Action();

    // Convergence
    bool CalculateConvergence_Action();

signals:
    // Raised once when the window closes, by its close box, File > Close or Quit.
    void closed();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // Saved calculations
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend class Window1Probe;

    void Layout(const MenuBar1 &menus);
    void CreateControls();
    void wireHandlers();
    void describeForScreenReaders();
    // The colours of the controls on the window's white, from the desktop's palette.
    void showColours();
    void Close();

    // What a command left: the run state, fastest mode and the display.
    void showSnapshot(const Controller::Snapshot &s);
    // The run state on the buttons, the busy arrows and the Calculate menu.
    void showRunState(bool running);
    // Fastest mode leaves the speed and the display frequency to the thread: their controls are
    // disabled while it is on.
    void showFastest(bool on);
    // EditField1 and the two term captions, written where they changed.
    void showDisplay(const Controller::Snapshot &s);
    // Why the last run stopped by itself, below the window while it holds, worded for the value it
    // stopped at; nothing otherwise.
    void showRunEnd(RunEnd ended, double value);
    // A display frequency the controller put in place, in EditField2 and its help tags.
    void showFrequency(int frequency);
    void showFrequencyTag();
    void applyLayout(bool shown);
    // The help tag of the display-frequency controls.
    static QString frequencyTag(const QString &frequency);

    // Saved calculations
    void save(bool shownApproximation);
    void openByDialog();
    void load(const SavedCalculation &calc);
    Result loadRead(const ReadOutcome &read);
    // Whether the window can show every line it keeps; false, with the reason, when one is longer
    // than kLongestLine.
    static bool fitsWindow(const SavedCalculation &calc, QString *error);
    Dialogs &m_dialogs;
    const MenuBar1::Items &m_menu;

    QPointer<ConvergenceWindow> m_convergence; // the open one, if any

    Controller *m_controller = nullptr;
    bool m_closed = false;
    bool m_closeWhenWritten = false; // asked to close while a write was under way
    std::uint64_t m_loads = 0;       // files loaded so far: a late one does not replace a later one

    QWidget *m_content = nullptr;
    Window1Controls m_ui;

    QLabel *m_runEnd = nullptr; // in the status bar, made when a run first ends by itself

    // What the display shows, so that it is written only when the state has changed.
    std::uint64_t m_shownOnScreen = 0;
    qint64 m_tierOnScreen = kFirstTier;
};

} // namespace zirvo
