// SPDX-License-Identifier: MIT
#include "support/appprobe.h"
#include "support/zirvotest.h"
#include "ui/aboutwindow.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>

using namespace zirvo;

namespace {

// Tests the About window in two ways: the application's own window with its real artwork, and
// separate windows on generated PNG files whose colours are known. initTestCase writes those files
// once, canvasOf shows a window and renders its canvas area, and the tests compare pixels of that
// image with the picture or the window background. Windows borrow their AboutPicture, so cleanup,
// which Qt Test runs after each test or data row, deletes the windows first and releases m_picture
// last.
const QColor kBlue(0x10, 0x30, 0xC0);
const QColor kRed(0xE0, 0x10, 0x10);
const QRect kCanvas(101, 14, 48, 48);

// Allows a difference of 2 per channel for rounding in scaling and rendering: red 0x10 matches
// 0x12 but not 0x13. Alpha is ignored.
bool sameColour(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

QString describe(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

// A macro, because QVERIFY2 returns from the function it stands in, which has to be the test
// itself. Both arguments appear twice in the expansion, so pass expressions that can be repeated
// without changing the result.
#define COMPARE_COLOUR(actual, expected)                                                                               \
    QVERIFY2(sameColour((actual), (expected)),                                                                         \
             qPrintable(QStringLiteral("got %1, expected %2").arg(describe(actual), describe(expected))))

// For a window with WA_DeleteOnClose, close() merely queues the deletion; sending the
// DeferredDelete events carries it out before this returns. The pointer passed in is then
// dangling, so callers watch the window through a QPointer.
void closeAndDelete(QWidget *w)
{
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the canvas shows, as part of the window (its background included).
QImage canvasOf(AboutWindow *w)
{
    w->show();
    // A window that is not exposed in time gives a null image, which a comparison with 48 x 48
    // catches.
    if (!QTest::qWaitForWindowExposed(w))
        return QImage();
    // grab() multiplies the size by the device pixel ratio, so canvas coordinates equal image
    // pixels at a ratio of 1.
    return w->grab(kCanvas).toImage();
}

// A point of the picture, in its 128 x 128 pixels, well inside an opaque part of the mask.
QPoint solidPoint(const QImage &mask)
{
    // As 8-bit grey, black is 0 whatever format the mask was stored in.
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    // Starting at 4 and ending at 123 keeps the 9 x 9 block around the point within 0 to 127. The
    // mask must therefore be at least 128 x 128.
    for (int y = 4; y < 124; ++y) {
        for (int x = 4; x < 124; ++x) {
            // The whole block has to be black, because one canvas pixel covers about 2.7 picture
            // pixels (128 / 48) and scaling may blend neighbours. Nine picture pixels span about
            // 3.4 canvas pixels, which keeps the mask's edge away from the sampled one.
            bool solid = true;
            for (int dy = -4; dy <= 4 && solid; ++dy)
                for (int dx = -4; dx <= 4 && solid; ++dx)
                    solid = qGray(grey.pixel(x + dx, y + dy)) == 0;
            if (solid)
                return QPoint(x, y);
        }
    }
    // No such block was found; artworkShapes tests for the negative x.
    return QPoint(-1, -1);
}

QPoint onCanvas(QPoint picturePoint)
{
    // Multiplies before dividing, since 48 / 128 alone would be 0 in integers. Picture x 32
    // becomes 12 and 95 becomes 35.
    return QPoint(picturePoint.x() * 48 / 128, picturePoint.y() * 48 / 128);
}

// The application's About window, and what it shows.
AboutWindow *aboutWindow()
{
    return App::instance()->aboutWindow();
}

AboutPicture &shownPicture()
{
    return AppProbe::aboutPicture(*App::instance());
}

} // namespace

class TestAboutWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void oneWindowAtATime();
    void windowSettings();
    void captions_data();
    void captions();
    void canvasGeometry();
    void artworkShapes();
    void paintShowsBackgroundThroughTheMask();
    void picturesAreReadOnceAcrossOpenings();
    void failedReadIsRetried();
    void paint_data();
    void paint();
    void onlyTheTopLeft128PixelsAreShown();

private:
    // Builds the path without looking for the file, so a name that was never written serves as a
    // missing picture.
    QString file(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
    // A window of its own showing these files; cleanup ends both. m_picture, once set, must
    // outlive the windows on it.
    AboutWindow *windowShowing(const QString &picture, const QString &mask)
    {
        // This destroys the previous AboutPicture, so no window may still be using it: call this
        // once per test.
        m_picture = std::make_unique<AboutPicture>(picture, mask);
        return new AboutWindow(*m_picture);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<AboutPicture> m_picture;
};

void TestAboutWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());

    // A white picture with a blue square from 32 to 96, and a mask that keeps only the square.
    QImage square(128, 128, QImage::Format_RGB32);
    square.fill(Qt::white);
    // The temporary painter ends with this statement, so the image is no longer being painted on
    // when it is saved.
    QPainter(&square).fillRect(32, 32, 64, 64, kBlue);
    QVERIFY(square.save(file("square.png")));

    // In a mask black keeps the picture and white lets the background through.
    QImage mask(128, 128, QImage::Format_Grayscale8);
    mask.fill(Qt::white);
    QPainter(&mask).fillRect(32, 32, 64, 64, Qt::black);
    QVERIFY(mask.save(file("square-mask.png")));

    // The same picture with a red band beyond its top-left 128 x 128 pixels.
    QImage wide(160, 160, QImage::Format_RGB32);
    wide.fill(kRed);
    {
        QPainter g(&wide);
        g.fillRect(0, 0, 128, 128, Qt::white);
        g.fillRect(32, 32, 64, 64, kBlue);
    }
    QVERIFY(wide.save(file("wide.png")));
}

void TestAboutWindow::cleanup()
{
    // The loop runs over a returned list, and closing merely queues deletions, so its pointers
    // stay valid until the events are sent below.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Catches a window that survives closing. On failure the function returns here, leaving
    // m_picture alive for that window.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    m_picture.reset();
}

void TestAboutWindow::oneWindowAtATime()
{
    QPointer<AboutWindow> first = aboutWindow();
    QVERIFY(first);
    QVERIFY(!first->isVisible()); // showing is the caller's step
    QCOMPARE(aboutWindow(), first.data());

    first->show();
    QCOMPARE(aboutWindow(), first.data());
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);

    closeAndDelete(first);
    QVERIFY(first.isNull()); // closing deletes it
    AboutWindow *second = aboutWindow();
    QVERIFY(second);
    QVERIFY(!second->isVisible());
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
}

void TestAboutWindow::windowSettings()
{
    AboutWindow *w = aboutWindow();
    QVERIFY(w->isWindow());
    QCOMPARE(w->size(), QSize(250, 188));
    QCOMPARE(w->minimumSize(), QSize(64, 64));
    QCOMPARE(w->maximumSize(), QSize(32000, 32000));
    QCOMPARE(w->windowTitle(), QStringLiteral("About Zirvo"));
    // closeAndDelete and cleanup depend on this attribute to get rid of the window.
    QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!w->windowIcon().isNull());
    QVERIFY(!w->windowIcon().pixmap(16, 16).isNull());
    QVERIFY(!w->windowIcon().pixmap(256, 256).isNull());
}

