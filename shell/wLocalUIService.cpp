#include "wLocalUIService.h"
#include "wWarmUp.h"

#include "dwDuiWindowBase.h"
#include "dwHome.h"
#include "dwLogin.h"
#include "uTAppController.h"
#include "uTEngine.h"
#include "uTLocalService.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "uTSystemLog.h"
#include "uTSystemUtilities.h"
#include "uTUser.h"
#include "uTqrInifile.h"
#include "uTvxSystemSettings.h"
#include "w24hDietaryRecall.h"
#include "w24hDietaryRecallItem.h"
#include "wAdminForms.h"
#include "wAminoElementManager.h"
#include "wBaseInfoTree.h"
#include "wDRIsManager.h"
#include "wDataServerSetup.h"
#include "wExamineItem.h"
#include "wExamineItemManager.h"
#include "wFatElementManager.h"
#include "wFoodElementManager.h"
#include "wFormEntry.h"
#include "wKnowledge.h"
#include "wKnowledgeManage.h"
#include "wNutritionalAssessment.h"
#include "wNutritionalAssessmentManager.h"
#include "wOrganizationDRIs.h"
#include "wOrganizationMember.h"
#include "wOrgannizationMemberItem.h"
#include "uTPatientSearch.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "wMedicalRecord.h"
#include "wModuleKvs.h"
#include "wPatientKnowledge.h"
#include "wMenu.h"
#include "wMenuManager.h"
#include "wRecipe.h"
#include "wRecipeManager.h"
#include "wRecipePrintSetup.h"
#include "wSelectFood.h"
#include "wSelectKnowledge.h"
#include "wSelectPatient.h"
#include "wSelectRecipe.h"
#include "wSelectBriefnessMenu.h"
#include "wBriefnessMenu.h"
#include "wBriefnessMenu_patient.h"
#include "wOrganizationMenu.h"
#include "wBriefnessMenuManager.h"
#include "uTBriefnessMenu.h"
#include "wTagInput.h"
#include "wTagManage.h"
#include "wfmMNA_SF.h"
#include "wfmMUST.h"
#include "wfmNRS2002.h"
#include "wfmPG_SGA.h"
#include "wfmSGA.h"
#include "wfmSelectCreatinineStandard.h"
#include "uTExamineItem.h"
#include "uTPatientInfoManager.h"
#include "uTKnowledge.h"
#include "uTPatientKnowledge.h"
#include "uTRecipe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

// ---------------------------------------------------------------- service

TLocalUIService::TLocalUIService()
{
    SetLocalUIService(this);
    TqrDuiWindowBase::ApplySkinPalette();
    // The subsystems' forms ask for the logged-in operator's rights through this provider: they
    // sit below the shell and cannot read the account themselves.
    Rights::SetProvider([](int module) {
        TvxEngine *engine = TvxEngine::Current();
        const auto *user = engine ? dynamic_cast<const TUser *>(engine->User()) : nullptr;
        return user && user->LoggedIn() ? user->Privilege(module) : 0;
    });
}

TLocalUIService::~TLocalUIService()
{
    if (LocalUIService() == this)
        SetLocalUIService(nullptr);
    QList<QPointer<QWidget>> forms;
    auto collect = [&forms](QWidget *w) {
        if (w)
            forms << QPointer<QWidget>(w);
    };
    for (QPointer<QWidget> *field : logoutFields())
        collect(*field);
    collect(m_medicalPatientInfoForm);
    collect(m_login);
    collect(m_home);
    for (int i = 0; i < m_formCache.GetCount(); ++i)
        collect(m_formCache.ItemAt(i));
    for (const QPointer<QWidget> &w : std::as_const(m_retired))
        collect(w);
    m_formCache.Clear();
    // Embedded forms first, then the windows (which would take their embedded forms along).
    for (const QPointer<QWidget> &w : std::as_const(forms)) {
        if (w && !w->isWindow())
            delete w.data();
    }
    for (const QPointer<QWidget> &w : std::as_const(forms)) {
        if (w)
            delete w.data();
    }
}

TLocalUIService *TLocalUIService::Instance()
{
    return SystemUtilities ? dynamic_cast<TLocalUIService *>(SystemUtilities->GetLocalUIService()) : nullptr;
}

