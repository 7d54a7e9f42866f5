// SPDX-License-Identifier: MIT
// Hostile saved calculations: whatever a file holds, the window shows it as text, stays alive,
// answers and keeps its memory; a file it cannot show is refused with a message that names it.
#include "support/fakedialogs.h"
#include "support/files.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zirvo;
using test::FakeDialogs;
using test::putFile;

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define ZIRVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZIRVO_ADDRESS_SANITIZER 1
#endif
#endif

// Generous bounds that prove the window is not hung and its memory is not running away; they
// are not speed or memory goals (the benchmarks measure those).
constexpr qint64 kAnswersWithinMs = 1000;
#ifdef ZIRVO_ADDRESS_SANITIZER
// The sanitizer pads every block and holds freed ones back for a while, so resident memory grows
// with all that was allocated, not with what is kept.
constexpr qint64 kGrowthBoundKiB = 4 * 32 * 1024;
#else
constexpr qint64 kGrowthBoundKiB = 32 * 1024;
#endif
// Past these the case has run away: the main thread is stuck or about to be killed, so it
// cannot fail the test itself, and the watchdog ends the process with the reason instead.
constexpr qint64 kRunawayKiB = 512 * 1024;
constexpr std::chrono::seconds kRunawayTime(15);

constexpr int kLongestLine = Window1::kLongestLine;

// The process's resident memory in KiB (VmRSS of /proc/self/status), or -1.
qint64 residentKiB()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char buf[8192];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    buf[n] = '\0';
    const char *at = std::strstr(buf, "VmRSS:");
    return at ? std::strtoll(at + 6, nullptr, 10) : -1;
}

