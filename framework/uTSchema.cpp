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
        const int version = m.captured(1).toInt();
        if (steps.count(version))
            throw ESchemaError(QStringLiteral("数据库升级步骤 %1 重复").arg(version));
        steps[version] = Step{m.captured(2), QStringLiteral(":/schema/") + f, {}};
    }
    return steps;
}

bool tableExists(TClientConnection *c, const QString &table)
{
    TClientDataSet ds(c);
    if (c->Dialect().isPostgres())
        ds.SetCommandText(QStringLiteral("SELECT count(*) AS n FROM information_schema.tables "
                                         "WHERE table_schema = current_schema() AND lower(table_name) = lower(:t)"));
    else
        ds.SetCommandText(QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(:t)"));
    ds.SetParam(QStringLiteral("t"), table);
    ds.Open();
    return ds.FieldByName(QStringLiteral("n")).AsInteger() > 0;
}

} // namespace

void TSchema::RegisterStep(int version, const QString &name, CodeStep step)
{
    codeSteps()[version] = Step{name, QString(), std::move(step)};
}

int TSchema::ProgramVersion()
{
    const auto steps = allSteps();
    return steps.empty() ? 0 : steps.rbegin()->first;
}

int TSchema::DatabaseVersion(TClientConnection *connection)
{
    if (!tableExists(connection, QStringLiteral("SystemSchemaVersion")))
        return 0;
    TClientDataSet ds(connection);
    ds.SetCommandText(QStringLiteral("SELECT cVersion FROM SystemSchemaVersion"));
    ds.Open();
    return ds.Eof() ? 0 : ds.FieldByName(QStringLiteral("cVersion")).AsInteger();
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

void TSchema::Migrate(TClientConnection *connection)
{
    const auto steps = allSteps();
    const int program = steps.empty() ? 0 : steps.rbegin()->first;
    const int current = DatabaseVersion(connection);
    if (current > program)
        throw ESchemaError(QStringLiteral("数据库的版本（%1）比本程序支持的版本（%2）新，请使用新版程序打开。")
                               .arg(current).arg(program));
    if (current == program)
        return;

    const TSqlDialect &d = connection->Dialect();
    const QString logDb = connection->DataService()->GetLogDatabaseName();
    TTransactionGuard guard(connection);
    TClientDataSet ds(connection);
    if (current == 0) {
        ds.SetCommandText(QStringLiteral("CREATE TABLE SystemSchemaVersion (cVersion INTEGER NOT NULL)"));
        ds.Execute();
        ds.SetCommandText(QStringLiteral("INSERT INTO SystemSchemaVersion (cVersion) VALUES (0)"));
        ds.Execute();
    }
    for (const auto &[version, step] : steps) {
        if (version <= current)
            continue;
        try {
            if (step.code) {
                step.code(connection);
            } else {
                QFile f(step.resource);
                if (!f.open(QIODevice::ReadOnly))
                    throw ESchemaError(QStringLiteral("找不到数据库升级脚本 ") + step.resource);
                QString script = d.ExpandTypes(QString::fromUtf8(f.readAll()));
                script.replace(QLatin1String("{LOG}"), logDb);
                for (const QString &sql : Statements(script, d.isPostgres())) {
                    ds.SetCommandText(sql);
                    ds.Execute();
                }
            }
        } catch (const EDataError &e) {
            throw ESchemaError(QStringLiteral("数据库升级步骤 %1（%2）失败：%3").arg(version).arg(step.name, e.driverText()));
        }
        ds.SetCommandText(QStringLiteral("UPDATE SystemSchemaVersion SET cVersion = :v"));
        ds.SetParam(QStringLiteral("v"), version);
        ds.Execute();
    }
    guard.Commit();
    LocalLog().Add(QStringLiteral("数据库结构已升级到版本 %1。").arg(program));
}