TdwLogin *TLocalUIService::LoginWindow() const
{
    return qobject_cast<TdwLogin *>(m_login.data());
}

TdwHome *TLocalUIService::HomeWindow() const
{
    return qobject_cast<TdwHome *>(m_home.data());
}

TfmModuleKvs *TLocalUIService::ModuleWindow(int kind) const
{
    if (kind >= 0 && kind < kKeptModuleKinds)
        return qobject_cast<TfmModuleKvs *>(m_modules[kind].data());
    if (kind == TfmModuleKvs::kReport)
        return qobject_cast<TfmModuleKvs *>(m_formCache.GetForm(QString::fromLatin1(kReportModuleKey)));
    return nullptr;
}

QList<QPointer<QWidget> *> TLocalUIService::logoutFields()
{
    QList<QPointer<QWidget> *> fields = {
        &m_aminoElementManagerForm, &m_briefnessMenuManagerForm, &m_24hDietaryRecallForm, &m_drisManagerForm,
        &m_examineItemForm, &m_examineItemManagerForm, &m_fatElementManagerForm, &m_foodElementManagerForm,
        &m_knowledgeManageForm, &m_medicalPatientForm, &m_medicalRecordForm, &m_menuManagerForm,
        &m_nutritionalAssessmentForm, &m_nutritionalAssessmentManagerForm, &m_patientKnowledgeForm,
        &m_recipeManagerForm};
    for (QPointer<QWidget> &m : m_modules)
        fields << &m;
    fields << &m_organizationMemberForm << &m_organizationDRIsForm << &m_organizationMenuManagerForm << &m_knowledgeForm;
    return fields;
}

// ---------------------------------------------------------------- login and home windows

void TLocalUIService::ShowLoginWindow(const QString &message)
{
    // A handler of the previous login that went on after the logout (its save message answered
    // by the logout) may have opened a window since: it goes too. That handler still runs in the
    // forms the logout left, below the window it opened, and a deletion from the window's loop
    // would free them under it: they go after the next login then. Otherwise nothing of the
    // previous login runs any more, and they go now.
    const bool handlerRunning = QApplication::activeModalWidget() != nullptr;
    closeModalDialogs();
    if (!handlerRunning)
        purgeRetired();
    if (auto *old = LoginWindow()) {
        old->CloseWindow();
        old->deleteLater();
    }
    QString text = message;
    if (!m_discarded.isEmpty()) {
        text += (text.isEmpty() ? QString() : QStringLiteral("；")) +
                QStringLiteral("注销时关闭了有未保存内容的窗口：%1").arg(m_discarded.join(QStringLiteral("、")));
        m_discarded.clear();
    }
    auto *login = new TdwLogin(text);
    m_login = login;
    if (!login->SkinLoaded()) {
        // Without its skin nobody can log in: the window has said why, and the program ends.
        if (AppController)
            AppController->Quit();
        return;
    }
    login->show();
    login->raise();
    login->activateWindow();
}

void TLocalUIService::ShowHomeWindow()
{
    // A login is done from the login window in the main loop: nothing of the previous login
    // runs any more, and forms it left that the login window kept can go now.
    purgeRetired();
    if (!m_home) {
        m_home = new TdwHome;
        // Where no window manager maximises windows, the screen's work area is the next best.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            m_home->setGeometry(screen->availableGeometry());
    }
    m_home->showNormal();
    m_home->showMaximized();
    m_home->raise();
    m_home->activateWindow();
    // While the operator chooses a module, the fonts, glyphs and styles its window will need are
    // made ready, and on a server the register's search its connection.
    TWarmUp::Start(m_home);
    if (Engine && Engine->Connection() && Engine->Connection()->DataService() && Rights::Has(smPatient, pvBrowse))
        TPatientSearch::OpenAhead(Engine->Connection()->DataService()->Settings());
}

void TLocalUIService::CloseHomeWindow()
{
    if (auto *home = HomeWindow()) {
        home->CloseWindow();
        home->deleteLater();
    }
    m_home = nullptr;
}

// ---------------------------------------------------------------- logout

