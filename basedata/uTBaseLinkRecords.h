#pragma once

#include "uTdbTable.h"

#include <QDate>
#include <QDateTime>
#include <memory>
#include <vector>

// The four kinds of record a person (BaseLinkMan) carries, each in a table of its own: outside
// work history, education, family and addresses, related persons. They are saved and deleted
// with their person (TBaseLinkMan), never on their own; rows are never removed (cDeleteFlag).
// Columns in each table's order, then the names the person's lists join in.

#define KVS_TDB_BASELINKWORK(X)                        \
    X(cID, Identity, _, ro)                            \
    X(cLinkmanID, Integer, _, no)                      \
    X(cTrade, Text, _, no)                             \
    X(cStartTime, Date, _, no)                         \
    X(cEndTime, Date, _, no)                           \
    X(cDuty, Text, _, no)                              \
    X(cCompanyName, Text, _, no)                       \
    X(cBehave, Text, _, no)                            \
    X(cInfoSource, Text, _, no)                        \
    X(cRemark, Text, _, no, TTdbColumn::Untrimmed)     \
    X(cDeleteFlag, Boolean, _, no)                     \
    X(cOperatorID, Integer, _, no)                     \
    X(cOperateDate, Date, _, no)                       \
    X(cOperator, Text, _, no, TTdbColumn::Joined)

#define KVS_TDB_BASELINKEDUCATION(X)                   \
    X(cID, Identity, _, ro)                            \
    X(cLinkmanID, Integer, _, no)                      \
    X(cStartTime, Date, _, no)                         \
    X(cEndTime, Date, _, no)                           \
    X(cDegree, Text, _, no)                            \
    X(cSchool, Text, _, no)                            \
    X(cBehave, Text, _, no)                            \
    X(cInfoSource, Text, _, no)                        \
    X(cRemark, Text, _, no, TTdbColumn::Untrimmed)     \
    X(cDeleteFlag, Boolean, _, no)                     \
    X(cOperatorID, Integer, _, no)                     \
    X(cOperateDate, Date, _, no)                       \
    X(cOperator, Text, _, no, TTdbColumn::Joined)

#define KVS_TDB_BASELINKFAMILY(X)                      \
    X(cID, Identity, _, ro)                            \
    X(cLinkmanID, Integer, _, no)                      \
    X(cAddress1, Text, _, no)                          \
    X(cAddress2, Text, _, no)                          \
    X(cAddress3, Text, _, no)                          \
    X(cTelNum, Text, _, no)                            \
    X(cDakNum, Text, _, no)                            \
    X(cInfoSource, Text, _, no)                        \
    X(cRemark, Text, _, no, TTdbColumn::Untrimmed)     \
    X(cDeleteFlag, Boolean, _, no)                     \
    X(cOperatorID, Integer, _, no)                     \
    X(cOperateDate, Date, _, no)                       \
    X(cOperator, Text, _, no, TTdbColumn::Joined)

// cLinkID owns the entry, cLinkmanid is the related person. The creator and the times are
// stamped by the writes themselves.
#define KVS_TDB_BASELINKRELATION(X)                            \
    X(cID, Identity, _, ro)                                    \
    X(cLinkID, Integer, _, no)                                 \
    X(cLinkmanid, Integer, _, no)                              \
    X(cLinkRelation, Text, _, no)                              \
    X(cInfoSource, Text, _, no)                                \
    X(cRemark, Text, _, no, TTdbColumn::Untrimmed)             \
    X(cDeleteFlag, Boolean, _, no)                             \
    X(cOperatorID, Integer, _, no)                             \
    X(cOperateDateTime, DateTime, _, no, TTdbColumn::ChangedAt) \
    X(cCreateDatetime, DateTime, _, no, TTdbColumn::CreatedAt) \
    X(cCreatorID, Integer, _, no, TTdbColumn::InsertOnly)      \
    X(cLinkmanCode, Text, _, no, TTdbColumn::Joined)           \
    X(cLinkmanName, Text, _, no, TTdbColumn::Joined)           \
    X(cOperatorName, Text, _, no, TTdbColumn::Joined)          \
    X(cCreatorName, Text, _, no, TTdbColumn::Joined)

