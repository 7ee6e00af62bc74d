// The program end to end on its real windows: login refused and accepted, a module window and
// back, the idle logout that closes an open module window, the logout from the home window, and
// which forms the window service keeps and which it forgets at a logout.
#include "ShellFixture.h"
#include "wWarmUp.h"
#include "wqrSound.h"
#include "uTTextMeasure.h"
#include "TestModal.h"
#include "uTBaseEmployee.h"
#include "uTBaseSystemDictionary.h"
#include "wBaseDataDialogs.h"
#include "wBaseEmployee.h"
#include "wExamineItem.h"
#include "wExamineItemManager.h"
#include "wCompositionManager.h"
#include "wBaseInfoTree.h"
#include "wBaseSystemDictionary.h"
#include "wSubBaseService.h"
#include "wTvxSelectObject.h"
#include "dwHome.h"
#include "dwLogin.h"
#include "uT24hDietaryRecall.h"
#include "uTDRIs.h"
#include "uTFoodElement.h"
#include "uTReportManager.h"
#include "w24hDietaryRecall.h"
#include "wDRIsManager.h"
#include "wFoodElementManager.h"
#include "wModuleKvs.h"
#include "wNutritionalAssessmentManager.h"
#include "wOrganizationMember.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "uTPatientInfo.h"
#include "uTPatientSearch.h"
#include "wReportManager.h"
#include "wReportService.h"
#include "wTvxStringGrid.h"
#include "wqrFuntionPanel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace {

//! An editor holding typed input that nobody saved.
class TDirtyEditor : public QDialog, public TUnsavedInput
{
    Q_OBJECT

public:
    TDirtyEditor() { setWindowTitle(QStringLiteral("病员信息编辑")); }
    bool HasUnsavedInput() const override { return true; }
};

QAbstractButton *tileButton(TdwHome *home, int appCode)
{
    for (QWidget *tile : home->Tiles()) {
        auto *b = tile->findChild<QAbstractButton *>(QStringLiteral("btnopenapp"));
        if (b && b->property("tag").toInt() == appCode)
            return b;
    }
    return nullptr;
}

//! The bytes a server process has not read yet of what its client sent on the loopback
//! connection between the two ports: above 0 once a stopped process has a statement waiting.
int unreadByServer(int serverPort, int clientPort)
{
    QFile tcp(QStringLiteral("/proc/net/tcp"));
    if (!tcp.open(QIODevice::ReadOnly))
        return -1;
    const QString local = QStringLiteral(":%1").arg(serverPort, 4, 16, QLatin1Char('0')).toUpper();
    const QString remote = QStringLiteral(":%1").arg(clientPort, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray &raw : tcp.readAll().split('\n')) {
        const QStringList f = QString::fromLatin1(raw).simplified().split(QLatin1Char(' '));
        // sl local rem st tx_queue:rx_queue ...
        if (f.size() > 4 && f[1].endsWith(local) && f[2].endsWith(remote))
            return f[4].section(QLatin1Char(':'), 1).toInt(nullptr, 16);
    }
    return -1;
}

//! Stops a server process and lets it go on again at the latest after a while, or when it goes,
//! whatever the test's thread is doing meanwhile.
class TStoppedProcess
{
public:
    explicit TStoppedProcess(pid_t pid, int atMostMs) : m_pid(pid)
    {
        m_stopped = ::kill(pid, SIGSTOP) == 0;
        m_watch = std::thread([this, atMostMs] {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::milliseconds(atMostMs), [this] { return m_resumed; });
            ::kill(m_pid, SIGCONT);
        });
    }
    ~TStoppedProcess() { resume(); }
    bool stopped() const { return m_stopped; }
    void resume()
    {
        {
            std::lock_guard lock(m_mutex);
            m_resumed = true;
        }
        m_wake.notify_all();
        if (m_watch.joinable())
            m_watch.join();
    }

private:
    const pid_t m_pid;
    bool m_stopped = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_resumed = false;
    std::thread m_watch;
};

//! Adds count patients (P0001, 甲1 onwards), enough that a register opens partly read; whether
//! they were stored.
bool addPatients(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("甲%1").arg(i)});
    TTransactionGuard transaction(Engine->Connection());
    TClientDataSet ds(Engine->Connection());
    ds.SetCommandText(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cInUse, cPinyin) VALUES (:code, :name, 0, 'J')"));
    ds.ExecuteRows(rows);
    return transaction.Commit();
}

} // namespace

class tst_wLocalUIService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loginModuleAndLogout();
    void homeWindowWarmsUpBetweenWindows();
    void warmUpServesInputBetweenSteps();
    void warmUpBeginsWhenTheHomeWindowHasPainted();
    void warmUpStartsTheLayoutHelper();
    void warmUpMakesTheButtonSoundsReady();
    void idleLogoutClosesTheModuleWindow();
    void baseDataService();
    void moduleWindowsKeptUntilLogout();
    void reportWindowFollowsTheOperator();
    void embeddedFormsKeptOrMadeAnew();
    void listFormsHandedTheirManagers();
    void logoutClosesEditorsAndReportsUnsavedInput();
    void idleLogoutClosesAChangedEditorWithoutAsking();
    void logoutNamesNoInputDroppedBefore_data();
    void logoutNamesNoInputDroppedBefore();
    void examineItemListOpensItsCurrentRow();
    void clinicOverThePatientWindowHasItsWayBack();
    void logoutLeavesTheRegistersSearchUnanswered();
    void registerSearchesOnTheConnectionOpenedAtHome();
    void keptSearchOpensAgainWhenTheServerEndedIt();
    void searchOpensWhileThePasswordIsChecked_data();
    void searchOpensWhileThePasswordIsChecked();

