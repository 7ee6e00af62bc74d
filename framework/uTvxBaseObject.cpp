#include "uTvxBaseObject.h"

#include "uTSystemLog.h"
#include "uTvxEngine.h"

#include <QSysInfo>

TDataObjectRoot::TDataObjectRoot() : m_dataSet(std::make_unique<TClientDataSet>()) {}

TDataObjectRoot::~TDataObjectRoot()
{
    if (m_dataSet)
        m_dataSet->Close();
}

void TDataObjectRoot::Connect()
{
    m_dataSet->SetConnection(m_connection);
}

int TDataObjectRoot::ExecSql(const QString &sql, TSqlParams params)
{
    TClientDataSet *ds = m_dataSet.get();
    ds->Close();
    ds->SetCommandText(sql);
    for (const auto &p : params)
        ds->SetParam(p.first, p.second);
    return ds->Execute();
}

int TDataObjectRoot::InsertReturningKey(const QString &sql, TSqlParams params, const QString &keyColumn)
{
    TClientDataSet *ds = m_dataSet.get();
    ds->Close();
    ds->SetCommandText(sql);
    for (const auto &p : params)
        ds->SetParam(p.first, p.second);
    return int(ds->ExecuteInsert(keyColumn));
}

void TDataObjectRoot::OpenSql(const QString &sql, TSqlParams params)
{
    TClientDataSet *ds = m_dataSet.get();
    ds->Close();
    ds->SetCommandText(sql);
    for (const auto &p : params)
        ds->SetParam(p.first, p.second);
    ds->Open();
}

QString TvxBaseObject::QualifyTableName(const QString &name) const
{
    return ::QualifyTableName(Connection(), name);
}

bool TRecordState::WriteLog(const QString &text)
{
    try {
        TvxEngine *engine = TvxEngine::Current();
        if (!engine || !engine->AuditLog())
            return false;
        const int personKey = engine->User() ? engine->User()->PersonKey() : -1;
        return engine->AuditLog()->Log(personKey, text);
    } catch (...) {
        return false;
    }
}

QString TRecordState::GetComputerName()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("未知机器名") : name;
}