void TestAboutWindow::captions_data()
{
    // The rows must stream their values in the order of these columns, with the same types.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("text"); // null: any text with that many lines
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    // clang-format off
    QTest::newRow("name") << "StaticText1" << QRect(20, 74, 210, 20) << 1 << "Zirvo" << 14 << true;
    QTest::newRow("version") << "StaticText2" << QRect(20, 106, 210, 20) << 1 << "v. 1.0.0" << 10
                             << false;
    // Two lines share 30 pixels, and the box ends at 168, two pixels above the licence.
    QTest::newRow("notice") << "StaticText3" << QRect(20, 138, 210, 30) << 2 << QString() << 10
                            << false;
    // clang-format on
    // Below the notice, inside the window's 188 pixels.
    // clang-format off
    QTest::newRow("licence") << "StaticText4" << QRect(20, 170, 210, 14) << 1 << "Released under the MIT License"
                             << 9 << false;
    // clang-format on
}

void TestAboutWindow::captions()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(int, lines);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    AboutWindow *w = aboutWindow();
    auto *label = w->findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), w);
    QCOMPARE(label->geometry(), rect);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Splitting an empty text still gives one line, so the loop below also rejects blank lines.
    const QStringList shownLines = label->text().split(QLatin1Char('\n'));
    QCOMPARE(shownLines.size(), lines);
    for (const QString &line : shownLines)
        QVERIFY(!line.trimmed().isEmpty());
    // Tests for null, not empty: the notice row passes QString() to skip the comparison.
    if (!text.isNull())
        QCOMPARE(label->text(), text);
    QCOMPARE(label->font().pixelSize(), pixelSize);
    QCOMPARE(label->font().bold(), bold);
    QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignHCenter));
    // The window has not been shown here, so isVisible() would be false; isVisibleTo asks whether
    // the label would appear along with it.
    QVERIFY(label->isVisibleTo(w));
    QVERIFY(label->isEnabled());

    // The text fits its box without clipping.
    const QRect needed =
        QFontMetrics(label->font())
            .boundingRect(QRect(QPoint(0, 0), rect.size()), int(label->alignment()) | Qt::TextWordWrap, label->text());
    // With word wrap, text that is too long grows in height, and a single word that is too wide
    // grows in width, so both are compared.
    QVERIFY2(needed.width() <= rect.width() && needed.height() <= rect.height(),
             qPrintable(QStringLiteral("needs %1 x %2").arg(needed.width()).arg(needed.height())));
}

