/*
 * Test helpers for three concerns: showing that no database transaction or write lock is held
 * while the program waits on a person, recording the program's messages and answering its
 * questions from a queue, and containing steps that may exhaust memory or hang.
 * TRecordingMessages::Ask calls CheckNoTransactionWhile, which relies on HeldTransaction, before
 * it records a question. TMessageRecorder installs that sink for its own lifetime and puts back
 * the one it replaced. RunInLimitedChild forks so that its limits touch only the child, while
 * THangGuard watches from a thread over steps that must stay in this process.
 */
#include "TestSupport.h"

#include "uTCommitSteps.h"
#include "uTReadingConnection.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

QString HeldTransaction()
{
    // When OpenTransactionCount reports any, that count is the answer and no file is probed.
    if (const int open = OpenTransactionCount(); open > 0)
        return QStringLiteral("%1 transaction(s) open").arg(open);
    // A set, so that a file open through several connections is probed once; empty names and names
    // starting with ':' have no file that another connection could open.
    QSet<QString> files;
    for (const QString &name : QSqlDatabase::connectionNames()) {
        // A thread's reading connection is that thread's alone: asked for here it is refused,
        // with a warning, and it never writes.
        if (IsReadingConnection(name))
            continue;
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen() && db.driverName() == QLatin1String("QSQLITE") && !db.databaseName().isEmpty()
            && !db.databaseName().startsWith(QLatin1Char(':')))
            files.insert(db.databaseName());
    }
    QString held;
    for (const QString &file : files) {
        const QString probe = QStringLiteral("held_transaction_probe_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), probe);
            db.setDatabaseName(file);
            // With a busy timeout of 0, BEGIN IMMEDIATE fails at once when another connection
            // holds the file's write lock, instead of waiting for it to be released.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            if (db.open()) {
                QSqlQuery q(db);
                // Taking the write lock and rolling back at once leaves the file as it was;
                // failing to take it names the file and the driver's error.
                if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
                    q.exec(QStringLiteral("ROLLBACK"));
                else
                    held = QStringLiteral("another connection cannot write %1 at once: %2").arg(file, q.lastError().text());
            }
            db.close();
        }
        // The inner block has destroyed every handle to the probe before it is removed; the loop
        // stops at the first held file.
        QSqlDatabase::removeDatabase(probe);
        if (!held.isEmpty())
            break;
    }
    return held;
}

void CheckNoTransactionWhile(const QString &waiting)
{
    const QString held = HeldTransaction();
    if (!held.isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("%1 waits on a person while the database is held: %2").arg(waiting, held)),
                     __FILE__, __LINE__);
}

void TRecordingMessages::Show(Kind kind, const QString &caption, const QString &text)
{
    // The entry is appended before whileShown runs, so the callback finds it as entries.last().
    entries.append({kind, caption, text, QString()});
    if (whileShown)
        whileShown(entries.last());
}

void TRecordingMessages::ShowDetailed(Kind kind, const QString &caption, const QString &text, const QString &details)
{
    entries.append({kind, caption, text, details});
    if (whileShown)
        whileShown(entries.last());
}

int TRecordingMessages::Ask(const QString &caption, const QString &text, bool, Answer)
{
    // Checked before the question is recorded; queued answers are taken front first, and Yes is
    // given once the queue is empty.
    CheckNoTransactionWhile(QStringLiteral("the question \"%1\" (%2)").arg(text, caption));
    entries.append({Kind::Question, caption, text, QString()});
    return answers.isEmpty() ? Yes : answers.takeFirst();
}

TMessageRecorder::TMessageRecorder()
{
    // The raw pointer is taken before ownership moves into InstallMessageSink, which hands back
    // the replaced sink for the destructor to reinstall.
    auto sink = std::make_unique<TRecordingMessages>();
    m_sink = sink.get();
    m_previous = InstallMessageSink(std::move(sink));
}

TMessageRecorder::~TMessageRecorder()
{
    InstallMessageSink(std::move(m_previous));
}

QStringList TMessageRecorder::texts() const
{
    QStringList out;
    for (const auto &e : m_sink->entries)
        out << e.text;
    return out;
}

QString WriteWidePicture(const QString &path)
{
    QImage wide(3000, 4, QImage::Format_RGB32);
    wide.fill(Qt::red);
    if (!wide.save(path))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString RunInLimitedChild(qint64 addedBytes, int seconds, const std::function<QString()> &step)
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return QStringLiteral("no /proc/self/statm");
    // The first field of statm is the process's size in pages: 50,000 pages of 4096 bytes give
    // 204,800,000 bytes, so with addedBytes of 100,000,000 the child may map 304,800,000.
    const qint64 mapped = statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
    int channel[2];
    if (pipe(channel) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = fork();
    if (child < 0)
        return QStringLiteral("no fork");
    if (child == 0) {
        close(channel[0]);
        // Soft and hard limits are equal, so the child cannot raise its own.
        const rlimit limit{rlim_t(mapped + addedBytes), rlim_t(mapped + addedBytes)};
        setrlimit(RLIMIT_AS, &limit);
        if (seconds > 0)
            alarm(unsigned(seconds));
        QByteArray answer;
        try {
            answer = step().toUtf8();
        } catch (const std::bad_alloc &) {
            answer = "out of memory";
        } catch (const std::exception &e) {
            answer = QByteArray("exception: ") + e.what();
        }
        // One write call may take only part of the answer, so it repeats until all is in the pipe;
        // a failed write leaves the rest unsent.
        for (qsizetype written = 0; written < answer.size();) {
            const ssize_t n = write(channel[1], answer.constData() + written, size_t(answer.size() - written));
            if (n <= 0)
                break;
            written += n;
        }
        // _exit skips static destructors and exit handlers, so the child never tears down the
        // state it copied from the parent.
        _exit(0);
    }
    // Closing the parent's write end lets read see end of file once the child exits; left open,
    // the loop below would never end.
    close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    close(channel[0]);
    int status = 0;
    // Reaped only after the pipe is drained, so a child whose answer exceeds the pipe's buffer is
    // not left blocked in write.
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return QStringLiteral("killed by signal %1").arg(WTERMSIG(status));
    return QString::fromUtf8(answer);
}

struct THangGuard::Private
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watcher;
};

THangGuard::THangGuard(int seconds, const QString &what) : d(std::make_unique<Private>())
{
    // The watcher reads the heap block, which stays put for the guard's life, and holds its own
    // UTF-8 copy of the text.
    d->watcher = std::thread([p = d.get(), seconds, what = what.toUtf8()] {
        std::unique_lock lock(p->mutex);
        // The predicate guards against spurious wakeups; the wait answers true as soon as the
        // destructor has set finished.
        if (p->done.wait_for(lock, std::chrono::seconds(seconds), [p] { return p->finished; }))
            return;
        std::fprintf(stderr, "FAIL! hang guard: %s did not finish in %d s\n", what.constData(), seconds);
        std::fflush(stderr);
        // _Exit ends the process without destructors or exit handlers, which could wait on the
        // very step that hangs.
        std::_Exit(2);
    });
}

THangGuard::~THangGuard()
{
    {
        // Set under the mutex, so it cannot change between the watcher's check and its wait, where
        // the notification would be lost.
        std::lock_guard lock(d->mutex);
        d->finished = true;
    }
    d->done.notify_one();
    d->watcher.join();
}
