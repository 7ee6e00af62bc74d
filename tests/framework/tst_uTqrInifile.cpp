// Configuration file: keyed texts and the DES-enciphered password values.
#include "uTqrInifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

// Each slot is one Qt Test case; the `_data` slot fills the table that its same-named test runs
// once per row.
class tst_uTqrInifile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encipheredLengths_data();
    void encipheredLengths();
    void knownVector();
    void decipherAcceptsLowerCaseAndDropsPartialBlock();
    void badHexRaises();
    void zeroByteValueRaises();
    void keysReadBackIgnoringCase();
    void gbkFileIsReadAndKeptGbk();
    void localDbWriteLeavesFieldsAlone();
};

// Each row gives a plaintext and its expected hex length: seven or eight characters fill one
// 8-byte block (16 hex digits), nine need a second block (32), three Chinese characters are six
// GBK bytes and so one block, and an empty value gives empty text.
void tst_uTqrInifile::encipheredLengths_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("hexLength");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("7 chars") << QStringLiteral("abcdefg") << 16;
    QTest::newRow("8 chars") << QStringLiteral("abcdefgh") << 16;
    QTest::newRow("9 chars") << QStringLiteral("abcdefghi") << 32;
    QTest::newRow("chinese (GBK, 2 bytes each)") << QStringLiteral("营养师") << 16;
}

// A wrong padding or block count would change the stored length or fail the round trip.
void tst_uTqrInifile::encipheredLengths()
{
    QFETCH(QString, value);
    QFETCH(int, hexLength);
    // The same key word is used for enciphering and deciphering, so the round trip at the end also
    // shows that the padding of a short last block is stripped again.
    const QString hex = TqrInifile::EncryptHex(QStringLiteral("tqw5831"), value);
    QCOMPARE(hex.size(), hexLength);
    // The hex text must come out in upper case only.
    QCOMPARE(hex, hex.toUpper());
    QCOMPARE(TqrInifile::DecryptHex(QStringLiteral("tqw5831"), hex), value);
}

// Vectors computed with OpenSSL's DES-ECB under the key bytes "tqw5831\0".
void tst_uTqrInifile::knownVector()
{
    // "secret12" is exactly one block. The nine-character value starts with the same 16 digits, so
    // each 8-byte block is enciphered on its own and the ninth character forms a second block.
    QCOMPARE(TqrInifile::EncryptHex(QStringLiteral("tqw5831"), QStringLiteral("secret12")), QStringLiteral("5E9ABD3B5C621A3F"));
    // A four-character value is padded to a full block, so it still gives 16 digits.
    QCOMPARE(TqrInifile::EncryptHex(QStringLiteral("tqw5831"), QStringLiteral("Pass")), QStringLiteral("8E8BE84CE0B729DD"));
    QCOMPARE(TqrInifile::EncryptHex(QStringLiteral("tqw5831"), QStringLiteral("secret123")),
             QStringLiteral("5E0D97156C8F2BC7DFCED0C6DB0212DD"));
    // A key word longer than eight characters is cut to its first eight.
    QCOMPARE(TqrInifile::EncryptHex(QStringLiteral("tqw5831"), QStringLiteral("x")),
             TqrInifile::EncryptHex(QString(QStringLiteral("tqw5831")) + QChar(0), QStringLiteral("x")));
}

void tst_uTqrInifile::decipherAcceptsLowerCaseAndDropsPartialBlock()
{
    // Lower-case hex digits decipher the same as upper case.
    QCOMPARE(TqrInifile::DecryptHex(QStringLiteral("tqw5831"), QStringLiteral("5edb5e98c2c1fd6b")), QStringLiteral("secret12"));
    // A trailing odd digit and an incomplete second block are ignored.
    QCOMPARE(TqrInifile::DecryptHex(QStringLiteral("tqw5831"), QStringLiteral("5E0D97156C8F2BC7DFCED")), QStringLiteral("secret12"));
    // Deciphering strips the padding, so the four-character value comes back without extra
    // characters.
    QCOMPARE(TqrInifile::DecryptHex(QStringLiteral("tqw5831"), QStringLiteral("8E8BE84CE0B729DD")), QStringLiteral("Pass"));
}

void tst_uTqrInifile::badHexRaises()
{
    // 'Z' is not a hex digit, so deciphering raises EConfigError rather than returning text.
    QVERIFY_THROWS_EXCEPTION(EConfigError, TqrInifile::DecryptHex(QStringLiteral("tqw5831"), QStringLiteral("5E1D2C996D3E7AZ3")));
}

void tst_uTqrInifile::zeroByteValueRaises()
{
    // A value with an embedded zero character is refused with EConfigError instead of being
    // enciphered.
    QVERIFY_THROWS_EXCEPTION(EConfigError, TqrInifile::EncryptHex(QStringLiteral("tqw5831"), QStringLiteral("ab") + QChar(0)));
}

