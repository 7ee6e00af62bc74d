#pragma once

// Nutritional assessment sheets (营养评价单): one assessment of one patient, a header and one
// item per measured or computed index. A sheet belongs to its patient by the patient's key
// (cPatientID) and keeps the patient's name as printed (cName).

#include "uTdb_NutritionalAssessment_Item.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

// Columns in the table's order, then the names the loads join in (shown as the person table
// holds them).
#define KVS_TDB_NUTRITIONALASSESSMENT(X)                                      \
    X(cNA_ID, Identity, _, ro)                                                \
    X(cNACode, Text, NACode, rw)                                              \
    X(cPatientID, Integer, PatientID, rw)                                     \
    X(cName, Text, Name, rw)                                                  \
    X(cGender, Text, Gender, rw)                                              \
    X(cAge, Integer, Age, rw)                                                 \
    X(cDept, Text, Dept, rw)                                                  \
    X(cBed_No, Text, Bed_No, rw)                                              \
    X(cCase_No, Text, Case_No, rw)                                            \
    X(cYypjjg, Text, Yypjjg, rw)                                              \
    X(cYy_doc, Text, Yy_doc, rw)                                              \
    X(cCreatorID, Integer, CreatorID, rw)                                     \
    X(cCreatDatetime, DateTime, CreatDatetime, rw)                            \
    X(cOperatorID, Integer, OperatorID, rw)                                   \
    X(cOperatorDatetime, DateTime, OperatorDatetime, rw)                      \
    X(cCreator, Text, Creator, rw, TTdbColumn::Joined | TTdbColumn::Untrimmed) \
    X(cOperator, Text, Operator, rw, TTdbColumn::Joined | TTdbColumn::Untrimmed)

namespace uTNutritionalAssessment {
const TTdbTableDef &Table();
} // namespace uTNutritionalAssessment

//! One item of a sheet.
class TNutritionalAssessment_Item : public Tdb_NutritionalAssessment_Item
{
};

//! One assessment sheet with its items. The sheet and its items are written, and deleted,
//! together in one transaction.
class TNutritionalAssessment : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_NUTRITIONALASSESSMENT(KVS_TDB_INDEX) };
    //! The key of the stored report that prints a sheet (with GetPrintSQL as its master query).
    static QString ReportKey() { return QStringLiteral("NutritionalAssessment"); }

    TNutritionalAssessment();

    void Connect() override;
    //! ID -1; texts empty, age 0, both times now, the person keys -1, no items.
    void Clear() override;
    //! The sheet of the current ID with the creator's and operator's names, then its items; no
    //! such sheet makes the ID -1 and the code empty.
    void Load() override;
    //! The current row of a dataset opened by the list, then the items from the database; at
    //! the end of the dataset only the code is emptied.
    void LoadFromDataSet(TClientDataSet *dataSet) override;
    //! Refuses a code another sheet holds ("营养评价单已经存在！"), then writes the sheet and all
    //! its items. Audited.
    void Insert() override;
    //! Refuses a code another sheet holds ("营养评价信息已经存在！"); writes the header (code
    //! included) when modified and, always, the changed items. Audited.
    void Update() override;
    //! Deletes the sheet and all its items. Audited.
    void Delete() override;

    //! Appends a new item on the sheet's connection; answers its index.
    int AddItem();
    TNutritionalAssessment_Item *GetItem(int index) const;
    int GetItemCount() const { return int(m_items.size()); }
    //! The first item whose keyword is exactly the text, or nullptr.
    TNutritionalAssessment_Item *FindItemByKeyword(const QString &keyword) const;
    //! Replaces the items with the stored ones, in the order they were added.
    void LoadItems();
    //! Writes the items: those marked for deletion are deleted, changed ones inserted or updated.
    void SaveItems();

    //! The master query of the sheet's report: one row per printed item (cShowInReport = 1), in
    //! display order, each with the sheet's columns and the creator's and operator's names.
    QString GetPrintSQL() const;

    //! The names shown beside the creation and operation times are joined, not stored with the
    //! sheet.
    KVS_TDB_NUTRITIONALASSESSMENT(KVS_TDB_ACCESSORS)

private:
    void requireFreeCode(const QString &message);
    QString auditFields() const;

    std::vector<std::unique_ptr<TNutritionalAssessment_Item>> m_items;
};

//! The list of sheets (with the creator's and operator's names) the clinic view shows.
class TNutritionalAssessments : public TvxContainerObject
{
public:
    void Connect() override;
    //! The open dataset's row count, otherwise a count with the filter; -1 on any error.
    int GetRecordCount() override;
    //! Opens the filtered sheets in the order they were made; 0, or -1 on any error.
    int Open() override;
    //! Sets the filter to the sheets of the patient (by key) and opens them.
    int OpenForPatient(int patientID);
};

//! Hands out sheets and their codes and owns the list the clinic view shows.
class TNutritionalAssessmentManager : public TvxBaseObject
{
public:
    TNutritionalAssessmentManager();
    void Connect() override;

    TNutritionalAssessments *Assessments() const { return m_assessments.get(); }
    //! A new, cleared sheet on the manager's connection; the caller owns it.
    std::unique_ptr<TNutritionalAssessment> NewNutritionalAssessment() const;
    //! The next free sheet code of today: yyyymmdd and a serial of at least three digits.
    QString GetNewNACode() const;

private:
    std::unique_ptr<TNutritionalAssessments> m_assessments;
};
