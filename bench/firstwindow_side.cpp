// The program's side of bench_firstwindow: one module window opened twice in a process of its
// own, after a login at the login window, in the database that a home folder's configuration
// names. The process sets itself up as the program does at its start, shows the login window,
// types the account and password and logs in, and waits until the home window is painted and
// has made ready what the module windows need (TWarmUp), as while the operator looks at it; with
// "at-once" it does not wait for that, as an operator who clicks the moment the home window
// shows. Then the module's state change is timed on a monotonic clock, to the
// first paint of the function the window opens with, its form painted with its list or tree (or
// its dialog, for the system module): the first opening of that window in the process, which
// pays what a window of its kind pays once. The window is closed (the dialog first) and opened
// again the same way, timed to its first paint (it shows the form it kept), as the anchor of the
// same process; the statistics window, which closes its reports with itself, to the paint of its
// first function's form taken again by a click.
//
//   bench_firstwindow_side <home folder> <account> <password> <state> [at-once | click-at=MS]
//
// With click-at=MS the module is entered MS milliseconds after the home window shows, whatever
// the warm-up is doing then, and its first opening is timed from that instant, by the clock and
// by the main thread's processor time read at that instant (the rest of a warm-up step running
// then is what the click waits for).
//
// Prints the milliseconds of the first opening, then of the second, then from the login to the
// home window's warm-up done, then the processor time the first opening took on the main thread,
// then the processor time of the warm-up's longest step until the first opening (its end, when
// waited for) and that step's number, then the longest pass of the event loop in the second after
// the first opening's paint (the window left open, its list still coming) and that pass's
// processor time.
#include "BenchSupport.h"
#include "PassWatch.h"
#include "dwHome.h"
#include "dwLogin.h"
#include "uTAppController.h"
#include "uTDataService.h"
#include "uTEngine.h"
#include "uTHeap.h"
#include "uTLocalTime.h"
#include "uTSystemUtilities.h"
#include "uTqrInifile.h"
#include "wModuleKvs.h"
#include "wLocalUIService.h"
#include "wProgramSetup.h"
#include "wWarmUp.h"
#include "wqrFuntionPanel.h"

#include <valgrind/callgrind.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <thread>
#include <time.h>

namespace {

//! Stops the clock at the end of the first paint that shows the function a module window opens
//! with: its form in the window's panel painted with its list or tree, the dialog over the window
//! of a module whose first function is one (the privilege manager of the system module), or, for
//! the register, which is that list itself, the window's first paint. Then closes what it opened.
class TFirstPaint : public QObject
{
public:
    //! The clock, and the instant on it the opening is timed from (ms).
    QElapsedTimer clock;
    double origin = 0;
    double at = -1;
    //! The thread's processor time at the start and at the paint (ms).
    double cpuFrom = 0, cpu = -1;
    QWidget *window = nullptr;
    bool firstOpening = true;
    //! The longest pass in the second after the first opening's paint, and its processor time (ms).
    double afterWall = -1, afterCpu = -1;
    bool functionTaken = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A message is not the function the window opens with: timing up to its paint would time
        // something else (the layout helper not found showed a refusal over 知识库).
        if (event->type() == QEvent::Show)
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                std::fprintf(stderr, "a message showed while the window opened: %s\n", qPrintable(box->text()));
                std::_Exit(1);
            }
        if (at >= 0 || event->type() != QEvent::UpdateRequest)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        // Visible: the home window's warm-up makes dialogs nobody sees while a click can come.
        if (!w || !w->isWindow() || !w->isVisible() || qobject_cast<TdwHome *>(w) || qobject_cast<TdwLogin *>(w) || !qobject_cast<QDialog *>(w))
            return false;
        auto *module = qobject_cast<TfmModuleKvs *>(w);
        // A module window painted before its function's form is there (or under its dialog) is
        // not what the operator opened it for. Opened again, the window shows the form it kept,
        // and opens no dialog.
        if (module && firstOpening && (module->ModuleKind() == TfmModuleKvs::kSystem || !showsForm(module)))
            return false;
        // The statistics window closes its reports with itself and opens again on its front page:
        // the operator takes the first function again, and the window is timed to that form.
        if (module && !firstOpening && module->ModuleKind() == TfmModuleKvs::kReport && !showsForm(module)) {
            if (!functionTaken) {
                functionTaken = true;
                QTimer::singleShot(0, module, [module] {
                    QWidget *first = module->FunctionPanel()->GetButton(0);
                    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
                });
            }
            return false;
        }
        // The window paints itself and every child in this one request.
        watched->event(event);
        at = clock.nsecsElapsed() / 1e6 - origin;
        cpu = threadCpuMs() - cpuFrom;
        // Under callgrind (--instr-atstart=no), the instructions of the first opening alone: a
        // figure the load of the machine does not move.
        if (firstOpening) {
            CALLGRIND_STOP_INSTRUMENTATION;
            CALLGRIND_DUMP_STATS_AT("first opening");
        }
        window = w;
        // The first opening stays open for a second, as the operator starts to work in it: the
        // passes of that second (the rest of its list coming) are timed.
        if (firstOpening)
            TPassWatch::Start();
        QTimer::singleShot(firstOpening ? 1000 : 0, w, [this, w] {
            if (firstOpening) {
                TPassWatch::Stop();
                afterWall = TPassWatch::instance().longestWall;
                afterCpu = TPassWatch::instance().longestCpu;
            }
            w->close();
            // The module window under the dialog closes next.
            QTimer::singleShot(0, [] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *m = qobject_cast<TfmModuleKvs *>(top); m && m->isVisible())
                        m->close();
            });
        });
        return true;
    }

