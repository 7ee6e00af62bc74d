#pragma once

// Evaluation items (评价项目): a measured quantity with its unit and its ordered judgement ranges.
// Grading a value finds the first range, in load order, whose half-open interval
// cMin <= value < cMax holds it, optionally among the ranges written for one reference
// condition ("男"/"女", a weight-change period ...). The nutritional assessment grades every
// index through the item whose keyword names it.

#include "uTvxBaseObject.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

class TvxEngine;

//! One judgement range of an evaluation item (a row of TExamineItem_Details).
class TExamineItem_Detail : public TvxDataObject
{
public:
    TExamineItem_Detail();

    void Connect() override;
    //! ID -1, not modified, not deleted; numbers and texts empty, the person keys -1.
    void Clear() override;
    //! The row of the current ID; no row makes the ID -1.
    void Load() override;
    //! Writes the range; the new key comes back from the insert. Audited.
    void Insert() override;
    //! Writes the range when modified (the creator columns stay). Audited.
    void Update() override;
    //! Deletes the row of a stored range (an unsaved range has no row). Audited.
    void Delete() override;
    //! Copies the dataset's current row into the fields (texts trimmed), then not modified.
    void ReadFields(TClientDataSet *dataSet);

    //! True when cMin <= value < cMax.
    bool Holds(double value) const { return m_cMin <= value && value < m_cMax; }

    QDateTime cCreate_Datetime() const { return m_cCreate_Datetime; }
    QString cCreator() const { return m_cCreator; }
    int cCreator_ID() const { return m_cCreator_ID; }
    bool cIsLevel() const { return m_cIsLevel; }
    int cItemID() const { return m_cItemID; }
    double cMax() const { return m_cMax; }
    double cMin() const { return m_cMin; }
    QString cOperator() const { return m_cOperator; }
    QDateTime cOperate_Datetime() const { return m_cOperate_Datetime; }
    int cOperator_ID() const { return m_cOperator_ID; }
    QString cReferTo() const { return m_cReferTo; }
    QString cResult() const { return m_cResult; }

    void SetCreate_Datetime(const QDateTime &v) { Assign(m_cCreate_Datetime, v); }
    void SetCreator(const QString &v) { Assign(m_cCreator, v); }
    void SetCreator_ID(int v) { Assign(m_cCreator_ID, v); }
    void SetIsLevel(bool v) { Assign(m_cIsLevel, v); }
    void SetItemID(int v) { Assign(m_cItemID, v); }
    void SetMax(double v) { Assign(m_cMax, v); }
    void SetMin(double v) { Assign(m_cMin, v); }
    void SetOperator(const QString &v) { Assign(m_cOperator, v); }
    void SetOperate_Datetime(const QDateTime &v) { Assign(m_cOperate_Datetime, v); }
    void SetOperator_ID(int v) { Assign(m_cOperator_ID, v); }
    void SetReferTo(const QString &v) { Assign(m_cReferTo, v); }
    void SetResult(const QString &v) { Assign(m_cResult, v); }

private:
    QDateTime m_cCreate_Datetime;
    QString m_cCreator;
    int m_cCreator_ID = -1;
    bool m_cIsLevel = false;
    int m_cItemID = -1;
    double m_cMax = 0;
    double m_cMin = 0;
    QString m_cOperator;
    QDateTime m_cOperate_Datetime;
    int m_cOperator_ID = -1;
    QString m_cReferTo;
    QString m_cResult;
};

//! An evaluation item (a row of TExamineItem) with its judgement ranges.
class TExamineItem : public TvxDataObject
{
public:
    TExamineItem();

    void Connect() override;
    //! ID -1, fields empty, the person keys -1, cIsSystem 0, no ranges.
    void Clear() override;
    //! The row of the current ID and its ranges; no row makes the ID -1 and leaves the ranges.
    void Load() override;
    //! Loads the item whose keyword equals cKeyword (letter case ignored, the system item first,
    //! then the oldest). Raises "没有指定关键字。" for an empty keyword; no such item makes the ID
    //! -1 and changes nothing else.
    void LoadByKeyword();
    //! The dataset's current row (at its end: ID -1), then the ranges from the database.
    void LoadFromDataSet(TClientDataSet *dataSet) override;
    //! Replaces the ranges with those stored for the item, ordered by reference condition (in
    //! pinyin order on both engines), lower bound and key.
    void LoadDetails();

    //! Inserts the item and its ranges in one transaction. Audited.
    void Insert() override;
    //! Writes the item row when modified and, always, its changed ranges, in one transaction.
    void Update() override;
    //! Deletes a user item and its ranges in one transaction; a system item (as stored) is
    //! refused with "当前评价项目是标准项目，不能删除！" and the second line.
    void Delete() override;
    //! Writes the ranges: deleted ones removed, changed ones inserted or updated.
    void SaveDetails();
    //! Deletes every stored range of the item.
    void DeleteDetails();

