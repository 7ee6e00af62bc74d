#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

//! Reads the rest of a list in parts while the event loop runs, after its first screen: each part
//! is sized by the time the last one took, so that a part keeps to its budget however long the
//! list and however busy the machine, and the next part waits until the view has painted what
//! the last one brought, so that reading and painting never share one pass of the event loop.
//! Work over every row of the list (a title sort, fitting a column) waits here for the rest, so
//! that every list read in parts does it over the whole list.
class TPartReader : public QObject
{
public:
    //! Reads at most that many rows and shows them; answers whether rows are left to read. A step
    //! that fails reports why itself and answers false.
    using TStep = std::function<bool(int rows)>;
    //! A piece of work over every row of the list, done in steps: each call works until the
    //! deadline passes or the work is done, and answers whether it is done.
    using TWholeListStep = std::function<bool(const QDeadlineTimer &deadline)>;

    //! The time one part may take (ms).
    static constexpr int kBudgetMs = 10;
    //! The time one part may take while the operator waits for the whole list (ms): fewer parts,
    //! each still far from a pass the operator would notice. A part is sized by the pace of the
    //! last one, and in a process that opens its first list the pace varies: the heap grows a
    //! page at a time and the view's row store now and then moves, so a part can take two or
    //! three times its budget.
    static constexpr int kHurriedBudgetMs = 12;
    //! The rows of the first part, before any pace is known.
    static constexpr int kStartRows = 200;
    //! However slow the rows, a part reads at least this many, so that the list still comes.
    static constexpr int kMinRows = 20;
    //! However fast the rows, a part reads at most this many.
    static constexpr int kMaxRows = 10000;
    //! How long the first part waits for the first screen's paint when none comes (ms): a window
    //! that is never painted reads its rest all the same.
    static constexpr int kUnpaintedFirstWait = 100;
    //! How long a later part waits for the paint of the last one when none comes (ms).
    static constexpr int kUnpaintedWait = 16;
    //! The time a pass of the event loop gives work over every row (ms), leaving room in the pass
    //! for the paint of what it changed: a fitted column repaints the whole grid in the same
    //! pass, which a busy machine stretches to as long as the step itself.
    static constexpr int kWholeListStepMs = 12;

    //! complete answers whether the list holds every row; without it the list is taken as whole.
    TPartReader(QObject *parent, TStep step, std::function<bool()> complete = {});

    //! Starts the parts of a list whose first screen is about to be painted.
    void Start();
    void Stop();
    //! The time each part may take (ms) from the next part on; kBudgetMs unless set. A list whose
    //! parts a busy machine stretches the most (each read, made into texts and inserted in the
    //! view) takes a smaller one; Hurry never shortens it.
    void SetBudget(int ms);
    //! The operator waits for the whole list (an action over every row): the parts until the
    //! next Start or Stop take kHurriedBudgetMs each.
    void Hurry() { m_budgetMs = std::max(m_baseBudgetMs, kHurriedBudgetMs); }
    bool Reading() const { return m_timer.isActive() || m_waitingForPaint || m_posted || m_heldPart; }
    //! Holds the parts back until Resume: a part that falls due meanwhile waits. The owner waits
    //! for work of another thread (an answer read on a connection of its own) that the parts
    //! would take the processor from.
    void Hold() { m_held = true; }
    //! A part held back comes at the event loop's next turn.
    void Resume();
    //! The view painted: a part waiting for it comes next.
    void Painted();
    //! The view is on screen and its paint will come: the first part waits for it alone, however
    //! long the first paint takes on a busy machine.
    void WaitForPaint();
    //! Said by a step: the part it reads changes nothing on screen (its rows wait for the whole
    //! list), so no paint will come for it and the next part follows at the event loop's next
    //! turn, after the input waiting meanwhile.
    void NothingShown() { m_nothingShown = true; }
    //! The rows a part reads now may wait for the last part before they are shown: work over the
    //! whole list waits for it, and the list is not whole yet.
    bool RowsMayWait() const { return !m_wholeListWork.isEmpty() && !listComplete(); }
    //! The rows of the part after one of that many rows that took that long: as many as the
    //! budget holds at the same pace, at most twice as many, within kMinRows and kMaxRows.
    static int NextRows(int rows, qint64 elapsedNs, int budgetMs = kBudgetMs);
    //! The rows the next part will read.
    int PartRows() const { return m_rows; }

    //! Work over every row, done once the list is whole: at once when it is (from the next pass
    //! when a part asks it), otherwise the rest is read in hurried parts and the work done from
    //! the pass after the last part on, in steps of kWholeListStepMs, each work starting a pass
    //! of its own. Work asked while other work waits comes after it. later: when the list is
    //! whole, the work comes from the next pass all the same (the pass that completed the list
    //! has its paint to come).
    void WhenWhole(TWholeListStep work, bool later = false);
    //! Said by the owner when it holds rows back for the last part (RowsMayWait): join brings
    //! them into the view, in steps like work over the whole list, and is done ahead of that
    //! work once the list is whole, however the list became whole (a part that brought rows, one
    //! that brought none and only found the end, or the rest read at once), so that the work
    //! never runs over a view the held rows have not joined yet. Said again while held, it
    //! changes nothing; dropped with the work (DropWholeListWork).
    void RowsWait(TWholeListStep join);
    bool WholeListWorkPending() const { return !m_wholeListWork.isEmpty(); }
    //! What waits for the whole list is not done: the list was loaded anew, closed or failed.
    void DropWholeListWork();
    //! The owner read the rest of the list at once, not by a part: what waits for the whole
    //! list is done from the next pass on.
    void RestRead();

protected:
    bool event(QEvent *event) override;

private:
    void readPart();
    bool listComplete() const { return !m_complete || m_complete(); }
    //! Steps of the waiting work for one pass of the event loop; the next pass takes the rest.
    void runWholeListWork();

    TStep m_step;
    std::function<bool()> m_complete;
    void postWholeListWork();

    QList<TWholeListStep> m_wholeListWork;
    bool m_wholeListPosted = false; // the next step of the waiting work posted for the loop's next turn
    bool m_runningWholeListWork = false;
    bool m_rowsWait = false; // the owner's join of the rows it held back is first in m_wholeListWork
    bool m_readingPart = false; // a step reads a part now
    QTimer m_timer;
    int m_rows = kStartRows;
    int m_baseBudgetMs = kBudgetMs;
    int m_budgetMs = kBudgetMs;
    bool m_waitingForPaint = false;
    bool m_posted = false; // a part posted for the event loop's next turn
    bool m_firstPart = false;
    bool m_nothingShown = false; // the part being read shows nothing
    int m_started = 0; // Start calls, so that a step that starts the reader anew is told apart
    bool m_held = false;
    bool m_heldPart = false; // a part fell due while held
};
