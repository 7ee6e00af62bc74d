// The layout helper as the program meets it when it misbehaves or is missing: how long a check
// waits for it, what the operator is told, and which refusals a run keeps.
#include "TestLayoutHelper.h"
#include "uTSafeTextDocument.h"
#include "uTTextMeasure.h"

#include <QDataStream>
#include <QtEndian>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTextStream>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

class tst_uTTextMeasure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void silentHelperCostsTheSilenceOnce_data();
    void silentHelperCostsTheSilenceOnce();
    void helperStartedAheadWaitsIdle_data();
    void helperStartedAheadWaitsIdle();
    void oversizedAnswerNotBuffered();
    void unaskedStartIsGarbage();
    void missingHelperNamed();
    void refusalsKeptForTheRun_data();
    void refusalsKeptForTheRun();
    void textReachesTheHelperWhole_data();
    void textReachesTheHelperWhole();
    void capRefusesWhatTheHelperLaysOut();

private:
    //! The stand-in of the given mode (this binary), with the limits of the program unless set.
    void standIn(const QStringList &mode, int deadlineMs = TTextMeasure::kDeadlineMs, qint64 dataBytes = TTextMeasure::kMaxDataBytes);
    QTemporaryDir m_dir;
};

namespace {
QString self()
{
    return QCoreApplication::applicationFilePath();
}

//! The problem of a failure of the helper this test runs as.
QString helperProblem(const QString &what)
{
    return QStringLiteral("排版程序") + QFileInfo(self()).fileName() + what;
}

//! A paragraph of its own in each run: texts accepted in earlier runs are kept, in the test's
//! home, which outlives the run (and a process id comes back once the ids wrap).
QString unique(const QString &words)
{
    static const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return QStringLiteral("<p>%1 (%2)</p>").arg(words, run);
}

qint64 peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

void tst_uTTextMeasure::init()
{
    TTextMeasure::SetWorker(self(), {QStringLiteral("--layout-helper")});
    TTextMeasure::SetLimits(TTextMeasure::kDeadlineMs, TTextMeasure::kMaxDataBytes, TTextMeasure::kSilenceMs);
}

void tst_uTTextMeasure::standIn(const QStringList &mode, int deadlineMs, qint64 dataBytes)
{
    TTextMeasure::SetWorker(self(), QStringList{QStringLiteral("--layout-helper")} + mode);
    TTextMeasure::SetLimits(deadlineMs, dataBytes, TTextMeasure::kSilenceMs);
}

void tst_uTTextMeasure::silentHelperCostsTheSilenceOnce_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("never says it is ready") << "silent-start-once";
    QTest::newRow("falls silent in a check") << "silent-once";
}

