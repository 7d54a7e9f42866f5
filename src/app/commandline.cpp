#include "app/commandline.h"

#include "app/translations.h"
#include "engine/plaintext.h"
#include "engine/version.h"

#include <QByteArrayView>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zirvo {

// The texts of the command line, in the user's language.
class CommandLine {
    Q_DECLARE_TR_FUNCTIONS(zirvo::CommandLine)
};

namespace {

// Qt's own options, which the windowing application takes off the command line itself: accepted
// here so that `zirvo -style fusion` still works, and kept out of the help.
struct QtOption {
    const char *name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},      {"platformpluginpath", true},
    {"platformtheme", true}, {"plugin", true},
    {"display", true},       {"qwindowgeometry", true},
    {"qwindowtitle", true},  {"qwindowicon", true},
    {"session", true},       {"style", true},
    {"stylesheet", true},    {"reverse", false},
};

void print(std::FILE *to, const QString &s)
{
    const QByteArray bytes = s.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

// The length of the well-formed UTF-8 sequence at bytes[at] and its code point in *point; 0 when
// none starts there (no overlong forms, no surrogates, nothing past U+10FFFF).
int utf8SequenceAt(QByteArrayView bytes, qsizetype at, char32_t *point)
{
    const auto lead = uchar(bytes[at]);
    if (lead < 0x80) {
        *point = lead;
        return 1;
    }
    int length = 0;
    char32_t least = 0;
    char32_t c = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        least = 0x80;
        c = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        least = 0x800;
        c = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        least = 0x10000;
        c = lead & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() - at < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        const auto next = uchar(bytes[at + i]);
        if ((next & 0xc0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3f);
    }
    if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        return 0;
    *point = c;
    return length;
}

// An argument's bytes as text that the parser can take apart and give back whole: UTF-8 as the
// text it is, and each byte that is not part of it as a lone surrogate U+DC80 to U+DCFF, which
// text decoded from UTF-8 never holds. So a file name in another encoding comes back as its bytes.
constexpr char16_t kEscapedByte = 0xdc00;

QString argumentText(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t point = 0;
        const int length = utf8SequenceAt(bytes, at, &point);
        if (length == 0) {
            text += QChar(char16_t(kEscapedByte + uchar(bytes[at])));
            ++at;
            continue;
        }
        text += QString::fromUcs4(&point, 1);
        at += length;
    }
    return text;
}

QByteArray argumentBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        if (unit >= kEscapedByte + 0x80 && unit <= kEscapedByte + 0xff) {
            bytes += char(unit - kEscapedByte);
            continue;
        }
        // Well-formed otherwise: a surrogate pair, or a unit of its own.
        const qsizetype units = QChar::isHighSurrogate(unit) && at + 1 < text.size() ? 2 : 1;
        bytes += QStringView(text).sliced(at, units).toUtf8();
        at += units - 1;
    }
    return bytes;
}

// The parser keeps the "--" that ends the options to itself, and a "--" may also be an option's
// value (-style --). So every "--" is followed by this mark before parsing, and the parser tells
// which one it was: after the "--" that ends the options the mark is a positional argument, as is
// every later one, and after a "--" that is a value it is a hidden option of that name. Nobody
// can type it: decoded arguments hold no surrogate below U+DC80.
QString endMarkName()
{
    return QString(QChar(kEscapedByte));
}

QString endMark()
{
    return QLatin1String("-") + endMarkName();
}

// A file: URL from the command line, its bytes as they are: what is not ASCII is escaped first,
// so that QUrl keeps the bytes of a name that is not UTF-8.
QUrl commandLineUrl(const QByteArray &argument)
{
    QByteArray encoded;
    encoded.reserve(argument.size());
    for (const char c : argument) {
        const auto b = uchar(c);
        if (b >= 0x80 || b <= 0x20 || b == 0x7f)
            encoded += '%' + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        else
            encoded += c;
    }
    return QUrl::fromEncoded(encoded, QUrl::TolerantMode);
}

// A file argument as the file to open.
FilePath document(const QByteArray &argument, bool asName, const FilePath &workingFolder)
{
    if (!asName && argument.startsWith("file:")) {
        const QUrl url = commandLineUrl(argument);
        // One that is no URL is kept as it is, an address that opening refuses.
        if (!url.isValid() || !url.isLocalFile())
            return FilePath::elsewhere(argument);
        return FilePath::fromFileUrl(url).absolute(workingFolder);
    }
    // Absolute, since a running program that receives it has its own working folder.
    return FilePath::fromNative(argument).absolute(workingFolder);
}

QByteArray noDisplayLine()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool x11 = qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland =
        qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    QString reason;
    if (!platform.isEmpty())
        reason = CommandLine::tr("the window system \u201c%1\u201d could not be started")
                     .arg(plainTerminalText(QString::fromLocal8Bit(platform), 40));
    else if (!x11 && !wayland)
        reason = CommandLine::tr("there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    else if (x11)
        reason = CommandLine::tr("the display \u201c%1\u201d cannot be reached")
                     .arg(plainTerminalText(qEnvironmentVariable("DISPLAY"), 40));
    else
        reason = CommandLine::tr("the display \u201c%1\u201d cannot be reached")
                     .arg(plainTerminalText(qEnvironmentVariable("WAYLAND_DISPLAY"), 40));
    return (QStringLiteral("zirvo: ") + CommandLine::tr("cannot open a window: %1").arg(reason) + u'\n').toLocal8Bit();
}

} // namespace