private:
    void logIn(const QString &password);
    //! Enters the state of a module window and closes the window once it is up; the window.
    TfmModuleKvs *visitModule(quint8 state, int kind);
    std::unique_ptr<TShellFixture> f;
};

void tst_wLocalUIService::init()
{
    f = std::make_unique<TShellFixture>();
    f->controller->toState(asStateStart);
}

void tst_wLocalUIService::cleanup()
{
    f.reset();
}

void tst_wLocalUIService::logIn(const QString &password)
{
    TdwLogin *login = f->ui()->LoginWindow();
    QVERIFY(login && login->isVisible());
    login->AccountEdit()->clear();
    QTest::keyClicks(login->AccountEdit(), QStringLiteral("admin"));
    login->PasswordEdit()->clear();
    QTest::keyClicks(login->PasswordEdit(), password);
    QTest::mouseClick(login->LoginButton(), Qt::LeftButton);
}

TfmModuleKvs *tst_wLocalUIService::visitModule(quint8 state, int kind)
{
    QPointer<TfmModuleKvs> seen;
    WhenModal<TfmModuleKvs>([this, kind, &seen](TfmModuleKvs *module) {
        seen = f->ui()->ModuleWindow(kind);
        module->close();
    });
    f->controller->toState(state);
    VerifyModalsAnswered();
    return seen;
}

// Would break if the home window's warm-up worked while a module window is open over it (its
// steps would stand in the way of the window the operator waits for), never came to its end, or
// left a window behind.
void tst_wLocalUIService::homeWindowWarmsUpBetweenWindows()
{
    logIn(QStringLiteral("pw-1"));
    TWarmUp *warmUp = TWarmUp::Of(f->ui()->HomeWindow());
    QVERIFY(warmUp);
    int stepsWhileOpen = -1;
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
        const int before = warmUp->StepsDone();
        QTest::qWait(500);
        stepsWhileOpen = warmUp->StepsDone() - before;
        module->close();
    });
    f->controller->toState(asStateRecipe);
    VerifyModalsAnswered();
    QCOMPARE(stepsWhileOpen, 0);
    QVERIFY(!warmUp->Done());
    const qsizetype windows = QApplication::topLevelWidgets().size();
    QTRY_VERIFY_WITH_TIMEOUT(warmUp->Done(), 60000);
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
}

// Would break if the warm-up ran a second step before a key that came during a step was served:
// the operator's click on a tile would wait for several steps instead of one. At each turn of the
// warm-up's timer a helper thread posts a key, as the window system queues a key while the step
// runs; at the key's delivery the warm-up may have done that one step, no more.
void tst_wLocalUIService::warmUpServesInputBetweenSteps()
{
    logIn(QStringLiteral("pw-1"));
    TWarmUp *warmUp = TWarmUp::Of(f->ui()->HomeWindow());
    QVERIFY(warmUp && !warmUp->Done());
    auto *turn = warmUp->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(turn);

    QWidget receiver;
    QSemaphore toPost, posted;
    std::atomic_bool stop = false;
    std::unique_ptr<QThread> typist(QThread::create([&] {
        for (;;) {
            toPost.acquire();
            if (stop)
                return;
            QCoreApplication::postEvent(&receiver, new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier));
            posted.release();
        }
    }));
    typist->start();
    auto joinTypist = qScopeGuard([&] {
        stop = true;
        toPost.release();
        typist->wait();
    });

    //! Posts a key at each step's turn (one key waiting at a time) and, at its delivery, keeps how
    //! many steps were done since.
    struct TWatch : QObject
    {
        QTimer *turn = nullptr;
        TWarmUp *warmUp = nullptr;
        QWidget *receiver = nullptr;
        QSemaphore *toPost = nullptr, *posted = nullptr;
        int before = -1, keys = 0, mostSteps = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == turn && event->type() == QEvent::Timer && before < 0) {
                before = warmUp->StepsDone();
                toPost->release();
                posted->acquire();
            } else if (watched == receiver && event->type() == QEvent::KeyPress && before >= 0) {
                mostSteps = std::max(mostSteps, warmUp->StepsDone() - before);
                before = -1;
                ++keys;
            }
            return false;
        }
    } watch;
    watch.turn = turn;
    watch.warmUp = warmUp;
    watch.receiver = &receiver;
    watch.toPost = &toPost;
    watch.posted = &posted;
    qApp->installEventFilter(&watch);
    auto removeWatch = qScopeGuard([&] { qApp->removeEventFilter(&watch); });
    QTRY_VERIFY_WITH_TIMEOUT(warmUp->Done(), 60000);
    QCOMPARE(watch.mostSteps, 1);
    // A key at least for every other step: the keys saw the whole warm-up.
    QVERIFY2(watch.keys * 2 >= warmUp->StepsDone(), qPrintable(QString::number(watch.keys)));
}

// Would break if the warm-up did a step before the home window's first paint (the operator would
// wait for it to see the window) or waited after that paint for a fixed delay (a module clicked
// soon after would find less made ready): its first step comes in the turns right after the paint.
void tst_wLocalUIService::warmUpBeginsWhenTheHomeWindowHasPainted()
{
    //! The steps done when the home window paints first.
    struct TFirstPaint : QObject
    {
        int stepsThen = -1;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (stepsThen == -1 && event->type() == QEvent::UpdateRequest && qobject_cast<TdwHome *>(watched)) {
                const TWarmUp *warmUp = TWarmUp::Of(static_cast<QWidget *>(watched));
                stepsThen = warmUp ? warmUp->StepsDone() : -2;
            }
            return false;
        }
    } paint;
    qApp->installEventFilter(&paint);
    auto removeWatch = qScopeGuard([&] { qApp->removeEventFilter(&paint); });
    logIn(QStringLiteral("pw-1"));
    // Turns of the event loop without a pause, as the program's own loop turns.
    const QDeadlineTimer deadline(20000);
    while (paint.stepsThen == -1 && !deadline.hasExpired())
        QCoreApplication::processEvents();
    QCOMPARE(paint.stepsThen, 0);
    TWarmUp *warmUp = TWarmUp::Of(f->ui()->HomeWindow());
    for (int turn = 0; turn < 5 && warmUp->StepsDone() == 0; ++turn)
        QCoreApplication::processEvents();
    QVERIFY(warmUp->StepsDone() > 0);
}

