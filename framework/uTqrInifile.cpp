/*
 * Keeps an ini-format file in memory as a vector of lines. Each line holds its stored text, the
 * section it falls under and, for a key line, the parsed key and value, so a write changes one
 * line and saves every other line as found. Loading decodes the bytes as UTF-8 when they are valid
 * and as GBK otherwise, and saving writes the same encoding back through a QSaveFile. TqrInifile
 * adds values stored as DES-enciphered upper-case hexadecimal, keyed by a key word read from the
 * same file. TLocalDBConnection reads its [local_db] settings through such a file and turns them
 * into a QSqlDatabase connection of its own: PostgreSQL when the driver setting says so, a SQLite
 * file in the data folder otherwise.
 */
#include "uTqrInifile.h"

#include "uTAppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextCodec>
#include <QUuid>

#include <nettle/des.h>

namespace {

QTextCodec *gbk()
{
    // The codec is looked up once, on the first call, and every later call shares the same
    // pointer.
    static QTextCodec *codec = QTextCodec::codecForName("GBK");
    return codec;
}

bool isValidUtf8(const QByteArray &bytes)
{
    // Stateless decoding of the whole buffer sets the error flag on any byte sequence that is not
    // valid UTF-8. A file with even one GBK character outside ASCII therefore reads as GBK, while
    // pure ASCII passes as UTF-8 and saves to the same bytes either way.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = decoder(bytes);
    return !decoder.hasError();
}

QByteArray desKey(const QString &keyWord)
{
    // The key word's GBK bytes are cut to the DES key size, and a shorter word is padded with zero
    // bytes, so a five-byte word gets three zeros.
    QByteArray key = gbk()->fromUnicode(keyWord).left(DES_KEY_SIZE);
    key.append(QByteArray(DES_KEY_SIZE - key.size(), '\0'));
    return key;
}

// Returns -1 for any character that is not a hexadecimal digit, and DecryptHex turns that into an
// error.
int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

const char *const kDefaultKeyWord = "tqw5831";

} // namespace

// ---------------------------------------------------------------- TIniFile

TIniFile::TIniFile(const QString &fileName) : m_fileName(fileName)
{
    // The whole file is read once here, and later reads answer from memory, not from the disk.
    load();
}

TIniFile::~TIniFile() = default;

void TIniFile::load()
{
    // Clearing first means a file that cannot be opened, a missing one included, leaves no lines,
    // so every read answers its default.
    m_lines.clear();
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = f.readAll();
    // A UTF-8 byte order mark is dropped before the encoding test and is not written back on save.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // The encoding found is remembered so that save writes the same one back.
    m_gbk = !isValidUtf8(bytes);
    const QString text = m_gbk ? gbk()->toUnicode(bytes) : QString::fromUtf8(bytes);
    QString section;
    // Splitting on '\n' and chopping a trailing '\r' accepts both line-end styles, but save writes
    // '\n' only.
    for (QString raw : text.split(QLatin1Char('\n'))) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        Line line;
        line.text = raw;
        const QString t = raw.trimmed();
        // A header such as "[ Main ]" names the section "Main". The header line itself belongs to
        // that section with an empty key, which is why SectionExists finds a section that has no
        // keys.
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            section = t.mid(1, t.size() - 2).trimmed();
            line.section = section;
        } else {
            line.section = section;
            const int eq = t.indexOf(QLatin1Char('='));
            // eq > 0 rejects a line that begins with '=', and lines starting with ';' or '#' are
            // kept as text only. Lines before the first header get an empty section name.
            if (eq > 0 && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'))) {
                line.key = t.left(eq).trimmed();
                line.value = t.mid(eq + 1).trimmed();
            }
        }
        m_lines.push_back(line);
    }
    // Trailing blank lines are dropped, including the empty piece split leaves after a final
    // newline, so a load and save cycle does not grow the file.
    while (!m_lines.empty() && m_lines.back().text.trimmed().isEmpty())
        m_lines.pop_back();
}