void TLocalUIService::noteUnsaved(QWidget *form)
{
    // Only what the logout closes: a form the operator closed, or one inside a page the operator
    // closed, holds nothing any more (the page shows its record afresh when it opens again). A
    // window left for the home screen is not closed: it shows its forms as they were.
    auto *unsaved = dynamic_cast<TUnsavedInput *>(form);
    if (unsaved && form->isVisibleTo(form->window()) && unsaved->HasUnsavedInput()) {
        const QString caption = form->windowTitle();
        LogWarning(QStringLiteral("logout closes a form with unsaved input: %1").arg(QString::fromLatin1(form->metaObject()->className())));
        if (!m_discarded.contains(caption))
            m_discarded << caption;
    }
}

void TLocalUIService::closeModalDialogs()
{
    // Editors, pickers and message boxes opened over a module window: each ends its modal
    // loop, the topmost first, so that nothing stays usable after the logout.
    QList<QWidget *> kept;
    for (QPointer<QWidget> *field : logoutFields())
        kept << field->data();
    for (int guard = 0; guard < 64; ++guard) {
        QWidget *top = QApplication::activeModalWidget();
        if (!top || kept.contains(top))
            break;
        noteUnsaved(top);
        // Nobody is there to answer an editor's question whether to close with unsaved
        // changes: the dialog ends without asking (noteUnsaved has named it for the login).
        if (auto *dialog = qobject_cast<QDialog *>(top))
            dialog->QDialog::reject();
        else
            top->close();
        if (QApplication::activeModalWidget() == top)
            top->hide();
    }
}

void TLocalUIService::CloseEmbeddedForm(QPointer<QWidget> &field)
{
    QWidget *form = field.data();
    field = nullptr;
    if (!form)
        return;
    noteUnsaved(form);
    // A module window ends its modal loop here, and its close returns the application to the
    // home state.
    form->close();
    if (!form->isWindow())
        form->setParent(nullptr);
    retire(form);
}

void TLocalUIService::CloseAllEmbeddedForms()
{
    closeModalDialogs();
    for (QPointer<QWidget> *field : logoutFields())
        CloseEmbeddedForm(*field);
    // The free-standing article windows would otherwise stay open over the login window.
    const QList<QPointer<QWidget>> free = std::exchange(m_freeKnowledgeForms, {});
    for (const QPointer<QWidget> &form : free) {
        if (!form)
            continue;
        noteUnsaved(form);
        form->close();
        if (form)
            form->deleteLater();
    }
    // The statistics window stays for the next login, but not its reports and buttons.
    if (TfmModuleKvs *reports = ModuleWindow(TfmModuleKvs::kReport)) {
        for (QWidget *form : reports->findChildren<QWidget *>())
            noteUnsaved(form);
        reports->ForgetOperator();
    }
}

void TLocalUIService::retire(QWidget *form)
{
    form->hide();
    m_retired << QPointer<QWidget>(form);
}

void TLocalUIService::purgeRetired()
{
    for (const QPointer<QWidget> &w : std::as_const(m_retired)) {
        if (w)
            w->deleteLater();
    }
    m_retired.clear();
}

// ---------------------------------------------------------------- module windows

int TLocalUIService::showModule(int kind)
{
    TfmModuleKvs *window = ModuleWindow(kind);
    if (!window) {
        window = new TfmModuleKvs(nullptr, kind);
        if (kind == TfmModuleKvs::kReport)
            m_formCache.Add(QString::fromLatin1(kReportModuleKey), window);
        else
            m_modules[kind] = window;
        if (QScreen *screen = QGuiApplication::primaryScreen())
            window->setGeometry(screen->availableGeometry());
    }
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return window->exec();
}

