// SPDX-License-Identifier: MIT
#include "ui/mainwindow/window1.h"

#include "engine/calculation.h"
#include "filedialogs/openfailures.h"
#include "format/background.h"
#include "format/pifile.h"
#include "ui/convergence/convergencewindow.h"
#include "ui/designfont.h"
#include "ui/mainwindow/menubar1.h"
#include "ui/mainwindow/window1controls.h"
#include "ui/widgets/chasingarrows.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/disclosuretriangle.h"
#include "ui/widgets/focusring.h"
#include "ui/widgets/littlearrows.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStatusBar>

#include <cmath>
#include <cstring>
#include <utility>

namespace zirvo {

namespace {

constexpr int kSmallest = 8; // the smallest legible pixel size of a caption

// Where a caption would still not fit its rectangle (another face, a longer translation), its
// font is made smaller until it does, but never below a legible size.
void fitCaption(QWidget *w, const QString &text, int padding)
{
    QFont f = w->font();
    while (f.pixelSize() > kSmallest) {
        const QFontMetrics fm(f);
        if (fm.horizontalAdvance(text) + padding <= w->width() && fm.height() <= w->height() + 2)
            break;
        f.setPixelSize(f.pixelSize() - 1);
    }
    w->setFont(f);
}

bool fits(const QFont &font, const QString &text, const QWidget *w)
{
    return QFontMetrics(font).horizontalAdvance(text) <= w->width();
}

// A number caption in its fixed rectangle: all its digits in the design size, or a smaller one
// down to the legible floor; past that the compact form with as many digits as fit, its full
// value then in the help tag, which screen readers give as the description. The forms are the
// caption's captionForms, the whole caption first.
void showNumber(QLabel *label, const CaptionForms &forms, const QString &tag, int points)
{
    const QString &full = forms.front();
    QFont f = label->font();
    QString text = full;
    int px = points;
    while (px > kSmallest && !fits(f, text, label))
        f.setPixelSize(--px);
    if (!fits(f, text, label)) {
        f.setPixelSize(px = points);
        for (std::size_t i = 1; i < forms.size(); ++i) {
            text = forms[i];
            if (fits(f, text, label))
                break;
        }
        while (px > kSmallest && !fits(f, text, label))
            f.setPixelSize(--px);
    }
    if (label->font() != f)
        label->setFont(f);
    label->setText(text);
    const QString toolTip = text == full ? tag : tag + u'\n' + full;
    if (label->toolTip() != toolTip)
        label->setToolTip(toolTip);
}

} // namespace

Window1::Window1(Dialogs &dialogs, const MenuBar1 &menus, QWidget *parent)
    : QMainWindow(parent), m_dialogs(dialogs), m_menu(menus.items())
{
    // First: the handlers wired at the end of CreateControls reach it.
    m_controller = new Controller(this);
    Layout(menus);
    CreateControls();
}

Window1::~Window1()
{
    // The Convergence window follows this window's controller and has its own thread: it goes
    // first, also when this window goes without being closed (the application's end).
    delete m_convergence;
    // While the window is whole: the thread ends, and nothing of the controller reaches a window
    // half taken apart.
    delete m_controller;
    m_controller = nullptr;
}

void Window1::Layout(const MenuBar1 &menus)
{
    menus.showIn(menuBar());
    setWindowTitle(tr("Zirvo"));
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    m_content->setAutoFillBackground(true);
    showColours();
    setCentralWidget(m_content);
    // Not resizable by the user: the window follows the content's fixed size, which only the
    // options panel changes.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setContentHeight(kHeightShown);
}

void Window1::CreateControls()
{
    m_ui = createWindow1Controls(m_content);
    const QRect groupRect = window1Control(kOptionsGroup).rect;

    m_ui.triangle->setValue(true);

    m_ui.title->setText(tr("Zirvo"));
    QPalette titlePal = m_ui.title->palette();
    titlePal.setColor(QPalette::WindowText, QColor(0x33, 0x33, 0x33));
    m_ui.title->setPalette(titlePal);

    // A display, not an input: Save As writes what it shows, so it can be selected but not typed in.
    m_ui.approximation->setReadOnly(true);
    // Loads refuse longer lines, so the field always holds the whole approximation that Save As
    // writes.
    m_ui.approximation->setMaxLength(kLongestLine);
    QPalette fieldPal = m_ui.approximation->palette();
    fieldPal.setColor(QPalette::Base, Qt::white);
    m_ui.approximation->setPalette(fieldPal);

    m_ui.piLabel->setText(QStringLiteral("Pi\u2248"));

    m_ui.calculate->setText(tr("Calculate"));
    m_ui.pause->setText(tr("Pause"));
    m_ui.pause->setEnabled(false);
    m_ui.startOver->setText(tr("Start Over"));
    // Both are default buttons: Return clicks whichever is enabled (see keyPressEvent).
    m_ui.calculate->setDefault(true);
    m_ui.pause->setDefault(true);

    m_ui.separator->setFrameShape(QFrame::HLine);
    m_ui.separator->setFrameShadow(QFrame::Sunken);

    m_ui.busy->setVisible(false);

    m_ui.save->setText(tr("Save"));
    m_ui.open->setText(tr("Open"));

    m_ui.lastTerm->setText(lastTermCaption(kFirstTier));
    m_ui.accuracyLabel->setText(tr("Accuracy:"));
    m_ui.timeLabel->setText(tr("Time:"));
    m_ui.elapsed->setText(ClockFields::zero().caption());

    m_ui.calculationLabel->setText(tr("Calculation #:"));
    m_ui.termCount->setText(termCountCaption(kFirstTier));

    m_ui.options->setTitle(tr("Options: "));

    m_ui.slider->setOrientation(Qt::Horizontal);
    m_ui.slider->setRange(1, 1000);
    m_ui.slider->setValue(100);
    m_ui.slider->setSingleStep(1);
    m_ui.slider->setPageStep(100);
    m_ui.fast->setText(tr("Fast"));
    m_ui.slow->setText(tr("Slow"));
    m_ui.fastest->setText(tr("Fastest Performance"));
    m_ui.displayEvery->setText(tr("Display every"));
    m_ui.frequency->setPalette(fieldPal);
    // Typing is held to four digits by the validator; the arrows may pass through five (from 9999
    // the step shows 10001 before the bound brings it back), which a length limit would cut.
    m_ui.frequency->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_ui.frequency));
    m_ui.frequency->setText(QString::fromLatin1(kInitialFrequency));
    // A file dragged over the field goes to the window, which opens it.
    m_ui.frequency->setAcceptDrops(false);
    m_ui.calculations->setText(tr("calculations"));

    m_ui.optionsFolded->setText(tr("Options:  "));
    m_ui.optionsFolded->setVisible(false);

    // Styles outline a focused button as they outline the default one (Calculate and Pause): a
    // ring inside shows where the focus is.
    for (QPushButton *b : {m_ui.calculate, m_ui.pause, m_ui.startOver, m_ui.save, m_ui.open})
        showFocusRing(b);

    // The triangle sits on the group box's corner, the title to its right.
    m_ui.triangle->raise();
    // Its text starts where the folded label's does, so folding does not move "Options:"; the
    // title draws its text 2 px into its rectangle.
    m_ui.options->setStyleSheet(
        QStringLiteral("QGroupBox::title { subcontrol-origin: margin; left: %1px; padding: 0px; }")
            .arg(window1Control(kOptionsFolded).rect.left() - groupRect.left() - 2));
    // The title's rectangle reaches under the separator: it hides the line's start behind it.
    m_ui.title->setAutoFillBackground(true);
    titlePal.setColor(QPalette::Window, Qt::white);
    m_ui.title->setPalette(titlePal);
    m_ui.title->raise();
    showColours();

    for (const Window1Control &row : window1Controls()) {
        QWidget *const w = row.member.in(m_ui);
        if (auto *l = qobject_cast<QLabel *>(w))
            fitCaption(l, l->text(), 0);
        else if (auto *b = qobject_cast<QPushButton *>(w))
            fitCaption(b, b->text(), 10);
    }
    fitCaption(m_ui.fastest, m_ui.fastest->text(), 22);

    describeForScreenReaders();

    wireHandlers();
}

