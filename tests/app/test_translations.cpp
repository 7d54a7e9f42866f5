// SPDX-License-Identifier: MIT
// The program in German, as a user whose environment asks for it gets it: the translations load
// for the system locale, the captions, menus, messages and the Help text are German, nothing is
// left in English, every caption still fits its place, and the .ts file is complete and in step
// with the sources. Runs with LANG, LC_ALL and LANGUAGE set to German (see tests/CMakeLists.txt).
#include "app/app.h"
#include "app/translations.h"
#include "support/appprobe.h"
#include "support/convergenceforecastprobe.h"
#include "support/convergencewindowprobe.h"
#include "support/fakedialogs.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"
#include "ui/aboutwindow.h"
#include "ui/convergence/convergenceforecast.h"
#include "ui/convergence/convergencewindow.h"
#include "ui/mainwindow/menubar1.h"
#include "ui/mainwindow/window1.h"
#include "ui/window2.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <QAbstractAxis>
#include <QAbstractSeries>
#include <QChart>
#include <QChartView>

#include <algorithm>
#include <memory>

using namespace zirvo;

namespace {

const QString kTs = QStringLiteral(ZIRVO_SOURCE_DIR "/i18n/zirvo_de.ts");

// Every text a person can see or hear in a window: its title, captions, help tags, spoken names and
// descriptions, chart titles; for the main window its menus too. One entry per line.
QStringList textsOf(QWidget *window)
{
    QStringList texts{window->windowTitle()};
    for (QWidget *w : window->findChildren<QWidget *>()) {
        texts << w->toolTip() << w->accessibleName() << w->accessibleDescription();
        if (auto *l = qobject_cast<QLabel *>(w))
            texts << l->text();
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts << b->text();
        if (auto *g = qobject_cast<QGroupBox *>(w))
            texts << g->title();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            texts << e->text();
        if (auto *v = qobject_cast<QChartView *>(w)) {
            for (QAbstractAxis *a : v->chart()->axes())
                texts << a->titleText();
            for (QAbstractSeries *s : v->chart()->series())
                texts << s->name();
        }
    }
    if (auto *main = qobject_cast<QMainWindow *>(window)) {
        QList<QAction *> actions = main->menuBar()->actions();
        while (!actions.isEmpty()) {
            QAction *a = actions.takeFirst();
            texts << a->text();
            if (a->menu())
                actions << a->menu()->actions();
        }
    }
    QStringList lines;
    for (const QString &t : texts)
        for (const QString &line : t.split(u'\n'))
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
    return lines;
}

struct Windows {
    // The menus in the language installed when the windows opened.
    std::unique_ptr<MenuBar1> menus;
    Window1 *main = nullptr;
    QList<QWidget *> all;
};

Windows openEveryWindow(Dialogs &dialogs)
{
    Windows w;
    w.menus = std::make_unique<MenuBar1>();
    w.main = new Window1(dialogs, *w.menus);
    w.main->Open();
    ConvergenceWindow *convergence = w.main->convergenceWindow();
    convergence->showHelp();
    w.all = {w.main, App::instance()->aboutWindow(), App::instance()->helpWindow(), convergence,
             ConvergenceWindowProbe::helpWindow(*convergence)};
    return w;
}

void closeEveryWindow(Windows &w)
{
    for (QWidget *x : w.all)
        if (x != w.main)
            x->close();
    delete w.main;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.menus.reset(); // the next main window's are built again, in the language then
}

// Captions that do not fit their rectangle, as "name: text".
QStringList clippedCaptions(QWidget *window)
{
    QStringList clipped;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        QString text;
        int room = w->width();
        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->wordWrap()) {
                const QRect needed = test::wrappedTextNeeds(l);
                if (needed.height() > l->height() || needed.width() > l->width())
                    clipped << l->objectName() + QStringLiteral(": ") + l->text();
                continue;
            }
            text = l->text();
        } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
            text = c->text();
            room -= 22; // the box beside the text
        } else if (auto *b = qobject_cast<QPushButton *>(w)) {
            text = b->text();
            room -= 10; // the button's frame
        } else {
            continue;
        }
        const QFontMetrics fm(w->font());
        for (const QString &line : text.split(u'\n'))
            if (fm.horizontalAdvance(line) > room || fm.height() > w->height() + 2)
                clipped << w->objectName() + QStringLiteral(": ") + line;
    }
    return clipped;
}