// Watches a case from another thread: the peak of resident memory while it runs, and a hard stop
// when it runs away.
class Watchdog {
public:
    explicit Watchdog(QByteArray what) : m_what(std::move(what)), m_base(residentKiB()), m_peak(m_base)
    {
        m_thread = std::thread([this] { watch(); });
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    bool measures() const { return m_base >= 0; }
    qint64 peakGrowthKiB() const { return m_peak.load() - m_base; }

private:
    void watch()
    {
        const auto deadline = std::chrono::steady_clock::now() + kRunawayTime;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            const bool done = m_wake.wait_for(lock, std::chrono::milliseconds(2), [this] { return m_done; });
            const qint64 now = residentKiB();
            if (now > m_peak)
                m_peak = now;
            if (done)
                return;
            const char *why = nullptr;
            if (now - m_base > kRunawayKiB)
                why = "its resident memory grew by more than 512 MiB";
            else if (std::chrono::steady_clock::now() > deadline)
                why = "the main thread did not come back within 15 s";
            if (why) {
                std::fprintf(stderr, "FAIL!  : %s: %s\n", m_what.constData(), why);
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    const QByteArray m_what;
    const qint64 m_base;
    std::atomic<qint64> m_peak;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

// What a label draws, on a clear image: its text, without the background.
QImage drawn(QLabel *label)
{
    QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// What a plain-text label of the same font, colours, alignment and size draws for the text.
QImage plainRendering(const QLabel *label, const QString &text)
{
    QLabel reference;
    reference.setTextFormat(Qt::PlainText);
    reference.setFont(label->font());
    QPalette colours = label->palette();
    colours.setResolveMask(~QPalette::ResolveMask(0));
    reference.setPalette(colours);
    reference.setAlignment(label->alignment());
    reference.setFixedSize(label->size());
    reference.setText(text);
    return drawn(&reference);
}

QByteArray repeated(const char *unit, qsizetype units)
{
    return QByteArray(unit).repeated(units);
}

// Literals with NUL bytes in them, whole.
template <qsizetype N> QByteArray bytes(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}
template <qsizetype N> QString text(const char (&literal)[N])
{
    return QString::fromUtf8(literal, N - 1);
}

// Hebrew, Latin and a right-to-left override, over and over: of the texts tried, the dearest for
// Qt to lay out (about 2 us a character).
const char *const kMixedDirections = "\u05D0a\u202E"; // 6 bytes
constexpr int kMixedDirectionsChars = 3;

enum class OpenBy { Dialog, HandOver };

struct Shown {
    QString pi;      // EditField1 and ActualPi
    QString caption; // StaticText10
};

} // namespace

Q_DECLARE_METATYPE(OpenBy)

class TestHostileFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { test::programDialogs().install(nullptr); }
    void init();
    void cleanup();

    void opening_data();
    void opening();
    void messageShowsAFileNameAsText();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString url(const QString &name) const { return QUrl::fromLocalFile(path(name)).toString(); }
    void openBy(OpenBy how, const QString &file);
    QStringList snapshot() const;

    FakeDialogs m_fake;
    StandardDialogs m_real;
    QTemporaryDir m_dir;
    Window1 *m_w = nullptr;
};

void TestHostileFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    test::programDialogs().install(&m_fake);
    QVERIFY2(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600) == 0, std::strerror(errno));
    QImage picture(40, 15, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(path("picture.png")));
    QVERIFY2(residentKiB() > 0, "no VmRSS in /proc/self/status");
}

void TestHostileFiles::init()
{
    m_fake.calls.clear();
    m_fake.answers.clear();
    m_fake.messagesAllowed = 0;
    m_w = test::freshMainWindow();
}

void TestHostileFiles::cleanup()
{
    QVERIFY2(m_fake.answers.isEmpty(), "a file dialog that was expected did not open");
    QFile::remove(path("hostile.pi"));
}

void TestHostileFiles::openBy(OpenBy how, const QString &file)
{
    switch (how) {
    case OpenBy::Dialog:
        m_fake.answers << file;
        QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton5"), Qt::LeftButton);
        break;
    case OpenBy::HandOver:
        App::instance()->openDocuments({FilePath::fromText(file)});
        break;
    }
}

QStringList TestHostileFiles::snapshot() const
{
    return {Window1Probe::ActualPi(*m_w),
            test::control<QLineEdit>(m_w, "EditField1")->text(),
            QString::number(Window1Probe::tier(*m_w)),
            test::control<QLabel>(m_w, "StaticText7")->text(),
            test::control<QLabel>(m_w, "StaticText10")->text(),
            test::control<QLabel>(m_w, "StaticText12")->text(),
            QStringList{Window1Probe::seconds(*m_w), Window1Probe::minutes(*m_w), Window1Probe::hours(*m_w),
                        Window1Probe::days(*m_w)}
                .join('|')};
}

void TestHostileFiles::opening_data()
{
    QTest::addColumn<OpenBy>("how");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("tick");       // one second of the clock after the load
    QTest::addColumn<QString>("pi");      // ActualPi, and EditField1 in its shown form; empty for a refused file
    QTest::addColumn<QString>("caption"); // the elapsed-time caption, StaticText10 in its shown form
    QTest::addColumn<QString>("refusal"); // the reason given; empty when the file loads

    auto markup = [](const QByteArray &line3) { return "3.14\n21\n" + line3 + "\n05\n00\n00\n0\n"; };
    const QByteArray img = "<img src=\"";
    const QByteArray deepNesting = "<b>x" + repeated("<div>", 100000);
    const QByteArray nestingInBounds = "<b>x" + repeated("<div>", (kLongestLine - 4) / 5);
    // The seven lines just under the reader's 1 MiB, nearly all of it line 3.
    const QByteArray nearTheByteBound = repeated(kMixedDirections, (1024 * 1024 - 64) / qstrlen(kMixedDirections));
    const QByteArray atTheLineLimit = repeated(kMixedDirections, kLongestLine / kMixedDirectionsChars) +
                                      repeated("a", kLongestLine % kMixedDirectionsChars);
    const QString atTheLineLimitText = QString::fromUtf8(atTheLineLimit);
    const QByteArray numberAtTheLineLimit = "3." + repeated("1", kLongestLine - 2);

    const struct {
        const char *name;
        QByteArray content;
        bool tick;
        Shown shown;
        QString refusal;
    } files[] = {
        {"image from /dev/zero",
         markup(img + "file:///dev/zero\">"),
         false,
         {"3.14", "<img src=\"file:///dev/zero\">"},
         {}},
        {"image from a fifo",
         markup(img + url("fifo").toUtf8() + "\">"),
         false,
         {"3.14", "<img src=\"" + url("fifo") + "\">"},
         {}},
        {"image from a local picture",
         markup(img + url("picture.png").toUtf8() + "\">"),
         false,
         {"3.14", "<img src=\"" + url("picture.png") + "\">"},
         {}},
        {"big red markup",
         markup("<b><font size=7 color=red>HTML</font></b>"),
         false,
         {"3.14", "<b><font size=7 color=red>HTML</font></b>"},
         {}},
        {"an entity", markup("&lt;b&gt;0:00:00:05"), false, {"3.14", "&lt;b&gt;0:00:00:05"}, {}},
        {"100,000 nested divs", markup(deepNesting), false, {}, "Its line 3 is longer than 4096 characters"},
        {"nested divs up to the line limit",
         markup(nestingInBounds),
         false,
         {"3.14", QString::fromLatin1(nestingInBounds)},
         {}},
        {"line 3 near the 1 MiB bound",
         markup(nearTheByteBound),
         false,
         {},
         "Its line 3 is longer than 4096 characters"},
        {"line 1 past the line limit",
         repeated("3", kLongestLine + 1) + "\n21\n0:00:00:05\n",
         false,
         {},
         "Its line 1 is longer than 4096 characters"},
        {"a clock field past the line limit",
         "3.14\n21\n0:00:00:05\n05\n00\n00\n" + repeated("9", kLongestLine + 1),
         false,
         {},
         "Its line 7 is longer than 4096 characters"},
        {"every shown line at the line limit, after a tick",
         numberAtTheLineLimit + "\n21\n" + atTheLineLimit + "\n" + atTheLineLimit + "\n" + atTheLineLimit + "\n" +
             atTheLineLimit + "\n" + atTheLineLimit + "\n",
         true,
         {QString::fromLatin1(numberAtTheLineLimit),
          QStringList{atTheLineLimitText, atTheLineLimitText, atTheLineLimitText, "01"}.join(':')},
         {}},
        {"control characters",
         "3.1\x01\x7f\n21\n\x1b[31m0:00\t:00:05\x08\n05\n00\n00\n0\n",
         false,
         {"3.1\x01\x7f", "\x1b[31m0:00\t:00:05\x08"},
         {}},
        {"bidi overrides",
         "3.14\n21\n\u202E50:00:00:0\u202C\n05\n00\n00\n0\n",
         false,
         {"3.14", "\u202E50:00:00:0\u202C"},
         {}},
        // Line 1 does not start with the number it shows.
        {"a bidi override in front of the value",
         "\u202E3.14\n21\n0:00:00:05\n05\n00\n00\n0\n",
         false,
         {},
         "It is not a saved calculation: its line 1 is not a number"},
        {"NUL bytes",
         bytes("3.1\0\n21\n0:00\0<b>x</b>\n05\n00\n00\n0\n"),
         false,
         {text("3.1\0"), text("0:00\0<b>x</b>")},
         {}},
        {"invalid UTF-8",
         "3.\xff\n21\n\xfe:00:00:05\xff\n05\n00\n00\n0\n",
         false,
         {"3.\uFFFD", "\uFFFD:00:00:05\uFFFD"},
         {}},
        // The clock keeps a field it does not count up, and rebuilds the caption from the fields.
        {"markup in a clock field, after a tick",
         "3.14\n21\n0:00:00:05\n05\n00\n00\n<img src=\"file:///dev/zero\">\n",
         true,
         {"3.14", "<img src=\"file:///dev/zero\">:00:00:06"},
         {}},
    };
    const struct {
        const char *name;
        OpenBy how;
    } ways[] = {{"Open dialog", OpenBy::Dialog}, {"hand-over", OpenBy::HandOver}};
    for (const auto &f : files)
        for (const auto &w : ways)
            QTest::addRow("%s by %s", f.name, w.name)
                << w.how << f.content << f.tick << f.shown.pi << f.shown.caption << f.refusal;
}

namespace {

// A text as the window shows a file's text: the characters that steer text (C0 and C1 controls,
// U+2028/9, the embeddings and overrides U+202A-E and the isolates U+2066-9) as U+FFFD.
QString shownForm(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029 || (u >= 0x202a && u <= 0x202e) ||
            (u >= 0x2066 && u <= 0x2069))
            c = QChar(QChar::ReplacementCharacter);
    }
    return text;
}

} // namespace

