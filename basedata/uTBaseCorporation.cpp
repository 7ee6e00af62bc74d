/*
 * Maps a trading company and the rows it owns (one finance row, one tax row and any number of
 * contact entries) onto database records, plus a list and a manager over the company table.
 * TBaseCorporation is the hub: Connect hands its connection to the finance and tax records, and
 * the Load methods fill them. Insert, Update and Delete each run inside inUnit, which snapshots
 * every record's state first and restores it when the unit fails. saveOwned copies ID() into new
 * owned rows, so the company row is always written before them. The manager builds connected
 * companies and resolves a code or key to a loaded company whose role has been checked.
 */
#include "uTBaseCorporation.h"

#include "uTBaseLinkMan.h"
#include "uTBaseSave.h"
#include "uTSession.h"
#include "uTSqlDialect.h"
#include "uTSqlUtils.h"

// Each table definition is a function-local static, built on the first call and then shared by
// every record of that table, with cID as the key.
const TTdbTableDef &uTBaseCorporation::Table()
{
    static const TTdbTableDef def(QStringLiteral("BaseCorporation"), {KVS_TDB_BASECORPORATION(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &uTBaseCorporation::FinanceTable()
{
    static const TTdbTableDef def(QStringLiteral("BaseCompanyFinance"), {KVS_TDB_BASECOMPANYFINANCE(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &uTBaseCorporation::TaxTable()
{
    static const TTdbTableDef def(QStringLiteral("BaseCompanyTax"), {KVS_TDB_BASECOMPANYTAX(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &uTBaseCorporation::LinkmanTable()
{
    static const TTdbTableDef def(QStringLiteral("BaseCompanyLinkman"), {KVS_TDB_BASECOMPANYLINKMAN(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

// Builds a WHERE fragment for a role. With alias "BC" and ckProvider it yields "BC.cIsProvider =
// 1". ckCompany and any unknown kind give "1 = 1", which matches every row and ignores the alias.
QString CompanyKindCondition(int kind, const QString &alias)
{
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    switch (kind) {
    case ckCustomer:
        return prefix + QStringLiteral("cIsClient = 1");
    case ckProvider:
        return prefix + QStringLiteral("cIsProvider = 1");
    case ckDepositary:
        return prefix + QStringLiteral("cIsDepositary = 1");
    default:
        return QStringLiteral("1 = 1");
    }
}

namespace {
// Raised by Update and Delete when a write touched no row, which means no row has the key any
// more.
[[noreturn]] void raiseMissing()
{
    throw EDataError(EDataError::Category::Other, QStringLiteral("该往来单位不存在，可能已被删除。"));
}
} // namespace

// ---------------------------------------------------------------- finance and tax

TBaseCompanyRecord::TBaseCompanyRecord(const TTdbTableDef &def, int typeCode) : TTdbRecord(def)
{
    SetTypeCode(typeCode);
    Clear();
}

void TBaseCompanyRecord::Connect()
{
    TTdbRecord::Connect();
    // Swaps in the connection-qualified table name once connected; the SQL in LoadForCompany
    // builds on TableName().
    SetTableName(QualifyTableName(Def().Table()));
}

void TBaseCompanyRecord::Delete()
{
    // Only cDeleteFlag is written to the stored row; the values held in memory are not touched.
    WriteColumns({{Def().IndexOf(QStringLiteral("cDeleteFlag")), true}});
}

void TBaseCompanyRecord::Stamp(int operatorKey)
{
    // The change mark is saved here and put back at the end, so stamping alone never makes an
    // unchanged record look modified. An operatorKey below 0 leaves cOperatorID as it is, while
    // the date is always set to today.
    const bool modified = Modified();
    if (operatorKey >= 0)
        SetValue(Def().IndexOf(QStringLiteral("cOperatorID")), operatorKey);
    SetValue(Def().IndexOf(QStringLiteral("cOperateDate")), QDate::currentDate());
    SetModified(modified);
}

bool TBaseCompanyRecord::LoadForCompany(int companyID)
{
    Clear();
    // One live row per company; should an old database hold more, the latest counts.
    if (LoadFirst(QStringLiteral("SELECT * FROM %1 WHERE cCompanyID = :company AND cDeleteFlag = 0 ORDER BY cID DESC")
                      .arg(TableName()),
                  {{QStringLiteral("company"), companyID}}))
        return true;
    // No live row: the record is cleared again, so nothing read before the miss remains and
    // saveOwned will insert a fresh row for the company.
    Clear();
    return false;
}

TBaseCompanyFinance::TBaseCompanyFinance() : TBaseCompanyRecord(uTBaseCorporation::FinanceTable(), 1416)
{
}

TBaseCompanyTax::TBaseCompanyTax() : TBaseCompanyRecord(uTBaseCorporation::TaxTable(), 1417)
{
}

// ---------------------------------------------------------------- contact entries

TBaseCompanyLinkman::TBaseCompanyLinkman() : TTdbRecord(uTBaseCorporation::LinkmanTable())
{
    SetTypeCode(1418);
    Clear();
}

void TBaseCompanyLinkman::Connect()
{
    TTdbRecord::Connect();
    SetTableName(QualifyTableName(Def().Table()));
}

// ---------------------------------------------------------------- TBaseCorporation

TBaseCorporation::TBaseCorporation()
    : TTdbRecord(uTBaseCorporation::Table()), m_finance(std::make_unique<TBaseCompanyFinance>()),
      m_tax(std::make_unique<TBaseCompanyTax>())
{
    SetTypeCode(1415);
    Clear();
}

TBaseCorporation::~TBaseCorporation() = default;

void TBaseCorporation::Connect()
{
    TTdbRecord::Connect();
    SetTableName(QualifyTableName(Def().Table()));
    // The finance and tax records use the company's connection and must be connected before
    // LoadFinance, LoadTax or a save reaches them; contact entries are given the connection when
    // they are created.
    m_finance->SetConnection(Connection());
    m_finance->Connect();
    m_tax->SetConnection(Connection());
    m_tax->Connect();
}

void TBaseCorporation::Clear()
{
    TTdbRecord::Clear();
    StoreValue(int(Col::cOperateDate), QDate::currentDate());
    // The null checks let Clear run even when the owned records have not been made yet.
    if (m_finance)
        m_finance->Clear();
    if (m_tax)
        m_tax->Clear();
    // Entries are dropped rather than marked, so a save after Clear writes none of them.
    m_linkmen.clear();
}

void TBaseCorporation::Load()
{
    LoadCompany();
}

bool TBaseCorporation::LoadCompany()
{
    const int key = ID();
    // The LEFT JOIN keeps the company when its last operator's BaseLinkMan row is gone; only the
    // joined name is then empty.
    if (LoadFirst(QStringLiteral("SELECT BC.*, OP.cShow AS cOperatorName FROM %1 BC LEFT JOIN %2 OP ON BC.cOperatorID = OP.cID "
                                 "WHERE BC.cID = :id")
                      .arg(TableName(), QualifyTableName(QStringLiteral("BaseLinkMan"))),
                  {{QStringLiteral("id"), key}}))
        return true;
    // On a miss the company is cleared and its ID set to 0, so the caller can tell it from a
    // loaded company by the ID as well as by the false result.
    Clear();
    SetID(0);
    return false;
}

std::unique_ptr<TBaseCompanyLinkman> TBaseCorporation::NewLinkman()
{
    auto entry = NewConnectedObject<TBaseCompanyLinkman>(Connection());
    entry->SetCompanyID(ID());
    entry->SetOperatorID(OperatorID());
    // Marked unchanged so that only the caller's own edits count as changes. saveOwned inserts any
    // unstored, unmarked entry whatever this mark says, and it sets the company ID again at that
    // point, which covers a company that had no ID yet.
    entry->SetModified(false);
    return entry;
}

TBaseCompanyLinkman *TBaseCorporation::FindLinkman(int personID) const
{
    // Linear search that returns the first match; the entry stays owned by m_linkmen.
    for (const auto &entry : m_linkmen) {
        if (entry->LinkManID() == personID)
            return entry.get();
    }
    return nullptr;
}

bool TBaseCorporation::LoadFinance()
{
    try {
        // Returns true even when the company has no finance row, in which case the record is left
        // cleared; it returns false only when reading throws.
        m_finance->LoadForCompany(ID());
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TBaseCorporation::LoadTax()
{
    try {
        m_tax->LoadForCompany(ID());
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TBaseCorporation::LoadLinkmen()
{
    try {
        const QString person = QualifyTableName(QStringLiteral("BaseLinkMan"));
        TClientDataSet ds(Connection());
        // A LEFT JOIN: an entry whose person row is gone is still listed (and removed with its
        // company) instead of being lost from sight.
        ds.SetCommandText(QStringLiteral("SELECT CL.*, LM.cCode AS cLinkManCode, LM.cShow AS cLinkManName, OP.cShow AS cOperatorName "
                                         "FROM %1 CL LEFT JOIN %2 LM ON CL.cLinkManID = LM.cID "
                                         "LEFT JOIN %2 OP ON CL.cOperatorID = OP.cID WHERE CL.cCompanyID = :company ORDER BY CL.cID")
                              .arg(QualifyTableName(uTBaseCorporation::LinkmanTable().Table()), person));
        ds.SetParam(QStringLiteral("company"), ID());
        ds.Open();
        // Entries are gathered in a local vector and moved into m_linkmen only after every row has
        // been read, so a failure leaves the current list as it was.
        std::vector<std::unique_ptr<TBaseCompanyLinkman>> loaded;
        for (; !ds.Eof(); ds.Next()) {
            auto entry = NewConnectedObject<TBaseCompanyLinkman>(Connection());
            entry->ReadRow(&ds);
            // A NULL joined name means the person row is gone. The placeholder is shown instead
            // and the change mark is reset, so the placeholder never counts as an edit.
            if (ds.FieldByName(QStringLiteral("cLinkManName")).IsNull()) {
                entry->SetLinkManName(TBaseCompanyLinkman::MissingPersonText());
                entry->SetModified(false);
            }
            loaded.push_back(std::move(entry));
        }
        m_linkmen = std::move(loaded);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TBaseCorporation::HasPendingRecords() const
{
    // The company's own change mark is not part of this test.
    if (m_finance->Modified() || m_tax->Modified())
        return true;
    for (const auto &entry : m_linkmen) {
        // A stored entry is pending when it is marked or changed; an unstored one is pending when
        // it is not marked, since it would be inserted. An unstored, marked entry counts as
        // nothing, which matches saveOwned never writing it.
        if (entry->Stored() ? entry->DeleteFlag() || entry->Modified() : !entry->DeleteFlag())
            return true;
    }
    return false;
}

TBaseCorporation::TAllStates TBaseCorporation::SaveAllStates() const
{
    TAllStates states{SaveState(), m_finance->SaveState(), m_tax->SaveState(), {}};
    for (const auto &entry : m_linkmen)
        states.linkmen.emplace_back(entry->SaveState(), entry->DeleteFlag());
    return states;
}

void TBaseCorporation::RestoreAllStates(const TAllStates &states)
{
    RestoreState(states.company);
    m_finance->RestoreState(states.finance);
    m_tax->RestoreState(states.tax);
    // Restores by position, up to the shorter of the two lists. Entries added after the snapshot
    // keep their present state, and the list itself is neither shrunk nor refilled, so an emptied
    // m_linkmen gets no entry states back.
    for (size_t i = 0; i < states.linkmen.size() && i < m_linkmen.size(); ++i) {
        m_linkmen[i]->RestoreState(states.linkmen[i].first);
        m_linkmen[i]->SetDeleteFlag(states.linkmen[i].second);
    }
}

void TBaseCorporation::checkNames()
{
    const TSqlDialect &d = Connection()->Dialect();
    // A single query looks for another live company (cID <> :id) whose trimmed short name equals
    // this short name or whose trimmed name equals this name, compared case-insensitively through
    // the dialect. For example, a short name of " Acme " matches a live row holding "ACME". Short
    // names are not compared with full names.
    OpenSql(QStringLiteral("SELECT cID FROM %1 WHERE cDeleteFlag = 0 AND cID <> :id AND (%2 OR %3)")
                .arg(TableName(), d.CiEquals(QStringLiteral("trim(cShortName)"), QStringLiteral(":short")),
                     d.CiEquals(QStringLiteral("trim(cName)"), QStringLiteral(":name"))),
            {{QStringLiteral("id"), ID()}, {QStringLiteral("short"), ShortName().trimmed()}, {QStringLiteral("name"), Name().trimmed()}});
    const bool taken = !DataSet()->Eof();
    // The dataset is closed before the throw so that it is not left open.
    DataSet()->Close();
    if (taken)
        throw EDataError(EDataError::Category::Duplicate, QStringLiteral("该公司名称或者简称已经存在！"));
}

void TBaseCorporation::stamp()
{
    const TCurrentOperator op = CurrentOperator(Connection());
    // With no current operator (personKey below 0) nothing is stamped, so the operator, name and
    // date stay as they were.
    if (op.personKey < 0)
        return;
    SetOperatorID(op.personKey);
    SetOperatorName(op.name);
    SetOperateDate(QDate::currentDate());
}

void TBaseCorporation::saveOwned()
{
    const int operatorKey = CurrentOperator(Connection()).personKey;
    // Stored and changed: stamped and rewritten, with a missing row raising the given message.
    // Stored and unchanged: left alone. Unstored but marked: raises the same message. Any other
    // unstored record gets this company's ID, is stamped and is inserted, so a company's first
    // save creates both rows even when they are empty.
    const auto saveOne = [&](TBaseCompanyRecord &record, const QString &failure) {
        if (record.Stored()) {
            if (record.Modified()) {
                record.Stamp(operatorKey);
                if (!record.Rewrite())
                    throw EDataError(EDataError::Category::Other, failure);
            }
        } else if (record.DeleteFlag()) {
            throw EDataError(EDataError::Category::Other, failure);
        } else {
            record.SetCompanyID(ID());
            record.Stamp(operatorKey);
            record.Insert();
        }
    };
    saveOne(*m_finance, QStringLiteral("保存往来单位的财务信息时出错。"));
    saveOne(*m_tax, QStringLiteral("保存往来单位的税务信息时出错。"));
    // Stored entries that are marked are deleted outright, and changed ones are updated. Unstored
    // entries are tied to this company and inserted, keeping an operator the caller already set
    // and taking today's date.
    for (const auto &entry : m_linkmen) {
        if (entry->Stored()) {
            if (entry->DeleteFlag()) {
                entry->Delete();
            } else if (entry->Modified()) {
                entry->Update();
            }
        } else if (!entry->DeleteFlag()) { // an entry added and removed again is never written
            entry->SetCompanyID(ID());
            if (entry->OperatorID() < 0 && operatorKey >= 0)
                entry->SetOperatorID(operatorKey);
            entry->SetOperateDate(QDate::currentDate());
            entry->Insert();
        }
    }
}

void TBaseCorporation::inUnit(const std::function<void()> &writes)
{
    // The snapshot is taken before any write. RunUnit is passed the restore lambda so that, after
    // a failure, in-memory keys and change marks set by partial writes go back to this snapshot.
    const TAllStates before = SaveAllStates();
    RunUnit(Connection(), writes, [&] { RestoreAllStates(before); }, this);
}

void TBaseCorporation::Insert()
{
    // The name check and the stamp come before InsertRow so that the row carries the operator, and
    // saveOwned follows because it needs the new ID. The log entry is written only when the unit
    // returns without throwing.
    inUnit([this] {
        checkNames();
        stamp();
        InsertRow();
        saveOwned();
    });
    WriteLog(QStringLiteral("往来单位新增 ID(%1)").arg(ID()));
}

void TBaseCorporation::Update()
{
    inUnit([this] {
        // An unchanged company skips the check and the write, but its owned records are still
        // saved, so a change to a contact entry alone is written.
        if (Modified()) {
            checkNames();
            stamp();
            if (WriteRow() == 0)
                raiseMissing();
        }
        saveOwned();
    });
    WriteLog(QStringLiteral("往来单位修改 ID(%1)").arg(ID()));
}

void TBaseCorporation::Delete()
{
    inUnit([this] {
        // The code is replaced by the form MakeDeletedCode builds from the trimmed code, and it is
        // written together with the flag. Zero rows written means the company is gone, and the
        // unit is abandoned before any owned row is touched.
        const QString deletedCode = MakeDeletedCode(Connection(), QStringLiteral("cCode"), TableName(), Code().trimmed());
        if (WriteColumns({{int(Col::cCode), deletedCode}, {int(Col::cDeleteFlag), true}}) == 0)
            raiseMissing();
        // The finance and tax rows are marked, whether loaded or not; every contact entry of the
        // company goes, those whose person is gone included.
        for (const QString &table : {uTBaseCorporation::FinanceTable().Table(), uTBaseCorporation::TaxTable().Table()})
            ExecSql(QStringLiteral("UPDATE %1 SET cDeleteFlag = 1 WHERE cCompanyID = :company").arg(QualifyTableName(table)),
                    {{QStringLiteral("company"), ID()}});
        ExecSql(QStringLiteral("DELETE FROM %1 WHERE cCompanyID = :company").arg(QualifyTableName(uTBaseCorporation::LinkmanTable().Table())),
                {{QStringLiteral("company"), ID()}});
        // The in-memory company and owned records are brought in line with what was written only
        // after every statement has succeeded; SetModified(false) is used because those values are
        // now stored.
        SetCode(deletedCode);
        SetDeleted(true);
        SetModified(false);
        m_finance->SetDeleteFlag(true);
        m_tax->SetDeleteFlag(true);
        m_linkmen.clear();
    });
    WriteLog(QStringLiteral("往来单位删除 ID(%1)").arg(ID()));
}

bool TBaseCorporation::UpdateLinkManAscription(int linkManID, int kind)
{
    // Keys below 1 are refused without touching the database.
    if (linkManID < 1)
        return false;
    try {
        auto person = NewConnectedObject<TBaseLinkMan>(Connection());
        person->SetID(linkManID);
        if (!person->LoadPerson())
            return false;
        const int count = person->AscriptionCount();
        // Example: a count of 3 becomes 4 with kind 1 and 2 with kind 2; a count of 0 with kind 2
        // stays 0; kind 0 sets 0.
        person->SetAscriptionCount(kind == 1 ? count + 1 : kind == 2 ? std::max(0, count - 1) : 0);
        person->Update();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// ---------------------------------------------------------------- TBaseCorporations

TBaseCorporations::TBaseCorporations()
{
    SetTypeCode(2419);
}

void TBaseCorporations::Connect()
{
    TvxContainerObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("BaseCorporation")));
}

int TBaseCorporations::Open()
{
    // Only live companies are listed, with BC.cCode given as the order column. The operator's code
    // and name come through a LEFT JOIN, so a company whose operator is gone is still listed.
    return OpenWithFilter(QStringLiteral("SELECT BC.*, OP.cCode AS cOperatorCode, OP.cShow AS cOperatorName FROM %1 BC "
                                         "LEFT JOIN %2 OP ON BC.cOperatorID = OP.cID WHERE BC.cDeleteFlag = 0")
                              .arg(TableName(), QualifyTableName(QStringLiteral("BaseLinkMan"))),
                          QStringLiteral("BC.cCode"));
}

int TBaseCorporations::GetRecordCount()
{
    // Counts the same live rows without the join.
    return CountWithFilter(QStringLiteral("SELECT Count(BC.cID) AS cRecordCount FROM %1 BC WHERE BC.cDeleteFlag = 0").arg(TableName()));
}

// ---------------------------------------------------------------- TBaseCorporationManager

TBaseCorporationManager::TBaseCorporationManager() : m_list(std::make_unique<TBaseCorporations>())
{
    SetTypeCode(2418);
}

void TBaseCorporationManager::Connect()
{
    TvxBaseObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("BaseCorporation")));
    // The list runs on the manager's connection.
    m_list->SetConnection(Connection());
    m_list->Connect();
}

std::unique_ptr<TBaseCorporation> TBaseCorporationManager::NewCorporation()
{
    try {
        // Any exception while making or connecting the company becomes nullptr.
        return NewConnectedObject<TBaseCorporation>(Connection());
    } catch (const std::exception &) {
        return nullptr;
    }
}

bool TBaseCorporationManager::IsCodeUsed(const QString &code, int id)
{
    return ValueExists(Connection(), QStringLiteral("BaseCorporation"), QStringLiteral("cCode"), code, -1, id, QString(),
                       QStringLiteral("cID"));
}

QString TBaseCorporationManager::GetNewCode()
{
    return NewFreeCode(Connection(), QStringLiteral("BaseCorporation"), QStringLiteral("cCode"));
}

std::unique_ptr<TBaseCorporation> TBaseCorporationManager::FindByCode(const QString &code, int kind)
{
    // Only surrounding blanks are removed; the code itself must match exactly.
    const QString wanted = code.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    try {
        // Deleted companies are never found: their codes carry the deletion prefix anyway.
        OpenSql(QStringLiteral("SELECT cID FROM %1 WHERE cDeleteFlag = 0 AND %2 AND cCode = :code").arg(TableName(), CompanyKindCondition(kind)),
                {{QStringLiteral("code"), wanted}});
        // -1 stands for no match. Any key of 0 or less yields nullptr without a load, and FindByID
        // then checks deletion and role again on the loaded company.
        const int key = DataSet()->Eof() ? -1 : DataSet()->Field(0).AsInteger();
        DataSet()->Close();
        return key > 0 ? FindByID(key, kind) : nullptr;
    } catch (const std::exception &) {
        // The dataset is closed on failure too.
        DataSet()->Close();
        return nullptr;
    }
}

std::unique_ptr<TBaseCorporation> TBaseCorporationManager::FindByID(int id, int kind)
{
    // Keys of 0 or less never reach the database.
    if (id <= 0)
        return nullptr;
    auto company = NewCorporation();
    if (!company)
        return nullptr;
    company->SetID(id);
    try {
        // A key without a row, a deleted company, or a load that throws all give nullptr.
        if (!company->LoadCompany() || company->Deleted())
            return nullptr;
    } catch (const std::exception &) {
        return nullptr;
    }
    // The role is checked on the loaded flags; ckCompany, or any other kind, accepts every
    // combination of flags.
    if ((kind == ckCustomer && !company->IsClient()) || (kind == ckProvider && !company->IsProvider())
        || (kind == ckDepositary && !company->IsDepositary()))
        return nullptr;
    return company;
}