struct TsMessage {
    QString context;
    QString source;
    QString translation; // the first of forms
    QStringList forms;   // the translation, or its plural forms
    QString type;        // "unfinished", "vanished", "obsolete" or empty
};

QList<TsMessage> readTs(const QString &path, QString *error)
{
    QList<TsMessage> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            m = TsMessage{context, {}, {}, {}, {}};
        } else if (xml.name() == u"source") {
            m.source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            m.type = xml.attributes().value(QStringLiteral("type")).toString();
            m.forms.clear();
            // A text with a count has one form per plural of the language, each checked alone.
            QString text;
            while (xml.readNext() != QXmlStreamReader::EndElement || xml.name() != u"translation") {
                if (xml.hasError())
                    break;
                if (xml.isCharacters())
                    text += xml.text();
                else if (xml.isStartElement() && xml.name() == u"numerusform")
                    m.forms << xml.readElementText();
            }
            if (m.forms.isEmpty())
                m.forms << text;
            m.translation = m.forms.first();
            messages << m;
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

// A row for every language of i18n/: a new zirvo_<language>.ts is checked as German is. No file
// at all is a row that fails, not a test that runs no row.
void addEveryTsFile()
{
    QTest::addColumn<QString>("ts");
    const QDir i18n(QStringLiteral(ZIRVO_SOURCE_DIR "/i18n"));
    const QStringList files = i18n.entryList({QStringLiteral("zirvo_*.ts")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        QTest::newRow("no i18n/zirvo_*.ts") << QString();
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << i18n.filePath(file);
}

QSet<QString> placeholders(const QString &s)
{
    QSet<QString> found;
    static const QRegularExpression re(QStringLiteral("%\\d+"));
    for (auto it = re.globalMatch(s); it.hasNext();)
        found << it.next().captured();
    return found;
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void germanCaptionsMenusAndMessages();
    void qtsOwnTextsAreGerman();
    void nothingIsLeftInEnglish();
    void captionsFitTheirPlaces();
    void helpTextKeepsItsShapeAndFits();
    void tsFileIsCompleteAndSound_data();
    void tsFileIsCompleteAndSound();
    void tsFileHasEveryTextOfTheSources_data();
    void tsFileHasEveryTextOfTheSources();
    void convergenceNumbersHaveTheDecimalComma();
    void matchingDecimalsHaveOneName();

private:
    QStringList m_english;               // every line of text of every window, untranslated
    QStringList m_englishHelp;           // the Help text's lines
    QStringList m_englishClipped;        // captions that do not fit in English (none, or the check is wrong)
    QSet<QString> m_sameInBothLanguages; // translations that are the English word itself
    Windows m_windows;
    test::FakeDialogs m_dialogs;
};

void TestTranslations::initTestCase()
{
    // Qt takes the language from the environment itself, with or without that locale installed.
    QCOMPARE(QLocale::system().language(), QLocale::German);

    Windows english = openEveryWindow(AppProbe::dialogs(*App::instance()));
    for (QWidget *w : english.all)
        m_english << textsOf(w);
    m_englishClipped << clippedCaptions(english.main) << clippedCaptions(App::instance()->aboutWindow());
    m_englishHelp = helpText().split(u'\r');
    closeEveryWindow(english);

    QVERIFY(installTranslations(*QCoreApplication::instance(), {QStringLiteral(ZIRVO_TRANSLATIONS_DIR)}));

    QString error;
    for (const TsMessage &m : readTs(kTs, &error))
        if (m.translation == m.source)
            m_sameInBothLanguages << m.source;
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A name and a version, which no language changes.
    m_sameInBothLanguages << QStringLiteral("Pi\u2248") << QStringLiteral("v. 1.0.0");
}

void TestTranslations::cleanup()
{
    if (m_windows.main)
        closeEveryWindow(m_windows);
    m_windows = Windows();
    m_dialogs.calls.clear();
}

void TestTranslations::germanCaptionsMenusAndMessages()
{
    m_windows = openEveryWindow(m_dialogs);
    Window1 *w = m_windows.main;
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("PushButton1"))->text(), QStringLiteral("Berechnen"));
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("PushButton3"))->text(), QStringLiteral("Neu beginnen"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("StaticText8"))->text(), QStringLiteral("Pr\u00e4zision:"));
    QCOMPARE(App::instance()->helpWindow()->windowTitle(), QStringLiteral("Zirvo-Hilfe"));
    QCOMPARE(App::instance()->aboutWindow()->windowTitle(), QStringLiteral("\u00dcber Zirvo"));

    QCOMPARE(Window1Probe::menuItems(*w).FileMenu->text(), QStringLiteral("&Datei"));
    QCOMPARE(Window1Probe::menuItems(*w).FileSaveAs->text(), QStringLiteral("Speichern unter..."));
    // Each menu of the bar has its own key letter, and the captions keep their words.
    QStringList bar, letters;
    for (QAction *menu : w->menuBar()->actions()) {
        bar << menu->text();
        const qsizetype amp = menu->text().indexOf(u'&');
        QVERIFY2(amp >= 0 && amp + 1 < menu->text().size(), qPrintable(menu->text()));
        letters << menu->text().mid(amp + 1, 1).toLower();
    }
    QCOMPARE(bar, QStringList({QStringLiteral("&Datei"), QStringLiteral("&Bearbeiten"), QStringLiteral("Be&rechnen"),
                               QStringLiteral("&Hilfe")}));
    letters.removeDuplicates();
    QCOMPARE(letters.size(), 4);
    QCOMPARE(Window1Probe::menuItems(*w).AppleHideOptions->text(), QStringLiteral("Optionen ausblenden"));

    // Messages: the window's own, and the reason that the file format's code gives.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.pi")));
    const QString folder = dir.filePath(QStringLiteral("folder.pi"));
    m_dialogs.messagesAllowed = 2;
    w->openSavedCalculation(FilePath::fromText(folder));
    auto drop = std::make_unique<QMimeData>();
    drop->setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("notes.txt")))});
    w->DropObject(drop.get());
    QTRY_COMPARE(m_dialogs.messages().size(), 2);
    QCOMPARE(m_dialogs.messages().at(0).text,
             QStringLiteral("\u201e%1\u201c konnte nicht ge\u00f6ffnet werden:\nEs ist ein Ordner.")
                 .arg(QDir::toNativeSeparators(folder)));
    QCOMPARE(m_dialogs.messages().at(1).text, QStringLiteral("Nur .pi-Dateien werden angenommen"));
}

