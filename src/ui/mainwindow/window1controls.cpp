// SPDX-License-Identifier: MIT
#include "ui/mainwindow/window1controls.h"

#include "ui/designfont.h"
#include "ui/widgets/chasingarrows.h"
#include "ui/widgets/disclosuretriangle.h"
#include "ui/widgets/littlearrows.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStringList>

#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace zirvo {

namespace {

// `M` points to a member of Window1Controls, and the class made is whatever that member points to:
// `decltype(made.*M)` is `QSlider *&` for `slider`, and stripping the reference and then the
// pointer leaves QSlider. The member's declaration alone therefore decides the class, which must
// be fully defined here, hence the widget headers above.
template <auto M> QWidget *makeAs(QWidget *parent, Window1Controls &made)
{
    using T = std::remove_pointer_t<std::remove_reference_t<decltype(made.*M)>>;
    auto *w = new T(parent);
    made.*M = w;
    return w;
}

// Upcasts the typed member to QWidget, so that code walking the table, such as
// Window1::applyLayout, can handle any control without knowing its class. The result is null until
// makeAs has run for the same member.
template <auto M> QWidget *madeIn(const Window1Controls &made)
{
    return made.*M;
}

// Both functions come from the same `M`, so a row cannot create one member and look up another.
// They are plain function pointers, which lets rows for different widget classes share one table
// type.
template <auto M> constexpr Window1Control::Member member{makeAs<M>, madeIn<M>};

// Lines not given stay null, and helpTag skips them. The result has no `arg`, so a text with a %1
// to fill has to be written out as kFrequencyTag is.
constexpr Window1Control::Tag tag(const char *line1, const char *line2 = nullptr, const char *line3 = nullptr)
{
    return {{line1, line2, line3}, nullptr};
}

// With no lines helpTag returns an empty string, and createWindow1Controls then sets no tool tip.
constexpr Window1Control::Tag noTag{{nullptr, nullptr, nullptr}, nullptr};

// The texts that several controls share: a caption and its value, a label and its field.
constexpr const char *kPiTag = QT_TRANSLATE_NOOP("zirvo::Window1", "This is what pi has been calculated to, so far. ");
// QT_TRANSLATE_NOOP only marks the literal for the translation tools and leaves it untranslated.
// helpTag does the lookup when called, and its context must be spelled exactly as here or the
// translation is not found.
constexpr const char *kTermTag =
    QT_TRANSLATE_NOOP("zirvo::Window1", "This is the last calculation that was completed. ");
constexpr const char *kTimeTag = QT_TRANSLATE_NOOP("zirvo::Window1", "Elapsed time spent calculating pi. ");
constexpr const char *kNumberTag = QT_TRANSLATE_NOOP("zirvo::Window1", "Which calculation you are on. ");
constexpr const char *kWelcomeTag = QT_TRANSLATE_NOOP("zirvo::Window1", "Welcome to Zirvo. ");
constexpr Window1Control::Tag kSpeedTag =
    tag(QT_TRANSLATE_NOOP("zirvo::Window1", "Speed slider-how fast the calculations go. "),
        QT_TRANSLATE_NOOP("zirvo::Window1", "Maxaimum: 1 per second"),
        QT_TRANSLATE_NOOP("zirvo::Window1", "Minimum: One every 1/1000 second"));
// The same text as EditField2_TextChange sets, for the field's first number.
constexpr Window1Control::Tag kFrequencyTag{
    {QT_TRANSLATE_NOOP("zirvo::Window1", "The calculations will only be displayed every %1 calculations. "), nullptr,
     nullptr},
    kInitialFrequency};

constexpr bool kWindow = false, kOptions = true; // where a control lives
constexpr bool kFixed = false, kBelow = true;    // whether folding the panel moves it

} // namespace