namespace uTBaseLinkRecords {
const TTdbTableDef &WorkTable();
const TTdbTableDef &EducationTable();
const TTdbTableDef &FamilyTable();
const TTdbTableDef &RelationTable();
} // namespace uTBaseLinkRecords

//! What the four kinds of person record share: the owner key, the soft delete, the load with
//! the names the lists show, and the stamp of the operator who entered or changed the record.
//! The record's own delete flag (DeleteFlag) marks it for deletion at the person's next save.
class TBaseLinkRecord : public TTdbRecord
{
public:
    //! ownerColumn: the column holding the person's key.
    TBaseLinkRecord(const TTdbTableDef &def, int typeCode, const QString &ownerColumn);
    void Connect() override;
    void Insert() override { InsertRow(); }
    //! Writes the row when Modified; raises when no row has the key.
    void Update() override;
    //! Soft delete; raises when no row has the key. The record's fields stay as they are.
    void Delete() override;
    //! Loads by key with the joined names; a key without a row leaves ID -1.
    void Load() override;

    int OwnerID() const { return AsInteger(m_owner); }
    void SetOwnerID(int key) { SetValue(m_owner, key); }
    //! Puts the operator on a record that is about to be written: key, name and today.
    virtual void Stamp(int operatorKey, const QString &operatorName);
    //! The select of one person's live records of this kind with the joined names, in the order
    //! they were entered; the person's key is bound to ":owner".
    virtual QString ListSql() const;

protected:
    //! The statement of Load: ListSql's joins for one key (":id").
    virtual QString LoadSql() const;

private:
    int m_owner;
};

//! One period of work outside the organisation (BaseLinkWork).
class TBaseLinkWork : public TBaseLinkRecord
{
public:
    enum class Col { KVS_TDB_BASELINKWORK(KVS_TDB_INDEX) };
    TBaseLinkWork();
    KVS_TDB_FIELD(Integer, LinkmanID, SetLinkmanID, cLinkmanID)
    //! The text of a "Trade" dictionary item.
    KVS_TDB_FIELD(Text, Trade, SetTrade, cTrade)
    KVS_TDB_FIELD(Date, StartTime, SetStartTime, cStartTime)
    KVS_TDB_FIELD(Date, EndTime, SetEndTime, cEndTime)
    //! The text of a "Duty" dictionary item.
    KVS_TDB_FIELD(Text, Duty, SetDuty, cDuty)
    KVS_TDB_FIELD(Text, CompanyName, SetCompanyName, cCompanyName)
    KVS_TDB_FIELD(Text, Behave, SetBehave, cBehave)
    KVS_TDB_FIELD(Text, InfoSource, SetInfoSource, cInfoSource)
    KVS_TDB_FIELD(Text, Remark, SetRemark, cRemark)
    KVS_TDB_FIELD(Integer, OperatorID, SetOperatorID, cOperatorID)
    KVS_TDB_FIELD(Date, OperateDate, SetOperateDate, cOperateDate)
    //! The display name of who entered the record (joined).
    KVS_TDB_FIELD(Text, Operator, SetOperator, cOperator)
};

