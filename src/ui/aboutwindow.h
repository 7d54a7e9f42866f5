#pragma once
// The About window: the program's picture above its name, its version and the maker's notice.

#include <QImage>
#include <QString>
#include <QWidget>

class QPainter;

namespace zirvo {

class AboutWindow : public QWidget {
    Q_OBJECT
public:
    // The open About window, or a new one when none is open. Showing it is the caller's step;
    // it deletes itself when closed.
    static AboutWindow *obtain();

    // The picture and its mask, each read on its first use and kept until the program ends.
    // A null image means the read failed; nothing is kept then, so the next use reads again.
    // The mask is 8-bit grey, black where the picture is opaque, white where it is transparent.
    static QImage PiPicture();
    static QImage PiMask();

    // Paints Canvas1: the picture's top-left 128 x 128 pixels through the mask, scaled to 48 x 48.
    // Without a picture the canvas stays empty; without a mask the picture is drawn opaque.
    void Canvas1_Paint(QPainter &g);

    // Where the two pictures are read from: the program's resources, unless tests point them
    // at other files. Either call forgets the pictures read so far.
    static void setPictureFiles(const QString &picture, const QString &mask);
    static void useResourcePictures();
    // Reads of either picture attempted since the program started, failed ones included.
    static int pictureReads();

private:
    AboutWindow();
    void Layout();
    void CreateControls();
};

} // namespace zirvo
