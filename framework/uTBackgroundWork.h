#pragma once

#include <QDeadlineTimer>
#include <QString>

#include <functional>

//! The program's work beside the window (threads, helper processes, answers queued to the
//! window's thread), ended in one known order before the application object goes: every kind is
//! told to stop first, then each is waited for in turn within its bound and left when it passes
//! it, holding only what it owns. Answers reach the window's thread only through Answer(), so
//! that what the event queue holds owns nothing: an answer left queued is let go of here, while
//! the application is whole, never in the event queue's own cleanup (where letting go of an
//! object that posts an event or waits would hang the exit).
class TBackgroundWork
{
public:
    //! One kind of work.
    struct TKind
    {
        //! Named in the log when it is left.
        QString name;
        //! The longest the exit waits for it.
        int boundMs = 0;
        //! Tells it to stop, without waiting for it; may be empty.
        std::function<void()> stop;
        //! Waits until it has ended or the deadline has passed; whether it ended.
        std::function<bool(QDeadlineTimer)> ended;
    };

    //! Adds a kind of work of a layer above the framework; it is told to stop with the others and
    //! waited for before the framework's own work, in the order added.
    static void Add(const TKind &kind);
    //! Ends all the program's work, in the order kinds() gives, then lets go of the answers still
    //! queued to the window's thread. Called on the window's thread once the windows are gone (the
    //! program's main), and again as the application object goes (every process: a test, a
    //! benchmark), where it does nothing when it ran already. Whether every kind ended within its
    //! bound: a kind left may still use what the process's statics hold.
    static bool End();
    //! Makes the end that runs as the application object goes (End) come before the
    //! application's cleanups added until now. Qt's SQL module adds one as the first connection
    //! is made, which drops every connection as the application goes, those of threads too: a
    //! thread that opened a connection of its own calls this, so that it is ended before its
    //! connection is dropped under it. Taken on any thread. The same holds for a process that ends
    //! by exit() with its application object still there: its work is ended before the statics
    //! made until the first call go.
    static void EndBeforeCleanupsAdded();
    //! Whether End has begun: no work starts any more, and answers are not taken.
    static bool Ending();
    //! Hands an answer to the window's thread, where it is run in turn; taken on any thread. What
    //! the answer holds is let go of on the window's thread: after it has run, or by End when it
    //! is still queued then. Once End has begun, the answer is left unrun and never let go of (a
    //! thread left past its bound answering as the program ends).
    static void Answer(std::function<void()> answer);
    //! Answers handed and neither run nor let go of yet.
    static int AnswersQueued();
    //! The longest End can wait: the sum of the bounds of every kind.
    static int LongestWaitMs();
};
