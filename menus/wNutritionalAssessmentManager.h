#pragma once

#include "wBaseForm.h"

#include <functional>
#include <memory>

namespace Ui {
class TfmNutritionalAssessmentManager;
}
class QDateTime;
class QLabel;
class QSplitter;
class QTabWidget;
class QToolButton;
class T24hDietaryRecallManager;
class TMenuAssessmentManager;
class TMedicalRecordManager;
class TNutritionalAssessmentManager;
class TPatientKnowledge;
class TPatientKnowledgeManager;
class TvxStringGrid;

//! The nutrition clinic of one patient, over the patient window: the patient's assessment sheets,
//! visit records and the knowledge articles handed out as dietary guidance, each list with its
//! editor or viewer, and the tabs of the 24-hour recalls and the customised menus. Every list is
//! the patient's by key.
class TfmNutritionalAssessmentManager : public TBaseForm
{
    Q_OBJECT

public:
    //! The width of the screen the clinic is shown on; a screen at most 800 pixels wide opens
    //! the sheet editor modal on a double click instead of embedded on a click.
    static std::function<int()> ScreenWidthHook;
    static constexpr int kNarrowScreen = 800;
    //! The width of the recall list's side page folded to its tab.
    static constexpr int kRecallListFolded = 28;

    //! The window service passes a spare callback value, which the view keeps unused.
    explicit TfmNutritionalAssessmentManager(QWidget *owner = nullptr, TEditorCallback spare = {});
    ~TfmNutritionalAssessmentManager() override;

    //! The sheets' manager (the caller keeps it); a new one reloads the sheet list.
    void SetManager(TDataObjectRoot *manager);
    //! Closes the embedded editors and shows the patient's lists; no patient empties them and
    //! disables the add buttons.
    void SetPatientInfo(TPatientInfo *patient);
    TPatientInfo *PatientInfo() const { return m_patient; }

    void InitForm() override;
    //! New sheets and visit records follow the add right of the nutrition clinic, a new customised
    //! menu its special right.
    void ApplyRights() override;

    //! The sheet editor's callback: adds or refreshes the row of a saved sheet (writing a new
    //! row's index back) or removes the row of a deleted one.
    void AssessmentSaved(TDataObjectRoot *record, int &rowIndex);
    //! The same for the visit-record editor.
    void MedicalRecordSaved(TDataObjectRoot *record, int &rowIndex);
    //! The same for the 24-hour recall editor: the row shows the recalled day.
    void RecallSaved(TDataObjectRoot *record, int &rowIndex);
    //! The same for the customised menu editor: the row shows the menu's type and name, its
    //! dietitian and date.
    void MenuAssessmentSaved(TDataObjectRoot *record, int &rowIndex);
    //! "添加定制食谱(&M)": a new customised one-day menu for the patient; the list is read again after.
    void btnMenuWizardClick();
    //! "查看定制食谱(&M)" and a double click on the menu list: opens the customised menu of the row
    //! (a nutrition menu's assessment has none: the operator is told so).
    void doShowMenu();

    void btnCloseClick();
    void btnNewClick();
    void grdNAClick();
    void grdNADblClick();
    //! A new recall of the patient, dated yesterday.
    void btnDietaryRecallAddClick();
    void grdSSHGClick();
    void grdSSHGDblClick();
    void btnNewMedicalRecordClick();
    void grdMedicalRecordClick();
    //! Hands an article chosen in the picker out to the patient, lists it and shows it.
    void btnAddKnowledgeClick();
    //! Deletes the current hand-out after the question, with the clinic's delete right.
    void btnDelKnowledgeClick();
    void grdKnowledgeClick();

    //! The panel of the dietary guidance tab that shows the hand-out of the list's current row.
    QWidget *KnowledgePage() const;

private:
    static bool narrowScreen();
    bool loadSheets();
    bool loadMedicalRecords();
    bool loadKnowledge();
    //! Opens the patient's rows of a list into its grid; a list that cannot be read is said and
    //! leaves the grid empty (false).
    template <typename TList>
    bool loadPatientList(TvxStringGrid *grid, TList *list, const QString &action);
    bool loadRecalls();
    void buildRecallTab();
    //! The recall list's tab folds the side page to its tab, or unfolds it to the width it had.
    void toggleRecallList(QSplitter *split);
    void buildMenuTab();
    bool loadMenuAssessments();
    void showMenuAssessment(int row, const QString &typeName, const QString &menuName, const QString &creator,
                            const QDateTime &created, int key, int menuType, int menuKey, int drisKey);
    //! Opens the recall of the grid row: modal or embedded as asked.
    void openRecall(int row, bool modal);
    //! Opens the sheet of the grid row: modal or embedded as asked.
    void openSheet(int row, bool modal);
    void openMedicalRecord(int row);
    //! Reads the hand-out of the grid row into the view's record and shows it in the viewer.
    void openKnowledge(int row);
    void showNotice(QWidget *container, const QString &function);

    std::unique_ptr<Ui::TfmNutritionalAssessmentManager> ui;
    TEditorCallback m_spare;
    TPatientInfo *m_patient = nullptr;
    TNutritionalAssessmentManager *m_manager = nullptr;
    std::unique_ptr<TMedicalRecordManager> m_medicalRecordManager;
    std::unique_ptr<T24hDietaryRecallManager> m_recallManager;
    QToolButton *btnDietaryRecallAdd = nullptr;
    QLabel *lblDietaryRecallTip = nullptr;
    TvxStringGrid *grdSSHG = nullptr;
    QToolButton *btnMenuAdd = nullptr;
    QToolButton *btnMenuView = nullptr;
    TvxStringGrid *grdMenu = nullptr;
    std::unique_ptr<TMenuAssessmentManager> m_menuAssessmentManager;
    QWidget *pnlSSHG = nullptr;
    QTabWidget *pgcSSHG = nullptr;
    //! The width the recall list had when last folded, the same for every clinic view.
    static int s_recallListWidth;
    std::unique_ptr<TPatientKnowledgeManager> m_knowledgeManager;
    //! The hand-out the viewer shows, read again for every row shown.
    std::unique_ptr<TPatientKnowledge> m_knowledge;
};
