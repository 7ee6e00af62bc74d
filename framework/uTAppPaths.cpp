#include "uTAppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString executableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

bool isWritableDir(const QString &dir)
{
    QFileInfo fi(dir);
    return fi.isDir() && fi.isWritable();
}

QString ensure(const QString &dir)
{
    QDir().mkpath(dir);
    return dir;
}

QString homeOverride()
{
    return qEnvironmentVariable("KVS_HOME");
}

} // namespace

QString TAppPaths::ProgramName()
{
    return QStringLiteral("kvs");
}

QString TAppPaths::WritableDir()
{
    const QString home = homeOverride();
    if (!home.isEmpty())
        return ensure(home);
    const QString exe = executableDir();
    if (isWritableDir(exe))
        return exe;
    return ensure(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

QString TAppPaths::ConfigDir()
{
    const QString home = homeOverride();
    if (!home.isEmpty())
        return ensure(home);
    const QString exe = executableDir();
    if (isWritableDir(exe))
        return exe;
    return ensure(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kvs"));
}

QString TAppPaths::DataDir()
{
    return WritableDir();
}

QString TAppPaths::LogDir()
{
    return ensure(WritableDir() + QStringLiteral("/log"));
}

QString TAppPaths::TempDir()
{
    QString dir;
    const QString home = homeOverride();
    const QString exe = executableDir();
    if (!home.isEmpty())
        dir = home + QStringLiteral("/temp");
    else if (isWritableDir(exe))
        dir = exe + QStringLiteral("/temp");
    else
        dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/temp");
    ensure(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

QString TAppPaths::ResourceDir(const QString &sub)
{
    const QString beside = executableDir() + QLatin1Char('/') + sub;
    if (QFileInfo(beside).isDir())
        return beside;
    // A build tree keeps the resources in the source folder next to the build folder's bin/.
    const QString source = QStringLiteral(KVS_SOURCE_DIR "/resources/") + sub;
    if (QFileInfo(source).isDir())
        return source;
    const QString installed = QDir(executableDir() + QStringLiteral("/../share/kvs/")).absoluteFilePath(sub);
    return installed;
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
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.section(QLatin1Char('/'), -1);
    QString out;
    for (const QChar c : base) {
        if (c.unicode() < 0x20 || c == QLatin1Char(':') || c.unicode() == 0x7f)
            continue;
        out += c;
    }
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    out = out.trimmed();
    return out.isEmpty() ? QStringLiteral("file") : out;
}
