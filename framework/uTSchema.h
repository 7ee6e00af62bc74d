#pragma once

#include "uTErrors.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <climits>
#include <functional>

class TClientConnection;

//! A database whose schema this program cannot use (a step it does not know, a failed step).
class ESchemaError : public EAppError
{
public:
    using EAppError::EAppError;
};

//! The numbered schema steps and the record of the steps a database has applied. The steps are
//! the scripts resources/schema/NNNN_<name>.sql (compiled in) plus steps written in code; each
//! applied step is recorded by number and name in SystemSchemaSteps, and every step not recorded
//! yet runs, in number order, so a step added later with a lower number still reaches every
//! database. An empty database runs them all: creating and upgrading are one path.
//!
//! Script format: statements end with ";" at the end of a line; "--" lines are comments; a line
//! starting with "--@pg " or "--@sqlite " belongs to that engine only; {KEY}, {DATETIME}, {DATE},
//! {BLOB}, {FLOAT}, {BOOL} become the engine's types and {LOG} the audit database's name.
class TSchema
{
public:
    using CodeStep = std::function<void(TClientConnection *)>;

    //! Runs every step the database has not recorded, in number order, all in one transaction.
    //! Raises ESchemaError for a database that records a step this program does not know, and
    //! for a failed step (nothing of the run is kept then).
    static void Migrate(TClientConnection *connection) { MigrateTo(connection, INT_MAX); }
    //! The same, leaving out the steps numbered above lastStep (a database as an older program
    //! of this system left it).
    static void MigrateTo(TClientConnection *connection, int lastStep);
    //! The steps this program knows: number and name.
    static QMap<int, QString> ProgramSteps();
    //! The steps the database records as applied (none for an empty database).
    static QMap<int, QString> AppliedSteps(TClientConnection *connection);
    //! Adds a step written in code (for schema made from table descriptors).
    static void RegisterStep(int number, const QString &name, CodeStep step);
    //! Splits a script into its statements for the connection's engine.
    static QStringList Statements(const QString &script, bool postgres);
};
