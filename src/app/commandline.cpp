// SPDX-License-Identifier: MIT
#include "app/commandline.h"

#include "app/translations.h"
#include "engine/plaintext.h"
#include "engine/version.h"

#include <QApplication>
#include <QByteArrayView>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace zirvo {

// The texts of the command line, in the user's language.
class CommandLine {
    Q_DECLARE_TR_FUNCTIONS(zirvo::CommandLine)
};

namespace {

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

namespace {

// The options the program knows; Qt's help option brings --help-all, which lists Qt's own too.
struct Options {
    QCommandLineOption help;
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               CommandLine::tr("Shows the version and exits.")};
    explicit Options(QCommandLineParser &parser) : help(parser.addHelpOption())
    {
        // Qt's options are written with one dash (-style); so -h and -v are the options h and v,
        // and an unknown -bogus is named whole.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(CommandLine::tr(
            "Approximates pi by the series 4(1 \u2212 1/3 + 1/5 \u2212 \u2026) and shows the value as it grows."));
        parser.addOption(version);
        parser.addPositionalArgument(CommandLine::tr("files"),
                                     CommandLine::tr("Saved calculations (.pi files) to open; put -- before a name "
                                                     "that starts with a dash."),
                                     CommandLine::tr("[file.pi ...]"));
    }
};

} // namespace

ParsedCommandLine parseCommandLine(const QByteArrayList &arguments, const FilePath &workingFolder)
{
    // The names after the first "--" never reach the parser, which could not give their bytes back.
    const qsizetype end = arguments.indexOf(QByteArrayLiteral("--"), 1);
    const qsizetype optionsEnd = end < 0 ? arguments.size() : end;
    QStringList texts;
    texts.reserve(optionsEnd);
    for (qsizetype i = 0; i < optionsEnd; ++i)
        texts << argumentText(arguments[i]);

    QCommandLineParser parser;
    const Options options(parser);
    ParsedCommandLine result;
    if (!parser.parse(texts)) {
        result.action = ParsedCommandLine::Action::Fail;
        result.output = QStringLiteral("zirvo: ") + plainTerminalText(parser.errorText()) + u'\n' +
                        CommandLine::tr("Try \u201czirvo --help\u201d for more information.") + u'\n';
        return result;
    }
    if (parser.isSet(options.help)) {
        result.action = ParsedCommandLine::Action::ShowHelp;
        result.output = parser.helpText();
    } else if (parser.isSet(QStringLiteral("help-all"))) {
        result.action = ParsedCommandLine::Action::ShowHelpAll;
    } else if (parser.isSet(options.version)) {
        result.action = ParsedCommandLine::Action::ShowVersion;
        result.output = QStringLiteral("Zirvo " ZIRVO_VERSION "\n");
    }
    for (const QString &positional : parser.positionalArguments())
        result.documents << document(argumentBytes(positional), false, workingFolder);
    for (qsizetype i = optionsEnd + 1; i < arguments.size(); ++i)
        result.documents << document(arguments[i], true, workingFolder);
    return result;
}

void showHelpAll()
{
    QCommandLineParser parser;
    const Options options(parser);
    // Qt lists its options as the running application object knows them, prints, and exits.
    parser.process(QStringList{QStringLiteral("zirvo"), QStringLiteral("--help-all")});
    std::exit(0); // not reached
}

namespace {

// What the application object reading the command line says is dropped: it stands in for the
// real one, which says it again if it has to.
void dropMessages(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtFatalMsg) {
        static const char line[] = "zirvo: cannot read the command line: Qt's minimal platform does not start\n";
        std::fwrite(line, 1, sizeof line - 1, stderr);
        std::_Exit(1);
    }
}

// Whether Qt's "minimal" platform, which needs no display, is there to be loaded.
bool minimalPlatformIsThere()
{
    QStringList folders = qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts);
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    return std::any_of(folders.cbegin(), folders.cend(), [](const QString &folder) {
        return QFileInfo::exists(folder + QStringLiteral("/platforms/libqminimal.so"));
    });
}

// Qt's own reading of args[0, count): a windowing application of the minimal platform, whose
// arguments are what it leaves (nothing else of the desktop's is loaded: no theme either). The
// arguments go by address, so what is left is known exactly, as the very arguments given.
class QtReading {
public:
    QtReading(const std::vector<char *> &args, size_t count) : m_argv(args.begin(), args.begin() + qsizetype(count))
    {
        // Qt's platform is the last one named. The empty argument first is the value of a last
        // option that lacks one, which Qt would otherwise take from these.
        m_ours = {m_absorb, m_platform, m_minimal, m_theme, m_noTheme};
        m_argv.insert(m_argv.end(), m_ours.begin(), m_ours.end());
        m_argv.push_back(nullptr);
        m_argc = int(m_argv.size()) - 1;
        const QtMessageHandler previous = qInstallMessageHandler(dropMessages);
        m_app = std::make_unique<QApplication>(m_argc, m_argv.data());
        qInstallMessageHandler(previous);

        m_left.assign(m_argv.begin(), m_argv.begin() + m_argc);
        const bool absorbed = std::find(m_left.begin(), m_left.end(), m_absorb) == m_left.end();
        m_left.erase(
            std::remove_if(m_left.begin(), m_left.end(),
                           [this](char *a) { return std::find(m_ours.begin(), m_ours.end(), a) != m_ours.end(); }),
            m_left.end());
        // Without it, that option has no value, and Qt leaves it for the program to refuse.
        if (absorbed && count > 1)
            m_left.push_back(args[count - 1]);
    }
    ~QtReading()
    {
        const QtMessageHandler previous = qInstallMessageHandler(dropMessages);
        m_app.reset();
        qInstallMessageHandler(previous);
    }
    QtReading(const QtReading &) = delete;
    QtReading &operator=(const QtReading &) = delete;