// Would break if the layout helper were first started by the first article opened: the operator
// would wait for its start-up (a quarter to half a second on a busy machine) at that opening.
void tst_wLocalUIService::warmUpStartsTheLayoutHelper()
{
    TTextMeasure::StopWorker();
    logIn(QStringLiteral("pw-1"));
    TWarmUp *warmUp = TWarmUp::Of(f->ui()->HomeWindow());
    QVERIFY(warmUp);
    QTRY_VERIFY(warmUp->StepsDone() > 0);
    QVERIFY(TTextMeasure::WorkerPid() > 0);
}

// Would break if the button sounds were first made by the first button pressed: the click on a
// tile (or the function a module window opens with) would wait for the audio backend to start
// and the sound file to load. The login is made with Enter, which plays no sound, so that no
// sound is made before the home window.
void tst_wLocalUIService::warmUpMakesTheButtonSoundsReady()
{
    SoundController().SetPlayer({});
    TdwLogin *login = f->ui()->LoginWindow();
    QVERIFY(login && login->isVisible());
    login->AccountEdit()->clear();
    QTest::keyClicks(login->AccountEdit(), QStringLiteral("admin"));
    login->PasswordEdit()->clear();
    QTest::keyClicks(login->PasswordEdit(), QStringLiteral("pw-1"));
    QTest::keyClick(login->PasswordEdit(), Qt::Key_Return);
    QTRY_VERIFY(f->ui()->HomeWindow() && f->ui()->HomeWindow()->isVisible());
    QVERIFY(!SoundController().Prepared(SoundController().CancelSoundName()));
    TWarmUp *warmUp = TWarmUp::Of(f->ui()->HomeWindow());
    QVERIFY(warmUp);
    QTRY_VERIFY_WITH_TIMEOUT(warmUp->Done(), 60000);
    QVERIFY(SoundController().Prepared(SoundController().ClickSoundName()));
    QVERIFY(SoundController().Prepared(SoundController().CancelSoundName()));
}

// Would break if a refused login moved on, a good one did not reach the home window, a module
// window's close opened a second home window, or the logout left the home window up.
void tst_wLocalUIService::loginModuleAndLogout()
{
    QCOMPARE(int(CurrentState), int(asStateLogin));
    logIn(QStringLiteral("wrong"));
    QCOMPARE(int(CurrentState), int(asStateLogin));
    QCOMPARE(f->ui()->LoginWindow()->StatusText(), TLocalService::RedText(QStringLiteral("帐号或密码错误，验证失败!")));

    logIn(QStringLiteral(" pw-1 "));
    QCOMPARE(int(CurrentState), int(asStateHome));
    TdwHome *homeWindow = f->ui()->HomeWindow();
    QVERIFY(homeWindow && homeWindow->isVisible());
    QVERIFY(!f->ui()->LoginWindow()->isVisible());
    QCOMPARE(f->local()->LoadInfoList(), QStringList{QStringLiteral("admin")});

    WhenModal<TfmModuleKvs>([this](TfmModuleKvs *module) {
        QCOMPARE(module, f->ui()->ModuleWindow(TfmModuleKvs::kRecipe));
        // The window's own close button, not the one of the list its panel shows.
        const QList<QAbstractButton *> closes = module->findChildren<QAbstractButton *>(QStringLiteral("btnClose"));
        const auto own = std::find_if(closes.cbegin(), closes.cend(),
                                      [module](QAbstractButton *b) { return !module->RightPanel()->isAncestorOf(b); });
        QVERIFY(own != closes.cend());
        QTest::mouseClick(*own, Qt::LeftButton);
    });
    QAbstractButton *recipes = tileButton(homeWindow, -3);
    QVERIFY(recipes);
    QTest::mouseClick(recipes, Qt::LeftButton);
    QCOMPARE(int(CurrentState), int(asStateHome));
    QCOMPARE(f->ui()->HomeWindow(), homeWindow);

    f->local()->SetTickInterval(10);
    homeWindow->LogoutClick();
    QTRY_COMPARE(int(CurrentState), int(asStateLogin));
    QVERIFY(!f->ui()->HomeWindow());
    QVERIFY(f->ui()->LoginWindow()->isVisible());
    QVERIFY(!Engine->CurrentUser()->LoggedIn());
}

// Would break if an idle logout left a module window open and usable without a new login.
void tst_wLocalUIService::idleLogoutClosesTheModuleWindow()
{
    logIn(QStringLiteral("pw-1"));
    f->local()->SetIdleTimeout(150);
    f->local()->SetTickInterval(20);
    WhenModal<TfmModuleKvs>([](TfmModuleKvs *) {});
    QTest::mouseClick(tileButton(f->ui()->HomeWindow(), -6), Qt::LeftButton);
    // The click returns once the module window has been closed by the idle logout.
    QTRY_COMPARE(int(CurrentState), int(asStateLogin));
    QVERIFY(!f->ui()->ModuleWindow(TfmModuleKvs::kSystem));
    QVERIFY(!f->ui()->HomeWindow());
    TdwLogin *login = f->ui()->LoginWindow();
    QVERIFY(login && login->isVisible());
    QCOMPARE(login->StatusText(), QStringLiteral("150毫秒无操作已自动注销，请重新登录"));

    logIn(QStringLiteral("pw-1"));
    QCOMPARE(int(CurrentState), int(asStateHome));
    QVERIFY(f->ui()->HomeWindow());
}

