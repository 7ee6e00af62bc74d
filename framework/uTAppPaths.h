#pragma once

#include <QString>

//! Resolves the files that lived beside the executable: configuration, login memory, logs,
//! extracted attachments, the embedded database, and the read-only resources of the install.
class TAppPaths
{
public:
    //! Folder for writable files: $KVS_HOME when set (tests, portable runs), else the executable's
    //! folder when writable, else the user's XDG data folder. Never the working directory.
    static QString WritableDir();
    //! Folder for configuration files ("kvs.cfg", "kvs.info").
    static QString ConfigDir();
    //! Folder of the embedded database files.
    static QString DataDir();
    //! The "log" folder of the local log files.
    static QString LogDir();
    //! The "temp" folder of extracted attachments (private to the user).
    static QString TempDir();
    //! Read-only resources (skin, sounds, templates, import configuration): beside the executable
    //! when present there, else the install's share folder.
    static QString ResourceDir(const QString &sub);

    //! The configuration file named after the executable with the extension ".cfg".
    static QString ConfigFile();
    //! A bare file name resolved in the configuration folder; any folder part is dropped.
    static QString ConfigFileNamed(const QString &name);
    //! Reduces a file name from outside to a safe base name (no folders, no leading dots,
    //! no control characters); empty input gives "file".
    static QString SafeBaseName(const QString &name);

    //! The program's base name ("kvs").
    static QString ProgramName();
};
