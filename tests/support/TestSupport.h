#pragma once

#include "TestDatabase.h"
#include "uTMessages.h"
#include "uTSafeTextDocument.h"

#include <QStringList>
#include <functional>
#include <memory>

//! Records every message and answers questions from a queue (Yes when empty).
class TRecordingMessages : public TMessageSink
{
public:
    struct Entry
    {
        Kind kind;
        QString caption;
        QString text;
        QString details;
    };
    void Show(Kind kind, const QString &caption, const QString &text) override;
    void ShowDetailed(Kind kind, const QString &caption, const QString &text, const QString &details) override;
    int Ask(const QString &caption, const QString &text, bool withCancel, Answer byDefault = Yes) override;

    QList<Entry> entries;
    QList<int> answers;
    //! Runs while a message (not a question) is shown, as what happens before the operator
    //! answers it: a timer that fires, say.
    std::function<void(const Entry &)> whileShown;
};

//! Empty while nothing holds the database as the program waits on a person: no connection of
//! the process has a transaction open, and a second connection to every SQLite file open here
//! takes its write lock at once. Otherwise what holds it, for the failure message.
QString HeldTransaction();
//! Fails the running test when HeldTransaction() names something, naming the window that waits.
void CheckNoTransactionWhile(const QString &waiting);

//! Writes a picture 3000 pixels wide and 4 high: a control that laid out a text naming it as
//! an "<img>" would grow far wider than the text. Answers the path.
QString WriteWidePicture(const QString &path);

//! Runs step in a child process whose address space may grow by at most addedBytes past what
//! this process has mapped, as a workstation short of memory would, and which is ended after
//! seconds (0: never) as a hang guard. Answers the text the step returned, "out of memory" when
//! an allocation failed, or how the child died ("killed by signal 14" for the hang guard): a
//! refusal must come back as its own text, not as one of those.
QString RunInLimitedChild(qint64 addedBytes, int seconds, const std::function<QString()> &step);

//! A hang guard for a step that must run in the test's own process (one that needs the thread
//! pool, which does not survive fork()): when the guard still lives after seconds, the process
//! ends at once with a message naming what hung, so the hang fails the test instead of holding
//! the run.
class THangGuard
{
public:
    THangGuard(int seconds, const QString &what);
    ~THangGuard();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

//! The picture budget of texts set for the life of the object, the one before back after it: a
//! test of pictures at the budget sets it small, so that its pictures are small and quick.
class TPictureBudgetScope
{
public:
    explicit TPictureBudgetScope(const TPictureLoad &budget) : m_before(TSafeTextDocument::PictureBudget())
    {
        TSafeTextDocument::SetPictureBudget(budget);
    }
    ~TPictureBudgetScope() { TSafeTextDocument::SetPictureBudget(m_before); }
    TPictureBudgetScope(const TPictureBudgetScope &) = delete;
    TPictureBudgetScope &operator=(const TPictureBudgetScope &) = delete;

private:
    TPictureLoad m_before;
};

//! Installs a recording sink for the life of the object and gives access to it.
class TMessageRecorder
{
public:
    TMessageRecorder();
    ~TMessageRecorder();
    TRecordingMessages &sink() { return *m_sink; }
    QStringList texts() const;

private:
    TRecordingMessages *m_sink;
    std::unique_ptr<TMessageSink> m_previous;
};
