// Knowledge articles and their attachment files on both engines: files stored with their bytes in
// one transaction, extracted under a safe name into the private temp folder, articles saved with
// their stamps and display names, attachments added and removed.
#include "FormFixture.h"
#include "TestSupport.h"
#include "uTAppPaths.h"
#include "uTKnowledge.h"
#include "uTqrInifile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <cstdio>

class tst_uTKnowledge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void extractedName_data();
    void extractedName();
    void extractWritesOnce();
    void binaryRoundTrip();
    void largeAttachmentMemory();
    void storeRefused_data();
    void storeRefused();
    void failedWriteStoresNothing_data();
    void failedWriteStoresNothing();
    void articleRoundTrip();
    void attachmentLifecycle();

private:
    QString diskFile(const QString &name, const QByteArray &bytes);
    int storedFile(const QString &storedName, const QByteArray &bytes = "x");
    std::unique_ptr<TKnowledge> savedArticle(const QString &title);
    int rowCount(const QString &table) { return fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
    //! A trigger that makes every update of the table fail on this engine.
    void refuseUpdates(const QString &table);

    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<QTemporaryDir> disk;
};

void tst_uTKnowledge::init()
{
    fx = std::make_unique<TFormFixture>();
    disk = std::make_unique<QTemporaryDir>();
}

void tst_uTKnowledge::cleanup()
{
    fx.reset();
    disk.reset();
}

QString tst_uTKnowledge::diskFile(const QString &name, const QByteArray &bytes)
{
    const QString path = disk->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

int tst_uTKnowledge::storedFile(const QString &storedName, const QByteArray &bytes)
{
    auto file = fx->db->engine()->NewObject<TFile>();
    const int key = file->StoreFile(diskFile(QStringLiteral("stored.bin"), bytes));
    // A row written by another program may carry any name: the extraction must cope with it.
    fx->db->exec(QStringLiteral("UPDATE TFiles SET cFileName = '%1' WHERE object_id = %2").arg(storedName).arg(key));
    return key;
}

std::unique_ptr<TKnowledge> tst_uTKnowledge::savedArticle(const QString &title)
{
    auto article = fx->db->engine()->NewObject<TKnowledge>();
    article->SetTitle(title);
    article->SetContent(QStringLiteral("<p><b>少量多餐</b></p>"));
    article->SetCreatorID(fx->op->key);
    article->SetOperatorID(fx->op->key);
    article->Save();
    return article;
}

void tst_uTKnowledge::refuseUpdates(const QString &table)
{
    if (fx->db->isPostgres()) {
        fx->db->exec(QStringLiteral("CREATE FUNCTION kvs_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; "
                                    "END $$ LANGUAGE plpgsql"));
        fx->db->exec(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION kvs_refuse()")
                         .arg(table));
    } else {
        fx->db->exec(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                         .arg(table));
    }
}

void tst_uTKnowledge::extractedName_data()
{
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("pattern"); // %1 stands for the GUID
    QTest::newRow("name and extension") << QStringLiteral("plan.doc") << QStringLiteral("plan(%1).doc");
    QTest::newRow("no extension") << QStringLiteral("readme") << QStringLiteral("readme(%1)");
    QTest::newRow("Chinese name, last dot") << QStringLiteral("糖尿病.饮食.pdf") << QStringLiteral("糖尿病.饮食(%1).pdf");
    QTest::newRow("parent folder") << QStringLiteral("../x.txt") << QStringLiteral("x(%1).txt");
    QTest::newRow("sub folder") << QStringLiteral("a/b.txt") << QStringLiteral("b(%1).txt");
    QTest::newRow("Windows folder") << QStringLiteral("C:\\temp\\..\\c.txt") << QStringLiteral("c(%1).txt");
    QTest::newRow("hidden name") << QStringLiteral(".bashrc") << QStringLiteral("bashrc(%1)");
    // 80 Chinese characters are 240 bytes: with the key the name passes the 255 a file system takes.
    QTest::newRow("long Chinese name") << QString(80, QChar(0x996E)) + QStringLiteral(".docx")
                                       << QString(70, QChar(0x996E)) + QStringLiteral("(%1).docx");
    QTest::newRow("long extension") << QStringLiteral("a.") + QString(250, QLatin1Char('x'))
                                    << QStringLiteral("a(%1).") + QString(31, QLatin1Char('x'));
}

// Breaks when the stored name or key can steer the written file out of the temp folder, when the
// GUID or the extension is misplaced, or when the file is left executable or readable by others.
void tst_uTKnowledge::extractedName()
{
    QFETCH(QString, storedName);
    QFETCH(QString, pattern);
    auto file = fx->db->engine()->NewObject<TFile>();
    file->SetID(storedFile(storedName));
    file->Load();
    const QString guid = file->object_key();
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F-]{36}$")).match(guid).hasMatch());

    const QString path = file->ExtractToTemp();
    const QFileInfo info(path);
    QCOMPARE(info.absolutePath(), QFileInfo(TAppPaths::TempDir()).absoluteFilePath());
    QCOMPARE(info.fileName(), pattern.arg(guid));
    QVERIFY(info.isFile());
    QCOMPARE(info.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther
                                   | QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
}

// Breaks when a current temp file is written again, when a deleted or changed one is not, or when
// a stored key that is not a GUID reaches the file name.
void tst_uTKnowledge::extractWritesOnce()
{
    auto file = fx->db->engine()->NewObject<TFile>();
    file->SetID(storedFile(QStringLiteral("plan.doc"), "stored bytes"));
    const QString path = file->ExtractToTemp();
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    QCOMPARE(file->ExtractToTemp(), path);
    QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    QVERIFY(QFile::remove(path));
    QCOMPARE(file->ExtractToTemp(), path);
    QVERIFY(QFileInfo(path).isFile());

    for (const QByteArray &changed : {QByteArray("cut"), QByteArray("stored BYTES")}) {
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(changed);
        }
        file->ExtractToTemp();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("stored bytes"));
    }

    fx->db->exec(QStringLiteral("UPDATE TFiles SET object_key = '../../evil' WHERE object_id = %1").arg(file->ID()));
    QVERIFY_THROWS_EXCEPTION(EAppError, file->ExtractToTemp());
}

