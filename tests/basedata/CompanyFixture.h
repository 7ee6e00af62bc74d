#pragma once

// Contact persons and trading companies made directly in a test database, for the company tests.
#include "OrgFixture.h"
#include "uTBaseCorporation.h"
#include "uTBaseLinkMan.h"

namespace CompanyFixture {

//! A live contact person (kind 2); answers its key.
inline int AddContact(TvxEngine *engine, const QString &code, const QString &show)
{
    auto p = engine->NewObject<TBaseLinkMan>();
    p->SetCode(code);
    p->SetShow(show);
    p->SetType(lmtContact);
    p->Insert();
    return p->ID();
}

inline int AddContact(TTestDatabase &db, const QString &code, const QString &show)
{
    return AddContact(db.engine(), code, show);
}

//! A live company with the roles given; answers its key.
inline int AddCompany(TvxEngine *engine, const QString &code, const QString &name, bool client, bool provider,
                      bool depositary = false)
{
    auto c = engine->NewObject<TBaseCorporation>();
    c->SetCode(code);
    c->SetShortName(name);
    c->SetName(name);
    c->SetIsClient(client);
    c->SetIsProvider(provider);
    c->SetIsDepositary(depositary);
    c->Insert();
    return c->ID();
}

inline int AddCompany(TTestDatabase &db, const QString &code, const QString &name, bool client, bool provider,
                      bool depositary = false)
{
    return AddCompany(db.engine(), code, name, client, provider, depositary);
}

//! A company node of tree 6 under a parent row (0: the root); answers its row key.
inline int AddCompanyNode(TvxEngine *engine, int parentRow, const QString &caption, int infoID, int kind)
{
    TBaseInfoTreeRows rows(engine->Connection(), ittCompanies);
    return rows.InsertRow(parentRow, caption, infoID, kind);
}

inline int AddCompanyNode(TTestDatabase &db, int parentRow, const QString &caption, int infoID, int kind)
{
    return AddCompanyNode(db.engine(), parentRow, caption, infoID, kind);
}

} // namespace CompanyFixture
