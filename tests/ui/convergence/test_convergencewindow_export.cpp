// SPDX-License-Identifier: MIT
// Exporting the run from the Convergence window: each form, the failures and what they leave, a
// run with nothing in it, pictures that stand alone, and SVG that other readers draw as it is.
#include "convergencewindowfixture.h"

#include <QAbstractAxis>
#include <QPainter>
#include <QProcess>
#include <QXmlStreamReader>

#include <algorithm>
#include <set>

using namespace zirvo;
using namespace zirvo::test;

namespace {

// The SVG drawn at this many pixels a unit, by readers that lay its texts out with their own fonts.
constexpr int kZoom = 2;

// Each text element's whole text, in order.
QStringList svgTexts(const QByteArray &svg)
{
    QStringList texts;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("text"))
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return xml.hasError() ? QStringList{QStringLiteral("unreadable SVG: ") + xml.errorString()} : texts;
}

// The SVG drawn on white by Qt's own renderer ("qt") or by librsvg's command ("rsvg-convert").
QImage drawnSvg(const QByteArray &svg, const QString &reader, QString *error)
{
    QImage image;
    if (reader == u"qt") {
        QSvgRenderer renderer(svg);
        if (!renderer.isValid()) {
            *error = QStringLiteral("Qt's renderer cannot read it");
            return {};
        }
        image = QImage(renderer.defaultSize() * kZoom, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    }
    const QString program = QStandardPaths::findExecutable(reader);
    if (program.isEmpty()) {
        *error = reader + QStringLiteral(" is not installed: scripts/bootstrap test installs librsvg2-bin");
        return {};
    }
    QProcess process;
    process.start(program, {QStringLiteral("--zoom"), QString::number(kZoom), QStringLiteral("--format"),
                            QStringLiteral("png"), QStringLiteral("--background-color"), QStringLiteral("white")});
    process.write(svg);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = reader + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    image = QImage::fromData(process.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        *error = reader + QStringLiteral(" gave no PNG");
    return image;
}

// The pixels where two drawings of the same size differ clearly (not in a shade of smoothing).
QList<QPoint> differing(const QImage &a, const QImage &b)
{
    QList<QPoint> out;
    if (a.size() != b.size())
        return out;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) +
                          std::abs(qBlue(p[x]) - qBlue(q[x]));
            if (d > 96)
                out << QPoint(x, y);
        }
    }
    return out;
}

} // namespace

class TestConvergenceExport : public QObject, public ConvergenceWindowFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void exportsEachForm_data();
    void exportsEachForm();
    void exportFailuresSayWhyAndWriteNothing_data();
    void exportFailuresSayWhyAndWriteNothing();
    void failedExportKeepsTheOldFile_data();
    void failedExportKeepsTheOldFile();
    void exportOfNoRunIsRefused_data();
    void exportOfNoRunIsRefused();
    void exportedPicturesStandAlone_data();
    void exportedPicturesStandAlone();
    void axisTitlesWholeInTheSvg_data();
    void axisTitlesWholeInTheSvg();
};

void TestConvergenceExport::exportsEachForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("byButton");
    QTest::newRow("csv by Ctrl+E") << "run.csv" << false;
    QTest::newRow("csv by the button") << "run.csv" << true;
    QTest::newRow("png") << "chart.png" << false;
    QTest::newRow("svg") << "chart.svg" << true;
    QTest::newRow("upper-case extension") << "CHART.PNG" << false;
}