ParsedCommandLine parseCommandLine(const QByteArrayList &arguments, const FilePath &workingFolder)
{
    QCommandLineParser parser;
    // Qt's options are written with one dash (-style); so -h and -v are the options h and v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(CommandLine::tr(
        "Approximates pi by the series 4(1 \u2212 1/3 + 1/5 \u2212 \u2026) and shows the value as it grows."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  CommandLine::tr("Shows this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     CommandLine::tr("Shows the version and exits."));
    parser.addOption(help);
    parser.addOption(version);
    for (const QtOption &o : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(o.name), QString(),
                                  o.takesValue ? QStringLiteral("value") : QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    QCommandLineOption afterValue(endMarkName());
    afterValue.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(afterValue);
    parser.addPositionalArgument(CommandLine::tr("files"),
                                 CommandLine::tr("Saved calculations (.pi files) to open; put -- before a name "
                                                 "that starts with a dash."),
                                 CommandLine::tr("[file.pi ...]"));

    QStringList texts;
    texts.reserve(2 * arguments.size());
    for (const QByteArray &argument : arguments) {
        texts << argumentText(argument);
        if (argument == "--")
            texts << endMark();
    }

    ParsedCommandLine result;
    if (!parser.parse(texts)) {
        result.action = ParsedCommandLine::Action::Fail;
        result.output = QStringLiteral("zirvo: ") + plainTerminalText(parser.errorText()) + u'\n' +
                        CommandLine::tr("Try \u201czirvo --help\u201d for more information.") + u'\n';
        return result;
    }
    if (parser.isSet(help)) {
        result.action = ParsedCommandLine::Action::ShowHelp;
        result.output = parser.helpText();
    } else if (parser.isSet(version)) {
        result.action = ParsedCommandLine::Action::ShowVersion;
        result.output = QStringLiteral("Zirvo " ZIRVO_VERSION "\n");
    }
    bool asNames = false;
    for (const QString &positional : parser.positionalArguments()) {
        if (positional == endMark()) {
            asNames = true; // its "--" ended the options, or came after the one that did
            continue;
        }
        result.documents << document(argumentBytes(positional), asNames, workingFolder);
    }
    return result;
}

std::optional<int> answerCommandLine(int argc, char **argv, QByteArray *noDisplay, QList<FilePath> *documents)
{
    // A copy, so that this application object cannot change what the real one sees; the help's
    // usage line names the program, not whatever path or text started it.
    std::vector<char *> args(argv, argv + argc);
    char name[] = "zirvo";
    if (args.empty())
        args.push_back(name);
    else
        args[0] = name;
    args.push_back(nullptr);
    int count = int(args.size()) - 1;

    QCoreApplication core(count, args.data());
    installTranslations(core, translationFolders());
    // The arguments' bytes, not core.arguments(): a name that is not UTF-8 would lose its own.
    QByteArrayList arguments;
    for (int i = 0; i < count; ++i)
        arguments << QByteArray(args[size_t(i)]);
    const ParsedCommandLine cl = parseCommandLine(arguments);
    if (noDisplay)
        *noDisplay = noDisplayLine();
    switch (cl.action) {
    case ParsedCommandLine::Action::ShowHelp:
    case ParsedCommandLine::Action::ShowVersion:
        print(stdout, cl.output);
        return 0;
    case ParsedCommandLine::Action::Fail:
        print(stderr, cl.output);
        return kUsageError;
    case ParsedCommandLine::Action::Run:
        break;
    }
    if (documents)
        *documents = cl.documents;
    return std::nullopt;
}

namespace {

struct HeldMessage {
    QtMsgType type;
    const char *file;
    int line;
    const char *function;
    const char *category;
    QString text;
};

QtMessageHandler g_previous = nullptr;
QList<HeldMessage> *g_held = nullptr;
QByteArray *g_noDisplay = nullptr;

void holdMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        // Qt found no display; it would abort. The status says what went wrong, the line why.
        std::fwrite(g_noDisplay->constData(), 1, size_t(g_noDisplay->size()), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    // Category, file and function names are static strings in the code that logs.
    g_held->append({type, context.file, context.line, context.function, context.category, message});
}

} // namespace

DisplayGuard::DisplayGuard(const QByteArray &noDisplay) : m_active(true)
{
    g_held = new QList<HeldMessage>;
    g_noDisplay = new QByteArray(noDisplay);
    g_previous = qInstallMessageHandler(holdMessages);
}

DisplayGuard::~DisplayGuard()
{
    release();
}

void DisplayGuard::release()
{
    if (!m_active)
        return;
    m_active = false;
    qInstallMessageHandler(g_previous);
    for (const HeldMessage &m : *g_held) {
        const QMessageLogContext context(m.file, m.line, m.function, m.category);
        if (g_previous)
            g_previous(m.type, context, m.text);
    }
    delete g_held;
    g_held = nullptr;
    delete g_noDisplay;
    g_noDisplay = nullptr;
}

} // namespace zirvo
