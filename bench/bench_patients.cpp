// The patient window as the user waits for it, at 1,000, 10,000 and 100,000 patients on the
// embedded database (or the server of the test settings):
//   - opening the window, to its first screen of patients painted once (goal: under 20 ms),
//     beside the anchor of the query of the whole list alone; the paints of the grid are counted;
//     the first window of the process, which loads Qt's fonts and styles as the program's login
//     window does, is timed on a line of its own before the first size's opens;
//   - the rest of the register, read a page at a time while the window is idle after that: the
//     whole of it, and each page (the longest a key or a click waits meanwhile; goal: under
//     50 ms, as a keystroke), also as the processor time it took, which a busy machine does not
//     lengthen;
//   - a search typed right after opening, before the pages have read the register (a window
//     opened anew for each key): a surname, a Latin letter (a rare initial), pinyin initials (zw,
//     zwj), the newest patient's number and a number nobody has. A key of several characters is
//     typed at a human pace (a key every 150 ms, the event loop running between) and timed from
//     its last key; the newest number is also entered all at once as a scanner does, a burst of
//     keys timed from its first. Each as the key's own pass to the repainted grid (goal: under
//     50 ms), and from the key to the grid painted with the answer for the patients not read yet
//     (for a number: 100 ms at a load under 2, 300 ms with every core busy, 150 ms for the
//     scanner's; for a name, a letter or initials, the bare query's own time plus 50 ms), with the
//     processor time of the window's thread beside (the passes that did work, not the bench's
//     idle turns of the event loop while it waits), and the anchor of the bare query of the
//     patients not read, on a connection set up as the search's that has read the register
//     before, in the same run; every answer is checked against the search over the whole
//     register. Each window opened anew takes over the search connection of the one before, as
//     the register opened again does in the program (the first one after the login takes over
//     the one the home window opened). Then, after the number, the longest pass of the event
//     loop until the register is whole (the operator's next key waits for it) and the
//     time until it is, and once the register is in, the number's search shows that patient
//     alone;
//   - one keystroke in the search box with a patient shown beside the list (which follows the
//     first match), a real key event (or an input method's commit of a Chinese character)
//     followed by the event loop's turn that repaints the grid (goal: under 30 ms), with the
//     processor time beside, and the anchor of the filter pass alone over the prepared rows;
//     broad keys (half the register or more still shown) and narrow keys are reported apart;
//   - a click on a row, to the patient shown and painted in the form (goal: under 20 ms, flat in
//     the number of patients), beside the anchor of reopening the whole list and searching it for
//     the patient, as a click did when it read the register again;
//   - the edit button pressed and released, and a save of a changed telephone number, each to the
//     repainted form and grid (goal: under 20 ms);
//   - the next patient number (goal: flat in the number of patients).
//   - the register as the program opens it: the state change to the patient state and the window
//     service's modal window, to the grid's first paint, as a new register window after an earlier
//     one and again (goal: under 30 ms, flat from 1,000 to 100,000), beside the window alone made
//     and painted in the same run; here too the process's first window is timed on a line of its
//     own when the window's measures have not shown one before;
//   - the first register window of a process after the login at the login window and the home
//     window's warm-up, as the operator meets it after starting the program: a process of its own
//     per run, which opens the register again as the anchor of the same run.
//   - the operator's first search after starting the program: a process of its own
//     per run, logged in at the login window, the home window shown, the register opened from it
//     by a click on its tile a short while after (600 ms, an operator who goes for the register at
//     once, and 0 ms, the fastest), and a key typed as soon as the register has painted (b, and
//     the initials zw at a human pace): from the last key to the answer for the patients not read
//     yet painted (goal: the bare query's own time plus 50 ms), beside the bare query of the same
//     patients on a connection that has read the register before, timed in this process before
//     or after each side in turn; every answer is checked against the search over the whole
//     register.
// Sides alternate over the runs; min / median / max are printed beside the goal, and the load
// average of the machine beside each size.
//
//   bench_patients [--sizes 1000,10000,100000] [--runs N] [--parts window,state,home]
//
// The first register window of a process runs as
//
//   bench_patients --first-register <home folder>
//
// and the operator's first search from the home window as
//
//   bench_patients --home-register <home folder> <delay ms> <key>
#include "BenchData.h"
#include "BenchSupport.h"
#include "FormFixture.h"
#include "ProgramSide.h"
#include "ShellFixture.h"
#include "uTHeap.h"
#include "uTLocalTime.h"
#include "uTPatientInfo.h"
#include "uTPatientInfoManager.h"
#include "uTPatientInfos.h"
#include "uTPatientSearch.h"
#include "uTReadingConnection.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "wTvxStringGrid.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