// Would break if a helper that uses no processor time were waited for past the silence bound (a
// frozen window), if each check after it paid the silence again, if the one that never said it
// was ready were told as one that could not start, or if the checks did not resume once its
// successor is ready.
void tst_uTTextMeasure::silentHelperCostsTheSilenceOnce()
{
    QFETCH(QString, mode);
    const QString marker = m_dir.filePath(mode);
    standIn({mode, marker});
    if (mode == QLatin1String("silent-once"))
        QCOMPARE(TSafeTextDocument::Check(unique(QStringLiteral("first"))), QString());
    const qint64 silentPid = TTextMeasure::WorkerPid();
    QElapsedTimer clock;
    clock.start();
    const QString text = unique(QStringLiteral("一段文字"));
    const QString problem = TSafeTextDocument::Check(text);
    const qint64 first = clock.elapsed();
    QCOMPARE(problem, helperProblem(QStringLiteral("未应答")));
    QVERIFY(TTextMeasure::IsHelperFailure(problem));
    // A few seconds of silence, not the whole of a long wait.
    QVERIFY2(first >= TTextMeasure::kSilenceMs && first < 10000, qPrintable(QString::number(first)));
    QVERIFY(QFile::exists(marker));
    if (silentPid > 0)
        QCOMPARE(::kill(pid_t(silentPid), 0), -1);
    // Its successor, started at once, takes a while to say it is ready: the checks meanwhile
    // fail at once, then pass again.
    clock.restart();
    QCOMPARE(TSafeTextDocument::Check(unique(QStringLiteral("另一段"))), helperProblem(QStringLiteral("未应答")));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(TTextMeasure::WorkerPid() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(TSafeTextDocument::Check(text), QString(), 30000);
}

void tst_uTTextMeasure::helperStartedAheadWaitsIdle_data()
{
    QTest::addColumn<bool>("spare");
    QTest::newRow("the thread's helper") << false;
    QTest::newRow("the spare, after an abandoned check") << true;
}

// Would break if a helper started ahead (the warm-up's, or the spare that takes an abandoned
// check's place) that said it was ready and then waited, idle, longer than the silence bound
// were taken for a silent one: the operator's first check after the login would be refused as
// "未应答" and its helper ended; or if an abandoned check left its helper at work.
void tst_uTTextMeasure::helperStartedAheadWaitsIdle()
{
    QFETCH(bool, spare);
    TTextMeasure::StopWorker();
    if (spare) {
        // A check abandoned as it starts hands its place to the spare, started ahead. The request
        // still goes out, and an answer in by the time the abandon is looked at is taken (a
        // tiny text's may be, on a loaded machine): the stand-in answers each helper's first
        // text only, and works on the abandoned one for ever.
        standIn({QStringLiteral("spin")});
        TTextMeasure::StartAhead(true);
        QCOMPARE(TSafeTextDocument::Check(unique(QStringLiteral("first"))), QString());
        const qint64 abandonedPid = TTextMeasure::WorkerPid();
        const std::atomic<bool> abandoned{true};
        {
            TAbandonableChecks checks(abandoned);
            QCOMPARE(TSafeTextDocument::Check(unique(QStringLiteral("abandoned"))), helperProblem(QStringLiteral("检查已取消")));
        }
        QCOMPARE(::kill(pid_t(abandonedPid), 0), -1);
    } else {
        TTextMeasure::StartAhead();
    }
    TTextMeasure::SetLimits(TTextMeasure::kDeadlineMs, TTextMeasure::kMaxDataBytes, 300);
    const qint64 started = TTextMeasure::WorkerPid();
    QVERIFY(started > 0);
    // Ready, then idle for several times the silence bound.
    QTest::qWait(1500);
    QCOMPARE(TSafeTextDocument::Check(unique(QStringLiteral("after the wait"))), QString());
    QCOMPARE(TTextMeasure::WorkerPid(), started);
}

// Would break if the length a helper announces for its answer were taken on trust: the program
// would buffer what a garbage or hostile helper writes, up to 4 GB, and wait for the rest.
void tst_uTTextMeasure::oversizedAnswerNotBuffered()
{
    standIn({QStringLiteral("oversized")});
    QCOMPARE(TSafeTextDocument::Check(unique(QStringLiteral("first"))), QString());
    const qint64 before = peakKiB();
    const QString problem = TSafeTextDocument::Check(unique(QStringLiteral("second")));
    QCOMPARE(problem, helperProblem(QStringLiteral("应答无效")));
    QVERIFY2(peakKiB() - before < 64 * 1024, qPrintable(QString::number(peakKiB() - before)));
}

// Would break if a helper could tell of a text's start the check did not ask for (a check that
// shows nothing before the whole, such as a save's), and have it taken as laid out.
void tst_uTTextMeasure::unaskedStartIsGarbage()
{
    standIn({QStringLiteral("unasked-start")});
    QCOMPARE(TSafeTextDocument::Check(unique(QStringLiteral("first"))), QString());
    QCOMPARE(TSafeTextDocument::Check(unique(QStringLiteral("second"))), helperProblem(QStringLiteral("应答无效")));
    QCOMPARE(TTextMeasure::WorkerPid(), 0);
}

// Would break if a missing helper were told as content over a cap (every article refused as too
// large, on a partial install), or the program looked for it elsewhere than beside itself and
// in the install's libexec folder.
void tst_uTTextMeasure::missingHelperNamed()
{
    // This binary has no helper beside it, nor in ../libexec/kvs.
    TTextMeasure::SetWorker(QString());
    const QString text = unique(QStringLiteral("低盐饮食"));
    const QString problem = TSafeTextDocument::Check(text);
    QCOMPARE(problem, QStringLiteral("排版程序kvs-textmeasure未找到或不可执行"));
    QVERIFY(TTextMeasure::IsHelperFailure(problem));
    TSafeTextDocument doc;
    QVERIFY(!doc.SetSafeHtml(text));
    const QString shown = doc.toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("kvs-textmeasure")) && shown.contains(QStringLiteral("系统管理员"))
                 && !shown.contains(QStringLiteral("超出")),
             qPrintable(shown));
    // A copy of this program in an install's bin folder finds the helper beside it, or in the
    // install's libexec folder.
    QTemporaryDir install;
    QVERIFY(QDir(install.path()).mkpath(QStringLiteral("bin")) && QDir(install.path()).mkpath(QStringLiteral("libexec/kvs")));
    const QString program = install.filePath(QStringLiteral("bin/") + QFileInfo(self()).fileName());
    QVERIFY(QFile::copy(self(), program));
    const auto checkedThere = [&] {
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KVS_HOME"), install.filePath(QStringLiteral("home")));
        run.setProcessEnvironment(env);
        run.start(program, {QStringLiteral("--check-default"), text});
        return run.waitForFinished(60000) ? QString::fromUtf8(run.readAllStandardOutput()).trimmed() : QStringLiteral("not finished");
    };
    QCOMPARE(checkedThere(), QStringLiteral("排版程序kvs-textmeasure未找到或不可执行"));
    for (const QString &at : {QStringLiteral("libexec/kvs/"), QStringLiteral("bin/")}) {
        const QString helper = install.filePath(at + TTextMeasure::WorkerName());
        QVERIFY(QFile::link(BuiltLayoutHelper(), helper));
        QCOMPARE(checkedThere(), QStringLiteral("accepted"));
        QVERIFY(QFile::remove(helper));
    }
}