void TestTranslations::qtsOwnTextsAreGerman()
{
    // Debian's qt6-translations-l10n: the buttons of Qt's dialogs and message boxes.
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    QCOMPARE(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("Speichern"));
}

void TestTranslations::nothingIsLeftInEnglish()
{
    m_windows = openEveryWindow(AppProbe::dialogs(*App::instance()));
    // The tooltips that follow the display-frequency field, after a change.
    m_windows.main->findChild<QLineEdit *>(QStringLiteral("EditField2"))->setText(QStringLiteral("10"));
    QStringList german;
    for (QWidget *w : m_windows.all)
        german << textsOf(w);

    QStringList english;
    for (const QString &line : german) {
        const bool words = std::any_of(line.begin(), line.end(), [](QChar c) { return c.isLetter(); });
        if (words && m_english.contains(line) && !m_sameInBothLanguages.contains(line))
            english << line;
    }
    english.removeDuplicates();
    QVERIFY2(english.isEmpty(), qPrintable(QStringLiteral("still English: ") + english.join(QStringLiteral(" | "))));
    // The check has something to compare: the same windows in English had texts of their own.
    QVERIFY(m_english.size() > 100);
}

void TestTranslations::captionsFitTheirPlaces()
{
    QVERIFY2(m_englishClipped.isEmpty(), qPrintable(m_englishClipped.join(QStringLiteral(" | "))));
    m_windows = openEveryWindow(AppProbe::dialogs(*App::instance()));
    // The windows of fixed layout; the Convergence window's layout makes room for its texts.
    const QStringList clipped = clippedCaptions(m_windows.main) + clippedCaptions(App::instance()->aboutWindow());
    QVERIFY2(clipped.isEmpty(), qPrintable(QStringLiteral("clipped: ") + clipped.join(QStringLiteral(" | "))));
}

