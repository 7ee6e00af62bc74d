// "kvs --init-database" as an installer's script runs it: the answers come from a pipe.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class tst_uTFirstAdministrator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initDatabaseFromAPipe();
};

namespace {
//! Runs kvs --init-database in its own folder with the input; the lines it wrote to stderr.
QStringList initDatabase(const QString &home, const QByteArray &input, int &exitCode)
{
    QProcess kvs;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVS_HOME"), home);
    kvs.setProcessEnvironment(env);
    kvs.start(QStringLiteral(KVS_EXECUTABLE), {QStringLiteral("--init-database")});
    kvs.write(input);
    kvs.closeWriteChannel();
    if (!kvs.waitForFinished(60000))
        return {QStringLiteral("timed out")};
    exitCode = kvs.exitCode();
    QStringList lines;
    for (const QString &line : QString::fromUtf8(kvs.readAllStandardError()).split(QLatin1Char('\n'))) {
        // The program's debug channel may speak too; the installer's dialogue is what counts.
        if (!line.startsWith(QLatin1String("kvs.")) && !line.isEmpty())
            lines << line;
    }
    return lines;
}
} // namespace

// Breaks when the prompts run together on one line because the pipe echoes nothing, the
// administrator is not created from piped answers, or a second run creates another one.
void tst_uTFirstAdministrator::initDatabaseFromAPipe()
{
    QTemporaryDir home;
    int rc = -1;
    QCOMPARE(initDatabase(home.path(), "admin\nGeheim-42\nGeheim-42\n", rc),
             (QStringList{QStringLiteral("管理员帐号: "), QStringLiteral("密码: "), QStringLiteral("再次输入密码: "),
                          QStringLiteral("系统管理员“admin”已创建。")}));
    QCOMPARE(rc, 0);
    QCOMPARE(initDatabase(home.path(), "other\nx\nx\n", rc), QStringList{QStringLiteral("数据库中已有操作员帐号，未创建管理员。")});
    QCOMPARE(rc, 1);
}

QTEST_GUILESS_MAIN(tst_uTFirstAdministrator)
#include "tst_uTFirstAdministrator.moc"
