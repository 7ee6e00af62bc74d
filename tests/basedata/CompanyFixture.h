#pragma once

// Contact persons and trading companies made directly in a test database, for the company tests.
#include "OrgFixture.h"
#include "uTBaseCorporation.h"
#include "uTBaseLinkMan.h"

namespace CompanyFixture {

//! A live contact person (kind 2); answers its key.
inline int AddContact(TTestDatabase &db, const QString &code, const QString &show)
{
    auto p = db.engine()->NewObject<TBaseLinkMan>();
    p->SetCode(code);
    p->SetShow(show);
    p->SetType(lmtContact);
    p->Insert();
    return p->ID();
}

//! A live company with the roles given; answers its key.
inline int AddCompany(TTestDatabase &db, const QString &code, const QString &name, bool client, bool provider,
                      bool depositary = false)
{
    auto c = db.engine()->NewObject<TBaseCorporation>();
    c->SetCode(code);
    c->SetShortName(name);
    c->SetName(name);
    c->SetIsClient(client);
    c->SetIsProvider(provider);
    c->SetIsDepositary(depositary);
    c->Insert();
    return c->ID();
}

//! A company node of tree 6 under a parent row (0: the root); answers its row key.
inline int AddCompanyNode(TTestDatabase &db, int parentRow, const QString &caption, int infoID, int kind)
{
    TBaseInfoTreeRows rows(db.connection(), ittCompanies);
    return rows.InsertRow(parentRow, caption, infoID, kind);
}

} // namespace CompanyFixture
