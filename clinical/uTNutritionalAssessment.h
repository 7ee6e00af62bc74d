#pragma once

// Nutritional assessment sheets (营养评价单): one assessment of one patient, a header and one
// item per measured or computed index. A sheet belongs to its patient by the patient's key
// (cPatientID) and keeps the patient's name as printed (cName).

#include "uTdb_NutritionalAssessment_Item.h"
#include "uTvxBaseObject.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

//! One item of a sheet.
class TNutritionalAssessment_Item : public Tdb_NutritionalAssessment_Item
{
};

//! One assessment sheet with its items. The sheet and its items are written, and deleted,
//! together in one transaction.
class TNutritionalAssessment : public TvxDataObject
{
public:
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

    int cAge() const { return m_cAge; }
    QString cBed_No() const { return m_cBed_No; }
    QString cCase_No() const { return m_cCase_No; }
    QDateTime cCreatDatetime() const { return m_cCreatDatetime; }
    QString cCreator() const { return m_cCreator; }
    int cCreatorID() const { return m_cCreatorID; }
    QString cDept() const { return m_cDept; }
    QString cGender() const { return m_cGender; }
    QString cNACode() const { return m_cNACode; }
    QString cName() const { return m_cName; }
    QString cOperator() const { return m_cOperator; }
    QDateTime cOperatorDatetime() const { return m_cOperatorDatetime; }
    int cOperatorID() const { return m_cOperatorID; }
    int cPatientID() const { return m_cPatientID; }
    QString cYypjjg() const { return m_cYypjjg; }
    QString cYy_doc() const { return m_cYy_doc; }

    void SetAge(int v) { Assign(m_cAge, v); }
    void SetBed_No(const QString &v) { Assign(m_cBed_No, v); }
    void SetCase_No(const QString &v) { Assign(m_cCase_No, v); }
    void SetCreatDatetime(const QDateTime &v) { Assign(m_cCreatDatetime, v); }
    void SetCreatorID(int v) { Assign(m_cCreatorID, v); }
    void SetDept(const QString &v) { Assign(m_cDept, v); }
    void SetGender(const QString &v) { Assign(m_cGender, v); }
    void SetNACode(const QString &v) { Assign(m_cNACode, v); }
    void SetName(const QString &v) { Assign(m_cName, v); }
    void SetOperatorDatetime(const QDateTime &v) { Assign(m_cOperatorDatetime, v); }
    void SetOperatorID(int v) { Assign(m_cOperatorID, v); }
    void SetPatientID(int v) { Assign(m_cPatientID, v); }
    void SetYypjjg(const QString &v) { Assign(m_cYypjjg, v); }
    void SetYy_doc(const QString &v) { Assign(m_cYy_doc, v); }
    //! The names shown beside the creation and operation times; not stored with the sheet.
    void SetCreator(const QString &v) { m_cCreator = v; }
    void SetOperator(const QString &v) { m_cOperator = v; }

private:
    void readRow(TClientDataSet *dataSet);
    void requireFreeCode(const QString &message);
    QString auditFields() const;

    std::vector<std::unique_ptr<TNutritionalAssessment_Item>> m_items;
    int m_cAge = 0;
    QString m_cBed_No;
    QString m_cCase_No;
    QDateTime m_cCreatDatetime;
    QString m_cCreator;
    int m_cCreatorID = -1;
    QString m_cDept;
    QString m_cGender;
    QString m_cNACode;
    QString m_cName;
    QString m_cOperator;
    QDateTime m_cOperatorDatetime;
    int m_cOperatorID = -1;
    int m_cPatientID = -1;
    QString m_cYypjjg;
    QString m_cYy_doc;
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
