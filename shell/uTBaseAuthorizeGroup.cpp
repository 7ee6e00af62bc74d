#include "uTBaseAuthorizeGroup.h"

namespace {

//! Texts are stored as empty strings, never NULL (an unset QString binds as NULL).
QString text(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}
} // namespace

// ---------------------------------------------------------------- TBaseAuthorizeGroup

TBaseAuthorizeGroup::TBaseAuthorizeGroup() = default;
TBaseAuthorizeGroup::~TBaseAuthorizeGroup() = default;

void TBaseAuthorizeGroup::Connect()
{
    TvxDataObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("BaseAuthorizeGroup")));
}

void TBaseAuthorizeGroup::Clear()
{
    TvxDataObject::Clear();
    m_groupName.clear();
    m_groupDesc.clear();
    m_privileges.clear();
    m_operators.clear();
}

void TBaseAuthorizeGroup::checkName()
{
    if (m_groupName.trimmed().isEmpty())
        throw EDataError(EDataError::Category::Other, QStringLiteral("权限组名称没填写，请填写权限组名称"));
}

void TBaseAuthorizeGroup::Insert()
{
    checkName();
    SetID(InsertReturningKey(QStringLiteral("INSERT INTO %1 (cAGName, cAGDesc) VALUES (:n, :d)").arg(TableName()),
                             {{QStringLiteral("n"), m_groupName}, {QStringLiteral("d"), text(m_groupDesc)}}, QStringLiteral("cAGID")));
    SetModified(false);
}

void TBaseAuthorizeGroup::Load()
{
    OpenSql(QStringLiteral("SELECT cAGID, cAGName, cAGDesc FROM %1 WHERE cAGID = :id").arg(TableName()),
            {{QStringLiteral("id"), ID()}});
    TClientDataSet *ds = DataSet();
    if (ds->Eof()) {
        SetID(-1);
    } else {
        SetID(ds->FieldByName(QStringLiteral("cAGID")).AsInteger());
        m_groupName = ds->FieldByName(QStringLiteral("cAGName")).AsString();
        m_groupDesc = ds->FieldByName(QStringLiteral("cAGDesc")).AsString();
    }
    ds->Close();
    SetModified(false);
}

void TBaseAuthorizeGroup::Update()
{
    checkName();
    ExecSql(QStringLiteral("UPDATE %1 SET cAGName = :n, cAGDesc = :d WHERE cAGID = :id").arg(TableName()),
            {{QStringLiteral("n"), m_groupName}, {QStringLiteral("d"), text(m_groupDesc)}, {QStringLiteral("id"), ID()}});
    SetModified(false);
}

void TBaseAuthorizeGroup::Delete()
{
    TTransactionGuard guard(Connection());
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE cAGID = :id").arg(TableName()), {{QStringLiteral("id"), ID()}});
    DeletePrivileges();
    DeleteOperators();
    guard.Commit();
}

void TBaseAuthorizeGroup::DeletePrivileges()
{
    ExecSql(QStringLiteral("DELETE FROM SystemGroupPrivilege WHERE cOGGroupID = :id"), {{QStringLiteral("id"), ID()}});
}

void TBaseAuthorizeGroup::DeleteOperators()
{
    ExecSql(QStringLiteral("DELETE FROM BaseOP_Group WHERE cOGGroupID = :id"), {{QStringLiteral("id"), ID()}});
}

void TBaseAuthorizeGroup::SavePrivileges()
{
    TTransactionGuard guard(Connection());
    DeletePrivileges();
    for (const auto &p : m_privileges) {
        if (p->Privilege() < 0)
            continue;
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
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TBaseOperator_Group *m = AddOperator();
        m->SetGroupID(ds->FieldByName(QStringLiteral("cOGGroupID")).AsInteger());
        m->SetGroupName(ds->FieldByName(QStringLiteral("cOGGroupName")).AsString().trimmed());
        m->SetOperatorID(ds->FieldByName(QStringLiteral("cOGOPID")).AsInteger());
        m->SetOperatorAccount(ds->FieldByName(QStringLiteral("cOGOPAccount")).AsString().trimmed());
        m->SetOperatorName(ds->FieldByName(QStringLiteral("cOGOPName")).AsString().trimmed());
        m->SetOperatorCode(ds->FieldByName(QStringLiteral("cOGOPCode")).AsString().trimmed());
        m->SetModified(false);
    }
    ds->Close();
}

void TBaseAuthorizeGroup::LoadPrivileges()
{
    m_privileges.clear();
    OpenSql(QStringLiteral("SELECT cOPModID, cOPPrivilege FROM SystemGroupPrivilege WHERE cOGGroupID = :id ORDER BY cOPModID"),
            {{QStringLiteral("id"), ID()}});
    TClientDataSet *ds = DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TSystemGroupPrivilege *p = AddPrivilege();
        p->SetModuleID(ds->FieldByName(QStringLiteral("cOPModID")).AsInteger());
        p->SetPrivilege(ds->FieldByName(QStringLiteral("cOPPrivilege")).AsInteger());
        p->SetModified(false);
    }
    ds->Close();
}

int TBaseAuthorizeGroup::GetGroupPrivilege(int module, int groupID, int &value)
{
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
    auto p = NewConnectedRecord<TSystemGroupPrivilege>(Connection());
    p->SetGroupID(ID());
    p->SetModified(false);
    m_privileges.push_back(std::move(p));
    return m_privileges.back().get();
}

TBaseOperator_Group *TBaseAuthorizeGroup::AddOperator()
{
    auto m = NewConnectedRecord<TBaseOperator_Group>(Connection());
    m->SetGroupID(ID());
    m->SetModified(false);
    m_operators.push_back(std::move(m));
    return m_operators.back().get();
}

int TBaseAuthorizeGroup::IndexOfOperator(int operatorID) const
{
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
    m_groups->SetConnection(Connection());
    m_groups->Connect();
}
