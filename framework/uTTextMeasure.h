#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

//! One layout a text is measured at: a width on a device of a resolution, with the default font
//! and margin the document it is shown in gives it, and the height it may lay out at there (in
//! that device's pixels).
struct TTextLayout
{
    double widthPx = 0;
    int dpi = 96;
    QString font; //!< QFont::toString(); empty: the worker's default font
    double marginPx = 4;
    double maxHeightPx = 0;
    //! Pictures wider than the width are shrunk to it (a report's text object prints so).
    bool fitPictures = false;
    //! Laid out as printed: lengths in CSS pixels at the size they have on the screen, a pixel
    //! being 1/96 inch (TSafeTextDocument::SetPrinted).
    bool printed = false;
    //! The name of the bound in the refusal ("排版后的高度", "打印排版后的高度").
    QString what;
};

//! What laying a text out for real answered: the first bound it passed (empty when none), and
//! the height at each layout asked for.
struct TTextMeasurement
{
    QString problem;
    QList<double> heights;
    //! The problem is the helper's, not the text's (it could not be started, fell silent, ended
    //! or answered garbage): the text is neither accepted nor refused by it.
    bool helperFailed = false;
};

//! The start of a text that a check lays out first and tells of before its answer, so that a
//! view can show it while the rest is measured: the whole paragraphs at the top of the text,
//! before any table, frame or picture, down to the height asked for at the first layout.
struct TTextLead
{
    //! The height the start reaches at the first layout, in its pixels; none is told below 1.
    double heightPx = 0;
    //! Called on the checking thread with the start's length, in characters and in paragraphs,
    //! once the helper has laid it out within the bounds; not called when the text has no such
    //! start, or when the start is the whole text.
    std::function<void(int chars, int blocks)> laidOut;
};

//! Lays texts out with Qt's own parser and layout in a helper process kept running between
//! checks, so that a text whose layout would take minutes or gigabytes is stopped, not waited
//! for: Qt's layout cannot be interrupted inside the program, and a thread cannot be stopped.
//! The helper runs under a data limit; each check has a deadline in the helper's processor time
//! (so that a loaded machine refuses nothing more than an idle one); past either it is ended and
//! the text refused with the bound named, and the next check starts a new one. A helper that
//! cannot be started, ends, answers garbage or falls silent is the install's failure, not the
//! text's: the check fails naming the helper (helperFailed). One that fell silent is replaced
//! beside the program, and the checks until its successor says it is ready fail at once.
class TTextMeasure
{
public:
    //! Processor time of one check, start-up apart: an ordinary article of 1.9 MB is laid out
    //! at the narrowest view in about 1.4 s quiet, and in about twice that with every core of the
    //! machine busy; the deadline keeps twice that again, so that no ordinary article is refused
    //! on a loaded machine. A text refused by time is refused at once for the rest of the run.
    static constexpr int kDeadlineMs = 8000;
    //! The helper's data (heap and private writable mappings; the font files it maps are not
    //! counted, so that it lays out in the fonts the program shows).
    static constexpr qint64 kMaxDataBytes = 2048LL * 1024 * 1024;
    //! Wall-clock time a helper that uses no processor time is waited for, before it says it is
    //! ready or during a check (it is stuck): a helper at work uses some at every turn of the
    //! scheduler, however loaded the machine.
    static constexpr int kSilenceMs = 3000;
    //! The longest answer a helper can give (a refusal's sentence and a height a layout): an
    //! announced length past it is garbage, not something to make room for.
    static constexpr quint32 kMaxAnswerBytes = 8 * 1024;
    //! Bytes of the memory each helper shares with the program for the text of a request: a text
    //! at the text cap and its markup (two bytes a character). A longer one (the data of
    //! pictures) goes through the helper's pipe.
    static constexpr qint64 kSharedTextBytes = 4LL * 1024 * 1024 + 64 * 1024;
    //! The helper program's name, looked for beside the executable, then in the install's
    //! libexec folder.
    static QString WorkerName();

    //! Lays the text out at each layout; a refusal when a height passes its bound, the pictures
    //! pass maxPicturePixels, the helper passes a limit, ends or cannot be started. Plain text is
    //! laid out as plain text.
    //! With a lead, the start of the text is told of first (TTextLead).
    //! With first, what must pass before the layout counts (the caps read from the text) is
    //! called once, on this thread, before the answer is waited for: while the helper lays the
    //! text out when it has a spare to take its place, else before the text is handed to it.
    //! When it answers false, the helper's work on the text is ended and the check fails as the
    //! helper's (helperFailed), its answer dropped.
    static TTextMeasurement Measure(const QString &text, bool plain, const QList<TTextLayout> &layouts,
                                    qint64 maxPicturePixels, const TTextLead *lead = nullptr,
                                    const std::function<bool()> &first = {});

    //! The program started as the helper, with its arguments (tests run their own binary, or a
    //! stand-in that misbehaves); an empty program returns to the one found beside the executable.
    static void SetWorker(const QString &program, const QStringList &arguments = {});
    //! The limits of the checks that follow (tests lower them); a negative value keeps a limit.
    static void SetLimits(int deadlineMs, qint64 maxDataBytes, int silenceMs);
    //! Ends the helper kept running (the next check starts one).
    static void StopWorker();
    //! Starts the helper of this thread when none runs, without waiting for it to say it is
    //! ready, so that the first check does not pay its start-up; with a spare, a second one that
    //! takes the place of a helper ended by an abandoned check.
    static void StartAhead(bool spare = false);
    //! The limits a refusal by the helper holds for (its deadline and data limit).
    static QByteArray Limits();
    //! Whether a problem is the helper's failure rather than the text's.
    static bool IsHelperFailure(const QString &problem);
    //! The helper's process id, 0 when none runs.
    static qint64 WorkerPid();
    //! What makes the helper's answers valid: its protocol, the Qt and program versions, and
    //! the helper program (its path, arguments, size and time): an answer of another helper may
    //! not hold for this one.
    static QByteArray Identity();

    //! The helper's side: answers requests on standard input until it closes; the exit code.
    //! Run with a QGuiApplication constructed. beforeEach is called with each request's number
    //! before it is laid out, and afterLead once it has told of a text's start (a test's
    //! stand-in that misbehaves).
    static int RunWorker(const std::function<void(int)> &beforeEach = {}, const std::function<void(int)> &afterLead = {});
};

//! While it lives, a check on this thread ends as soon as the flag is set (a text the operator
//! moved away from): its helper is ended, the spare (StartAhead) takes its place and a new spare
//! is started. The check fails as the helper's (helperFailed), and is not held against the text.
class TAbandonableChecks
{
public:
    explicit TAbandonableChecks(const std::atomic<bool> &abandoned);
    ~TAbandonableChecks();
    TAbandonableChecks(const TAbandonableChecks &) = delete;
    TAbandonableChecks &operator=(const TAbandonableChecks &) = delete;

private:
    const std::atomic<bool> *m_previous;
};

class QTextDocument;

//! The worker's answer to one request, laid out in this process (defined with the document).
//! With leadHeightPx and lead, the start of the text is told of as TTextLead says. With laidOut,
//! the document laid out last is handed there rather than destroyed here, so that its end (the
//! tens of thousands of paragraphs of a long article) can follow the answer.
TTextMeasurement MeasureHere(const QString &text, bool plain, const QList<TTextLayout> &layouts, qint64 maxPicturePixels,
                             double leadHeightPx = 0, const std::function<void(int chars, int blocks)> &lead = {},
                             std::unique_ptr<QTextDocument> *laidOut = nullptr);