void tst_wLocalUIService::baseDataService()
{
    auto *service = SystemUtilities->GetSubBaseService();
    QVERIFY(service);
    QComboBox combo;
    service->FillDictionaryCombo(&combo, QStringLiteral("Cb"), QStringLiteral("餐次"));
    QCOMPARE(combo.count(), 5);
    QCOMPARE(combo.itemText(0), QStringLiteral("-餐次-"));
    QCOMPARE(combo.currentText(), QStringLiteral("早餐"));

    QString proposed;
    WhenModal<TfmBaseSystemDictionary>([&](TfmBaseSystemDictionary *dialog) {
        proposed = dialog->findChild<QLineEdit *>(QStringLiteral("edtCode"))->text();
        dialog->findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("夜宵"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    combo.setCurrentIndex(0);
    service->DictionaryComboSelect(&combo, QStringLiteral("Cb"));
    QCOMPARE(proposed, QStringLiteral("005"));
    QCOMPARE(combo.count(), 6);
    QCOMPARE(combo.currentText(), QStringLiteral("夜宵"));
    QVERIFY(combo.currentData().toInt() > 0);

    WhenModal<TfmBaseSystemDictionary>([](TfmBaseSystemDictionary *dialog) { dialog->reject(); });
    combo.setCurrentIndex(0);
    service->DictionaryComboSelect(&combo, QStringLiteral("Cb"));
    QCOMPARE(combo.currentIndex(), 1);
    QCOMPARE(combo.count(), 6);

    QString shownDefault;
    WhenModal<TfmBaseInfoTree>([&](TfmBaseInfoTree *dialog) {
        shownDefault = dialog->findChild<QLineEdit *>(QStringLiteral("edtTreeName"))->text();
        dialog->reject();
    });
    QString name = QStringLiteral("x");
    service->InputTreeNodeName(QStringLiteral("新节点"), name);
    QCOMPARE(shownDefault, QStringLiteral("新节点"));
    QVERIFY(name.isEmpty());

    // The framework's dictionary picker reads the same items through the installed look-up.
    InstallDictionaryLookup();
    QComboBox meals;
    TvxComboBox_SystemDictionary picker(&meals, QStringLiteral("Cb"), 0);
    QCOMPARE(meals.count(), 5);
    QCOMPARE(meals.itemText(4), QStringLiteral("夜宵"));
    auto chosen = picker.GetObject();
    auto *meal = dynamic_cast<TBaseSystemDictionary *>(chosen.get());
    QVERIFY(meal);
    QCOMPARE(meal->Name(), QStringLiteral("早餐"));
}

// Would break if a module window were rebuilt on every visit (losing its forms), survived a
// logout with the previous operator's buttons, or if the statistics window were not kept for
// the whole run.
void tst_wLocalUIService::moduleWindowsKeptUntilLogout()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    TfmModuleKvs *system = visitModule(asStateSystem, TfmModuleKvs::kSystem);
    TfmModuleKvs *report = visitModule(asStateReport, TfmModuleKvs::kReport);
    QVERIFY(system && report);
    QCOMPARE(visitModule(asStateSystem, TfmModuleKvs::kSystem), system);
    QCOMPARE(int(CurrentState), int(asStateHome));

    f->local()->Logout(QString());
    QVERIFY(!f->ui()->ModuleWindow(TfmModuleKvs::kSystem));
    QCOMPARE(f->ui()->ModuleWindow(TfmModuleKvs::kReport), report);

    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    QPointer<TfmModuleKvs> old(system);
    TfmModuleKvs *again = visitModule(asStateSystem, TfmModuleKvs::kSystem);
    QVERIFY(again && again != old.data());
    QCOMPARE(visitModule(asStateReport, TfmModuleKvs::kReport), report);
}

// Would break if the report manager lacked the operator's roles (the centre would list nothing),
// or the statistics window, kept across logouts, showed the previous operator's buttons or
// reports to the next one.
void tst_wLocalUIService::reportWindowFollowsTheOperator()
{
    f->addOperator(QStringLiteral("chief"), QStringLiteral("pw-2"), {{smReport, pvAccess}}, rlSectionChief | rlDietitian);
    f->addOperator(QStringLiteral("cook"), QStringLiteral("pw-3"), {{smRecipe, pvAccess}});
    struct Seen
    {
        QStringList buttons;
        int role = -1;
        QString listed;
    };
    const auto visit = [this] {
        Seen seen;
        WhenModal<TfmModuleKvs>([&seen](TfmModuleKvs *w) {
            // The first activation presses the first button from the event loop: wait for the
            // centre it embeds.
            QTRY_VERIFY_WITH_TIMEOUT(w->Activated(), 60000);
            if (w->FunctionPanel()->GetButtonCount() > 0)
                QTRY_VERIFY_WITH_TIMEOUT(w->ReportService() && w->ReportService()->ReportListForm(), 60000);
            for (int i = 0; i < w->FunctionPanel()->GetButtonCount(); ++i)
                seen.buttons << w->FunctionPanel()->GetButton(i)->text().trimmed();
            if (auto *centre = w->ReportService() ? qobject_cast<TfmReportManager *>(w->ReportService()->ReportListForm()) : nullptr) {
                seen.role = centre->Manager()->Role();
                seen.listed = centre->windowTitle();
            }
            w->close();
        });
        f->controller->toState(asStateReport);
        return seen;
    };

    QVERIFY(f->logIn(QStringLiteral("chief"), QStringLiteral("pw-2")));
    f->controller->toState(asStateHome);
    Seen first = visit();
    QCOMPARE(first.buttons, QStringList{QStringLiteral("统计报表(&R)")});
    QCOMPARE(first.role, int(rlSectionChief | rlDietitian));
    QCOMPARE(first.listed, QStringLiteral("报表中心"));

    f->local()->Logout(QString());
    QVERIFY(f->logIn(QStringLiteral("cook"), QStringLiteral("pw-3")));
    f->controller->toState(asStateHome);
    const Seen second = visit();
    QVERIFY(second.buttons.isEmpty());
    QCOMPARE(second.role, -1);

    f->local()->Logout(QString());
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    const Seen third = visit();
    QCOMPARE(third.buttons, QStringList{QStringLiteral("统计报表(&R)")});
    QCOMPARE(third.role, Engine->CurrentUser()->Role());
}

// Would break if a kept list form were made twice in one login, an "anew" editor kept its old
// instance, a logout left a manager form in its panel, or took the patient record form down.
void tst_wLocalUIService::embeddedFormsKeptOrMadeAnew()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    QWidget host;
    QWidget panel(&host);
    panel.resize(400, 300);
    TLocalUIService *ui = f->ui();
    QCOMPARE(ui->EmbedOrganizationMemberForm(&host, &panel), QStringLiteral("团体成员管理"));
    QCOMPARE(ui->EmbedOrganizationMemberForm(&host, &panel), QStringLiteral("团体成员管理"));
    QCOMPARE(panel.findChildren<TfmOrganizationMember *>(Qt::FindDirectChildrenOnly).size(), 1);
    QWidget *kept = panel.findChild<TfmOrganizationMember *>();
    QCOMPARE(kept->size(), panel.size());
    QVERIFY(!kept->findChild<QToolButton *>(QStringLiteral("btnClose"))->isVisibleTo(kept));

    QPointer<QWidget> patientInfo = ui->EmbedMedicalPatientInfoForm(nullptr, &host, {}, -1, &panel);
    auto recalls = Engine->NewObject<T24hDietaryRecallManager>();
    ui->Embed24hDietaryRecallForm(recalls.get(), &host, {}, -1, &panel, nullptr);
    QPointer<Tfm24hDietaryRecall> firstEditor = panel.findChild<Tfm24hDietaryRecall *>();
    QVERIFY(firstEditor);
    QVERIFY(!firstEditor->findChild<QToolButton *>(QStringLiteral("btnClose"))->isVisibleTo(firstEditor));
    ui->Embed24hDietaryRecallForm(recalls.get(), &host, {}, -1, &panel, nullptr);
    QVERIFY(!firstEditor);
    QCOMPARE(panel.findChildren<Tfm24hDietaryRecall *>().size(), 1);

    panel.resize(500, 320);
    TUIServicesObject::FitChildForms(&panel);
    QCOMPARE(patientInfo->size(), QSize(500, 320));

    f->local()->Logout(QString());
    QVERIFY(panel.findChildren<TfmOrganizationMember *>(Qt::FindDirectChildrenOnly).isEmpty());
    QVERIFY(panel.findChildren<Tfm24hDietaryRecall *>(Qt::FindDirectChildrenOnly).isEmpty());
    QVERIFY(patientInfo);
    QCOMPARE(patientInfo->parentWidget(), &panel);
}

// Would break if a food list form got no manager, went on reading the list of one it had let go,
// was made anew within a login, the DRIs form got a manager of its own instead of the shared one,
// or a form of the previous login (and the manager it owns) outlived the return to the login
// window or came back after it.
void tst_wLocalUIService::listFormsHandedTheirManagers()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    QPointer<TfmFoodElementManager> first;
    {
        TfmModuleKvs window(nullptr, TfmModuleKvs::kBaseInfo);
        TqrFuntionPanel *buttons = window.FunctionPanel();
        buttons->GetButton(0)->click();
        first = window.RightPanel()->findChild<TfmFoodElementManager *>();
        QVERIFY(first);
        const TDataObjectRoot *handed = first->ListManager();
        QVERIFY(dynamic_cast<const TFoodElementManager *>(handed));
        buttons->GetButton(0)->click();
        QCOMPARE(window.RightPanel()->findChildren<TfmFoodElementManager *>().size(), 1);
        auto *fresh = dynamic_cast<TFoodElementManager *>(first->ListManager());
        QVERIFY(fresh && fresh != handed);
        QCOMPARE(first->findChild<TvxStringGrid *>()->DataSet(), fresh->FoodElements()->DataSet());
        QCOMPARE(window.windowTitle(), QStringLiteral("食物成分表-营养素 - 基础信息"));

        buttons->GetButton(3)->click();
        auto *dris = window.RightPanel()->findChild<TfmDRIsManager *>();
        QVERIFY(dris);
        QCOMPARE(dris->ListManager(), static_cast<TDataObjectRoot *>(f->local()->GetDRIsManager()));
        QCOMPARE(window.windowTitle(), QStringLiteral("DRIs标准 - 基础信息"));

        f->local()->Logout(QString());
    }
    f->ui()->ShowLoginWindow(QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);

    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    TfmModuleKvs window(nullptr, TfmModuleKvs::kBaseInfo);
    window.FunctionPanel()->GetButton(0)->click();
    auto *again = window.RightPanel()->findChild<TfmFoodElementManager *>();
    QVERIFY(again && again->ListManager());
}

