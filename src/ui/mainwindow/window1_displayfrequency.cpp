// SPDX-License-Identifier: MIT
// The display-frequency field and its little arrows.
#include "ui/mainwindow/window1.h"

#include "ui/mainwindow/window1controls.h"
#include "ui/widgets/littlearrows.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace zirvo {

QString Window1::frequencyTag(const QString &frequency)
{
    // The text goes in as it stands: an empty field leaves two spaces in a row.
    return helpTag(window1Control(kFrequencyField), frequency);
}

void Window1::EditField2_TextChange()
{
    m_controller->setFrequency(textToNumber(m_ui.frequency->text()));
    showFrequencyTag();
}

void Window1::showFrequency(int frequency)
{
    // The controller has the number already: the field only shows it.
    const QSignalBlocker quiet(m_ui.frequency);
    m_ui.frequency->setText(numberToText(static_cast<std::int64_t>(frequency)));
    showFrequencyTag();
}

void Window1::showFrequencyTag()
{
    const QString t = frequencyTag(m_ui.frequency->text());
    for (QWidget *w : {static_cast<QWidget *>(m_ui.displayEvery), static_cast<QWidget *>(m_ui.calculations),
                       static_cast<QWidget *>(m_ui.frequency), static_cast<QWidget *>(m_ui.arrows)})
        w->setToolTip(t);
}

void Window1::LittleArrows1_Up()
{
    m_ui.frequency->setText(numberToText(textToNumber(m_ui.frequency->text()) + 2));
    if (textToNumber(m_ui.frequency->text()) > 1000)
        m_ui.frequency->setText(QStringLiteral("1000"));
}

void Window1::LittleArrows1_Down()
{
    m_ui.frequency->setText(numberToText(textToNumber(m_ui.frequency->text()) - 2));
    if (textToNumber(m_ui.frequency->text()) < 2)
        m_ui.frequency->setText(QStringLiteral("2"));
}

} // namespace zirvo
