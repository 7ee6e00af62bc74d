/*
 * An application-wide event filter matches modal windows and popup menus, as they show, against
 * answers the test registered by class, and runs the matched answer queued on that window's event
 * loop. Each one-window answer records as its scope the id of the answer running when it was
 * registered, or 0 at the top level. Running an answer pushes a scope entry, so answers registered
 * inside it are verified as soon as it returns. Standing answers match only when no one-window
 * answer fits, and they are never verified or used up. A modal window with no fitting answer fails
 * the test and is rejected.
 */
#include "TestModal.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <vector>

namespace TestModal {
namespace {

constexpr const char *kShownByTheTest = "testModalShownByTheTest";

// A window its answer left open fails the test when it is still open after this long.
constexpr int kLeftOpenMs = 60000;

// Answers are held by shared_ptr so that a queued run keeps its answer alive after it leaves the
// list. A one-window answer goes from Waiting to Queued once a window matched, then Running, then
// Done; a standing answer stays Waiting and so fits again.
struct TAnswer
{
    // Ids start at 1, which leaves 0 free for the top-level scope.
    quint64 id = 0;
    const QMetaObject *type = nullptr;
    std::function<void(QWidget *)> run;
    bool standing = false;
    //! The answer whose run registered this one; 0 for the test's top level.
    quint64 scope = 0;
    QByteArray file;
    int line = 0;
    enum { Waiting, Queued, Running, Done } state = Waiting;
};

// There is one entry per answer running now, innermost last, and its id becomes the scope of
// answers registered meanwhile.
struct TScope
{
    quint64 answer;
    QString window;
    QByteArray file;
    int line;
};

// Gives the class name, with the title in quotes when there is one, as in QMessageBox "Save".
QString describe(const QWidget *window)
{
    QString text = QString::fromLatin1(window->metaObject()->className());
    if (!window->windowTitle().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(window->windowTitle());
    return text;
}

class TModalFilter : public QObject
{
public:
    using QObject::QObject;

    // The filter is parented to the application, so it dies with it; the QPointer then reads null,
    // and the next call makes and installs a new filter.
    static TModalFilter *instance()
    {
        static QPointer<TModalFilter> filter;
        if (!filter) {
            filter = new TModalFilter(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(filter);
        }
        return filter;
    }

    // followTest runs first, so that a change of test function drops the old answers before this
    // one is added.
    void expect(const QMetaObject *type, std::function<void(QWidget *)> run, const std::source_location &where)
    {
        followTest();
        auto answer = std::make_shared<TAnswer>();
        answer->id = ++m_lastId;
        answer->type = type;
        answer->run = std::move(run);
        answer->scope = currentScope();
        answer->file = where.file_name();
        answer->line = int(where.line());
        m_answers.push_back(answer);
    }

    // There is no followTest and no scope here: standing answers outlive test functions and are
    // never verified.
    quint64 addStanding(const QMetaObject *type, std::function<void(QWidget *)> run)
    {
        auto answer = std::make_shared<TAnswer>();
        answer->id = ++m_lastId;
        answer->type = type;
        answer->run = std::move(run);
        answer->standing = true;
        m_answers.push_back(answer);
        return answer->id;
    }

    void removeStanding(quint64 id)
    {
        std::erase_if(m_answers, [id](const auto &a) { return a->id == id; });
    }

    bool verify(const QByteArray &file, int line, const QString &why)
    {
        followTest();
        bool ok = true;
        const quint64 scope = currentScope();
        // Iterates over a copy because failing answers are erased inside the loop. Only Waiting
        // and Queued answers of this scope fail, and each one is reported where it was registered
        // and then dropped.
        for (const auto &a : std::vector(m_answers)) {
            if (a->standing || a->scope != scope || a->state == TAnswer::Done || a->state == TAnswer::Running)
                continue;
            ok = false;
            const QByteArray message =
                QStringLiteral("the answer to %1 registered here did not run: %2 (checked at %3:%4, %5)")
                    .arg(QString::fromLatin1(a->type->className()),
                         a->state == TAnswer::Waiting ? why
                                                      : QStringLiteral("the window showed, but the step ended before its answer ran"),
                         QString::fromUtf8(file), QString::number(line), step())
                    .toUtf8();
            QTest::qFail(message.constData(), a->file.constData(), a->line);
            std::erase(m_answers, a);
        }
        return ok;
    }

    bool wait(int timeoutMs, const std::source_location &where)
    {
        followTest();
        const quint64 scope = currentScope();
        QDeadlineTimer deadline(timeoutMs);
        // qWait processes events, so the queued runs happen during the loop; the timeout shows in
        // whole seconds, so 500 ms reads as 0 s.
        auto pending = [&] {
            return std::any_of(m_answers.cbegin(), m_answers.cend(),
                               [scope](const auto &a) { return !a->standing && a->scope == scope && a->state != TAnswer::Done; });
        };
        while (pending() && !deadline.hasExpired())
            QTest::qWait(10);
        return verify(where.file_name(), int(where.line()), QStringLiteral("no such window showed within %1 s").arg(timeoutMs / 1000));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Spontaneous show events, which come from the window system, are ignored, and the filter
        // never consumes an event.
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!window->isWindow() || window->property(kShownByTheTest).toBool())
            return false;
        // A progress dialog reports work and closes itself: nobody answers it.
        if (window->isModal() && !qobject_cast<QProgressDialog *>(window)) {
            CheckNoTransactionWhile(describe(window));
            shown(window, true);
        }
        // A menu that runs its own loop (a tool button's, a context menu) is answered when an
        // answer waits for it; the menus nobody expects are left to the test.
        else if (qobject_cast<QMenu *>(window))
            shown(window, false);
        return false;
    }

private:
    quint64 currentScope() const { return m_scopes.empty() ? 0 : m_scopes.back().answer; }

    //! The answers running now, outermost first: where in the test a window showed.
    QString step() const
    {
        // For two nested answers it reads like "inside QMessageBox (answer of a.cpp:12) >
        // QFileDialog (answer of a.cpp:14)".
        QStringList chain;
        for (const TScope &s : m_scopes)
            chain << QStringLiteral("%1 (answer of %2:%3)").arg(s.window, QString::fromUtf8(s.file), QString::number(s.line));
        return chain.isEmpty() ? QStringLiteral("at the test's top level") : QStringLiteral("inside ") + chain.join(QStringLiteral(" > "));
    }

    //! An answer registered for one test function never answers a window of the next one.
    void followTest()
    {
        // The data tag is part of the key, so each data row counts as a new test.
        const QByteArray test = QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
        if (test == m_test)
            return;
        m_test = test;
        std::erase_if(m_answers, [](const auto &a) { return !a->standing; });
        m_scopes.clear();
    }

    void shown(QWidget *window, bool rejectUnanswered)
    {
        followTest();
        auto fits = [window](const auto &a) {
            return a->state == TAnswer::Waiting && window->metaObject()->inherits(a->type);
        };
        // The answers of the step that runs now come first, then those of the steps around it.
        std::vector<quint64> scopes{0};
        // With answers A and then B running, scopes is {0, A, B} and the search tries B, then A,
        // then 0. Within a scope the earliest registered fitting answer wins, and standing answers
        // come last.
        for (const TScope &s : m_scopes)
            scopes.push_back(s.answer);
        auto it = m_answers.end();
        for (auto scope = scopes.crbegin(); scope != scopes.crend() && it == m_answers.end(); ++scope)
            it = std::find_if(m_answers.begin(), m_answers.end(),
                              [&](const auto &a) { return !a->standing && a->scope == *scope && fits(a); });
        if (it == m_answers.end())
            it = std::find_if(m_answers.begin(), m_answers.end(), [&](const auto &a) { return a->standing && fits(a); });
        if (it == m_answers.end()) {
            // Only a modal window is rejected; a menu nobody claimed is left to the test.
            if (rejectUnanswered)
                reject(window);
            return;
        }
        std::shared_ptr<TAnswer> answer = *it;
        // Marking the answer Queued stops a second window of the class from taking it before it
        // runs.
        if (!answer->standing)
            answer->state = TAnswer::Queued;
        // Queued: the window's exec() shows it before it starts its event loop; an answer that
        // closed the window now would leave exec() running over a hidden window.
        QPointer<QWidget> guard(window);
        // The guard lets run see a window that was deleted in the meantime.
        QMetaObject::invokeMethod(
            window, [this, answer, guard] { run(answer, guard); }, Qt::QueuedConnection);
    }

    void reject(QWidget *window)
    {
        QStringList waiting;
        for (const auto &a : m_answers)
            if (!a->standing && a->state == TAnswer::Waiting)
                waiting << QStringLiteral("%1 (%2:%3)").arg(QString::fromLatin1(a->type->className()), QString::fromUtf8(a->file),
                                                             QString::number(a->line));
        const QByteArray message = QStringLiteral("a modal window nobody answers showed %1 and was rejected: %2%3")
                                       .arg(step(), describe(window),
                                            waiting.isEmpty() ? QString()
                                                              : QStringLiteral("; answers waiting: ") + waiting.join(QStringLiteral(", ")))
                                       .toUtf8();
        // The failure points at the registration of the innermost running answer, or at this file
        // when at the top level.
        const QByteArray file = m_scopes.empty() ? QByteArray(__FILE__) : m_scopes.back().file;
        QTest::qFail(message.constData(), file.constData(), m_scopes.empty() ? __LINE__ : m_scopes.back().line);
        QPointer<QWidget> guard(window);
        // The window is closed from the queue for the same reason answers run there: exec() has
        // not yet started its loop.
        QMetaObject::invokeMethod(
            window, [guard] { close(guard); }, Qt::QueuedConnection);
    }

    // A dialog is rejected so that its exec() returns, and other windows are closed; a hidden or
    // deleted window is left alone.
    static void close(QWidget *window)
    {
        if (!window || !window->isVisible())
            return;
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->reject();
        else
            window->close();
    }

    void run(const std::shared_ptr<TAnswer> &answer, const QPointer<QWidget> &window)
    {
        // A one-window answer whose window closed or went away fails at its registration, while a
        // standing answer does nothing.
        if (!window || !window->isVisible()) {
            if (!answer->standing) {
                answer->state = TAnswer::Done;
                std::erase(m_answers, answer);
                QTest::qFail(qPrintable(QStringLiteral("the %1 answered here closed before its answer ran")
                                            .arg(QString::fromLatin1(answer->type->className()))),
                             answer->file.constData(), answer->line);
            }
            return;
        }
        if (!answer->standing)
            answer->state = TAnswer::Running;
        const QString shownAs = describe(window);
        // The scope is pushed before the answer runs, so that Expect calls inside it take this
        // answer's id as their scope.
        m_scopes.push_back({answer->id, shownAs, answer->file, answer->line});
        answer->run(window);
        // Checks the answers registered inside this one while its entry is still the innermost
        // scope.
        if (!m_scopes.empty() && m_scopes.back().answer == answer->id)
            verify(answer->file, answer->line, QStringLiteral("the step inside the answer to %1 opened no such window").arg(shownAs));
        // Erases by id rather than popping, so this entry goes wherever it stands.
        std::erase_if(m_scopes, [&](const TScope &s) { return s.answer == answer->id; });
        if (!answer->standing) {
            answer->state = TAnswer::Done;
            std::erase(m_answers, answer);
        }
        // Menus, and windows the answer closed, need nothing more.
        if (!window || !window->isVisible() || !window->isModal())
            return;
        // An answer that failed ends its window, so that the test goes on to its end.
        if (QTest::currentTestFailed()) {
            close(window);
            return;
        }
        // Each showing puts a new number on the window, so a timer from an earlier showing of a
        // window answered again finds another number and stays silent; the timer also dies with
        // the window.
        const quint64 showing = ++m_lastShowing;
        window->setProperty(kShowingProperty, showing);
        QTimer::singleShot(kLeftOpenMs, window, [window, showing, shownAs, answer] {
            if (!window->isVisible() || window->property(kShowingProperty).toULongLong() != showing)
                return;
            QTest::qFail(qPrintable(QStringLiteral("%1 stayed open for a minute after its answer ran").arg(shownAs)),
                         answer->file.constData(), answer->line);
            close(window);
        });
    }

    static constexpr const char *kShowingProperty = "testModalShowing";
    // Kept in registration order, which decides the first fit within a scope.
    std::vector<std::shared_ptr<TAnswer>> m_answers;
    std::vector<TScope> m_scopes;
    QByteArray m_test;
    quint64 m_lastId = 0;
    quint64 m_lastShowing = 0;
};

} // namespace

void Expect(const QMetaObject *type, std::function<void(QWidget *)> answer, const std::source_location &where)
{
    TModalFilter::instance()->expect(type, std::move(answer), where);
}

TStanding::TStanding(const QMetaObject *type, std::function<void(QWidget *)> answer)
    : m_id(TModalFilter::instance()->addStanding(type, std::move(answer)))
{
}

// instance() needs an application to parent the filter to and install it on, so the answer is only
// removed while one exists.
TStanding::~TStanding()
{
    if (QCoreApplication::instance())
        TModalFilter::instance()->removeStanding(m_id);
}

} // namespace TestModal

// Every test that answers windows rejects the ones nobody answers from its first test function on.
static void installModalFilter()
{
    TestModal::TModalFilter::instance();
}
Q_COREAPP_STARTUP_FUNCTION(installModalFilter)

void ShownByTheTest(QWidget *window)
{
    // eventFilter skips any window that carries this property.
    window->setProperty(TestModal::kShownByTheTest, true);
}

bool VerifyModalsAnswered(const std::source_location &where)
{
    return TestModal::TModalFilter::instance()->verify(where.file_name(), int(where.line()), QStringLiteral("its step opened no such window"));
}

bool WaitForModals(int timeoutMs, const std::source_location &where)
{
    return TestModal::TModalFilter::instance()->wait(timeoutMs, where);
}
