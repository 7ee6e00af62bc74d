#pragma once

#include "uTdbTable.h"

#include <QDate>
#include <memory>
#include <vector>

//! The node kinds of the companies tree (BaseInfoTree.cCombinedTypeID of tree 6).
enum TCompanyNodeKind { cnkContact = 2, cnkCompany = 3 };

//! The roles a select view or the editor fixes: any company, a customer, a provider or an
//! outsourcing unit.
enum TCompanyKind { ckCompany = 1, ckCustomer = 2, ckProvider = 3, ckDepositary = 4 };

// Columns in the table's order, then the last operator's name the load joins in.
#define KVS_TDB_BASECORPORATION(X)                     \
    X(cID, Identity, _, ro)                            \
    X(cCode, Text, _, no)                              \
    X(cShortName, Text, _, no)                         \
    X(cMnemonicCode, Text, _, no)                      \
    X(cName, Text, _, no)                              \
    X(cCountry, Text, _, no)                           \
    X(cProvince, Text, _, no)                          \
    X(cStreet, Text, _, no)                            \
    X(cOrganizationID, Text, _, no)                    \
    X(cPostCode, Text, _, no)                          \
    X(cTel, Text, _, no)                               \
    X(cFax, Text, _, no)                               \
    X(cWeb, Text, _, no)                               \
    X(cExplain, Text, _, no)                           \
    X(cAbstract, Text, _, no)                          \
    X(cIsClient, Boolean, _, no)                       \
    X(cIsProvider, Boolean, _, no)                     \
    X(cIsDepositary, Boolean, _, no)                   \
    X(cAscriptionCount, Integer, _, no)                \
    X(cDeleteFlag, Boolean, _, no)                     \
    X(cOperatorID, Integer, _, no)                     \
    X(cOperateDate, Date, _, no)                       \
    X(cOperatorName, Text, _, no, TTdbColumn::Joined)

#define KVS_TDB_BASECOMPANYFINANCE(X)                  \
    X(cID, Identity, _, ro)                            \
    X(cCompanyID, Integer, _, no)                      \
    X(cBank, Text, _, no)                              \
    X(cBankAccount, Text, _, no)                       \
    X(cAccountMan, Text, _, no)                        \
    X(cInfoSource, Text, _, no)                        \
    X(cRemark, Text, _, no)                            \
    X(cDeleteFlag, Boolean, _, no)                     \
    X(cOperatorID, Integer, _, no)                     \
    X(cOperateDate, Date, _, no)

// cCompanyName is the taxpayer's name as registered, entered apart from the company's own name.
#define KVS_TDB_BASECOMPANYTAX(X)                      \
    X(cID, Identity, _, ro)                            \
    X(cCompanyID, Integer, _, no)                      \
    X(cCompanyName, Text, _, no)                       \
    X(cTel, Text, _, no)                               \
    X(cAddress, Text, _, no)                           \
    X(cTax, Text, _, no)                               \
    X(cBankAccount, Text, _, no)                       \
    X(cRemark, Text, _, no)                            \
    X(cDeleteFlag, Boolean, _, no)                     \
    X(cOperatorID, Integer, _, no)                     \
    X(cOperateDate, Date, _, no)

// The person's code and display name and who entered the entry are joined in by the company.
#define KVS_TDB_BASECOMPANYLINKMAN(X)                  \
    X(cID, Identity, _, ro)                            \
    X(cCompanyID, Integer, _, no)                      \
    X(cLinkManID, Integer, _, no)                      \
    X(cDuty, Text, _, no)                              \
    X(cRelation, Text, _, no)                          \
    X(cDepartment, Text, _, no)                        \
    X(cOffice, Text, _, no)                            \
    X(cRemark, Text, _, no)                            \
    X(cDeleteFlag, Boolean, _, no)                     \
    X(cOperatorID, Integer, _, no)                     \
    X(cOperateDate, Date, _, no)                       \
    X(cLinkManCode, Text, _, no, TTdbColumn::Joined)   \
    X(cLinkManName, Text, _, no, TTdbColumn::Joined)   \
    X(cOperatorName, Text, _, no, TTdbColumn::Joined)