// Breaks when the blob is bound as text, cut at a zero byte or at a size limit of an engine.
void tst_uTKnowledge::binaryRoundTrip()
{
    QByteArray bytes(3 * 1024 * 1024, '\0');
    auto *random = QRandomGenerator::global();
    for (qsizetype i = 0; i < bytes.size(); i += 7)
        bytes[i] = char(random->bounded(256));
    auto file = fx->db->engine()->NewObject<TFile>();
    const int key = file->StoreFile(diskFile(QStringLiteral("scan.pdf"), bytes));
    QCOMPARE(key, file->ID());
    QCOMPARE(file->cFileName(), QStringLiteral("scan.pdf"));
    QCOMPARE(file->cOperatorID(), fx->op->key);

    auto read = fx->db->engine()->NewObject<TFile>();
    read->SetID(key);
    QFile out(read->ExtractToTemp());
    QVERIFY(out.open(QIODevice::ReadOnly));
    QVERIFY(out.readAll() == bytes);
}

namespace {

//! The resident memory of the process in kB, its peak ("VmHWM") or now ("VmRSS").
long residentKb(const char *which)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(which))
            return line.mid(qsizetype(std::strlen(which))).trimmed().split(' ').value(0).toLong();
    return -1;
}

QString md5Of(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    return f.open(QIODevice::ReadOnly) && hash.addData(&f) ? QString::fromLatin1(hash.result().toHex()) : QString();
}

} // namespace

