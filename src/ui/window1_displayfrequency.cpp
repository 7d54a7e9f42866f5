// The display-frequency field and its little arrows.
#include "ui/window1.h"

#include "ui/widgets/littlearrows.h"
#include "ui/window1controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace zirvo {

QString Window1::frequencyTag(const QString &frequency)
{
    // The text goes in as it stands: an empty field leaves two spaces in a row.
    return helpTag(window1Control("EditField2"), frequency);
}

void Window1::EditField2_TextChange()
{
    m_controller->setFrequency(textToNumber(m_frequency->text()));
    showFrequencyTag();
}

void Window1::showFrequency(int frequency)
{
    // The controller has the number already: the field only shows it.
    const QSignalBlocker quiet(m_frequency);
    m_frequency->setText(numberToText(static_cast<std::int64_t>(frequency)));
    showFrequencyTag();
}

void Window1::showFrequencyTag()
{
    const QString t = frequencyTag(m_frequency->text());
    for (QWidget *w : {static_cast<QWidget *>(m_displayEvery), static_cast<QWidget *>(m_calculations),
                       static_cast<QWidget *>(m_frequency), static_cast<QWidget *>(m_arrows)})
        w->setToolTip(t);
}

void Window1::LittleArrows1_Up()
{
    m_frequency->setText(numberToText(textToNumber(m_frequency->text()) + 2));
    if (textToNumber(m_frequency->text()) > 1000)
        m_frequency->setText(QStringLiteral("1000"));
}

void Window1::LittleArrows1_Down()
{
    m_frequency->setText(numberToText(textToNumber(m_frequency->text()) - 2));
    if (textToNumber(m_frequency->text()) < 2)
        m_frequency->setText(QStringLiteral("2"));
}

} // namespace zirvo
