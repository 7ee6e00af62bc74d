#include "wAuthorizeService.h"

#include "wLocalUIService.h"

void TAuthorizeService::ShowGroupPropertyForm(TDataObjectRoot *)
{
    TLocalUIService::NotAvailable(QStringLiteral("权限组属性"));
}

void TAuthorizeService::ShowAuthorizeManageForm(TDataObjectRoot *)
{
    TLocalUIService::NotAvailable(QStringLiteral("帐号管理"));
}

void TAuthorizeService::ShowGroupAddOperatorForm(QList<int> &)
{
    TLocalUIService::NotAvailable(QStringLiteral("选择操作员"));
}

void TAuthorizeService::ShowOperatorAddGroupForm(QList<int> &)
{
    TLocalUIService::NotAvailable(QStringLiteral("选择权限组"));
}

void TAuthorizeService::ShowAuthorizeForm(TUser *)
{
    TLocalUIService::NotAvailable(QStringLiteral("操作员权限"));
}