// Would break if an idle logout left an editor open over the closed module window, or dropped
// its typed input without telling the operator.
void tst_wLocalUIService::logoutClosesEditorsAndReportsUnsavedInput()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    f->local()->SetTickInterval(10);
    QPointer<TDirtyEditor> editor;
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *) {
        // Inside the module window: an editor opens modally, and the operator walks away.
        TDirtyEditor dialog;
        editor = &dialog;
        WhenModal<TDirtyEditor>([this](TDirtyEditor *) { f->local()->Logout(QStringLiteral("5分钟无操作已自动注销，请重新登录")); });
        dialog.exec();
    });
    f->controller->toState(asStateBaseInfo);
    QTRY_COMPARE(int(CurrentState), int(asStateLogin));
    QVERIFY(!editor);
    QCOMPARE(f->ui()->LoginWindow()->StatusText(),
             QStringLiteral("5分钟无操作已自动注销，请重新登录；注销时关闭了有未保存内容的窗口：病员信息编辑"));
}

// Would break if the idle logout asked the employee editor's close question (and logged out
// whatever the answer, or waited on it logged in), or did not name the editor it closed with its
// change.
void tst_wLocalUIService::idleLogoutClosesAChangedEditorWithoutAsking()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    f->local()->SetTickInterval(10);
    const int person = TShellFixture::scalar(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cType = 1 ORDER BY cID"));
    std::unique_ptr<TBaseEmployee> employee = Engine->NewObject<TBaseEmployeeManager>()->FindByID(person);
    QVERIFY(employee);
    QString title;
    QPointer<TfmBaseEmployee> shown;
    WhenModal<TfmBaseEmployee>([&](TfmBaseEmployee *editor) {
        shown = editor;
        title = editor->windowTitle();
        QVERIFY(activate(editor));
        typeInto(child<QLineEdit>(editor, "edtNickName"), QStringLiteral("小王"));
        f->messages->sink().answers = {TMessageSink::Cancel};
        f->local()->Logout(QStringLiteral("5分钟无操作已自动注销，请重新登录"));
    });
    QVERIFY(!BaseDataDialogs()->ShowEmployeeForm(employee.get(), nullptr, -1, -1));
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(!shown || !shown->isVisible());
    for (const auto &entry : f->messages->sink().entries)
        QVERIFY2(entry.kind != TMessageSink::Kind::Question, qPrintable(entry.text));
    QTRY_COMPARE(int(CurrentState), int(asStateLogin));
    QCOMPARE(f->ui()->LoginWindow()->StatusText(),
             QStringLiteral("5分钟无操作已自动注销，请重新登录；注销时关闭了有未保存内容的窗口：") + title);
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM BaseLinkMan WHERE cNickName = '小王'")), 0);
}