namespace uTBaseCorporation {
const TTdbTableDef &Table();
const TTdbTableDef &FinanceTable();
const TTdbTableDef &TaxTable();
const TTdbTableDef &LinkmanTable();
} // namespace uTBaseCorporation

//! What a finance or tax record shares: one live row per company, soft deleted with it.
class TBaseCompanyRecord : public TTdbRecord
{
public:
    TBaseCompanyRecord(const TTdbTableDef &def, int typeCode);
    void Connect() override;
    //! Soft delete; the fields stay as they are.
    void Delete() override;
    int CompanyID() const { return AsInteger(Def().IndexOf(QStringLiteral("cCompanyID"))); }
    void SetCompanyID(int id) { SetValue(Def().IndexOf(QStringLiteral("cCompanyID")), id); }
    //! Who saved, without counting as a change.
    void Stamp(int operatorKey);
    //! Reads the company's live row; false (a cleared record, not stored) when it has none.
    bool LoadForCompany(int companyID);
    //! Writes the stored row whether changed or not; false when no row has the key.
    bool Rewrite() { return WriteRow() > 0; }
};

//! The bank, account and account holder of a company (BaseCompanyFinance).
class TBaseCompanyFinance : public TBaseCompanyRecord
{
public:
    enum class Col { KVS_TDB_BASECOMPANYFINANCE(KVS_TDB_INDEX) };
    TBaseCompanyFinance();
    KVS_TDB_FIELD(Text, Bank, SetBank, cBank)
    KVS_TDB_FIELD(Text, BankAccount, SetBankAccount, cBankAccount)
    KVS_TDB_FIELD(Text, AccountMan, SetAccountMan, cAccountMan)
    KVS_TDB_FIELD(Text, InfoSource, SetInfoSource, cInfoSource)
    KVS_TDB_FIELD(Text, Remark, SetRemark, cRemark)
    KVS_TDB_FIELD(Integer, OperatorID, SetOperatorID, cOperatorID)
    KVS_TDB_FIELD(Date, OperateDate, SetOperateDate, cOperateDate)
};

//! The name, address, telephone, tax number and account under which a company pays tax
//! (BaseCompanyTax).
class TBaseCompanyTax : public TBaseCompanyRecord
{
public:
    enum class Col { KVS_TDB_BASECOMPANYTAX(KVS_TDB_INDEX) };
    TBaseCompanyTax();
    //! The taxpayer's name.
    KVS_TDB_FIELD(Text, CompanyName, SetCompanyName, cCompanyName)
    KVS_TDB_FIELD(Text, Tel, SetTel, cTel)
    KVS_TDB_FIELD(Text, Address, SetAddress, cAddress)
    KVS_TDB_FIELD(Text, Tax, SetTax, cTax)
    KVS_TDB_FIELD(Text, BankAccount, SetBankAccount, cBankAccount)
    KVS_TDB_FIELD(Text, Remark, SetRemark, cRemark)
    KVS_TDB_FIELD(Integer, OperatorID, SetOperatorID, cOperatorID)
    KVS_TDB_FIELD(Date, OperateDate, SetOperateDate, cOperateDate)
};

