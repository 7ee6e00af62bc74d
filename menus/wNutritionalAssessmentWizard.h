#pragma once

#include "uTMenuAssessmentRun.h"
#include "wWizardForm.h"

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TfmNutritionalAssessmentWizard;
}
class QAbstractBarSeries;
class QBarSet;
class QChart;
class QChartView;
class TDRIs;
class TMenu;
class TPatientInfo;
class TPatientInfoManager;
class TvxContainerObject;
class TvxStringGrid;
class Tdb_BriefnessMenu;
class TvxComboBox_Query;
class TvxStringGrid;

//! "营养评价向导": compares one menu with one DRIs standard row nutrient by nutrient. Six pages
//! (welcome, patient, menu, standard, standard setup, result); Next skips the pages whose answer
//! the caller gave. The result is a coloured table and a bar chart of the 27 nutrients; Save
//! assigns the menu and the standard to the patient, Print previews the evaluation.
class TfmNutritionalAssessmentWizard : public TWizardForm
{
    Q_OBJECT

public:
    enum TPage { pgWelcome = 1, pgPatient, pgMenu, pgDRIs, pgSetup, pgResult };
    static constexpr int kPageCount = 6;

    //! The caller's objects stay the caller's. A menu of no known kind (a recall) is not
    //! evaluated; without a menu the wizard makes one of each kind for the menu page.
    TfmNutritionalAssessmentWizard(QWidget *owner, TPatientInfo *patient, TDRIs *dris, TDataObjectRoot *menu);
    ~TfmNutritionalAssessmentWizard() override;

    //! The welcome switch's file in the configuration folder.
    static QString SettingsFile();

    void InitForm() override;
    int CurrentPage() const { return m_page; }
    QString RunGuid() const { return m_run.Guid(); }
    TDRIs *DRIs() const { return m_dris; }
    QChart *Chart() const { return m_chart; }

    void btnNextClick();
    void btnPreClick();
    void btnSaveClick();
    void btnPrintClick();
    void btnQueryClick();
    void pgDRISChange();
    void cbNoWelcomeClick();
    void GrdMenuManagerDblClick();
    void GrdBriefnessManagerDblClick(TvxStringGrid *grid);
    void edtEncalChange();
    void OnStandardEditChange();
    void chkShowMarkClick();
    void PageControl2Change();
    //! Evaluates the menu against the standard: false, with the reason told, when the menu is
    //! not stored or not found (the result page then stays as it was).
    bool ComputeResults();

private:
    void showPage(int page);
    void stepMenu();
    void stepStandard();
    bool takeMenu();
    void fillSetup();
    void readSetup();
    void loadPatients();
    //! False when a list cannot be read (said once).
    bool loadMenus();
    //! Fills the grid from the list; false when the list cannot be read (ShowListFailure).
    bool fillFromList(TvxStringGrid *grid, TvxContainerObject *list);
    void loadDRIs(const TSqlCondition &search = TSqlCondition());
    //! The condition the search boxes give; none while the age is not a whole number.
    std::optional<TSqlCondition> searchCondition() const;
    //! 立即搜索 is a step of Enter's walk while its boxes hold a search the list does not show.
    void markSearchStep();
    void loadResults();
    TAssessedMenu *currentMenu();
    TvxStringGrid *menuGrid(int tab) const;
    void warn(const QString &text);

    std::unique_ptr<Ui::TfmNutritionalAssessmentWizard> ui;
    TPatientInfo *m_patient = nullptr;
    TDRIs *m_dris = nullptr;
    TMenu *m_menu = nullptr;
    Tdb_BriefnessMenu *m_briefness = nullptr;
    //! A menu of another kind than the two (plugged in by its adapter).
    TDataObjectRoot *m_otherMenu = nullptr;
    std::unique_ptr<TAssessedMenu> m_assessed;
    // What the wizard made itself, freed when it closes.
    std::unique_ptr<TPatientInfo> m_ownPatient;
    //! The in-use patients the patient page offers, read when the page first shows.
    std::unique_ptr<TPatientInfoManager> m_patients;
    std::unique_ptr<TDRIs> m_ownDris;
    std::unique_ptr<TMenu> m_ownMenu;
    std::unique_ptr<Tdb_BriefnessMenu> m_ownBriefness;
    TMenuAssessmentRun m_run;
    int m_page = pgWelcome;
    bool m_filling = false;
    TvxComboBox_Query *m_age = nullptr; // a child of its combo
    //! The condition the standards list shows.
    TSqlCondition m_shownDRIs;
    QChart *m_chart = nullptr;
    QChartView *m_chartView = nullptr;
    QBarSet *m_standardSet = nullptr;
    QBarSet *m_actualSet = nullptr;
    QAbstractBarSeries *m_series = nullptr;
};

//! Opens the wizard modally for a patient (or none), a menu and a DRIs row, and frees it.
void ShowNutritionalAssessmentWizard(TPatientInfo *patient, TDataObjectRoot *menu, TDRIs *dris);
