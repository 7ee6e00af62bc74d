// The memory the program holds once the operator has been through every module window, at
// hospital scale (100,000 patients and 50,000 foods in each food composition table by default):
// logged in, the home window shown, each module opened through the program's state change and
// its modal window (the patient register, and every module window with each of its functions that
// shows a form in the window's right panel), then closed by its own 关闭 button. The windows and
// forms stay kept, as the program keeps them for the login; what they hold while hidden is what
// this measures. Each window is left only once it is quiet: every list it shows read to its end,
// as the operator who looks at it a moment finds it.
//
// Printed: the resident memory after the login, the anchor of the same run (no module window
// opened yet, the tables filled), and after each round through every module window (min / median
// / max over the rounds; goal: under 300 MB), with the load average. The memory is read as the
// process holds it, as the program's own is read from outside; beside it, what is left once the
// allocator has given its free pages back.
//
// Beside each round's resident memory, the memory the allocator has handed out and not had back
// (mallinfo2): when it stops growing after the first rounds, the growth is caches that fill once;
// when it grows by the same step each round, something is kept at every opening. --per-window
// prints it after each module window.
//
//   bench_modulewindows [--patients N] [--foods N] [--rounds N] [--per-window]
#include "BenchData.h"
#include "BenchSupport.h"
#include "ShellFixture.h"
#include "uTHeap.h"
#include "uTLocalTime.h"
#include "wMedicalPatient.h"
#include "wListManagerForm.h"
#include "wMedicalPatientInfo.h"
#include "wqrFuntionPanel.h"

#include <QApplication>
#include <QTest>
#include <cstdio>

namespace {

//! The functions that open a dialog of their own rather than a form in the right panel.
bool opensDialog(const QString &caption)
{
    for (const char *dialog : {"数据字典", "标签管理", "帐号管理", "系统设置"})
        if (caption.contains(QString::fromUtf8(dialog)))
            return true;
    return false;
}

//! Lets the event loop run until nothing is left to do for a moment: grids painted.
void idle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QTest::qWait(20);
    }
}

//! Lets the event loop run until the window is quiet: every list it shows read to its end (a
//! list of 100,000 patients takes seconds in parts), then nothing left to do for a moment. The
//! memory an operator's window holds is that of its whole lists.
void untilQuiet(QWidget *window)
{
    const auto allRead = [window] {
        if (auto *patients = qobject_cast<TfmMedicalPatient *>(window); patients && !patients->ListComplete())
            return false;
        const auto lists = window->findChildren<TListManagerForm *>();
        for (const TListManagerForm *list : lists)
            if (list->isVisible() && (!list->ListComplete() || list->WholeListWorkPending()))
                return false;
        return true;
    };
    if (!QTest::qWaitFor(allRead, 120000))
        qFatal("the lists of %s were not read within two minutes", qPrintable(window->windowTitle()));
    idle();
}

//! Opens the module through the state change, shows each of its functions that embeds a form and
//! closes the window with its own close button.
void throughModule(TShellFixture &f, int state)
{
    if (state == asStatePatient) {
        WhenModal<TfmMedicalPatient>([](TfmMedicalPatient *window) {
            window->resize(1366, 768);
            if (!QTest::qWaitForWindowExposed(window))
                qFatal("the patient register did not show");
            untilQuiet(window);
            window->close();
        });
    } else {
        WhenModal<TfmModuleKvs>([](TfmModuleKvs *module) {
            module->resize(1366, 768);
            if (!QTest::qWaitForWindowExposed(module))
                qFatal("the module window did not show");
            untilQuiet(module);
            TqrFuntionPanel *panel = module->FunctionPanel();
            for (int i = 0; i < panel->GetButtonCount(); ++i) {
                QAbstractButton *button = panel->GetButton(i);
                if (opensDialog(button->text().remove(QLatin1Char(' '))))
                    continue;
                QTest::mouseClick(button, Qt::LeftButton);
                untilQuiet(module);
            }
            QTest::mouseClick(moduleClose(module), Qt::LeftButton);
        });
    }
    f.controller->toState(state);
    if (int(CurrentState) != asStateHome)
        qFatal("the module of state %d did not close back to the home window", state);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The allocator and the local time zone set as the program sets them at its start.
    ConfigureHeap();
    ConfigureLocalTime();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int patients = argValue(args, QStringLiteral("--patients"), QStringLiteral("100000")).toInt();
    const int foods = argValue(args, QStringLiteral("--foods"), QStringLiteral("50000")).toInt();
    const int rounds = std::max(3, argValue(args, QStringLiteral("--rounds"), QStringLiteral("3")).toInt());
    const bool perWindow = args.contains(QStringLiteral("--per-window"));

    TShellFixture f;
    f.controller->toState(asStateStart);
    if (!f.logIn(QStringLiteral("admin"), QStringLiteral("pw-1")))
        qFatal("the administrator could not log in");
    f.controller->toState(asStateHome);
    FillPatients(Engine->Connection(), patients);
    for (const char *table : {"TFoodElement", "TAminoElement", "TFatElement"})
        FillFoodTable(Engine->Connection(), QString::fromLatin1(table), foods);
    idle();

    std::printf("engine: %s; %d patients, %d foods a composition table; load average %s\n",
                qPrintable(TTestDatabase::engineName()), patients, foods, qPrintable(loadAverage()));
    const double anchor = ResidentMb(false);
    std::printf("  anchor: resident after the login, no module window opened yet  %.1f MB\n", anchor);

    const int states[] = {asStatePatient, asStateRecipe, asStateBriefnessMenu, asStateBaseInfo,
                          asStateSystem,  asStateKnowledge, asStateOrganization, asStateReport};
    std::printf("  anchor: in use (handed out by the allocator) %.1f MB\n", InUseMb());
    TStats resident, trimmed, inUse;
    for (int round = 0; round < rounds; ++round) {
        for (int state : states) {
            throughModule(f, state);
            if (perWindow)
                std::printf("    after state %d: in use %.1f MB\n", state, InUseMb());
        }
        idle();
        // As the program holds it, with the allocator's free pages given back, and what the
        // allocator has handed out: a growth of the last from round to round that does not stop
        // is held by objects, a leak or a cache without a bound.
        resident.add(ResidentMb(false));
        trimmed.add(ResidentMb(true));
        inUse.add(InUseMb());
        std::printf("  round %d: resident after every module window opened and closed  %.1f MB (%.1f MB with free pages given "
                    "back; %.1f MB in use)\n",
                    round + 1, resident.ms.last(), trimmed.ms.last(), inUse.ms.last());
        std::fflush(stdout);
    }
    std::printf("every module window opened and closed: resident %s (goal: under 300 MB; anchor %.1f MB)\n",
                qPrintable(resident.text().replace(QStringLiteral(" ms"), QStringLiteral(" MB"))), anchor);
    std::printf("  with the allocator's free pages given back: %s\n",
                qPrintable(trimmed.text().replace(QStringLiteral(" ms"), QStringLiteral(" MB"))));
    std::printf("  in use: %s\n", qPrintable(inUse.text().replace(QStringLiteral(" ms"), QStringLiteral(" MB"))));
    return 0;
}
