#pragma once
// The main window: its thirty controls and the handlers of its controls and menu items. The run
// logic (the calculation, its thread and timers, the clock) is the controller's; the handlers call
// it and show what it holds. The handlers of each area live in their own file:
//   src/ui/window1.cpp                   construction, opening and closing, the display, menu accessors
//   src/ui/window1_runcommands.cpp       Calculate, Pause, Start Over, the paced step, the clock
//   src/ui/window1_speed.cpp             the slider, Faster, Slower, fastest mode
//   src/ui/window1_displayfrequency.cpp  the display-frequency field and its arrows
//   src/ui/window1_optionspanel.cpp      folding the options
//   src/ui/window1_save.cpp, window1_open.cpp  Save and the ways of opening
//   src/ui/convergencewindow.cpp         the Convergence command

#include "control/controller.h"
#include "core/clock.h"

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <stdexcept>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QSlider;

namespace zirvo {

class ChasingArrows;
class ConvergenceWindow;
class Dialogs;
class DisclosureTriangle;
class FilePath;
class LittleArrows;
struct ReadOutcome;
struct SavedCalculation;

class Window1 : public QMainWindow {
    Q_OBJECT
public:
    // The window asks with `dialogs` when saving and opening; it does not own them.
    explicit Window1(Dialogs &dialogs, QWidget *parent = nullptr);
    ~Window1() override;

    // The content area, without the menu bar.
    static constexpr int kWidth = 300;
    static constexpr int kHeightShown = 313;
    static constexpr int kHeightHidden = 226;
    // The longest line of a saved calculation that the window takes, in UTF-16 units, and what
    // EditField1 holds. Saved lines are under a hundred; past a few thousand characters of mixed
    // scripts, laying out a caption or the field takes a visible pause at every repaint.
    static constexpr int kLongestLine = 4096;

    // A control by its name; throws std::runtime_error when there is none.
    template <typename T = QWidget> T *control(const QString &name) const
    {
        T *c = findChild<T *>(name);
        if (!c)
            throw std::runtime_error("no control named " + name.toStdString());
        return c;
    }
    QWidget *content() const { return m_content; }
    int contentHeight() const;
    void setContentHeight(int height);

    // The run logic: the calculation state, the thread, Timer1, Timer2 and the clock.
    Controller &controller() { return *m_controller; }
    const Controller &controller() const { return *m_controller; }

    // The calculation state, as the controller holds it.
    qint64 tier() const;
    QString ActualPi() const;
    qint64 CalculationNum() const;
    int oldnum() const { return m_controller->oldnum(); }
    const ClockFields &clock() const { return m_controller->clock(); }
    QString seconds() const { return clock().seconds; }
    QString minutes() const { return clock().minutes; }
    QString hours() const { return clock().hours; }
    QString days() const { return clock().days; }
    bool isRunning() const; // the run state: the Pause button is enabled

    // Clock
    // Puts clock fields and an elapsed-time caption in place as they are, unchecked: the next
    // firing of Timer2 counts on from the fields and rebuilds the caption from them.
    void setClock(const ClockFields &fields, const QString &caption);

    // Menu items by name, from the shared menu bar.
    QAction *menuItem(const QString &name) const;
    QAction *FileMenu() const { return menuItem(QStringLiteral("FileMenu")); }
    QAction *FileOpen() const { return menuItem(QStringLiteral("FileOpen")); }
    QAction *UntitledMenu3() const { return menuItem(QStringLiteral("UntitledMenu3")); }
    QAction *FileClose() const { return menuItem(QStringLiteral("FileClose")); }
    QAction *FileSaveAs() const { return menuItem(QStringLiteral("FileSaveAs")); }
    QAction *FileQuit() const { return menuItem(QStringLiteral("FileQuit")); }
    QAction *EditMenu() const { return menuItem(QStringLiteral("EditMenu")); }
    QAction *EditCopy() const { return menuItem(QStringLiteral("EditCopy")); }
    QAction *CalculateMenu() const { return menuItem(QStringLiteral("CalculateMenu")); }
    QAction *CalculateCalculate() const { return menuItem(QStringLiteral("CalculateCalculate")); }
    QAction *CalculatePause() const { return menuItem(QStringLiteral("CalculatePause")); }
    QAction *UntitledMenu2() const { return menuItem(QStringLiteral("UntitledMenu2")); }
    QAction *CalculateStartOver() const { return menuItem(QStringLiteral("CalculateStartOver")); }
    QAction *UntitledMenu1() const { return menuItem(QStringLiteral("UntitledMenu1")); }
    QAction *CalculateSpeed() const { return menuItem(QStringLiteral("CalculateSpeed")); }
    QAction *SpeedFastest() const { return menuItem(QStringLiteral("SpeedFastest")); }
    QAction *UntitledMenu0() const { return menuItem(QStringLiteral("UntitledMenu0")); }
    QAction *SpeedFaster() const { return menuItem(QStringLiteral("SpeedFaster")); }
    QAction *SpeedSlower() const { return menuItem(QStringLiteral("SpeedSlower")); }
    QAction *HelpMenu() const { return menuItem(QStringLiteral("HelpMenu")); }
    QAction *HelpZirvoHelp() const { return menuItem(QStringLiteral("HelpZirvoHelp")); }
    QAction *AppleAboutZirvo() const { return menuItem(QStringLiteral("AppleAboutZirvo")); }
    QAction *AppleShowOptions() const { return menuItem(QStringLiteral("AppleShowOptions")); }
    QAction *AppleHideOptions() const { return menuItem(QStringLiteral("AppleHideOptions")); }
    QAction *UntitledMenu4() const { return menuItem(QStringLiteral("UntitledMenu4")); }
    QAction *CalculateConvergence() const { return menuItem(QStringLiteral("CalculateConvergence")); }

