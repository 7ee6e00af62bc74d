#pragma once

#include <QList>

class TDataObjectRoot;
class TUser;

//! Opens the account and privilege management forms, each modally; they are freed when they
//! close.
class TAuthorizeService
{
public:
    static void ShowGroupPropertyForm(TDataObjectRoot *group);
    static void ShowAuthorizeManageForm(TDataObjectRoot *accountManager);
    //! Fills the list with the keys of the operators chosen.
    static void ShowGroupAddOperatorForm(QList<int> &operators);
    //! Fills the list with the keys of the groups chosen.
    static void ShowOperatorAddGroupForm(QList<int> &groups);
    static void ShowAuthorizeForm(TUser *user);
};