    const std::vector<char *> &left() const { return m_left; }
    QCoreApplication &app() { return *m_app; }

private:
    char m_absorb[1] = "";
    char m_platform[10] = "-platform";
    char m_minimal[8] = "minimal";
    char m_theme[15] = "-platformtheme";
    char m_noTheme[1] = "";
    std::vector<char *> m_ours;
    std::vector<char *> m_argv;
    int m_argc = 0;
    std::unique_ptr<QApplication> m_app;
    std::vector<char *> m_left;
};

} // namespace

std::optional<int> answerCommandLine(int argc, char **argv, Launch *launch)
{
    // A copy, so that this application object cannot change what the real one sees; the help's
    // usage line names the program, not whatever path or text started it.
    std::vector<char *> args(argv, argv + argc);
    char name[] = "zirvo";
    if (args.empty())
        args.push_back(name);
    else
        args[0] = name;
    const auto endOfOptions = [&](size_t from) {
        return size_t(std::find_if(args.begin() + qsizetype(from), args.end(),
                                   [](const char *a) { return std::strcmp(a, "--") == 0; }) -
                      args.begin());
    };

    // The "--" that ends the options is the first that Qt does not take as the value of an
    // option of its own (-style --): Qt reads up to it, and leaves it.
    size_t end = endOfOptions(1);
    std::unique_ptr<QtReading> qt;
    std::vector<char *> left;
    std::unique_ptr<QCoreApplication> core;
    int coreCount = 1;
    if (minimalPlatformIsThere()) {
        for (;;) {
            qt.reset();
            qt = std::make_unique<QtReading>(args, std::min(end + 1, args.size()));
            left = qt->left();
            if (end == args.size() || std::find(left.begin(), left.end(), args[end]) != left.end())
                break;
            end = endOfOptions(end + 1);
        }
        if (end < args.size())
            left.pop_back(); // the "--"
    } else {
        // Every option that is not the program's is then taken for a mistake, unless the real
        // windowing application takes it.
        left.assign(args.begin(), args.begin() + qsizetype(end));
        core = std::make_unique<QCoreApplication>(coreCount, args.data());
    }
    QCoreApplication &app = qt ? qt->app() : *core;
    installTranslations(app, translationFolders());

    launch->qtArgumentCount = int(end);
    launch->names.clear();
    for (size_t i = end + 1; i < args.size(); ++i)
        launch->names << QByteArray(args[i]);
    // The arguments' bytes, not app.arguments(): a name that is not UTF-8 would lose its own.
    QByteArrayList arguments;
    for (const char *a : left)
        arguments << QByteArray(a);
    if (end < args.size())
        arguments << QByteArrayLiteral("--") << launch->names;
    const ParsedCommandLine cl = parseCommandLine(arguments);
    switch (cl.action) {
    case ParsedCommandLine::Action::ShowHelp:
    case ParsedCommandLine::Action::ShowVersion:
        print(stdout, cl.output);
        return 0;
    case ParsedCommandLine::Action::ShowHelpAll:
        showHelpAll();
    case ParsedCommandLine::Action::Fail:
        // Perhaps an option of the windowing system that Zirvo runs on, which only that one
        // takes (X11's -display): when it does not start, both are said; otherwise the command
        // line is read again once it has taken its own.
        launch->noWindow = noDisplayLine() + cl.output.toLocal8Bit();
        launch->noWindowStatus = kUsageError;
        return std::nullopt;
    case ParsedCommandLine::Action::Run:
        break;
    }
    launch->noWindow = noDisplayLine();
    launch->noWindowStatus = 1;
    return std::nullopt;
}

std::optional<int> finishCommandLine(int argc, char **argv, const Launch &launch, QList<FilePath> *documents)
{
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    if (arguments.isEmpty())
        arguments << QByteArrayLiteral("zirvo");
    if (!launch.names.isEmpty())
        arguments << QByteArrayLiteral("--") << launch.names;
    const ParsedCommandLine cl = parseCommandLine(arguments);
    switch (cl.action) {
    case ParsedCommandLine::Action::ShowHelp:
    case ParsedCommandLine::Action::ShowVersion:
        print(stdout, cl.output);
        return 0;
    case ParsedCommandLine::Action::ShowHelpAll:
        showHelpAll();
    case ParsedCommandLine::Action::Fail:
        print(stderr, cl.output);
        return kUsageError;
    case ParsedCommandLine::Action::Run:
        break;
    }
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
int g_noDisplayStatus = 1;

void holdMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        // Qt found no display; it would abort. The status says what went wrong, the line why.
        std::fwrite(g_noDisplay->constData(), 1, size_t(g_noDisplay->size()), stderr);
        std::fflush(stderr);
        std::_Exit(g_noDisplayStatus);
    }
    // Category, file and function names are static strings in the code that logs.
    g_held->append({type, context.file, context.line, context.function, context.category, message});
}

} // namespace

DisplayGuard::DisplayGuard(const Launch &launch) : m_active(true)
{
    g_held = new QList<HeldMessage>;
    g_noDisplay = new QByteArray(launch.noWindow);
    g_noDisplayStatus = launch.noWindowStatus;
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