//! A person (BaseLinkMan) filed as a contact of a company, with the duty, relation, department
//! and office there (BaseCompanyLinkman). Entries are removed outright. The record's delete flag
//! (DeleteFlag) marks it for removal at the company's next save.
class TBaseCompanyLinkman : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_BASECOMPANYLINKMAN(KVS_TDB_INDEX) };
    TBaseCompanyLinkman();
    void Connect() override;
    //! What a list shows for an entry whose person row is gone.
    static QString MissingPersonText() { return QStringLiteral("(人员已删除)"); }

    KVS_TDB_FIELD(Integer, CompanyID, SetCompanyID, cCompanyID)
    KVS_TDB_FIELD(Integer, LinkManID, SetLinkManID, cLinkManID)
    KVS_TDB_FIELD(Text, Duty, SetDuty, cDuty)
    KVS_TDB_FIELD(Text, Relation, SetRelation, cRelation)
    KVS_TDB_FIELD(Text, Department, SetDepartment, cDepartment)
    KVS_TDB_FIELD(Text, Office, SetOffice, cOffice)
    KVS_TDB_FIELD(Text, Remark, SetRemark, cRemark)
    KVS_TDB_FIELD(Integer, OperatorID, SetOperatorID, cOperatorID)
    KVS_TDB_FIELD(Date, OperateDate, SetOperateDate, cOperateDate)
    // Joined by the company's list of entries (or set by the editor on a choice).
    KVS_TDB_FIELD(Text, LinkManCode, SetLinkManCode, cLinkManCode)
    KVS_TDB_FIELD(Text, LinkManName, SetLinkManName, cLinkManName)
    KVS_TDB_FIELD(Text, OperatorName, SetOperatorName, cOperatorName)
};

//! One trading company (table BaseCorporation): a customer, a provider and an outsourcing unit
//! by three independent flags. It owns its finance record, its tax record and its contact
//! entries, which it saves and deletes with itself as one unit: everything or nothing, and after
//! a failure every key and change mark is as it was, so that the save can be tried again. A
//! company is never removed: a delete marks it and gives its code a deletion prefix.
class TBaseCorporation : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_BASECORPORATION(KVS_TDB_INDEX) };
    TBaseCorporation();
    ~TBaseCorporation() override;
    void Connect() override;
    //! Texts empty, no role, operator -1, today; the finance and tax records cleared, no
    //! contact entries.
    void Clear() override;
    //! Loads by key with the last operator's name; a key without a row leaves a cleared company
    //! with ID 0 (LoadCompany tells the two apart). The owned records are not loaded.
    void Load() override;
    bool LoadCompany();
    //! Refuses a short name or name a live company holds ("该公司名称或者简称已经存在！", letter
    //! case and surrounding blanks ignored), then writes the company and its owned records.
    void Insert() override;
    //! Writes the company when Modified (with the same check), and its owned records whether or
    //! not it changed; raises when no row has the key.
    void Update() override;
    //! Soft delete with the deleted-code prefix; the finance and tax rows are marked and every
    //! contact entry of the company is removed.
    void Delete() override;

    TBaseCompanyFinance *Finance() const { return m_finance.get(); }
    TBaseCompanyTax *Tax() const { return m_tax.get(); }
    std::vector<std::unique_ptr<TBaseCompanyLinkman>> &Linkmen() { return m_linkmen; }
    //! A new contact entry of this company, unchanged until the caller fills it; the caller
    //! adds it to Linkmen.
    std::unique_ptr<TBaseCompanyLinkman> NewLinkman();
    //! The entry of that person in Linkmen (marked ones too); nullptr when there is none.
    TBaseCompanyLinkman *FindLinkman(int personID) const;
    //! Read the company's owned records; false (as they were) when they cannot be read.
    bool LoadFinance();
    bool LoadTax();
    //! Every entry of the company, an entry whose person is gone showing MissingPersonText.
    bool LoadLinkmen();
    //! True when the finance or tax record changed or a contact entry was added, changed or
    //! marked.
    bool HasPendingRecords() const;
    //! Changes a person's filing count: kind 1 adds one, kind 2 takes one away (never below 0),
    //! any other kind sets 0. False when the person cannot be loaded or written.
    bool UpdateLinkManAscription(int linkManID, int kind);

    //! What the saves restore after a failure: the company's and every owned record's state.
    struct TAllStates
    {
        TState company;
        TState finance;
        TState tax;
        std::vector<std::pair<TState, bool>> linkmen;
    };
    TAllStates SaveAllStates() const;
    void RestoreAllStates(const TAllStates &states);

    KVS_TDB_FIELD(Text, Code, SetCode, cCode)
    KVS_TDB_FIELD(Text, ShortName, SetShortName, cShortName)
    KVS_TDB_FIELD(Text, MnemonicCode, SetMnemonicCode, cMnemonicCode)
    KVS_TDB_FIELD(Text, Name, SetName, cName)
    KVS_TDB_FIELD(Text, Country, SetCountry, cCountry)
    KVS_TDB_FIELD(Text, Province, SetProvince, cProvince)
    KVS_TDB_FIELD(Text, Street, SetStreet, cStreet)
    KVS_TDB_FIELD(Text, OrganizationID, SetOrganizationID, cOrganizationID)
    KVS_TDB_FIELD(Text, PostCode, SetPostCode, cPostCode)
    KVS_TDB_FIELD(Text, Tel, SetTel, cTel)
    KVS_TDB_FIELD(Text, Fax, SetFax, cFax)
    KVS_TDB_FIELD(Text, Web, SetWeb, cWeb)
    KVS_TDB_FIELD(Text, Explain, SetExplain, cExplain)
    KVS_TDB_FIELD(Text, Abstract, SetAbstract, cAbstract)
    KVS_TDB_FIELD(Boolean, IsClient, SetIsClient, cIsClient)
    KVS_TDB_FIELD(Boolean, IsProvider, SetIsProvider, cIsProvider)
    KVS_TDB_FIELD(Boolean, IsDepositary, SetIsDepositary, cIsDepositary)
    KVS_TDB_FIELD(Integer, AscriptionCount, SetAscriptionCount, cAscriptionCount)
    KVS_TDB_FIELD(Boolean, Deleted, SetDeleted, cDeleteFlag)
    KVS_TDB_FIELD(Integer, OperatorID, SetOperatorID, cOperatorID)
    KVS_TDB_FIELD(Date, OperateDate, SetOperateDate, cOperateDate)
    KVS_TDB_FIELD(Text, OperatorName, SetOperatorName, cOperatorName)