void TestHostileFiles::opening()
{
    QFETCH(OpenBy, how);
    QFETCH(QByteArray, content);
    QFETCH(bool, tick);
    QFETCH(QString, pi);
    QFETCH(QString, caption);
    QFETCH(QString, refusal);
    const QString file = path("hostile.pi");
    putFile(file, content);
    const QStringList before = snapshot();
    m_fake.messagesAllowed = refusal.isEmpty() ? 0 : 1;

    qint64 tookMs = 0;
    qint64 growthKiB = 0;
    {
        Watchdog dog(QTest::currentDataTag());
        QVERIFY(dog.measures());
        QElapsedTimer clock;
        clock.start();
        openBy(how, file);
        if (tick)
            m_w->Timer2_Action();
        // Every control lays out and paints what it now shows, as on screen.
        m_w->grab();
        QCoreApplication::processEvents();
        tookMs = clock.elapsed();
        growthKiB = dog.peakGrowthKiB();
    }
    QVERIFY2(tookMs < kAnswersWithinMs, qPrintable(QStringLiteral("took %1 ms").arg(tookMs)));
    QVERIFY2(growthKiB < kGrowthBoundKiB, qPrintable(QStringLiteral("memory grew by %1 KiB").arg(growthKiB)));

    auto *elapsed = test::control<QLabel>(m_w, "StaticText10");
    if (refusal.isEmpty()) {
        QVERIFY(m_fake.messages().isEmpty());
        // Kept as the file has it; shown with every control, line-break and direction character
        // as U+FFFD, so none of them can turn or break what is on screen.
        QCOMPARE(Window1Probe::ActualPi(*m_w), pi);
        QCOMPARE(Window1Probe::controller(*m_w).elapsed(), caption);
        QCOMPARE(test::control<QLineEdit>(m_w, "EditField1")->text(), shownForm(pi));
        QCOMPARE(elapsed->text(), shownForm(caption));
        // What is drawn is the text itself, not what a markup reading would make of it.
        QVERIFY(drawn(elapsed) == plainRendering(elapsed, shownForm(caption)));
    } else {
        QCOMPARE(m_fake.messages().size(), 1);
        QCOMPARE(m_fake.messages().first().text,
                 QStringLiteral("Could not open \u201c%1\u201d:\n%2.").arg(file, refusal));
        QCOMPARE(snapshot(), before);
    }
}

