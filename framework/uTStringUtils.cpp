/*
 * Text helpers for splitting delimited lists, finding which separator a typed list uses, fixing up
 * paths, hashing, making GUID text and decoding file bytes. DetectSeparator passes a "!"-delimited
 * candidate list to FindFirstContained, which splits it with SplitString.
 */
#include "uTStringUtils.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QTextCodec>
#include <QUuid>

void SplitAtDelimiter(const QString &text, const QString &delimiter, QStringList &list)
{
    // KeepEmptyParts keeps "a,,b" as three pieces, the middle one empty.
    const QStringList pieces = text.split(delimiter, Qt::KeepEmptyParts);
    for (const QString &p : pieces)
        list << p.trimmed();
}

void SplitString(const QString &text, const QString &delimiter, QStringList &list)
{
    list.clear();
    if (text.isEmpty())
        return;
    list = text.split(delimiter, Qt::KeepEmptyParts);
    // Only one trailing delimiter is dropped: "a,," gives "a" and "".
    if (text.endsWith(delimiter))
        list.removeLast();
}

QString FindFirstContained(const QString &text, const QString &items, const QString &delimiter)
{
    QStringList list;
    SplitString(items, delimiter, list);
    // Empty items are skipped, since every text contains the empty string.
    for (const QString &item : list)
        if (!item.isEmpty() && text.contains(item))
            return item;
    return QString();
}

QString DetectSeparator(const QString &text)
{
    // "!" separates the candidates because it is not one of them.
    return FindFirstContained(text, QStringLiteral(",!;! !，!；"), QStringLiteral("!"));
}

QString EnsureTrailingChar(const QString &text, QChar c)
{
    return text.endsWith(c) ? text : text + c;
}

QString EnsureTrailingSlash(const QString &text)
{
    return EnsureTrailingChar(text, QLatin1Char('/'));
}

QString SlashToBackslash(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return s;
}

QString MD5Hex(const QString &text)
{
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    // Without a GBK codec, non-ASCII text hashes as UTF-8 and gives another digest.
    const QByteArray bytes = gbk ? gbk->fromUnicode(text) : text.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()).toUpper();
}

QString NewGuidText()
{
    const QString s = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return s.size() < 2 ? QStringLiteral("errorGUID") : s;
}

QString DecodeTextFile(const QByteArray &bytes, bool *gbk)
{
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString utf8 = decoder(bytes);
    // The decoder is stateless, so an error after this one call means the bytes are not valid
    // UTF-8.
    const bool isGbk = decoder.hasError();
    if (gbk)
        *gbk = isGbk;
    return isGbk ? QTextCodec::codecForName("GBK")->toUnicode(bytes) : utf8;
}