// Qt's PostgreSQL driver writes a binary value into the statement's text as hex digits, in
// UTF-16 and UTF-8, and reads it back as hex text that it decodes; read whole, a 50 MiB
// attachment came back through two or three copies of itself on either engine. Stored in a child
// that may take no more than 512 MB more than the test holds, it must be stored whole; read back
// on a connection of its own in a child that may take no more than 64 MB more, a piece at a time
// as it is compared and written out, it must come back whole on both engines, and a copy changed
// in its middle must be written again.
void tst_uTKnowledge::largeAttachmentMemory()
{
    QByteArray bytes(50 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < bytes.size(); i += 4093)
        bytes[i] = char(i % 251);
    const QString path = diskFile(QStringLiteral("large.pdf"), bytes);
    const auto store = [&] {
        try {
            auto file = fx->db->engine()->NewObject<TFile>();
            return QString::number(file->StoreFile(path));
        } catch (const EAppError &e) {
            return e.Message();
        }
    };
    // The embedded engine's connection is not used across fork(); its store is the anchor.
    const QString answer = fx->db->isPostgres() ? RunInLimitedChild(512LL * 1024 * 1024, 0, store) : store();
    QVERIFY2(answer.toInt() > 0, qPrintable(answer));
    const int key = answer.toInt();
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT length(object_Data) FROM TFiles WHERE object_id = %1").arg(key)), int(bytes.size()));
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    bytes = QByteArray();
    const QString home = fx->db->home();
    const QString opened = RunInLimitedChild(64LL * 1024 * 1024, 0, [&] {
        try {
            TqrInifile ini(home + QStringLiteral("/kvs.cfg"));
            TClientConnection connection(&ini);
            if (!connection.Connect())
                return QStringLiteral("no connection");
            auto file = NewConnectedObject<TFile>(&connection);
            file->SetID(key);
            std::FILE *peak = std::fopen("/proc/self/clear_refs", "w");
            if (peak) {
                std::fputs("5", peak); // the peak starts again from here
                std::fclose(peak);
            }
            const long before = residentKb("VmRSS:");
            const QString extracted = file->ExtractToTemp();
            const long added = residentKb("VmHWM:") - before;
            const QString first = md5Of(extracted);
            QFile copy(extracted);
            if (!copy.open(QIODevice::ReadWrite) || !copy.seek(copy.size() / 2 + 1) || copy.write("?", 1) != 1)
                return QStringLiteral("copy not changed");
            copy.close();
            if (file->ExtractToTemp() != extracted)
                return QStringLiteral("extracted elsewhere");
            qInfo("50 MiB attachment read back, %s: %.1f MiB added to the peak", qPrintable(TTestDatabase::engineName()),
                  double(added) / 1024.0);
            return first + QLatin1Char(' ') + md5Of(extracted);
        } catch (const EAppError &e) {
            return e.Message();
        }
    });
    QCOMPARE(opened, md5 + QLatin1Char(' ') + md5);
}

void tst_uTKnowledge::storeRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size"); // -1: no such file
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QStringLiteral("missing.pdf") << qint64(-1) << QStringLiteral("找不到文件%1");
    QTest::newRow("folder") << QStringLiteral("folder") << qint64(-2) << QStringLiteral("找不到文件%1");
    QTest::newRow("above the limit") << QStringLiteral("video.mp4") << uTKnowledge::kMaxAttachmentBytes + 1
                                     << uTKnowledge::TooLargeText(QStringLiteral("video.mp4"));
}

// Breaks when a missing or oversized file leaves a row behind or is reported with another text.
void tst_uTKnowledge::storeRefused()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, message);
    const QString path = disk->filePath(name);
    if (size == -2) {
        QVERIFY(QDir(disk->path()).mkdir(name));
    } else if (size >= 0) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(size)); // sparse: no 50 MB written
    }
    auto file = fx->db->engine()->NewObject<TFile>();
    try {
        file->StoreFile(path);
        QFAIL("the file was stored");
    } catch (const EAppError &e) {
        QCOMPARE(e.Message(), message.contains(QLatin1String("%1")) ? message.arg(path) : message);
    }
    QCOMPARE(rowCount(QStringLiteral("TFiles")), 0);
    QCOMPARE(file->ID(), -1);
}

void tst_uTKnowledge::failedWriteStoresNothing_data()
{
    QTest::addColumn<QString>("refusingTable");
    QTest::newRow("file contents") << QStringLiteral("TFiles");
    QTest::newRow("article update") << QStringLiteral("TKnowledge");
}

