#pragma once

#include "wAdminForms.h"

class TDataObjectRoot;
class TUser;

//! Opens the account and privilege management forms, each modally; they are freed when they
//! close.
class TAuthorizeService
{
public:
    static void ShowGroupPropertyForm(TDataObjectRoot *group);
    static void ShowAuthorizeManageForm(TDataObjectRoot *accountManager);
    //! Appends one membership (operator key and account) per operator chosen.
    static void ShowGroupAddOperatorForm(AdminForms::TMembershipList &operators);
    //! Appends one membership (group key and name) per group chosen.
    static void ShowOperatorAddGroupForm(AdminForms::TMembershipList &groups);
    static void ShowAuthorizeForm(TUser *user);
};