void TestHostileFiles::messageShowsAFileNameAsText()
{
    // A name that reads as markup, in the real message box a failed hand-over shows.
    const QString file = path("<img src=\"file:///dev/zero\"><font size=7 color=red>x</font>.pi");
    const QString expected = QStringLiteral("Could not open \u201c%1\u201d:\nNo such file or directory.").arg(file);
    test::programDialogs().install(&m_real);
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    bool seen = false;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.stop();
        box->grab(); // laid out and painted, as on screen
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            shown = label->text();
            format = label->textFormat();
        }
        seen = true;
        box->accept();
    });
    answer.start();
    qint64 tookMs = 0;
    qint64 growthKiB = 0;
    {
        Watchdog dog(QTest::currentTestFunction());
        QElapsedTimer clock;
        clock.start();
        App::instance()->openDocuments({FilePath::fromText(file)});
        tookMs = clock.elapsed();
        growthKiB = dog.peakGrowthKiB();
    }
    test::programDialogs().install(&m_fake);
    QVERIFY2(tookMs < kAnswersWithinMs, qPrintable(QStringLiteral("took %1 ms").arg(tookMs)));
    QVERIFY2(growthKiB < kGrowthBoundKiB, qPrintable(QStringLiteral("memory grew by %1 KiB").arg(growthKiB)));
    QVERIFY(seen);
    QCOMPARE(shown, expected);
    QCOMPARE(format, Qt::PlainText);
}

ZIRVO_TEST_MAIN(TestHostileFiles)
#include "test_hostilefiles.moc"