// The table is built on the first call and lives until the program ends, so references to its
// rows, such as those window1Control returns, stay valid. A new control needs a member in
// Window1Controls and a row here; an option's row must come after the group's.
const std::vector<Window1Control> &window1Controls()
{
    static const std::vector<Window1Control> rows{
        {"DisclosureTriangle1",
         member<&Window1Controls::triangle>,
         {18, 96, 12, 12},
         kWindow,
         0,
         tag(QT_TRANSLATE_NOOP("zirvo::Window1", "Click here to show or hide the options. ")),
         kFixed},
        {"StaticText1", member<&Window1Controls::title>, {20, 14, 69, 20}, kWindow, 24, tag(kWelcomeTag), kFixed},
        {"EditField1", member<&Window1Controls::approximation>, {52, 45, 228, 38}, kWindow, 12, tag(kPiTag), kFixed},
        {"StaticText3", member<&Window1Controls::piLabel>, {20, 45, 20, 20}, kWindow, 12, tag(kPiTag), kFixed},
        {"PushButton1",
         member<&Window1Controls::calculate>,
         {201, 214, 79, 20},
         kWindow,
         12,
         tag(QT_TRANSLATE_NOOP("zirvo::Window1", "Start or resume calculating. ")),
         kBelow},
        {"PushButton2",
         member<&Window1Controls::pause>,
         {120, 214, 69, 20},
         kWindow,
         12,
         tag(QT_TRANSLATE_NOOP("zirvo::Window1", "Pause the calculation. ")),
         kBelow},
        {"PushButton3",
         member<&Window1Controls::startOver>,
         {20, 214, 88, 20},
         kWindow,
         12,
         tag(QT_TRANSLATE_NOOP("zirvo::Window1", "Start the calculation from the beggining. ")),
         kBelow},
        {"Separator1", member<&Window1Controls::separator>, {57, 14, 223, 20}, kWindow, 0, tag(kWelcomeTag), kFixed},
        {"ChasingArrows1", member<&Window1Controls::busy>, {22, 67, 16, 16}, kWindow, 0, noTag, kFixed},
        {"PushButton4",
         member<&Window1Controls::save>,
         {20, 246, 69, 20},
         kWindow,
         12,
         tag(QT_TRANSLATE_NOOP("zirvo::Window1", "Save the current calculation of pi. ")),
         kBelow},
        {"PushButton5",
         member<&Window1Controls::open>,
         {101, 246, 69, 20},
         kWindow,
         12,
         tag(QT_TRANSLATE_NOOP("zirvo::Window1", "Open a .pi file. "),
             QT_TRANSLATE_NOOP("zirvo::Window1", "You can also open .pi files by dragging them onto the "
                                                 "main window or double-clicking them. ")),
         kBelow},
        {"StaticText7",
         member<&Window1Controls::lastTerm>,
         {63, 278, 80, 15},
         kWindow,
         kTermPoints,
         tag(kTermTag),
         kBelow},
        {"StaticText8", member<&Window1Controls::accuracyLabel>, {20, 278, 43, 15}, kWindow, 9, tag(kTermTag), kBelow},
        {"StaticText9", member<&Window1Controls::timeLabel>, {182, 250, 25, 15}, kWindow, 9, tag(kTimeTag), kBelow},
        {"StaticText10", member<&Window1Controls::elapsed>, {208, 250, 72, 15}, kWindow, 9, tag(kTimeTag), kBelow},
        {"StaticText11",
         member<&Window1Controls::calculationLabel>,
         {155, 278, 60, 15},
         kWindow,
         9,
         tag(kNumberTag),
         kBelow},
        {"StaticText12",
         member<&Window1Controls::termCount>,
         {216, 278, 64, 15},
         kWindow,
         kTermPoints,
         tag(kNumberTag),
         kBelow},
        {kOptionsGroup, member<&Window1Controls::options>, {20, 95, 260, 107}, kWindow, 12, noTag, kFixed},
        {"Slider1", member<&Window1Controls::slider>, {68, 119, 159, 20}, kOptions, 0, kSpeedTag, kFixed},
        {"StaticText5", member<&Window1Controls::fast>, {36, 119, 25, 20}, kOptions, 12, kSpeedTag, kFixed},
        {"StaticText6", member<&Window1Controls::slow>, {234, 119, 30, 20}, kOptions, 12, kSpeedTag, kFixed},
        {"CheckBox1",
         member<&Window1Controls::fastest>,
         {36, 145, 140, 20},
         kOptions,
         12,
         tag(QT_TRANSLATE_NOOP("zirvo::Window1", "Makes the computer calculate pi as fast as it can. ")),
         kFixed},
        {"StaticText4", member<&Window1Controls::displayEvery>, {36, 171, 79, 20}, kOptions, 12, kFrequencyTag, kFixed},
        {kFrequencyField, member<&Window1Controls::frequency>, {121, 170, 40, 20}, kOptions, 12, kFrequencyTag, kFixed},
        {"LittleArrows1", member<&Window1Controls::arrows>, {167, 169, 13, 23}, kOptions, 0, kFrequencyTag, kFixed},
        {"StaticText13",
         member<&Window1Controls::calculations>,
         {186, 171, 78, 20},
         kOptions,
         12,
         kFrequencyTag,
         kFixed},
        {kOptionsFolded, member<&Window1Controls::optionsFolded>, {30, 93, 100, 20}, kWindow, 12, noTag, kFixed},
    };
    return rows;
}

