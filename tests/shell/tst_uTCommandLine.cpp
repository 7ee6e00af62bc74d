// The command line: the program's own options read before any window exists, Qt's own options
// left alone, and the program itself answering --help, --version, a wrong option, a damaged
// configuration and piped answers to --init-database on a machine without a display.
#include "uTCommandLine.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class tst_uTCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void actions_data();
    void actions();
    void programWithoutDisplay_data();
    void programWithoutDisplay();
};

void tst_uTCommandLine::actions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    using A = TCommandLine::Action;
    QTest::newRow("nothing") << QStringList{} << int(A::Run);
    QTest::newRow("Qt's options with one dash") << QStringList{"-platform", "offscreen", "-style", "fusion"} << int(A::Run);
    QTest::newRow("Qt's options with two dashes") << QStringList{"--platform", "xcb", "--style=fusion", "--reverse"} << int(A::Run);
    QTest::newRow("help among Qt's options") << QStringList{"-platform", "offscreen", "--help"} << int(A::Help);
    QTest::newRow("version") << QStringList{"--version"} << int(A::Version);
    QTest::newRow("init database") << QStringList{"--init-database"} << int(A::InitDatabase);
    QTest::newRow("unknown option") << QStringList{"--init-databse"} << int(A::Error);
    QTest::newRow("value where none is taken") << QStringList{"--help=yes"} << int(A::Error);
}

// Would break if a typo started the whole program, or if Qt's own options were taken for ours.
void tst_uTCommandLine::actions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    const TCommandLine commandLine(QStringList{QStringLiteral("kvs")} + arguments);
    QCOMPARE(int(commandLine.action()), action);
    if (commandLine.action() == TCommandLine::Action::Error)
        QVERIFY(!commandLine.error().isEmpty());
}

void tst_uTCommandLine::programWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("config"); // kvs.cfg, when the case needs one
    QTest::addColumn<QByteArray>("input");  // what a pipe gives the program
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("inStdout");
    QTest::addColumn<QString>("inStderr");
    QTest::newRow("help") << QStringList{"--help"} << QByteArray() << QByteArray() << 0 << "--init-database" << "";
    QTest::newRow("help with a Qt option") << QStringList{"-style", "fusion", "--help"} << QByteArray() << QByteArray() << 0
                                           << "--version" << "";
    // The one version the window titles, the version labels and the about box show too.
    QTest::newRow("version") << QStringList{"--version"} << QByteArray() << QByteArray() << 0 << "kvs 4.0.3.3\n" << "";
    QTest::newRow("unknown option, with the usage") << QStringList{"--bogus"} << QByteArray() << QByteArray() << 1 << ""
                                                    << "--bogus";
    QTest::newRow("password that is not hexadecimal")
        << QStringList{"--init-database"} << QByteArray("[db]\ndatabasename=kvs\nuserpw=not-hex\n") << QByteArray() << 2 << ""
        << "userpw";
    // A pipe echoes nothing: each prompt still ends its own line.
    QTest::newRow("first administrator from a pipe")
        << QStringList{"--init-database"} << QByteArray() << QByteArray("admin\nGeheim-42\nGeheim-42\n") << 0 << ""
        << "管理员帐号: \n密码: \n再次输入密码: \n系统管理员“admin”已创建。\n";
    // The hospital's name for the top of the reports follows; a pipe that ends before it leaves
    // the name as seeded (above).
    QTest::newRow("first administrator and the hospital's name")
        << QStringList{"--init-database"} << QByteArray() << QByteArray("admin\nGeheim-42\nGeheim-42\n市第一人民医院\n") << 0 << ""
        << "系统管理员“admin”已创建。\n单位名称（打印在每张报表的顶部，可留空）: \n单位名称已设为“市第一人民医院”。\n";
}

// Would break if the program needed a display to answer on the terminal, ended with an
// uncaught exception (exit 134) on a damaged configuration, printed another version than its
// windows, or ran the first administrator's prompts together on one line.
void tst_uTCommandLine::programWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, inStdout);
    QFETCH(QString, inStderr);
    QTemporaryDir home;
    if (!config.isEmpty()) {
        QFile cfg(home.filePath(QStringLiteral("kvs.cfg")));
        QVERIFY(cfg.open(QIODevice::WriteOnly));
        cfg.write(config);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("KVS_HOME"), home.path());
    QProcess kvs;
    kvs.setProcessEnvironment(env);
    kvs.start(QStringLiteral(KVS_EXECUTABLE), arguments);
    kvs.write(input);
    kvs.closeWriteChannel();
    QVERIFY(kvs.waitForFinished(120000));
    const QString out = QString::fromUtf8(kvs.readAllStandardOutput());
    const QString err = QString::fromUtf8(kvs.readAllStandardError());
    QCOMPARE(kvs.exitStatus(), QProcess::NormalExit);
    QVERIFY2(kvs.exitCode() == exitCode, qPrintable(QString::number(kvs.exitCode()) + QLatin1Char('\n') + err));
    QVERIFY2(out.contains(inStdout), qPrintable(out));
    QVERIFY2(err.contains(inStderr), qPrintable(err));
}

QTEST_GUILESS_MAIN(tst_uTCommandLine)
#include "tst_uTCommandLine.moc"
