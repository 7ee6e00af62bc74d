#pragma once

#include <QString>

//! A new name for a connection that TDataService::OpenReadingConnection opens for a thread that
//! reads beside the window, for the purpose (a word of letters and underscores, which the server
//! also shows as the connection's application).
QString ReadingConnectionName(const QString &purpose);
//! Whether the connection of that name was named by ReadingConnectionName: it belongs to the
//! thread that opened it, and no other thread may ask for it by its name.
bool IsReadingConnection(const QString &connectionName);