private:
    void checkNames();
    void stamp();
    void saveOwned();
    void inUnit(const std::function<void()> &writes);

    std::unique_ptr<TBaseCompanyFinance> m_finance;
    std::unique_ptr<TBaseCompanyTax> m_tax;
    std::vector<std::unique_ptr<TBaseCompanyLinkman>> m_linkmen;
};

//! The live companies in code order, with the code and name of who saved each last.
class TBaseCorporations : public TvxContainerObject
{
public:
    TBaseCorporations();
    void Connect() override;
    int GetRecordCount() override;
    //! 0 opened, -1 on failure.
    int Open() override;
};

//! Hands out company objects, checks and proposes codes and finds a live company by its code.
class TBaseCorporationManager : public TvxBaseObject
{
public:
    TBaseCorporationManager();
    void Connect() override;
    TBaseCorporations *Corporations() const { return m_list.get(); }

    //! A new company on the manager's connection; nullptr when it cannot be made.
    std::unique_ptr<TBaseCorporation> NewCorporation();
    //! True when a company other than id holds exactly this code (deleted ones included).
    bool IsCodeUsed(const QString &code, int id);
    //! The next free four-digit code; "-1" when none is left.
    QString GetNewCode();
    //! The live company of that code (surrounding blanks ignored), of any kind or of one role;
    //! nullptr when there is none. The result is unchanged (Modified off).
    std::unique_ptr<TBaseCorporation> FindByCode(const QString &code, int kind = ckCompany);
    std::unique_ptr<TBaseCorporation> FindClientByCode(const QString &code) { return FindByCode(code, ckCustomer); }
    std::unique_ptr<TBaseCorporation> FindProviderByCode(const QString &code) { return FindByCode(code, ckProvider); }
    std::unique_ptr<TBaseCorporation> FindDepositaryByCode(const QString &code) { return FindByCode(code, ckDepositary); }
    //! The live company with that key, loaded; nullptr when none (or deleted).
    std::unique_ptr<TBaseCorporation> FindByID(int id, int kind = ckCompany);

private:
    std::unique_ptr<TBaseCorporations> m_list;
};

//! The condition on BaseCorporation's role flags for a kind ("1 = 1" for any company).
QString CompanyKindCondition(int kind, const QString &alias = QString());