void TestConvergenceExport::exportsEachForm()
{
    QFETCH(QString, name);
    QFETCH(bool, byButton);
    QAction *action = ConvergenceWindowProbe::exportAction(*m_c);
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
    QVERIFY(m_c->actions().contains(action));

    runAMoment();

    const QString path = m_dir.filePath(name);
    QFile::remove(path);
    m_dialogs.answers << path;
    if (byButton)
        m_c->findChild<QPushButton *>(QStringLiteral("ExportButton"))->click();
    else
        action->trigger();
    QVERIFY(m_dialogs.answers.isEmpty());
    QCOMPARE(m_dialogs.calls.size(), 1);
    const FileDialogSettings &asked = m_dialogs.calls.front().settings;
    QCOMPARE(m_dialogs.calls.front().kind, test::FakeDialogs::Kind::Save);
    QCOMPARE(asked.title, QStringLiteral("Export Convergence"));
    QCOMPARE(asked.suggestedName, QStringLiteral("Convergence.csv"));
    for (const char *form : {"*.csv", "*.png", "*.svg"})
        QVERIFY(asked.filter.contains(QLatin1String(form)));
    QCOMPARE(asked.folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QVERIFY(m_dialogs.messages().isEmpty());

    const QByteArray bytes = test::fileBytes(path);
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("csv")) {
        QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.takeLast(), QByteArray()); // each line ends in a line feed
        QCOMPARE(lines.takeFirst(), QByteArray(kConvergenceCsvHeader));
        const auto &samples = m_c->samples();
        QCOMPARE(lines.size(), qsizetype(samples.size()));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QList<QByteArray> f = lines[i].split(',');
            QCOMPARE(f.size(), 6);
            const RunSample &r = samples[std::size_t(i)];
            QCOMPARE(f[0].toLongLong(), r.terms);
            QCOMPARE(f[1].toDouble(), r.value);
            QCOMPARE(f[2], QByteArray(exactPartialSum(r.terms)->decimal.c_str()));
            QCOMPARE(f[3].toDouble(), r.seriesError);
            QCOMPARE(f[4].toDouble(), *r.drift);
        }
    } else if (suffix == QLatin1String("png")) {
        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        const QSize chart = m_c->findChild<QChartView *>(QStringLiteral("ConvergenceChart"))->size();
        // As wide as the chart at twice its size; the title over it and the legend under it.
        QCOMPARE(image.width(), chart.width() * 2);
        QVERIFY2(image.height() > chart.height() * 2, qPrintable(QString::number(image.height())));
        // A chart, not an empty page: more than one colour in it.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours << image.pixel(x, y);
        QVERIFY(colours.size() > 3);
    } else {
        QVERIFY(bytes.contains("<svg"));
        QSvgRenderer svg(bytes);
        QVERIFY(svg.isValid());
        QVERIFY(!svg.defaultSize().isEmpty());
        // Its texts include the axes' labels.
        for (const QString &l : ConvergenceWindowProbe::axisLabels(*m_c, Qt::Vertical))
            QVERIFY2(bytes.contains(l.toUtf8()), qPrintable(l));
    }
}

void TestConvergenceExport::exportFailuresSayWhyAndWriteNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("makeFolder"); // made before the export, "" none
    QTest::addColumn<QString>("makeFile");
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("a folder") << "folder.csv"
                              << "folder.csv"
                              << ""
                              << "Could not export";
    QTest::newRow("below a file") << "plain/run.csv"
                                  << ""
                                  << "plain"
                                  << "Could not export";
    QTest::newRow("below no folder") << "missing/run.png"
                                     << ""
                                     << ""
                                     << "Could not export";
    QTest::newRow("another extension") << "run.txt"
                                       << ""
                                       << ""
                                       << "\u201c";
    QTest::newRow("no extension") << "run"
                                  << ""
                                  << ""
                                  << "\u201c";
}

void TestConvergenceExport::exportFailuresSayWhyAndWriteNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, makeFolder);
    QFETCH(QString, makeFile);
    QFETCH(QString, messageStart);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!makeFolder.isEmpty())
        QVERIFY(QDir(dir.path()).mkdir(makeFolder));
    if (!makeFile.isEmpty())
        test::putFile(dir.filePath(makeFile), "keep");
    m_w->Timer1_Action(); // a step: there is a run to export
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QString path = dir.filePath(name);
    m_dialogs.answers << path;
    m_dialogs.messagesAllowed = 1;
    QVERIFY(!m_c->exportRun());
    const QList<test::FakeDialogs::Call> messages = m_dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.front().text.startsWith(messageStart), qPrintable(messages.front().text));
    QVERIFY2(messages.front().text.contains(QDir::toNativeSeparators(path)), qPrintable(messages.front().text));
    if (messageStart == QStringLiteral("\u201c"))
        for (const char *form : {".csv", ".png", ".svg"})
            QVERIFY(messages.front().text.contains(QLatin1String(form)));
    // Nothing written: the folder holds what it held, the file and the folder as they were.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    if (!makeFile.isEmpty())
        QCOMPARE(test::fileBytes(dir.filePath(makeFile)), QByteArray("keep"));
    if (!makeFolder.isEmpty())
        QVERIFY(QDir(dir.filePath(makeFolder)).isEmpty());
}

