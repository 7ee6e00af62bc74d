#pragma once

#include "uTBaseLinkRecords.h"
#include "uTdbTable.h"

#include <QDate>
#include <functional>
#include <memory>
#include <vector>

//! Kinds of person (BaseLinkMan.cType).
enum TLinkManType { lmtEmployee = 1, lmtContact = 2 };

// Columns in the table's order, then the last operator's name the load joins in.
#define KVS_TDB_BASELINKMAN(X)                          \
    X(cID, Identity, _, ro)                             \
    X(cCode, Text, _, no)                               \
    X(cMnemonicCode, Text, _, no)                       \
    X(cSurname, Text, _, no)                            \
    X(cName, Text, _, no)                               \
    X(cShow, Text, _, no)                               \
    X(cEnglishTitle, Text, _, no)                       \
    X(cChinaTitle, Text, _, no)                         \
    X(cWorkTel, Text, _, no)                            \
    X(cWorkFax, Text, _, no)                            \
    X(cHomeTel, Text, _, no)                            \
    X(cHomeFax, Text, _, no)                            \
    X(cMobilePhone, Text, _, no)                        \
    X(cEmail, Text, _, no)                              \
    X(cInstantMessage, Text, _, no)                     \
    X(cType, Integer, _, no)                            \
    X(cWork, Text, _, no)                               \
    X(cNickName, Text, _, no)                           \
    X(cMate, Text, _, no)                               \
    X(cBirthday, Date, _, no)                           \
    X(cRememberDate, Date, _, no)                       \
    X(cRemark, Text, _, no)                             \
    X(cState, Integer, _, no)                           \
    X(cAscriptionCount, Integer, _, no)                 \
    X(cDeleteFlag, Boolean, _, no)                      \
    X(cOperatorID, Integer, _, no)                      \
    X(cOperateDate, Date, _, no)                        \
    X(cOperatorName, Text, _, no, TTdbColumn::Joined)

namespace uTBaseLinkMan {
const TTdbTableDef &Table();
} // namespace uTBaseLinkMan