//! One keystroke in the search box: a character typed (a Chinese one committed by the input
//! method), or Backspace.
void press(QLineEdit *box, QChar k)
{
    if (k.isNull())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        typeCharacter(box, k);
}

void line(const char *what, const TStats &stats, const char *goal)
{
    std::printf("  %-46s %-44s %s\n", what, qPrintable(stats.text()), goal);
}

//! Whether the process has yet to show its first window (see the first window's line).
bool firstWindowOfProcess = true;

void run(int patients, int runs)
{
    TFormFixture fx;
    fx.rights[smPatient] = kAllPrivileges;
    FillPatients(fx.db->connection(), patients);
    auto manager = fx.db->engine()->NewObject<TPatientInfoManager>();
    std::printf("%d patients (%s), load average %s\n", patients, qPrintable(TTestDatabase::engineName()),
                qPrintable(loadAverage()));

    // ---- opening the window, beside reading the list alone; then the rest read while idle
    TStats open, openAnchor, rest, page, pageCpu, openPaints{{}, 0}, firstOpen;
    std::unique_ptr<TfmMedicalPatient> window;
    std::unique_ptr<TPaintCounter> painted;
    const auto openWindow = [&] {
        return timed([&] {
            window = std::make_unique<TfmMedicalPatient>();
            window->resize(1280, 800);
            painted = std::make_unique<TPaintCounter>(window->findChild<TvxStringGrid *>(QStringLiteral("GrdPatientManager"))->viewport());
            window->SetManager(manager.get());
            window->show();
            QApplication::processEvents(); // the window is shown and painted by the event loop
        });
    };
    // The first window the process shows loads what Qt loads once (the font database with the
    // fallbacks for Chinese text, the style, the heap pages of the first backing stores), which
    // the program has done at login, before the register is opened. It is timed on a line of its
    // own, so that every size's opens start alike, whichever size comes first.
    if (firstWindowOfProcess) {
        firstWindowOfProcess = false;
        firstOpen.add(openWindow());
        while (!window->ListComplete())
            QApplication::processEvents();
    }
    const int openRuns = 2 * std::max(3, runs / 3);
    for (int i = 0; i < openRuns; ++i) {
        window.reset();
        auto fresh = fx.db->engine()->NewObject<TPatientInfoManager>();
        openAnchor.add(timed([&] { fresh->PatientInfos()->Open(); }));
        fresh.reset();
        manager = fx.db->engine()->NewObject<TPatientInfoManager>();
        open.add(openWindow());
        openPaints.add(painted->paints);
        rest.add(timed([&] {
            while (!window->ListComplete()) {
                const double cpuBefore = threadCpuMs();
                page.add(timed([&] { QApplication::processEvents(); }));
                pageCpu.add(threadCpuMs() - cpuBefore);
            }
        }));
    }

    // ---- searches typed right after opening, each in a window opened anew, to the answer for the
    // patients not read yet painted; beside the bare query of those patients. A key of several
    // characters is typed at a human pace, a key every 150 ms (the event loop running between),
    // and timed from its last key; a number read by a scanner comes as a burst of keys, and is
    // timed from its first. Every answer is checked against the search over the whole register.
    struct TEarly
    {
        const char *what;
        QString text;
        bool scanner = false;
        bool untilWhole = false;
        const char *goal;
        //! The search's connection opened with the window, its server process new: the register
        //! of a process that opened none ahead.
        bool newConnection = false;
        TStats key, keyCpu, answer, answerCpu, anchor;
        int wrong = 0;
        int noSign = 0;
    };
    const QString newest = QStringLiteral("%1").arg(patients, 10, 10, QLatin1Char('0'));
    const QString unknown = QStringLiteral("%1").arg(patients + 1, 10, 10, QLatin1Char('0'));
    QList<TEarly> earlies{
        {"a surname (张)", QStringLiteral("张"), false, false, "goal: anchor + 50 ms"},
        {"a Latin letter (b, a rare initial)", QStringLiteral("b"), false, false, "goal: anchor + 50 ms"},
        {"b, the search's connection opened with the window", QStringLiteral("b"), false, false,
         "(for reference: no connection opened ahead)", true},
        {"pinyin initials (zw), at a human pace", QStringLiteral("zw"), false, false, "goal: anchor + 50 ms"},
        {"pinyin initials (zwj), at a human pace", QStringLiteral("zwj"), false, false, "goal: anchor + 50 ms"},
        {"a number nobody has, at a human pace", unknown, false, false, "goal: 100 ms at load < 2, 300 ms busy"},
        {"the newest patient's number, at a human pace", newest, false, false, "goal: 100 ms at load < 2, 300 ms busy"},
        {"the newest patient's number, scanned", newest, true, true, "goal: 150 ms at load < 2 (from the first key)"},
    };
    TStats longestPass, longestPassCpu, earlyLast{{}, 0};
    int earlyWrong = 0;
    // The answer every search must reach: the matches over the whole register, in key order.
    auto wholeManager = fx.db->engine()->NewObject<TPatientInfoManager>();
    wholeManager->PatientInfos()->Open();
    const TClientDataSet *wholeList = wholeManager->PatientInfos()->DataSet();
    TPatientListFilter wholeFilter;
    wholeFilter.Load(wholeList);
    const int codeField = wholeList->FieldIndex(QStringLiteral("cPatientCode"));
    const auto matchesOf = [&](const QString &text) {
        QStringList codes;
        for (const int r : wholeFilter.Match(text, false))
            codes << wholeList->Value(r, codeField).toString();
        return codes;
    };
    // The bare query runs as the search runs it, on a connection of its own set up as the
    // search's is, which has passed over the register once (a new server process first maps the
    // pages it reads, which the program's connection has done long before).
    const TSqlDialect &dialect = fx.db->connection()->Dialect();
    const QString anchorName = ReadingConnectionName(QStringLiteral("bench_anchor"));
    QSqlDatabase anchorDb = TDataService::OpenReadingConnection(manager->Connection()->DataService()->Settings(), anchorName);
    TPatientSearch::Configure(anchorDb, dialect);
    (void)TPatientSearch::Find(anchorDb, dialect, {0, QStringLiteral("b"), false, 0});
    const auto closeAnchor = qScopeGuard([&] {
        anchorDb.close();
        anchorDb = QSqlDatabase();
        TDataService::CloseAuxConnection(anchorName);
    });
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    // One pass of the event loop that did some work (ms, and processor ms), or nothing.
    const auto pass = [&](double &wall, double &cpu) {
        const double cpuBefore = threadCpuMs();
        QElapsedTimer t;
        t.start();
        const bool worked = dispatcher->processEvents(QEventLoop::AllEvents);
        wall = t.nsecsElapsed() / 1e6;
        cpu = threadCpuMs() - cpuBefore;
        if (!worked)
            QThread::usleep(100);
        return worked;
    };
    const auto shownCodes = [&] {
        auto *shownGrid = window->findChild<TvxStringGrid *>(QStringLiteral("GrdPatientManager"));
        QStringList found;
        for (int r = 1; r < shownGrid->RowCount() - 1; ++r) {
            if (!shownGrid->GetCellByKey(QStringLiteral("@cID"), r).isEmpty())
                found << shownGrid->GetCellByKey(QStringLiteral("cPatientCode"), r);
        }
        return found;
    };
    const auto early = [&](TEarly &stats, bool anchorFirst) {
        window.reset();
        // The connection kept from the window before ends, and the window opens one of its own.
        if (stats.newConnection && !TPatientSearch::EndAll(QDeadlineTimer(5000)))
            std::printf("the search kept from the window before did not end\n");
        manager = fx.db->engine()->NewObject<TPatientInfoManager>();
        openWindow();
        auto *typedKey = window->findChild<QLineEdit *>(QStringLiteral("edtQueryKey"));
        auto *shownGrid = window->findChild<TvxStringGrid *>(QStringLiteral("GrdPatientManager"));
        typedKey->setFocus();
        const QString &text = stats.text;
        // The keys before the last at a human pace, the event loop running between them.
        if (!stats.scanner) {
            for (qsizetype c = 0; c + 1 < text.size(); ++c) {
                press(typedKey, text.at(c));
                QElapsedTimer between;
                between.start();
                while (between.elapsed() < 150) {
                    double wall = 0, cpu = 0;
                    pass(wall, cpu);
                }
            }
        }
        const auto anchor = [&] {
            const TPatientSearchAsk ask{0, text, false, manager->PatientInfos()->ReadTo()};
            stats.anchor.add(timed([&] {
                const TPatientSearchAnswer bare = TPatientSearch::Find(anchorDb, dialect, ask);
                if (!bare.error.isEmpty())
                    std::printf("the bare query failed: %s\n", qPrintable(bare.error));
            }));
        };
        if (anchorFirst)
            anchor();
        const double cpuBefore = threadCpuMs();
        QElapsedTimer clock;
        clock.start();
        if (stats.scanner) {
            for (const QChar c : text)
                press(typedKey, c);
        } else {
            press(typedKey, text.back());
        }
        shownGrid->viewport()->repaint();
        stats.key.add(clock.nsecsElapsed() / 1e6);
        // The window's processor time: the passes that did some work, not the bench's own turns
        // of an idle event loop while it waits for the answer.
        double answerCpu = threadCpuMs() - cpuBefore;
        stats.keyCpu.add(answerCpu);
        double wall = 0, cpu = 0, longest = 0, longestCpu = 0;
        while (window->UnreadSearchPending() && clock.elapsed() < 60000) {
            if (!pass(wall, cpu))
                continue;
            answerCpu += cpu;
            if (wall > longest) {
                longest = wall;
                longestCpu = cpu;
            }
        }
        const double paintCpu = threadCpuMs();
        shownGrid->viewport()->repaint();
        stats.answer.add(clock.nsecsElapsed() / 1e6);
        stats.answerCpu.add(answerCpu + threadCpuMs() - paintCpu);
        if (window->ListComplete())
            std::printf("the register was read whole before the answer for \"%s\" came\n", qPrintable(text));
        if (shownCodes() != matchesOf(text))
            ++stats.wrong;
        // A key that matches nobody yet says that the register is not whole.
        if (!window->ListComplete() && window->findChild<QLabel *>(QStringLiteral("lblListState"))->isHidden())
            ++stats.noSign;
        if (!anchorFirst)
            anchor();
        if (!stats.untilWhole)
            return;
        earlyLast.add(timed([&] {
            while (!window->ListComplete()) {
                if (pass(wall, cpu) && wall > longest) {
                    longest = wall;
                    longestCpu = cpu;
                }
            }
        }));
        longestPass.add(longest);
        longestPassCpu.add(longestCpu);
        // Once the register is in, the number's search shows that patient alone.
        if (shownCodes() != QStringList{newest})
            ++earlyWrong;
    };
    for (int i = 0; i < runs; ++i) {
        for (qsizetype e = 0; e < earlies.size(); ++e)
            early(earlies[e], (i + e) % 2 == 0);
        window->findChild<QLineEdit *>(QStringLiteral("edtQueryKey"))->clear();
    }
    wholeManager.reset();
    while (!window->ListComplete())
        QApplication::processEvents();
    auto *grid = window->findChild<TvxStringGrid *>(QStringLiteral("GrdPatientManager"));
    auto *key = window->findChild<QLineEdit *>(QStringLiteral("edtQueryKey"));
    auto *edit = window->findChild<QToolButton *>(QStringLiteral("btnModifie"));

    // ---- keystrokes, beside the filter pass alone
    TPatientListFilter filter;
    filter.Load(manager->PatientInfos()->DataSet());
    // "zwj", "张伟" and "00000123" typed and taken back again by Backspace (a null character).
    const QChar backspace;
    const QList<QChar> typed = {u'z', u'w', u'j', backspace, backspace, backspace, u'张', u'伟', backspace, backspace,
                                u'0', u'0', u'0', u'0', u'0', u'1', u'2', u'3', backspace, backspace, backspace, backspace,
                                backspace, backspace, backspace, backspace};
    window->activateWindow();
    // A patient shown beside the list, as the operator has one after the first click: each key
    // then shows the patient of the first match.
    grid->SetCurrentCell(1, 1);
    window->btnViewClick();
    key->setFocus();
    TPaintCounter keyPaints(grid->viewport());
    TStats broad{{}, 2}, narrow{{}, 2}, broadCpu{{}, 2}, narrowCpu{{}, 2}, broadPass{{}, 2}, narrowPass{{}, 2};
    int keys = 0;
    for (int i = 0; i < runs; ++i) {
        for (const QChar k : typed) {
            const double cpuBefore = threadCpuMs();
            const double ms = timed([&] {
                press(key, k);
                QApplication::processEvents(); // the event loop's turn that paints the grid
            });
            const double cpu = threadCpuMs() - cpuBefore;
            const QString text = key->text();
            const double pass = timed([&] { (void)filter.Match(text, false).size(); });
            const bool wide = grid->RowCount() - 2 >= patients / 2;
            (wide ? broad : narrow).add(ms);
            (wide ? broadCpu : narrowCpu).add(cpu);
            (wide ? broadPass : narrowPass).add(pass);
            ++keys;
        }
        if (!key->text().isEmpty())
            std::printf("the typed keys left \"%s\" in the search box\n", qPrintable(key->text()));
    }

    // ---- a click on a row, beside the whole list read again and searched
    QRandomGenerator rng(7);
    const int shown = grid->RowCount() - 2;
    TStats click{{}, 2}, refresh{{}, 2}, reopen{{}, 2};
    auto anchorManager = fx.db->engine()->NewObject<TPatientInfoManager>();
    TPatientInfos &anchorList = *anchorManager->PatientInfos();
    for (int i = 0; i < runs; ++i) {
        const int row = 1 + int(rng.bounded(std::max(1, shown)));
        click.add(timed([&] {
            grid->SetCurrentCell(1, row);
            window->btnViewClick();
            window->InfoForm()->repaint();
        }));
        const int id = grid->GetCellByKey(QStringLiteral("@cID"), row).toInt();
        refresh.add(timed([&] { manager->PatientInfos()->Refresh(id); }));
        reopen.add(timed([&] {
            if (anchorList.Open() < 0 || !anchorList.DataSet()->Locate(QStringLiteral("cID"), id))
                std::printf("the anchor did not find patient %d\n", id);
        }));
    }

    // ---- the edit face on and off, and a save
    TStats toggle{{}, 2}, save{{}, 2};
    for (int i = 0; i < runs; ++i) {
        grid->SetCurrentCell(1, 1 + i % std::max(1, shown));
        window->btnViewClick();
        TfmMedicalPatientInfo *info = window->InfoForm();
        toggle.add(timed([&] {
            edit->setChecked(true);
            window->ToggleEdit();
            info->repaint();
        }));
        info->findChild<QLineEdit *>(QStringLiteral("edtTel"))->setText(QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')));
        save.add(timed([&] {
            info->SaveChecked();
            info->repaint();
            grid->viewport()->repaint();
        }));
    }

    TStats nextCode{{}, 3};
    for (int i = 0; i < runs * 10; ++i)
        nextCode.add(timed([&] { manager->GetNewPatientCode(); }));

    if (!firstOpen.ms.isEmpty())
        line("first window of the process (loads Qt's fonts)", firstOpen, "(at login in the program)");
    line("open the window, to the first screen painted", open, "goal: under 20 ms");
    std::printf("  %-46s min %.0f / max %.0f   goal: 1\n", "paints of the grid while opening",
                *std::min_element(openPaints.ms.cbegin(), openPaints.ms.cend()), *std::max_element(openPaints.ms.cbegin(), openPaints.ms.cend()));
    line("  anchor: the whole list query alone", openAnchor, "");
    line("the rest read while the window is idle", rest, "");
    line("  each idle page (the longest a key waits)", page, "goal: under 50 ms");
    line("  each idle page, processor time", pageCpu, "(robust under load)");
    const auto earlyLines = [&](const TEarly &e) {
        std::printf("  %s, right after opening:\n", e.what);
        line(e.scanner ? "    the burst of keys, to the repainted grid" : "    the last key's own pass, to the repainted grid", e.key,
             "goal: under 50 ms");
        line("      processor time", e.keyCpu, "");
        line(e.scanner ? "    the first key to the answer painted" : "    the last key to the answer painted", e.answer, e.goal);
        line("      processor time (the window's thread)", e.answerCpu, "");
        line("      anchor: the bare query of the unread", e.anchor, "");
        std::printf("    %-44s median %+.1f ms over the anchor's median\n", "", e.answer.median() - e.anchor.median());
        std::printf("    %-44s %d of %d (goal: 0)\n", "answers other than the whole register's matches", e.wrong, int(e.answer.ms.size()));
        if (e.noSign > 0)
            std::printf("    %-44s %d of %d (goal: 0)\n", "no sign that the register is not whole", e.noSign, int(e.answer.ms.size()));
    };
    for (const TEarly &e : std::as_const(earlies))
        earlyLines(e);
    line("  then the longest pass until the register is whole", longestPass, "goal: under 50 ms");
    line("    processor time", longestPassCpu, "");
    line("  and the time until it is whole", earlyLast, "");
    std::printf("  %-46s %d of %d (goal: 0)\n", "number's search wrong once the register is in", earlyWrong,
                int(earlyLast.ms.size()));
    std::printf("  %-46s %s\n", "load average after the searches", qPrintable(loadAverage()));
    line("broad keystroke to repainted grid", broad, "goal: under 30 ms");
    line("  processor time", broadCpu, "");
    line("  anchor: the filter pass alone", broadPass, "");
    line("narrow keystroke to repainted grid", narrow, "goal: under 30 ms");
    line("  processor time", narrowCpu, "");
    line("  anchor: the filter pass alone", narrowPass, "");
    std::printf("  %-46s %d in %d keystrokes\n", "grid paints", keyPaints.paints, keys);
    line("row click to the patient shown", click, "goal: under 20 ms, flat");
    line("  of which the list brought up to date", refresh, "");
    line("  anchor: whole list read again and searched", reopen, "");
    line("edit face on, to the repainted form", toggle, "goal: under 20 ms");
    line("save, to the repainted form and grid", save, "goal: under 20 ms");
    line("next patient number", nextCode, "goal: flat in the number of patients");
    std::printf("  %-46s %d of %d\n", "saves stored", fx.scalarInt(QStringLiteral("SELECT COUNT(*) FROM TPatientInfo WHERE cTel LIKE '1380000%'")), runs);
    std::printf("  %-46s %d of %d (goal: 1, the clicked patient)\n", "rows read by the last click", manager->PatientInfos()->RowsRead(),
                manager->PatientInfos()->DataSet()->RecordCount());
    std::fflush(stdout);
    window.reset();
}

//! Takes the time at which the patient grid's first paint ends, whichever window it is in: the
//! paint is delivered from here, and the time read after it.
class TFirstGridPaint : public QObject
{
public:
    QElapsedTimer clock;
    double at = -1;
    void start()
    {
        at = -1;
        clock.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (at >= 0 || event->type() != QEvent::Paint)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !w->parentWidget() || w->parentWidget()->objectName() != QLatin1String("GrdPatientManager"))
            return false;
        watched->event(event);
        at = clock.nsecsElapsed() / 1e6;
        return true;
    }
};