void TestConvergenceExport::failedExportKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("planted"); // the name is another user's link, in a shared folder
    QTest::addColumn<QString>("reason");
    for (const char *form : {"csv", "png", "svg"}) {
        // The file-size limit makes the disk look full to the writer (root is not exempt).
        QTest::addRow("full disk, %s", form)
            << QStringLiteral("run.%1").arg(QLatin1String(form)) << false << "File too large";
#ifdef Q_OS_UNIX
        // Only root can make a link that belongs to someone else.
        if (::geteuid() == 0)
            QTest::addRow("another user's link, %s", form)
                << QStringLiteral("shared/run.%1").arg(QLatin1String(form)) << true
                << "belongs to another user and lies in a shared folder";
#endif
    }
}

void TestConvergenceExport::failedExportKeepsTheOldFile()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, name);
    QFETCH(bool, planted);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
    QCOMPARE(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("shared"))).constData(), 01777), 0);
    const QByteArray old(5000, 'o');
    // What the export would overwrite: the file of that name, or the one the link leads to.
    const QString victim = planted ? dir.filePath(QStringLiteral("victim.txt")) : dir.filePath(name);
    test::putFile(victim, old);
    if (planted) {
        const QByteArray link = QFile::encodeName(dir.filePath(name));
        QCOMPARE(::symlink("../victim.txt", link.constData()), 0);
        QCOMPARE(::lchown(link.constData(), 65534, 65534), 0); // nobody's
    }
    m_w->Timer1_Action(); // a step: there is a run to export
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    struct rlimit limit;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    if (!planted) {
        struct rlimit tiny = limit;
        tiny.rlim_cur = 16; // below the smallest export
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    }
    m_dialogs.answers << dir.filePath(name);
    m_dialogs.messagesAllowed = 1;
    const bool exported = m_c->exportRun();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, handler);

    QVERIFY(!exported);
    const QList<test::FakeDialogs::Call> messages = m_dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.front().text.contains(reason), qPrintable(messages.front().text));
    QCOMPARE(test::fileBytes(victim), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QCOMPARE(
        QDir(dir.filePath(QStringLiteral("shared"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        planted ? QStringList{QFileInfo(name).fileName()} : QStringList{});
#else
    QSKIP("needs Unix file-size limits and links");
#endif
}

void TestConvergenceExport::exportOfNoRunIsRefused_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("refused");
    QTest::newRow("fresh") << "fresh" << true;
    QTest::newRow("after Start Over") << "start over" << true;
    QTest::newRow("a load with nothing to plot") << "unplottable" << true;
    // One point, but of a real state: its row and its point are worth a file.
    QTest::newRow("a loaded state") << "loaded" << false;
}

void TestConvergenceExport::exportOfNoRunIsRefused()
{
    QFETCH(QString, state);
    QFETCH(bool, refused);
    if (state == u"start over") {
        m_w->Timer1_Action();
        test::control<QPushButton>(m_w, QStringLiteral("PushButton3"))->click();
    } else if (state == u"unplottable") {
        load(4, QStringLiteral("3.2"));
    } else if (state == u"loaded") {
        load(2001, QStringLiteral("3.142591654339543"));
    }
    QCOMPARE(m_c->hasRun(), !refused);
    const QString path = m_dir.filePath(QStringLiteral("run.png"));
    QFile::remove(path);
    if (refused) {
        m_dialogs.messagesAllowed = 1;
        QVERIFY(!m_c->exportRun());
        // Said before any file is asked for, and nothing written.
        QVERIFY(m_dialogs.calls.size() == 1 && m_dialogs.messages().size() == 1);
        QVERIFY2(m_dialogs.messages().front().text.contains(QStringLiteral("nothing to export")),
                 qPrintable(m_dialogs.messages().front().text));
        QVERIFY(!QFileInfo::exists(path));
    } else {
        m_dialogs.answers << path;
        QVERIFY(m_c->exportRun());
        QVERIFY(m_dialogs.messages().isEmpty());
        QVERIFY(QFileInfo(path).size() > 0);
    }
}

void TestConvergenceExport::exportedPicturesStandAlone_data()
{
    QTest::addColumn<QSize>("window"); // empty: as it opened
    QTest::newRow("as it opened") << QSize();
    QTest::newRow("smallest") << QSize(1, 1);
}

void TestConvergenceExport::exportedPicturesStandAlone()
{
    QFETCH(QSize, window);
    runAMoment();
    if (!window.isEmpty())
        m_c->resize(m_c->minimumSize());
    QTest::qWait(50); // laid out at that size

    // The title says what run it is and when.
    const QString title = m_c->exportTitle();
    const RunSample &last = m_c->samples().back();
    for (const QString &part :
         {groupedText(last.terms), shortestText(last.value), scientificText(piError(last.value), 2),
          QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))})
        QVERIFY2(title.contains(part), qPrintable(part + QStringLiteral(" not in: ") + title));

    // The PNG is the chart's picture under a band that holds the title; a longer title wraps.
    auto *chart = m_c->findChild<ConvergenceChart *>(QStringLiteral("ConvergenceChart"));
    QVERIFY(chart);
    const QImage bare = chart->image(QString());
    const QImage titled = chart->image(title);
    const int band = titled.height() - bare.height();
    QVERIFY2(band > 0, qPrintable(QString::number(band)));
    QCOMPARE(titled.width(), bare.width());
    // Below the band, the chart as it is drawn without a title (but for a few pixels of
    // anti-aliased text).
    int differ = 0;
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x)
            differ += titled.pixel(x, y + band) != bare.pixel(x, y);
    QVERIFY2(differ <= 16, qPrintable(QString::number(differ)));
    const QRgb background = titled.pixel(0, 0);
    int ink = 0;
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < titled.width(); ++x)
            ink += titled.pixel(x, y) != background;
    QVERIFY2(ink > 100, qPrintable(QString::number(ink)));
    QVERIFY(chart->image(title + u' ' + title + u' ' + title).height() > titled.height());

    // In the SVG each line of the title is one text, the words in order: a reader that lays it
    // out with other fonts leaves no gap inside it (around the minus before the pi).
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(chart->writeSvg(&buffer, title));
    QVERIFY(QSvgRenderer(bytes).isValid());
    static const QRegularExpression text(QStringLiteral("<text [^>]* y=\"([^\"]+)\"[^>]*>([^<]*)</text>"));
    QString joined;
    QStringList lines;
    for (auto it = text.globalMatch(QString::fromUtf8(bytes)); it.hasNext() && joined.size() < title.size();) {
        const QRegularExpressionMatch m = it.next();
        QVERIFY2(!lines.contains(m.captured(1)),
                 qPrintable(QStringLiteral("two texts on one line: ") + joined + u'|' + m.captured(0)));
        lines << m.captured(1);
        joined += m.captured(2);
        if (!joined.endsWith(u' '))
            joined += u' ';
    }
    QCOMPARE(joined.simplified(), title.simplified());
    // The legend's entries whole, each one text (the future's lines have none of their own).
    for (QLegendMarker *marker : chart->chart()->legend()->markers())
        if (marker->isVisible())
            QVERIFY2(bytes.contains(">" + marker->label().toHtmlEscaped().toUtf8() + "<"), qPrintable(marker->label()));
}