void TestAboutWindow::canvasGeometry()
{
    AboutWindow *w = aboutWindow();
    auto *canvas = w->findChild<QWidget *>(QStringLiteral("Canvas1"));
    QVERIFY(canvas);
    QCOMPARE(canvas->parentWidget(), w);
    QCOMPARE(canvas->geometry(), kCanvas);
    QCOMPARE(canvas->x() * 2 + canvas->width(), w->width()); // centred: 101 + 48 + 101 = 250
}

void TestAboutWindow::artworkShapes()
{
    const QImage picture = shownPicture().PiPicture();
    const QImage mask = shownPicture().PiMask();
    // Larger artwork is allowed, as the window shows its top-left 128 x 128 pixels.
    QVERIFY(picture.width() >= 128 && picture.height() >= 128);
    QCOMPARE(mask.size(), picture.size());
    QVERIFY(mask.isGrayscale());

    // Transparent at the corners, opaque on the sign, and the sign differs from the ground.
    QCOMPARE(qGray(mask.pixel(0, 0)), 255);
    QCOMPARE(qGray(mask.pixel(127, 127)), 255);
    const QPoint sign = solidPoint(mask);
    QVERIFY(sign.x() >= 0);
    QVERIFY(!sameColour(picture.pixelColor(sign), picture.pixelColor(0, 0)));
}

void TestAboutWindow::paintShowsBackgroundThroughTheMask()
{
    AboutWindow *w = aboutWindow();
    const QImage shown = canvasOf(w);
    QCOMPARE(shown.size(), QSize(48, 48));
    // Taken from the window's palette, so the test does not depend on the desktop's colours.
    const QColor background = w->palette().color(QPalette::Window);
    for (const QPoint corner : {QPoint(0, 0), QPoint(47, 0), QPoint(0, 47), QPoint(47, 47)})
        COMPARE_COLOUR(shown.pixelColor(corner), background);

    const QPoint sign = solidPoint(shownPicture().PiMask());
    COMPARE_COLOUR(shown.pixelColor(onCanvas(sign)), shownPicture().PiPicture().pixelColor(sign));
}

void TestAboutWindow::picturesAreReadOnceAcrossOpenings()
{
    // The expected colour comes from the application's pictures, because asking the new object
    // would trigger the reads that are counted below.
    const QPoint sign = solidPoint(shownPicture().PiMask());
    const QColor signColour = shownPicture().PiPicture().pixelColor(sign);
    // The program's own pictures, not read yet: the windows below read them.
    m_picture = std::make_unique<AboutPicture>();
    AboutPicture &pictures = *m_picture;
    const int before = pictures.reads();

    QPointer<AboutWindow> first = new AboutWindow(pictures);
    COMPARE_COLOUR(canvasOf(first).pixelColor(onCanvas(sign)), signColour);
    // One read for the picture and one for the mask. The second rendering and the second window
    // must leave the count there.
    QCOMPARE(pictures.reads(), before + 2);
    COMPARE_COLOUR(canvasOf(first).pixelColor(onCanvas(sign)), signColour);
    closeAndDelete(first);
    QVERIFY(first.isNull());

    AboutWindow *second = new AboutWindow(pictures);
    COMPARE_COLOUR(canvasOf(second).pixelColor(onCanvas(sign)), signColour);
    QCOMPARE(pictures.reads(), before + 2);
}

