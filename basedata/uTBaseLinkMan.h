#pragma once

#include "uTdbTable.h"

#include <QDate>
#include <memory>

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
//! row (and its name on old records) and gives its code free.
class TBaseLinkMan : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_BASELINKMAN(KVS_TDB_INDEX) };
    TBaseLinkMan();
    void Connect() override;
    //! Texts empty, numbers 0, operator -1, no birthday or anniversary, today as operate date.
    void Clear() override;
    //! Loads by key, deleted persons too; a key without a row leaves an emptied record that
    //! still carries the key.
    void Load() override;
    //! Refuses a display name another live person holds ("该人名称已经存在！").
    void Insert() override;
    void Update() override;
    //! Soft delete: the code gets the deleted-code prefix so that it is free again.
    void Delete() override;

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