//! One period of education (BaseLinkEducation).
class TBaseLinkEducation : public TBaseLinkRecord
{
public:
    enum class Col { KVS_TDB_BASELINKEDUCATION(KVS_TDB_INDEX) };
    TBaseLinkEducation();
    KVS_TDB_FIELD(Integer, LinkmanID, SetLinkmanID, cLinkmanID)
    KVS_TDB_FIELD(Date, StartTime, SetStartTime, cStartTime)
    //! Graduation date.
    KVS_TDB_FIELD(Date, EndTime, SetEndTime, cEndTime)
    KVS_TDB_FIELD(Text, Degree, SetDegree, cDegree)
    KVS_TDB_FIELD(Text, School, SetSchool, cSchool)
    KVS_TDB_FIELD(Text, Behave, SetBehave, cBehave)
    KVS_TDB_FIELD(Text, InfoSource, SetInfoSource, cInfoSource)
    KVS_TDB_FIELD(Text, Remark, SetRemark, cRemark)
    KVS_TDB_FIELD(Integer, OperatorID, SetOperatorID, cOperatorID)
    KVS_TDB_FIELD(Date, OperateDate, SetOperateDate, cOperateDate)
    KVS_TDB_FIELD(Text, Operator, SetOperator, cOperator)
};

//! Addresses and telephone (BaseLinkFamily).
class TBaseLinkFamily : public TBaseLinkRecord
{
public:
    enum class Col { KVS_TDB_BASELINKFAMILY(KVS_TDB_INDEX) };
    TBaseLinkFamily();
    KVS_TDB_FIELD(Integer, LinkmanID, SetLinkmanID, cLinkmanID)
    KVS_TDB_FIELD(Text, Address1, SetAddress1, cAddress1)
    KVS_TDB_FIELD(Text, Address2, SetAddress2, cAddress2)
    //! The address on the identity card.
    KVS_TDB_FIELD(Text, Address3, SetAddress3, cAddress3)
    KVS_TDB_FIELD(Text, TelNum, SetTelNum, cTelNum)
    KVS_TDB_FIELD(Text, DakNum, SetDakNum, cDakNum)
    KVS_TDB_FIELD(Text, InfoSource, SetInfoSource, cInfoSource)
    KVS_TDB_FIELD(Text, Remark, SetRemark, cRemark)
    KVS_TDB_FIELD(Integer, OperatorID, SetOperatorID, cOperatorID)
    KVS_TDB_FIELD(Date, OperateDate, SetOperateDate, cOperateDate)
    KVS_TDB_FIELD(Text, Operator, SetOperator, cOperator)
};

//! A related person (BaseLinkRelation): cLinkID the owner, cLinkmanid the related person.
class TBaseLinkRelation : public TBaseLinkRecord
{
public:
    enum class Col { KVS_TDB_BASELINKRELATION(KVS_TDB_INDEX) };
    TBaseLinkRelation();
    KVS_TDB_FIELD(Integer, LinkID, SetLinkID, cLinkID)
    KVS_TDB_FIELD(Integer, Linkmanid, SetLinkmanid, cLinkmanid)
    KVS_TDB_FIELD(Text, LinkRelation, SetLinkRelation, cLinkRelation)
    KVS_TDB_FIELD(Text, InfoSource, SetInfoSource, cInfoSource)
    KVS_TDB_FIELD(Text, Remark, SetRemark, cRemark)
    KVS_TDB_FIELD(Integer, OperatorID, SetOperatorID, cOperatorID)
    KVS_TDB_FIELD(DateTime, OperateDateTime, SetOperateDateTime, cOperateDateTime)
    KVS_TDB_FIELD(DateTime, CreateDatetime, SetCreateDatetime, cCreateDatetime)
    KVS_TDB_FIELD(Integer, CreatorID, SetCreatorID, cCreatorID)
    //! The related person's code and display name (joined; set by the editors on a choice).
    KVS_TDB_FIELD(Text, LinkmanCode, SetLinkmanCode, cLinkmanCode)
    KVS_TDB_FIELD(Text, LinkmanName, SetLinkmanName, cLinkmanName)
    KVS_TDB_FIELD(Text, OperatorName, SetOperatorName, cOperatorName)
    KVS_TDB_FIELD(Text, CreatorName, SetCreatorName, cCreatorName)
    //! The operator becomes the changer, and the creator of a new entry.
    void Stamp(int operatorKey, const QString &operatorName) override;
    QString ListSql() const override;

protected:
    QString LoadSql() const override;
};

template <typename T>
using TLinkRecordList = std::vector<std::unique_ptr<T>>;
