// SPDX-License-Identifier: MIT
#pragma once
// The main window's controls, one row each: what each one is, where it sits, its design font
// size and help tag, and whether it moves when the options panel folds. The rows are in the
// order the controls are made, which is the order they stack and are read in. Made, they are
// the typed members of Window1Controls; their objectNames are the rows' names.

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;

namespace zirvo {

class ChasingArrows;
class DisclosureTriangle;
class LittleArrows;

// The controls as the table makes them, under the names the window's code gives them.
struct Window1Controls {
    DisclosureTriangle *triangle = nullptr; // DisclosureTriangle1
    QLabel *title = nullptr;                // StaticText1
    QLineEdit *approximation = nullptr;     // EditField1
    QLabel *piLabel = nullptr;              // StaticText3
    QPushButton *calculate = nullptr;       // PushButton1
    QPushButton *pause = nullptr;           // PushButton2
    QPushButton *startOver = nullptr;       // PushButton3
    QFrame *separator = nullptr;            // Separator1
    ChasingArrows *busy = nullptr;          // ChasingArrows1
    QPushButton *save = nullptr;            // PushButton4
    QPushButton *open = nullptr;            // PushButton5
    QLabel *lastTerm = nullptr;             // StaticText7
    QLabel *accuracyLabel = nullptr;        // StaticText8
    QLabel *timeLabel = nullptr;            // StaticText9
    QLabel *elapsed = nullptr;              // StaticText10
    QLabel *calculationLabel = nullptr;     // StaticText11
    QLabel *termCount = nullptr;            // StaticText12
    QGroupBox *options = nullptr;           // GroupBox1
    QSlider *slider = nullptr;              // Slider1
    QLabel *fast = nullptr;                 // StaticText5
    QLabel *slow = nullptr;                 // StaticText6
    QCheckBox *fastest = nullptr;           // CheckBox1
    QLabel *displayEvery = nullptr;         // StaticText4
    QLineEdit *frequency = nullptr;         // EditField2
    LittleArrows *arrows = nullptr;         // LittleArrows1
    QLabel *calculations = nullptr;         // StaticText13
    QLabel *optionsFolded = nullptr;        // StaticText14
};

struct Window1Control {
    // Up to three lines, each translated on its own in Window1's context and joined by line
    // feeds; `arg`, when given, fills the text's %1.
    struct Tag {
        const char *lines[3];
        const char *arg;
    };

    // The control's member of Window1Controls: `create` makes it there as the member's class,
    // `in` finds it there again once it is made.
    struct Member {
        QWidget *(*create)(QWidget *parent, Window1Controls &made);
        QWidget *(*in)(const Window1Controls &made);
    };

    const char *name; // the object name
    Member member;    // where it is kept, and so its class
    QRect rect;       // in the content area, for the options group's children too
    bool inOptions;   // a child of the options group, hidden with it
    int points;       // the design font size; 0 keeps the style's font
    Tag tag;          // no lines: no help tag
    bool belowPanel;  // below the options panel: moves up when it folds
};

// The group the options live in; its row comes before its children's.
inline constexpr char kOptionsGroup[] = "GroupBox1";
// The label that stands in for the group while it is folded.
inline constexpr char kOptionsFolded[] = "StaticText14";
// The display-frequency field, whose help tag names the frequency it holds.
inline constexpr char kFrequencyField[] = "EditField2";
// The display-frequency field's first text; its help tags name it.
inline constexpr char kInitialFrequency[] = "2";
// The term captions' design size, which their numbers shrink from when they do not fit.
inline constexpr int kTermPoints = 9;

const std::vector<Window1Control> &window1Controls();
// Makes the table's controls in the content area, a group's children in the group: named, placed,
// in their design fonts, with their help tags.
Window1Controls createWindow1Controls(QWidget *content);
// The row of the control named `name`; throws std::out_of_range when there is none.
const Window1Control &window1Control(const char *name);

// The control's help tag in the current language; empty when it has none. A tag with a number in
// it shows `arg` there when given, else the table's.
QString helpTag(const Window1Control &control, const std::optional<QString> &arg = std::nullopt);

} // namespace zirvo
