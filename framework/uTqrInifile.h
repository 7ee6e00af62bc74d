#pragma once

#include "uTErrors.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

//! Raised by the configuration file for a value that cannot be enciphered or deciphered.
class EConfigError : public EAppError
{
public:
    using EAppError::EAppError;
};

//! An ini-format file read and written the way the old program did: sections and keys compared
//! without regard to letter case, values single-line and never split into lists, GBK or UTF-8
//! text (kept as found), each write saved at once. A missing file reads as empty.
class TIniFile
{
public:
    explicit TIniFile(const QString &fileName);
    virtual ~TIniFile();

    QString FileName() const { return m_fileName; }
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    void WriteString(const QString &section, const QString &key, const QString &value);
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    bool SectionExists(const QString &section) const;
    QStringList ReadSection(const QString &section) const;

private:
    struct Line
    {
        QString text;    // the line as stored (for comments and blank lines)
        QString section; // the section it belongs to
        QString key;     // empty for comments, blanks and section headers
        QString value;
    };
    void load();
    void save() const;
    int findKey(const QString &section, const QString &key) const;

    QString m_fileName;
    bool m_gbk = false;
    std::vector<Line> m_lines;
};

//! The configuration file ("kvs.cfg"): keyed texts plus single values stored DES-enciphered as
//! hexadecimal text (the database passwords).
class TqrInifile : public TIniFile
{
public:
    //! The file named after the executable with the extension ".cfg".
    TqrInifile();
    //! A bare file name in the configuration folder.
    static std::unique_ptr<TqrInifile> CreateNamed(const QString &name);
    explicit TqrInifile(const QString &fullPath);

    QString ReadEncryptedString(const QString &keyWord, const QString &section, const QString &key,
                                const QString &defaultValue) const;
    void WriteEncryptedString(const QString &keyWord, const QString &section, const QString &key,
                              const QString &value);

    //! The key word that enciphers the stored passwords: the [security] keyword setting, whose
    //! default is the key word the old configuration files were written with.
    QString CipherKeyWord() const;

    //! DES-ECB of the GBK bytes of value, zero-padded to whole blocks, as upper-case hexadecimal.
    static QString EncryptHex(const QString &keyWord, const QString &value);
    //! The reverse: hexadecimal in either case, a trailing odd digit and a partial block ignored,
    //! trailing zero bytes removed. A character that is not a hexadecimal digit raises.
    static QString DecryptHex(const QString &keyWord, const QString &hex);
};

//! A second, direct connection over the [local_db] section, used by the imports.
class TLocalDBConnection
{
public:
    explicit TLocalDBConnection(const QString &configFileName);
    ~TLocalDBConnection();

    void ReadSettings();
    //! Writes the section; the fields of this object keep their values (a new object reads them).
    void WriteSettings(const QString &catalog, const QString &userName, const QString &password);
    void ApplyConnectionString();
    bool SetConnected(bool connected);
    bool IsLocalServer() const;

    TqrInifile *IniFile() const { return m_iniFile.get(); }
    QSqlDatabase &Connection() { return m_db; }

    QString UserName;
    QString Password;
    QString Catalog;
    QString Server = QStringLiteral(".");
    QString Driver;
    int Port = 0;

private:
    std::unique_ptr<TqrInifile> m_iniFile;
    QString m_connectionName;
    QSqlDatabase m_db;
};