// Breaks when a failed write of the file's bytes, or of the article that points at the file, is
// reported as success or leaves a file row or a changed attachment key behind.
void tst_uTKnowledge::failedWriteStoresNothing()
{
    QFETCH(QString, refusingTable);
    auto article = savedArticle(QStringLiteral("低盐饮食"));
    refuseUpdates(refusingTable);
    QVERIFY_THROWS_EXCEPTION(EDataError, article->AttachFile(diskFile(QStringLiteral("plan.doc"), "bytes")));
    QCOMPARE(rowCount(QStringLiteral("TFiles")), 0);
    QCOMPARE(article->cFileID(), -1);
    QCOMPARE(article->GetFile()->ID(), -1);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cFileID FROM TKnowledge WHERE cID = %1").arg(article->ID())), -1);
}

// Breaks when the display names are not joined, when an update rewrites the creator stamp, when
// a missing row reads as found, or when the print query names columns the template does not get.
void tst_uTKnowledge::articleRoundTrip()
{
    fx->db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow) VALUES ('0002', '李主任')"));
    const int editor = fx->scalarInt(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cCode = '0002'"));
    auto article = savedArticle(QStringLiteral("糖尿病饮食原则"));
    QVERIFY(article->ID() > 0);
    const QDateTime created = QDateTime(QDate(2016, 3, 15), QTime(8, 30));
    fx->db->exec(QStringLiteral("UPDATE TKnowledge SET cCreatDatetime = '2016-03-15 08:30:00', "
                                "cOperatorDatetime = '2016-03-15 08:30:00' WHERE cID = %1").arg(article->ID()));

    auto read = fx->db->engine()->NewObject<TKnowledge>();
    read->SetID(article->ID());
    read->Load();
    QCOMPARE(read->cTitle(), QStringLiteral("糖尿病饮食原则"));
    QCOMPARE(read->cContent(), QStringLiteral("<p><b>少量多餐</b></p>"));
    QCOMPARE(read->cCreator(), QStringLiteral("王营养师"));
    read->SetTitle(QStringLiteral("糖尿病饮食原则（修订）"));
    read->SetOperatorID(editor);
    read->Save();

    read->Load();
    QCOMPARE(read->cTitle(), QStringLiteral("糖尿病饮食原则（修订）"));
    QCOMPARE(read->cCreatorID(), fx->op->key);
    QCOMPARE(read->cCreatDatetime(), created);
    QVERIFY(read->cOperatorDatetime() > created);
    QCOMPARE(read->cCreator(), QStringLiteral("王营养师"));
    QCOMPARE(read->cOperator(), QStringLiteral("李主任"));

    TClientDataSet print(fx->db->connection());
    print.SetCommandText(read->LoadSQL());
    print.Open();
    QCOMPARE(print.RecordCount(), 1);
    for (const char *field : {"cTitle", "cContent", "cCreator", "cCreatDatetime"})
        QVERIFY2(print.HasField(QLatin1String(field)), field);

    read->SetID(read->ID() + 1000);
    read->Load();
    QCOMPARE(read->ID(), -1);
}

// Breaks when an attachment is not pointed at, when GetFile keeps a file the article no longer
// has, or when removing the attachment deletes the stored file.
void tst_uTKnowledge::attachmentLifecycle()
{
    auto article = fx->db->engine()->NewObject<TKnowledge>();
    article->Clear();
    QCOMPARE(article->GetFile()->ID(), -1);

    article = savedArticle(QStringLiteral("痛风"));
    article->AttachFile(diskFile(QStringLiteral("purine.xls"), "first"));
    const int first = article->cFileID();
    QVERIFY(first > 0);
    article->AttachFile(diskFile(QStringLiteral("purine-2.xls"), "second"));
    QVERIFY(article->cFileID() != first);

    auto read = fx->db->engine()->NewObject<TKnowledge>();
    read->SetID(article->ID());
    read->Load();
    QCOMPARE(read->GetFile()->cFileName(), QStringLiteral("purine-2.xls"));

    read->RemoveFile();
    QCOMPARE(read->GetFile()->ID(), -1);
    read->Load();
    QCOMPARE(read->cFileID(), -1);
    QCOMPARE(rowCount(QStringLiteral("TFiles")), 2);
}

QTEST_GUILESS_MAIN(tst_uTKnowledge)
#include "tst_uTKnowledge.moc"
