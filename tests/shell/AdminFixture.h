#pragma once

// Accounts, groups and memberships made directly in a test database, for the administration
// form tests.
#include "TestSupport.h"
#include "uTBaseAuthorizeGroup.h"
#include "uTDataService.h"
#include "uTPasswordHash.h"
#include "uTPrivilege.h"
#include "uTSession.h"
#include "uTUser.h"

#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <memory>

inline int AddPerson(TTestDatabase &db, const QString &code, const QString &name)
{
    TClientDataSet ds(db.connection());
    ds.SetCommandText(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow, cType) VALUES (:c, :s, 1)"));
    ds.SetParam(QStringLiteral("c"), code);
    ds.SetParam(QStringLiteral("s"), name);
    return int(ds.ExecuteInsert(QStringLiteral("cID")));
}

//! An active account as the account insert stores it (its own tests cover that insert). The row is
//! written directly, with a hash the program made once per password in this process: the slow
//! hash at the program's limits, for two accounts in every test function, starved the forms'
//! tests on a busy machine, and only the logins the tests check need to run it.
inline int AddAccount(TTestDatabase &db, const QString &account, const QString &password, const QString &code)
{
    static QHash<QString, QString> hashes;
    if (!hashes.contains(password))
        hashes.insert(password, PasswordHash::Hash(PasswordHash::NormalizePassword(password)));
    const int person = AddPerson(db, code, QStringLiteral("员工") + account);
    TClientDataSet ds(db.connection());
    ds.SetCommandText(QStringLiteral("INSERT INTO BaseAuthorization (cLinkmanID, cAccount, cPassword, cRole, cState, cRemark, cDeleteFlag) "
                                     "VALUES (:l, :a, :p, 0, 1, '', :d)"));
    ds.SetParam(QStringLiteral("l"), person);
    ds.SetParam(QStringLiteral("a"), account);
    ds.SetParam(QStringLiteral("p"), hashes.value(password));
    ds.SetParam(QStringLiteral("d"), false);
    return int(ds.ExecuteInsert(QStringLiteral("cID")));
}

inline int AddGroup(TTestDatabase &db, const QString &name)
{
    auto g = db.engine()->NewObject<TBaseAuthorizeGroup>();
    g->SetGroupName(name);
    g->Insert();
    return g->ID();
}

inline void Join(TTestDatabase &db, int account, int group)
{
    db.exec(QStringLiteral("INSERT INTO BaseOP_Group (cOGOPID, cOGGroupID) VALUES (%1, %2)").arg(account).arg(group));
}

inline void GrantGroup(TTestDatabase &db, int group, int module, int value)
{
    db.exec(QStringLiteral("INSERT INTO SystemGroupPrivilege (cOGGroupID, cOPModID, cOPPrivilege) VALUES (%1, %2, %3)")
                .arg(group).arg(module).arg(value));
}

inline void GrantOwn(TTestDatabase &db, int account, int module, int value)
{
    db.exec(QStringLiteral("INSERT INTO SystemOPPrivilege (cOPOPID, cOPModID, cOPPrivilege) VALUES (%1, %2, %3)")
                .arg(account).arg(module).arg(value));
}

//! The stored value of a privilege row, -1 when there is none.
inline int StoredValue(TTestDatabase &db, const QString &table, const QString &ownerColumn, int owner, int module)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT cOPPrivilege FROM %1 WHERE %2 = %3 AND cOPModID = %4")
                                     .arg(table, ownerColumn).arg(owner).arg(module));
    return v.isValid() && !v.isNull() ? v.toInt() : -1;
}

inline int OwnValue(TTestDatabase &db, int account, int module)
{
    return StoredValue(db, QStringLiteral("SystemOPPrivilege"), QStringLiteral("cOPOPID"), account, module);
}

inline int GroupValue(TTestDatabase &db, int group, int module)
{
    return StoredValue(db, QStringLiteral("SystemGroupPrivilege"), QStringLiteral("cOGGroupID"), group, module);
}

//! The named control of a form (the test fails on a missing one).
template <typename T>
T *Child(QWidget *form, const char *name)
{
    T *child = form->findChild<T *>(QString::fromLatin1(name));
    if (!child)
        qFatal("control %s missing", name);
    return child;
}
