#include "uTBackgroundWork.h"

#include "uTSafeTextDocument.h"
#include "uTTextMeasure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QLoggingCategory>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <atomic>
#include <map>
#include <mutex>

Q_LOGGING_CATEGORY(lcBackground, "kvs.framework.background")

namespace {

//! The framework's own work, in the order it is waited for. The checks go first: one under way
//! may wait for its parse, and its thread ends the helpers it keeps once it is free.
QList<TBackgroundWork::TKind> frameworkWork()
{
    return {
        {QStringLiteral("checks of texts shown later, with their helpers"), 3000, TSafeTextDocument::EndChecking,
         TSafeTextDocument::CheckingEnded},
        {QStringLiteral("parses of texts shown later"), 3000, TSafeTextDocument::EndParsing, TSafeTextDocument::ParsingEnded},
        {QStringLiteral("layout helpers of the window's thread"), 4000, nullptr,
         [](QDeadlineTimer) {
             // The helper and its spare are killed, each reaped within 2 s (a killed process
             // goes at once, unless the kernel holds it in its own wait).
             TTextMeasure::StopWorker();
             return true;
         }},
        // Short pieces of work (a report's pages compressed and read back): those not begun are
        // dropped, their askers being gone with the windows.
        {QStringLiteral("the process's thread pool"), 2000, [] { QThreadPool::globalInstance()->clear(); },
         [](QDeadlineTimer deadline) { return QThreadPool::globalInstance()->waitForDone(int(std::max<qint64>(0, deadline.remainingTime()))); }},
    };
}

struct TState
{
    std::mutex mutex;
    //! The work of the layers above, in the order added.
    QList<TBackgroundWork::TKind> added;
    //! Answers handed and not yet run, by their number.
    std::map<quint64, std::function<void()>> answers;
    quint64 lastAnswer = 0;
    std::atomic<bool> ending = false;
    //! What the last End answered.
    std::atomic<bool> allEnded = true;
};

TState &state()
{
    // Never destroyed: a thread left past its bound may still answer as the statics go.
    static auto *s = new TState;
    return *s;
}

//! Every kind, in order: the layers above first (their work may use the framework's: a search
//! on a thread of its own checks nothing, but a layer's thread may), then the framework's.
QList<TBackgroundWork::TKind> kinds()
{
    QList<TBackgroundWork::TKind> all;
    {
        const std::lock_guard lock(state().mutex);
        all = state().added;
    }
    // The register's search thread is added by the clinical layer (TBackgroundWork::Add) when
    // its first search starts: it is told to stop and waited for here, before the text checks.
    all += frameworkWork();
    return all;
}

void runAnswer(quint64 number)
{
    std::function<void()> answer;
    {
        const std::lock_guard lock(state().mutex);
        const auto it = state().answers.find(number);
        if (it == state().answers.end())
            return;
        answer = std::move(it->second);
        state().answers.erase(it);
    }
    answer();
}

void endAsTheApplicationGoes()
{
    TBackgroundWork::End();
}

//! A process that ends by exit() with its application object still there (a test that lists its
//! cases and leaves) runs no post routine: its work is ended before the statics it uses go.
void endAtExit()
{
    if (QCoreApplication::instance())
        TBackgroundWork::End();
}

//! A new application object starts with no work ended, and ends its work as it goes.
void endWithApplication()
{
    state().ending = false;
    qAddPostRoutine(endAsTheApplicationGoes);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(endWithApplication)

void TBackgroundWork::Add(const TKind &kind)
{
    const std::lock_guard lock(state().mutex);
    state().added.append(kind);
}

void TBackgroundWork::EndBeforeCleanupsAdded()
{
    // The routines run in the reverse order of their adding; the list is guarded by Qt.
    qRemovePostRoutine(endAsTheApplicationGoes);
    qAddPostRoutine(endAsTheApplicationGoes);
    // The statics of the process go in the reverse order of their making too: the end by exit()
    // is added after the SQL module's connection list, made with the first connection.
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(endAtExit); });
}

bool TBackgroundWork::Ending()
{
    return state().ending.load();
}

void TBackgroundWork::Answer(std::function<void()> answer)
{
    TState &s = state();
    const std::lock_guard lock(s.mutex);
    QCoreApplication *app = QCoreApplication::instance();
    if (s.ending.load() || !app) {
        // Nobody runs it any more, and letting go of it here could post to, or wait for, a
        // window's thread that is going: it stays with the process.
        new std::function<void()>(std::move(answer));
        return;
    }
    const quint64 number = ++s.lastAnswer;
    s.answers.emplace(number, std::move(answer));
    // The event holds the answer's number only: dropped unrun, it lets go of nothing. Posted
    // under the lock, so that End, once it holds the lock, knows of every answer posted.
    QMetaObject::invokeMethod(app, [number] { runAnswer(number); }, Qt::QueuedConnection);
}

int TBackgroundWork::AnswersQueued()
{
    const std::lock_guard lock(state().mutex);
    return int(state().answers.size());
}

int TBackgroundWork::LongestWaitMs()
{
    int sum = 0;
    for (const TKind &kind : kinds())
        sum += kind.boundMs;
    return sum;
}

bool TBackgroundWork::End()
{
    TState &s = state();
    if (s.ending.exchange(true))
        return s.allEnded.load();
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        qCWarning(lcBackground) << "background work ended off the window's thread";
    QElapsedTimer took;
    took.start();
    const QList<TKind> all = kinds();
    for (const TKind &kind : all) {
        if (kind.stop)
            kind.stop();
    }
    bool allEnded = true;
    for (const TKind &kind : all) {
        if (kind.ended && !kind.ended(QDeadlineTimer(kind.boundMs))) {
            qCWarning(lcBackground).noquote() << "left running at the exit after" << kind.boundMs << "ms:" << kind.name;
            allEnded = false;
        }
    }
    s.allEnded = allEnded;
    // No answer is taken any more: those still queued go here, on the window's thread, while
    // the application is whole.
    std::map<quint64, std::function<void()>> left;
    {
        const std::lock_guard lock(s.mutex);
        left.swap(s.answers);
    }
    const size_t dropped = left.size();
    left.clear();
    qCDebug(lcBackground) << "background work ended in" << took.elapsed() << "ms;" << dropped << "answers dropped";
    return allEnded;
}