//! A side: the first register window of the process after the login at the login window and the
//! home window's warm-up, to the grid's first paint, then the register opened again; prints both
//! times (ms).
int firstRegisterOfProcess(const QString &home)
{
    TProgramSide side(home);
    side.LogIn(QStringLiteral("admin"), QStringLiteral("pw-1"));
    TFirstGridPaint painted;
    qApp->installEventFilter(&painted);
    double times[2] = {-1, -1};
    for (double &t : times) {
        WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *window) {
            (void)QTest::qWaitFor([&] { return painted.at >= 0; }, 20000);
            window->close();
        });
        painted.start();
        side.controller->toState(asStatePatient);
        if (painted.at < 0 || int(CurrentState) != asStateHome)
            qFatal("the register did not open and close through the state change");
        t = painted.at;
        TProgramSide::Idle();
    }
    qApp->removeEventFilter(&painted);
    std::printf("%.3f %.3f\n", times[0], times[1]);
    std::fflush(stdout);
    std::_Exit(0);
}

//! The register as the operator opens it: the program's state change to the patient state and
//! the window service's modal window, to the first screen of patients painted; beside the window
//! alone (made, given a new manager, shown and painted) in the same run.
void runThroughState(int patients, int runs)
{
    TShellFixture f;
    if (!f.logIn(QStringLiteral("admin"), QStringLiteral("pw-1")))
        qFatal("the administrator could not log in");
    FillPatients(Engine->Connection(), patients);
    std::printf("%d patients (%s), the register through the program's state change\n", patients, qPrintable(TTestDatabase::engineName()));
    TFirstGridPaint painted;
    qApp->installEventFilter(&painted);
    const auto throughState = [&] {
        WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *window) {
            QTest::qWaitFor([&] { return painted.at >= 0; }, 20000);
            window->close();
        });
        painted.start();
        f.controller->toState(asStatePatient);
        if (painted.at < 0 || int(CurrentState) != asStateHome)
            qFatal("the register did not open and close through the state change (painted %s, state %d)",
                   painted.at < 0 ? "never" : "once", int(CurrentState));
        return painted.at;
    };
    // The first register window of a process, after the login and the warm-up; the process
    // opens it again as its anchor.
    TStats firstOfProcess, againInProcess;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-register"), f.home.path()});
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            qFatal("the side failed: %s", p.readAllStandardError().constData());
        const QStringList times = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        firstOfProcess.add(times.value(0).toDouble());
        againInProcess.add(times.value(1).toDouble());
    }
    TStats first, again, alone, firstOpen;
    // As in the window's measures: the process's first window, which loads what the program
    // has loaded at login, on a line of its own.
    if (firstWindowOfProcess) {
        firstWindowOfProcess = false;
        firstOpen.add(throughState());
    }
    for (int i = 0; i < 2 * std::max(3, runs / 3); ++i) {
        const auto windowAlone = [&] {
            auto manager = Engine->NewObject<TPatientInfoManager>();
            painted.start();
            auto window = std::make_unique<TfmMedicalPatient>();
            if (QScreen *screen = QGuiApplication::primaryScreen())
                window->setGeometry(screen->availableGeometry());
            window->SetManager(manager.get());
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
            window->show();
            QTest::qWaitFor([&] { return painted.at >= 0; }, 20000);
            alone.add(painted.at);
        };
        if (i % 2 == 1)
            windowAlone();
        // A new register window, as after a login; then the window kept for the next opening.
        f.ui()->CloseAllEmbeddedForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        first.add(throughState());
        again.add(throughState());
        if (i % 2 == 0)
            windowAlone();
    }
    qApp->removeEventFilter(&painted);
    if (!firstOpen.ms.isEmpty())
        line("first window of the process (loads Qt's fonts)", firstOpen, "(at login in the program)");
    line("the process's first register window, after login", firstOfProcess, "goal: under 30 ms, flat");
    line("  and warm-up; anchor: opened again in it", againInProcess, "");
    line("a new register window after an earlier one", first, "goal: under 30 ms, flat");
    line("the register opened again", again, "goal: under 30 ms, flat");
    line("  anchor: the window alone, to its first paint", alone, "");
    std::fflush(stdout);
}