void TestConvergenceExport::axisTitlesWholeInTheSvg_data()
{
    QTest::addColumn<QString>("reader");
    QTest::newRow("Qt's renderer") << "qt";
    QTest::newRow("librsvg") << "rsvg-convert";
}

void TestConvergenceExport::axisTitlesWholeInTheSvg()
{
    // An axis title in one text, which a reader lays out whole with its own fonts: written in
    // pieces, one per script, each placed by Qt's fonts, the pi of "distance from pi" is drawn
    // apart from its words, or not at all.
    QFETCH(QString, reader);
    runAMoment();
    QByteArray svg;
    QBuffer buffer(&svg);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(chart()->writeSvg(&buffer, m_c->exportTitle()));
    const QStringList texts = svgTexts(svg);
    QString error;
    const QImage whole = drawnSvg(svg, reader, &error);
    QVERIFY2(!whole.isNull(), qPrintable(error));

    const QList<QAbstractAxis *> axes = chart()->chart()->axes();
    QCOMPARE(axes.size(), 2);
    for (const QAbstractAxis *axis : axes) {
        const QString title = axis->titleText();
        QVERIFY(title.size() > 1);
        // One text holds it whole, and no text a piece of it.
        QVERIFY2(texts.count(title) == 1, qPrintable(title + QStringLiteral(" among: ") + texts.join(u'|')));
        for (const QString &t : texts)
            QVERIFY2(t == title || t.trimmed().isEmpty() || !title.contains(t.trimmed()),
                     qPrintable(QStringLiteral("a piece of ") + title + QStringLiteral(": ") + t));

        // Its ink: where the drawing differs from one without the title; and its last character's,
        // where it differs from one whose title stops a character short.
        const QByteArray element = '>' + title.toHtmlEscaped().toUtf8() + "</text>";
        QCOMPARE(svg.count(element), 1);
        QByteArray without = svg, shorter = svg;
        without.replace(element, "></text>");
        shorter.replace(element, '>' + title.chopped(1).toHtmlEscaped().toUtf8() + "</text>");
        const QList<QPoint> ink = differing(whole, drawnSvg(without, reader, &error));
        const QList<QPoint> last = differing(whole, drawnSvg(shorter, reader, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(ink.size() > 100, qPrintable(title + QStringLiteral(": %1 pixels of ink").arg(ink.size())));
        QVERIFY2(!last.isEmpty(), qPrintable(title + QStringLiteral(": its last character not drawn")));

        // Along its axis (the vertical one's title reads upwards) one run of ink, with no gap
        // wider than a word's space; across it, one line.
        const bool vertical = axis->orientation() == Qt::Vertical;
        const auto along = [vertical](QPoint p) { return vertical ? -p.y() : p.x(); };
        const auto across = [vertical](QPoint p) { return vertical ? p.x() : p.y(); };
        const QFontMetricsF fm(axis->titleFont());
        const double em = fm.height() * kZoom;
        std::set<int> at;
        int acrossLeast = INT_MAX, acrossMost = INT_MIN;
        for (const QPoint &p : ink) {
            at.insert(along(p));
            acrossLeast = std::min(acrossLeast, across(p));
            acrossMost = std::max(acrossMost, across(p));
        }
        int widest = 0;
        for (auto it = std::next(at.begin()); it != at.end(); ++it)
            widest = std::max(widest, *it - *std::prev(it) - 1);
        const QString where = title + QStringLiteral(" drawn by ") + reader;
        QVERIFY2(widest <= 0.6 * em, qPrintable(where + QStringLiteral(": a gap of %1 pixels in it").arg(widest)));
        QVERIFY2(acrossMost - acrossLeast <= 1.5 * em,
                 qPrintable(where + QStringLiteral(": %1 pixels across").arg(acrossMost - acrossLeast)));
        // As long as the title is in Qt's fonts, near enough, and its last character at its end.
        const double length = *at.rbegin() - *at.begin() + 1;
        const double wanted = fm.horizontalAdvance(title) * kZoom;
        QVERIFY2(length > 0.8 * wanted && length < 1.2 * wanted,
                 qPrintable(where + QStringLiteral(": %1 pixels long, %2 wanted").arg(length).arg(wanted)));
        int lastEnd = INT_MIN;
        for (const QPoint &p : last)
            lastEnd = std::max(lastEnd, along(p));
        QVERIFY2(lastEnd == *at.rbegin(), qPrintable(where + QStringLiteral(": its last character not at its end")));
    }
}

ZIRVO_TEST_MAIN(TestConvergenceExport)
#include "test_convergencewindow_export.moc"
