#include "ui/window1.h"

#include "core/calculation.h"
#include "files/openfailures.h"
#include "format/pifile.h"
#include "ui/designfont.h"
#include "ui/menubar1.h"
#include "ui/widgets/chasingarrows.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/disclosuretriangle.h"
#include "ui/widgets/focusring.h"
#include "ui/widgets/littlearrows.h"
#include "ui/window1controls.h"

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
// value then in the help tag, which screen readers give as the description.
void showNumber(QLabel *label, const QString &full, const QString &tag, int points)
{
    QFont f = label->font();
    QString text = full;
    int px = points;
    while (px > kSmallest && !fits(f, text, label))
        f.setPixelSize(--px);
    if (!fits(f, text, label)) {
        f.setPixelSize(px = points);
        for (int digits = 4;; --digits) {
            text = compactCaption(full, digits);
            if (digits == 1 || fits(f, text, label))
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

Window1::Window1(Dialogs &dialogs, QWidget *parent) : QMainWindow(parent), m_dialogs(dialogs)
{
    // First: the handlers wired at the end of CreateControls reach its timers.
    m_controller = new Controller(this);
    Layout();
    CreateControls();
}

Window1::~Window1()
{
    // While the window is whole: the thread ends, and nothing of the controller reaches a window
    // half taken apart.
    delete m_controller;
    m_controller = nullptr;
}

void Window1::Layout()
{
    MenuBar1::shared().showIn(menuBar());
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
    // The controls as the table has them; a group's children are placed relative to the group.
    const QRect groupRect = window1Control(kOptionsGroup).rect;
    QWidget *group = nullptr;
    for (const Window1Control &row : window1Controls()) {
        QWidget *w = row.create(row.inOptions ? group : m_content);
        w->setObjectName(QString::fromLatin1(row.name));
        w->setGeometry(row.inOptions ? row.rect.translated(-groupRect.topLeft()) : row.rect);
        if (row.points > 0)
            setDesignFont(w, row.points, DesignFace::Condensed);
        const QString toolTip = helpTag(row);
        if (!toolTip.isEmpty())
            w->setToolTip(toolTip);
        // Captions show text from files and the clock fields: as text, never as markup, which Qt's
        // rich-text engine would act on (an <img> is loaded from any path, on this thread).
        if (auto *label = qobject_cast<QLabel *>(w))
            label->setTextFormat(Qt::PlainText);
        if (std::strcmp(row.name, kOptionsGroup) == 0)
            group = w;
    }
    // Looking each one up by its class as well holds the table to the members' types.
    m_triangle = control<DisclosureTriangle>(QStringLiteral("DisclosureTriangle1"));
    m_title = control<QLabel>(QStringLiteral("StaticText1"));
    m_approximation = control<QLineEdit>(QStringLiteral("EditField1"));
    m_piLabel = control<QLabel>(QStringLiteral("StaticText3"));
    m_calculate = control<QPushButton>(QStringLiteral("PushButton1"));
    m_pause = control<QPushButton>(QStringLiteral("PushButton2"));
    m_startOver = control<QPushButton>(QStringLiteral("PushButton3"));
    m_separator = control<QFrame>(QStringLiteral("Separator1"));
    m_busy = control<ChasingArrows>(QStringLiteral("ChasingArrows1"));
    m_save = control<QPushButton>(QStringLiteral("PushButton4"));
    m_open = control<QPushButton>(QStringLiteral("PushButton5"));
    m_lastTerm = control<QLabel>(QStringLiteral("StaticText7"));
    m_accuracyLabel = control<QLabel>(QStringLiteral("StaticText8"));
    m_timeLabel = control<QLabel>(QStringLiteral("StaticText9"));
    m_elapsed = control<QLabel>(QStringLiteral("StaticText10"));
    m_calculationLabel = control<QLabel>(QStringLiteral("StaticText11"));
    m_termCount = control<QLabel>(QStringLiteral("StaticText12"));
    m_options = control<QGroupBox>(QString::fromLatin1(kOptionsGroup));
    m_slider = control<QSlider>(QStringLiteral("Slider1"));
    m_fast = control<QLabel>(QStringLiteral("StaticText5"));
    m_slow = control<QLabel>(QStringLiteral("StaticText6"));
    m_fastest = control<QCheckBox>(QStringLiteral("CheckBox1"));
    m_displayEvery = control<QLabel>(QStringLiteral("StaticText4"));
    m_frequency = control<QLineEdit>(QStringLiteral("EditField2"));
    m_arrows = control<LittleArrows>(QStringLiteral("LittleArrows1"));
    m_calculations = control<QLabel>(QStringLiteral("StaticText13"));
    m_optionsFolded = control<QLabel>(QString::fromLatin1(kOptionsFolded));

    m_triangle->setValue(true);

    m_title->setText(tr("Zirvo"));
    QPalette titlePal = m_title->palette();
    titlePal.setColor(QPalette::WindowText, QColor(0x33, 0x33, 0x33));
    m_title->setPalette(titlePal);

    // A display, not an input: Save As writes what it shows, so it can be selected but not typed in.
    m_approximation->setReadOnly(true);
    // Loads refuse longer lines, so the field always holds the whole approximation that Save As
    // writes.
    m_approximation->setMaxLength(kLongestLine);
    QPalette fieldPal = m_approximation->palette();
    fieldPal.setColor(QPalette::Base, Qt::white);
    m_approximation->setPalette(fieldPal);

    m_piLabel->setText(QStringLiteral("Pi\u2248"));

    m_calculate->setText(tr("Calculate"));
    m_pause->setText(tr("Pause"));
    m_pause->setEnabled(false);
    m_startOver->setText(tr("Start Over"));
    // Both are default buttons: Return clicks whichever is enabled (see keyPressEvent).
    m_calculate->setDefault(true);
    m_pause->setDefault(true);

    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFrameShadow(QFrame::Sunken);

    m_busy->setVisible(false);

    m_save->setText(tr("Save"));
    m_open->setText(tr("Open"));

    m_lastTerm->setText(QStringLiteral("1/1"));
    m_accuracyLabel->setText(tr("Accuracy:"));
    m_timeLabel->setText(tr("Time:"));
    m_elapsed->setText(QStringLiteral("0:00:00:00"));

    m_calculationLabel->setText(tr("Calculation #:"));
    m_termCount->setText(QStringLiteral("1"));

    m_options->setTitle(tr("Options: "));

    m_slider->setOrientation(Qt::Horizontal);
    m_slider->setRange(1, 1000);
    m_slider->setValue(100);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(100);
    m_fast->setText(tr("Fast"));
    m_slow->setText(tr("Slow"));
    m_fastest->setText(tr("Fastest Performance"));
    m_displayEvery->setText(tr("Display every"));
    m_frequency->setPalette(fieldPal);
    // Typing is held to four digits by the validator; the arrows may pass through five (from 9999
    // the step shows 10001 before the bound brings it back), which a length limit would cut.
    m_frequency->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_frequency));
    m_frequency->setText(QString::fromLatin1(kInitialFrequency));
    // A file dragged over the field goes to the window, which opens it.
    m_frequency->setAcceptDrops(false);
    m_calculations->setText(tr("calculations"));

    m_optionsFolded->setText(tr("Options:  "));
    m_optionsFolded->setVisible(false);

    // Styles outline a focused button as they outline the default one (Calculate and Pause): a
    // ring inside shows where the focus is.
    for (QPushButton *b : {m_calculate, m_pause, m_startOver, m_save, m_open})
        showFocusRing(b);

    // The triangle sits on the group box's corner, the title to its right.
    m_triangle->raise();
    // Its text starts where the folded label's does, so folding does not move "Options:"; the
    // title draws its text 2 px into its rectangle.
    m_options->setStyleSheet(QStringLiteral("QGroupBox::title { subcontrol-origin: margin; left: %1px; padding: 0px; }")
                                 .arg(window1Control(kOptionsFolded).rect.left() - groupRect.left() - 2));
    // The title's rectangle reaches under the separator: it hides the line's start behind it.
    m_title->setAutoFillBackground(true);
    titlePal.setColor(QPalette::Window, Qt::white);
    m_title->setPalette(titlePal);
    m_title->raise();
    showColours();

    for (QLabel *l : m_content->findChildren<QLabel *>())
        fitCaption(l, l->text(), 0);
    for (QPushButton *b : m_content->findChildren<QPushButton *>())
        fitCaption(b, b->text(), 10);
    fitCaption(m_fastest, m_fastest->text(), 22);

    describeForScreenReaders();

    wireHandlers();
}

void Window1::describeForScreenReaders()
{
    // Labels and buttons are read by their captions and described by their help tags; the
    // controls without a caption get a name that says what they show or do.
    m_approximation->setAccessibleName(tr("Approximation of pi"));
    m_frequency->setAccessibleName(tr("Display every so many calculations"));
    m_slider->setAccessibleName(tr("Speed"));
    m_arrows->setAccessibleName(tr("Change the display frequency"));
    m_triangle->setAccessibleName(tr("Options"));
    m_busy->setAccessibleName(tr("Calculating"));
    m_separator->setAccessibleName(tr("Separator"));
    // Each value caption is read with the label beside it, and the display-frequency field with
    // "Display every" rather than only with the group's title.
    m_accuracyLabel->setBuddy(m_lastTerm);
    m_timeLabel->setBuddy(m_elapsed);
    m_calculationLabel->setBuddy(m_termCount);
    m_displayEvery->setBuddy(m_frequency);

    // The keyboard walks the window from top to bottom, left to right.
    QWidget *const order[] = {m_approximation, m_triangle, m_slider,    m_fastest, m_frequency, m_arrows,
                              m_startOver,     m_pause,    m_calculate, m_save,    m_open};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void Window1::wireHandlers()
{
    connect(m_triangle, &DisclosureTriangle::clicked, this, &Window1::DisclosureTriangle1_Action);
    connect(m_calculate, &QPushButton::clicked, this, &Window1::PushButton1_Action);
    connect(m_pause, &QPushButton::clicked, this, &Window1::PushButton2_Action);
    connect(m_startOver, &QPushButton::clicked, this, &Window1::PushButton3_Action);
    connect(m_slider, &QSlider::valueChanged, this, &Window1::Slider1_ValueChanged);
    connect(m_fastest, &QCheckBox::toggled, this, &Window1::CheckBox1_Action);
    connect(m_frequency, &QLineEdit::textChanged, this, &Window1::EditField2_TextChange);
    connect(m_arrows, &LittleArrows::up, this, &Window1::LittleArrows1_Up);
    connect(m_arrows, &LittleArrows::down, this, &Window1::LittleArrows1_Down);

    // The controller's news, on screen. It paces by the field's number from the start.
    m_controller->setFrequency(textToNumber(m_frequency->text()));
    connect(m_controller, &Controller::commandDone, this, &Window1::showSnapshot);
    connect(m_controller, &Controller::frequencyShown, this, &Window1::showFrequency);
    connect(m_controller, &Controller::displayDue, this, &Window1::syncDisplay);
    connect(m_controller, &Controller::clockChanged, this,
            [this] { m_elapsed->setText(plainText(m_controller->elapsed())); });
    connect(m_controller, &Controller::runningChanged, this, &Window1::runningChanged);
    connect(m_controller, &Controller::calculationReset, this, &Window1::calculationReset);

    // The window's menu handlers.
    auto route = [this](QAction *item, auto handler) {
        connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    route(CalculateStartOver(), &Window1::CalculateStartOver_Action);
    route(CalculatePause(), &Window1::CalculatePause_Action);
    route(CalculateCalculate(), &Window1::CalculateCalculate_Action);
    route(SpeedFaster(), &Window1::SpeedFaster_Action);
    route(SpeedSlower(), &Window1::SpeedSlower_Action);
    route(AppleShowOptions(), &Window1::AppleShowOptions_Action);
    route(AppleHideOptions(), &Window1::AppleHideOptions_Action);
    route(SpeedFastest(), &Window1::SpeedFastest_Action);

    // Saved calculations
    connect(m_save, &QPushButton::clicked, this, &Window1::PushButton4_Action);
    connect(m_open, &QPushButton::clicked, this, &Window1::PushButton5_Action);
    route(FileSaveAs(), &Window1::FileSaveAs_Action);
    route(FileOpen(), &Window1::FileOpen_Action);

    // Convergence
    route(CalculateConvergence(), &Window1::CalculateConvergence_Action);
}

void Window1::Open()
{
    // The menu is shared: a window closed while running or in fastest mode left it so. What the
    // run shows on it follows from the snapshot the opening gives.
    SpeedFastest()->setChecked(false);
    AppleShowOptions()->setVisible(false);
    AppleHideOptions()->setVisible(true);
    setAcceptDrops(true);
    m_controller->open();
    // The default button has the focus, so Space or Return starts at once.
    m_calculate->setFocus(Qt::OtherFocusReason);
}

void Window1::showColours()
{
    // The window paints its own white: what is drawn on it is dark whatever the desktop's colours,
    // which still give the buttons and the menu bar.
    const QPalette colours = onWhite(palette());
    m_content->setPalette(colours);
    if (!m_options)
        return;
    // The options group's style sheet gives its controls the colours they had when it was
    // applied, not their parent's: each is told.
    m_options->setPalette(colours);
    for (QWidget *w : m_options->findChildren<QWidget *>())
        w->setPalette(colours);
    // The separator's line in the greys of a light window; the little arrows belong to their
    // white field: light faces, black arrows.
    m_separator->setPalette(lightButtons(colours));
    QList<QWidget *> arrows = m_arrows->findChildren<QWidget *>();
    arrows << m_arrows;
    for (QWidget *w : arrows)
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
    if (!m_closed)
        Close();
    event->accept();
}

void Window1::keyPressEvent(QKeyEvent *event)
{
    // Return clicks whichever default button is enabled (setDefault acts only in dialogs).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (m_calculate->isEnabled())
            m_calculate->click();
        else if (m_pause->isEnabled())
            m_pause->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

int Window1::contentHeight() const
{
    return m_content->height();
}

void Window1::setContentHeight(int height)
{
    m_content->setFixedSize(kWidth, height);
}

qint64 Window1::tier() const
{
    return m_controller->tier();
}

QString Window1::ActualPi() const
{
    return m_controller->pi().text();
}

qint64 Window1::CalculationNum() const
{
    return m_controller->calculationNum();
}

bool Window1::isRunning() const
{
    return m_controller->isRunning();
}

QAction *Window1::menuItem(const QString &name) const
{
    return MenuBar1::shared().item(name);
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
}

void Window1::showDisplay(const Controller::Snapshot &s)
{
    if (s.displaySerial != m_shownOnScreen) {
        m_shownOnScreen = s.displaySerial;
        m_approximation->setText(plainText(s.display.text()));
        m_approximation->setCursorPosition(0);
    }
    if (s.tier != m_tierOnScreen) {
        m_tierOnScreen = s.tier;
        showNumber(m_lastTerm, lastTermCaption(s.tier), tr("This is the last calculation that was completed. "),
                   kTermPoints);
        showNumber(m_termCount, termCountCaption(s.tier), tr("Which calculation you are on. "), kTermPoints);
    }
    emit displayRefreshed();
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