void tst_wLocalUIService::logoutNamesNoInputDroppedBefore_data()
{
    QTest::addColumn<bool>("inList"); // Esc in the items' list (the page closes), not in the item
    QTest::addRow("Esc in the item") << false;
    QTest::addRow("Esc in the list") << true;
}

// Would break if the logout notice named 评价项目 after the operator had dropped its input by Esc:
// the item's editor closed, or the page holding it closed, before the logout.
void tst_wLocalUIService::logoutNamesNoInputDroppedBefore()
{
    QFETCH(bool, inList);
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    f->local()->SetTickInterval(10);
    bool dropped = false;
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *window) {
        QVERIFY(activate(window));
        QVERIFY(moduleForm<TfmCompositionManager>(window));
        click(functionButton(window, QStringLiteral("评价项目")));
        TfmExamineItemManager *list = moduleForm<TfmExamineItemManager>(window);
        QVERIFY(list);
        QPointer<TfmExamineItem> editor;
        QTRY_VERIFY_WITH_TIMEOUT((editor = list->findChild<TfmExamineItem *>()) && editor->isVisible(), TestModal::kLaterMs);
        typeInto(child<QLineEdit>(editor, "edtItemName"), QStringLiteral("x"));
        QVERIFY(editor->HasUnsavedInput());
        if (inList)
            QVERIFY(tabTo(child<QWidget>(list, "grdItems")));
        press(Qt::Key_Escape);
        QVERIFY(window->isVisible());
        dropped = true;
        f->local()->Logout(QString());
    });
    f->controller->toState(asStateBaseInfo);
    QVERIFY(dropped);
    QTRY_COMPARE(int(CurrentState), int(asStateLogin));
    const QString notice = f->ui()->LoginWindow()->StatusText();
    QVERIFY2(!notice.contains(QStringLiteral("注销时关闭了")), qPrintable(notice));
}

// Would break if the evaluation item list were shown before it had its manager: the editor beside
// it stayed empty until the operator clicked a row.
void tst_wLocalUIService::examineItemListOpensItsCurrentRow()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    TfmModuleKvs window(nullptr, TfmModuleKvs::kSystem);
    window.show();
    f->ui()->EmbedExamineItemManagerForm(nullptr, &window, window.RightPanel());
    auto *list = window.RightPanel()->findChild<TfmExamineItemManager *>();
    QVERIFY(list && list->isVisible());
    auto *grid = child<TvxStringGrid>(list, "grdItems");
    const QString first = grid->GetCellByKey(QStringLiteral("cItemName"), 1);
    QVERIFY(!first.isEmpty());
    auto *editor = list->findChild<TfmExamineItem *>();
    QVERIFY2(editor && editor->isVisible(), "the list showed no item in its editor");
    QCOMPARE(child<QLineEdit>(editor, "edtItemName")->text(), first);
}

