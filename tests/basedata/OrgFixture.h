#pragma once

// Departments, employees and the organisation tree made directly in a test database, a trigger
// that stands for a database failure, and the audit lines of the day, for the organisation tests.
#include "TestDatabase.h"
#include "TestSupport.h"
#include "uTBaseDepartment.h"
#include "uTBaseEmployee.h"
#include "uTBaseInfoTree.h"
#include "uTSqlDialect.h"
#include "uTSystemLog.h"
#include "uTTreeRows.h"

#include <QDate>

namespace OrgFixture {

//! A trigger that refuses a write to the table whenever the condition (over NEW or OLD) holds:
//! a database failure in the middle of a save, on either engine.
inline void Refuse(TTestDatabase &db, const QString &table, const QString &event, const QString &condition)
{
    const QString name = QStringLiteral("refuse_") + table.toLower() + QLatin1Char('_') + event.toLower();
    if (db.isPostgres()) {
        const QString row = event.compare(QStringLiteral("DELETE"), Qt::CaseInsensitive) == 0 ? QStringLiteral("OLD")
                                                                                              : QStringLiteral("NEW");
        db.exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN IF %2 THEN RAISE EXCEPTION 'refused'; END IF; "
                               "RETURN %3; END $$ LANGUAGE plpgsql")
                    .arg(name, condition, row));
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()").arg(name, event, table));
    } else {
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(name, event, table, condition));
    }
}

inline int Count(TTestDatabase &db, const QString &sql)
{
    return db.scalar(sql).toInt();
}

//! The audit lines of today whose text ends with the given text.
inline int AuditLines(TTestDatabase &db, const QString &text)
{
    TSystemLog_database *audit = db.engine()->AuditLog();
    const QString table = audit->QualifyLogTableName(TSystemLog_database::DayTableName(QDate::currentDate()));
    try {
        return db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE cOperateMean LIKE %2").arg(table, SqlQuote(QStringLiteral("%:") + text)))
            .toInt();
    } catch (const EDataError &) {
        return 0; // no line today yet
    }
}

//! A live department, saved through its record.
inline int AddDepartment(TvxEngine *engine, const QString &code, const QString &name)
{
    auto d = engine->NewObject<TBaseDepartment>();
    d->SetCode(code);
    d->SetShortName(name);
    d->SetSurname(name);
    d->Insert();
    return d->ID();
}

inline int AddDepartment(TTestDatabase &db, const QString &code, const QString &name)
{
    return AddDepartment(db.engine(), code, name);
}

//! A live employee filed in a department (link row), saved through the composite.
inline int AddEmployee(TvxEngine *engine, const QString &code, const QString &show, int department)
{
    auto e = engine->NewObject<TBaseEmployee>();
    e->Person()->SetCode(code);
    e->Person()->SetShow(show);
    if (department > 0) {
        e->DepartmentLinks().push_back(e->NewDepartmentLink());
        e->DepartmentLinks().front()->SetDepartmentID(department);
    }
    QString message;
    if (e->Insert(message) != 0)
        qFatal("employee not saved: %s", qPrintable(message));
    return e->Person()->ID();
}

inline int AddEmployee(TTestDatabase &db, const QString &code, const QString &show, int department)
{
    return AddEmployee(db.engine(), code, show, department);
}

//! A node of tree 5; answers its row key.
inline int AddNode(TvxEngine *engine, int parentRow, const QString &caption, int infoID, int kind)
{
    TBaseInfoTreeRows rows(engine->Connection(), ittOrganization);
    return rows.InsertRow(parentRow, caption, infoID, kind);
}

inline int AddNode(TTestDatabase &db, int parentRow, const QString &caption, int infoID, int kind)
{
    return AddNode(db.engine(), parentRow, caption, infoID, kind);
}

} // namespace OrgFixture
