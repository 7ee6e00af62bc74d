/*
 * Loads, saves and soft-deletes one BaseLinkMan row together with its four lists of child records,
 * and adds a container of live contact persons and a manager that hands out persons and codes.
 * Insert, Update and Delete each run their writes through inUnit, which snapshots the person and
 * every list record first and restores that snapshot when the unit fails, so the same save can be
 * tried again. saveRecords, deleteRecords and the snapshot all walk the lists through
 * forEachRecord in one fixed order. Child lists are read only on request by loadList, with the
 * person's key bound to ":owner".
 */
#include "uTBaseLinkMan.h"

#include "uTBaseSave.h"
#include "uTSession.h"
#include "uTSqlUtils.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBaseData)

QString NormalizeBaseCode(const QString &typed)
{
    bool ok = false;
    // The trimmed text must parse as a whole number: " 12 " gives 12 and then "0012"; "-1" parses
    // but fails the range test, and "1a" fails the parse, so both give an empty string.
    const int n = typed.trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 9999)
        return QString();
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------- TBaseLinkMan

const TTdbTableDef &uTBaseLinkMan::Table()
{
    // Built once, on the first call, and shared by every person object; cID is the key column.
    static const TTdbTableDef def(QStringLiteral("BaseLinkMan"), {KVS_TDB_BASELINKMAN(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

TBaseLinkMan::TBaseLinkMan() : TTdbRecord(uTBaseLinkMan::Table())
{
    SetTypeCode(1410);
    // Runs after the table definition is in place, so every column starts at its default and the
    // lists are empty.
    Clear();
}

TBaseLinkMan::~TBaseLinkMan() = default;

void TBaseLinkMan::Connect()
{
    TTdbRecord::Connect();
    SetTableName(QualifyTableName(Def().Table()));
}

void TBaseLinkMan::Clear()
{
    TTdbRecord::Clear();
    // No birthday or anniversary until one is entered (the old zero date); today for the save.
    StoreValue(int(Col::cOperateDate), QDate::currentDate());
    m_works.clear();
    m_educations.clear();
    m_families.clear();
    m_relations.clear();
}

void TBaseLinkMan::Load()
{
    LoadPerson();
}

bool TBaseLinkMan::LoadPerson()
{
    // Both values are kept before the load because the Clear on a missing row would wipe them;
    // they are put back below.
    const int key = ID();
    const QString operatorName = OperatorName();
    // The self-join on cOperatorID supplies the last operator's display name; the LEFT JOIN keeps
    // a person whose operator has no row.
    if (LoadFirst(QStringLiteral("SELECT LM.*, OP.cShow AS cOperatorName FROM %1 LM LEFT JOIN %1 OP ON LM.cOperatorID = OP.cID "
                                 "WHERE LM.cID = :id")
                      .arg(TableName()),
                  {{QStringLiteral("id"), key}}))
        return true;
    Clear();
    // Overrides the today that Clear set, so a key without a row shows no operate date.
    StoreValue(int(Col::cOperateDate), QDate());
    SetID(key);
    SetOperatorName(operatorName);
    return false;
}

// ---------------------------------------------------------------- the person's records

namespace {

template <typename T>
std::unique_ptr<T> newRecord(const TBaseLinkMan &person)
{
    auto record = NewConnectedObject<T>(person.Connection());
    record->SetOwnerID(person.ID());
    // Marked unchanged once the owner is set; saveRecords still inserts it, because it is not
    // Stored, unless its delete flag is set.
    record->SetModified(false);
    return record;
}

template <typename T>
bool loadList(const TBaseLinkMan &person, TLinkRecordList<T> &list)
{
    try {
        // This object only supplies the statement, since ListSql differs per kind (the relation
        // kind uses cLinkID as owner).
        auto reader = NewConnectedObject<T>(person.Connection());
        TClientDataSet ds(person.Connection());
        ds.SetCommandText(reader->ListSql());
        ds.SetParam(QStringLiteral("owner"), person.ID());
        ds.Open();
        // Rows go into a fresh list that replaces the member only after every row is read, so a
        // failure leaves the old list untouched.
        TLinkRecordList<T> loaded;
        for (; !ds.Eof(); ds.Next()) {
            auto record = NewConnectedObject<T>(person.Connection());
            record->ReadRow(&ds); // unchanged once read: a save rewrites only what was edited
            loaded.push_back(std::move(record));
        }
        list = std::move(loaded);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

[[noreturn]] void raiseMissing()
{
    throw EDataError(EDataError::Category::Other, QStringLiteral("该人员不存在，可能已被删除。"));
}

} // namespace

std::unique_ptr<TBaseLinkWork> TBaseLinkMan::NewWork()
{
    return newRecord<TBaseLinkWork>(*this);
}

std::unique_ptr<TBaseLinkEducation> TBaseLinkMan::NewEducation()
{
    return newRecord<TBaseLinkEducation>(*this);
}

std::unique_ptr<TBaseLinkFamily> TBaseLinkMan::NewFamily()
{
    return newRecord<TBaseLinkFamily>(*this);
}

std::unique_ptr<TBaseLinkRelation> TBaseLinkMan::NewRelation()
{
    return newRecord<TBaseLinkRelation>(*this);
}

bool TBaseLinkMan::LoadWorks()
{
    return loadList(*this, m_works);
}

bool TBaseLinkMan::LoadEducations()
{
    return loadList(*this, m_educations);
}

bool TBaseLinkMan::LoadFamilies()
{
    return loadList(*this, m_families);
}

bool TBaseLinkMan::LoadRelations()
{
    return loadList(*this, m_relations);
}

// The lists hold unique_ptr, so *r is a non-const record even here, which lets const callers pass
// TBaseLinkRecord&.
template <typename F>
void TBaseLinkMan::forEachRecord(F &&f) const
{
    // One fixed order, which the saved states rely on.
    for (const auto &r : m_educations)
        f(*r);
    for (const auto &r : m_works)
        f(*r);
    for (const auto &r : m_relations)
        f(*r);
    for (const auto &r : m_families)
        f(*r);
}

bool TBaseLinkMan::HasPendingRecords() const
{
    bool pending = false;
    forEachRecord([&](TBaseLinkRecord &r) {
        // A stored record is pending when marked or modified; an unstored one is pending unless
        // marked. Example: a record added and then marked is not pending, since saveRecords never
        // writes it.
        pending = pending || (r.Stored() ? r.DeleteFlag() || r.Modified() : !r.DeleteFlag());
    });
    return pending;
}

TBaseLinkMan::TAllStates TBaseLinkMan::SaveAllStates() const
{
    TAllStates states{SaveState(), {}};
    forEachRecord([&](TBaseLinkRecord &r) { states.records.push_back(r.SaveState()); });
    return states;
}

void TBaseLinkMan::RestoreAllStates(const TAllStates &states)
{
    RestoreState(states.person);
    // The index walks the same order as SaveAllStates; records beyond the snapshot's count keep
    // their current state, and extra snapshot entries are ignored.
    size_t i = 0;
    forEachRecord([&](TBaseLinkRecord &r) {
        if (i < states.records.size())
            r.RestoreState(states.records[i++]);
    });
}

void TBaseLinkMan::saveRecords()
{
    // Looked up once per save and shared by every record written.
    const TCurrentOperator op = CurrentOperator(Connection());
    const auto stampRecord = [&op](TBaseLinkRecord &r) {
        // A negative key means no logged-in operator; the record keeps the values already on it.
        if (op.personKey >= 0)
            r.Stamp(op.personKey, op.name);
    };
    forEachRecord([&](TBaseLinkRecord &r) {
        if (r.Stored()) {
            if (r.DeleteFlag()) {
                r.Delete();
            } else if (r.Modified()) {
                stampRecord(r);
                r.Update();
            }
        } else if (!r.DeleteFlag()) { // a record added and removed again is never written
            // The owner is taken from the person's current ID at write time; in Insert this runs
            // after InsertRow.
            r.SetOwnerID(ID());
            stampRecord(r);
            r.Insert();
        }
    });
}

void TBaseLinkMan::deleteRecords()
{
    // Only stored records get a soft delete; records never written have no row to mark.
    forEachRecord([](TBaseLinkRecord &r) {
        if (r.Stored())
            r.Delete();
    });
}

void TBaseLinkMan::stamp()
{
    // Who saved last is the logged-in operator; without one (the installer's own person, a
    // tool) the caller's values stand.
    const TCurrentOperator op = CurrentOperator(Connection());
    if (op.personKey < 0)
        return;
    SetOperatorID(op.personKey);
    SetOperatorName(op.name);
    SetOperateDate(QDate::currentDate());
}

void TBaseLinkMan::checkShow()
{
    // Any other live person of either type with the same display name counts; cID <> :id excludes
    // this person's own row.
    OpenSql(QStringLiteral("SELECT cShow FROM %1 WHERE cDeleteFlag = 0 AND cShow = :show AND cID <> :id").arg(TableName()),
            {{QStringLiteral("show"), Show()}, {QStringLiteral("id"), ID()}});
    const bool taken = !DataSet()->Eof();
    // Closed before the throw so the shared data set is not left open.
    DataSet()->Close();
    if (taken)
        throw EDataError(EDataError::Category::Duplicate, QStringLiteral("该人名称已经存在！"));
}

void TBaseLinkMan::writeLine(const QString &action)
{
    // Persons of any other type write no log line.
    if (Type() == lmtEmployee)
        WriteLog(QStringLiteral("员工%1 ID(%2)").arg(action).arg(ID()));
    else if (Type() == lmtContact)
        WriteLog(QStringLiteral("联系人%1 ID(%2)").arg(action).arg(ID()));
}

void TBaseLinkMan::inUnit(const std::function<void()> &writes)
{
    // Taken before any write; RunUnit calls the restore lambda when the unit fails, putting keys
    // and change marks back.
    const TAllStates before = SaveAllStates();
    RunUnit(Connection(), writes, [&] { RestoreAllStates(before); }, this);
}

void TBaseLinkMan::Insert()
{
    inUnit([this] {
        checkShow();
        stamp();
        InsertRow();
        saveRecords();
    });
    writeLine(QStringLiteral("新增"));
}

void TBaseLinkMan::Update()
{
    inUnit([this] {
        // The person row is written only when changed, but the lists are saved in either case.
        if (Modified()) {
            checkShow();
            stamp();
            // No row matched the key, so the person is gone; the throw fails the whole unit.
            if (WriteRow() == 0)
                raiseMissing();
        }
        saveRecords();
    });
    writeLine(QStringLiteral("修改"));
}

void TBaseLinkMan::Delete()
{
    inUnit([this] {
        // The new code frees the old one for reuse; code and delete flag are written in one
        // statement, and zero rows affected means the person no longer exists.
        const QString deletedCode = MakeDeletedCode(Connection(), QStringLiteral("cCode"), TableName(), Code().trimmed());
        if (WriteColumns({{int(Col::cCode), deletedCode}, {int(Col::cDeleteFlag), true}}) == 0)
            raiseMissing();
        deleteRecords();
    });
    writeLine(QStringLiteral("删除"));
}

// ---------------------------------------------------------------- TBaseLinkMans

TBaseLinkMans::TBaseLinkMans()
{
    SetTypeCode(2412);
}

int TBaseLinkMans::Open()
{
    // Only live contact persons (cType 2), with the last operator's code and name joined from the
    // same table.
    return OpenWithFilter(QStringLiteral(
        "SELECT LM.*, OP.cCode AS cOperatorCode, OP.cShow AS cOperatorName FROM BaseLinkMan LM "
        "LEFT JOIN BaseLinkMan OP ON LM.cOperatorID = OP.cID WHERE LM.cDeleteFlag = 0 AND LM.cType = 2"));
}

int TBaseLinkMans::GetRecordCount()
{
    // The count names the table by its alias too, so that one filter serves both statements.
    return CountWithFilter(QStringLiteral("SELECT Count(LM.cID) AS cRecordCount FROM BaseLinkMan LM WHERE LM.cDeleteFlag = 0 AND LM.cType = 2"));
}

// ---------------------------------------------------------------- TBaseLinkManManager

TBaseLinkManManager::TBaseLinkManManager() : m_linkMans(std::make_unique<TBaseLinkMans>())
{
    SetTypeCode(2411);
}

void TBaseLinkManManager::Connect()
{
    TBaseObject::Connect();
    // The container uses the manager's connection and is connected only after the manager itself.
    m_linkMans->SetConnection(Connection());
    m_linkMans->Connect();
}

bool TBaseLinkManManager::IsCodeUsed(const QString &code, int id)
{
    return ValueExists(Connection(), QStringLiteral("BaseLinkMan"), QStringLiteral("cCode"), code, -1, id, QString(),
                       QStringLiteral("cID"));
}

std::unique_ptr<TBaseLinkMan> TBaseLinkManManager::NewLinkMan()
{
    try {
        // Any exception during creation or connection gives nullptr instead of propagating.
        return NewConnectedObject<TBaseLinkMan>(Connection());
    } catch (const std::exception &) {
        return nullptr;
    }
}

QString TBaseLinkManManager::GetNewCode()
{
    return NewFreeCode(Connection(), QStringLiteral("BaseLinkMan"), QStringLiteral("cCode"));
}

std::unique_ptr<TBaseLinkMan> TBaseLinkManManager::FindByCode(const QString &code)
{
    try {
        // No cDeleteFlag filter, so deleted contact persons are found too; the code is matched
        // after trimming.
        OpenSql(QStringLiteral("SELECT * FROM BaseLinkMan WHERE cType = 2 AND cCode = :code"), {{QStringLiteral("code"), code.trimmed()}});
        if (DataSet()->Eof()) {
            DataSet()->Close();
            return nullptr;
        }
        auto p = NewLinkMan();
        if (!p)
            return nullptr;
        p->ReadRow(DataSet());
        DataSet()->Close();
        return p;
    } catch (const std::exception &) {
        // The data set is closed on failure as well, before nullptr is returned.
        DataSet()->Close();
        return nullptr;
    }
}
