// One version number: what `kvs --version` prints is the version the window titles, the version
// labels of the login and home windows and the about box show.
#include "uTVersionService.h"

#include <QProcess>
#include <QTest>

class tst_uTVersionService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneVersionEverywhere();
};

void tst_uTVersionService::oneVersionEverywhere()
{
    QCOMPARE(TVersionService::GetVersion(), QStringLiteral("4.0.3.3"));
    QCOMPARE(TVersionService::GetFullTitle(), QStringLiteral("\"禾悦\"柯万软件系统 V4.0.3.3(单机版)"));
    QCOMPARE(TVersionService::GetEditionVersionText(), QStringLiteral("单机版 V4.0.3.3 RC"));
    QCOMPARE(TVersionService::GetBuildText(), QStringLiteral("4.0.3.3 RC(20160818)"));
    QCOMPARE(TVersionService::GetVersionID(), 3);

    QProcess kvs;
    kvs.start(QStringLiteral(KVS_EXECUTABLE), {QStringLiteral("--version")});
    QVERIFY(kvs.waitForFinished(30000));
    QCOMPARE(kvs.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kvs.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(kvs.readAllStandardOutput()).trimmed(), QStringLiteral("kvs 4.0.3.3"));
}

QTEST_GUILESS_MAIN(tst_uTVersionService)
#include "tst_uTVersionService.moc"
