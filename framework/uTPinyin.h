#pragma once

#include <QString>

//! The upper-case pinyin initial of a GB2312 hanzi given as its two GBK bytes (lead byte c1,
//! trail byte c2); 0 for anything else (symbols, full-width letters and digits, GBK characters
//! outside GB2312).
char GetPinyinInitial(unsigned char c1, unsigned char c2);

//! The mnemonic code of a text: each Chinese character becomes the upper-case initial of its
//! pinyin, ASCII characters stay as they are, everything else (full-width punctuation and
//! digits, symbols, other scripts) is dropped. GB2312 hanzi follow the GB2312 code ranges;
//! other Chinese characters (the rest of GBK and beyond) take the initial of their common
//! reading. Thread-safe.
QString GetPinyinInitials(const QString &text);