//! A side: the operator's first search after the login. The home window shown, the register's
//! tile clicked after the delay (ms, from the home window's exposure), and as soon as the
//! register's grid has painted, the key typed (its characters before the last at a human pace,
//! the event loop running between); prints the time from the last key to the answer painted,
//! from the click to the grid's first paint (ms), the highest patient the list had read at the
//! last key, and whether the answer was other than the whole register's matches (1) or not (0).
int homeRegister(const QString &home, int delay, const QString &text)
{
    TProgramSide side(home);
    side.LogIn(QStringLiteral("admin"), QStringLiteral("pw-1"), true);
    TdwHome *homeWindow = TLocalUIService::Instance()->HomeWindow();
    QAbstractButton *tile = nullptr;
    for (QWidget *t : homeWindow->Tiles()) {
        auto *button = t->findChild<QAbstractButton *>(QStringLiteral("btnopenapp"));
        if (button && TdwHome::StateOfApp(button->property("tag").toInt()) == asStatePatient)
            tile = button;
    }
    if (!tile)
        qFatal("the home window shows no tile for the register");
    TFirstGridPaint painted;
    qApp->installEventFilter(&painted);
    double answerMs = -1, after = 0;
    bool wrong = true;
    QStringList shown;
    // As soon as the grid has painted, the keys, then the answer waited for and the window closed.
    WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *window) {
        QElapsedTimer waited;
        waited.start();
        while (painted.at < 0 && waited.elapsed() < 60000) {
            if (!QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents))
                QThread::usleep(100);
        }
        if (painted.at < 0)
            qFatal("the register's grid did not paint");
        auto *box = window->findChild<QLineEdit *>(QStringLiteral("edtQueryKey"));
        auto *grid = window->findChild<TvxStringGrid *>(QStringLiteral("GrdPatientManager"));
        box->setFocus();
        for (qsizetype c = 0; c + 1 < text.size(); ++c) {
            press(box, text.at(c));
            QTest::qWait(150);
        }
        for (int r = 1; r < grid->RowCount() - 1; ++r)
            after = std::max(after, grid->GetCellByKey(QStringLiteral("@cID"), r).toDouble());
        QElapsedTimer clock;
        clock.start();
        press(box, text.back());
        grid->viewport()->repaint();
        while (window->UnreadSearchPending() && clock.elapsed() < 60000) {
            if (!QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents))
                QThread::usleep(100);
        }
        grid->viewport()->repaint();
        answerMs = clock.nsecsElapsed() / 1e6;
        if (window->UnreadSearchPending())
            qFatal("no answer came for \"%s\" within a minute", qPrintable(text));
        for (int r = 1; r < grid->RowCount() - 1; ++r) {
            if (!grid->GetCellByKey(QStringLiteral("@cID"), r).isEmpty())
                shown << grid->GetCellByKey(QStringLiteral("cPatientCode"), r);
        }
        window->close();
    });
    // The click comes at its instant as input does, the program's loop turning until then (the
    // home window's warm-up and the search's connection opened ahead at work).
    QTimer::singleShot(delay, Qt::PreciseTimer, [&] {
        painted.start();
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    });
    const bool back = runUntil([&] { return answerMs >= 0 && int(CurrentState) == asStateHome; }, 120000);
    qApp->removeEventFilter(&painted);
    if (!back)
        qFatal("the register did not open from the home window and close (painted at %.1f ms, answer %.1f ms, state %d)", painted.at, answerMs, int(CurrentState));
    // The answer every search must reach: the matches over the whole register, in key order.
    auto whole = Engine->NewObject<TPatientInfoManager>();
    whole->PatientInfos()->Open();
    const TClientDataSet *list = whole->PatientInfos()->DataSet();
    TPatientListFilter filter;
    filter.Load(list);
    QStringList matches;
    for (const int r : filter.Match(text, false))
        matches << list->Value(r, list->FieldIndex(QStringLiteral("cPatientCode"))).toString();
    wrong = shown != matches;
    std::printf("%.3f %.3f %d %d\n", answerMs, painted.at, int(after), wrong ? 1 : 0);
    std::fflush(stdout);
    std::_Exit(0);
}

