#pragma once

#include "wBaseForm.h"

#include <QString>
#include <QStringList>

class QWidget;
class TDataObjectRoot;
class TPatientInfo;
class TNRS2002;
class TMNA_SF;
class TMUST;
class TPG_SGA;
class TFoodElement;
class TKnowledge;
class TqrCustomTagBox;

//! A form that can hold input the operator has not saved yet. When the window service closes
//! forms at a logout it asks them, so that discarded input is reported instead of lost silently.
class TUnsavedInput
{
public:
    virtual ~TUnsavedInput() = default;
    virtual bool HasUnsavedInput() const = 0;
};

//! The window service as every subsystem's forms reach it: the one place where forms are
//! opened, embedded in a module window's panel, kept and closed, and through which message
//! boxes are shown. The shell installs the service at start-up; lower layers only see this
//! interface. Managers and records travel as their data-object base; the forms cast them.
class TUIServicesObject
{
public:
    virtual ~TUIServicesObject() = default;

    //! Places the form borderless at the top left of the panel (or of the host form when there is
    //! no panel) at the panel's size; a main menu of the host is swapped for the form's.
    static void EmbedForm(QWidget *form, QWidget *hostForm, QWidget *panel);
    //! EmbedForm for an editor the host opens in its panel when the operator asks for one (a
    //! record beside its list, a report in its tab): Esc in it is its own close, with the question
    //! that close asks, and the host stays with every other editor's input (TBaseForm).
    static void EmbedEditor(QWidget *form, QWidget *hostForm, QWidget *panel);
    //! True for a form embedded by EmbedEditor.
    static bool IsLaidEditor(const QWidget *form);
    //! Closes every form embedded in the panel, the last one first, each by its own close and the
    //! question that asks. A form that refuses (the question answered 否) stays open with those
    //! below it, and the answer is false: the caller's own close stops there.
    static bool CloseDockedForms(QWidget *panel);
    //! Every form embedded in the control takes the control's size.
    static void FitChildForms(QWidget *control);
    //! From now on the forms embedded in the panel take its size whenever it is resized.
    static void KeepChildFormsFitted(QWidget *panel);

    // Message boxes, captioned with the window title.
    void ShowInfoMessage(const QString &text);
    //! "%1", "%2", ... of the format filled with the arguments in order.
    void ShowInfoMessageFmt(const QString &format, const QStringList &args);
    void ShowWarningMessage(const QString &text);
    void ShowErrorMessage(const QString &text);
    //! A question with Yes and No (and Cancel); answers TMessageSink::Yes, No or Cancel. byDefault
    //! is the answer Enter gives at once (No where Yes deletes).
    int AskQuestion(const QString &text, bool withCancel = false, TMessageSink::Answer byDefault = TMessageSink::Yes);

    //! The base data's node-name dialog: the trimmed name after OK, empty otherwise.
    virtual QString InputTreeNodeName(const QString &defaultName) = 0;
    //! Hands a file to the desktop's viewer for its type, only when it is a regular file and
    //! neither a program nor a desktop entry; false (the operator told why) otherwise.
    virtual bool OpenDocument(const QString &path) = 0;

