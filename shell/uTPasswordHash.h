#pragma once

#include <QString>

//! Operator passwords: stored as a salted, deliberately slow hash (Argon2id through libsodium),
//! never as plain text or an unsalted digest. Every path that sets, changes, resets or checks a
//! password passes the typed text through NormalizePassword first, so that surrounding blanks
//! never lock an operator out.
namespace PasswordHash {

//! The form a typed password is hashed and checked in: surrounding blanks removed.
QString NormalizePassword(const QString &typed);
//! A new hash string of the normalized password; raises std::runtime_error when out of memory.
QString Hash(const QString &password);
//! True when the stored hash string is one this program writes.
bool IsHash(const QString &stored);
//! Checks a normalized password against a stored hash string.
bool Verify(const QString &stored, const QString &password);
//! True when the stored hash was made with weaker settings than the current ones.
bool NeedsRehash(const QString &stored);
//! True for the 32 hexadecimal digits of an account imported from the older program (an unsalted
//! MD5 of the password's GBK bytes).
bool IsLegacyDigest(const QString &stored);
//! Checks a password against such a digest (letter case of the digits ignored).
bool VerifyLegacy(const QString &stored, const QString &password);

} // namespace PasswordHash
