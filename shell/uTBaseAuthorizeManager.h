#pragma once

#include "uTUser.h"

#include <memory>

//! The live operator accounts with their person's code and name.
class TBaseAuthorizes : public TvxContainerObject
{
public:
    TBaseAuthorizes();
    void Connect() override;
    //! Live accounts (with the filter); the open dataset's count when open; -1 on error.
    int GetRecordCount() override;
    //! Opens the live accounts (with the filter) ordered by account; false when the query fails.
    bool OpenAccounts();
};

//! The account manager: owns the account list and hands out new account objects.
class TBaseAuthorizeManager : public TvxBaseObject
{
public:
    TBaseAuthorizeManager();
    ~TBaseAuthorizeManager() override;
    void Connect() override;
    TBaseAuthorizes *Authorizes() const { return m_list.get(); }
    //! A new, connected account object on the manager's connection (nullptr when that fails).
    std::unique_ptr<TUser> NewUser();

private:
    std::unique_ptr<TBaseAuthorizes> m_list;
};