private:
    static bool showsForm(TfmModuleKvs *module)
    {
        const QList<QWidget *> forms = module->RightPanel()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        return std::any_of(forms.cbegin(), forms.cend(),
                           [](QWidget *f) { return f->property("kvsEmbeddedForm").toBool() && f->isVisible(); });
    }
};

//! The processor time of the home window's warm-up's longest step, and which step it was: from
//! the step's turn of the event loop to the end of its timer's signal.
class TStepWatch : public QObject
{
public:
    explicit TStepWatch(TWarmUp *warmUp) : m_warmUp(warmUp)
    {
        m_turn = warmUp->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        qApp->installEventFilter(this);
        // Connected after the warm-up's own slot, so called after the step.
        if (m_turn)
            connect(m_turn, &QTimer::timeout, this, [this] {
                const double ms = threadCpuMs() - m_from;
                if (ms > longest) {
                    longest = ms;
                    step = m_step;
                }
            });
    }
    double longest = 0;
    int step = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_turn && event->type() == QEvent::Timer) {
            m_from = threadCpuMs();
            m_step = m_warmUp->StepsDone();
        }
        return false;
    }

private:
    TWarmUp *m_warmUp;
    QTimer *m_turn = nullptr;
    double m_from = 0;
    int m_step = -1;
};

//! The processor time of the thread that makes it (ms), read by a thread of its own at an instant:
//! a click due while the warm-up runs a step waits for the rest of that step, and its timer fires
//! only after it, so the processor time the operator waits for starts at the instant the click is
//! due, not when its timer fires.
class TCpuAtInstant
{
public:
    //! Reads the calling thread's processor clock once the clock `since` reaches `atMs`.
    TCpuAtInstant(const QElapsedTimer &since, qint64 atMs)
    {
        clockid_t cpuClock{};
        if (pthread_getcpuclockid(pthread_self(), &cpuClock) != 0)
            qFatal("no processor clock for the main thread");
        timespec due{};
        clock_gettime(CLOCK_MONOTONIC, &due);
        const qint64 ns = due.tv_nsec + std::max<qint64>(0, atMs * 1000000 - since.nsecsElapsed());
        due.tv_sec += time_t(ns / 1000000000);
        due.tv_nsec = long(ns % 1000000000);
        m_reader = std::thread([this, cpuClock, due] {
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
            }
            timespec t{};
            clock_gettime(cpuClock, &t);
            m_ms = double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
        });
    }
    ~TCpuAtInstant()
    {
        if (m_reader.joinable())
            m_reader.join();
    }
    //! The processor time read at the instant (waits for the reading if it is late).
    double Ms()
    {
        if (m_reader.joinable())
            m_reader.join();
        return m_ms;
    }

private:
    std::thread m_reader;
    double m_ms = 0;
};