void tst_uTTextMeasure::refusalsKeptForTheRun_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("kept");
    QTest::newRow("past its processor time") << "spin" << QStringLiteral("排版超过0.5秒处理器时间") << true;
    QTest::newRow("past its data limit") << "hog" << QStringLiteral("排版所需内存超过256MB") << true;
    QTest::newRow("the helper crashes") << "crash" << helperProblem(QStringLiteral("异常结束")) << false;
}

// Would break if a text refused by its layout were measured again at each showing in the run
// (each paying the deadline again), or if a helper's failure were held against the text.
void tst_uTTextMeasure::refusalsKeptForTheRun()
{
    QFETCH(QString, mode);
    QFETCH(QString, problem);
    QFETCH(bool, kept);
    standIn({mode}, 500, 256LL * 1024 * 1024);
    QCOMPARE(TSafeTextDocument::Check(unique(QStringLiteral("first, ") + mode)), QString());
    const QString text = unique(QStringLiteral("second, ") + mode);
    QCOMPARE(TSafeTextDocument::Check(text), problem);
    QCOMPARE(TTextMeasure::WorkerPid(), 0);
    // The stand-in answers the first text of each helper: a text measured again is accepted.
    QCOMPARE(TSafeTextDocument::Check(text), kept ? problem : QString());
    QCOMPARE(TTextMeasure::WorkerPid() > 0, !kept);
}

