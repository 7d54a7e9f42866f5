// SPDX-License-Identifier: MIT
#pragma once
// The About window: the program's picture above its name, its version and the maker's notice.

#include <QImage>
#include <QString>
#include <QWidget>

class QPainter;

namespace zirvo {

// The About window's picture and its mask, each read from its file on its first use and kept
// from then on, for every About window that shows them. A null image means the read failed;
// nothing is kept then, so the next use reads again. The mask is 8-bit grey, black where the
// picture is opaque, white where it is transparent.
class AboutPicture {
public:
    // The program's own, from its resources.
    AboutPicture();
    AboutPicture(const QString &pictureFile, const QString &maskFile);

    QImage PiPicture();
    QImage PiMask();
    // Reads of either file attempted so far, failed ones included.
    int reads() const { return m_reads; }

private:
    QImage loaded(QImage &kept, const QString &file);

    QString m_pictureFile;
    QString m_maskFile;
    QImage m_picture;
    QImage m_mask;
    int m_reads = 0;
};

class AboutWindow : public QWidget {
    Q_OBJECT
public:
    // Showing it is the caller's step; it deletes itself when closed. `picture` must outlive it.
    explicit AboutWindow(AboutPicture &picture);

    // Paints Canvas1: the picture's top-left 128 x 128 pixels through the mask, scaled to 48 x 48.
    // Without a picture the canvas stays empty; without a mask the picture is drawn opaque.
    void Canvas1_Paint(QPainter &g);

private:
    void Layout();
    void CreateControls();

    AboutPicture &m_picture;
};

} // namespace zirvo
