#pragma once

#include "uTErrors.h"

#include <QString>
#include <functional>
#include <stdexcept>

class TClientConnection;

//! A database whose schema this program cannot use (newer than the program, or a failed step).
class ESchemaError : public EAppError
{
public:
    using EAppError::EAppError;
};

//! The ordered schema migration steps and the one-row version table. The steps are the scripts
//! resources/schema/NNNN_<name>.sql (compiled in), in the order of their numbers, plus steps
//! written in code; an empty database runs every step, so creating and upgrading are one path.
//!
//! Script format: statements end with ";" at the end of a line; "--" lines are comments; a line
//! starting with "--@pg " or "--@sqlite " belongs to that engine only; {KEY}, {DATETIME}, {DATE},
//! {BLOB}, {FLOAT}, {BOOL} become the engine's types and {LOG} the audit database's name.
class TSchema
{
public:
    using CodeStep = std::function<void(TClientConnection *)>;

    //! Brings the connection's database up to the program's version in one transaction.
    //! Raises ESchemaError for a database newer than the program.
    static void Migrate(TClientConnection *connection);
    //! The version a database has (0 when empty).
    static int DatabaseVersion(TClientConnection *connection);
    //! The highest version this program knows.
    static int ProgramVersion();
    //! Adds a step written in code (for schema made from table descriptors).
    static void RegisterStep(int version, const QString &name, CodeStep step);
    //! Splits a script into its statements for the connection's engine.
    static QStringList Statements(const QString &script, bool postgres);
};
