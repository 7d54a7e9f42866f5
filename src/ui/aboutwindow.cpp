// SPDX-License-Identifier: MIT
#include "ui/aboutwindow.h"

#include "engine/version.h"
#include "ui/designfont.h"
#include "ui/icon.h"
#include "ui/resources.h"

#include <QFont>
#include <QLabel>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

#include <functional>
#include <utility>

namespace zirvo {

namespace {

constexpr int kPictureSide = 128; // the part of the picture that is shown
constexpr int kCanvasSide = 48;   // the size it is shown at

// A plain drawing surface whose painting is done by its window.
class Canvas : public QWidget {
public:
    Canvas(QWidget *parent, std::function<void(QPainter &)> paint) : QWidget(parent), m_paint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter g(this);
        m_paint(g);
    }

private:
    std::function<void(QPainter &)> m_paint;
};

QLabel *caption(QWidget *parent, const char *name, const QRect &rect, const QString &text, int pixelSize, bool bold)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(rect);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font = designFont(label->font(), pixelSize, DesignFace::Inherited);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

AboutPicture::AboutPicture()
    : AboutPicture(QStringLiteral(":/pictures/pi-picture.png"), QStringLiteral(":/pictures/pi-mask.png"))
{
}

AboutPicture::AboutPicture(const QString &pictureFile, const QString &maskFile)
    : m_pictureFile(pictureFile), m_maskFile(maskFile)
{
}

QImage AboutPicture::loaded(QImage &kept, const QString &file)
{
    if (kept.isNull()) {
        ensureResources();
        ++m_reads;
        kept.load(file); // stays null when the file cannot be read or decoded
    }
    return kept;
}

QImage AboutPicture::PiPicture()
{
    return loaded(m_picture, m_pictureFile);
}

QImage AboutPicture::PiMask()
{
    return loaded(m_mask, m_maskFile);
}

AboutWindow::AboutWindow(AboutPicture &picture) : m_picture(picture)
{
    Layout();
    CreateControls();
}

void AboutWindow::Layout()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("About Zirvo"));
    setWindowIcon(programIcon());
    resize(250, 188);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
}

void AboutWindow::CreateControls()
{
    auto *canvas = new Canvas(this, [this](QPainter &g) { Canvas1_Paint(g); });
    canvas->setObjectName(QStringLiteral("Canvas1"));
    canvas->setGeometry(101, 14, kCanvasSide, kCanvasSide);

    caption(this, "StaticText1", QRect(20, 74, 210, 20), QStringLiteral("Zirvo"), 14, true);
    caption(this, "StaticText2", QRect(20, 106, 210, 20), QStringLiteral("v. " ZIRVO_VERSION), 10, false);
    auto *notice = caption(this, "StaticText3", QRect(20, 138, 210, 30),
                           tr("Made by the Zirvo developers\nfor everyone who likes pi"), 10, false);
    notice->setWordWrap(true);
    // The licence, in the fine print below the notice, where the window has room left.
    caption(this, "StaticText4", QRect(20, 170, 210, 14), tr("Released under the MIT License"), 9, false);
}

void AboutWindow::Canvas1_Paint(QPainter &g)
{
    const QImage picture = m_picture.PiPicture();
    if (picture.isNull())
        return;

    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage mask = m_picture.PiMask();
    if (!mask.isNull()) {
        // Where the mask does not reach (a smaller mask), the picture stays opaque.
        QImage alpha = mask.convertToFormat(QImage::Format_Grayscale8).copy(image.rect());
        alpha.invertPixels();
        image.setAlphaChannel(alpha);
    }

    // Scale by area averaging to the device's pixels: a plain bilinear draw of a 128-pixel
    // picture into 48 pixels would skip source pixels and roughen the sign's edges.
    const qreal ratio = g.device() ? g.device()->devicePixelRatioF() : 1.0;
    const int side = qCeil(kCanvasSide * ratio);
    QImage shown = image.copy(0, 0, kPictureSide, kPictureSide)
                       .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(ratio);
    g.drawImage(QRectF(0, 0, kCanvasSide, kCanvasSide), shown);
}

} // namespace zirvo
