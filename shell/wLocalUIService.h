#pragma once

#include "uTShellWindows.h"
#include "wBaseForm.h"
#include "wFormCacheManager.h"
#include "wNotAvailable.h"
#include "wUIServicesObject.h"
#include "wWindowFit.h"

#include <QPointer>
#include <QStringList>
#include <array>
#include <memory>

class QLabel;
class TdwHome;
class TdwLogin;
class TfmModuleKvs;
class TExamineItemManager;

//! The window service: opens the login and home windows, the module windows and every form of
//! the shell and of the clinical, food and menu subsystems; decides for each form whether it
//! is modal and freed, embedded and kept, embedded anew, or cached for the whole run; and
//! closes what it keeps when the operator logs out.
class TLocalUIService : public TUIServicesObject, public TShellWindows
{
public:
    //! The six module windows kept until logout; the seventh (statistics) lives in the cache.
    static constexpr int kKeptModuleKinds = 6;
    static constexpr const char *kReportModuleKey = "ModuleReport";

    TLocalUIService();
    ~TLocalUIService() override;
    TLocalUIService(const TLocalUIService &) = delete;
    TLocalUIService &operator=(const TLocalUIService &) = delete;

    //! The service the locator keeps, or nullptr.
    static TLocalUIService *Instance();

    // The application's top-level windows.
    void ShowLoginWindow(const QString &message) override;
    void ShowHomeWindow() override;
    void CloseHomeWindow() override;
    void CloseAllEmbeddedForms() override;
    int ShowMedicalPatientForm(TDataObjectRoot *patientManager) override;
    int ShowRecipeModule() override;
    int ShowBriefnessMenuModule() override;
    int ShowBaseInfoModule() override;
    int ShowSystemModule() override;
    int ShowKnowledgeModule() override;
    int ShowOrganizationModule() override;
    int ShowReportModule() override;
    void ShowChangePasswordForm(TUser *user) override;
    bool OpenDocumentFile(const QString &path) override;

    // The shell's dialogs.
    void ShowAboutForm();
    void ShowSystemSettingForm();
    //! The local import database's settings; the dialog's result.
    int ShowDataServerSetupForm();
    //! The program's own connection settings; after OK the operator is told to restart.
    void ShowConnectionSetup();
    //! Closes the form the field holds, takes it out of its panel and forgets it.
    void CloseEmbeddedForm(QPointer<QWidget> &field);
    QString InputTreeNodeName(const QString &defaultName) override;
    bool OpenDocument(const QString &path) override;

    // Patients and clinical assessment.
    QWidget *EmbedMedicalPatientInfoForm(TDataObjectRoot *manager, QWidget *hostForm, TEditorCallback callback, int rowIndex,
                                         QWidget *panel) override;
    void EmbedMedicalRecordForm(TDataObjectRoot *manager, QWidget *hostForm, TEditorCallback callback, int rowIndex,
                                QWidget *panel, TPatientInfo *patient) override;
    void ShowSelectPatientForm(TPatientInfo *&patient) override;
    void ShowNutritionalAssessmentForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback,
                                       TPatientInfo *patient) override;
    void EmbedNutritionalAssessmentForm(TDataObjectRoot *manager, QWidget *hostForm, TEditorCallback callback, int rowIndex,
                                        QWidget *panel, TPatientInfo *patient) override;
    QString EmbedNutritionalAssessmentManagerForm(TDataObjectRoot *manager, QWidget *hostForm, QWidget *panel,
                                                  TPatientInfo *patient) override;
    void EmbedExamineItemForm(TDataObjectRoot *manager, QWidget *hostForm, TEditorCallback callback, int rowIndex,
                              QWidget *panel) override;
    QString EmbedExamineItemManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) override;
    bool ShowNRS2002Form(TNRS2002 *answers) override;
    bool ShowMNA_SFForm(TMNA_SF *answers) override;
    bool ShowMUSTForm(TMUST *answers) override;
    bool ShowPG_SGAForm(TPG_SGA *answers) override;
    bool ShowMNAForm(double first, double second, double &score, QString &result) override;
    QString ShowSGAForm() override;
    double ShowSelectCreatinineStandardForm(int sexIndex) override;
    QString EmbedKnowledgeManageForm(QWidget *moduleWindow, QWidget *panel) override;
    QWidget *EmbedKnowledgeForm(QWidget *hostForm, QWidget *panel, TEditorCallback callback, QString &caption) override;
    QWidget *ShowKnowledgeForm(int articleKey) override;
    void ShowSelectKnowledgeForm(TKnowledge *&knowledge) override;
    void EmbedPatientKnowledgeForm(TDataObjectRoot *patientKnowledge, QWidget *hostForm, QWidget *panel) override;
    QString ShowTagInputForm() override;
    void ShowTagManageForm() override;

    // Food composition, DRIs and recipes.
    QString EmbedFoodElementManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) override;
    QString EmbedAminoElementManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) override;
    QString EmbedFatElementManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) override;
    QString EmbedDRIsManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) override;
    void ShowSelectFoodForm(TFoodElement *food) override;
    void ShowRecipeForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback) override;

    // Menus and diet evaluation.
    QString EmbedRecipeManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) override;
    QString EmbedMenuManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) override;
    QString EmbedBriefnessMenuManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) override;
    QString EmbedOrganizationMenuManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) override;
    QString EmbedOrganizationMemberForm(QWidget *moduleWindow, QWidget *panel) override;
    QString EmbedOrganizationDRIsForm(QWidget *moduleWindow, QWidget *panel) override;
    void Embed24hDietaryRecallForm(TDataObjectRoot *manager, QWidget *hostForm, TEditorCallback callback, int rowIndex,
                                   QWidget *panel, TPatientInfo *patient) override;
    void Show24hDietaryRecallForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback,
                                  TPatientInfo *patient) override;
    void Show24hDietaryRecallItemForm(TDataObjectRoot *item, int rowIndex, TEditorCallback callback) override;
    void ShowMenuForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback) override;
    void ShowBriefnessMenuForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback) override;
    void ShowOrganizationMenuForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback) override;
    void ShowOrgannizationMemberItemForm(TDataObjectRoot *member, int rowIndex, TEditorCallback callback) override;
    void ShowBriefnessMenuPatientForm(int menuAssessmentKey, int patientKey, TEditorCallback callback, int rowIndex) override;
    void ShowSelectBriefnessMenuForm(TDataObjectRoot *menu, int patientKey) override;
    void ShowSelectRecipeForm(TDataObjectRoot *recipe) override;
    double ShowRecipePrintSetupForm(double portions) override;

    TdwLogin *LoginWindow() const;
    TdwHome *HomeWindow() const;
    //! The kept module window of kind 0 to 5, or the cached one of kind 6; nullptr when none.
    TfmModuleKvs *ModuleWindow(int kind) const;
    TFormCacheManager &FormCache() { return m_formCache; }
    //! The functions whose unsaved input the last logout closed (shown by the next login window).
    QStringList DiscardedInput() const { return m_discarded; }

    //! Embeds a new form in the panel (or the host), hides its own Close button and brings it
    //! to the front; returns it.
    static QWidget *EmbedNewForm(QWidget *form, QWidget *hostForm, QWidget *panel);
    //! EmbedNewForm for the editor of a record (rowIndex -1: a new one, typed next: the editor
    //! takes the keyboard in its first entry).
    static QWidget *EmbedEditorForm(QWidget *form, QWidget *hostForm, QWidget *panel, int rowIndex);