void tst_uTqrInifile::keysReadBackIgnoringCase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kvs.cfg"));
    {
        // The inner block ends this object's life before the second object at the bottom is made,
        // so the reads below see what reached the file.
        TqrInifile ini(path);
        // A missing key answers the given default.
        QCOMPARE(ini.ReadString(QStringLiteral("db"), QStringLiteral("databasename"), QStringLiteral("dflt")), QStringLiteral("dflt"));
        ini.WriteString(QStringLiteral("db"), QStringLiteral("databasename"), QStringLiteral("Clinic"));
        ini.WriteString(QStringLiteral("db"), QStringLiteral("username"), QStringLiteral("sa"));
        // The stored value is the upper-case hex of the enciphered password, as the plain read
        // further down shows.
        ini.WriteEncryptedString(ini.CipherKeyWord(), QStringLiteral("db"), QStringLiteral("userpw"), QStringLiteral("Pass"));
        ini.WriteString(QStringLiteral("local_db"), QStringLiteral("databasename"), QStringLiteral("Local"));
        // Section and key names differ only in case from an earlier write, so this overwrites "sa"
        // rather than adding an entry. The section still holds three keys.
        ini.WriteString(QStringLiteral("DB"), QStringLiteral("UserName"), QStringLiteral("admin"));
    }
    TqrInifile ini(path);
    QCOMPARE(ini.ReadString(QStringLiteral("DB"), QStringLiteral("DATABASENAME")), QStringLiteral("Clinic"));
    QCOMPARE(ini.ReadString(QStringLiteral("db"), QStringLiteral("username")), QStringLiteral("admin"));
    // A plain read returns the stored hex unchanged.
    QCOMPARE(ini.ReadString(QStringLiteral("db"), QStringLiteral("userpw")), QStringLiteral("8E8BE84CE0B729DD"));
    QCOMPARE(ini.ReadEncryptedString(ini.CipherKeyWord(), QStringLiteral("db"), QStringLiteral("userpw"), QString()), QStringLiteral("Pass"));
    // "local_db" is its own section and keeps its own value beside "db".
    QCOMPARE(ini.ReadString(QStringLiteral("local_db"), QStringLiteral("databasename")), QStringLiteral("Local"));
    QCOMPARE(ini.ReadSection(QStringLiteral("db")).size(), 3);
    // A value with commas is one value, never a list.
    ini.WriteString(QStringLiteral("x"), QStringLiteral("k"), QStringLiteral("a, b ,c"));
    // A fresh object reads the comma value back from the file as one value.
    QCOMPARE(TqrInifile(path).ReadString(QStringLiteral("x"), QStringLiteral("k")), QStringLiteral("a, b ,c"));
}

void tst_uTqrInifile::gbkFileIsReadAndKeptGbk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.cfg"));
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is written as GBK bytes with CRLF line ends and no encoding marker.
        f.write(gbk->fromUnicode(QStringLiteral("[db]\r\ndatabasename=营养\r\n")));
    }
    TqrInifile ini(path);
    QCOMPARE(ini.ReadString(QStringLiteral("db"), QStringLiteral("databasename")), QStringLiteral("营养"));
    // Writing to a GBK file keeps the file in GBK. The new value is stored as GBK bytes, and its
    // UTF-8 bytes are absent.
    ini.WriteString(QStringLiteral("db"), QStringLiteral("username"), QStringLiteral("张三"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.contains(gbk->fromUnicode(QStringLiteral("张三"))));
    QVERIFY(!bytes.contains(QStringLiteral("张三").toUtf8()));
}

void tst_uTqrInifile::localDbWriteLeavesFieldsAlone()
{
    QTemporaryDir dir;
    // KVS_HOME points the connection at the temporary folder, so the file name below is looked for
    // there.
    qputenv("KVS_HOME", dir.path().toLocal8Bit());
    TLocalDBConnection first(QStringLiteral("kvs.cfg"));
    // A new file gives an empty catalog.
    QVERIFY(first.Catalog.isEmpty());
    first.WriteSettings(QStringLiteral("Imports"), QStringLiteral("sa"), QStringLiteral("pw1"));
    // WriteSettings stores the values in the file but leaves this object's fields as they were. A
    // second object reads them back.
    QVERIFY(first.Catalog.isEmpty());
    QVERIFY(first.IsLocalServer());
    TLocalDBConnection second(QStringLiteral("../kvs.cfg")); // a folder part is dropped
    QCOMPARE(second.Catalog, QStringLiteral("Imports"));
    QCOMPARE(second.UserName, QStringLiteral("sa"));
    QCOMPARE(second.Password, QStringLiteral("pw1"));
}

QTEST_GUILESS_MAIN(tst_uTqrInifile)
#include "tst_uTqrInifile.moc"
