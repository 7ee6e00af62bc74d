#include "uTPartReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace {

const QEvent::Type kPartEvent = QEvent::Type(QEvent::registerEventType());
const QEvent::Type kWholeListEvent = QEvent::Type(QEvent::registerEventType());

} // namespace

TPartReader::TPartReader(QObject *parent, TStep step, std::function<bool()> complete)
    : QObject(parent), m_step(std::move(step)), m_complete(std::move(complete))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TPartReader::readPart);
}

void TPartReader::Start()
{
    Stop();
    ++m_started;
    m_rows = kStartRows;
    m_firstPart = true;
    m_waitingForPaint = true;
    m_timer.start(kUnpaintedFirstWait);
}

void TPartReader::SetBudget(int ms)
{
    m_baseBudgetMs = std::max(1, ms);
    m_budgetMs = m_baseBudgetMs;
}

void TPartReader::Stop()
{
    m_budgetMs = m_baseBudgetMs;
    m_timer.stop();
    m_heldPart = false;
    m_posted = false;
    QCoreApplication::removePostedEvents(this, kPartEvent);
    m_waitingForPaint = false;
    m_firstPart = false;
}

void TPartReader::Painted()
{
    if (!m_waitingForPaint)
        return;
    m_waitingForPaint = false;
    m_timer.stop();
    // A paint is delivered from the event loop's posted events, and a part posted now comes at
    // the loop's next turn. A zero timer could fire in the paint's own turn (Qt's dispatcher
    // without GLib runs the due timers after the posted events), which would then take the
    // paint and the part together.
    if (!m_posted) {
        m_posted = true;
        QCoreApplication::postEvent(this, new QEvent(kPartEvent));
    }
}

bool TPartReader::event(QEvent *event)
{
    if (event->type() == kWholeListEvent) {
        if (m_wholeListPosted) {
            m_wholeListPosted = false;
            runWholeListWork();
        }
        return true;
    }
    if (event->type() != kPartEvent)
        return QObject::event(event);
    if (m_posted) {
        m_posted = false;
        readPart();
    }
    return true;
}

void TPartReader::WaitForPaint()
{
    if (m_waitingForPaint && m_firstPart)
        m_timer.stop();
}

int TPartReader::NextRows(int rows, qint64 elapsedNs, int budgetMs)
{
    rows = std::max(1, rows);
    const double budgetNs = double(budgetMs) * 1e6;
    const double fits = elapsedNs > 0 ? budgetNs * rows / double(elapsedNs) : 2.0 * rows;
    const double next = std::min(fits, 2.0 * rows);
    return int(std::clamp(next, double(kMinRows), double(kMaxRows)));
}

void TPartReader::Resume()
{
    m_held = false;
    if (std::exchange(m_heldPart, false) && !m_posted) {
        m_posted = true;
        QCoreApplication::postEvent(this, new QEvent(kPartEvent));
    }
}

void TPartReader::readPart()
{
    m_waitingForPaint = false;
    m_firstPart = false;
    if (m_held) {
        m_heldPart = true;
        return;
    }
    QElapsedTimer part;
    part.start();
    const int rows = m_rows;
    const int started = m_started;
    m_nothingShown = false;
    bool more = false;
    {
        QScopedValueRollback<bool> reading(m_readingPart, true);
        more = m_step(rows);
    }
    const bool nothingShown = std::exchange(m_nothingShown, false);
    RestRead();
    // A step may have stopped the reader or started it anew (a list loaded again).
    if (started != m_started || m_timer.isActive() || m_waitingForPaint || m_posted)
        return;
    m_rows = NextRows(rows, part.nsecsElapsed(), m_budgetMs);
    if (!more)
        return;
    if (nothingShown) {
        m_posted = true;
        QCoreApplication::postEvent(this, new QEvent(kPartEvent));
        return;
    }
    m_waitingForPaint = true;
    m_timer.start(kUnpaintedWait);
}

void TPartReader::WhenWhole(TWholeListStep work, bool later)
{
    m_wholeListWork.append(std::move(work));
    if (listComplete()) {
        // Asked by the part that completed the list, it comes from the next pass (RestRead).
        if (later && !m_readingPart)
            postWholeListWork();
        else if (!m_wholeListPosted && !m_readingPart)
            runWholeListWork();
        return;
    }
    if (!Reading())
        Start();
    Hurry();
}

void TPartReader::RowsWait(TWholeListStep join)
{
    if (m_rowsWait)
        return;
    m_rowsWait = true;
    m_wholeListWork.prepend([this, join = std::move(join)](const QDeadlineTimer &deadline) {
        if (!join(deadline))
            return false;
        m_rowsWait = false;
        return true;
    });
}

void TPartReader::DropWholeListWork()
{
    m_wholeListWork.clear();
    m_rowsWait = false;
    m_wholeListPosted = false;
    QCoreApplication::removePostedEvents(this, kWholeListEvent);
}

void TPartReader::RestRead()
{
    if (!m_wholeListWork.isEmpty() && listComplete())
        postWholeListWork();
}

void TPartReader::postWholeListWork()
{
    // Posted, as a part is, so that it comes at the loop's next turn: a zero timer started now
    // could fire in this same turn, with the part that completed the list or with the last step,
    // when another timer falls due meanwhile.
    if (!m_wholeListPosted) {
        m_wholeListPosted = true;
        QCoreApplication::postEvent(this, new QEvent(kWholeListEvent));
    }
}

void TPartReader::runWholeListWork()
{
    // A work that lets the event loop run (a message about a failure) does not start the next
    // one meanwhile.
    if (m_runningWholeListWork)
        return;
    QScopedValueRollback<bool> running(m_runningWholeListWork, true);
    const QDeadlineTimer deadline(kWholeListStepMs);
    while (!m_wholeListWork.isEmpty() && listComplete() && !deadline.hasExpired()) {
        const TWholeListStep work = m_wholeListWork.first();
        if (!work(deadline))
            continue;
        // A work may have loaded the list anew, which drops what waited.
        if (!m_wholeListWork.isEmpty())
            m_wholeListWork.removeFirst();
        // The next work starts a pass of its own: one that does not look at the deadline (a
        // key's move to the list's end, showing the row it reached) would otherwise take what
        // is left of this pass and as long again.
        break;
    }
    if (!m_wholeListWork.isEmpty() && listComplete())
        postWholeListWork();
}
