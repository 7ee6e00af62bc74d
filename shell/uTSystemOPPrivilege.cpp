/*
 * Defines the operator and group privilege tables and the records that read and write their rows.
 * Each table definition is built once in a function-local static and keyed by module plus operator
 * or group. TLinkRecord writes rows by that key. The two Load methods fetch one row by its key
 * pair, together with display names joined in from the module, account, contact and group tables.
 */
#include "uTSystemOPPrivilege.h"

const TTdbTableDef &uTSystemOPPrivilege::OperatorTable()
{
    // The key is listed as module then operator, although the column list starts with the
    // operator.
    static const TTdbTableDef def(QStringLiteral("SystemOPPrivilege"), {KVS_TDB_SYSTEMOPPRIVILEGE(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cOPModID"), QStringLiteral("cOPOPID")});
    return def;
}

const TTdbTableDef &uTSystemOPPrivilege::GroupTable()
{
    static const TTdbTableDef def(QStringLiteral("SystemGroupPrivilege"), {KVS_TDB_SYSTEMGROUPPRIVILEGE(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cOPModID"), QStringLiteral("cOGGroupID")});
    return def;
}

// ---------------------------------------------------------------- TLinkRecord

void TLinkRecord::Connect()
{
    TTdbRecord::Connect();
    // The table name comes from the definition the record was built with, so one record type
    // serves both privilege tables.
    SetTableName(QualifyTableName(Def().Table()));
}

void TLinkRecord::Delete()
{
    DeleteRow();
    // Once its row is gone, the record is marked unchanged.
    SetModified(false);
}

// ---------------------------------------------------------------- TSystemOPPrivilege

TSystemOPPrivilege::TSystemOPPrivilege() : TLinkRecord(uTSystemOPPrivilege::OperatorTable()) {}

void TSystemOPPrivilege::Load()
{
    // ModuleID and OperatorID must be set before the call. The left joins keep the privilege row
    // even when its module, account or contact row is missing, and the joined names then have no
    // value.
    LoadFirst(QStringLiteral("SELECT OPP.cOPPrivilege, OPP.cOPModID, OPP.cOPOPID, SM.cSMName AS cOPModName, "
                             "SM.cSMOperateTag AS cOPModOperateTag, BL.cCode AS cOPOPCode, BL.cShow AS cOPOPName "
                             "FROM %1 OPP LEFT JOIN SystemModules SM ON SM.cSMID = OPP.cOPModID "
                             "LEFT JOIN BaseAuthorization BA ON BA.cID = OPP.cOPOPID "
                             "LEFT JOIN BaseLinkMan BL ON BL.cID = BA.cLinkmanID "
                             "WHERE OPP.cOPModID = :m AND OPP.cOPOPID = :op")
                  .arg(TableName()),
              {{QStringLiteral("m"), ModuleID()}, {QStringLiteral("op"), OperatorID()}});
    // The freshly read values match the stored row, so the record starts unchanged.
    SetModified(false);
}

// ---------------------------------------------------------------- TSystemGroupPrivilege

TSystemGroupPrivilege::TSystemGroupPrivilege() : TLinkRecord(uTSystemOPPrivilege::GroupTable()) {}

void TSystemGroupPrivilege::Load()
{
    // This works like the operator load, but ModuleID and GroupID must be set first, and the
    // group's caption comes from BaseAuthorizeGroup.
    LoadFirst(QStringLiteral("SELECT GP.cOPPrivilege, GP.cOPModID, GP.cOGGroupID, SM.cSMName AS cOPModName, "
                             "SM.cSMOperateTag AS cOPModOperateTag, AG.cAGName AS cAGName "
                             "FROM %1 GP LEFT JOIN SystemModules SM ON SM.cSMID = GP.cOPModID "
                             "LEFT JOIN BaseAuthorizeGroup AG ON AG.cAGID = GP.cOGGroupID "
                             "WHERE GP.cOPModID = :m AND GP.cOGGroupID = :g")
                  .arg(TableName()),
              {{QStringLiteral("m"), ModuleID()}, {QStringLiteral("g"), GroupID()}});
    SetModified(false);
}