void TestTranslations::helpTextKeepsItsShapeAndFits()
{
    const QStringList lines = helpText().split(u'\r');
    QCOMPARE(lines.size(), m_englishHelp.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &de = lines.at(i);
        const QString &en = m_englishHelp.at(i);
        const auto indent = [](const QString &s) {
            return s.size() - QString(s).remove(QRegularExpression(QStringLiteral("^ +"))).size();
        };
        QVERIFY2(de.isEmpty() == en.isEmpty() && indent(de) == indent(en) && de.endsWith(u' ') == en.endsWith(u' '),
                 qPrintable(QStringLiteral("line %1: \"%2\"").arg(i + 1).arg(de)));
        QVERIFY2(de.isEmpty() || de != en, qPrintable(QStringLiteral("line %1 is English").arg(i + 1)));
    }
    QCOMPARE(lines.last(), QStringLiteral("Danke, dass Sie Zirvo verwenden! "));

    auto *label = App::instance()->helpWindow()->findChild<QLabel *>(QStringLiteral("StaticText1"));
    QVERIFY(label);
    const QRect needed = test::wrappedTextNeeds(label);
    App::instance()->helpWindow()->close();
    QVERIFY2(needed.height() <= label->height(),
             qPrintable(QStringLiteral("needs %1 of %2 pixels").arg(needed.height()).arg(label->height())));
}

void TestTranslations::tsFileIsCompleteAndSound_data()
{
    addEveryTsFile();
}