    // Patients and clinical assessment.
    virtual QWidget *EmbedMedicalPatientInfoForm(TDataObjectRoot *manager, QWidget *hostForm, TEditorCallback callback,
                                                 int rowIndex, QWidget *panel) = 0;
    virtual void EmbedMedicalRecordForm(TDataObjectRoot *manager, QWidget *hostForm, TEditorCallback callback, int rowIndex,
                                        QWidget *panel, TPatientInfo *patient) = 0;
    //! The patient picker; patient is set to nullptr unless the picker ends with OK.
    virtual void ShowSelectPatientForm(TPatientInfo *&patient) = 0;
    virtual void ShowNutritionalAssessmentForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback,
                                               TPatientInfo *patient) = 0;
    virtual void EmbedNutritionalAssessmentForm(TDataObjectRoot *manager, QWidget *hostForm, TEditorCallback callback,
                                                int rowIndex, QWidget *panel, TPatientInfo *patient) = 0;
    virtual QString EmbedNutritionalAssessmentManagerForm(TDataObjectRoot *manager, QWidget *hostForm, QWidget *panel,
                                                          TPatientInfo *patient) = 0;
    virtual void EmbedExamineItemForm(TDataObjectRoot *manager, QWidget *hostForm, TEditorCallback callback, int rowIndex,
                                      QWidget *panel) = 0;
    virtual QString EmbedExamineItemManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) = 0;
    virtual bool ShowNRS2002Form(TNRS2002 *answers) = 0;
    virtual bool ShowMNA_SFForm(TMNA_SF *answers) = 0;
    virtual bool ShowMUSTForm(TMUST *answers) = 0;
    virtual bool ShowPG_SGAForm(TPG_SGA *answers) = 0;
    //! On OK true, with the score and the result text of the form.
    virtual bool ShowMNAForm(double first, double second, double &score, QString &result) = 0;
    //! The result text on OK, else empty.
    virtual QString ShowSGAForm() = 0;
    //! The sex index of the creatinine standard picker for a male patient; any other is female.
    static constexpr int kMaleSexIndex = 1;
    //! The chosen standard value; -1 when cancelled or when the row has no value.
    virtual double ShowSelectCreatinineStandardForm(int sexIndex) = 0;
    virtual QString EmbedKnowledgeManageForm(QWidget *moduleWindow, QWidget *panel) = 0;
    virtual QWidget *EmbedKnowledgeForm(QWidget *hostForm, QWidget *panel, TEditorCallback callback, QString &caption) = 0;
    //! A free-standing article window owned by the caller.
    virtual QWidget *ShowKnowledgeForm(int articleKey) = 0;
    //! The article picker; knowledge is set to nullptr unless the picker ends with OK.
    virtual void ShowSelectKnowledgeForm(TKnowledge *&knowledge) = 0;
    virtual void EmbedPatientKnowledgeForm(TDataObjectRoot *patientKnowledge, QWidget *hostForm, QWidget *panel) = 0;
    //! The entered tag on OK, else empty.
    virtual QString ShowTagInputForm() = 0;
    virtual void ShowTagManageForm() = 0;
    //! Makes the box's add button flat with the hint "添加标签".
    static void SetupTagBox(TqrCustomTagBox *tagBox);

    // Food composition, DRIs and recipes. The three food table forms take over the manager they
    // are handed and free it once another replaces it; the DRIs form is handed the shared manager,
    // which stays its giver's.
    virtual QString EmbedFoodElementManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) = 0;
    virtual QString EmbedAminoElementManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) = 0;
    virtual QString EmbedFatElementManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) = 0;
    virtual QString EmbedDRIsManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) = 0;
    //! The food picker (kept for the whole run); a choice fills the food.
    virtual void ShowSelectFoodForm(TFoodElement *food) = 0;
    virtual void ShowRecipeForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback) = 0;

    // Menus and diet evaluation.
    virtual QString EmbedRecipeManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) = 0;
    virtual QString EmbedMenuManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) = 0;
    virtual QString EmbedBriefnessMenuManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) = 0;
    virtual QString EmbedOrganizationMenuManagerForm(TDataObjectRoot *manager, QWidget *moduleWindow, QWidget *panel) = 0;
    virtual QString EmbedOrganizationMemberForm(QWidget *moduleWindow, QWidget *panel) = 0;
    virtual QString EmbedOrganizationDRIsForm(QWidget *moduleWindow, QWidget *panel) = 0;
    virtual void Embed24hDietaryRecallForm(TDataObjectRoot *manager, QWidget *hostForm, TEditorCallback callback, int rowIndex,
                                           QWidget *panel, TPatientInfo *patient) = 0;
    virtual void Show24hDietaryRecallForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback,
                                          TPatientInfo *patient) = 0;
    virtual void Show24hDietaryRecallItemForm(TDataObjectRoot *item, int rowIndex, TEditorCallback callback) = 0;
    virtual void ShowMenuForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback) = 0;
    virtual void ShowBriefnessMenuForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback) = 0;
    virtual void ShowOrganizationMenuForm(TDataObjectRoot *manager, int rowIndex, TEditorCallback callback) = 0;
    virtual void ShowOrgannizationMemberItemForm(TDataObjectRoot *member, int rowIndex, TEditorCallback callback) = 0;
    //! menuAssessmentKey -1 makes a new customised menu for the patient.
    virtual void ShowBriefnessMenuPatientForm(int menuAssessmentKey, int patientKey, TEditorCallback callback, int rowIndex) = 0;
    virtual void ShowSelectBriefnessMenuForm(TDataObjectRoot *menu, int patientKey) = 0;
    virtual void ShowSelectRecipeForm(TDataObjectRoot *recipe) = 0;
    //! The print count on OK, -1 otherwise.
    virtual double ShowRecipePrintSetupForm(double portions) = 0;
};

//! The installed window service, or nullptr (command-line runs, core tests).
TUIServicesObject *LocalUIService();
void SetLocalUIService(TUIServicesObject *service);
