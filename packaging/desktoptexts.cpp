// SPDX-License-Identifier: MIT
// Writes the desktop entry and the document type with their texts in every language of the
// program's translations: the English texts of a template, each followed by its translations from
// the built zirvo_<language>.qm files, so that a language added to i18n/ reaches the launcher and
// the file manager as it reaches the windows. lupdate reads the texts below into the .ts files.
//
//   zirvo_desktop_texts desktop|mime TEMPLATE OUTPUT LANGUAGE=QM...
//
// A translatable line of the template whose text is not in the table below is an error: its
// translations could never be written.
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Text {
    const char *context;
    // QT_TRANSLATE_NOOP3 gives the pair {source, disambiguation}.
    struct {
        const char *source;
        const char *key;
    } text;
};

// The key is the disambiguation: the same words could be a comment in one place and keywords in
// another, which a translator may render differently.
const Text kTexts[] = {
    {"Desktop entry", QT_TRANSLATE_NOOP3("Desktop entry", "Pi Approximation", "GenericName")},
    {"Desktop entry",
     QT_TRANSLATE_NOOP3("Desktop entry", "Approximate pi by the Leibniz series and watch it grow", "Comment")},
    //: Words a launcher's search finds the program by, each ended by a semicolon.
    {"Desktop entry", QT_TRANSLATE_NOOP3("Desktop entry", "pi;series;Leibniz;calculation;", "Keywords")},
    {"Document type", QT_TRANSLATE_NOOP3("Document type", "Saved pi calculation", "comment")},
};

struct Language {
    QString name;
    std::unique_ptr<QTranslator> translator;
};

void fail(const QString &message)
{
    std::fprintf(stderr, "zirvo_desktop_texts: %s\n", qPrintable(message));
    std::exit(1);
}

const Text *find(const char *context, const QString &source, const QString &key)
{
    for (const Text &t : kTexts)
        if (QLatin1String(t.context) == QLatin1String(context) && QString::fromUtf8(t.text.source) == source &&
            QLatin1String(t.text.key) == key)
            return &t;
    return nullptr;
}

// A desktop entry's value is one line; its escapes are \n, \t, \r and \\.
QString desktopValue(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c.category() != QChar::Other_Control)
            out += c;
    }
    return out;
}

QString xmlText(const QString &text)
{
    QString out = text.toHtmlEscaped();
    out.remove(QRegularExpression(QStringLiteral("[\\x00-\\x08\\x0b\\x0c\\x0e-\\x1f]")));
    return out;
}

QString xmlUnescaped(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4 || (args[1] != u"desktop" && args[1] != u"mime"))
        fail(QStringLiteral("usage: zirvo_desktop_texts desktop|mime TEMPLATE OUTPUT LANGUAGE=QM..."));
    const bool desktop = args[1] == u"desktop";

    std::vector<Language> languages;
    for (const QString &arg : args.mid(4)) {
        const qsizetype eq = arg.indexOf(u'=');
        const QString name = arg.left(eq);
        if (eq <= 0 || !QRegularExpression(QStringLiteral("^[a-z]{2,3}(_[A-Z]{2})?$")).match(name).hasMatch())
            fail(QStringLiteral("'%1' is not LANGUAGE=QM").arg(arg));
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(arg.mid(eq + 1)))
            fail(QStringLiteral("cannot load %1").arg(arg.mid(eq + 1)));
        languages.push_back({name, std::move(translator)});
    }

    QFile in(args[2]);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("%1: %2").arg(args[2], in.errorString()));
    const QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');

    // Desktop entry: "Key=Text" for the translated keys. Document type: "<comment>Text</comment>".
    const QRegularExpression desktopLine(QStringLiteral("^(GenericName|Comment|Keywords)=(.*)$"));
    const QRegularExpression mimeLine(QStringLiteral("^(\\s*)<(comment)>([^<]*)</comment>$"));
    QString output;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (i + 1 < lines.size() || !line.isEmpty())
            output += line + u'\n';
        const QRegularExpressionMatch m = (desktop ? desktopLine : mimeLine).match(line);
        if (!m.hasMatch())
            continue;
        const char *context = desktop ? "Desktop entry" : "Document type";
        const QString key = desktop ? m.captured(1) : m.captured(2);
        const QString source = desktop ? m.captured(2) : xmlUnescaped(m.captured(3));
        const Text *text = find(context, source, key);
        if (!text)
            fail(QStringLiteral("%1:%2: \"%3\" is not among the translatable texts of this tool")
                     .arg(args[2])
                     .arg(i + 1)
                     .arg(source));
        for (const Language &language : languages) {
            const QString translated = language.translator->translate(text->context, text->text.source, text->text.key);
            if (translated.isEmpty())
                continue;
            if (desktop)
                output += QStringLiteral("%1[%2]=%3\n").arg(key, language.name, desktopValue(translated));
            else
                output += QStringLiteral("%1<comment xml:lang=\"%2\">%3</comment>\n")
                              .arg(m.captured(1), language.name, xmlText(translated));
        }
    }

    QSaveFile out(args[3]);
    if (!out.open(QIODevice::WriteOnly) || out.write(output.toUtf8()) < 0 || !out.commit())
        fail(QStringLiteral("%1: %2").arg(args[3], out.errorString()));
    return 0;
}
