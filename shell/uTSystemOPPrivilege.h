#pragma once

#include "uTdbTable.h"

#include <memory>

// Columns in the tables' order (a row is addressed by its module and operator or group), then
// the names the loads join in. A privilege of -1 is "none given".
#define KVS_TDB_SYSTEMOPPRIVILEGE(X)                   \
    X(cOPOPID, Integer, _, no)                         \
    X(cOPModID, Integer, _, no)                        \
    X(cOPPrivilege, Integer, _, no, 0, -1)             \
    X(cOPOPCode, Text, _, no, TTdbColumn::Joined)      \
    X(cOPModName, Text, _, no, TTdbColumn::Joined)     \
    X(cOPOPName, Text, _, no, TTdbColumn::Joined)

#define KVS_TDB_SYSTEMGROUPPRIVILEGE(X)                \
    X(cOGGroupID, Integer, _, no)                      \
    X(cOPModID, Integer, _, no)                        \
    X(cOPPrivilege, Integer, _, no, 0, -1)             \
    X(cAGName, Text, _, no, TTdbColumn::Joined)        \
    X(cOPModName, Text, _, no, TTdbColumn::Joined)

namespace uTSystemOPPrivilege {
const TTdbTableDef &OperatorTable();
const TTdbTableDef &GroupTable();
} // namespace uTSystemOPPrivilege

//! A row of a link table (privileges, memberships), addressed by its key columns: inserted,
//! written whether changed or not, and deleted as it stands.
class TLinkRecord : public TTdbRecord
{
public:
    using TTdbRecord::TTdbRecord;
    void Connect() override;
    void Insert() override { InsertRow(); }
    void Delete() override;
    void Update() override { WriteRow(); }
};

//! An operator's own privilege bits on one module (table SystemOPPrivilege); also the type of
//! the merged group privileges the logged-in user collects.
class TSystemOPPrivilege : public TLinkRecord
{
public:
    enum class Col { KVS_TDB_SYSTEMOPPRIVILEGE(KVS_TDB_INDEX) };
    TSystemOPPrivilege();
    //! Loads the row of ModuleID and OperatorID with the module's and operator's names.
    void Load() override;

    KVS_TDB_FIELD(Integer, Privilege, SetPrivilege, cOPPrivilege)
    KVS_TDB_FIELD(Integer, ModuleID, SetModuleID, cOPModID)
    KVS_TDB_FIELD(Integer, OperatorID, SetOperatorID, cOPOPID)
    QString OperatorCode() const { return AsText(int(Col::cOPOPCode)); }
    QString ModuleName() const { return AsText(int(Col::cOPModName)); }
    QString OperatorName() const { return AsText(int(Col::cOPOPName)); }
};

//! A group's privilege bits on one module (table SystemGroupPrivilege).
class TSystemGroupPrivilege : public TLinkRecord
{
public:
    enum class Col { KVS_TDB_SYSTEMGROUPPRIVILEGE(KVS_TDB_INDEX) };
    TSystemGroupPrivilege();
    //! Loads the row of ModuleID and GroupID with the group's and module's names.
    void Load() override;

    KVS_TDB_FIELD(Integer, Privilege, SetPrivilege, cOPPrivilege)
    KVS_TDB_FIELD(Integer, GroupID, SetGroupID, cOGGroupID)
    KVS_TDB_FIELD(Integer, ModuleID, SetModuleID, cOPModID)
    QString GroupName() const { return AsText(int(Col::cAGName)); }
    QString ModuleName() const { return AsText(int(Col::cOPModName)); }
};
