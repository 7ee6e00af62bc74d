#pragma once

// Menu assessments: a patient given a menu (a nutrition menu or a one-day menu) evaluated against a
// DRIs standard row; and the compared nutrients of one evaluation run, keyed by the run's GUID.

#include "uTdbTable.h"

#include <QStringList>
#include <functional>
#include <memory>

class TDRIs;
class TPatientInfo;
class Tdb_BriefnessMenu;

//! Which table an assessment's cMenuID names (column cMenuType).
enum TMenuAssessmentMenuType { amtMenu = 1, amtBriefnessMenu = 2 };

// Columns in the table's order, then the names the loads join in.
#define KVS_TDB_MENUASSESSMENT(X) \
    X(cID, Identity, _, ro) \
    X(cPatientID, Integer, PatientID, rw) \
    X(cMenuType, Integer, MenuType, rw, 0, -1) \
    X(cMenuID, Integer, MenuID, rw) \
    X(cDRIsID, Integer, DRIsID, rw) \
    X(cCreatorID, Integer, CreatorID, rw) \
    X(cCreatDatetime, DateTime, CreatDatetime, rw) \
    X(cOperatorID, Integer, OperatorID, rw) \
    X(cOperatorDatetime, DateTime, OperatorDatetime, rw) \
    X(cCreator, Text, _, ro, TTdbColumn::Joined) \
    X(cOperator, Text, _, ro, TTdbColumn::Joined) \
    X(cPatientName, Text, _, ro, TTdbColumn::Joined) \
    X(cMenuName, Text, _, ro, TTdbColumn::Joined)

#define KVS_TDB_MENUASSESSMENTRESULT(X) \
    X(cID, Identity, _, ro) \
    X(cGUID, Text, GUID, rw) \
    X(cItemName, Text, ItemName, rw) \
    X(cStandardValue, Float, StandardValue, rw) \
    X(cValue, Float, Value, rw) \
    X(cPercent, Float, Percent, rw) \
    X(cAdjustValue, Float, AdjustValue, rw) \
    X(cCreatorID, Integer, CreatorID, rw) \
    X(cCreatDatetime, DateTime, CreatDatetime, rw) \
    X(cOperatorID, Integer, OperatorID, rw) \
    X(cOperatorDatetime, DateTime, OperatorDatetime, rw) \
    X(cCreator, Text, _, ro, TTdbColumn::Joined) \
    X(cOperator, Text, _, ro, TTdbColumn::Joined)

namespace uTMenuAssessment {
const TTdbTableDef &AssessmentTable();
const TTdbTableDef &ResultTable();
} // namespace uTMenuAssessment

//! A menu and a DRIs row assigned to a patient. A one-day menu the assessment holds is saved with
//! it, and a customised one-day menu goes with its last assessment.
class TMenuAssessment : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_MENUASSESSMENT(KVS_TDB_INDEX) };
    using TBriefnessMenuFactory = std::function<std::unique_ptr<Tdb_BriefnessMenu>(TClientConnection *)>;

    TMenuAssessment();
    ~TMenuAssessment() override;
    KVS_TDB_MENUASSESSMENT(KVS_TDB_ACCESSORS)

    //! The one-day menu object GetBriefnessMenu makes: the plain table row unless the one-day menu
    //! records install their class (with lines, tags and source link); an empty factory restores
    //! the default.
    static void SetBriefnessMenuFactory(TBriefnessMenuFactory factory);

    //! Every integer column -1, both times now, the joined names empty; the companions stay.
    void Clear() override;
    //! Saves the menu it holds, then the assessment, in one transaction; the new key becomes the
    //! ID. A nutrition menu that was never stored is refused before anything is written.
    void Insert() override;
    //! Saves the menu it holds in every case and the assessment when modified (the change time
    //! with the time of day), in one transaction.
    void Update() override;
    //! Deletes the assessment; a customised one-day menu (cEdit_type 1) that no other assessment
    //! names goes with it, with its lines, tag links and the source links of its copies. A general
    //! or group menu stays.
    void Delete() override;
    //! Reads the assessment of the ID with its names; the ID becomes -1 when there is none.
    void Load() override;
    void LoadFromDataSet(TClientDataSet *dataSet) override;

    //! Saves the one-day menu the assessment holds (inserted when new, its key into cMenuID). A
    //! nutrition menu is saved by its own editor: one without a key is refused.
    void SaveMenu();
    //! The one-day menu of cMenuID (loaded when the key changed), made on first use and owned.
    Tdb_BriefnessMenu *GetBriefnessMenu();
    //! The DRIs row of cDRIsID, made on first use and owned.
    TDRIs *GetDRIs();
    //! The patient of cPatientID, made on first use and owned.
    TPatientInfo *GetPatientInfo();
    //! "营养食谱" or "一日食谱"; text unchanged for another menu type.
    void GetMenuTypeText(QString &text) const;
    //! One row: the one-day menu's columns with its creator's and operator's names, then the
    //! patient's columns (the label of a customised menu prints from it).
    void GetPrintSQL(QString &sql) const;

private:
    void writeUnit(bool insert);
    //! Deletes the one-day menu when it is a customised one no other assessment names; true when
    //! it did, with the menu's name.
    bool deleteCustomisedMenu(int menuId, QString &menuName);

    std::unique_ptr<Tdb_BriefnessMenu> m_menu;
    std::unique_ptr<TDRIs> m_dris;
    std::unique_ptr<TPatientInfo> m_patient;
};

//! Menu assessments of both menu kinds, with the menu's name and the list's kind text
//! (cMenuTypeName "营养食谱" or "定制食谱"), oldest first.
class TMenuAssessments : public TTdbList
{
public:
    TMenuAssessments();
    //! The open dataset's row count, otherwise the count of the filtered assessments; -1 on error.
    int GetRecordCount() override;
    //! The filter (over TMenuAssessment's columns, qualified) holds in both halves of the list;
    //! 0, or -1 on any error.
    int Open() override;
    //! The assessments of one patient; 0, or -1 on any error.
    int OpenForPatient(int patientId);
};

class TMenuAssessmentManager : public TTdbManager<TMenuAssessments>
{
};

//! One compared nutrient of an evaluation run. Insert leaves Modified as it is, so that one object
//! can be filled and inserted for each nutrient of a run.
class TMenuAssessmentResult : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_MENUASSESSMENTRESULT(KVS_TDB_INDEX) };
    TMenuAssessmentResult();
    KVS_TDB_MENUASSESSMENTRESULT(KVS_TDB_ACCESSORS)

    //! The standard and the menu's value, with the percentage of the standard (0 when the
    //! standard is 0) and the difference value - standard, unrounded.
    void SetCompared(double standard, double value);

    void Insert() override;
    void Update() override;
    void Delete() override;
    void Load() override;

    //! Audit lines go into the list instead of the log while it is set (a run's 27 rows are
    //! logged in one write after their commit).
    void DeferLog(QStringList *lines) { m_deferred = lines; }

protected:
    // The row setter the column setters call; SetValue is also cValue's setter.
    using TTdbRecord::SetValue;

private:
    void log(const QString &text);
    QStringList *m_deferred = nullptr;
};

//! The results, in the order they were written; the wizard filters on one run's cGUID.
class TMenuAssessmentResults : public TTdbList
{
public:
    TMenuAssessmentResults();
    int GetRecordCount() override;
    int Open() override;
};

class TMenuAssessmentResultManager : public TTdbManager<TMenuAssessmentResults>
{
};