int TLocalUIService::ShowMedicalPatientForm(TDataObjectRoot *patientManager)
{
    auto *window = qobject_cast<TfmMedicalPatient *>(m_medicalPatientForm.data());
    if (!window) {
        window = new TfmMedicalPatient(nullptr);
        window->EmbedInfoFormHook = [this](TPatientInfoManager *manager, QWidget *host, TEditorCallback callback,
                                           int row, QWidget *panel) {
            return qobject_cast<TfmMedicalPatientInfo *>(
                EmbedMedicalPatientInfoForm(manager, host, std::move(callback), row, panel));
        };
        window->ShowClinicHook = [this, window](TDataObjectRoot *manager, TPatientInfo *patient) {
            // The clinic view covers the whole patient window.
            EmbedNutritionalAssessmentManagerForm(manager, window, nullptr, patient);
        };
        m_medicalPatientForm = window;
        if (QScreen *screen = QGuiApplication::primaryScreen())
            window->setGeometry(screen->availableGeometry());
    }
    window->SetManager(dynamic_cast<TPatientInfoManager *>(patientManager));
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    const int result = window->exec();
    if (AppController)
        AppController->toState(asStateHome);
    return result;
}

int TLocalUIService::ShowRecipeModule()
{
    return showModule(TfmModuleKvs::kRecipe);
}

int TLocalUIService::ShowBriefnessMenuModule()
{
    return showModule(TfmModuleKvs::kBriefnessMenu);
}

int TLocalUIService::ShowBaseInfoModule()
{
    return showModule(TfmModuleKvs::kBaseInfo);
}

int TLocalUIService::ShowSystemModule()
{
    return showModule(TfmModuleKvs::kSystem);
}

int TLocalUIService::ShowKnowledgeModule()
{
    return showModule(TfmModuleKvs::kKnowledge);
}

int TLocalUIService::ShowOrganizationModule()
{
    return showModule(TfmModuleKvs::kOrganization);
}

int TLocalUIService::ShowReportModule()
{
    return showModule(TfmModuleKvs::kReport);
}

// ---------------------------------------------------------------- shell dialogs

void TLocalUIService::ShowAboutForm()
{
    TvxSystemSettings *settings = Engine ? Engine->Settings() : nullptr;
    AdminForms::ShowAboutForm(settings ? settings->GetText(QStringLiteral("COMPANY")) : QString(), QApplication::activeWindow());
}

void TLocalUIService::ShowSystemSettingForm()
{
    AdminForms::ShowSystemSettingForm(SystemUtilities->GetLocalService()->GetConfigFileShortName(), QApplication::activeWindow());
}

int TLocalUIService::ShowDataServerSetupForm()
{
    TLocalService *local = SystemUtilities->GetLocalService();
    TLocalDBConnection connection(local->GetConfigFileShortName());
    return ShowLocalDBSetupDialog(&connection, QApplication::activeWindow());
}

void TLocalUIService::ShowConnectionSetup()
{
    ShowConnectionSetupDialog(Engine ? Engine->Connection() : nullptr, QApplication::activeWindow());
}

bool ShowConnectionSetupDialog(TClientConnection *connection, QWidget *owner)
{
    if (!connection || ShowDataServiceSetupDialog(connection->DataService(), owner) != QDialog::Accepted)
        return false;
    Messages().Show(TMessageSink::Kind::Information, AppTitle(),
                    QStringLiteral("更改数据库连接参数后，需要重启客户端才能生效。\n\r请退出当前客户端并重新运行。"));
    return true;
}

void TLocalUIService::ShowChangePasswordForm(TUser *user)
{
    AdminForms::ChangePassword(user, QApplication::activeWindow());
}

bool TLocalUIService::OpenDocumentFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool TLocalUIService::OpenDocument(const QString &path)
{
    return TLocalService::OpenDocument(path, this);
}

QString TLocalUIService::InputTreeNodeName(const QString &defaultName)
{
    return TfmBaseInfoTree::InputTreeNodeName(defaultName, QApplication::activeWindow());
}

// ---------------------------------------------------------------- embedding

namespace {

//! A form just embedded: its own Close is the host's business, and it comes to the front.
QWidget *bringUp(QWidget *form)
{
    if (auto *close = form->findChild<QAbstractButton *>(QStringLiteral("btnClose")))
        close->hide();
    form->raise();
    form->show();
    return form;
}

} // namespace

QWidget *TLocalUIService::EmbedNewForm(QWidget *form, QWidget *hostForm, QWidget *panel)
{
    EmbedForm(form, hostForm, panel);
    return bringUp(form);
}

