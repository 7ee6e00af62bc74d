#pragma once

#include <QString>
#include <QStringList>

class TClientConnection;

//! The item names of a data-dictionary category ("nation", "homeplace"), in code order; empty
//! when they cannot be read.
QStringList DictionaryNames(TClientConnection *connection, const QString &category);
