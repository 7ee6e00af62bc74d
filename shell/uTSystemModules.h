#pragma once

#include "uTvxBaseObject.h"

#include <memory>

//! Queries of the module tree and the privilege types (tables SystemModules, SystemPrivilegeType),
//! which the database brings and the program only reads.
class TSystemModules : public TvxContainerObject
{
public:
    void Connect() override;
    //! Every privilege type by value; false when the query fails (OpenError says why).
    bool OpenPrivilegeTypes();
    //! The categories of the module tree in level-code order; a failure raises.
    void OpenCategories();
    //! The modules in level-code order, those under a level code (whose code starts with it)
    //! when one is given; false when the query fails (OpenError says why).
    bool OpenModules(const QString &levelCode = QString());
};

//! Owns the module queries and connects them with itself.
class TSystemModuleManager : public TvxBaseObject
{
public:
    TSystemModuleManager();
    ~TSystemModuleManager() override;
    void Connect() override;
    TSystemModules *Modules() const { return m_modules.get(); }

private:
    std::unique_ptr<TSystemModules> m_modules;
};
