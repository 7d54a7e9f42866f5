#pragma once
// The main window's controls, one row each: what each one is, where it sits, its design font
// size and help tag, and whether it moves when the options panel folds. The rows are in the
// order the controls are made, which is the order they stack and are read in.

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace zirvo {

struct Window1Control {
    // Up to three lines, each translated on its own in Window1's context and joined by line
    // feeds; `arg`, when given, fills the text's %1.
    struct Tag {
        const char *lines[3];
        const char *arg;
    };

    const char *name;                    // the object name
    QWidget *(*create)(QWidget *parent); // makes the control's class
    QRect rect;                          // in the content area, for the options group's children too
    bool inOptions;                      // a child of the options group, hidden with it
    int points;                          // the design font size; 0 keeps the style's font
    Tag tag;                             // no lines: no help tag
    bool belowPanel;                     // below the options panel: moves up when it folds
};

// The group the options live in; its row comes before its children's.
inline constexpr char kOptionsGroup[] = "GroupBox1";
// The label that stands in for the group while it is folded.
inline constexpr char kOptionsFolded[] = "StaticText14";
// The display-frequency field's first text; its help tags name it.
inline constexpr char kInitialFrequency[] = "2";
// The term captions' design size, which their numbers shrink from when they do not fit.
inline constexpr int kTermPoints = 9;

const std::vector<Window1Control> &window1Controls();
// The row of the control named `name`; throws std::out_of_range when there is none.
const Window1Control &window1Control(const char *name);

// The control's help tag in the current language; empty when it has none. A tag with a number in
// it shows `arg` there when given, else the table's.
QString helpTag(const Window1Control &control, const std::optional<QString> &arg = std::nullopt);

} // namespace zirvo