    //! Appends a new range on the item's connection; answers its index.
    int AddDetail();
    TExamineItem_Detail *GetDetail(int index) const;
    int GetDetailCount() const { return int(m_details.size()); }

    //! The result text of the first range (in list order) that holds the value; with a condition
    //! only the ranges written for exactly that condition count. Empty when no range holds it.
    QString Evaluate(const QString &condition, double value) const;
    //! The first reference range of the condition (any condition when empty) as
    //! result + "[" + min + ", " + max + ")"; empty when there is none.
    QString GetReferenceText(const QString &condition) const;

    QDateTime cCreate_Datetime() const { return m_cCreate_Datetime; }
    QString cCreator() const { return m_cCreator; }
    int cCreator_ID() const { return m_cCreator_ID; }
    bool cIsPercent() const { return m_cIsPercent; }
    int cIsSystem() const { return m_cIsSystem; }
    QString cItemName() const { return m_cItemName; }
    QString cItemNote() const { return m_cItemNote; }
    QString cItemUnit() const { return m_cItemUnit; }
    QString cKeyword() const { return m_cKeyword; }
    QString cOperator() const { return m_cOperator; }
    QDateTime cOperate_Datetime() const { return m_cOperate_Datetime; }
    int cOperator_ID() const { return m_cOperator_ID; }

    void SetCreate_Datetime(const QDateTime &v) { Assign(m_cCreate_Datetime, v); }
    void SetCreator(const QString &v) { Assign(m_cCreator, v); }
    void SetCreator_ID(int v) { Assign(m_cCreator_ID, v); }
    void SetIsPercent(bool v) { Assign(m_cIsPercent, v); }
    void SetIsSystem(int v) { Assign(m_cIsSystem, v); }
    void SetItemName(const QString &v) { Assign(m_cItemName, v); }
    void SetItemNote(const QString &v) { Assign(m_cItemNote, v); }
    void SetItemUnit(const QString &v) { Assign(m_cItemUnit, v); }
    void SetKeyword(const QString &v) { Assign(m_cKeyword, v); }
    void SetOperator(const QString &v) { Assign(m_cOperator, v); }
    void SetOperate_Datetime(const QDateTime &v) { Assign(m_cOperate_Datetime, v); }
    void SetOperator_ID(int v) { Assign(m_cOperator_ID, v); }

private:
    void readRow(TClientDataSet *dataSet);
    void clearDetails() { m_details.clear(); }
    void updateRows();

    std::vector<std::unique_ptr<TExamineItem_Detail>> m_details;
    QDateTime m_cCreate_Datetime;
    QString m_cCreator;
    int m_cCreator_ID = -1;
    bool m_cIsPercent = false;
    int m_cIsSystem = 0;
    QString m_cItemName;
    QString m_cItemNote;
    QString m_cItemUnit;
    QString m_cKeyword;
    QString m_cOperator;
    QDateTime m_cOperate_Datetime;
    int m_cOperator_ID = -1;
};

//! The list of evaluation items the list forms show (with cIsPercentShow "√" or "").
class TExamineItems : public TvxContainerObject
{
public:
    void Connect() override;
    //! The open dataset's row count, otherwise a count with the filter; -1 on any error.
    int GetRecordCount() override;
    //! Opens the filtered items in key order; 0, or -1 on any error.
    int Open() override;
};

//! Hands out evaluation items and owns the list the list form shows.
class TExamineItemManager : public TvxBaseObject
{
public:
    TExamineItemManager();
    void Connect() override;

    TExamineItems *ExamineItems() const { return m_items.get(); }
    //! A new, cleared item on the manager's connection; the caller owns it.
    std::unique_ptr<TExamineItem> NewExamineItem() const;

private:
    std::unique_ptr<TExamineItems> m_items;
};

//! What grading a value gives: the result text and the reference range text.
struct TExamineGrade
{
    QString result;
    QString reference;
    bool operator==(const TExamineGrade &) const = default;
};

//! Grades a value by keyword; the assessment calculations ask it for every graded index.
class TExamineGrader
{
public:
    virtual ~TExamineGrader() = default;
    virtual TExamineGrade Grade(const QString &keyword, const QString &condition, double value) = 0;
};

//! Grades through the evaluation items stored in the database: each grading loads the item of
//! the keyword afresh, so an edited range applies at once. A keyword without an item grades as
//! empty. Database errors raise EDataError.
class TExamineItemGrader : public TExamineGrader
{
public:
    explicit TExamineItemGrader(TClientConnection *connection) : m_connection(connection) {}
    TExamineGrade Grade(const QString &keyword, const QString &condition, double value) override;

private:
    TClientConnection *m_connection;
};

namespace ExamineItem {
//! A number in the shortest general decimal form with up to 15 significant digits, as reference
//! texts write range bounds (18.5, 24, 0.026).
QString DecimalText(double value);
} // namespace ExamineItem