QWidget *TLocalUIService::EmbedEditorForm(QWidget *form, QWidget *hostForm, QWidget *panel, int rowIndex)
{
    EmbedEditor(form, hostForm, panel);
    bringUp(form);
    // A record shown from its list leaves the keyboard in the list, whose arrows go on showing.
    if (rowIndex < 0)
        FocusFirstEntry(form);
    return form;
}

// ---------------------------------------------------------------- patients and clinical assessment

QWidget *TLocalUIService::EmbedMedicalPatientInfoForm(TDataObjectRoot *manager, QWidget *hostForm, TEditorCallback callback,
                                                      int rowIndex, QWidget *panel)
{
    // A new form each call; the newest is kept and survives a logout.
    auto *form = new TfmMedicalPatientInfo(nullptr, manager, std::move(callback), rowIndex);
    form->TagInputHook = [this] { return ShowTagInputForm(); };
    m_medicalPatientInfoForm = EmbedNewForm(form, hostForm, panel);
    return m_medicalPatientInfoForm;
}

void TLocalUIService::EmbedMedicalRecordForm(TDataObjectRoot *manager, QWidget *hostForm, TEditorCallback callback,
                                             int rowIndex, QWidget *panel, TPatientInfo *patient)
{
    delete m_medicalRecordForm.data();
    m_medicalRecordForm =
        EmbedEditorForm(new TfmMedicalRecord(nullptr, manager, std::move(callback), rowIndex, patient), hostForm, panel, rowIndex);
}

void TLocalUIService::ShowSelectPatientForm(TPatientInfo *&patient)
{
    TfmSelectPatient picker;
    picker.SetPatient(patient);
    picker.LoadPatients();
    if (!patient || picker.exec() != QDialog::Accepted)
        patient = nullptr;
}

void TLocalUIService::ShowNutritionalAssessmentForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback,
                                                    TPatientInfo *patient)
{
    TfmNutritionalAssessment form(QApplication::activeWindow(), manager, std::move(callback), rowIndex, patient);
    form.exec();
}

void TLocalUIService::EmbedNutritionalAssessmentForm(TDataObjectRoot *manager, QWidget *hostForm, TEditorCallback callback,
                                                     int rowIndex, QWidget *panel, TPatientInfo *patient)
{
    delete m_nutritionalAssessmentForm.data();
    auto *form = new TfmNutritionalAssessment(nullptr, manager, std::move(callback), rowIndex, patient);
    if (auto *divider = form->findChild<QWidget *>(QStringLiteral("btnDivider")))
        divider->hide();
    m_nutritionalAssessmentForm = EmbedEditorForm(form, hostForm, panel, rowIndex);
}

QString TLocalUIService::EmbedNutritionalAssessmentManagerForm(TDataObjectRoot *manager, QWidget *hostForm, QWidget *panel,
                                                              TPatientInfo *patient)
{
    // A new view for every patient opened; the one before goes with its embedded editors.
    delete m_nutritionalAssessmentManagerForm.data();
    auto *view = new TfmNutritionalAssessmentManager(nullptr, {});
    // Its "返回" is the way back to the patient list: unlike other embedded forms it stays.
    EmbedForm(view, hostForm, panel);
    m_nutritionalAssessmentManagerForm = view;
    view->SetManager(manager);
    view->SetPatientInfo(patient);
    view->raise();
    view->show();
    // The view opens in its first list, not on 返回, where one Enter left the view.
    FocusIntoForm(view);
    return view->windowTitle();
}

void TLocalUIService::EmbedExamineItemForm(TDataObjectRoot *manager, QWidget *hostForm, TEditorCallback callback, int rowIndex,
                                           QWidget *panel)
{
    delete m_examineItemForm.data();
    auto *form = new TfmExamineItem(nullptr, manager, std::move(callback), rowIndex);
    // Embedded, the editor follows the list's row: it has no stepping of its own.
    for (const char *name : {"btnNext", "btnPre", "ToolButton5"})
        if (auto *w = form->findChild<QWidget *>(QLatin1String(name)))
            w->hide();
    m_examineItemForm = EmbedEditorForm(form, hostForm, panel, rowIndex);
}