    // Opening: the initial calculation state and menu items. Run once, by App, after construction.
    void Open();

    // Shows on screen what the state holds for EditField1 and the two term captions, then says so
    // (displayRefreshed).
    void syncDisplay();

    // Saved calculations
    // The dialogs and message boxes of saving and opening.
    Dialogs &dialogs() const { return m_dialogs; }
    // The load procedure on a file: false, with the reason, when it cannot be read; the window
    // is then unchanged. A file that does not come in at once (a slow or stuck file system) is
    // read on while the window answers: false with no reason, and the window loads it or says
    // why not when it comes, unless another file was loaded meanwhile.
    bool loadSavedCalculation(const FilePath &path, QString *error);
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
    // Raised after Start Over or a load has replaced the calculation, so what follows its
    // progress starts over.
    void calculationReset();
    // The calculation started or stopped running (the Pause button is enabled or not).
    void runningChanged(bool running);
    // EditField1 and the term captions show the state as it is now.
    void displayRefreshed();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // Saved calculations
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void Layout();
    void CreateControls();
    void wireHandlers();
    void describeForScreenReaders();
    // The colours of the controls on the window's white, from the desktop's palette.
    void showColours();
    void Close();

    // Shared steps of the run commands and the options panel.
    void calculate();
    void pause();
    void startOver();
    // The run state on the buttons, the busy arrows and the Calculate menu.
    void showRunState();
    void applyLayout(bool shown);
    // The help tag of the display-frequency controls.
    static QString frequencyTag(const QString &frequency);

    // Saved calculations
    void save(bool shownApproximation);
    void openByDialog();
    void load(const SavedCalculation &calc);
    bool loadRead(const ReadOutcome &read, QString *error);
    // Whether the window can show every line it keeps; false, with the reason, when one is longer
    // than kLongestLine.
    static bool fitsWindow(const SavedCalculation &calc, QString *error);
    Dialogs &m_dialogs;

    QPointer<ConvergenceWindow> m_convergence; // the open one, if any

    Controller *m_controller = nullptr;
    bool m_closed = false;
    std::uint64_t m_loads = 0; // files loaded so far: a late one does not replace a later one

    QWidget *m_content = nullptr;
    DisclosureTriangle *m_triangle = nullptr;
    QLabel *m_title = nullptr;            // StaticText1
    QLineEdit *m_approximation = nullptr; // EditField1
    QLabel *m_piLabel = nullptr;          // StaticText3
    QPushButton *m_calculate = nullptr;   // PushButton1
    QPushButton *m_pause = nullptr;       // PushButton2
    QPushButton *m_startOver = nullptr;   // PushButton3
    QFrame *m_separator = nullptr;        // Separator1
    ChasingArrows *m_busy = nullptr;      // ChasingArrows1
    QPushButton *m_save = nullptr;        // PushButton4
    QPushButton *m_open = nullptr;        // PushButton5
    QLabel *m_lastTerm = nullptr;         // StaticText7
    QLabel *m_accuracyLabel = nullptr;    // StaticText8
    QLabel *m_timeLabel = nullptr;        // StaticText9
    QLabel *m_elapsed = nullptr;          // StaticText10
    QLabel *m_calculationLabel = nullptr; // StaticText11
    QLabel *m_termCount = nullptr;        // StaticText12
    QGroupBox *m_options = nullptr;       // GroupBox1
    QSlider *m_slider = nullptr;          // Slider1
    QLabel *m_fast = nullptr;             // StaticText5
    QLabel *m_slow = nullptr;             // StaticText6
    QCheckBox *m_fastest = nullptr;       // CheckBox1
    QLabel *m_displayEvery = nullptr;     // StaticText4
    QLineEdit *m_frequency = nullptr;     // EditField2
    LittleArrows *m_arrows = nullptr;     // LittleArrows1
    QLabel *m_calculations = nullptr;     // StaticText13
    QLabel *m_optionsFolded = nullptr;    // StaticText14

    // What the display shows, so that it is written only when the state has changed.
    std::uint64_t m_shownOnScreen = 0;
    qint64 m_tierOnScreen = 1;
};

} // namespace zirvo
