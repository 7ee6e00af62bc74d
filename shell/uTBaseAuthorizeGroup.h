#pragma once

#include "uTBaseOperator_Group.h"
#include "uTSystemOPPrivilege.h"

#include <memory>
#include <vector>

// Columns in the table's order; names and descriptions are read as stored.
#define KVS_TDB_BASEAUTHORIZEGROUP(X)                   \
    X(cAGID, Identity, _, ro)                           \
    X(cAGName, Text, _, no, TTdbColumn::Untrimmed)      \
    X(cAGDesc, Text, _, no, TTdbColumn::Untrimmed)

namespace uTBaseAuthorizeGroup {
const TTdbTableDef &Table();
} // namespace uTBaseAuthorizeGroup

//! An authorization group (table BaseAuthorizeGroup) with its module privileges and members.
class TBaseAuthorizeGroup : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_BASEAUTHORIZEGROUP(KVS_TDB_INDEX) };
    TBaseAuthorizeGroup();
    ~TBaseAuthorizeGroup() override;
    void Connect() override;
    void Clear() override;
    void Insert() override;
    //! Loads the group of ID; no such group sets the key to -1.
    void Load() override;
    //! Writes name and description (whether changed or not).
    void Update() override;
    //! Deletes the group with its privileges and memberships, in one transaction.
    void Delete() override;

    void DeletePrivileges();
    void DeleteOperators();
    //! Replaces the group's privilege rows with Privileges (entries below 0 are left out), all or
    //! nothing.
    void SavePrivileges();
    //! Refills Operators from the database.
    void LoadOperators();
    //! Refills Privileges from the database.
    void LoadPrivileges();
    //! The group's stored value on a module (0 when none); -1 (value 0) when the query fails.
    int GetGroupPrivilege(int module, int groupID, int &value);
    TSystemGroupPrivilege *AddPrivilege();
    TBaseOperator_Group *AddOperator();
    //! Index in Operators of the first membership of that account, -1 when none.
    int IndexOfOperator(int operatorID) const;

    KVS_TDB_FIELD(Text, GroupName, SetGroupName, cAGName)
    KVS_TDB_FIELD(Text, GroupDesc, SetGroupDesc, cAGDesc)
    std::vector<std::unique_ptr<TSystemGroupPrivilege>> &Privileges() { return m_privileges; }
    std::vector<std::unique_ptr<TBaseOperator_Group>> &Operators() { return m_operators; }

private:
    void checkName();
    std::vector<std::unique_ptr<TSystemGroupPrivilege>> m_privileges;
    std::vector<std::unique_ptr<TBaseOperator_Group>> m_operators;
};

//! The list of authorization groups.
class TBaseAuthorizeGroups : public TvxContainerObject
{
public:
    void Connect() override;
    //! Opens every group (with the filter when one is set); true when there is at least one.
    bool OpenGroups();
};

//! Owns the group list and connects it with itself.
class TBaseAuthorizeGroupManager : public TvxBaseObject
{
public:
    TBaseAuthorizeGroupManager();
    ~TBaseAuthorizeGroupManager() override;
    void Connect() override;
    TBaseAuthorizeGroups *Groups() const { return m_groups.get(); }

private:
    std::unique_ptr<TBaseAuthorizeGroups> m_groups;
};
