#pragma once

#include "uTvxBaseObject.h"

#include <memory>

//! An operator's own privilege bits on one module (table SystemOPPrivilege); also the type of
//! the merged group privileges the logged-in user collects.
class TSystemOPPrivilege : public TvxDataObject
{
public:
    TSystemOPPrivilege();
    void Connect() override;
    void Clear() override;
    void Insert() override;
    void Delete() override;
    void Update() override;
    void Load() override;

    int Privilege() const { return m_privilege; }
    int ModuleID() const { return m_moduleID; }
    int OperatorID() const { return m_operatorID; }
    QString OperatorCode() const { return m_operatorCode; }
    QString ModuleName() const { return m_moduleName; }
    QString OperatorName() const { return m_operatorName; }
    void SetPrivilege(int value) { Assign(m_privilege, value); }
    void SetModuleID(int value) { Assign(m_moduleID, value); }
    void SetOperatorID(int value) { Assign(m_operatorID, value); }

private:
    int m_privilege = -1;
    int m_moduleID = -1;
    int m_operatorID = -1;
    QString m_operatorCode;
    QString m_moduleName;
    QString m_operatorName;
};

//! A group's privilege bits on one module (table SystemGroupPrivilege).
class TSystemGroupPrivilege : public TvxDataObject
{
public:
    TSystemGroupPrivilege();
    void Connect() override;
    void Clear() override;
    void Insert() override;
    void Delete() override;
    void Update() override;
    void Load() override;

    int Privilege() const { return m_privilege; }
    int GroupID() const { return m_groupID; }
    int ModuleID() const { return m_moduleID; }
    QString GroupName() const { return m_groupName; }
    QString ModuleName() const { return m_moduleName; }
    void SetPrivilege(int value) { Assign(m_privilege, value); }
    void SetGroupID(int value) { Assign(m_groupID, value); }
    void SetModuleID(int value) { Assign(m_moduleID, value); }

private:
    int m_privilege = -1;
    int m_groupID = -1;
    int m_moduleID = -1;
    QString m_groupName;
    QString m_moduleName;
};