QString TLocalUIService::EmbedExamineItemManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel)
{
    // The module window hands no manager: the service keeps the one the list shows.
    if (!manager) {
        if (!m_examineItemManager && Engine)
            m_examineItemManager = Engine->NewObject<TExamineItemManager>();
        manager = m_examineItemManager.get();
    }
    // The list has its rows before it shows: showing opens its current row in the editor.
    auto *form = qobject_cast<TfmExamineItemManager *>(m_examineItemManagerForm.data());
    if (!form) {
        form = new TfmExamineItemManager(nullptr);
        if (auto *separator = form->findChild<QWidget *>(QStringLiteral("step1")))
            separator->hide();
        form->SetManager(manager);
        m_examineItemManagerForm = EmbedNewForm(form, moduleWindow, panel);
    }
    form->SetManager(manager);
    form->raise();
    form->show();
    return form->windowTitle();
}

bool TLocalUIService::ShowNRS2002Form(TNRS2002 *answers)
{
    return answers && TfmNRS2002::Execute(QApplication::activeWindow(), *answers);
}

bool TLocalUIService::ShowMNA_SFForm(TMNA_SF *answers)
{
    return answers && TfmMNA_SF::Execute(QApplication::activeWindow(), *answers);
}

bool TLocalUIService::ShowMUSTForm(TMUST *answers)
{
    return answers && TfmMUST::Execute(QApplication::activeWindow(), *answers);
}

bool TLocalUIService::ShowPG_SGAForm(TPG_SGA *answers)
{
    return answers && TfmPG_SGA::Execute(QApplication::activeWindow(), *answers);
}

bool TLocalUIService::ShowMNAForm(double first, double second, double &score, QString &result)
{
    return TfmMNA::Execute(QApplication::activeWindow(), first, second, score, result);
}

QString TLocalUIService::ShowSGAForm()
{
    return TfmSGA::Execute(QApplication::activeWindow());
}

double TLocalUIService::ShowSelectCreatinineStandardForm(int sexIndex)
{
    return TfmSelectCreatinineStandard::Execute(QApplication::activeWindow(), sexIndex == kMaleSexIndex);
}

QString TLocalUIService::EmbedKnowledgeManageForm(QWidget *moduleWindow, QWidget *panel)
{
    if (!m_knowledgeManageForm)
        m_knowledgeManageForm = EmbedNewForm(new TfmKnowledgeManage(nullptr), moduleWindow, panel);
    m_knowledgeManageForm->raise();
    m_knowledgeManageForm->show();
    return m_knowledgeManageForm->windowTitle();
}

QWidget *TLocalUIService::EmbedKnowledgeForm(QWidget *hostForm, QWidget *panel, TEditorCallback callback, QString &caption)
{
    if (!m_knowledgeForm) {
        TfmKnowledge::TSavedCallback saved;
        if (callback)
            saved = [callback](TKnowledge *article) {
                int row = -1;
                callback(article, row);
            };
        m_knowledgeForm = EmbedNewForm(new TfmKnowledge(nullptr, std::move(saved)), hostForm, panel);
    }
    m_knowledgeForm->raise();
    m_knowledgeForm->show();
    caption = m_knowledgeForm->windowTitle();
    return m_knowledgeForm;
}

QWidget *TLocalUIService::ShowKnowledgeForm(int articleKey)
{
    // Free-standing, not modal; asked from a modal window (the patient register), it belongs to
    // that window, so that it opens in front of it and takes the operator's input at once.
    auto made = std::make_unique<TfmKnowledge>(QApplication::activeModalWidget());
    made->ShowKnowledge(articleKey);
    TfmKnowledge *form = made.release();
    // Closed by the operator, the window goes; its opener's pointer to it becomes null.
    form->setAttribute(Qt::WA_DeleteOnClose);
    m_freeKnowledgeForms.removeAll(nullptr);
    m_freeKnowledgeForms << QPointer<QWidget>(form);
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}

void TLocalUIService::ShowSelectKnowledgeForm(TKnowledge *&knowledge)
{
    TfmSelectKnowledge picker;
    picker.SetKnowledge(knowledge);
    if (!knowledge || picker.exec() != QDialog::Accepted)
        knowledge = nullptr;
}

