#pragma once

#include <QString>

//! The folders of the program's own files, for one way of running it.
struct TAppLocations
{
    enum class Kind {
        Home,     //!< $KVS_HOME holds every writable file (tests, a chosen folder)
        Portable, //!< a marker file beside the executable keeps the files there
        User,     //!< the user's XDG configuration, data and cache folders
    };
    Kind kind = Kind::User;
    QString config; //!< "kvs.cfg", "kvs.info", the user's copies of the import files
    QString data;   //!< the embedded database and its audit file
    QString log;    //!< the local log files
    QString temp;   //!< extracted attachments
};

//! Resolves the files that lived beside the executable: configuration, login memory, logs,
//! extracted attachments, the embedded database, and the read-only resources of the install.
//! Nothing is resolved through the working directory or PATH.
class TAppPaths
{
public:
    //! The marker file that declares the executable's folder a portable install.
    static QString PortableMarkerName();
    //! Where the files live for an executable in exeDir with KVS_HOME set to home (may be
    //! empty): home when given; beside the executable when the marker is there, the folder is
    //! writable and is not inside a build tree; otherwise the user's XDG folders.
    static TAppLocations Locate(const QString &exeDir, const QString &home);
    //! Locate() for this process. The folders are not created.
    static TAppLocations Current();
    //! True when dir or a folder above it is the root of a CMake build tree.
    static bool IsInBuildTree(const QString &dir);

    //! Folder for configuration files ("kvs.cfg", "kvs.info"), created private to the user.
    static QString ConfigDir();
    //! Folder of the embedded database files, created private to the user.
    static QString DataDir();
    //! The "log" folder of the local log files, created private to the user.
    static QString LogDir();
    //! The "temp" folder of extracted attachments, created private to the user.
    static QString TempDir();
    //! Read-only resources (skin, sounds, templates, import configuration): the source tree's
    //! resources for a program run from its build tree, else beside the executable when present
    //! there (portable), else the install's share folder.
    static QString ResourceDir(const QString &sub);

    //! The configuration file named after the executable with the extension ".cfg".
    static QString ConfigFile();
    //! A bare file name resolved in the configuration folder; any folder part is dropped.
    static QString ConfigFileNamed(const QString &name);
    //! Reduces a file name from outside to a safe base name (no folders, no leading dots,
    //! no control characters); empty input gives "file".
    static QString SafeBaseName(const QString &name);

    //! Makes a file readable and writable by its owner only; creates it empty when missing.
    //! Patient data, the audit trail, the configuration and the logs are nobody else's to read.
    static bool MakePrivateFile(const QString &path);

    //! The program's base name ("kvs").
    static QString ProgramName();
};