// Would break if 医嘱 did not bring the chosen patient's clinic over the patient window, left the
// operator no way back to the window, or going back closed the patient window with it.
void tst_wLocalUIService::clinicOverThePatientWindowHasItsWayBack()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    auto patient = Engine->NewObject<TPatientInfo>();
    patient->SetName(QStringLiteral("张三"));
    patient->SetGender(QStringLiteral("男"));
    patient->Insert();
    f->controller->toState(asStateHome);
    bool checked = false;
    WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *window) {
        const auto guard = qScopeGuard([window] { window->close(); });
        window->findChild<TvxStringGrid *>(QStringLiteral("GrdPatientManager"))->SetCurrentCell(1, 1);
        for (int visit = 0; visit < 2; ++visit) {
            window->findChild<QAbstractButton *>(QStringLiteral("btnNA"))->click();
            QPointer<TfmNutritionalAssessmentManager> clinic = window->findChild<TfmNutritionalAssessmentManager *>();
            QVERIFY(clinic && clinic->isVisible());
            QCOMPARE(clinic->PatientInfo()->pName(), QStringLiteral("张三"));
            QCOMPARE(clinic->geometry(), window->rect());
            auto *back = clinic->findChild<QAbstractButton *>(QStringLiteral("btnClose"));
            QVERIFY(back && back->isVisible());
            QTest::mouseClick(back, Qt::LeftButton);
            QVERIFY(!clinic->isVisible());
            QVERIFY(window->isVisible());
        }
        // Each visit has its own view: the one before is gone.
        QCOMPARE(window->findChildren<TfmNutritionalAssessmentManager *>().size(), 1);
        checked = true;
    });
    f->controller->toState(asStatePatient);
    QVERIFY(checked);
    QCOMPARE(int(CurrentState), int(asStateHome));
}

// Would break if closing the register, the logout that closes it or the program's end waited on
// the register's search of the patients not read yet while the database does not answer it (on
// PostgreSQL, the server process of the search's connection stopped): the window stayed until
// the server answered, however long.
void tst_wLocalUIService::logoutLeavesTheRegistersSearchUnanswered()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    QVERIFY(addPatients(2500));
    const bool postgres = Engine->Connection()->DataService()->Settings().isPostgres();
    const int serverPort = Engine->Connection()->DataService()->Settings().port;
    std::unique_ptr<TStoppedProcess> server;
    QPointer<TfmMedicalPatient> shown;
    // The register goes with the logout's forms: the time it takes to go is taken from the
    // start of its deletion to its end.
    QElapsedTimer deleting;
    double deletedMs = -1;
    struct TDeletion : QObject
    {
        QElapsedTimer *clock = nullptr;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::DeferredDelete && !clock->isValid())
                clock->start();
            return false;
        }
    } deletion;
    deletion.clock = &deleting;
    bool asked = false;
    f->controller->toState(asStateHome);
    WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *window) {
        shown = window;
        // The pages held: the register stays partly read, and a key asks the database.
        window->PartReader()->Stop();
        QVERIFY(!window->ListComplete());
        if (postgres) {
            // The search's connection is opened as the window opens, and prepares its
            // statements; its server process stops once it has been idle for a second, done
            // with them, and the key's statement then waits in its socket.
            int pid = 0, clientPort = 0;
            QVERIFY(QTest::qWaitFor([&] {
                TClientDataSet ds(Engine->Connection());
                ds.SetCommandText(QStringLiteral("SELECT pid, client_port FROM pg_stat_activity WHERE datname = current_database() "
                                                 "AND application_name = 'kvs_patient_search' AND state = 'idle' "
                                                 "AND state_change < clock_timestamp() - interval '1 second'"));
                ds.Open();
                if (ds.Eof())
                    return false;
                pid = ds.Field(0).AsInteger();
                clientPort = ds.Field(1).AsInteger();
                return true;
            }, 20000));
            server = std::make_unique<TStoppedProcess>(pid, 60000);
            QVERIFY(server->stopped());
            typeInto(child<QLineEdit>(window, "edtQueryKey"), QStringLiteral("wxm"));
            QVERIFY(window->UnreadSearchPending());
            QVERIFY(QTest::qWaitFor([&] { return unreadByServer(serverPort, clientPort) > 0; }, 20000));
        } else {
            typeInto(child<QLineEdit>(window, "edtQueryKey"), QStringLiteral("wxm"));
            QVERIFY(window->UnreadSearchPending());
        }
        asked = true;
        connect(window, &QObject::destroyed, &deletion, [&] { deletedMs = deleting.nsecsElapsed() / 1e6; });
        window->installEventFilter(&deletion);
        f->local()->Logout(QString());
    });
    f->controller->toState(asStatePatient);
    QVERIFY(asked);
    QTRY_COMPARE(int(CurrentState), int(asStateLogin));
    QVERIFY(f->ui()->LoginWindow() && f->ui()->LoginWindow()->isVisible());
    // The login window lets go of the forms of the login before.
    QTRY_VERIFY_WITH_TIMEOUT(!shown, 30000);
    QVERIFY2(deletedMs >= 0 && deletedMs < 2000, qPrintable(QStringLiteral("the register took %1 ms to go").arg(deletedMs)));
    QCOMPARE(int(CurrentState), int(asStateLogin));
    if (postgres) {
        // At the program's end the search still waiting is left after the time given.
        QElapsedTimer ending;
        ending.start();
        QVERIFY(!TPatientSearch::EndAll(QDeadlineTimer(200)));
        QVERIFY(ending.elapsed() < 2000);
        server->resume();
    }
    // Answered, it ends.
    QVERIFY(TPatientSearch::EndAll(QDeadlineTimer(30000)));
    QCOMPARE(TPatientSearch::Running(), 0);
}

