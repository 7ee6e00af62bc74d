#include "uTSchema.h"

#include "uTDataService.h"
#include "uTSystemLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <map>

static void initSchemaResources()
{
    Q_INIT_RESOURCE(kvs_schema);
}

namespace {

const QString kStepTable = QStringLiteral("SystemSchemaSteps");
// Databases made before the steps were recorded one by one hold a single row with the highest
// step number they applied. The programs that wrote it knew no step above this one.
const QString kVersionTable = QStringLiteral("SystemSchemaVersion");
constexpr int kLastStepOfVersionTable = 701;
// The steps of that time that only write rows, and the rows that show a database has them: a
// seed step added after a database was made never ran on it, whatever its number.
struct RowEvidence
{
    int step;
    const char *table;
    const char *condition;
};
constexpr RowEvidence kRowStepsOfVersionTable[] = {
    {311, "TExamineItem", "cIsSystem = 1"},
    {402, "BaseInfoTree", "cTypeID = 8"},
    {601, "SystemReports", "cTemplate IS NOT NULL"},
};
// Two workstations starting a new program on one server at once: the second waits for the
// first's upgrade instead of failing on the tables the first is creating.
constexpr qint64 kUpgradeLockKey = 0x4B565301;

struct Step
{
    QString name;
    QString resource;         // a script, or
    TSchema::CodeStep code;   // a step in code
};

std::map<int, Step> &codeSteps()
{
    static std::map<int, Step> steps;
    return steps;
}

std::map<int, Step> allSteps()
{
    initSchemaResources();
    std::map<int, Step> steps = codeSteps();
    static const QRegularExpression re(QStringLiteral("^(\\d{4})_(.+)\\.sql$"));
    const QStringList files = QDir(QStringLiteral(":/schema")).entryList(QDir::Files, QDir::Name);
    for (const QString &f : files) {
        const auto m = re.match(f);
        if (!m.hasMatch())
            continue;
        const int number = m.captured(1).toInt();
        if (steps.count(number))
            throw ESchemaError(QStringLiteral("数据库升级步骤 %1 重复").arg(number));
        steps[number] = Step{m.captured(2), QStringLiteral(":/schema/") + f, {}};
    }
    return steps;
}

QString stepText(int number, const QString &name)
{
    return QStringLiteral("%1（%2）").arg(number, 4, 10, QLatin1Char('0')).arg(name);
}

QStringList stepStatements(TClientConnection *c, const Step &step)
{
    if (step.code)
        return {};
    QFile f(step.resource);
    if (!f.open(QIODevice::ReadOnly))
        throw ESchemaError(QStringLiteral("找不到数据库升级脚本 ") + step.resource);
    const TSqlDialect &d = c->Dialect();
    QString script = d.ExpandTypes(QString::fromUtf8(f.readAll()));
    script.replace(QLatin1String("{LOG}"), c->DataService()->GetLogDatabaseName());
    return TSchema::Statements(script, d.isPostgres());
}

void execute(TClientConnection *c, const QString &sql)
{
    TClientDataSet ds(c);
    ds.SetCommandText(sql);
    ds.Execute();
}

//! A table or view of the connection's own schema (not the audit database).
bool relationExists(TClientConnection *c, const QString &name)
{
    TClientDataSet ds(c);
    // The catalogue itself: the information schema's view of it costs the server several
    // milliseconds on every start.
    if (c->Dialect().isPostgres())
        ds.SetCommandText(QStringLiteral("SELECT count(*) AS n FROM pg_catalog.pg_class "
                                         "WHERE relnamespace = to_regnamespace(current_schema()) "
                                         "AND relkind IN ('r', 'v', 'm', 'f', 'p') AND lower(relname) = lower(:t)"));
    else
        ds.SetCommandText(QStringLiteral("SELECT count(*) AS n FROM sqlite_master "
                                         "WHERE type IN ('table', 'view') AND lower(name) = lower(:t)"));
    ds.SetParam(QStringLiteral("t"), name);
    ds.Open();
    return ds.FieldByName(QStringLiteral("n")).AsInteger() > 0;
}

//! The tables and views the statements create; names qualified by a schema (the audit
//! database) are left out.
QStringList createdRelations(const QStringList &statements)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*CREATE\\s+(?:OR\\s+REPLACE\\s+)?(?:TABLE|VIEW)\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?([\\w.]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const QString &sql : statements) {
        const auto m = re.match(sql);
        if (m.hasMatch() && !m.captured(1).contains(QLatin1Char('.')))
            names << m.captured(1);
    }
    return names;
}

