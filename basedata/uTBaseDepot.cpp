/*
 * Depots, their keepers and their places are records of three tables, and each depot owns the
 * lists of its keeper and place records. Keeper and place methods catch errors derived from
 * std::exception, log them and return false. A depot save goes through write, which snapshots
 * every record and runs the steps in one unit of work. If the unit fails, write puts the snapshots
 * back. Inside a save, saveChildren turns any child's false into an EDataError, so one failed
 * child fails the whole unit. The containers list live rows, and the manager connects them and
 * answers code questions.
 */
#include "uTBaseDepot.h"

#include "uTBaseSave.h"
#include "uTSession.h"
#include "uTSqlUtils.h"

#include <QLoggingCategory>

// Only declared here; guarded sends its warnings to this category.
Q_DECLARE_LOGGING_CATEGORY(lcBaseData)

const TTdbTableDef &uTBaseDepot::Table()
{
    // Built once on the first call and shared after that; cID is the key column.
    static const TTdbTableDef def(QStringLiteral("BaseDepot"), {KVS_TDB_BASEDEPOT(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &uTBaseDepot::KeeperTable()
{
    static const TTdbTableDef def(QStringLiteral("BaseDepotKeeper"), {KVS_TDB_BASEDEPOTKEEPER(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &uTBaseDepot::PartTable()
{
    static const TTdbTableDef def(QStringLiteral("BaseDepotPart"), {KVS_TDB_BASEDEPOTPART(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

namespace {
// Turns a child's false result into an EDataError carrying the save-error text with what filled
// in, so the depot's unit of work fails.
void require(bool ok, const QString &what)
{
    if (!ok)
        throw EDataError(EDataError::Category::Other, QStringLiteral("保存%1时出错。").arg(what));
}

QString keeperSelect()
{
    // A left join keeps a keeper whose person row is missing, with an empty code and name. The
    // trailing blank lets callers append a WHERE clause directly.
    return QStringLiteral("SELECT DK.*, KP.cCode AS cKeeperCode, KP.cShow AS cKeeperName FROM BaseDepotKeeper DK "
                          "LEFT JOIN BaseLinkMan KP ON DK.cEmployeeID = KP.cID ");
}

QString partSelect()
{
    return QStringLiteral("SELECT DP.*, BD.cCode AS cDepotCode, BD.cName AS cDepotName FROM BaseDepotPart DP "
                          "LEFT JOIN BaseDepot BD ON DP.cDepotID = BD.cID ");
}

// Runs steps and gives back their result. Any std::exception is logged with the what prefix and
// becomes false; other exceptions pass through.
template <typename T>
bool guarded(const char *what, T &&steps)
{
    try {
        return steps();
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << what << e.what();
        return false;
    }
}
} // namespace

// ---------------------------------------------------------------- TBaseDepotKeeper

TBaseDepotKeeper::TBaseDepotKeeper() : TTdbRecordOf<TDataObject>(uTBaseDepot::KeeperTable())
{
    SetTypeCode(1420);
    Clear();
}

bool TBaseDepotKeeper::Load()
{
    return guarded("depot keeper could not be loaded:", [this] {
        // The result tells whether a row had the key. A database error also gives false, through
        // guarded.
        return LoadFirst(keeperSelect() + QStringLiteral("WHERE DK.cID = :id"), {{QStringLiteral("id"), ID()}});
    });
}

bool TBaseDepotKeeper::Insert()
{
    return guarded("depot keeper could not be added:", [this] {
        InsertRow();
        return true;
    });
}

bool TBaseDepotKeeper::Update()
{
    // An unchanged keeper counts as saved without touching the database.
    if (!Modified())
        return true;
    // Zero rows written means no row has the key, so this gives false.
    return guarded("depot keeper could not be changed:", [this] { return WriteRow() > 0; });
}

bool TBaseDepotKeeper::Delete()
{
    // A keeper has no code to free, so only the flag is written. Zero rows written gives false.
    return guarded("depot keeper could not be deleted:",
                   [this] { return WriteColumns({{int(Col::cDeleteFlag), true}}) > 0; });
}

// ---------------------------------------------------------------- TBaseDepotPart

TBaseDepotPart::TBaseDepotPart() : TTdbRecordOf<TDataObject>(uTBaseDepot::PartTable())
{
    SetTypeCode(1424);
    Clear();
}

bool TBaseDepotPart::Load()
{
    return guarded("depot place could not be loaded:", [this] {
        return LoadFirst(partSelect() + QStringLiteral("WHERE DP.cID = :id"), {{QStringLiteral("id"), ID()}});
    });
}

bool TBaseDepotPart::Insert()
{
    // Any error during the insert is logged and becomes false, so nothing is audited for it.
    const bool ok = guarded("depot place could not be added:", [this] {
        InsertRow();
        return true;
    });
    // Only what was written is audited.
    if (ok)
        WriteLog(QStringLiteral("库位（BaseDepotPart）增加，ID为%1").arg(ID()));
    return ok;
}

bool TBaseDepotPart::Update()
{
    if (!Modified())
        return true;
    const bool ok = guarded("depot place could not be changed:", [this] { return WriteRow() > 0; });
    if (ok)
        WriteLog(QStringLiteral("库位（BaseDepotPart）修改，ID为%1").arg(ID()));
    return ok;
}

bool TBaseDepotPart::Delete()
{
    const bool ok = guarded("depot place could not be deleted:", [this] {
        // The prefixed code is computed and written with the flag, so the place's old code can be
        // used again.
        const QString deletedCode =
            MakeDeletedCode(Connection(), QStringLiteral("cCode"), QStringLiteral("BaseDepotPart"), cCode().trimmed());
        if (WriteColumns({{int(Col::cCode), deletedCode}, {int(Col::cDeleteFlag), true}}) == 0)
            return false;
        // Keeps the record's code equal to what the row now holds.
        StoreValue(int(Col::cCode), deletedCode);
        return true;
    });
    if (ok)
        WriteLog(QStringLiteral("库位（BaseDepotPart）删去，ID为%1").arg(ID()));
    return ok;
}

// ---------------------------------------------------------------- TBaseDepot

TBaseDepot::TBaseDepot() : TTdbRecordOf<TDataObject>(uTBaseDepot::Table())
{
    SetTypeCode(1419);
    Clear();
}

void TBaseDepot::Clear()
{
    TTdbRecordOf<TDataObject>::Clear();
    // One timestamp for both, so a new depot's operate and create times start out equal.
    const QDateTime now = QDateTime::currentDateTime();
    StoreValue(int(Col::cOperateDateTime), now);
    StoreValue(int(Col::cCreateDatetime), now);
    m_keepers.clear();
    m_parts.clear();
}

bool TBaseDepot::Load()
{
    const bool found = LoadFirst(
        QStringLiteral("SELECT BD.*, OP.cCode AS cOperatorCode, OP.cShow AS cOperatorName, CR.cCode AS cCreatorCode, "
                       "CR.cShow AS cCreatorName FROM BaseDepot BD LEFT JOIN BaseLinkMan OP ON BD.cOperatorID = OP.cID "
                       "LEFT JOIN BaseLinkMan CR ON BD.cCreatorID = CR.cID WHERE BD.cID = :id"),
        {{QStringLiteral("id"), ID()}});
    // ID -1 tells callers the key matched no row.
    if (!found)
        SetID(-1);
    return found;
}

std::unique_ptr<TBaseDepotKeeper> TBaseDepot::NewKeeper()
{
    // The keeper shares the depot's connection. SetDepotID uses the current ID, which is not final
    // for an unsaved depot; saveChildren sets it again.
    auto keeper = NewConnectedObject<TBaseDepotKeeper>(Connection());
    keeper->SetDepotID(ID());
    // Clears the change mark left by SetDepotID. A new keeper still counts as changed because it
    // is not stored.
    keeper->SetModified(false);
    return keeper;
}

std::unique_ptr<TBaseDepotPart> TBaseDepot::NewPart()
{
    auto part = NewConnectedObject<TBaseDepotPart>(Connection());
    part->SetDepotID(ID());
    part->SetModified(false);
    return part;
}

void TBaseDepot::LoadKeepers()
{
    m_keepers.clear();
    // An unsaved depot has no rows, so the list stays empty.
    if (!Stored())
        return;
    TClientDataSet ds(Connection());
    // Deleted keepers are left out, and the list comes back in key order.
    ds.SetCommandText(keeperSelect() + QStringLiteral("WHERE DK.cDepotID = :depot AND DK.cDeleteFlag = 0 ORDER BY DK.cID"));
    ds.SetParam(QStringLiteral("depot"), ID());
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto keeper = NewKeeper();
        // Each row goes through NewKeeper, so every loaded keeper is on this connection and
        // carries this depot's key.
        keeper->ReadRow(&ds);
        m_keepers.push_back(std::move(keeper));
    }
}

void TBaseDepot::LoadParts()
{
    m_parts.clear();
    if (!Stored())
        return;
    TClientDataSet ds(Connection());
    ds.SetCommandText(partSelect() + QStringLiteral("WHERE DP.cDepotID = :depot AND DP.cDeleteFlag = 0 ORDER BY DP.cID"));
    ds.SetParam(QStringLiteral("depot"), ID());
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto part = NewPart();
        part->ReadRow(&ds);
        m_parts.push_back(std::move(part));
    }
}

bool TBaseDepot::ChildrenChanged() const
{
    const auto changed = [](const auto &list) {
        for (const auto &c : list) {
            // A child marked for deletion matters only if it is stored; an unsaved one is just
            // dropped. Any other child matters when it is new or modified.
            if (c->DeleteFlag() ? c->Stored() : (!c->Stored() || c->Modified()))
                return true;
        }
        return false;
    };
    return changed(m_keepers) || changed(m_parts);
}

void TBaseDepot::checkUnique()
{
    const TSqlDialect &d = Connection()->Dialect();
    const auto same = [&d](const char *column, const char *param) {
        // Builds a condition that trims the column and compares it with the parameter using the
        // dialect's case-insensitive equality. The parameters are trimmed in C++.
        return d.CiEquals(QStringLiteral("trim(%1)").arg(QLatin1String(column)), QLatin1String(param));
    };
    TClientDataSet ds(Connection());
    // cID <> :id keeps an update from matching the depot itself. Only live depots are checked, so
    // a deleted depot's code never collides.
    ds.SetCommandText(QStringLiteral("SELECT cID FROM BaseDepot WHERE cDeleteFlag = 0 AND cID <> :id AND %1")
                          .arg(same("cCode", ":code")));
    ds.SetParam(QStringLiteral("id"), ID());
    ds.SetParam(QStringLiteral("code"), cCode().trimmed());
    ds.Open();
    if (!ds.Eof())
        throw EDataError(EDataError::Category::Duplicate, DuplicateCodeText());
    // A name and a short name are compared with both columns; empty names match nothing.
    ds.Close();
    // Each name is checked against both name columns. For example, a new full name "North" clashes
    // with a live depot whose short name is " north ".
    ds.SetCommandText(QStringLiteral("SELECT cID FROM BaseDepot WHERE cDeleteFlag = 0 AND cID <> :id AND "
                                     "((:short <> '' AND (%1 OR %2)) OR (:full <> '' AND (%3 OR %4)))")
                          .arg(same("cShortName", ":short"), same("cName", ":short"), same("cShortName", ":full"),
                               same("cName", ":full")));
    ds.SetParam(QStringLiteral("id"), ID());
    ds.SetParam(QStringLiteral("short"), cShortName().trimmed());
    ds.SetParam(QStringLiteral("full"), cName().trimmed());
    ds.Open();
    if (!ds.Eof())
        throw EDataError(EDataError::Category::Duplicate, DuplicateNameText());
}

void TBaseDepot::saveChildren()
{
    // Read once, so every child written by this save carries the same operator and time.
    const TCurrentOperator op = CurrentOperator(Connection());
    const QDateTime now = QDateTime::currentDateTime();
    for (auto &k : m_keepers) {
        // A stored child marked for deletion is soft-deleted. An unsaved one writes nothing; write
        // later removes it from the list.
        if (k->DeleteFlag()) {
            if (k->Stored())
                require(k->Delete(), QStringLiteral("仓库管理员"));
            continue;
        }
        if (k->Stored() && !k->Modified())
            continue;
        // Set on every write, so children of a depot inserted in this same unit get its new key.
        k->SetDepotID(ID());
        k->SetOperatorID(op.personKey);
        k->SetOperateDatetime(now);
        // Only new children get creator and create time; those columns are insert-only.
        if (!k->Stored()) {
            k->SetCreatorID(op.personKey);
            k->SetCreateDatetime(now);
            require(k->Insert(), QStringLiteral("仓库管理员"));
        } else {
            require(k->Update(), QStringLiteral("仓库管理员"));
        }
    }
    // Places follow the same rules as keepers above; only the setter name for the operate time
    // differs.
    for (auto &p : m_parts) {
        if (p->DeleteFlag()) {
            if (p->Stored())
                require(p->Delete(), QStringLiteral("库位"));
            continue;
        }
        if (p->Stored() && !p->Modified())
            continue;
        p->SetDepotID(ID());
        p->SetOperatorID(op.personKey);
        p->SetOperateDateTime(now);
        if (!p->Stored()) {
            p->SetCreatorID(op.personKey);
            p->SetCreateDatetime(now);
            require(p->Insert(), QStringLiteral("库位"));
        } else {
            require(p->Update(), QStringLiteral("库位"));
        }
    }
}

void TBaseDepot::write(bool insert, const std::function<void()> &steps)
{
    // Snapshots are taken before any step runs, so a failed save can give back each record's key
    // and change mark.
    const auto before = SaveState();
    std::vector<TTdbRecordOf<TDataObject>::TState> keepers, parts;
    for (const auto &k : m_keepers)
        keepers.push_back(k->SaveState());
    for (const auto &p : m_parts)
        parts.push_back(p->SaveState());
    // The first callback runs the save steps. The second runs when the unit fails and puts the
    // snapshots back before the error reaches the caller.
    RunUnit(Connection(),
            [&] {
                try {
                    steps();
                } catch (const EDataError &e) {
                    // A duplicate error that carries neither of the operator texts, such as one
                    // raised by the database, is raised again with the duplicate-code text. The
                    // driver details are kept.
                    if (e.category() == EDataError::Category::Duplicate && e.Message() != DuplicateCodeText()
                        && e.Message() != DuplicateNameText())
                        throw EDataError(e.category(), DuplicateCodeText(), e.driverText(), e.driverCode(), e.statement());
                    throw;
                }
            },
            [&] {
                RestoreState(before);
                // A failed insert keeps its change mark, so saving again writes the whole row.
                if (insert)
                    SetModified(true);
                // Restores by position and stops at the shorter list, in case a step changed how
                // many children there are.
                for (size_t i = 0; i < keepers.size() && i < m_keepers.size(); ++i)
                    m_keepers[i]->RestoreState(keepers[i]);
                for (size_t i = 0; i < parts.size() && i < m_parts.size(); ++i)
                    m_parts[i]->RestoreState(parts[i]);
            });
    // Keepers and places removed by this save leave the lists.
    std::erase_if(m_keepers, [](const auto &k) { return k->DeleteFlag(); });
    std::erase_if(m_parts, [](const auto &p) { return p->DeleteFlag(); });
}

bool TBaseDepot::Insert()
{
    write(true, [this] {
        checkUnique();
        // A creator set by the caller is kept; 0 or below means the current operator.
        if (cCreatorID() <= 0)
            SetCreatorID(CurrentOperator(Connection()).personKey);
        SetCreateDatetime(QDateTime::currentDateTime());
        // The depot row is inserted before the children, so saveChildren sees the new ID.
        InsertRow();
        saveChildren();
    });
    // Reached only when the unit succeeded; the depot is then in step with its row.
    SetModified(false);
    WriteLog(QStringLiteral("仓库（BaseDepot）增加，ID为%1").arg(ID()));
    return true;
}

bool TBaseDepot::Update()
{
    write(false, [this] {
        // An unchanged depot skips both the name check and the write, but its children are still
        // saved.
        if (Modified()) {
            checkUnique();
            // Zero rows written means the depot's row is gone, so the whole save fails and is
            // undone.
            if (WriteRow() == 0)
                throw EDataError(EDataError::Category::Other, QStringLiteral("该仓库不存在，可能已被删除。"));
        }
        saveChildren();
    });
    SetModified(false);
    WriteLog(QStringLiteral("仓库（BaseDepot）修改，ID为%1").arg(ID()));
    return true;
}

bool TBaseDepot::Delete()
{
    write(false, [this] {
        // Marking every child makes saveChildren soft-delete the stored ones. Afterwards write
        // empties both lists.
        for (auto &k : m_keepers)
            k->SetDeleteFlag(true);
        for (auto &p : m_parts)
            p->SetDeleteFlag(true);
        // The depot's code gets its deletion prefix, so a new depot can take the code.
        const QString deletedCode =
            MakeDeletedCode(Connection(), QStringLiteral("cCode"), QStringLiteral("BaseDepot"), cCode().trimmed());
        if (WriteColumns({{int(Col::cCode), deletedCode}, {int(Col::cDeleteFlag), true}}) == 0)
            throw EDataError(EDataError::Category::Other, QStringLiteral("该仓库不存在，可能已被删除。"));
        // The record now mirrors the written code and flag.
        StoreValue(int(Col::cCode), deletedCode);
        StoreValue(int(Col::cDeleteFlag), true);
        saveChildren();
    });
    SetModified(false);
    WriteLog(QStringLiteral("仓库（BaseDepot）删去，ID为%1").arg(ID()));
    return true;
}

// ---------------------------------------------------------------- TBaseDepots

TBaseDepots::TBaseDepots()
{
    SetTypeCode(1421);
}

void TBaseDepots::Connect()
{
    TvxContainerObject::Connect();
    // The table name is qualified once here, and Open and GetRecordCount reuse it.
    SetTableName(QualifyTableName(QStringLiteral("BaseDepot")));
}

int TBaseDepots::Open()
{
    // The second argument is the sort order passed to OpenWithFilter, here the depot code.
    return OpenWithFilter(QStringLiteral("SELECT BD.*, BL.cCode AS cOperatorCode, BL.cShow AS cOperatorName, "
                                         "CASE BD.cIsLocal WHEN 1 THEN '是' ELSE '否' END AS cIsLocalShow FROM %1 BD "
                                         "LEFT JOIN %2 BL ON BD.cOperatorID = BL.cID WHERE BD.cDeleteFlag = 0")
                              .arg(TableName(), QualifyTableName(QStringLiteral("BaseLinkMan"))),
                          QStringLiteral("BD.cCode"));
}

int TBaseDepots::GetRecordCount()
{
    // Counts with the same live-depot filter that Open uses.
    return CountWithFilter(QStringLiteral("SELECT Count(BD.cID) AS cRecordCount FROM %1 BD WHERE BD.cDeleteFlag = 0").arg(TableName()));
}

// ---------------------------------------------------------------- TBaseDepotPlaces

int TBaseDepotPlaces::Open()
{
    // An inner join drops places whose depot row is missing, and the filter drops places of
    // deleted depots.
    return OpenWithFilter(QStringLiteral("SELECT DP.cID, DP.cCode, DP.cShortName, DP.cName, DP.cDepotID, "
                                         "BD.cCode AS cDepotCode, BD.cShortName AS cDepotShortName FROM BaseDepotPart DP "
                                         "JOIN BaseDepot BD ON DP.cDepotID = BD.cID "
                                         "WHERE DP.cDeleteFlag = 0 AND BD.cDeleteFlag = 0"),
                          QStringLiteral("BD.cCode, DP.cCode"));
}

int TBaseDepotPlaces::GetRecordCount()
{
    return CountWithFilter(QStringLiteral("SELECT Count(DP.cID) FROM BaseDepotPart DP JOIN BaseDepot BD ON DP.cDepotID = BD.cID "
                                          "WHERE DP.cDeleteFlag = 0 AND BD.cDeleteFlag = 0"));
}

// ---------------------------------------------------------------- TBaseDepotManager

TBaseDepotManager::TBaseDepotManager()
    : m_depots(std::make_unique<TBaseDepots>()), m_places(std::make_unique<TBaseDepotPlaces>())
{
    SetTypeCode(2420);
}

void TBaseDepotManager::Connect()
{
    // Connect must run before the containers are used; it gives both of them the manager's
    // connection and connects them.
    TBaseObject::Connect();
    m_depots->SetConnection(Connection());
    m_depots->Connect();
    m_places->SetConnection(Connection());
    m_places->Connect();
}

std::unique_ptr<TBaseDepot> TBaseDepotManager::NewDepot()
{
    try {
        // Any std::exception while making the depot gives nullptr instead of raising.
        return NewConnectedObject<TBaseDepot>(Connection());
    } catch (const std::exception &) {
        return nullptr;
    }
}

bool TBaseDepotManager::IsCodeUsed(const QString &code, int id)
{
    return ValueExists(Connection(), QStringLiteral("BaseDepot"), QStringLiteral("cCode"), code, -1, id, QString(),
                       QStringLiteral("cID"));
}

QString TBaseDepotManager::GetNewCode()
{
    // NewFreeCode looks for the next free value in BaseDepot.cCode.
    return NewFreeCode(Connection(), QStringLiteral("BaseDepot"), QStringLiteral("cCode"));
}
