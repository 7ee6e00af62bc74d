/*
 * Forwards each request to the AdminForms function of the same purpose, with the active window as
 * owner. An object of the wrong type, or a null user, opens nothing.
 */
#include "wAuthorizeService.h"

#include "uTBaseAuthorizeGroup.h"
#include "uTBaseAuthorizeManager.h"
#include "uTUser.h"

#include <QApplication>

void TAuthorizeService::ShowGroupPropertyForm(TDataObjectRoot *group)
{
    // dynamic_cast yields null both for a null pointer and for an object of another type, so
    // either case returns quietly.
    if (auto *g = dynamic_cast<TBaseAuthorizeGroup *>(group))
        AdminForms::ShowGroupPropertyForm(g, QApplication::activeWindow());
}

void TAuthorizeService::ShowAuthorizeManageForm(TDataObjectRoot *accountManager)
{
    if (auto *manager = dynamic_cast<TBaseAuthorizeManager *>(accountManager))
        AdminForms::ShowAuthorizeManageForm(manager, QApplication::activeWindow());
}

void TAuthorizeService::ShowGroupAddOperatorForm(AdminForms::TMembershipList &operators)
{
    AdminForms::ShowGroupAddOperatorForm(operators, QApplication::activeWindow());
}

void TAuthorizeService::ShowOperatorAddGroupForm(AdminForms::TMembershipList &groups)
{
    AdminForms::ShowOperatorAddGroupForm(groups, QApplication::activeWindow());
}

void TAuthorizeService::ShowAuthorizeForm(TUser *user)
{
    if (user)
        AdminForms::ShowAuthorizeForm(user, QApplication::activeWindow());
}