void TLocalUIService::EmbedPatientKnowledgeForm(TDataObjectRoot *patientKnowledge, QWidget *hostForm, QWidget *panel)
{
    auto *handOut = dynamic_cast<TPatientKnowledge *>(patientKnowledge);
    auto *form = qobject_cast<TfmPatientKnowledge *>(m_patientKnowledgeForm.data());
    if (!form) {
        form = new TfmPatientKnowledge(nullptr, handOut);
        m_patientKnowledgeForm = form;
    } else {
        form->SetPatientKnowledge(handOut);
    }
    EmbedEditor(form, hostForm, panel);
    bringUp(form);
}

QString TLocalUIService::ShowTagInputForm()
{
    TfmTagInput dialog;
    return dialog.exec() == QDialog::Accepted ? dialog.TagText() : QString();
}

void TLocalUIService::ShowTagManageForm()
{
    TfmTagManage dialog;
    dialog.exec();
}

// ---------------------------------------------------------------- food composition, DRIs and recipes

namespace {

//! Embedded, kept: the list form is made on the first call and embedded then; every call hands it
//! the manager (the form owns one it is given to keep, and borrows a shared one) and brings it up.
template <typename TForm>
QString embedListForm(QPointer<QWidget> &field, TDataObjectRoot *manager, bool formOwnsManager, QWidget *moduleWindow,
                      QWidget *panel)
{
    std::unique_ptr<TDataObjectRoot> owned(formOwnsManager ? manager : nullptr);
    auto *form = qobject_cast<TForm *>(field.data());
    if (!form) {
        form = new TForm(nullptr);
        field = TLocalUIService::EmbedNewForm(form, moduleWindow, panel);
    }
    if (formOwnsManager)
        form->TakeManager(std::move(owned));
    else
        form->SetManager(manager);
    form->raise();
    form->show();
    return form->windowTitle();
}

} // namespace

QString TLocalUIService::EmbedFoodElementManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel)
{
    return embedListForm<TfmFoodElementManager>(m_foodElementManagerForm, manager, true, moduleWindow, panel);
}

QString TLocalUIService::EmbedAminoElementManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel)
{
    return embedListForm<TfmAminoElementManager>(m_aminoElementManagerForm, manager, true, moduleWindow, panel);
}

QString TLocalUIService::EmbedFatElementManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel)
{
    return embedListForm<TfmFatElementManager>(m_fatElementManagerForm, manager, true, moduleWindow, panel);
}

QString TLocalUIService::EmbedDRIsManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel)
{
    return embedListForm<TfmDRIsManager>(m_drisManagerForm, manager, false, moduleWindow, panel);
}

void TLocalUIService::ShowSelectFoodForm(TFoodElement *food)
{
    // Kept for the whole run, across logouts: the food list is read once and again only after
    // the food table changed.
    auto *picker = m_formCache.GetForm<TfmSelectFood>(QStringLiteral("TfmSelectFood"));
    if (!picker) {
        picker = new TfmSelectFood(nullptr);
        m_formCache.AddForm(picker);
    }
    picker->SetFoodElement(food);
    picker->exec();
    picker->SetFoodElement(nullptr);
}

void TLocalUIService::ShowRecipeForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback)
{
    TfmRecipe form(QApplication::activeWindow(), manager, std::move(callback), rowIndex);
    form.exec();
}

// ---------------------------------------------------------------- menus and diet evaluation

QString TLocalUIService::EmbedRecipeManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel)
{
    return embedListForm<TfmRecipeManager>(m_recipeManagerForm, manager, true, moduleWindow, panel);
}

QString TLocalUIService::EmbedMenuManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel)
{
    return embedListForm<TfmMenuManager>(m_menuManagerForm, manager, true, moduleWindow, panel);
}

QString TLocalUIService::EmbedBriefnessMenuManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel)
{
    return embedListForm<TfmBriefnessMenuManager>(m_briefnessMenuManagerForm, manager, true, moduleWindow, panel);
}

QString TLocalUIService::EmbedOrganizationMenuManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel)
{
    return embedListForm<TfmOrganizationMenuManager>(m_organizationMenuManagerForm, manager, true, moduleWindow, panel);
}