//! The operator's first search after the login on a server, from the home window: a process per
//! run (see homeRegister), beside the bare query of the same patients in this process.
void runFromHome(int patients, int runs)
{
    TShellFixture f;
    if (!f.logIn(QStringLiteral("admin"), QStringLiteral("pw-1")))
        qFatal("the administrator could not log in");
    FillPatients(Engine->Connection(), patients);
    std::printf("%d patients (%s), the first search after the login, the register opened from the home window; load average %s\n",
                patients, qPrintable(TTestDatabase::engineName()), qPrintable(loadAverage()));
    const TSqlDialect &dialect = Engine->Connection()->Dialect();
    const QString anchorName = ReadingConnectionName(QStringLiteral("bench_anchor"));
    QSqlDatabase anchorDb = TDataService::OpenReadingConnection(Engine->Connection()->DataService()->Settings(), anchorName);
    TPatientSearch::Configure(anchorDb, dialect);
    (void)TPatientSearch::Find(anchorDb, dialect, {0, QStringLiteral("b"), false, 0});
    const auto closeAnchor = qScopeGuard([&] {
        anchorDb.close();
        anchorDb = QSqlDatabase();
        TDataService::CloseAuxConnection(anchorName);
    });
    struct TCase
    {
        const char *what;
        QString text;
        int delay;
        TStats answer, anchor, paint;
        int wrong = 0;
        int after = -1;
    };
    QList<TCase> cases{
        {"b, the tile clicked 600 ms after the home window", QStringLiteral("b"), 600},
        {"b, the tile clicked at once (0 ms)", QStringLiteral("b"), 0},
        {"zw at a human pace, the tile clicked after 600 ms", QStringLiteral("zw"), 600},
        {"zw at a human pace, the tile clicked at once", QStringLiteral("zw"), 0},
    };
    for (int i = 0; i < runs; ++i) {
        for (qsizetype c = 0; c < cases.size(); ++c) {
            TCase &one = cases[c];
            const auto anchor = [&] {
                TPatientSearchAsk ask;
                ask.key = one.text;
                ask.after = std::max(0, one.after);
                one.anchor.add(timed([&] {
                    const TPatientSearchAnswer bare = TPatientSearch::Find(anchorDb, dialect, ask);
                    if (!bare.error.isEmpty())
                        std::printf("the bare query failed: %s\n", qPrintable(bare.error));
                }));
            };
            // Before the side in every other run, once the side has told how far the list was read.
            const bool anchorFirst = (i + c) % 2 == 0 && one.after >= 0;
            if (anchorFirst)
                anchor();
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--home-register"), f.home.path(), QString::number(one.delay), one.text});
            if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                qFatal("the side failed (%s, exit code %d): %s", p.exitStatus() == QProcess::NormalExit ? "ended" : "crashed", p.exitCode(),
                       p.readAllStandardError().constData());
            const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
            one.answer.add(out.value(0).toDouble());
            one.paint.add(out.value(1).toDouble());
            one.after = out.value(2).toInt();
            one.wrong += out.value(3).toInt();
            if (!anchorFirst)
                anchor();
        }
    }
    for (const TCase &one : std::as_const(cases)) {
        std::printf("  %s:\n", one.what);
        line("    the click to the register's grid painted", one.paint, "");
        line("    the last key to the answer painted", one.answer, "goal: anchor + 50 ms");
        line("      anchor: the bare query of the unread", one.anchor, "");
        std::printf("    %-44s median %+.1f ms over the anchor's median\n", "", one.answer.median() - one.anchor.median());
        std::printf("    %-44s %d of %d (goal: 0)\n", "answers other than the whole register's matches", one.wrong, int(one.answer.ms.size()));
    }
    std::printf("  %-46s %s\n", "load average after the searches", qPrintable(loadAverage()));
    std::fflush(stdout);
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
    const int runs = std::max(3, argValue(args, QStringLiteral("--runs"), QStringLiteral("9")).toInt());
    if (args.value(1) == QLatin1String("--first-register"))
        return firstRegisterOfProcess(args.value(2));
    if (args.value(1) == QLatin1String("--home-register"))
        return homeRegister(args.value(2), args.value(3).toInt(), args.value(4));
    const QStringList parts = argValue(args, QStringLiteral("--parts"), QStringLiteral("window,state,home")).split(QLatin1Char(','));
    const QStringList sizes = argValue(args, QStringLiteral("--sizes"), QStringLiteral("1000,10000,100000")).split(QLatin1Char(','));
    if (parts.contains(QLatin1String("window")))
        for (const QString &size : sizes)
            run(size.toInt(), runs);
    if (parts.contains(QLatin1String("state")))
        for (const QString &size : sizes)
            runThroughState(size.toInt(), runs);
    if (parts.contains(QLatin1String("home")))
        for (const QString &size : sizes)
            runFromHome(size.toInt(), runs);
    return 0;
}