// Compares the characters, not the pointers, so a name from anywhere matches. The search is linear
// and the first match wins, so a second row with the same name would never be found here.
const Window1Control &window1Control(const char *name)
{
    for (const Window1Control &c : window1Controls())
        if (std::strcmp(c.name, name) == 0)
            return c;
    throw std::out_of_range(std::string("no control named ") + name);
}

Window1Controls createWindow1Controls(QWidget *content)
{
    // Filled in row by row: each `create` call stores its widget here, and later rows read
    // `made.options` as their parent.
    Window1Controls made;
    // A group's children are placed relative to the group, which comes before them.
    const QRect groupRect = window1Control(kOptionsGroup).rect;
    for (const Window1Control &row : window1Controls()) {
        // `made.options` is null until the group's own row has been handled. An option placed
        // earlier in the table would get no parent and become a window of its own.
        QWidget *w = row.member.create(row.inOptions ? made.options : content, made);
        // Other code finds controls by these names: keptInSight looks up "EditField1" and others
        // with findChild and passes over a name it does not find, so a renamed row would drop out
        // there without an error.
        w->setObjectName(QString::fromLatin1(row.name));
        // The table gives content-area coordinates throughout, while Qt places a child relative to
        // its parent. The slider at (68, 119) in the group at (20, 95) is therefore placed at (48,
        // 24), its size unchanged.
        w->setGeometry(row.inOptions ? row.rect.translated(-groupRect.topLeft()) : row.rect);
        if (row.points > 0)
            setDesignFont(w, row.points, DesignFace::Condensed);
        // Called without `arg`, so the frequency tags name the table's first number, 2.
        const QString toolTip = helpTag(row);
        if (!toolTip.isEmpty())
            w->setToolTip(toolTip);
        // Captions show text from files and the clock fields: as text, never as markup, which Qt's
        // rich-text engine would act on (an <img> is loaded from any path, on this thread).
        if (auto *label = qobject_cast<QLabel *>(w))
            label->setTextFormat(Qt::PlainText);
    }
    // Only the pointers are copied out. The widgets belong to their Qt parents, `content` or the
    // options group, and are deleted with them.
    return made;
}

// `arg` counts only for a tag that has an `arg` in the table; for the others it is ignored. For
// the frequency controls, passing "50" gives "every 50 calculations", and passing nothing gives
// "every 2 calculations".
QString helpTag(const Window1Control &control, const std::optional<QString> &arg)
{
    QStringList lines;
    for (const char *line : control.tag.lines)
        if (line)
            lines << QCoreApplication::translate("zirvo::Window1", line);
    // Joining puts line feeds between lines only: kSpeedTag becomes three lines, a single line
    // gets no line feed, and no lines give an empty string.
    QString text = lines.join(u'\n');
    // The table's `arg` also marks that the text holds a %1. QString::arg on a text without a
    // placeholder would log a warning, so tags without one are left alone.
    if (control.tag.arg)
        text = text.arg(arg ? *arg : QString::fromLatin1(control.tag.arg));
    return text;
}

} // namespace zirvo
