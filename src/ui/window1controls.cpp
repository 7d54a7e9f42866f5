/*
 * Keeps the main window's controls as a single constant table and answers two questions about it:
 * which row has a given object name, and what a row's help tag reads in the current language. The
 * rows hold the English source texts, marked for translation but not yet translated. helpTag looks
 * the translation up at each call, so tags asked for after a change of language come out in the
 * new one, while the table itself stays as it was built. Positions here are those of the unfolded
 * window; Window1::applyLayout repeats the tops of the rows that move.
 */
#include "ui/window1controls.h"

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

namespace zirvo {

namespace {

// Wraps a constructor in a plain function, since a constructor's address cannot be taken; each
// instantiation has the signature that Window1Control::create expects. The new widget belongs to
// its parent, which deletes it.
template <typename T> QWidget *make(QWidget *parent)
{
    return new T(parent);
}

// Lines left out stay null and are skipped by helpTag. The null arg marks a text without a number,
// so nothing is filled in.
constexpr Window1Control::Tag tag(const char *line1, const char *line2 = nullptr, const char *line3 = nullptr)
{
    return {{line1, line2, line3}, nullptr};
}

// With no lines at all, helpTag returns an empty string for such a row.
constexpr Window1Control::Tag noTag{{nullptr, nullptr, nullptr}, nullptr};

// The texts that several controls share: a caption and its value, a label and its field.
constexpr const char *kPiTag = QT_TRANSLATE_NOOP("zirvo::Window1", "This is what pi has been calculated to, so far. ");
// QT_TRANSLATE_NOOP only marks the literal for the translation tools and leaves it unchanged. The
// literal is also the key for the later lookup, so changing even one letter parts the text from
// its existing translations, and the context named here has to match the one in helpTag.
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

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid and may be kept.
const std::vector<Window1Control> &window1Controls()
{
    // A child of the options group has its rectangle in content-area coordinates, so whoever
    // places it inside the group must subtract the group's corner: Slider1 at (68, 119) in the
    // group at (20, 95) sits at (48, 24) within it.
    static const std::vector<Window1Control> rows{
        {"DisclosureTriangle1",
         make<DisclosureTriangle>,
         {18, 96, 12, 12},
         kWindow,
         0,
         tag(QT_TRANSLATE_NOOP("zirvo::Window1", "Click here to show or hide the options. ")),
         kFixed},
        {"StaticText1", make<QLabel>, {20, 14, 69, 20}, kWindow, 24, tag(kWelcomeTag), kFixed},
        {"EditField1", make<QLineEdit>, {52, 45, 228, 38}, kWindow, 12, tag(kPiTag), kFixed},
        {"StaticText3", make<QLabel>, {20, 45, 20, 20}, kWindow, 12, tag(kPiTag), kFixed},
        {"PushButton1",
         make<QPushButton>,
         {201, 214, 79, 20},
         kWindow,
         12,
         tag(QT_TRANSLATE_NOOP("zirvo::Window1", "Start or resume calculating. ")),
         kBelow},
        {"PushButton2",
         make<QPushButton>,
         {120, 214, 69, 20},
         kWindow,
         12,
         tag(QT_TRANSLATE_NOOP("zirvo::Window1", "Pause the calculation. ")),
         kBelow},
        {"PushButton3",
         make<QPushButton>,
         {20, 214, 88, 20},
         kWindow,
         12,
         tag(QT_TRANSLATE_NOOP("zirvo::Window1", "Start the calculation from the beggining. ")),
         kBelow},
        {"Separator1", make<QFrame>, {57, 14, 223, 20}, kWindow, 0, tag(kWelcomeTag), kFixed},
        {"ChasingArrows1", make<ChasingArrows>, {22, 67, 16, 16}, kWindow, 0, noTag, kFixed},
        {"PushButton4",
         make<QPushButton>,
         {20, 246, 69, 20},
         kWindow,
         12,
         tag(QT_TRANSLATE_NOOP("zirvo::Window1", "Save the current calculation of pi. ")),
         kBelow},
        {"PushButton5",
         make<QPushButton>,
         {101, 246, 69, 20},
         kWindow,
         12,
         tag(QT_TRANSLATE_NOOP("zirvo::Window1", "Open a .pi file. "),
             QT_TRANSLATE_NOOP("zirvo::Window1", "You can also open .pi files by dragging them onto the "
                                                 "main window or double-clicking them. ")),
         kBelow},
        {"StaticText7", make<QLabel>, {63, 278, 80, 15}, kWindow, kTermPoints, tag(kTermTag), kBelow},
        {"StaticText8", make<QLabel>, {20, 278, 43, 15}, kWindow, 9, tag(kTermTag), kBelow},
        {"StaticText9", make<QLabel>, {182, 250, 25, 15}, kWindow, 9, tag(kTimeTag), kBelow},
        {"StaticText10", make<QLabel>, {208, 250, 72, 15}, kWindow, 9, tag(kTimeTag), kBelow},
        {"StaticText11", make<QLabel>, {155, 278, 60, 15}, kWindow, 9, tag(kNumberTag), kBelow},
        {"StaticText12", make<QLabel>, {216, 278, 64, 15}, kWindow, kTermPoints, tag(kNumberTag), kBelow},
        {kOptionsGroup, make<QGroupBox>, {20, 95, 260, 107}, kWindow, 12, noTag, kFixed},
        {"Slider1", make<QSlider>, {68, 119, 159, 20}, kOptions, 0, kSpeedTag, kFixed},
        {"StaticText5", make<QLabel>, {36, 119, 25, 20}, kOptions, 12, kSpeedTag, kFixed},
        {"StaticText6", make<QLabel>, {234, 119, 30, 20}, kOptions, 12, kSpeedTag, kFixed},
        {"CheckBox1",
         make<QCheckBox>,
         {36, 145, 140, 20},
         kOptions,
         12,
         tag(QT_TRANSLATE_NOOP("zirvo::Window1", "Makes the computer calculate pi as fast as it can. ")),
         kFixed},
        {"StaticText4", make<QLabel>, {36, 171, 79, 20}, kOptions, 12, kFrequencyTag, kFixed},
        {"EditField2", make<QLineEdit>, {121, 170, 40, 20}, kOptions, 12, kFrequencyTag, kFixed},
        {"LittleArrows1", make<LittleArrows>, {167, 169, 13, 23}, kOptions, 0, kFrequencyTag, kFixed},
        {"StaticText13", make<QLabel>, {186, 171, 78, 20}, kOptions, 12, kFrequencyTag, kFixed},
        {kOptionsFolded, make<QLabel>, {30, 93, 100, 20}, kWindow, 12, noTag, kFixed},
    };
    return rows;
}

// Compares the names as text, case included, and takes the first match, so names must be unique
// for every row to be reachable. The name must not be null, because strcmp reads it.
const Window1Control &window1Control(const char *name)
{
    for (const Window1Control &c : window1Controls())
        if (std::strcmp(c.name, name) == 0)
            return c;
    throw std::out_of_range(std::string("no control named ") + name);
}

// EditField2 without an argument gives "every 2 calculations", from kInitialFrequency; with "50"
// it gives "every 50 calculations". An argument for a row whose tag has no number is ignored.
QString helpTag(const Window1Control &control, const std::optional<QString> &arg)
{
    QStringList lines;
    for (const char *line : control.tag.lines)
        if (line)
            lines << QCoreApplication::translate("zirvo::Window1", line);
    QString text = lines.join(u'\n');
    // The row's own arg decides whether there is a %1 to fill; QString::arg would log a warning on
    // a text without one. The inner test asks whether an argument was passed, not whether it has
    // text, so an empty string replaces the default too.
    if (control.tag.arg)
        text = text.arg(arg ? *arg : QString::fromLatin1(control.tag.arg));
    return text;
}

} // namespace zirvo