QString TLocalUIService::EmbedOrganizationMemberForm(QWidget *moduleWindow, QWidget *panel)
{
    // Kept until logout: the member groups in memory stay as the operator left them.
    if (!m_organizationMemberForm)
        m_organizationMemberForm = EmbedNewForm(new TfmOrganizationMember(nullptr), moduleWindow, panel);
    m_organizationMemberForm->raise();
    m_organizationMemberForm->show();
    return m_organizationMemberForm->windowTitle();
}

QString TLocalUIService::EmbedOrganizationDRIsForm(QWidget *moduleWindow, QWidget *panel)
{
    TDRIsManager *dris = SystemUtilities ? SystemUtilities->GetLocalService()->GetDRIsManager() : nullptr;
    auto *form = qobject_cast<TfmOrganizationDRIs *>(m_organizationDRIsForm.data());
    if (!form) {
        form = new TfmOrganizationDRIs(nullptr, dris);
        m_organizationDRIsForm = EmbedNewForm(form, moduleWindow, panel);
    } else {
        // The members may have been saved since: the group row as it is stored now.
        form->SetManager(dris);
        form->LoadGroupDRIs();
    }
    form->raise();
    form->show();
    return form->windowTitle();
}

void TLocalUIService::Embed24hDietaryRecallForm(TDataObjectRoot *manager, QWidget *hostForm, TEditorCallback callback,
                                                int rowIndex, QWidget *panel, TPatientInfo *patient)
{
    delete m_24hDietaryRecallForm.data();
    m_24hDietaryRecallForm =
        EmbedEditorForm(new Tfm24hDietaryRecall(nullptr, manager, std::move(callback), rowIndex, patient), hostForm, panel,
                        rowIndex);
}

void TLocalUIService::Show24hDietaryRecallForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback,
                                               TPatientInfo *patient)
{
    Tfm24hDietaryRecall form(QApplication::activeWindow(), manager, std::move(callback), rowIndex, patient);
    form.exec();
}

void TLocalUIService::Show24hDietaryRecallItemForm(TDataObjectRoot *item, int rowIndex, TEditorCallback callback)
{
    Tfm24hDietaryRecallItem form(QApplication::activeWindow(), item, std::move(callback), rowIndex);
    form.exec();
}

void TLocalUIService::ShowMenuForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback)
{
    TfmMenu form(QApplication::activeWindow(), manager, std::move(callback), rowIndex);
    form.exec();
}

void TLocalUIService::ShowBriefnessMenuForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback)
{
    TfmBriefnessMenu form(QApplication::activeWindow(), manager, std::move(callback), rowIndex);
    form.exec();
}

void TLocalUIService::ShowOrganizationMenuForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback)
{
    TfmOrganizationMenu form(QApplication::activeWindow(), manager, std::move(callback), rowIndex);
    form.exec();
}

void TLocalUIService::ShowOrgannizationMemberItemForm(TDataObjectRoot *member, int rowIndex, TEditorCallback callback)
{
    TfmOrgannizationMemberItem form(QApplication::activeWindow(), member, std::move(callback), rowIndex);
    form.exec();
}

void TLocalUIService::ShowBriefnessMenuPatientForm(int menuAssessmentKey, int patientKey, TEditorCallback callback,
                                                   int rowIndex)
{
    TfmBriefnessMenu_patient form(QApplication::activeWindow(), rowIndex, std::move(callback), patientKey, menuAssessmentKey);
    form.exec();
}

void TLocalUIService::ShowSelectBriefnessMenuForm(TDataObjectRoot *menu, int patientKey)
{
    TfmSelectBriefnessMenu picker(QApplication::activeWindow(), patientKey, dynamic_cast<TBriefnessMenu *>(menu));
    picker.exec();
}

void TLocalUIService::ShowSelectRecipeForm(TDataObjectRoot *recipe)
{
    TfmSelectRecipe picker(QApplication::activeWindow());
    picker.SetRecipe(dynamic_cast<TRecipe *>(recipe));
    picker.LoadRecipes();
    picker.exec();
}

double TLocalUIService::ShowRecipePrintSetupForm(double portions)
{
    TfmRecipePrintSetup dialog(QApplication::activeWindow());
    dialog.SetPortions(portions);
    dialog.exec();
    return dialog.PrintPortions();
}
