#pragma once

// The passes of the event loop as the operator meets them: a pass runs from the moment the loop
// comes back from waiting for input to the moment it waits again, and input that comes meanwhile
// waits for it. Whatever loop runs (the program's own, a modal window's, a bench's), Qt's
// dispatcher waits in GLib's poll, so the watch stands in that poll and times the spans between.
// With KVS_BENCH_PASSES=<file>:<ms> set, each pass watched that took more than ms of processor
// time is written to the file with the first events it delivered, to tell what made it long.

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <glib.h>

//! The longest pass of the event loop while it watches, by wall time and by the processor time of
//! the main thread (which a busy machine does not lengthen), and how many passes it saw.
class TPassWatch
{
public:
    //! Starts watching from now: the pass running now counts from this instant.
    static void Start()
    {
        TPassWatch &w = instance();
        w.install();
        w.m_watching = true;
        w.longestWall = w.longestCpu = 0;
        w.passes = 0;
        w.m_fromWall = w.m_clock.nsecsElapsed();
        w.m_fromCpu = threadCpuMs();
    }
    //! Stops watching; the pass running now counts up to this instant.
    static void Stop()
    {
        TPassWatch &w = instance();
        if (w.m_watching)
            w.passEnded();
        w.m_watching = false;
    }
    //! Whether the event loop waits in the poll the watch stands in (Qt built without GLib does not).
    static bool Watches() { return instance().m_seenPoll; }
    static TPassWatch &instance()
    {
        static TPassWatch watch;
        return watch;
    }

    double longestWall = 0, longestCpu = 0;
    int passes = 0;

private:
    TPassWatch() { m_clock.start(); }

    void install()
    {
        if (m_previous)
            return;
        const QString passes = qEnvironmentVariable("KVS_BENCH_PASSES");
        if (!passes.isEmpty()) {
            m_log.setFileName(passes.section(QLatin1Char(':'), 0, 0));
            m_logOverMs = passes.section(QLatin1Char(':'), 1).toDouble();
            if (m_log.open(QIODevice::WriteOnly | QIODevice::Append))
                qApp->installEventFilter(&m_events);
        }
        GMainContext *context = g_main_context_default();
        m_previous = g_main_context_get_poll_func(context);
        g_main_context_set_poll_func(context, &TPassWatch::poll);
    }

    void passEnded()
    {
        const double wall = (m_clock.nsecsElapsed() - m_fromWall) / 1e6, cpu = threadCpuMs() - m_fromCpu;
        longestWall = std::max(longestWall, wall);
        longestCpu = std::max(longestCpu, cpu);
        ++passes;
        if (m_log.isOpen() && cpu > m_logOverMs)
        {
            m_log.write(QStringLiteral("pass %1 ms, processor %2 ms: %3\n")
                            .arg(wall, 0, 'f', 1)
                            .arg(cpu, 0, 'f', 1)
                            .arg(m_events.seen.join(QLatin1String(", ")))
                            .toUtf8());
            m_log.flush();
        }
    }

    //! The first events a pass delivers: their receivers (with the receiver's parent) and types.
    class TEvents : public QObject
    {
    public:
        QStringList seen;

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (seen.size() < 12) {
                const QObject *parent = watched->parent();
                seen << QStringLiteral("%1(%2)/%3 %4")
                            .arg(QString::fromLatin1(watched->metaObject()->className()), watched->objectName(),
                                 parent ? QString::fromLatin1(parent->metaObject()->className()) : QString(),
                                 QString::number(int(event->type())));
            }
            return false;
        }
    };

    static gint poll(GPollFD *fds, guint count, gint timeout)
    {
        TPassWatch &w = instance();
        w.m_seenPoll = true;
        if (w.m_watching)
            w.passEnded();
        const gint result = w.m_previous(fds, count, timeout);
        w.m_events.seen.clear();
        w.m_fromWall = w.m_clock.nsecsElapsed();
        w.m_fromCpu = threadCpuMs();
        return result;
    }

    GPollFunc m_previous = nullptr;
    QElapsedTimer m_clock;
    qint64 m_fromWall = 0;
    double m_fromCpu = 0;
    bool m_watching = false;
    bool m_seenPoll = false;
    QFile m_log;
    double m_logOverMs = 0;
    TEvents m_events;
};
