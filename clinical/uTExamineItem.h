#pragma once

// Evaluation items (评价项目): a measured quantity with its unit and its ordered judgement ranges.
// Grading a value finds the first range, in load order, whose half-open interval
// cMin <= value < cMax holds it, optionally among the ranges written for one reference
// condition ("男"/"女", a weight-change period ...). The nutritional assessment grades every
// index through the item whose keyword names it.

#include "uTdbTable.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

class TvxEngine;

// Columns in the tables' order. The creator columns are written by the insert only, the times
// as the moment of the write; Clear leaves the times empty.
#define KVS_TDB_EXAMINEITEM_DETAILS(X)                                                  \
    X(cID, Identity, _, ro)                                                             \
    X(cItemID, Integer, ItemID, rw)                                                     \
    X(cMinValue, Float, Min, no)                                                        \
    X(cMaxValue, Float, Max, no)                                                        \
    X(cResult, Text, Result, rw)                                                        \
    X(cIsLevel, Boolean, IsLevel, rw)                                                   \
    X(cReferTo, Text, ReferTo, rw)                                                      \
    X(cCreator, Text, Creator, rw, TTdbColumn::InsertOnly)                              \
    X(cCreator_ID, Integer, Creator_ID, rw, TTdbColumn::InsertOnly)                     \
    X(cCreate_Datetime, DateTime, Create_Datetime, rw, TTdbColumn::CreatedAt, QDateTime()) \
    X(cOperator, Text, Operator, rw)                                                    \
    X(cOperator_ID, Integer, Operator_ID, rw)                                           \
    X(cOperate_Datetime, DateTime, Operate_Datetime, rw, TTdbColumn::ChangedAt, QDateTime())

// The item's person names are read exactly as stored.
#define KVS_TDB_EXAMINEITEM(X)                                                          \
    X(cID, Identity, _, ro)                                                             \
    X(cItemName, Text, ItemName, rw)                                                    \
    X(cItemUnit, Text, ItemUnit, rw)                                                    \
    X(cItemNote, Text, ItemNote, rw)                                                    \
    X(cIsPercent, Boolean, IsPercent, rw)                                               \
    X(cCreator, Text, Creator, rw, TTdbColumn::InsertOnly | TTdbColumn::Untrimmed)      \
    X(cCreator_ID, Integer, Creator_ID, rw, TTdbColumn::InsertOnly)                     \
    X(cCreate_Datetime, DateTime, Create_Datetime, rw, TTdbColumn::CreatedAt, QDateTime()) \
    X(cOperator, Text, Operator, rw, TTdbColumn::Untrimmed)                             \
    X(cOperator_ID, Integer, Operator_ID, rw)                                           \
    X(cOperate_Datetime, DateTime, Operate_Datetime, rw, TTdbColumn::ChangedAt, QDateTime()) \
    X(cKeyword, Text, Keyword, rw)                                                      \
    X(cIsSystem, Integer, IsSystem, rw)

namespace ExamineItem {
const TTdbTableDef &ItemTable();
const TTdbTableDef &DetailTable();
} // namespace ExamineItem

//! One judgement range of an evaluation item (a row of TExamineItem_Details).
class TExamineItem_Detail : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_EXAMINEITEM_DETAILS(KVS_TDB_INDEX) };
    //! Cleared: ID -1, numbers and texts empty, the person keys -1, no times.
    TExamineItem_Detail();

    void Connect() override;
    //! Writes the range; the new key comes back from the insert. Audited.
    void Insert() override;
    //! Writes the range when modified (the creator columns stay). Audited.
    void Update() override;
    //! Deletes the row of a stored range (an unsaved range has no row). Audited.
    void Delete() override;

    //! True when cMin <= value < cMax.
    bool Holds(double value) const { return cMin() <= value && value < cMax(); }

    KVS_TDB_EXAMINEITEM_DETAILS(KVS_TDB_ACCESSORS)
    KVS_TDB_FIELD(Float, cMax, SetMax, cMaxValue)
    KVS_TDB_FIELD(Float, cMin, SetMin, cMinValue)
};

//! An evaluation item (a row of TExamineItem) with its judgement ranges.
class TExamineItem : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_EXAMINEITEM(KVS_TDB_INDEX) };
    TExamineItem();

    void Connect() override;
    //! ID -1, fields empty, the person keys -1, cIsSystem 0, no times, no ranges.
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

    KVS_TDB_EXAMINEITEM(KVS_TDB_ACCESSORS)

private:
    std::vector<std::unique_ptr<TExamineItem_Detail>> m_details;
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