void record(TClientConnection *c, int number, const QString &name)
{
    TClientDataSet ds(c);
    ds.SetCommandText(QStringLiteral("INSERT INTO %1 (cStep, cName, cApplyDatetime) VALUES (:step, :name, %2)")
                          .arg(kStepTable, c->Dialect().Now()));
    ds.SetParam(QStringLiteral("step"), number);
    ds.SetParam(QStringLiteral("name"), name);
    ds.Execute();
}

QMap<int, QString> readApplied(TClientConnection *c)
{
    QMap<int, QString> applied;
    TClientDataSet ds(c);
    ds.SetCommandText(QStringLiteral("SELECT cStep, cName FROM %1 ORDER BY cStep").arg(kStepTable));
    ds.Open();
    for (; !ds.Eof(); ds.Next())
        applied.insert(ds.FieldByName(QStringLiteral("cStep")).AsInteger(), ds.FieldByName(QStringLiteral("cName")).AsString());
    return applied;
}

[[noreturn]] void refuseUnknown(int number, const QString &name)
{
    throw ESchemaError(QStringLiteral("数据库含有本程序不认识的升级步骤 %1，请使用新版程序打开。").arg(stepText(number, name)));
}

bool hasRows(TClientConnection *c, const RowEvidence &evidence)
{
    // Asked only of a table that exists: a failed query would end the transaction on PostgreSQL.
    const QString table = QString::fromLatin1(evidence.table);
    if (!relationExists(c, table))
        return false;
    TClientDataSet ds(c);
    ds.SetCommandText(QStringLiteral("SELECT count(*) AS n FROM %1 WHERE %2").arg(table, QString::fromLatin1(evidence.condition)));
    ds.Open();
    return ds.FieldByName(QStringLiteral("n")).AsInteger() > 0;
}

//! Records the steps that a database made under the one-row version table already holds, then
//! drops that table. Steps added later with a lower number were skipped on such databases, so
//! the number alone proves nothing: a step that creates tables or views is held when they all
//! exist, a step that only writes rows when its rows are there.
QMap<int, QString> carryOver(TClientConnection *c, const std::map<int, Step> &steps)
{
    TClientDataSet ds(c);
    ds.SetCommandText(QStringLiteral("SELECT cVersion FROM %1").arg(kVersionTable));
    ds.Open();
    const int version = ds.Eof() ? 0 : ds.FieldByName(QStringLiteral("cVersion")).AsInteger();
    if (version > kLastStepOfVersionTable)
        throw ESchemaError(QStringLiteral("数据库的版本（%1）比本程序认识的版本新，请使用新版程序打开。").arg(version));

    QMap<int, QString> held;
    for (const auto &[number, step] : steps) {
        if (number > kLastStepOfVersionTable)
            break;
        const QStringList created = createdRelations(stepStatements(c, step));
        bool isHeld = number <= version; // a step in code: its number is all there is to go by
        if (!created.isEmpty()) {
            QStringList missing;
            for (const QString &name : created) {
                if (!relationExists(c, name))
                    missing << name;
            }
            if (!missing.isEmpty() && missing.size() < created.size())
                throw ESchemaError(QStringLiteral("数据库只有升级步骤 %1的部分表（缺少 %2），无法自动升级。")
                                       .arg(stepText(number, step.name), missing.join(QStringLiteral("、"))));
            isHeld = missing.isEmpty();
        }
        for (const RowEvidence &evidence : kRowStepsOfVersionTable) {
            if (evidence.step == number)
                isHeld = hasRows(c, evidence);
        }
        if (isHeld) {
            record(c, number, step.name);
            held.insert(number, step.name);
        }
    }
    execute(c, QStringLiteral("DROP TABLE %1").arg(kVersionTable));
    return held;
}

} // namespace