void Window1::describeForScreenReaders()
{
    // Labels and buttons are read by their captions and described by their help tags; the
    // controls without a caption get a name that says what they show or do.
    m_ui.approximation->setAccessibleName(tr("Approximation of pi"));
    m_ui.frequency->setAccessibleName(tr("Display every so many calculations"));
    m_ui.slider->setAccessibleName(tr("Speed"));
    m_ui.arrows->setAccessibleName(tr("Change the display frequency"));
    m_ui.triangle->setAccessibleName(tr("Options"));
    m_ui.busy->setAccessibleName(tr("Calculating"));
    m_ui.separator->setAccessibleName(tr("Separator"));
    // Each value caption is read with the label beside it, and the display-frequency field with
    // "Display every" rather than only with the group's title.
    m_ui.accuracyLabel->setBuddy(m_ui.lastTerm);
    m_ui.timeLabel->setBuddy(m_ui.elapsed);
    m_ui.calculationLabel->setBuddy(m_ui.termCount);
    m_ui.displayEvery->setBuddy(m_ui.frequency);

    // The keyboard walks the window from top to bottom, left to right.
    QWidget *const order[] = {m_ui.approximation, m_ui.triangle, m_ui.slider,    m_ui.fastest,
                              m_ui.frequency,     m_ui.arrows,   m_ui.startOver, m_ui.pause,
                              m_ui.calculate,     m_ui.save,     m_ui.open};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void Window1::wireHandlers()
{
    connect(m_ui.triangle, &DisclosureTriangle::clicked, this, &Window1::DisclosureTriangle1_Action);
    connect(m_ui.calculate, &QPushButton::clicked, this, &Window1::PushButton1_Action);
    connect(m_ui.pause, &QPushButton::clicked, this, &Window1::PushButton2_Action);
    connect(m_ui.startOver, &QPushButton::clicked, this, &Window1::PushButton3_Action);
    connect(m_ui.slider, &QSlider::valueChanged, this, &Window1::Slider1_ValueChanged);
    connect(m_ui.fastest, &QCheckBox::toggled, this, &Window1::CheckBox1_Action);
    connect(m_ui.frequency, &QLineEdit::textChanged, this, &Window1::EditField2_TextChange);
    connect(m_ui.arrows, &LittleArrows::up, this, &Window1::LittleArrows1_Up);
    connect(m_ui.arrows, &LittleArrows::down, this, &Window1::LittleArrows1_Down);

    // The controller's news, on screen. It paces by the field's number from the start.
    m_controller->setFrequency(textToNumber(m_ui.frequency->text()));
    connect(m_controller, &Controller::commandDone, this, &Window1::showSnapshot);
    connect(m_controller, &Controller::frequencyShown, this, &Window1::showFrequency);
    connect(m_controller, &Controller::displayDue, this, &Window1::syncDisplay);
    connect(m_controller, &Controller::clockChanged, this,
            [this] { m_ui.elapsed->setText(plainText(m_controller->elapsed())); });

    // The window's menu handlers.
    auto route = [this](QAction *item, auto handler) {
        connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    route(m_menu.CalculateStartOver, &Window1::CalculateStartOver_Action);
    route(m_menu.CalculatePause, &Window1::CalculatePause_Action);
    route(m_menu.CalculateCalculate, &Window1::CalculateCalculate_Action);
    route(m_menu.SpeedFaster, &Window1::SpeedFaster_Action);
    route(m_menu.SpeedSlower, &Window1::SpeedSlower_Action);
    route(m_menu.AppleShowOptions, &Window1::AppleShowOptions_Action);
    route(m_menu.AppleHideOptions, &Window1::AppleHideOptions_Action);
    route(m_menu.SpeedFastest, &Window1::SpeedFastest_Action);

    // Saved calculations
    connect(m_ui.save, &QPushButton::clicked, this, &Window1::PushButton4_Action);
    connect(m_ui.open, &QPushButton::clicked, this, &Window1::PushButton5_Action);
    route(m_menu.FileSaveAs, &Window1::FileSaveAs_Action);
    route(m_menu.FileOpen, &Window1::FileOpen_Action);

    // Convergence
    route(m_menu.CalculateConvergence, &Window1::CalculateConvergence_Action);
}

void Window1::Open()
{
    // The menu is shared: a window closed while running or in fastest mode left it so. What the
    // run shows on it follows from the snapshot the opening gives.
    m_menu.SpeedFastest->setChecked(false);
    m_menu.AppleShowOptions->setVisible(false);
    m_menu.AppleHideOptions->setVisible(true);
    setAcceptDrops(true);
    m_controller->open();
    // The default button has the focus, so Space or Return starts at once.
    m_ui.calculate->setFocus(Qt::OtherFocusReason);
}

void Window1::showColours()
{
    // The window paints its own white: what is drawn on it is dark whatever the desktop's colours,
    // which still give the buttons and the menu bar.
    const QPalette colours = onWhite(palette());
    m_content->setPalette(colours);
    if (!m_ui.options)
        return;
    // The options group's style sheet gives its controls the colours they had when it was
    // applied, not their parent's: each is told.
    m_ui.options->setPalette(colours);
    for (const Window1Control &row : window1Controls())
        if (row.inOptions)
            row.member.in(m_ui)->setPalette(colours);
    // The separator's line in the greys of a light window; the little arrows belong to their
    // white field: light faces, black arrows.
    m_ui.separator->setPalette(lightButtons(colours));
    for (QWidget *w : {static_cast<QWidget *>(m_ui.arrows), static_cast<QWidget *>(m_ui.arrows->upButton()),
                       static_cast<QWidget *>(m_ui.arrows->downButton())})
        w->setPalette(lightButtons(colours));
}

void Window1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The desktop's colours changed while the window is open: the selection's follow them.
    if (event->type() == QEvent::PaletteChange)
        showColours();
}

void Window1::Close()
{
    m_closed = true;
    // The loop ends without another pass before the window goes.
    m_controller->close();
    emit closed();
}

void Window1::closeEvent(QCloseEvent *event)
{
    // A save or an export still on its way to the disk is waited for, at most until it is given
    // up: quitting neither loses it unsaid nor hangs. The window goes once it is in.
    if (!m_closed && writesAwaited() > 0) {
        event->ignore();
        if (!m_closeWhenWritten) {
            m_closeWhenWritten = true;
            whenWritesSettled(this, [this] { close(); });
        }
        return;
    }
    if (!m_closed)
        Close();
    event->accept();
}

void Window1::keyPressEvent(QKeyEvent *event)
{
    // Return clicks whichever default button is enabled (setDefault acts only in dialogs).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (m_ui.calculate->isEnabled())
            m_ui.calculate->click();
        else if (m_ui.pause->isEnabled())
            m_ui.pause->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void Window1::setContentHeight(int height)
{
    m_content->setFixedSize(kWidth, height);
}

void Window1::syncDisplay()
{
    showDisplay(m_controller->snapshot());
}

void Window1::showSnapshot(const Controller::Snapshot &s)
{
    showRunState(s.running);
    showFastest(s.fastest);
    showDisplay(s);
    showRunEnd(s.ended, s.pi.value);
}

void Window1::showRunEnd(RunEnd ended, double value)
{
    if (ended == RunEnd::Open) {
        if (m_runEnd)
            statusBar()->hide();
        return;
    }
    if (!m_runEnd) {
        // Below the content, which keeps its size: the window grows by the note while it shows.
        QStatusBar *bar = statusBar();
        bar->setSizeGripEnabled(false);
        m_runEnd = new QLabel(bar);
        m_runEnd->setObjectName(QStringLiteral("RunEndNote"));
        m_runEnd->setTextFormat(Qt::PlainText);
        m_runEnd->setWordWrap(true);
        // In line with the content's own margin.
        m_runEnd->setContentsMargins(16, 2, 8, 4);
        bar->addWidget(m_runEnd, 1);
    }
    if (ended == RunEnd::ValueFinal) {
        m_runEnd->setText(tr("Finished: no further term can change this value."));
        // Beyond every double the value is no approximation of anything, only what the arithmetic keeps.
        m_runEnd->setToolTip(std::isfinite(value)
                                 ? tr("Every term from here on is less than half the last binary place of the "
                                      "approximation, so adding it gives the same number back. In double "
                                      "precision this is as close as the series comes.")
                                 : tr("The value is beyond every double (INF, -INF or NAN): adding or "
                                      "subtracting a term gives it back as it is."));
    } else {
        m_runEnd->setText(tr("Finished: the count of terms is at the largest number Zirvo can hold."));
        m_runEnd->setToolTip(tr("The denominator cannot grow any further, so no further term can be added."));
    }
    statusBar()->show();
}

void Window1::showDisplay(const Controller::Snapshot &s)
{
    // The texts first, then the controls they go in.
    const bool newDisplay = s.displaySerial != m_shownOnScreen;
    const bool newTier = s.tier != m_tierOnScreen;
    const QString shown = newDisplay ? plainText(s.display.text()) : QString();
    const CaptionForms lastTerm = newTier ? captionForms(lastTermCaption(s.tier)) : CaptionForms{};
    const CaptionForms termCount = newTier ? captionForms(termCountCaption(s.tier)) : CaptionForms{};
    if (newDisplay) {
        m_shownOnScreen = s.displaySerial;
        m_ui.approximation->setText(shown);
        m_ui.approximation->setCursorPosition(0);
    }
    if (newTier) {
        m_tierOnScreen = s.tier;
        showNumber(m_ui.lastTerm, lastTerm, tr("This is the last calculation that was completed. "), kTermPoints);
        showNumber(m_ui.termCount, termCount, tr("Which calculation you are on. "), kTermPoints);
    }
}

bool Window1::fitsWindow(const SavedCalculation &calc, QString *error)
{
    // Line 2 is only read as a number; the others are kept and shown as they are.
    const std::pair<int, const QString *> kept[] = {{1, &calc.pi},      {3, &calc.caption}, {4, &calc.seconds},
                                                    {5, &calc.minutes}, {6, &calc.hours},   {7, &calc.days}};
    for (const auto &[line, text] : kept) {
        if (text->size() > kLongestLine) {
            if (error)
                *error = tr("Its line %1 is longer than %2 characters").arg(line).arg(kLongestLine);
            return false;
        }
    }
    return true;
}

} // namespace zirvo
