#pragma once

// What the benchmarks share: the machine's load average (now, and over the runs), timing one run,
// the min / median / max of the runs, the value of a command-line option, the resident memory, a
// character typed into a widget, and the paints of a widget counted; the memory the allocator has
// handed out.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QInputMethodEvent>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <limits>
#include <malloc.h>
#include <time.h>

//! The times of the runs of one side, in ms.
struct TStats
{
    QList<double> ms;
    int decimals = 1;
    void add(double v) { ms << v; }
    QString text() const
    {
        if (ms.isEmpty())
            return QStringLiteral("no runs");
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        return QStringLiteral("min %1 / median %2 / max %3 ms")
            .arg(s.first(), 0, 'f', decimals)
            .arg(s[s.size() / 2], 0, 'f', decimals)
            .arg(s.last(), 0, 'f', decimals);
    }
    //! The median of the runs; NaN when there were none (a side that only runs in some of them,
    //! such as a memory taken only where the anchor ran last, has none in a single run).
    double median() const
    {
        if (ms.isEmpty())
            return std::numeric_limits<double>::quiet_NaN();
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

//! The load average of the machine, as /proc/loadavg gives it.
inline QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QStringLiteral("?");
}

//! The machine's 1-minute load average while a bench's figures were taken: read when made, before
//! the runs, and again when printed beside the figures, since whatever else the machine runs
//! moves every wall-clock figure.
class TLoadSpan
{
public:
    QString text() const { return QStringLiteral("1-minute load %1 at the start, %2 at the end").arg(m_start, oneMinute()); }

private:
    static QString oneMinute() { return loadAverage().section(QLatin1Char(' '), 0, 0); }
    QString m_start = oneMinute();
};

//! The processor time the thread has used (ms): a pass's own work, whatever else the machine runs.
inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

//! Runs the event loop until the condition holds or the time is out; answers whether it holds. The
//! loop turns as the program's own does, without the pause of 10 ms QTest::qWaitFor sleeps between
//! its polls: what the program does a turn at a time (the home window's warm-up) goes on at its own
//! pace meanwhile.
inline bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

//! Runs a round's two sides, the one given first first in even rounds and last in odd ones, so
//! that neither side always meets what the other left (a warm cache, a pending collection).
inline void Alternate(int round, const std::function<void()> &first, const std::function<void()> &second)
{
    if (round % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}

//! The time of one run, in ms.
inline double timed(const std::function<void()> &run)
{
    QElapsedTimer t;
    t.start();
    run();
    return t.nsecsElapsed() / 1e6;
}

//! The resident memory of the process in MB, the allocator's free pages given back first unless
//! asked to read it as the process holds it.
inline double ResidentMb(bool trimFirst = true)
{
    if (trimFirst)
        malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

//! The memory the allocator has handed out and not had back, in MB: what the process's objects
//! hold, whatever free pages the allocator keeps besides.
inline double InUseMb()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

//! The value after the option, or the fallback.
inline QString argValue(const QStringList &args, const QString &name, const QString &fallback = QString())
{
    const int i = args.indexOf(name);
    return i >= 0 ? args.value(i + 1) : fallback;
}

//! Types the character as a hand does: a key of the keyboard for ASCII, the input method's commit
//! for a Chinese character.
inline void typeCharacter(QWidget *widget, QChar c)
{
    if (c.unicode() < 128) {
        QTest::keyClick(widget, char(c.unicode()));
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(QString(c));
    QApplication::sendEvent(widget, &commit);
}

//! Counts the paints of a widget.
class TPaintCounter : public QObject
{
public:
    explicit TPaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