void TestTranslations::tsFileIsCompleteAndSound()
{
    QFETCH(QString, ts);
    QVERIFY2(QFileInfo::exists(ts), "no translation file in i18n/");
    QString error;
    const QList<TsMessage> messages = readTs(ts, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!messages.isEmpty());

    // The file's language is the one its name says: zirvo_fr.ts is French, whatever it was copied from.
    QFile file(ts);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    while (!xml.atEnd() && !(xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"TS")) {
    }
    const QString named = QFileInfo(ts).completeBaseName().mid(int(qstrlen("zirvo_")));
    const QString language = xml.attributes().value(QStringLiteral("language")).toString();
    QVERIFY2(language == named || language.startsWith(named + u'_'),
             qPrintable(QStringLiteral("%1 says its language is \"%2\"").arg(QFileInfo(ts).fileName(), language)));

    QStringList faults;
    for (const TsMessage &message : messages) {
        for (const QString &form : message.forms) {
            TsMessage m = message;
            m.translation = form;
            const QString where = m.context + QStringLiteral(" \"") + m.source + u'"';
            if (!m.type.isEmpty())
                faults << where + QStringLiteral(": ") + m.type;
            else if (m.translation.isEmpty())
                faults << where + QStringLiteral(": no translation");
            else if (placeholders(m.translation) != placeholders(m.source))
                faults << where + QStringLiteral(": other placeholders");
            else if (m.translation.count(u'\n') != m.source.count(u'\n'))
                faults << where + QStringLiteral(": other number of lines");
            else if (m.translation.endsWith(u' ') != m.source.endsWith(u' ') ||
                     m.translation.startsWith(u' ') != m.source.startsWith(u' '))
                faults << where + QStringLiteral(": spaces around it differ");
            else if (m.translation.contains(u'&') != m.source.contains(u'&'))
                faults << where + QStringLiteral(": keyboard mnemonic differs");
            // A desktop entry's list of keywords ends with a semicolon, or its last word is lost.
            else if (m.translation.endsWith(u';') != m.source.endsWith(u';'))
                faults << where + QStringLiteral(": the closing semicolon differs");
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestTranslations::tsFileHasEveryTextOfTheSources_data()
{
    addEveryTsFile();
}

void TestTranslations::tsFileHasEveryTextOfTheSources()
{
    QFETCH(QString, ts);
    QVERIFY2(QFileInfo::exists(ts), "no translation file in i18n/");
    // lupdate over the sources, as the zirvo_lupdate target runs it (the program's texts, the desktop
    // entry's and the document type's), into a copy: a text the .ts lacks comes in unfinished, one
    // that the sources no longer have is dropped.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QFileInfo(ts).fileName());
    QVERIFY(QFile::copy(ts, copy));
    QProcess lupdate;
    lupdate.start(QStringLiteral(ZIRVO_LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                   QStringLiteral("none"), QStringLiteral(ZIRVO_SOURCE_DIR "/src"),
                   QStringLiteral(ZIRVO_SOURCE_DIR "/packaging/desktoptexts.cpp"), QStringLiteral("-ts"), copy});
    QVERIFY2(lupdate.waitForFinished(60000), qPrintable(lupdate.errorString()));
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             lupdate.readAllStandardError().constData());

    QString error;
    const QList<TsMessage> updated = readTs(copy, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList missing;
    for (const TsMessage &m : updated)
        if (m.type == u"unfinished")
            missing << m.context + QStringLiteral(" \"") + m.source + u'"';
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not translated: ") + missing.join(QStringLiteral(", "))));
    const QList<TsMessage> original = readTs(ts, &error);
    QVERIFY2(
        updated.size() == original.size(),
        qPrintable(QStringLiteral("%1 texts in the sources, %2 in the .ts").arg(updated.size()).arg(original.size())));
}

void TestTranslations::convergenceNumbersHaveTheDecimalComma()
{
    m_windows = openEveryWindow(m_dialogs);
    Window1 *main = m_windows.main;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The correctly rounded sum of 1001 terms, as a saved file holds it.
    test::loadThroughFile(main, dir.filePath(QStringLiteral("saved.pi")), 2001, QStringLiteral("3.142591654339543"));
    ConvergenceWindow *c = main->convergenceWindow();
    const auto readout = [c](const char *name) { return c->findChild<QLabel *>(QLatin1String(name))->text(); };
    QCOMPARE(readout("Approximation"), QStringLiteral("3,142591654339543"));
    QCOMPARE(readout("Error"), QStringLiteral("9,99e-04"));
    QVERIFY2(readout("CorrectedEstimate").startsWith(QStringLiteral("3,1415926535")),
             qPrintable(readout("CorrectedEstimate")));
    for (const char *name : {"ExactPartialSum", "ExactCorrectedEstimate"})
        QVERIFY2(readout(name).startsWith(QStringLiteral("3,14")) && !readout(name).contains(u'.'), name);
    QVERIFY2(readout("SeriesError").contains(QRegularExpression(QStringLiteral("^\\d,\\d\\de-\\d\\d$"))),
             qPrintable(readout("SeriesError")));
    // The forecast's rows, its note and its copy.
    auto *forecast = c->findChild<ConvergenceForecast *>();
    QVERIFY(forecast);
    QTRY_VERIFY_WITH_TIMEOUT(
        ConvergenceForecastProbe::forecast(*forecast) && !ConvergenceForecastProbe::isWorking(*forecast), 10000);
    const auto cell = [c](int column) {
        return c->findChild<QLabel *>(QStringLiteral("ForecastCell0_%1").arg(column))->text();
    };
    QVERIFY2(cell(1).startsWith(QStringLiteral("3,14")) && !cell(1).contains(u'.'), qPrintable(cell(1)));
    QVERIFY2(cell(2).contains(u',') && !cell(2).contains(u'.'), qPrintable(cell(2)));
    const QString best = c->findChild<QLabel *>(QStringLiteral("BestError"))->text();
    QVERIFY2(best.contains(QRegularExpression(QStringLiteral("\\d,\\d\\de-\\d\\d"))), qPrintable(best));
    const QStringList copied = forecast->text().split(u'\n');
    QVERIFY(copied.size() > 2);
    QCOMPARE(copied[1].split(u'\t').value(1), cell(1));

    // The main window's value and the exported CSV keep the point, whatever the language.
    QCOMPARE(main->findChild<QLineEdit *>(QStringLiteral("EditField1"))->text(), QStringLiteral("3.142591654339543"));
    const QString csv = dir.filePath(QStringLiteral("run.csv"));
    m_dialogs.answers << csv;
    QVERIFY(c->exportRun());
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = file.readAll().trimmed().split('\n');
    QCOMPARE(rows.size(), 2); // the header and the loaded state's sample
    const QList<QByteArray> fields = rows[1].split(',');
    QVERIFY2(fields.contains("3.142591654339543"), rows[1].constData());
    QCOMPARE(fields.size(), 6); // a decimal comma would split a number in two
    for (const QByteArray &f : fields) {
        bool number = false;
        f.toDouble(&number);                            // as C reads it: with a point
        QVERIFY2(number || f.isEmpty(), f.constData()); // a loaded value has no drift
    }
}

void TestTranslations::matchingDecimalsHaveOneName()
{
    m_windows = openEveryWindow(AppProbe::dialogs(*App::instance()));
    ConvergenceWindow *c = m_windows.main->convergenceWindow();
    auto *forecast = c->findChild<ConvergenceForecast *>();
    QTRY_VERIFY_WITH_TIMEOUT(
        ConvergenceForecastProbe::forecast(*forecast) && !ConvergenceForecastProbe::isWorking(*forecast), 10000);
    // The readouts, the forecast's heading and notes, the tooltips and the help: "richtige
    // Stellen" wherever the decimals that agree with pi's are named, and no other name.
    // Whole texts, their lines joined: a name may run over two.
    QStringList texts;
    for (QWidget *window : {static_cast<QWidget *>(c), ConvergenceWindowProbe::helpWindow(*c)}) {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            texts << w->toolTip() << w->accessibleName() << w->accessibleDescription();
            if (auto *l = qobject_cast<QLabel *>(w))
                texts << l->text();
        }
    }
    for (QString &t : texts)
        t.replace(u'\n', u' ');
    int named = 0;
    QStringList others;
    for (const QString &t : texts) {
        if (t.contains(QStringLiteral("richtige Stellen"), Qt::CaseInsensitive))
            ++named;
        if (t.contains(QStringLiteral("Nachkommastellen")) ||
            t.contains(QStringLiteral("\u00fcbereinstimmende Stellen")) ||
            t.contains(QRegularExpression(QStringLiteral("(?<!richtige |Richtige )Stellen\\b"))))
            others << t;
    }
    others.removeDuplicates();
    QVERIFY2(others.isEmpty(), qPrintable(others.join(QStringLiteral(" | "))));
    // The readouts (three), their tooltips, the forecast's column, its tooltip, the note, the help.
    QVERIFY2(named >= 10, qPrintable(QString::number(named)));
}

ZIRVO_BARE_TEST_MAIN(TestTranslations)

#include "test_translations.moc"
