#include "uTSystemOPPrivilege.h"

// ---------------------------------------------------------------- TSystemOPPrivilege

TSystemOPPrivilege::TSystemOPPrivilege() = default;

void TSystemOPPrivilege::Connect()
{
    TvxDataObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("SystemOPPrivilege")));
}

void TSystemOPPrivilege::Clear()
{
    TvxDataObject::Clear();
    m_privilege = m_moduleID = m_operatorID = -1;
    m_operatorCode.clear();
    m_moduleName.clear();
    m_operatorName.clear();
}

void TSystemOPPrivilege::Insert()
{
    ExecSql(QStringLiteral("INSERT INTO %1 (cOPModID, cOPOPID, cOPPrivilege) VALUES (:m, :op, :v)").arg(TableName()),
            {{QStringLiteral("m"), m_moduleID}, {QStringLiteral("op"), m_operatorID}, {QStringLiteral("v"), m_privilege}});
    SetModified(false);
}

void TSystemOPPrivilege::Delete()
{
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE cOPModID = :m AND cOPOPID = :op").arg(TableName()),
            {{QStringLiteral("m"), m_moduleID}, {QStringLiteral("op"), m_operatorID}});
    SetModified(false);
}

void TSystemOPPrivilege::Update()
{
    ExecSql(QStringLiteral("UPDATE %1 SET cOPPrivilege = :v WHERE cOPModID = :m AND cOPOPID = :op").arg(TableName()),
            {{QStringLiteral("v"), m_privilege}, {QStringLiteral("m"), m_moduleID}, {QStringLiteral("op"), m_operatorID}});
    SetModified(false);
}

void TSystemOPPrivilege::Load()
{
    OpenSql(QStringLiteral("SELECT OPP.cOPPrivilege, OPP.cOPModID, OPP.cOPOPID, SM.cSMName AS cOPModName, "
                           "SM.cSMOperateTag AS cOPModOperateTag, BL.cCode AS cOPOPCode, BL.cShow AS cOPOPName "
                           "FROM %1 OPP LEFT JOIN SystemModules SM ON SM.cSMID = OPP.cOPModID "
                           "LEFT JOIN BaseAuthorization BA ON BA.cID = OPP.cOPOPID "
                           "LEFT JOIN BaseLinkMan BL ON BL.cID = BA.cLinkmanID "
                           "WHERE OPP.cOPModID = :m AND OPP.cOPOPID = :op")
                .arg(TableName()),
            {{QStringLiteral("m"), m_moduleID}, {QStringLiteral("op"), m_operatorID}});
    TClientDataSet *ds = DataSet();
    if (!ds->Eof()) {
        m_privilege = ds->FieldByName(QStringLiteral("cOPPrivilege")).AsInteger();
        m_moduleID = ds->FieldByName(QStringLiteral("cOPModID")).AsInteger();
        m_operatorID = ds->FieldByName(QStringLiteral("cOPOPID")).AsInteger();
        m_operatorCode = ds->FieldByName(QStringLiteral("cOPOPCode")).AsString().trimmed();
        m_moduleName = ds->FieldByName(QStringLiteral("cOPModName")).AsString().trimmed();
        m_operatorName = ds->FieldByName(QStringLiteral("cOPOPName")).AsString().trimmed();
    }
    ds->Close();
    SetModified(false);
}

// ---------------------------------------------------------------- TSystemGroupPrivilege

TSystemGroupPrivilege::TSystemGroupPrivilege() = default;

void TSystemGroupPrivilege::Connect()
{
    TvxDataObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("SystemGroupPrivilege")));
}

void TSystemGroupPrivilege::Clear()
{
    TvxDataObject::Clear();
    m_privilege = m_groupID = m_moduleID = -1;
    m_groupName.clear();
    m_moduleName.clear();
}

void TSystemGroupPrivilege::Insert()
{
    ExecSql(QStringLiteral("INSERT INTO %1 (cOPModID, cOGGroupID, cOPPrivilege) VALUES (:m, :g, :v)").arg(TableName()),
            {{QStringLiteral("m"), m_moduleID}, {QStringLiteral("g"), m_groupID}, {QStringLiteral("v"), m_privilege}});
    SetModified(false);
}

void TSystemGroupPrivilege::Delete()
{
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE cOPModID = :m AND cOGGroupID = :g").arg(TableName()),
            {{QStringLiteral("m"), m_moduleID}, {QStringLiteral("g"), m_groupID}});
    SetModified(false);
}

void TSystemGroupPrivilege::Update()
{
    ExecSql(QStringLiteral("UPDATE %1 SET cOPPrivilege = :v WHERE cOPModID = :m AND cOGGroupID = :g").arg(TableName()),
            {{QStringLiteral("v"), m_privilege}, {QStringLiteral("m"), m_moduleID}, {QStringLiteral("g"), m_groupID}});
    SetModified(false);
}

void TSystemGroupPrivilege::Load()
{
    OpenSql(QStringLiteral("SELECT GP.cOPPrivilege, GP.cOPModID, GP.cOGGroupID, SM.cSMName AS cOPModName, "
                           "SM.cSMOperateTag AS cOPModOperateTag, AG.cAGName AS cAGName "
                           "FROM %1 GP LEFT JOIN SystemModules SM ON SM.cSMID = GP.cOPModID "
                           "LEFT JOIN BaseAuthorizeGroup AG ON AG.cAGID = GP.cOGGroupID "
                           "WHERE GP.cOPModID = :m AND GP.cOGGroupID = :g")
                .arg(TableName()),
            {{QStringLiteral("m"), m_moduleID}, {QStringLiteral("g"), m_groupID}});
    TClientDataSet *ds = DataSet();
    if (!ds->Eof()) {
        m_privilege = ds->FieldByName(QStringLiteral("cOPPrivilege")).AsInteger();
        m_moduleID = ds->FieldByName(QStringLiteral("cOPModID")).AsInteger();
        m_groupID = ds->FieldByName(QStringLiteral("cOGGroupID")).AsInteger();
        m_groupName = ds->FieldByName(QStringLiteral("cAGName")).AsString().trimmed();
        m_moduleName = ds->FieldByName(QStringLiteral("cOPModName")).AsString().trimmed();
    }
    ds->Close();
    SetModified(false);
}