private:
    //! The forms that a logout closes: every field but the patient record form, the login and
    //! home windows and the cache.
    QList<QPointer<QWidget> *> logoutFields();
    int showModule(int kind);
    void retire(QWidget *form);
    void purgeRetired();
    void noteUnsaved(QWidget *form);
    void closeModalDialogs();

    // The kept forms, each at most once between a login and the next logout.
    QPointer<QWidget> m_aminoElementManagerForm;
    QPointer<QWidget> m_briefnessMenuManagerForm;
    QPointer<QWidget> m_24hDietaryRecallForm;
    QPointer<QWidget> m_drisManagerForm;
    QPointer<QWidget> m_examineItemForm;
    QPointer<QWidget> m_examineItemManagerForm;
    QPointer<QWidget> m_fatElementManagerForm;
    QPointer<QWidget> m_foodElementManagerForm;
    QPointer<QWidget> m_knowledgeManageForm;
    QPointer<QWidget> m_medicalPatientForm;
    QPointer<QWidget> m_medicalPatientInfoForm;
    QPointer<QWidget> m_medicalRecordForm;
    QPointer<QWidget> m_menuManagerForm;
    QPointer<QWidget> m_nutritionalAssessmentForm;
    QPointer<QWidget> m_nutritionalAssessmentManagerForm;
    QPointer<QWidget> m_patientKnowledgeForm;
    QPointer<QWidget> m_recipeManagerForm;
    QPointer<QWidget> m_login;
    QPointer<QWidget> m_home;
    std::array<QPointer<QWidget>, kKeptModuleKinds> m_modules;
    QPointer<QWidget> m_organizationMemberForm;
    QPointer<QWidget> m_organizationDRIsForm;
    QPointer<QWidget> m_organizationMenuManagerForm;
    QPointer<QWidget> m_knowledgeForm;
    TFormCacheManager m_formCache;
    //! Every window the program shows fits its screen.
    TWindowFit m_windowFit;
    //! The evaluation items the list form shows when the module window hands none.
    std::unique_ptr<TExamineItemManager> m_examineItemManager;

    //! The free-standing article windows, owned by whoever asked for them; closed at logout.
    QList<QPointer<QWidget>> m_freeKnowledgeForms;
    QList<QPointer<QWidget>> m_retired;
    QStringList m_discarded;
};

class TClientConnection;
//! The connection settings of the program's configuration (the login window's and the first
//! administrator's 数据库连接设置); after OK the operator is told to start the program again.
//! True after OK.
bool ShowConnectionSetupDialog(TClientConnection *connection, QWidget *owner);
