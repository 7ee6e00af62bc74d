#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Text helpers the data objects and forms share.

//! Appends to the list the pieces of the text between delimiters, each trimmed. A text without
//! the delimiter gives one piece; an empty text one empty piece; a trailing delimiter an empty
//! last piece.
void SplitAtDelimiter(const QString &text, const QString &delimiter, QStringList &list);
//! Empties the list and fills it with the pieces between delimiters, untrimmed; empty pieces
//! between two delimiters stay, a trailing delimiter adds no piece, an empty text gives none.
void SplitString(const QString &text, const QString &delimiter, QStringList &list);
//! The first of the delimited items, in the items' order, that occurs in the text; empty when
//! none does.
QString FindFirstContained(const QString &text, const QString &items, const QString &delimiter);
//! The separator a typed list uses: the first of ",", ";", " ", "，", "；" (in this order) that
//! occurs in the text; empty when none does.
QString DetectSeparator(const QString &text);

QString EnsureTrailingChar(const QString &text, QChar c);
QString EnsureTrailingSlash(const QString &text);
QString SlashToBackslash(const QString &text);

//! The MD5 digest of the text's GBK bytes (the encoding the stored digests were made in) as 32
//! upper-case hexadecimal digits.
QString MD5Hex(const QString &text);
//! A new GUID in its registry text form without the braces: 36 upper-case characters.
QString NewGuidText();
//! The text of a file's bytes: UTF-8 when they are valid UTF-8, otherwise GBK (what the old
//! program and Chinese Windows editors write); gbk tells which it was.
QString DecodeTextFile(const QByteArray &bytes, bool *gbk = nullptr);
