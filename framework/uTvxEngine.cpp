/*
 * Builds the process-wide engine: the configuration file, a connection on it, the user, the audit
 * log and the settings. It records itself as the current engine, then connects, migrates the
 * schema and probes the database. A std::exception escaping those steps becomes warning text, so
 * construction finishes unconnected. InitServices attaches the services once connected, and
 * CreateObject builds registered classes on the same connection.
 */
#include "uTvxEngine.h"

#include "uTMessages.h"
#include "uTSchema.h"
#include "uTSystemLog.h"
#include "uTqrInifile.h"
#include "uTvxSystemSettings.h"

namespace {
// The engine Current() returns; each constructor overwrites it.
TvxEngine *currentEngine = nullptr;
}

TvxEngine::TvxEngine(UserFactory makeUser, std::unique_ptr<TqrInifile> iniFile)
{
    m_iniFile = iniFile ? std::move(iniFile) : std::make_unique<TqrInifile>();
    m_connection = std::make_unique<TClientConnection>(m_iniFile.get());
    m_user = makeUser ? makeUser() : std::make_unique<TvxUserObject>();
    m_auditLog = std::make_unique<TSystemLog_database>();
    m_settings = std::make_unique<TvxSystemSettings>();
    // Set before connecting, so Current() already returns this engine while Connect, Migrate and
    // ProbeDatabase run.
    currentEngine = this;
    try {
        m_connection->Connect();
        try {
            TSchema::Migrate(m_connection.get());
            m_connection->ProbeDatabase();
        } catch (const ESchemaError &e) {
            // A schema error is passed on with its own Message() text.
            m_connection->ConnectFailed(e, e.Message());
        } catch (const std::exception &e) {
            m_connection->ConnectFailed(e);
        }
    } catch (const std::exception &e) {
        // A non-empty m_connectError is what ConnectError() reports as the failure.
        m_connectError = QString::fromUtf8(e.what());
        Messages().Show(TMessageSink::Kind::Warning, AppTitle(), m_connectError);
    }
}

TvxEngine::~TvxEngine()
{
    m_connection->Disconnect();
    // The objects holding statements go before the connection they run on; the configuration
    // file goes last.
    m_user.reset();
    m_auditLog.reset();
    m_settings.reset();
    m_connection.reset();
    m_iniFile.reset();
    // Left alone when a later engine has already replaced this one.
    if (currentEngine == this)
        currentEngine = nullptr;
}

TvxEngine *TvxEngine::Current()
{
    return currentEngine;
}

void TvxEngine::RegisterClass(int typeCode, ObjectFactory factory)
{
    // QHash::insert replaces the factory of a code already registered.
    m_classes.insert(typeCode, std::move(factory));
}

std::unique_ptr<TDataObjectRoot> TvxEngine::CreateObject(int typeCode)
{
    const auto it = m_classes.constFind(typeCode);
    if (it == m_classes.constEnd())
        return nullptr;
    // The factory gets this engine; a null result is returned unconnected.
    std::unique_ptr<TDataObjectRoot> obj = (*it)(*this);
    if (obj) {
        obj->SetConnection(m_connection.get());
        obj->Connect();
    }
    return obj;
}

std::unique_ptr<TClientDataSet> TvxEngine::NewDataSet()
{
    return std::make_unique<TClientDataSet>(m_connection.get());
}

void TvxEngine::InitServices()
{
    // Unconnected, the services keep no connection at all.
    if (!m_connection->Connected())
        return;
    m_user->SetConnection(m_connection.get());
    m_user->Connect();
    m_settings->SetConnection(m_connection.get());
    m_settings->Connect();
    m_auditLog->SetConnection(m_connection.get());
    m_auditLog->Connect();
    m_auditLog->SetLogDatabaseName(m_connection->GetLogDatabaseName());
}
