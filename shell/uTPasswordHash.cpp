/*
 * Hashes and checks operator passwords with libsodium's Argon2id strings, and also checks 32-digit
 * MD5 digests for accounts stored in that form. Each function that calls into libsodium runs
 * ensureSodium first. Hash, Verify and NeedsRehash share the same interactive cost limits, so a
 * hash just made by Hash needs no rehash until those limits change. Passwords reach libsodium as
 * UTF-8 bytes and stored strings as Latin-1 bytes.
 */
#include "uTPasswordHash.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTextCodec>

#include <sodium.h>
#include <stdexcept>

namespace {

void ensureSodium()
{
    // The function-local static runs sodium_init only on the first call; later calls reuse that
    // result, so a failed start makes every later call throw as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// Interactive limits: about a tenth of a second per check on a workstation, which makes a
// guessing attack on a stolen table slow while a login still feels immediate.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

} // namespace

namespace PasswordHash {

QString NormalizePassword(const QString &typed)
{
    return typed.trimmed();
}

QString Hash(const QString &password)
{
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The output string carries its own random salt and the cost settings, so two hashes of one
    // password differ, and Verify needs nothing but the string.
    if (crypto_pwhash_str(out, bytes.constData(), qulonglong(bytes.size()), kOpsLimit, kMemLimit) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QString::fromLatin1(out);
}

bool IsHash(const QString &stored)
{
    // crypto_pwhash_str writes strings with this prefix for the Argon2id algorithm it uses by
    // default.
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool Verify(const QString &stored, const QString &password)
{
    // Any value not in that form, such as an MD5 digest or an empty cell, is refused here without
    // calling libsodium.
    if (!IsHash(stored))
        return false;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), qulonglong(bytes.size())) == 0;
}

bool NeedsRehash(const QString &stored)
{
    // A value that is not an Argon2id string always counts as needing a rehash, so a digest
    // account is upgraded at its next correct login.
    if (!IsHash(stored))
        return true;
    ensureSodium();
    return crypto_pwhash_str_needs_rehash(stored.toLatin1().constData(), kOpsLimit, kMemLimit) != 0;
}

bool IsLegacyDigest(const QString &stored)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return re.match(stored).hasMatch();
}

bool VerifyLegacy(const QString &stored, const QString &password)
{
    if (!IsLegacyDigest(stored))
        return false;
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    // When no GBK codec is available, the local 8-bit encoding is used instead.
    const QByteArray bytes = gbk ? gbk->fromUnicode(password) : password.toLocal8Bit();
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
    ensureSodium();
    // toHex gives lowercase digits, so the stored digits are lowered for a case-blind match. The
    // length check comes first because sodium_memcmp compares a fixed count of bytes.
    const QByteArray given = stored.toLatin1().toLower();
    return given.size() == digest.size() && sodium_memcmp(given.constData(), digest.constData(), size_t(digest.size())) == 0;
}

} // namespace PasswordHash
