/*
 * Resolves where the program's writable files and read-only resources live. Locate chooses between
 * a folder named by KVS_HOME, a portable folder beside the executable and the user's XDG folders.
 * Current and the folder getters repeat that choice on every call from the executable's folder and
 * the environment, and the getters create a missing folder with owner-only permissions. The file
 * helpers build names inside the configuration folder, reduce outside names to a bare base name
 * and create files private to the owner.
 */
#include "uTAppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyDir = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString executableDir()
{
    // Before an application object exists, applicationDirPath cannot be asked, so the
    // /proc/self/exe link is resolved and the folder of its target is taken.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

bool isWritableDir(const QString &dir)
{
    QFileInfo fi(dir);
    return fi.isDir() && fi.isWritable();
}

//! Creates the folder when missing; a folder created here is private to the user.
QString ensurePrivate(const QString &dir)
{
    // Only the folder itself gets the owner-only mode, and only when this call made it; an
    // existing folder keeps its mode.
    if (!QFileInfo(dir).isDir() && QDir().mkpath(dir))
        QFile::setPermissions(dir, kOwnerOnlyDir);
    return dir;
}

//! The program's own subfolder of a generic XDG folder; a folder of ours is always private.
QString userFolder(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + QStringLiteral("/kvs");
}

TAppLocations current()
{
    // KVS_HOME is read again on every call, so each getter follows the environment as it is at
    // that moment.
    return TAppPaths::Locate(executableDir(), qEnvironmentVariable("KVS_HOME"));
}

} // namespace

QString TAppPaths::ProgramName()
{
    return QStringLiteral("kvs");
}

QString TAppPaths::PortableMarkerName()
{
    return QStringLiteral("kvs.portable");
}

bool TAppPaths::IsInBuildTree(const QString &dir)
{
    QDir d(QFileInfo(dir).absoluteFilePath());
    // The do-while checks dir itself before its parents; cdUp fails at the root and ends the loop.
    // For example, /w/build/bin is found through /w/build/CMakeCache.txt.
    do {
        if (QFileInfo::exists(d.filePath(QStringLiteral("CMakeCache.txt"))))
            return true;
    } while (d.cdUp());
    return false;
}

TAppLocations TAppPaths::Locate(const QString &exeDir, const QString &home)
{
    TAppLocations at;
    QString base;
    if (!home.isEmpty()) {
        at.kind = TAppLocations::Kind::Home;
        base = home;
    } else if (QFileInfo(exeDir + QLatin1Char('/') + PortableMarkerName()).isFile() && isWritableDir(exeDir)
               && !IsInBuildTree(exeDir)) {
        // A build folder is wiped by every clean build: it never holds patients.
        at.kind = TAppLocations::Kind::Portable;
        base = exeDir;
    }
    // Home and Portable share one layout: config and data are the base folder itself, with log and
    // temp below it.
    if (!base.isEmpty()) {
        at.config = base;
        at.data = base;
        at.log = base + QStringLiteral("/log");
        at.temp = base + QStringLiteral("/temp");
        return at;
    }
    at.kind = TAppLocations::Kind::User;
    at.config = userFolder(QStandardPaths::GenericConfigLocation);
    at.data = userFolder(QStandardPaths::GenericDataLocation);
    at.log = at.data + QStringLiteral("/log");
    at.temp = userFolder(QStandardPaths::GenericCacheLocation) + QStringLiteral("/temp");
    return at;
}

TAppLocations TAppPaths::Current()
{
    return current();
}

QString TAppPaths::ConfigDir()
{
    return ensurePrivate(current().config);
}

QString TAppPaths::DataDir()
{
    return ensurePrivate(current().data);
}

QString TAppPaths::LogDir()
{
    const TAppLocations at = current();
    // The log folder may lie under the data folder, so that folder is created private first,
    // before the mkpath for the log could make it with the default mode.
    ensurePrivate(at.data);
    return ensurePrivate(at.log);
}

QString TAppPaths::TempDir()
{
    const QString dir = ensurePrivate(current().temp);
    // Extracted attachments are patient documents even when the folder existed before.
    QFile::setPermissions(dir, kOwnerOnlyDir);
    return dir;
}

QString TAppPaths::ResourceDir(const QString &sub)
{
    const QString exe = executableDir();
    // A program run from its build tree reads the resources of the source tree it was built from.
    const QString source = QStringLiteral(KVS_SOURCE_DIR "/resources/") + sub;
    if (IsInBuildTree(exe) && QFileInfo(source).isDir())
        return source;
    const QString beside = exe + QLatin1Char('/') + sub;
    if (QFileInfo(beside).isDir())
        return beside;
    // The path is not checked, so this last choice is returned even when the folder is missing.
    return QDir(exe + QStringLiteral("/../share/kvs/")).absoluteFilePath(sub);
}

QString TAppPaths::ConfigFile()
{
    return ConfigDir() + QLatin1Char('/') + ProgramName() + QStringLiteral(".cfg");
}

QString TAppPaths::ConfigFileNamed(const QString &name)
{
    return ConfigDir() + QLatin1Char('/') + SafeBaseName(name);
}

QString TAppPaths::SafeBaseName(const QString &name)
{
    QString base = name;
    // Backslashes count as separators too, so "a\\b/.c" keeps ".c", later "c"; "dir/" keeps
    // nothing and gives "file".
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.section(QLatin1Char('/'), -1);
    QString out;
    for (const QChar c : base) {
        if (c.unicode() < 0x20 || c == QLatin1Char(':') || c.unicode() == 0x7f)
            continue;
        out += c;
    }
    // Dots are stripped one by one, so ".." becomes empty and ends as "file".
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    out = out.trimmed();
    return out.isEmpty() ? QStringLiteral("file") : out;
}

bool TAppPaths::MakePrivateFile(const QString &path)
{
    // Created with mode 0600 from the start, so that the file is never readable by others.
    const QByteArray native = QFile::encodeName(path);
    // Without O_TRUNC an existing file keeps its contents, and mode 0600 only applies to a new
    // file, so the permissions are set again below.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return QFile::setPermissions(path, kOwnerOnlyFile);
}
