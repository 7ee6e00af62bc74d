// The program's work beside the window ends as the program ends, whatever it was doing: each
// case runs in a process of its own, which must end, with every helper it started gone.
#include "TestLayoutHelper.h"
#include "uTBackgroundWork.h"
#include "uTDataService.h"
#include "uTReadingConnection.h"
#include "uTSafeTextDocument.h"
#include "uTTextMeasure.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

//! How long a case's process may take to end before it counts as hung.
constexpr int kHangMs = 60000;

//! A text of many paragraphs, never seen before (no verdict kept for it), whose start the check
//! tells of before the whole.
QString freshText()
{
    const QString sentence = QStringLiteral("低盐饮食有助于控制血压，每日食盐不超过5克。Eat less salt. ").repeated(6);
    return QStringLiteral("<p>%1</p>").arg(QUuid::createUuid().toString()) + QStringLiteral("<p>%1</p>").arg(sentence).repeated(60);
}

//! Waits, without running the window's events, until ready() answers true.
template <typename F>
void waitHere(F ready)
{
    while (!ready())
        QThread::msleep(5);
}

//! A thread reading on a connection of its own, which it asks for by its name, ended with the
//! program's other work: it writes whether its connection was still there when it was told to
//! stop into the file "connection" of the folder.
void startReadingThread(const QDir &dir)
{
    static std::atomic<bool> opened = false, stop = false, ended = false;
    TDbSettings settings;
    settings.driver = QStringLiteral("QSQLITE");
    settings.catalog = QStringLiteral("reading");
    std::thread([settings, path = dir.filePath(QStringLiteral("connection"))] {
        const QString name = ReadingConnectionName(QStringLiteral("end_case"));
        TDataService::OpenReadingConnection(settings, name);
        opened = true;
        waitHere([] { return stop.load(); });
        {
            const QSqlDatabase db = QSqlDatabase::database(name, false);
            QSqlQuery q(db);
            const bool kept = db.isOpen() && q.exec(QStringLiteral("SELECT 1")) && q.next();
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(kept ? "kept" : "dropped");
        }
        TDataService::CloseAuxConnection(name);
        ended = true;
    }).detach();
    TBackgroundWork::Add({QStringLiteral("a thread reading"), 5000, [] { stop = true; }, [](QDeadlineTimer deadline) {
                              waitHere([&] { return ended.load() || deadline.hasExpired(); });
                              return ended.load();
                          }});
    waitHere([] { return opened.load(); });
}

//! The case's process: sets a text to be shown later in a document that is still there when the
//! application object goes, brings its work to the state the case names, and ends.
int runCase(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QString scenario = QString::fromLocal8Bit(argv[2]);
    const QDir dir(QString::fromLocal8Bit(argv[3]));
    if (scenario.startsWith(QLatin1String("a thread reading on a connection of its own"))) {
        // Qt's SQL module drops the connections the process still names as the application
        // goes, with a cleanup it adds once a first connection is made.
        qputenv("KVS_HOME", dir.path().toLocal8Bit());
        startReadingThread(dir);
        // As a test that lists its cases leaves: the application object is never destroyed, and
        // the statics go under the thread.
        if (scenario.endsWith(QLatin1String("by exit()")))
            std::exit(0);
        return 0;
    }
    const bool slow = scenario.startsWith(QLatin1String("check running"));
    const bool lead = scenario.contains(QLatin1String("start"));
    if (slow)
        TTextMeasure::SetWorker(QCoreApplication::applicationFilePath(), SlowLayoutHelperArguments(dir.path()));
    else if (lead)
        TTextMeasure::SetWorker(QCoreApplication::applicationFilePath(), SlowAfterLeadHelperArguments(dir.path()));
    // Held to the end, as a test's window or a window a crash left.
    auto *doc = new TSafeTextDocument;
    doc->setDefaultFont(QGuiApplication::font());
    doc->SetLater(freshText(), false, {}, lead ? 300 : 0);
    if (scenario == QLatin1String("start queued")) {
        waitHere([] { return TBackgroundWork::AnswersQueued() >= 1; });
    } else if (scenario == QLatin1String("start and whole queued")) {
        waitHere([&] { return dir.exists(QStringLiteral("lead")); });
        QFile(dir.filePath(QStringLiteral("answer"))).open(QIODevice::WriteOnly);
        waitHere([] { return TBackgroundWork::AnswersQueued() >= 2; });
    } else if (scenario == QLatin1String("whole queued")) {
        waitHere([] { return TBackgroundWork::AnswersQueued() >= 1; });
    } else {
        waitHere([&] { return dir.exists(QStringLiteral("working")); });
        if (scenario == QLatin1String("check running, a thread that does not end")) {
            // A layer's thread that does not stop when told: it is waited for within its bound,
            // then left, and the rest still ends.
            static std::atomic<bool> never = false;
            std::thread([] {
                while (!never.load())
                    QThread::msleep(50);
            }).detach();
            TBackgroundWork::Add({QStringLiteral("a thread that does not end"), 300, {}, [](QDeadlineTimer deadline) {
                waitHere([&] { return deadline.hasExpired(); });
                return never.load();
            }});
        }
    }
    return 0;
}

//! Whether the process is gone (or only waits to be reaped).
bool gone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

class tst_uTBackgroundWork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void programEndsWhateverItsWorkIsDoing_data();
    void programEndsWhateverItsWorkIsDoing();
};

void tst_uTBackgroundWork::programEndsWhateverItsWorkIsDoing_data()
{
    QTest::addColumn<QString>("scenario");
    for (const char *s : {"start queued", "start and whole queued", "whole queued", "check running",
                          "check running, a thread that does not end", "a thread reading on a connection of its own",
                          "a thread reading on a connection of its own, the process ended by exit()"})
        QTest::newRow(s) << QString::fromLatin1(s);
}

// Would break if an answer left queued to the window's thread let go of something that posts an
// event or waits as the application object goes (the exit hangs), if a check under way, its parse
// or its helpers were not ended before it (the exit hangs, or a helper outlives the program), or
// if work that does not end were waited for without bound, or if a thread's connection were
// dropped under it before it was ended (also where the process ends by exit()).
void tst_uTBackgroundWork::programEndsWhateverItsWorkIsDoing()
{
    QFETCH(QString, scenario);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--end-case"), scenario, dir.path()});
    QVERIFY(child.waitForStarted());
    if (!child.waitForFinished(kHangMs)) {
        child.kill();
        child.waitForFinished();
        QFAIL("the process did not end");
    }
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QFile connection(QDir(dir.path()).filePath(QStringLiteral("connection")));
    if (scenario.startsWith(QLatin1String("a thread reading on a connection of its own"))) {
        QVERIFY(connection.open(QIODevice::ReadOnly));
        QCOMPARE(connection.readAll(), QByteArray("kept"));
    }
    QFile pids(QDir(dir.path()).filePath(QStringLiteral("pids")));
    if (pids.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : pids.readAll().split('\n')) {
            if (!line.isEmpty())
                QTRY_VERIFY2_WITH_TIMEOUT(gone(line.toLongLong()), "a layout helper outlived the program", 5000);
        }
    }
}

int main(int argc, char *argv[])
{
    if (const int helper = RunSlowLayoutHelper(argc, argv); helper >= 0)
        return helper;
    if (argc >= 4 && qstrcmp(argv[1], "--end-case") == 0)
        return runCase(argc, argv);
    QGuiApplication app(argc, argv);
    tst_uTBackgroundWork test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uTBackgroundWork.moc"
