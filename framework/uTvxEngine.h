#pragma once

#include "uTdbTable.h"
#include "uTqrInifile.h"
#include "uTvxBaseObject.h"

#include <QHash>
#include <functional>
#include <memory>

class TSystemLog_database;
class TvxSystemSettings;

//! What the engine needs of the logged-in operator; the shell's account class derives from it.
class TvxUserObject : public TvxDataObject
{
public:
    //! The logged-in operator's person key (BaseLinkMan), -1 when nobody is logged in.
    virtual int PersonKey() const { return -1; }
};
extern template class TTdbRecordOf<TvxUserObject>; // the account record of the shell

//! The process-wide owner of the database path and the factory of data objects: owns the
//! configuration file, the connection, the logged-in user, the audit log and the settings.
class TvxEngine
{
public:
    using ObjectFactory = std::function<std::unique_ptr<TDataObjectRoot>(TvxEngine &)>;
    using UserFactory = std::function<std::unique_ptr<TvxUserObject>()>;

    //! Builds the configuration file (the program's ".cfg" unless one is given), the connection,
    //! the user, the audit log and the settings, then connects, brings the database's schema up
    //! to date and proves it; a failure of any of these is shown in a warning box and the engine
    //! goes on unconnected.
    explicit TvxEngine(UserFactory makeUser = {}, std::unique_ptr<TqrInifile> iniFile = {});
    virtual ~TvxEngine();
    TvxEngine(const TvxEngine &) = delete;
    TvxEngine &operator=(const TvxEngine &) = delete;

    //! The engine of the process (the last one built), or nullptr.
    static TvxEngine *Current();

    //! A new, connected object of the class registered under the type code; nullptr for a code
    //! that has no class. The caller owns it.
    virtual std::unique_ptr<TDataObjectRoot> CreateObject(int typeCode);
    //! Adds a class to the type-code table.
    void RegisterClass(int typeCode, ObjectFactory factory);

    //! A new object of the class, given the engine's connection and connected.
    template <typename T>
    std::unique_ptr<T> NewObject()
    {
        return NewConnectedObject<T>(m_connection.get());
    }
    //! A new client dataset on the engine's connection.
    std::unique_ptr<TClientDataSet> NewDataSet();
    //! Connects the user, settings and audit log and tells the audit log its database (only
    //! when the connection stands).
    void InitServices();

    TvxUserObject *User() const { return m_user.get(); }
    TSystemLog_database *AuditLog() const { return m_auditLog.get(); }
    TClientConnection *Connection() const { return m_connection.get(); }
    TvxSystemSettings *Settings() const { return m_settings.get(); }
    TqrInifile *IniFile() const { return m_iniFile.get(); }
    //! The text of the connection failure at construction (empty when connected).
    QString ConnectError() const { return m_connectError; }

private:
    std::unique_ptr<TqrInifile> m_iniFile;
    std::unique_ptr<TClientConnection> m_connection;
    std::unique_ptr<TvxUserObject> m_user;
    std::unique_ptr<TSystemLog_database> m_auditLog;
    std::unique_ptr<TvxSystemSettings> m_settings;
    QHash<int, ObjectFactory> m_classes;
    QString m_connectError;
};