int main(int argc, char *argv[])
{
    // The test binary is also the layout helper, and stand-ins of one that misbehaves.
    if (argc >= 2 && qstrcmp(argv[1], "--layout-helper") == 0) {
        QGuiApplication app(argc, argv);
        const QByteArray mode = argc >= 3 ? QByteArray(argv[2]) : QByteArray();
        // The first helper of a mode with a marker misbehaves; its successors take a while to
        // start, without using processor time, then answer.
        bool first = false;
        if (argc >= 4) {
            QFile marker(QString::fromLocal8Bit(argv[3]));
            first = marker.open(QIODevice::NewOnly);
            if (!first)
                QThread::msleep(500);
        }
        if (first && mode == "silent-start-once")
            for (;;)
                pause();
        return TTextMeasure::RunWorker([mode, first](int request) {
            if (request == 0)
                return;
            if (first && mode == "silent-once")
                for (;;)
                    pause();
            MisbehaveAsTold(mode);
            if (mode == "unasked-start") {
                // The start of the text, one paragraph of one letter, told unasked.
                QByteArray told;
                QDataStream s(&told, QIODevice::WriteOnly);
                s.setVersion(QDataStream::Qt_6_0);
                s << quint8(1) << qint32(1) << qint32(1);
                QByteArray head(4, Qt::Uninitialized);
                qToBigEndian(quint32(told.size()), head.data());
                (void)::write(STDOUT_FILENO, (head + told).constData(), size_t(head.size() + told.size()));
            }
            if (mode == "oversized") {
                // Announces 4 GB and writes 256 MB of it.
                const QByteArray head("\xff\xff\xff\xf0", 4);
                (void)::write(STDOUT_FILENO, head.constData(), size_t(head.size()));
                const QByteArray chunk(1024 * 1024, 'x');
                for (int i = 0; i < 256; ++i)
                    if (::write(STDOUT_FILENO, chunk.constData(), size_t(chunk.size())) <= 0)
                        _exit(0);
                for (;;)
                    pause();
            }
        });
    }
    // A run of the program that checks one text with the helper it finds itself.
    if (argc >= 3 && qstrcmp(argv[1], "--check-default") == 0) {
        QGuiApplication app(argc, argv);
        TTextMeasure::SetWorker(QString());
        const QString problem = TSafeTextDocument::Check(QString::fromLocal8Bit(argv[2]));
        QTextStream(stdout) << (problem.isEmpty() ? QStringLiteral("accepted") : problem) << Qt::endl;
        return 0;
    }
    QGuiApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_uTTextMeasure test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
// A check reads the caps of a text while a helper ready for it, with a spare beside, lays it out.
// Would break if a text past a cap were not refused by that cap, or if the helper were left at
// work on it: the next text would wait behind it (the stand-in answers each helper's first text
// only, and works on any other for ever).
void tst_uTTextMeasure::capRefusesWhatTheHelperLaysOut()
{
    standIn({QStringLiteral("spin")}, 500);
    TTextMeasure::StartAhead(true);
    QCOMPARE(TSafeTextDocument::Check(unique(QStringLiteral("first"))), QString());
    const QString nested = QStringLiteral("<div>").repeated(TSafeTextDocument::kMaxDepth + 1) + unique(QStringLiteral("deep"));
    QCOMPARE(TSafeTextDocument::Check(nested), QStringLiteral("标记嵌套超过%1层").arg(TSafeTextDocument::kMaxDepth));
    QCOMPARE(TSafeTextDocument::Check(unique(QStringLiteral("after"))), QString());
}

// Would break if a text reached the helper other than whole and as written: one in the memory the
// helper shares with the program, one filling it to its last byte, and one a character longer,
// which goes through the helper's pipe, each laid out there as in this process. The text ends in
// a line break, so that one cut short by a character lays out a line shorter.
void tst_uTTextMeasure::textReachesTheHelperWhole_data()
{
    QTest::addColumn<qsizetype>("chars");
    QTest::newRow("a short text") << qsizetype(2000);
    QTest::newRow("filling the shared memory") << qsizetype(TTextMeasure::kSharedTextBytes / 2);
    QTest::newRow("a character past it, through the pipe") << qsizetype(TTextMeasure::kSharedTextBytes / 2 + 1);
}

void tst_uTTextMeasure::textReachesTheHelperWhole()
{
    QFETCH(qsizetype, chars);
    const QString line = QStringLiteral("低盐饮食 eat less salt, 每日食盐不超过5克。\n");
    QString text;
    text.reserve(chars);
    for (int i = 0; text.size() + line.size() + 16 < chars; ++i)
        text += QString::number(i) + QLatin1Char(' ') + line;
    text += QString(chars - 1 - text.size(), QLatin1Char('x')) + QLatin1Char('\n');
    QCOMPARE(text.size(), chars);
    TTextLayout layout;
    layout.widthPx = 2000;
    layout.maxHeightPx = 1e9;
    layout.font = QGuiApplication::font().toString();
    const TTextMeasurement there = TTextMeasure::Measure(text, true, {layout}, 0);
    QVERIFY2(there.problem.isEmpty(), qPrintable(there.problem));
    const TTextMeasurement here = MeasureHere(text, true, {layout}, 0);
    QCOMPARE(there.heights, here.heights);
    text.chop(1);
    QCOMPARE_NE(MeasureHere(text, true, {layout}, 0).heights, here.heights);
}

#include "tst_uTTextMeasure.moc"