//! Lets the event loop run until nothing is left to do for a moment.
void idle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QTest::qWait(20);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The allocator and the local time zone set as the program sets them at its start.
    ConfigureHeap();
    ConfigureLocalTime();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(5);
    const int clickAt = mode.startsWith(QLatin1String("click-at=")) ? mode.mid(9).toInt() : -1;
    if (args.size() < 5 || args.size() > 6 || !(mode.isEmpty() || mode == QLatin1String("at-once") || clickAt >= 0)) {
        std::fprintf(stderr, "usage: bench_firstwindow_side <home folder> <account> <password> <state> [at-once | click-at=MS]\n");
        return 2;
    }
    const QString home = args[1];
    const int state = args[4].toInt();
    const bool atOnce = !mode.isEmpty();
    qputenv("KVS_HOME", QFile::encodeName(home));
    // As the program sets itself up at its start.
    QTranslator qtTexts;
    SetUpAsTheProgram(qtTexts);
    TAppController controller(std::make_unique<TqrInifile>(home + QStringLiteral("/kvs.cfg")));
    controller.Initialize();
    if (!Engine->Connection()->Connected()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(Engine->ConnectError()));
        return 1;
    }
    QTimer::singleShot(600000, [] {
        std::fprintf(stderr, "the module window did not open and close within ten minutes\n");
        std::_Exit(1);
    });

    // The login at the login window, as the operator types it; then the home window.
    controller.toState(asStateStart);
    TdwLogin *login = nullptr;
    if (!QTest::qWaitFor([&] { return (login = TLocalUIService::Instance()->LoginWindow()) && login->isVisible(); }, 20000)
        || !QTest::qWaitForWindowExposed(login)) {
        std::fprintf(stderr, "no login window\n");
        return 1;
    }
    login->AccountEdit()->setText(args[2]);
    login->PasswordEdit()->setText(args[3]);
    login->DoLogin();
    if (!QTest::qWaitFor([] { return TLocalUIService::Instance()->HomeWindow() && TLocalUIService::Instance()->HomeWindow()->isVisible(); },
                         20000)) {
        std::fprintf(stderr, "the login was refused\n");
        return 1;
    }
    QElapsedTimer homeShown;
    homeShown.start();
    if (!QTest::qWaitForWindowExposed(TLocalUIService::Instance()->HomeWindow())) {
        std::fprintf(stderr, "the home window did not show\n");
        return 1;
    }
    // The operator looks at the home window while what the module windows need is made ready.
    TWarmUp *warmUp = TWarmUp::Of(TLocalUIService::Instance()->HomeWindow());
    std::unique_ptr<TStepWatch> steps(warmUp ? new TStepWatch(warmUp) : nullptr);
    if (!warmUp || (!atOnce && !runUntil([warmUp] { return warmUp->Done(); }, 120000))) {
        std::fprintf(stderr, "the home window's warm-up did not finish\n");
        return 1;
    }
    const double warmedUp = homeShown.nsecsElapsed() / 1e6;
    if (!atOnce)
        idle();

    TFirstPaint painted;
    app.installEventFilter(&painted);
    double times[2] = {-1, -1}, firstCpu = -1;
    for (double &t : times) {
        painted.firstOpening = &t == &times[0];
        painted.at = -1;
        painted.functionTaken = false;
        painted.clock.start();
        painted.origin = 0;
        painted.cpuFrom = threadCpuMs();
        if (painted.firstOpening && clickAt >= 0) {
            // The click comes at its instant as input does, served between the warm-up's steps.
            painted.clock = homeShown;
            painted.origin = clickAt;
            // The wait is the program's loop turning, with nothing of the bench's own in it.
            QEventLoop untilBack;
            TCpuAtInstant cpuAtClick(homeShown, clickAt);
            QTimer::singleShot(std::max<qint64>(0, clickAt - homeShown.elapsed()), Qt::PreciseTimer, [&] {
                // Both readings come at the instant or after it (the timer within its millisecond):
                // the reader's is the nearer one unless the reader woke later than the click's
                // timer, as it may on a busy machine.
                const double fired = threadCpuMs();
                painted.cpuFrom = std::min(fired, cpuAtClick.Ms());
                CALLGRIND_START_INSTRUMENTATION;
                controller.toState(quint8(state));
                untilBack.quit();
            });
            untilBack.exec();
        } else {
            if (painted.firstOpening)
                CALLGRIND_START_INSTRUMENTATION;
            controller.toState(quint8(state));
        }
        t = painted.at;
        if (painted.firstOpening)
            firstCpu = painted.cpu;
        if (t < 0 || int(CurrentState) != asStateHome) {
            std::fprintf(stderr, "the module window of state %d did not open and close at its %s opening (state %d, %.1f ms)\n", state,
                         painted.firstOpening ? "first" : "second", int(CurrentState), t);
            return 1;
        }
        idle();
    }
    app.removeEventFilter(&painted);
    QTextStream(stdout) << QString::number(times[0], 'f', 1) << '\n' << QString::number(times[1], 'f', 1) << '\n'
                        << QString::number(warmedUp, 'f', 1) << '\n' << QString::number(firstCpu, 'f', 1) << '\n'
                        << QString::number(steps ? steps->longest : -1, 'f', 1) << '\n' << (steps ? steps->step : -1) << '\n'
                        << QString::number(painted.afterWall, 'f', 1) << '\n' << QString::number(painted.afterCpu, 'f', 1) << Qt::endl;
    std::_Exit(0);
}
