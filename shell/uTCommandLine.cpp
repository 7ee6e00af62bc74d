/*
 * Splits the program's arguments into Qt's and its own, then lets a QCommandLineParser pick one
 * action. The constructor keeps the program name and every double-dash argument that is not a
 * known Qt option. It drops the separate value of a Qt value option. It parses the rest with
 * options from TOptions and records one Action or an error text. helpText registers the same
 * TOptions on a fresh parser, so the help lists exactly what parsing accepts.
 */
#include "uTCommandLine.h"

#include <QCommandLineParser>

namespace {

// Qt's own options that take a value (given as "--name value" or "--name=value") and those
// that do not. Qt accepts them with one dash or two; ours always have two.
const QStringList kQtValueOptions = {
    QStringLiteral("platform"),  QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),    QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"), QStringLiteral("style"),           QStringLiteral("stylesheet"),
    QStringLiteral("session"),   QStringLiteral("display"),            QStringLiteral("geometry"),
    QStringLiteral("name"),      QStringLiteral("title"),              QStringLiteral("visual"),
    QStringLiteral("ncols"),     QStringLiteral("cmap")};
const QStringList kQtFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                              QStringLiteral("dograb"), QStringLiteral("sync"), QStringLiteral("testability")};

// The options that both the constructor and helpText register, so the two cannot list different
// options.
struct TOptions
{
    QCommandLineOption help{QStringLiteral("help"), QStringLiteral("显示本帮助后退出。")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("显示版本号后退出。")};
    QCommandLineOption initDatabase{QStringLiteral("init-database"),
                                    QStringLiteral("创建第一个系统管理员帐号：在终端中输入帐号和两次密码（也可从标准输入"
                                                   "逐行读入），不需要显示器。")};

    void addTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(QStringLiteral("临床营养工作站。Qt 的选项（如 -platform、-style）照常有效。"));
        parser.addOption(help);
        parser.addOption(version);
        parser.addOption(initDatabase);
    }
};

} // namespace

TCommandLine::TCommandLine(const QStringList &arguments)
{
    // Only arguments with two dashes can be ours; single-dash words and the values after them
    // belong to Qt.
    QStringList ours{arguments.value(0)};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // A lone "--" is dropped as well.
        if (!a.startsWith(QLatin1String("--")) || a == QLatin1String("--"))
            continue;
        // For "--style=fusion" the name is "style"; for "--init-database" it is everything after
        // the dashes.
        const QString name = a.mid(2).section(QLatin1Char('='), 0, 0);
        if (kQtValueOptions.contains(name)) {
            // A value option without "=" takes the next argument as its value, so "--style fusion"
            // drops both words.
            if (!a.contains(QLatin1Char('=')))
                ++i;
            continue;
        }
        if (kQtFlags.contains(name))
            continue;
        ours << a;
    }
    QCommandLineParser parser;
    const TOptions options;
    options.addTo(parser);
    // Whatever unknown option is left, such as "--foo", fails the parse and turns the action into
    // Error.
    if (!parser.parse(ours)) {
        m_action = Action::Error;
        const QStringList unknown = parser.unknownOptionNames();
        // Unknown names are listed with their dashes restored. Other failures, such as a value
        // after a flag ("--help=x"), keep the parser's own text.
        m_error = unknown.isEmpty() ? parser.errorText()
                                    : QStringLiteral("未知的选项：--") + unknown.join(QStringLiteral("、--"));
        return;
    }
    // With several options set, help wins over version and version over init-database; with none
    // set the action stays Run.
    if (parser.isSet(options.help))
        m_action = Action::Help;
    else if (parser.isSet(options.version))
        m_action = Action::Version;
    else if (parser.isSet(options.initDatabase))
        m_action = Action::InitDatabase;
}

QString TCommandLine::helpText() const
{
    QCommandLineParser parser;
    const TOptions options;
    options.addTo(parser);
    return parser.helpText();
}

QStringList ArgumentList(int argc, char *argv[])
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}
