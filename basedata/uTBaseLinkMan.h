#pragma once

#include "uTvxBaseObject.h"

#include <QDate>
#include <memory>

//! Kinds of person (BaseLinkMan.cType).
enum TLinkManType { lmtEmployee = 1, lmtContact = 2 };

//! One person (table BaseLinkMan): an employee (cType 1) or a contact person (cType 2). Its key
//! is what every table stores as operator, creator or account person; a deleted person keeps its
//! row (and its name on old records) and gives its code free.
class TBaseLinkMan : public TvxDataObject
{
public:
    TBaseLinkMan();
    void Connect() override;
    void Clear() override;
    //! Loads by key, deleted persons too; a key without a row leaves an emptied record that
    //! still carries the key.
    void Load() override;
    //! Refuses a display name another live person holds ("该人名称已经存在！").
    void Insert() override;
    void Update() override;
    //! Soft delete: the code gets the deleted-code prefix so that it is free again.
    void Delete() override;

#define KVS_LINKMAN_TEXT(Name, member)                                                             \
    QString Name() const { return member; }                                                      \
    void Set##Name(const QString &v) { Assign(member, v); }
    KVS_LINKMAN_TEXT(Code, m_code)
    KVS_LINKMAN_TEXT(MnemonicCode, m_mnemonicCode)
    KVS_LINKMAN_TEXT(Surname, m_surname)
    KVS_LINKMAN_TEXT(Name, m_name)
    KVS_LINKMAN_TEXT(Show, m_show)
    KVS_LINKMAN_TEXT(EnglishTitle, m_englishTitle)
    KVS_LINKMAN_TEXT(ChinaTitle, m_chinaTitle)
    KVS_LINKMAN_TEXT(WorkTel, m_workTel)
    KVS_LINKMAN_TEXT(WorkFax, m_workFax)
    KVS_LINKMAN_TEXT(HomeTel, m_homeTel)
    KVS_LINKMAN_TEXT(HomeFax, m_homeFax)
    KVS_LINKMAN_TEXT(MobilePhone, m_mobilePhone)
    KVS_LINKMAN_TEXT(Email, m_email)
    KVS_LINKMAN_TEXT(InstantMessage, m_instantMessage)
    KVS_LINKMAN_TEXT(Work, m_work)
    KVS_LINKMAN_TEXT(NickName, m_nickName)
    KVS_LINKMAN_TEXT(Mate, m_mate)
    KVS_LINKMAN_TEXT(Remark, m_remark)
#undef KVS_LINKMAN_TEXT

    int Type() const { return m_type; }
    void SetType(int v) { Assign(m_type, v); }
    int State() const { return m_state; }
    void SetState(int v) { Assign(m_state, v); }
    int AscriptionCount() const { return m_ascriptionCount; }
    void SetAscriptionCount(int v) { Assign(m_ascriptionCount, v); }
    bool Deleted() const { return m_deleted; }
    void SetDeleted(bool v) { Assign(m_deleted, v); }
    int OperatorID() const { return m_operatorID; }
    void SetOperatorID(int v) { Assign(m_operatorID, v); }
    //! Birthday and anniversary; an invalid date means none.
    QDate Birthday() const { return m_birthday; }
    void SetBirthday(const QDate &v) { Assign(m_birthday, v); }
    QDate RememberDate() const { return m_rememberDate; }
    void SetRememberDate(const QDate &v) { Assign(m_rememberDate, v); }
    QDate OperateDate() const { return m_operateDate; }
    void SetOperateDate(const QDate &v) { Assign(m_operateDate, v); }
    //! The last operator's display name (from Load or the caller); never written.
    QString OperatorName() const { return m_operatorName; }
    void SetOperatorName(const QString &v) { m_operatorName = v; }

    //! Fills the record from the current row of a dataset (texts trimmed).
    void ReadRow(const TClientDataSet *ds, bool throughSetters);

private:
    void checkShow();
    void writeLine(const QString &action);
    QList<QPair<QString, QVariant>> values() const;

    QString m_code, m_mnemonicCode, m_surname, m_name, m_show, m_englishTitle, m_chinaTitle, m_workTel, m_workFax,
        m_homeTel, m_homeFax, m_mobilePhone, m_email, m_instantMessage, m_work, m_nickName, m_mate, m_remark;
    int m_type = 0;
    int m_state = 0;
    int m_ascriptionCount = 0;
    bool m_deleted = false;
    int m_operatorID = -1;
    QDate m_birthday, m_rememberDate, m_operateDate;
    QString m_operatorName;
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
