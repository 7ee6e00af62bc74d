#pragma once

// One evaluation of a menu against a DRIs standard row: the menus the assessment wizard can
// evaluate (each kind through its own adapter), the 27 compared nutrients written as the run's
// result rows, the search of the standard rows and the print of an evaluation.

#include "uTMenuAssessment.h"
#include "uTvxBaseObject.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDataObjectRoot;

//! A menu as the wizard evaluates it. Each kind of menu (nutrition menu, one-day menu, group
//! menu) answers through its adapter: which assessment type it is, its key, the table its 27
//! values are read from and what its evaluation prints.
class TAssessedMenu
{
public:
    virtual ~TAssessedMenu() = default;
    virtual TDataObjectRoot *Object() const = 0;
    //! The assessment's cMenuType of this kind.
    virtual int MenuType() const = 0;
    virtual int Key() const = 0;
    //! Sets the key and reads the menu.
    virtual void LoadByKey(int key) = 0;
    //! The table of the stored totals and its key column ("TMenu", "cID").
    virtual QString Table() const = 0;
    virtual QString KeyColumn() const = 0;
    //! The report key and master query of the evaluation's print, against a DRIs row, for a
    //! patient (-1: none). False with the reason in message when nothing can be printed.
    virtual bool PrintQuery(int drisKey, int patientKey, QString &reportKey, QString &sql, QString &message) const = 0;
};

//! Makes the adapter of a menu object, or nullptr when the object is not of its kind.
using TAssessedMenuKind = std::function<std::unique_ptr<TAssessedMenu>(TDataObjectRoot *menu)>;

namespace uTMenuAssessmentRun {
//! Adds a kind of menu the wizard can evaluate; kinds added later are asked first, so a class
//! derived from a known one can answer for itself. Nutrition menus and one-day menus (with group
//! menus) are known from the start.
void RegisterMenuKind(TAssessedMenuKind kind);
//! The adapter of a menu object; nullptr for an object of no known kind (a recall).
std::unique_ptr<TAssessedMenu> AssessedMenuOf(TDataObjectRoot *menu);

//! One compared nutrient: its name in the results, the menu's column, the standard's column.
struct TItem
{
    QString name;
    QString menuColumn;
    QString drisColumn;
};
//! The 27 compared nutrients, in the order they are written and shown.
const std::vector<TItem> &Items();

//! Energy in MJ as the standard page shows it: kcal x 0.004183, rounded to two decimals.
double EnergyMJ(double kcal);
//! Carbohydrate (g) as what energy leaves after protein and fat, and the three energy shares
//! (% of kcal; 0 without energy).
struct TMacroShares
{
    double carbohydrate = 0;
    double protein = 0;
    double fat = 0;
    double carbohydrateShare = 0;
};
TMacroShares DeriveMacros(double kcal, double protein, double fat);

//! The search of the standard rows of one tab (type condition: male cType = 1, female
//! cType = 2, custom and group cType > 2) by age (the band's lower age), pregnancy or lactation
//! stage and activity level; "无", "乳母" and empty texts do not restrict. Values are bound.
TSqlCondition DRIsCondition(int tab, std::optional<int> age, const QString &stage, const QString &activity);
//! The tabs of the standard page.
enum TDRIsTab { tabMale = 0, tabFemale = 1, tabCustom = 2 };
} // namespace uTMenuAssessmentRun

//! The one-day menus the wizard offers, with the last operator's name (cOperator); the filter
//! chooses which (general, customised, the operator's own, the patient's), oldest first.
class TAssessableBriefnessMenus : public TTdbList
{
public:
    TAssessableBriefnessMenus();
    int Open() override;
};

//! The results of one wizard: every evaluation replaces the rows of the wizard's run key.
class TMenuAssessmentRun : public TvxBaseObject
{
public:
    //! A new run key (a GUID with braces).
    TMenuAssessmentRun();
    QString Guid() const { return m_guid; }

    //! Compares the stored totals of the menu with the DRIs row and writes the 27 result rows of
    //! the run in one transaction (a standard row that is not there reads as 0). False, with
    //! nothing written, when the menu is not stored or not found.
    bool Compute(const TAssessedMenu &menu, int drisKey, int operatorKey);
    //! The run's rows in the order written, through the result list (filter on the run key).
    int OpenResults(TMenuAssessmentResults &list) const;

private:
    QString m_guid;
};