//! One person (table BaseLinkMan): an employee (cType 1) or a contact person (cType 2). Its key
//! is what every table stores as operator, creator or account person; a deleted person keeps its
//! row (and its name on old records) and gives its code free. It owns the person's work,
//! education, family and relation records, loaded on request and written with the person: the
//! person and all its records in one unit, everything or nothing, and after a failure every key
//! and change mark is as it was, so that the save can be tried again.
class TBaseLinkMan : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_BASELINKMAN(KVS_TDB_INDEX) };
    TBaseLinkMan();
    ~TBaseLinkMan() override;
    void Connect() override;
    //! Texts empty, numbers 0, operator -1, no birthday or anniversary, today as operate date;
    //! the record lists emptied.
    void Clear() override;
    //! Loads by key, deleted persons too; a key without a row leaves an emptied record that
    //! still carries the key (LoadPerson tells the two apart). The record lists are not loaded.
    void Load() override;
    //! Load; false when no person has the key.
    bool LoadPerson();
    //! Refuses a display name another live person holds ("该人名称已经存在！"); writes the
    //! records of the lists with the person and stamps who saved.
    void Insert() override;
    //! Writes the person when Modified (stamped with who saved), and the changed, new and
    //! marked records of its lists whether or not the person changed.
    void Update() override;
    //! Soft delete: the code gets the deleted-code prefix so that it is free again; the records
    //! in the lists go with it (records never loaded stay as they are).
    void Delete() override;

    TLinkRecordList<TBaseLinkWork> &Works() { return m_works; }
    TLinkRecordList<TBaseLinkEducation> &Educations() { return m_educations; }
    TLinkRecordList<TBaseLinkFamily> &Families() { return m_families; }
    TLinkRecordList<TBaseLinkRelation> &Relations() { return m_relations; }
    //! A new record of the kind on the person's connection, owned by this person (the caller
    //! adds it to the list); unchanged until the caller fills it.
    std::unique_ptr<TBaseLinkWork> NewWork();
    std::unique_ptr<TBaseLinkEducation> NewEducation();
    std::unique_ptr<TBaseLinkFamily> NewFamily();
    std::unique_ptr<TBaseLinkRelation> NewRelation();
    //! Refills a list with the person's live records in the order they were entered; false
    //! (the list as it was) when they cannot be read.
    bool LoadWorks();
    bool LoadEducations();
    bool LoadFamilies();
    bool LoadRelations();
    //! True when a record of a list was added, changed or marked for deletion.
    bool HasPendingRecords() const;

    //! Key, change mark and fields of the person and of every record of its lists.
    struct TAllStates
    {
        TState person;
        std::vector<TState> records;
    };
    TAllStates SaveAllStates() const;
    void RestoreAllStates(const TAllStates &states);

    KVS_TDB_FIELD(Text, Code, SetCode, cCode)
    KVS_TDB_FIELD(Text, MnemonicCode, SetMnemonicCode, cMnemonicCode)
    KVS_TDB_FIELD(Text, Surname, SetSurname, cSurname)
    KVS_TDB_FIELD(Text, Name, SetName, cName)
    KVS_TDB_FIELD(Text, Show, SetShow, cShow)
    KVS_TDB_FIELD(Text, EnglishTitle, SetEnglishTitle, cEnglishTitle)
    KVS_TDB_FIELD(Text, ChinaTitle, SetChinaTitle, cChinaTitle)
    KVS_TDB_FIELD(Text, WorkTel, SetWorkTel, cWorkTel)
    KVS_TDB_FIELD(Text, WorkFax, SetWorkFax, cWorkFax)
    KVS_TDB_FIELD(Text, HomeTel, SetHomeTel, cHomeTel)
    KVS_TDB_FIELD(Text, HomeFax, SetHomeFax, cHomeFax)
    KVS_TDB_FIELD(Text, MobilePhone, SetMobilePhone, cMobilePhone)
    KVS_TDB_FIELD(Text, Email, SetEmail, cEmail)
    KVS_TDB_FIELD(Text, InstantMessage, SetInstantMessage, cInstantMessage)
    KVS_TDB_FIELD(Text, Work, SetWork, cWork)
    KVS_TDB_FIELD(Text, NickName, SetNickName, cNickName)
    KVS_TDB_FIELD(Text, Mate, SetMate, cMate)
    KVS_TDB_FIELD(Text, Remark, SetRemark, cRemark)
    KVS_TDB_FIELD(Integer, Type, SetType, cType)
    KVS_TDB_FIELD(Integer, State, SetState, cState)
    KVS_TDB_FIELD(Integer, AscriptionCount, SetAscriptionCount, cAscriptionCount)
    KVS_TDB_FIELD(Boolean, Deleted, SetDeleted, cDeleteFlag)
    KVS_TDB_FIELD(Integer, OperatorID, SetOperatorID, cOperatorID)
    //! Birthday and anniversary; an invalid date means none.
    KVS_TDB_FIELD(Date, Birthday, SetBirthday, cBirthday)
    KVS_TDB_FIELD(Date, RememberDate, SetRememberDate, cRememberDate)
    KVS_TDB_FIELD(Date, OperateDate, SetOperateDate, cOperateDate)
    //! The last operator's display name (from Load or the caller); never written.
    KVS_TDB_FIELD(Text, OperatorName, SetOperatorName, cOperatorName)

private:
    void checkShow();
    void writeLine(const QString &action);
    void stamp();
    //! The writes as one unit; after a failure the person and its records are as before.
    void inUnit(const std::function<void()> &writes);
    void saveRecords();
    void deleteRecords();
    template <typename F>
    void forEachRecord(F &&f) const;

    TLinkRecordList<TBaseLinkWork> m_works;
    TLinkRecordList<TBaseLinkEducation> m_educations;
    TLinkRecordList<TBaseLinkFamily> m_families;
    TLinkRecordList<TBaseLinkRelation> m_relations;
};

//! The live contact persons, with the code and name of who saved each last.
class TBaseLinkMans : public TContainerObject
{
public:
    TBaseLinkMans();
    int GetRecordCount() override;
    //! 0 opened, -1 on failure.
    int Open() override;
};

//! Hands out person objects, tells whether a code is used and proposes the next free code.
class TBaseLinkManManager : public TBaseObject
{
public:
    TBaseLinkManManager();
    void Connect() override;
    TBaseLinkMans *LinkMans() const { return m_linkMans.get(); }

    //! True when a person other than id holds exactly this code (either kind, deleted included).
    bool IsCodeUsed(const QString &code, int id);
    std::unique_ptr<TBaseLinkMan> NewLinkMan();
    //! The next free four-digit person code (both kinds count); "-1" when none is left.
    QString GetNewCode();
    //! The contact person (cType 2) with that code, deleted ones too; nullptr when none.
    std::unique_ptr<TBaseLinkMan> FindByCode(const QString &code);

private:
    std::unique_ptr<TBaseLinkMans> m_linkMans;
};

//! The base-data code rule for a typed code: an integer, left-padded with "0" to four digits
//! ("12" -> "0012"). Empty when the text is not a whole number from 0 to 9999 (so the proposal
//! "-1" of a full table is never stored as "00-1").
QString NormalizeBaseCode(const QString &typed);
