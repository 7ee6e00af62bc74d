// The update check against a small HTTP server on 127.0.0.1: offered, silent, declined,
// accepted, time-out, missing settings and manifest paths that leave the program's folder.
#include "TestSupport.h"
#include "uTCheckUpDate.h"
#include "uTqrInifile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

//! Answers every request with one body, or (silent) accepts and never answers.
class TManifestServer : public QObject
{
public:
    QByteArray body;
    bool silent = false;
    int requests = 0;

    TManifestServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                ++requests;
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    s->readAll();
                    if (silent)
                        return;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/update/").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

} // namespace

class tst_uTCheckUpDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void check_data();
    void check();
    void silentServerTimesOut();
    void missingSettingsSkipTheCheck();
};

void tst_uTCheckUpDate::check_data()
{
    QTest::addColumn<QByteArray>("remote");
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<bool>("updaterPresent");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("launched");

    const QByteArray v1 = R"({"info":"old","list":{"kvs":"4.0.3.3","skin/login.xml":"a1"}})";
    const QByteArray v2 = R"({"info":"修复 <b>登录</b> 问题","list":{"kvs":"4.0.3.4","skin/login.xml":"a1"}})";
    const int no = TMessageSink::No, yes = TMessageSink::Yes;
    QTest::newRow("newer version offered, declined") << v2 << v1 << true << no << true << false;
    QTest::newRow("same versions: silent") << v1 << v1 << true << no << false << false;
    QTest::newRow("version differs in letter case only") << QByteArray(R"({"list":{"kvs":"4.0.3.3","skin/login.xml":"A1"}})") << v1 << true << no << false << false;
    QTest::newRow("listed file missing locally") << QByteArray(R"({"list":{"kvs":"4.0.3.3","新文件.dat":"1"}})") << v1 << true << no << true << false;
    QTest::newRow("no local manifest") << v1 << QByteArray() << true << no << true << false;
    QTest::newRow("paths outside the folder ignored")
        << QByteArray(R"({"list":{"../outside.txt":"9","/etc/passwd":"9","..\\..\\x":"9","c:/x":"9","kvs":"4.0.3.3"}})") << v1 << true << no << false << false;
    QTest::newRow("empty answer") << QByteArray() << v1 << true << no << false << false;
    QTest::newRow("not a manifest") << QByteArray("<html>busy</html>") << v1 << true << no << false << false;
    QTest::newRow("accepted: updater started") << v2 << v1 << true << yes << true << true;
    QTest::newRow("accepted, no updater: goes on") << v2 << v1 << false << yes << true << false;
}

// Would break if an update were offered for nothing, missed, shown as markup, or the updater were
// started from anywhere but the program's folder.
void tst_uTCheckUpDate::check()
{
    QFETCH(QByteArray, remote);
    QFETCH(QByteArray, local);
    QFETCH(bool, updaterPresent);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, launched);

    QTemporaryDir folder;
    auto write = [&](const QString &name, const QByteArray &bytes, bool executable = false) {
        QDir().mkpath(QFileInfo(folder.filePath(name)).path());
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    write(QStringLiteral("kvs"), "binary");
    write(QStringLiteral("skin/login.xml"), "<ui/>");
    write(QStringLiteral("../outside.txt"), "x");
    if (!local.isEmpty())
        write(QStringLiteral("version.json"), local);
    if (updaterPresent)
        write(QStringLiteral("AutoUpdate"), "#!/bin/sh\n", true);

    TManifestServer server;
    server.body = remote;
    TMessageRecorder messages;
    messages.sink().answers << answer;
    QStringList started;
    bool terminated = false;
    bool continued = false;
    CheckUpDate(server.url(), QStringLiteral("version.json"), QStringLiteral("AutoUpdate"), [&] { continued = true; },
                [&](TCheckUpDate &c) {
                    c.SetExeFolder(folder.path());
                    c.SetLauncher([&](const QString &program, const QString &) {
                        started << program;
                        return true;
                    });
                    c.SetTerminate([&] { terminated = true; });
                });

    QCOMPARE(server.requests, 1);
    const bool questionAsked = !messages.sink().entries.isEmpty() && messages.sink().entries.first().kind == TMessageSink::Kind::Question;
    QCOMPARE(questionAsked, asked);
    if (asked) {
        const QString info = QJsonDocument::fromJson(remote).object().value(QStringLiteral("info")).toString();
        QVERIFY(messages.texts().first().startsWith(info + QStringLiteral("\r\n")));
        QVERIFY(messages.texts().first().endsWith(QStringLiteral("系统需要更新，要开始更新吗？")));
    }
    QCOMPARE(started.isEmpty(), !launched);
    QCOMPARE(terminated, launched);
    QCOMPARE(continued, !launched);
    if (launched) {
        QCOMPARE(started, QStringList{folder.filePath(QStringLiteral("AutoUpdate"))});
        TIniFile ini(folder.filePath(QStringLiteral("AutoUpdate.ini")));
        QCOMPARE(ini.ReadString(QStringLiteral("update"), QStringLiteral("url")), server.url());
        QCOMPARE(ini.ReadString(QStringLiteral("update"), QStringLiteral("info_file")), QStringLiteral("version.json"));
        QVERIFY(!ini.ReadString(QStringLiteral("application"), QStringLiteral("ExeName")).isEmpty());
    }
    if (answer == TMessageSink::Yes && !updaterPresent)
        QVERIFY(messages.texts().last().contains(QStringLiteral("找不到更新程序")));
}

// Would break if a server that accepts and never answers held up the start.
void tst_uTCheckUpDate::silentServerTimesOut()
{
    TManifestServer server;
    server.silent = true;
    TMessageRecorder messages;
    bool continued = false;
    QElapsedTimer t;
    t.start();
    CheckUpDate(server.url(), QStringLiteral("version.json"), QStringLiteral("AutoUpdate"), [&] { continued = true; },
                [](TCheckUpDate &c) { c.SetTimeout(300); });
    QVERIFY(continued);
    QVERIFY(messages.texts().isEmpty());
    QVERIFY(t.elapsed() < 30000);
}

void tst_uTCheckUpDate::missingSettingsSkipTheCheck()
{
    TManifestServer server;
    TMessageRecorder messages;
    int continued = 0;
    CheckUpDate(QString(), QStringLiteral("version.json"), QStringLiteral("AutoUpdate"), [&] { ++continued; });
    CheckUpDate(server.url(), QStringLiteral("  "), QStringLiteral("AutoUpdate"), [&] { ++continued; });
    CheckUpDate(QStringLiteral("file:///etc/"), QStringLiteral("passwd"), QStringLiteral("AutoUpdate"), [&] { ++continued; });
    QCOMPARE(continued, 3);
    QCOMPARE(server.requests, 0);
    QVERIFY(messages.texts().isEmpty());
}

QTEST_GUILESS_MAIN(tst_uTCheckUpDate)
#include "tst_uTCheckUpDate.moc"