// On a server the home window opens the register's search connection while the operator chooses
// a module, and the first register after the login searches on it: its server process has
// prepared the statements and read the register once. Breaks when that register opens a server
// process of its own (its first look-ups then waited for it), or when the embedded database gets
// a search thread nobody uses.
void tst_wLocalUIService::registerSearchesOnTheConnectionOpenedAtHome()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    QVERIFY(addPatients(2500));
    const bool postgres = Engine->Connection()->DataService()->Settings().isPostgres();
    const auto searchProcesses = [] {
        TClientDataSet ds(Engine->Connection());
        ds.SetCommandText(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                         "AND application_name = 'kvs_patient_search' ORDER BY pid"));
        ds.Open();
        QStringList pids;
        for (; !ds.Eof(); ds.Next())
            pids << ds.Field(0).AsString();
        return pids;
    };
    f->controller->toState(asStateHome);
    QStringList atHome;
    if (postgres) {
        QVERIFY(QTest::qWaitFor([&] { return !(atHome = searchProcesses()).isEmpty(); }, 20000));
        QCOMPARE(atHome.size(), 1);
    } else {
        QCOMPARE(TPatientSearch::Running(), 0);
    }
    bool searched = false;
    WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *window) {
        window->PartReader()->Stop();
        QVERIFY(!window->ListComplete());
        typeInto(child<QLineEdit>(window, "edtQueryKey"), QStringLiteral("甲2499"));
        QTRY_VERIFY_WITH_TIMEOUT(!window->UnreadSearchPending(), 20000);
        auto *grid = child<TvxStringGrid>(window, "GrdPatientManager");
        QCOMPARE(grid->GetCellByKey(QStringLiteral("cPatientCode"), 1), QStringLiteral("P2499"));
        if (postgres)
            QCOMPARE(searchProcesses(), atHome);
        searched = true;
        window->close();
    });
    f->controller->toState(asStatePatient);
    QVERIFY(searched);
}

// The search connection kept for the next register whose session the server ended meanwhile (the
// server restarted, or its process was stopped) is opened anew by the register's first search.
// Breaks when that search fails (the register then shows none of the patients it has not read)
// or the connection is dropped rather than opened again.
void tst_wLocalUIService::keptSearchOpensAgainWhenTheServerEndedIt()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    if (!Engine->Connection()->DataService()->Settings().isPostgres())
        QSKIP("the search's connection is kept for the next register on a server only");
    QVERIFY(addPatients(2500));
    const auto searchProcesses = [](const QString &more = QString()) {
        TClientDataSet ds(Engine->Connection());
        ds.SetCommandText(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                         "AND application_name = 'kvs_patient_search'")
                          + more);
        ds.Open();
        QStringList pids;
        for (; !ds.Eof(); ds.Next())
            pids << ds.Field(0).AsString();
        return pids;
    };
    // Opened at the home window, done with its statements and its pass over the register.
    f->controller->toState(asStateHome);
    QStringList ended;
    QVERIFY(QTest::qWaitFor([&] {
        return !(ended = searchProcesses(QStringLiteral(" AND state = 'idle' AND query LIKE 'SELECT COUNT(cPinyin)%'"))).isEmpty();
    }, 20000));
    QCOMPARE(ended.size(), 1);
    TClientDataSet stop(Engine->Connection());
    stop.SetCommandText(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(ended.first()));
    stop.Open();
    QTRY_VERIFY_WITH_TIMEOUT(searchProcesses().isEmpty(), 20000);
    bool searched = false;
    WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *window) {
        window->PartReader()->Stop();
        QVERIFY(!window->ListComplete());
        typeInto(child<QLineEdit>(window, "edtQueryKey"), QStringLiteral("甲2499"));
        QTRY_VERIFY_WITH_TIMEOUT(!window->UnreadSearchPending(), 20000);
        auto *grid = child<TvxStringGrid>(window, "GrdPatientManager");
        QCOMPARE(grid->GetCellByKey(QStringLiteral("cPatientCode"), 1), QStringLiteral("P2499"));
        const QStringList opened = searchProcesses();
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened != ended);
        searched = true;
        window->close();
    });
    f->controller->toState(asStatePatient);
    QVERIFY(searched);
}

void tst_wLocalUIService::searchOpensWhileThePasswordIsChecked_data()
{
    QTest::addColumn<int>("registerRights");
    QTest::addRow("an operator who may browse the register") << int(kAllPrivileges);
    QTest::addRow("an operator who may not") << 0;
}

// The password's check takes a fifth of a second on purpose; on a server the register's search
// opens its connection meanwhile, so that a register opened as soon as the home window shows finds
// it ready. Breaks when the search is opened only once the home window shows (a register opened
// at once then waited for the new server process to be ready), when the embedded database gets a
// search thread, or when an operator who may not browse the register keeps one.
void tst_wLocalUIService::searchOpensWhileThePasswordIsChecked()
{
    QFETCH(int, registerRights);
    QVERIFY(TPatientSearch::EndAll(QDeadlineTimer(30000)));
    f->addOperator(QStringLiteral("li"), QStringLiteral("pw-2"), {{smPatient, registerRights}});
    const bool postgres = Engine->Connection()->DataService()->Settings().isPostgres();
    // The searches running as the home window shows.
    struct TAtHome : QObject
    {
        int running = -1;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (running < 0 && event->type() == QEvent::Show && qobject_cast<TdwHome *>(watched))
                running = TPatientSearch::Running();
            return false;
        }
    } atHome;
    qApp->installEventFilter(&atHome);
    const auto removeFilter = qScopeGuard([&] { qApp->removeEventFilter(&atHome); });
    TdwLogin *login = f->ui()->LoginWindow();
    QVERIFY(login && login->isVisible());
    login->AccountEdit()->clear();
    QTest::keyClicks(login->AccountEdit(), QStringLiteral("li"));
    login->PasswordEdit()->clear();
    QTest::keyClicks(login->PasswordEdit(), QStringLiteral("pw-2"));
    QTest::keyClick(login->PasswordEdit(), Qt::Key_Return);
    QCOMPARE(int(CurrentState), int(asStateHome));
    if (postgres && registerRights != 0) {
        QCOMPARE(atHome.running, 1);
    } else {
        QVERIFY(atHome.running >= 0);
        QTRY_COMPARE_WITH_TIMEOUT(TPatientSearch::Running(), 0, 20000);
    }
}

QTEST_MAIN(tst_wLocalUIService)
#include "tst_wLocalUIService.moc"
