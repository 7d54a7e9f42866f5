#include "app/commandline.h"

#include "app/translations.h"
#include "core/plaintext.h"
#include "core/version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QList>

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

ParsedCommandLine parseCommandLine(const QStringList &arguments)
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
    parser.addPositionalArgument(CommandLine::tr("files"),
                                 CommandLine::tr("Saved calculations (.pi files) to open; put -- before a name "
                                                 "that starts with a dash."),
                                 CommandLine::tr("[file.pi ...]"));

    ParsedCommandLine result;
    if (!parser.parse(arguments)) {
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
    result.documents = parser.positionalArguments();
    return result;
}

std::optional<int> answerCommandLine(int argc, char **argv, QByteArray *noDisplay)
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
    const ParsedCommandLine cl = parseCommandLine(core.arguments());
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
