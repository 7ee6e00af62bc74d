// Where the program keeps its files: KVS_HOME, a portable install declared by its marker file,
// or the user's XDG folders — never a build tree, so that a clean build deletes no patient — and
// every file that holds patients, the audit trail, the configuration or the log private to the user.
#include "uTAppPaths.h"
#include "uTDataService.h"
#include "uTSystemLog.h"
#include "uTqrInifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_uTAppPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void locate_data();
    void locate();
    void filesArePrivate();

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QByteArray m_savedHome;
};

namespace {
constexpr QFileDevice::Permissions kPermissionMask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::WriteOther | QFileDevice::ExeOther;

QFileDevice::Permissions modeOf(const QString &path)
{
    return QFile::permissions(path) & kPermissionMask;
}

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}
} // namespace

void tst_uTAppPaths::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_savedHome = qgetenv("KVS_HOME");
    const QString r = m_root->path();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(r + QStringLiteral("/xdg/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(r + QStringLiteral("/xdg/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(r + QStringLiteral("/xdg/cache")));
}

void tst_uTAppPaths::cleanup()
{
    qputenv("KVS_HOME", m_savedHome);
    m_root.reset();
}

// Folders are relative to the temporary root; "xdg" stands for the user's XDG folders.
void tst_uTAppPaths::locate_data()
{
    QTest::addColumn<QStringList>("files");  // files made under the root before the look-up
    QTest::addColumn<QString>("exeDir");
    QTest::addColumn<QString>("home");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected"); // config, data, log, temp

    const QStringList user = {QStringLiteral("xdg/config/kvs"), QStringLiteral("xdg/data/kvs"),
                              QStringLiteral("xdg/data/kvs/log"), QStringLiteral("xdg/cache/kvs/temp")};
    const int kHome = int(TAppLocations::Kind::Home);
    const int kPortable = int(TAppLocations::Kind::Portable);
    const int kUser = int(TAppLocations::Kind::User);

    QTest::newRow("a plain install uses the user's folders")
        << QStringList{QStringLiteral("opt/kvs/bin/kvs")} << "opt/kvs/bin" << QString() << kUser << user;
    QTest::newRow("the marker makes the executable's folder portable")
        << QStringList{QStringLiteral("usb/kvs/kvs.portable")} << "usb/kvs" << QString() << kPortable
        << QStringList{QStringLiteral("usb/kvs"), QStringLiteral("usb/kvs"), QStringLiteral("usb/kvs/log"),
                       QStringLiteral("usb/kvs/temp")};
    QTest::newRow("a build tree is never portable")
        << QStringList{QStringLiteral("build/CMakeCache.txt"), QStringLiteral("build/bin/kvs.portable")} << "build/bin"
        << QString() << kUser << user;
    QTest::newRow("a marker that is a folder declares nothing")
        << QStringList{QStringLiteral("usb/kvs/kvs.portable/x")} << "usb/kvs" << QString() << kUser << user;
    QTest::newRow("KVS_HOME moves everything, portable or not")
        << QStringList{QStringLiteral("usb/kvs/kvs.portable")} << "usb/kvs" << "elsewhere" << kHome
        << QStringList{QStringLiteral("elsewhere"), QStringLiteral("elsewhere"), QStringLiteral("elsewhere/log"),
                       QStringLiteral("elsewhere/temp")};
}

void tst_uTAppPaths::locate()
{
    QFETCH(QStringList, files);
    QFETCH(QString, exeDir);
    QFETCH(QString, home);
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    const QString r = m_root->path() + QLatin1Char('/');
    for (const QString &f : files)
        touch(r + f);
    QDir().mkpath(r + exeDir);

    const TAppLocations at = TAppPaths::Locate(r + exeDir, home.isEmpty() ? QString() : r + home);
    QCOMPARE(int(at.kind), kind);
    QCOMPARE((QStringList{at.config, at.data, at.log, at.temp}),
             (QStringList{r + expected[0], r + expected[1], r + expected[2], r + expected[3]}));
}

// A new embedded database with its audit file, the configuration, the log and the folders the
// program makes for them are readable by their owner only.
void tst_uTAppPaths::filesArePrivate()
{
    const QString home = m_root->path() + QStringLiteral("/home");
    qputenv("KVS_HOME", QFile::encodeName(home));
    const auto ownerRW = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto ownerRWX = ownerRW | QFileDevice::ExeOwner;
    {
        TqrInifile ini(TAppPaths::ConfigFile());
        ini.WriteString(QStringLiteral("db"), QStringLiteral("databasename"), QStringLiteral("kvs"));
        TClientConnection connection(&ini);
        connection.Connect();
        QVERIFY(connection.Connected());
        TClientDataSet ds(&connection);
        ds.SetCommandText(QStringLiteral("CREATE TABLE T1 (cID INTEGER)"));
        ds.Execute();
        LocalLog().Add(QStringLiteral("line"));
        LocalLog().Flush();
        QCOMPARE(modeOf(home), ownerRWX);
        QCOMPARE(modeOf(home + QStringLiteral("/kvs.cfg")), ownerRW);
        QCOMPARE(modeOf(home + QStringLiteral("/kvs.db")), ownerRW);
        QCOMPARE(modeOf(home + QStringLiteral("/kvs_log.db")), ownerRW);
        QCOMPARE(modeOf(home + QStringLiteral("/log")), ownerRWX);
        QCOMPARE(modeOf(LocalLog().FileName()), ownerRW);
        // The database's WAL file follows its database file.
        QVERIFY(QFile::exists(home + QStringLiteral("/kvs.db-wal")));
        QCOMPARE(modeOf(home + QStringLiteral("/kvs.db-wal")), ownerRW);
    }
    ShutdownLocalLog();

    // The user's own folders are made private too.
    qunsetenv("KVS_HOME");
    const QString data = TAppPaths::DataDir();
    QCOMPARE(data, m_root->path() + QStringLiteral("/xdg/data/kvs"));
    QCOMPARE(modeOf(data), ownerRWX);
    QCOMPARE(modeOf(TAppPaths::ConfigDir()), ownerRWX);
    QCOMPARE(modeOf(TAppPaths::TempDir()), ownerRWX);
}

QTEST_GUILESS_MAIN(tst_uTAppPaths)
#include "tst_uTAppPaths.moc"
