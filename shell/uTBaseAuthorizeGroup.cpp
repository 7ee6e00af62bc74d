/*
 * Stores authorization groups together with the rows that depend on them. A group record keeps its
 * privilege rows and operator memberships in memory. Each child is made by AddPrivilege or
 * AddOperator on the group's own connection and stamped with the group's ID. Insert and Update
 * check the name first. Delete and SavePrivileges run under a transaction guard, so the dependent
 * rows change together. LoadPrivileges and LoadOperators refill the in-memory vectors from the
 * shared dataset. The list and manager classes only qualify the table name, and the manager hands
 * its connection to the list before connecting it.
 */
#include "uTBaseAuthorizeGroup.h"

// ---------------------------------------------------------------- TBaseAuthorizeGroup

const TTdbTableDef &uTBaseAuthorizeGroup::Table()
{
    // Built once, on the first call, as a function-local static; cAGID is the key column.
    static const TTdbTableDef def(QStringLiteral("BaseAuthorizeGroup"), {KVS_TDB_BASEAUTHORIZEGROUP(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cAGID")});
    return def;
}

TBaseAuthorizeGroup::TBaseAuthorizeGroup() : TTdbRecord(uTBaseAuthorizeGroup::Table()) {}
TBaseAuthorizeGroup::~TBaseAuthorizeGroup() = default;

void TBaseAuthorizeGroup::Connect()
{
    TTdbRecord::Connect();
    // Set after the base Connect, which replaces the table name from the definition with its
    // qualified form.
    SetTableName(QualifyTableName(Def().Table()));
}

void TBaseAuthorizeGroup::Clear()
{
    TTdbRecord::Clear();
    // The child vectors are not part of the row, so the base Clear leaves them alone; clearing
    // them here keeps a reused record from carrying another group's privileges and members.
    m_privileges.clear();
    m_operators.clear();
}

void TBaseAuthorizeGroup::checkName()
{
    // A name of only whitespace counts as empty, and the throw stops Insert or Update before any
    // row is written.
    if (GroupName().trimmed().isEmpty())
        throw EDataError(EDataError::Category::Other, QStringLiteral("权限组名称没填写，请填写权限组名称"));
}

void TBaseAuthorizeGroup::Insert()
{
    checkName();
    InsertRow();
}

void TBaseAuthorizeGroup::Load()
{
    LoadRow();
    SetModified(false);
}

void TBaseAuthorizeGroup::Update()
{
    checkName();
    WriteRow();
}

void TBaseAuthorizeGroup::Delete()
{
    // Commit is reached only when all three deletes return normally.
    TTransactionGuard guard(Connection());
    DeleteRow();
    DeletePrivileges();
    DeleteOperators();
    guard.Commit();
}

void TBaseAuthorizeGroup::DeletePrivileges()
{
    // Keyed by group ID only, so this removes the group's privileges on every module.
    ExecSql(QStringLiteral("DELETE FROM SystemGroupPrivilege WHERE cOGGroupID = :id"), {{QStringLiteral("id"), ID()}});
}

void TBaseAuthorizeGroup::DeleteOperators()
{
    ExecSql(QStringLiteral("DELETE FROM BaseOP_Group WHERE cOGGroupID = :id"), {{QStringLiteral("id"), ID()}});
}

void TBaseAuthorizeGroup::SavePrivileges()
{
    TTransactionGuard guard(Connection());
    // Delete-then-insert makes the stored rows exactly the in-memory list; for example, entries
    // with privileges 3, -1 and 0 leave two rows, 3 and 0.
    DeletePrivileges();
    for (const auto &p : m_privileges) {
        if (p->Privilege() < 0)
            continue;
        // Stamped again with the current ID, because AddPrivilege stamped whatever ID the group
        // had when the entry was added.
        p->SetGroupID(ID());
        p->Insert();
    }
    guard.Commit();
}

void TBaseAuthorizeGroup::LoadOperators()
{
    m_operators.clear();
    OpenSql(TBaseOperator_Group::SelectWithNames() + QStringLiteral("WHERE OG.cOGGroupID = :id ORDER BY OG.cOGOPID"),
            {{QStringLiteral("id"), ID()}});
    TClientDataSet *ds = DataSet();
    // Each row of the joined select becomes one membership with its names filled in. The dataset
    // is closed afterwards, so the record's dataset is free for the next query.
    for (ds->First(); !ds->Eof(); ds->Next())
        AddOperator()->ReadRow(ds);
    ds->Close();
}

void TBaseAuthorizeGroup::LoadPrivileges()
{
    m_privileges.clear();
    OpenSql(uTSystemOPPrivilege::GroupTable().SelectSqlHead() + QStringLiteral("cOGGroupID = :id ORDER BY cOPModID"),
            {{QStringLiteral("id"), ID()}});
    TClientDataSet *ds = DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        AddPrivilege()->ReadRow(ds);
    ds->Close();
}

int TBaseAuthorizeGroup::GetGroupPrivilege(int module, int groupID, int &value)
{
    // Reset first, so the caller sees 0 both when no row matches and when the query throws; the
    // groupID argument is used, not this record's ID.
    value = 0;
    try {
        OpenSql(QStringLiteral("SELECT cOPPrivilege FROM SystemGroupPrivilege WHERE cOPModID = :m AND cOGGroupID = :g"),
                {{QStringLiteral("m"), module}, {QStringLiteral("g"), groupID}});
        if (!DataSet()->Eof())
            value = DataSet()->FieldByName(QStringLiteral("cOPPrivilege")).AsInteger();
        DataSet()->Close();
        return 0;
    } catch (const std::exception &) {
        DataSet()->Close();
        value = 0;
        return -1;
    }
}

TSystemGroupPrivilege *TBaseAuthorizeGroup::AddPrivilege()
{
    // The new child is marked unchanged until the caller edits it. The vector owns it, and the
    // returned pointer stays valid until the vector is cleared.
    auto p = NewConnectedObject<TSystemGroupPrivilege>(Connection());
    p->SetGroupID(ID());
    p->SetModified(false);
    m_privileges.push_back(std::move(p));
    return m_privileges.back().get();
}

TBaseOperator_Group *TBaseAuthorizeGroup::AddOperator()
{
    auto m = NewConnectedObject<TBaseOperator_Group>(Connection());
    m->SetGroupID(ID());
    m->SetModified(false);
    m_operators.push_back(std::move(m));
    return m_operators.back().get();
}

int TBaseAuthorizeGroup::IndexOfOperator(int operatorID) const
{
    // A linear scan; with duplicate memberships of one account, the lowest index wins.
    for (size_t i = 0; i < m_operators.size(); ++i) {
        if (m_operators[i]->OperatorID() == operatorID)
            return int(i);
    }
    return -1;
}

// ---------------------------------------------------------------- TBaseAuthorizeGroups

void TBaseAuthorizeGroups::Connect()
{
    TvxContainerObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("BaseAuthorizeGroup")));
}

bool TBaseAuthorizeGroups::OpenGroups()
{
    // False both when the query fails (a non-zero result) and when it returns no groups.
    return OpenWithFilter(QStringLiteral("SELECT cAGID, cAGName, cAGDesc FROM %1 WHERE 1 = 1").arg(TableName()),
                          QStringLiteral("cAGID")) == 0
        && !DataSet()->IsEmpty();
}

// ---------------------------------------------------------------- TBaseAuthorizeGroupManager

TBaseAuthorizeGroupManager::TBaseAuthorizeGroupManager() : m_groups(std::make_unique<TBaseAuthorizeGroups>()) {}
TBaseAuthorizeGroupManager::~TBaseAuthorizeGroupManager() = default;

void TBaseAuthorizeGroupManager::Connect()
{
    TvxBaseObject::Connect();
    // The list shares the manager's connection, which is set before the list's own Connect.
    m_groups->SetConnection(Connection());
    m_groups->Connect();
}