void TSchema::RegisterStep(int number, const QString &name, CodeStep step)
{
    codeSteps()[number] = Step{name, QString(), std::move(step)};
}

QMap<int, QString> TSchema::ProgramSteps()
{
    QMap<int, QString> out;
    for (const auto &[number, step] : allSteps())
        out.insert(number, step.name);
    return out;
}

QMap<int, QString> TSchema::AppliedSteps(TClientConnection *connection)
{
    return relationExists(connection, kStepTable) ? readApplied(connection) : QMap<int, QString>();
}

QStringList TSchema::Statements(const QString &script, bool postgres)
{
    QStringList out;
    QString current;
    for (QString line : script.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("--@pg "))) {
            if (!postgres)
                continue;
            line = t.mid(6);
        } else if (t.startsWith(QLatin1String("--@sqlite "))) {
            if (postgres)
                continue;
            line = t.mid(10);
        } else if (t.startsWith(QLatin1String("--")) || t.isEmpty()) {
            continue;
        }
        current += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            out << current;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

namespace {

//! Whether the database already holds every step up to lastStep and no step this program does
//! not know: read without a transaction, so that a start on an up-to-date database writes
//! nothing (on the embedded engine a write transaction costs its file syncs on every start).
bool upToDate(TClientConnection *c, const std::map<int, Step> &steps, int lastStep)
{
    if (!relationExists(c, kStepTable))
        return false;
    const QMap<int, QString> applied = readApplied(c);
    for (auto it = applied.cbegin(); it != applied.cend(); ++it) {
        const auto known = steps.find(it.key());
        if (known == steps.end() || known->second.name != it.value())
            return false;
    }
    for (const auto &[number, step] : steps) {
        if (number > lastStep)
            break;
        if (!applied.contains(number))
            return false;
    }
    return true;
}

} // namespace

void TSchema::MigrateTo(TClientConnection *connection, int lastStep)
{
    const auto steps = allSteps();
    // Anything to do, or to refuse, is done below under the lock, reading again.
    if (upToDate(connection, steps, lastStep))
        return;
    // The steps recorded are read inside the transaction, so a second workstation that waited
    // for it sees what the first one applied.
    TTransactionGuard guard(connection);
    if (connection->Dialect().isPostgres()) {
        TClientDataSet lock(connection);
        lock.SetCommandText(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kUpgradeLockKey));
        lock.Open();
    }
    QMap<int, QString> applied;
    if (relationExists(connection, kStepTable)) {
        applied = readApplied(connection);
    } else {
        execute(connection, QStringLiteral("CREATE TABLE %1 (cStep INTEGER NOT NULL PRIMARY KEY, cName VARCHAR(100) NOT NULL, "
                                           "cApplyDatetime %2)")
                                .arg(kStepTable, connection->Dialect().DateTimeType()));
        if (relationExists(connection, kVersionTable))
            applied = carryOver(connection, steps);
    }
    // A number this program has under another name is another program's step as well.
    for (auto it = applied.cbegin(); it != applied.cend(); ++it) {
        const auto known = steps.find(it.key());
        if (known == steps.end() || known->second.name != it.value())
            refuseUnknown(it.key(), it.value());
    }

    QStringList ran;
    for (const auto &[number, step] : steps) {
        if (number > lastStep)
            break;
        if (applied.contains(number))
            continue;
        try {
            if (step.code) {
                step.code(connection);
            } else {
                for (const QString &sql : stepStatements(connection, step))
                    execute(connection, sql);
            }
        } catch (const EDataError &e) {
            throw ESchemaError(QStringLiteral("数据库升级步骤 %1失败：%2").arg(stepText(number, step.name), e.driverText()));
        }
        record(connection, number, step.name);
        ran << stepText(number, step.name);
    }
    guard.Commit();
    if (!ran.isEmpty())
        LocalLog().Add(QStringLiteral("数据库结构已升级：%1。").arg(ran.join(QStringLiteral("、"))));
}
