// The update check against a small HTTP server on 127.0.0.1: offered, silent, declined,
// accepted, time-out, missing settings, manifest paths that leave the program's folder, a long
// "info" text and manifests too large to be one.
#include "TestSupport.h"
#include "uTCheckUpDate.h"
#include "uTSystemLog.h"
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

// Gathers the text of each message logged under the "kvs.debug" category while captureWarnings is
// installed; oversizedManifestIsCutOff clears it first and then searches the joined lines for the
// size limit.
QStringList warnings;
void captureWarnings(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    // Only an exact category match is kept; messages of any other category are dropped here and
    // are not passed on to the previous handler.
    if (qstrcmp(context.category, "kvs.debug") == 0)
        warnings << text;
}

//! Answers every request with one body, or (silent) accepts and never answers, or (raw) sends
//! the given bytes and keeps the connection open without ending the answer.
class TManifestServer : public QObject
{
public:
    // The answer for a complete 200 response; raw takes precedence over it when not empty, and
    // silent takes precedence over both.
    QByteArray body;
    QByteArray raw;
    bool silent = false;
    // Counts accepted connections, not HTTP requests, so a check that never connects leaves it at
    // zero.
    int requests = 0;

    TManifestServer()
    {
        // Port 0 lets the system pick a free port; url() reads the chosen one back from the
        // server.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the loop takes
            // all of them.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                ++requests;
                // With the socket as the context object, this handler goes away together with the
                // socket.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    s->readAll();
                    if (silent)
                        return;
                    if (!raw.isEmpty()) {
                        s->write(raw);
                        return;
                    }
                    // Content-Length is taken from body, so an empty body still gives a complete
                    // answer with length 0, as the "empty answer" row needs.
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
    void oversizedManifestIsCutOff_data();
    void oversizedManifestIsCutOff();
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
    // Only "a1" against "A1" differs here, and no question is expected, so versions are compared
    // without regard to letter case.
    QTest::newRow("version differs in letter case only") << QByteArray(R"({"list":{"kvs":"4.0.3.3","skin/login.xml":"A1"}})") << v1 << true << no << false << false;
    QTest::newRow("listed file missing locally") << QByteArray(R"({"list":{"kvs":"4.0.3.3","新文件.dat":"1"}})") << v1 << true << no << true << false;
    QTest::newRow("no local manifest") << v1 << QByteArray() << true << no << true << false;
    // "../outside.txt" really exists one level above the folder (written in check), yet none of
    // these entries may lead to a question.
    QTest::newRow("paths outside the folder ignored")
        << QByteArray(R"({"list":{"../outside.txt":"9","/etc/passwd":"9","..\\..\\x":"9","c:/x":"9","kvs":"4.0.3.3"}})") << v1 << true << no << false << false;
    QTest::newRow("empty answer") << QByteArray() << v1 << true << no << false << false;
    QTest::newRow("not a manifest") << QByteArray("<html>busy</html>") << v1 << true << no << false << false;
    QTest::newRow("accepted: updater started") << v2 << v1 << true << yes << true << true;
    QTest::newRow("accepted, no updater: goes on") << v2 << v1 << false << yes << true << false;
    QJsonObject longInfo = QJsonDocument::fromJson(v2).object();
    // One line is 9 characters, so 300 of them make 2700 characters and 300 line breaks, well over
    // the limits that check() verifies.
    longInfo.insert(QStringLiteral("info"), QStringLiteral("修复了一个问题。\n").repeated(300));
    QTest::newRow("long info cut for the question") << QJsonDocument(longInfo).toJson() << v1 << true << no << true << false;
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
    // Creates any parent folders the name needs; a name with ".." therefore lands outside the
    // temporary folder.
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
    // One answer is queued; the sink gives it to the first question it is asked.
    messages.sink().answers << answer;
    QStringList started;
    bool terminated = false;
    bool continued = false;
    // The fourth argument runs when the program goes on; the fifth prepares the checker, here so
    // that the updater is neither really started nor the program really ended, and both calls are
    // only recorded.
    CheckUpDate(server.url(), QStringLiteral("version.json"), QStringLiteral("AutoUpdate"), [&] { continued = true; },
                [&](TCheckUpDate &c) {
                    c.SetExeFolder(folder.path());
                    c.SetLauncher([&](const QString &program, const QString &) {
                        started << program;
                        return true;
                    });
                    c.SetTerminate([&] { terminated = true; });
                });

    // Each row must make exactly one connection, including the rows that end without a question.
    QCOMPARE(server.requests, 1);
    const bool questionAsked = !messages.sink().entries.isEmpty() && messages.sink().entries.first().kind == TMessageSink::Kind::Question;
    QCOMPARE(questionAsked, asked);
    if (asked) {
        const QString info = QJsonDocument::fromJson(remote).object().value(QStringLiteral("info")).toString();
        const QString question = messages.texts().first();
        QVERIFY(question.endsWith(QStringLiteral("\r\n系统需要更新，要开始更新吗？")));
        // The shown text is everything before the last "\r\n"; the fixed question line follows
        // after it.
        const QString shown = question.left(question.lastIndexOf(QStringLiteral("\r\n")));
        if (shown != info) { // a long text is cut so that the box fits on the screen
            QVERIFY(shown.endsWith(QStringLiteral("…")));
            QVERIFY(info.startsWith(shown.chopped(1)));
            // 801 is 800 kept characters plus the ellipsis; for example, 2700 characters of info
            // must come back as at most 800 of them and "…".
            QVERIFY(shown.size() <= 801 && shown.count(QLatin1Char('\n')) < 20);
        }
    }
    // started, terminated and continued must agree: starting the updater ends the program, and
    // anything else lets it go on.
    QCOMPARE(started.isEmpty(), !launched);
    QCOMPARE(terminated, launched);
    QCOMPARE(continued, !launched);
    if (launched) {
        QCOMPARE(started, QStringList{folder.filePath(QStringLiteral("AutoUpdate"))});
        // The check leaves the updater's settings in AutoUpdate.ini next to it; the URL must match
        // exactly what the server handed out.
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

void tst_uTCheckUpDate::oversizedManifestIsCutOff_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::newRow("announced larger than a manifest")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 50000000\r\n\r\n{\"list\":");
    QTest::newRow("sent without end")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n") + QByteArray(1100 * 1024, ' ');
}

// Would break if the check waited for the end of an answer too large to be a manifest (keeping
// it all in memory) instead of cutting it off as it arrives.
void tst_uTCheckUpDate::oversizedManifestIsCutOff()
{
    QFETCH(QByteArray, response);
    TManifestServer server;
    server.raw = response;
    // The level is saved and restored so that the tests that follow keep their own setting.
    const int savedLevel = DebugLogLevel;
    DebugLogLevel = 2;
    warnings.clear();
    // The handler is in place only around the fetch, so warnings holds the messages of this call
    // alone.
    QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    TCheckUpDate check(server.url(), QStringLiteral("version.json"), QStringLiteral("AutoUpdate"));
    // A long timeout makes sure the fetch cannot end by timing out before the size limit is
    // reached.
    check.SetTimeout(60000);
    // getUpdateInfo is called on its own, so no question is asked and no updater is involved.
    const bool fetched = check.getUpdateInfo();
    qInstallMessageHandler(previous);
    DebugLogLevel = savedLevel;
    QVERIFY(!fetched);
    QVERIFY2(warnings.join(QLatin1Char('\n')).contains(QStringLiteral("larger than 1048576 bytes")),
             qPrintable(warnings.join(QLatin1Char('\n'))));
}

void tst_uTCheckUpDate::missingSettingsSkipTheCheck()
{
    TManifestServer server;
    TMessageRecorder messages;
    int continued = 0;
    // An empty URL, a blank file name and a file: URL must each still let the program go on,
    // without any connection and without any message.
    CheckUpDate(QString(), QStringLiteral("version.json"), QStringLiteral("AutoUpdate"), [&] { ++continued; });
    CheckUpDate(server.url(), QStringLiteral("  "), QStringLiteral("AutoUpdate"), [&] { ++continued; });
    CheckUpDate(QStringLiteral("file:///etc/"), QStringLiteral("passwd"), QStringLiteral("AutoUpdate"), [&] { ++continued; });
    QCOMPARE(continued, 3);
    QCOMPARE(server.requests, 0);
    QVERIFY(messages.texts().isEmpty());
}

// Runs with a QCoreApplication, which needs no display.
QTEST_GUILESS_MAIN(tst_uTCheckUpDate)
#include "tst_uTCheckUpDate.moc"