void TestAboutWindow::failedReadIsRetried()
{
    const QString later = file("later.png");
    AboutPicture pictures(later, file("square-mask.png"));
    // Counts are compared with this starting value, so it need not be 0.
    const int before = pictures.reads();

    // A failed read is not remembered: two calls make two attempts.
    QVERIFY(pictures.PiPicture().isNull());
    QVERIFY(pictures.PiPicture().isNull());
    QCOMPARE(pictures.reads(), before + 2);

    // QFile::copy does not overwrite, so it succeeds only while later.png does not exist.
    QVERIFY(QFile::copy(file("square.png"), later));
    // The third attempt succeeds and its result is kept, so the next call adds no read: 2 + 1 = 3.
    QCOMPARE(pictures.PiPicture().size(), QSize(128, 128));
    QCOMPARE(pictures.PiPicture().size(), QSize(128, 128));
    QCOMPARE(pictures.reads(), before + 3);
}

void TestAboutWindow::paint_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<bool>("withMask");
    QTest::addColumn<bool>("cornerIsGround"); // else the window background shows there
    QTest::addColumn<bool>("squareShown");

    // The four rows cover each combination of present and missing files. Without a picture nothing
    // is drawn, so the mask makes no difference.
    QTest::newRow("picture and mask") << true << true << false << true;
    QTest::newRow("mask missing: drawn unmasked") << true << false << true << true;
    QTest::newRow("picture missing: empty") << false << true << false << false;
    QTest::newRow("both missing: empty") << false << false << false << false;
}

void TestAboutWindow::paint()
{
    QFETCH(bool, withPicture);
    QFETCH(bool, withMask);
    QFETCH(bool, cornerIsGround);
    QFETCH(bool, squareShown);

    AboutWindow *w = windowShowing(withPicture ? file("square.png") : file("missing.png"),
                                   withMask ? file("square-mask.png") : file("missing-mask.png"));
    const QColor background = w->palette().color(QPalette::Window);
    QVERIFY(!sameColour(background, Qt::white)); // else a missing mask could not be seen

    const QImage shown = canvasOf(w);
    QCOMPARE(shown.size(), QSize(48, 48));
    // The square of the picture spans 12 to 36 on the 48-pixel canvas.
    COMPARE_COLOUR(shown.pixelColor(2, 2), cornerIsGround ? QColor(Qt::white) : background);
    COMPARE_COLOUR(shown.pixelColor(45, 45), cornerIsGround ? QColor(Qt::white) : background);
    COMPARE_COLOUR(shown.pixelColor(24, 24), squareShown ? kBlue : background);
    // Close to the square's left and bottom edges: canvas (13, 34) lies near picture (35, 91),
    // within 32 to 95, so a small error in scale or offset shows up here.
    COMPARE_COLOUR(shown.pixelColor(13, 34), squareShown ? kBlue : background);
}

void TestAboutWindow::onlyTheTopLeft128PixelsAreShown()
{
    // With no mask the picture is drawn unmasked, so red would be visible if it were included.
    const QImage shown = canvasOf(windowShowing(file("wide.png"), file("missing-mask.png")));
    QCOMPARE(shown.size(), QSize(48, 48));
    // Scaling the whole 160 pixels would bring the red band in and move the square up and left.
    COMPARE_COLOUR(shown.pixelColor(47, 47), Qt::white);
    COMPARE_COLOUR(shown.pixelColor(47, 24), Qt::white);
    // Tells the two scalings apart: the square ends at 96 * 48 / 128 = 36 here, but would end at
    // 96 * 48 / 160 = 28.8 if the whole image were scaled.
    COMPARE_COLOUR(shown.pixelColor(34, 34), kBlue);
    COMPARE_COLOUR(shown.pixelColor(13, 13), kBlue);
}

ZIRVO_BARE_TEST_MAIN(TestAboutWindow)
#include "test_aboutwindow.moc"