void TIniFile::save() const
{
    QString text;
    // Untouched lines are written from their stored text, so comments, blank lines and their
    // original spacing survive.
    for (const Line &l : m_lines)
        text += l.text + QLatin1Char('\n');
    // A new file is made private first; the save below keeps the permissions of the file it replaces.
    if (!QFileInfo::exists(m_fileName))
        TAppPaths::MakePrivateFile(m_fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file whole. Both failures raise EConfigError naming the file.
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw EConfigError(QStringLiteral("无法写入配置文件：") + m_fileName);
    f.write(m_gbk ? gbk()->fromUnicode(text) : text.toUtf8());
    if (!f.commit())
        throw EConfigError(QStringLiteral("无法写入配置文件：") + m_fileName);
}

// Section and key are compared without regard to case, and the first match wins. A key repeated in
// a section, or a section split over two headers, is read and written at its first occurrence
// only.
int TIniFile::findKey(const QString &section, const QString &key) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines[i];
        if (!l.key.isEmpty() && l.section.compare(section, Qt::CaseInsensitive) == 0
            && l.key.compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int i = findKey(section, key);
    return i < 0 ? defaultValue : m_lines[size_t(i)].value;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // A missing key reads as an empty string, which toInt rejects, so a missing value and a
    // non-numeric one both give the default.
    const int v = ReadString(section, key).toInt(&ok);
    return ok ? v : defaultValue;
}

bool TIniFile::SectionExists(const QString &section) const
{
    for (const Line &l : m_lines)
        if (l.section.compare(section, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    // Keys come in file order, and a repeated key is listed as often as it occurs.
    for (const Line &l : m_lines)
        if (!l.key.isEmpty() && l.section.compare(section, Qt::CaseInsensitive) == 0)
            keys << l.key;
    return keys;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    QString v = value;
    // Line breaks become spaces so the value stays on one line; for example, "a\r\nb" is stored as
    // "a  b".
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int i = findKey(section, key);
    if (i >= 0) {
        Line &l = m_lines[size_t(i)];
        l.value = v;
        // Rewriting the text drops the spacing the line had, and the key keeps the letter case
        // found in the file.
        l.text = l.key + QLatin1Char('=') + v;
    } else {
        // Append after the last line of the section, or open the section at the end.
        int last = -1;
        // Only the last non-blank line of the section counts, so the new key goes before the blank
        // lines that separate the section from the next one.
        for (size_t j = 0; j < m_lines.size(); ++j)
            if (m_lines[j].section.compare(section, Qt::CaseInsensitive) == 0
                && !m_lines[j].text.trimmed().isEmpty())
                last = int(j);
        Line l;
        l.section = section;
        l.key = key;
        l.value = v;
        l.text = key + QLatin1Char('=') + v;
        if (last < 0) {
            // One blank line separates the new section from the preceding text. It is tagged with
            // the previous section so that it never counts as content of the new one.
            if (!m_lines.empty())
                m_lines.push_back(Line{QString(), m_lines.back().section, QString(), QString()});
            m_lines.push_back(Line{QLatin1Char('[') + section + QLatin1Char(']'), section, QString(), QString()});
            m_lines.push_back(l);
        } else {
            m_lines.insert(m_lines.begin() + last + 1, l);
        }
    }
    // Every write saves the whole file. If the save raises, the line in memory has already
    // changed, so memory and disk then differ.
    save();
}

// ---------------------------------------------------------------- TqrInifile

TqrInifile::TqrInifile() : TIniFile(TAppPaths::ConfigFile()) {}

TqrInifile::TqrInifile(const QString &fullPath) : TIniFile(fullPath) {}

std::unique_ptr<TqrInifile> TqrInifile::CreateNamed(const QString &name)
{
    return std::make_unique<TqrInifile>(TAppPaths::ConfigFileNamed(name));
}

QString TqrInifile::CipherKeyWord() const
{
    // When the file has no [security] keyword, the built-in key word applies.
    return ReadString(QStringLiteral("security"), QStringLiteral("keyword"), QString::fromLatin1(kDefaultKeyWord));
}

QString TqrInifile::EncryptHex(const QString &keyWord, const QString &value)
{
    QByteArray plain = gbk()->fromUnicode(value);
    // DecryptHex strips every trailing zero byte, so a value ending in one could not come back
    // intact and is refused.
    if (plain.endsWith('\0'))
        throw EConfigError(QStringLiteral("加密的值不能以零字符结尾"));
    // Pads to whole blocks: 11 GBK bytes get 5 zero bytes, making 16 bytes and 32 hexadecimal
    // digits. An empty value stays empty and enciphers to empty text.
    if (plain.size() % DES_BLOCK_SIZE)
        plain.append(QByteArray(DES_BLOCK_SIZE - plain.size() % DES_BLOCK_SIZE, '\0'));
    des_ctx ctx;
    const QByteArray key = desKey(keyWord);
    des_set_key(&ctx, reinterpret_cast<const uint8_t *>(key.constData()));
    QByteArray cipher(plain.size(), '\0');
    // Each block is enciphered on its own with the same key, so equal plaintext blocks give equal
    // cipher blocks.
    des_encrypt(&ctx, size_t(plain.size()), reinterpret_cast<uint8_t *>(cipher.data()),
                reinterpret_cast<const uint8_t *>(plain.constData()));
    return QString::fromLatin1(cipher.toHex().toUpper());
}

QString TqrInifile::DecryptHex(const QString &keyWord, const QString &hex)
{
    QByteArray bytes;
    // Reads digit pairs; an odd final digit is never paired and so is ignored.
    for (int i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]);
        const int lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            throw EConfigError(QStringLiteral("'%1' 不是有效的十六进制数").arg(hex.mid(i, 2)));
        bytes.append(char(hi * 16 + lo));
    }
    // Keeps whole blocks only, so 20 bytes become 16; fewer than 8 bytes leave nothing and answer
    // empty text.
    bytes.truncate(bytes.size() - bytes.size() % DES_BLOCK_SIZE);
    if (bytes.isEmpty())
        return QString();
    des_ctx ctx;
    const QByteArray key = desKey(keyWord);
    des_set_key(&ctx, reinterpret_cast<const uint8_t *>(key.constData()));
    QByteArray plain(bytes.size(), '\0');
    des_decrypt(&ctx, size_t(bytes.size()), reinterpret_cast<uint8_t *>(plain.data()),
                reinterpret_cast<const uint8_t *>(bytes.constData()));
    // Strips the padding zeros, which EncryptHex ensures are never part of the value itself.
    while (plain.endsWith('\0'))
        plain.chop(1);
    return gbk()->toUnicode(plain);
}

QString TqrInifile::ReadEncryptedString(const QString &keyWord, const QString &section, const QString &key,
                                        const QString &defaultValue) const
{
    const QString stored = ReadString(section, key);
    // An enciphered empty value is also stored as empty text, so an empty password and a missing
    // key both read as the default.
    if (stored.isEmpty())
        return defaultValue;
    return DecryptHex(keyWord, stored);
}

void TqrInifile::WriteEncryptedString(const QString &keyWord, const QString &section, const QString &key,
                                      const QString &value)
{
    WriteString(section, key, EncryptHex(keyWord, value));
}

// ---------------------------------------------------------------- TLocalDBConnection

TLocalDBConnection::TLocalDBConnection(const QString &configFileName)
    : m_iniFile(TqrInifile::CreateNamed(configFileName)),
      m_connectionName(QStringLiteral("kvs_local_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    ReadSettings();
}

TLocalDBConnection::~TLocalDBConnection()
{
    if (m_db.isValid()) {
        m_db.close();
        // This object's handle is dropped before removeDatabase, since Qt expects no handle to the
        // connection to remain when it is removed.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

void TLocalDBConnection::ReadSettings()
{
    const QString section = QStringLiteral("local_db");
    UserName = m_iniFile->ReadString(section, QStringLiteral("username"));
    // The password is deciphered with the key word stored in this same file.
    Password = m_iniFile->ReadEncryptedString(m_iniFile->CipherKeyWord(), section, QStringLiteral("userpw"), QString());
    Catalog = m_iniFile->ReadString(section, QStringLiteral("databasename"));
    Driver = m_iniFile->ReadString(section, QStringLiteral("driver"));
    Port = m_iniFile->ReadInteger(section, QStringLiteral("port"), 0);
    const QString host = m_iniFile->ReadString(section, QStringLiteral("host"));
    // An empty host becomes ".", which ApplyConnectionString treats as no host name, leaving the
    // driver's default.
    Server = host.isEmpty() ? QStringLiteral(".") : host;
}

void TLocalDBConnection::WriteSettings(const QString &catalog, const QString &userName, const QString &password)
{
    const QString section = QStringLiteral("local_db");
    // Each WriteString saves the file, so the three settings are saved one after another.
    m_iniFile->WriteString(section, QStringLiteral("username"), userName);
    m_iniFile->WriteEncryptedString(m_iniFile->CipherKeyWord(), section, QStringLiteral("userpw"), password);
    m_iniFile->WriteString(section, QStringLiteral("databasename"), catalog);
}

void TLocalDBConnection::ApplyConnectionString()
{
    if (m_db.isValid() && m_db.isOpen())
        m_db.close();
    // Any driver setting other than QPSQL, in any letter case, an empty one included, selects
    // SQLite.
    const bool pg = Driver.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0;
    // The connection is added only once, and its driver is fixed then; later calls only change its
    // names and settings.
    if (!m_db.isValid())
        m_db = QSqlDatabase::addDatabase(pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), m_connectionName);
    if (pg) {
        m_db.setDatabaseName(Catalog);
        m_db.setUserName(UserName);
        m_db.setPassword(Password);
        if (Server != QLatin1String("."))
            m_db.setHostName(Server);
        if (Port > 0)
            m_db.setPort(Port);
    } else {
        // The SQLite database is the file "<data folder>/<SafeBaseName of Catalog>.db".
        m_db.setDatabaseName(TAppPaths::DataDir() + QLatin1Char('/') + TAppPaths::SafeBaseName(Catalog) + QStringLiteral(".db"));
    }
}

bool TLocalDBConnection::SetConnected(bool connected)
{
    // Disconnecting closes but keeps the connection registered, so a later connect reuses its
    // settings.
    if (!connected) {
        if (m_db.isValid())
            m_db.close();
        return true;
    }
    // Settings are applied only when no connection exists yet. After that, a changed setting takes
    // effect only through an explicit ApplyConnectionString.
    if (!m_db.isValid())
        ApplyConnectionString();
    // SQLite would create a missing file readable by everyone; it holds patient data.
    if (m_db.driverName() == QLatin1String("QSQLITE") && !QFileInfo::exists(m_db.databaseName()))
        TAppPaths::MakePrivateFile(m_db.databaseName());
    // A failed open answers false, and the reason is left in the connection's lastError.
    return m_db.open();
}

bool TLocalDBConnection::IsLocalServer() const
{
    // "." is the value ReadSettings gives when no host is set; "localhost" matches in any letter
    // case.
    return Server == QLatin1String("127.0.0.1") || Server == QLatin1String(".")
        || Server.toUpper() == QLatin1String("LOCALHOST");
}
