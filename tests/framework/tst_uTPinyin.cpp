// Pinyin initials (mnemonic codes of names): the GB2312 code ranges and level-2 table, Latin
// letters and digits kept, symbols dropped, characters outside GB2312.
#include "uTPinyin.h"

#include <QTest>

class tst_uTPinyin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initial_data();
    void initial();
    void initials_data();
    void initials();
};

void tst_uTPinyin::initial_data()
{
    QTest::addColumn<int>("c1");
    QTest::addColumn<int>("c2");
    QTest::addColumn<char>("letter");
    // The rows give GB2312 byte pairs. In level 1 (B0A1 to D7F9), the ranges B0A1 to B0C4 and B0C5
    // onward map to A and B, so each boundary is tested from both sides.
    QTest::newRow("first of level 1 (啊)") << 0xB0 << 0xA1 << 'A';
    QTest::newRow("last A (凹 B0C4)") << 0xB0 << 0xC4 << 'A';
    QTest::newRow("first B (B0C5)") << 0xB0 << 0xC5 << 'B';
    // 参 expects S while its neighbour B2CD expects C, so a single code can differ from the range
    // around it.
    QTest::newRow("参 B2CE") << 0xB2 << 0xCE << 'S';
    QTest::newRow("around 参 (B2CD)") << 0xB2 << 0xCD << 'C';
    QTest::newRow("last of level 1 (座)") << 0xD7 << 0xF9 << 'Z';
    // Level 2 starts at D8A1. Its letters do not follow the level-1 ranges, as 鬲 giving G after 亍
    // giving C shows.
    QTest::newRow("first of level 2 (亍)") << 0xD8 << 0xA1 << 'C';
    QTest::newRow("level 2 row D8 (鬲)") << 0xD8 << 0xAA << 'G';
    QTest::newRow("last of level 2 (齄)") << 0xF7 << 0xFE << 'Z';
    // '\0' means no letter. This covers full-width symbols and digits, trail bytes below A1, lead
    // bytes below B0 outside the symbol rows, and lead bytes above F7.
    QTest::newRow("full-width digit") << 0xA3 << 0xB1 << '\0';
    QTest::newRow("GBK outside GB2312, trail below A1") << 0xB0 << 0x40 << '\0';
    QTest::newRow("GBK/3 lead byte") << 0x81 << 0x40 << '\0';
    QTest::newRow("above level 2") << 0xF8 << 0xA1 << '\0';
}

void tst_uTPinyin::initial()
{
    QFETCH(int, c1);
    QFETCH(int, c2);
    QFETCH(char, letter);
    // The int columns are cast to unsigned char so bytes above 0x7F reach the function as the byte
    // values given.
    QCOMPARE(GetPinyinInitial(static_cast<unsigned char>(c1), static_cast<unsigned char>(c2)), letter);
}

void tst_uTPinyin::initials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("common surnames") << "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗" << "WLZLCYHZWZXSMZHGHGLL";
    QTest::newRow("given name") << "王小明" << "WXM";
    QTest::newRow("compound surname") << "欧阳修" << "OYX";
    QTest::newRow("single-reading ranges (单, 曾)") << "单田芳曾国藩" << "DTFZGF";
    QTest::newRow("level-2 surnames") << "邝鄢亓" << "KYQ";
    QTest::newRow("two hanzi and a digit") << "米饭1" << "MF1";
    // Latin letters keep their case (xyz stays lower-case), and ASCII digits and blanks are kept.
    // Full-width digits and the middle dot are dropped.
    QTest::newRow("Latin letters and digits kept") << "张三ABC123xyz" << "ZSABC123xyz";
    QTest::newRow("blank kept") << "abc 王" << "abc W";
    QTest::newRow("full-width symbols and digits dropped") << "王（小）明，１号" << "WXMH";
    QTest::newRow("middle dot dropped") << "阿依古丽·买买提" << "AYGLMMT";
    // Characters outside GB2312 still give a letter, including one outside GBK and one outside the
    // BMP given as a surrogate pair. Latin letters with marks, such as ë, are dropped.
    QTest::newRow("GBK outside GB2312") << "王喆张玥李堃赵赟" << "WZZYLKZY";
    QTest::newRow("outside GBK (extension A)") << "刘䶮" << "LY";
    QTest::newRow("outside the BMP (surrogate pair, 𠀀 he)") << "𠀀野" << "HY";
    QTest::newRow("other scripts dropped") << "Zoë" << "Zo";
    QTest::newRow("empty") << "" << "";
}

void tst_uTPinyin::initials()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(GetPinyinInitials(text), expected);
}

QTEST_GUILESS_MAIN(tst_uTPinyin)
#include "tst_uTPinyin.moc"
