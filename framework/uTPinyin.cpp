/*
 * Turns text into its pinyin initials. GetPinyinInitial maps a GB2312 byte pair to a letter: level
 * 1 by the last range start at or below the code, level 2 by a row of letters per lead byte. On
 * the first call of GetPinyinInitials, TPinyinTable runs every level 1 and level 2 byte pair
 * through GetPinyinInitial and the GBK codec, filling a table indexed by UTF-16 unit. Characters
 * that table lacks go to ICU's transliteration under a mutex, and each result, a miss included, is
 * cached.
 */
#include "uTPinyin.h"

#include <QHash>
#include <QMutex>
#include <QTextCodec>
#include <array>
#include <memory>
#include <unicode/translit.h>
#include <unicode/uscript.h>

namespace {

// Level 1 of GB2312 (lead bytes B0 to D7) is ordered by pinyin: the first code of each initial.
struct Level1Range
{
    unsigned short first;
    char letter;
};
// Sorted by first, ascending: the lookup keeps the last entry whose first is at or below the code,
// so 0xB0C4 gives 'A' and 0xB0C5 gives 'B'. The smallest code reaching here is 0xB0A1, so some
// entry always matches.
constexpr Level1Range kLevel1[] = {
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
};

// Level 2 (lead bytes D8 to F7) is ordered by radical: one row of 94 initials per lead byte,
// one initial per trail byte A1 to FE.
constexpr const char *kLevel2[32] = {
    "CJWGNSPGCGNEGYPBTYYZDXYKYGTZJNMJQMBSGZSCYJSYYFPGKBZGYDYWJKGKLJSWKPJQHYJWRDZLSGMRYPYWWCCKZNKYYG", // D8
    "TTNJJEYKKZYTCJNMCYLQLYPYQFQRPZSLWBTGKJFYXJWZLTBNCXJJJJTXDTTSQZYCDXXHGCKBPHFFSSTYBGMXLPBYLLBHLX", // D9
    "SMZMYJHSOJNGHDZQYKLGJHSGQZHXQGKEZZWYSCSCJXYEYXADZPMDSSMZJZQJYZCJJFWQJBDZBXGZNZCPWHKXHQKMWFBPBY", // DA
    "DTJZZKQHYLYGXFPTYJYYZPSZLFCHMQSHGMXXSXJYQDCSBBQBEFSJYHWWGZKPYLQBGLDLCCTNMAYDDKSSNGYCSGXLYZAYPN", // DB
    "PTSDKDYLHGYMYLCXPYCJNDQJWQQXFYYFJLEJPZRXCCQWQQSBZKYMGPLBMJRQCFLNYMYQMSQTRBCJTHZTQFRXQHXMJJCJLX", // DC
    "XGJMSHZKBSWYEMYLTXFSYDSGLYCJQXSJNQBSCTYHBFTDCYJDJWYGHQFRXWCKQKXEBPTLPXJZSRMEBWHJLBJSLYYSMDXLCL", // DD
    "QKXLHXJRZJMFQHXHWYWSBHTRXXGLHQHFNMGYKLDYXZPYLGGSMTCFPAJJZYLJTYANJGBJPLQGDZYQYAXBKYSECJSZNSLYZH", // DE
    "ZXLZCGHPXZHZNYTDSBCJKDLZYYFFYDLEBBGQYZKGGLDNDNYSKJSHDLYXBCGHXYPKDJMMZNGMMCLGWZSZXZJFZNMLZZTHCS", // DF
    "YDBDLLSCDDNLKJYKJSYCJLKOHQASDKNHCSGANHDAASHTCPLCPQYBSDMPJLPCJOQLCDHJJYSPRCHNWJNLHLYYQYHWZPTCZG", // E0
    "WWMZFFJQQQQYXACLBHKDJXDGMMYDJXZLLSYGXGKJRYWZWYCLZMSSJZLDBYDCFCXYHLXCHYZJQSQQAGMNYXPFRKSSBJLYXY", // E1
    "SYGLNSCMHCWWMNZJJLXXHCHSYZSTTXRYCYXBYHCSMXJSZNPWGPXXTAYBGAJCXLYXDCCWZOCWKCCSBNHCPDYZNFCYYTYCKX", // E2
    "KYBSQKKYTQQXFCWCHCYKELZQBSQYJQCCLMTHSYWHMKTLKJLYCXWHEQQHTQHQPQSQSCFYMMDMGBWHWLGSLLYSTLMLXPTHMJ", // E3
    "HWLJZYHZJXHTXJLHXRSWLWZJCBXMHZQXSDZPMGFCSGLSXYMJSHXPJXWMYQKSMYPLRTHBXFTPMHYXLCHLHLZYLXGSSSSTCL", // E4
    "SLDCLRPBHZHXYYFHBMGDMYCNQQWLQHJJCYWJZYEJJDHPBLQXTQKWHLCHQXAGTLXLJXMSLJHTZKZJECXJCJNMFBYCSFYWYB", // E5
    "JZGNYSDZSQYRSLJPCLPWXSDWEJBJCBCNAYTWGMPAPCLYQPCLZXSBNMSGGFNZJJBZSFZYNDXHPLQKZCZWALSBCCJXSYZGWK", // E6
    "YPSGXFZFCDKHJGXTLQFSGDSLQWZKXTMHSBGZMJZRGLYJBPMLMSXLZJQQHZYJCZYDJWBWJKLDDPMJEGXYHYLXHLQYQHKYCW", // E7
    "CJMYYXNATJHYCCXZPCQLBZWWYTWBQCMLPMYRJCCCXFPZNZZLJPLXXYZTZLGDLDCKLYRZZGQTGJHHGJLJAXFGFJZSLCFDQZ", // E8
    "LCLGJDJZSNZLLJPJQDCCLCJXMYZFTSXGCGSBRZXJQQCTZHGYQTJQQLZXJYLYLBCYAMCSTYLPDJBYREGKLZYZHLYSZQLZNW", // E9
    "CZCLLWJQJJJKDGJZOLBBZPPGLGHTGZXYJHZMYCNQCYCYHBHGXKAMTXYXNBSKYZZGJZLQJDFCJXDYGJQJJPMGWGJJJPKQSB", // EA
    "GBMMCJSSCLPQPDXCDYYKYPCJDDYYGYWRHJRTGZNYQLDKLJSZZGZQZJGDYKSHPZMTLCPWNJYFYZDJCNMWESCYGLBTZCGMSS", // EB
    "LLYXYSXSBSJSBBSGGHFJLYPMZJNLYYWDQSHZXTYYWHMCYHYWDBXBTLMSYYYFSXJCBDXXLHJHFSSXZQHFZMZCZTQCXZXRTT", // EC
    "DJHNNYZQQMTQDMMGYYDXMJGDHCDYZBFFALLZTDLTFXMXQZDNGWQDBDCDJDXBZGSQQDDJCMBKZFFXMKDMDSYYSZCMLJDSYN", // ED
    "SPRSKMKMPCKLGTBQTFZSWTFGGLYPLLJZHGJJGYPZLTCSMCNBTJBQFKTHBYZGKPBBYMTDSSXTBNPDKLEYCJNYDDYKZDDHQH", // EE
    "SDZSCTARLLTKZLGECLLKJLQJAQNBDKKGHPJTZQKSECSHALQFMMGJNLYJBBTMLYZXDCJPLDLPCQDHZYCBZSCZBZMSLJFLKR", // EF
    "ZJSNFRGJHXPDHYJYBZGDLQCSEZGXLBLGYXTWMABCHECMWYJYZLLJJYHLGNDJLSLYGKDZPZXJYYZLWCXSZFGWYYDLYHCLJS", // F0
    "CMBJHBLYZLYCBLYDPDQYSXQZBYTDKYXJYYCNRJMPDQGKLCLJBCTBJDDBBLBLCZQRPPXJCJLZCSHLTOLJNMDDDLNGKATHQH", // F1
    "JHYKHEZNMSHRPHQQJCHGMFPRXHJGDYCHGHLYRZQLCYQJNZSQTKQJYMSZSWLCFQQQXYFGGYPTQWLMCRNFKKFSYYLQBMQAMM", // F2
    "MYXCTPSHCPTXXZZSMPHPSHMCLMLDQFYQXSZYJDJJZZHQPDSZGLSTJBCKBXYQZYSGPSXQZQZRQTBDKYXZKHHGFLBCSMDLDG", // F3
    "DZDBLZYYCXNNCSYBZBFGLZZXSWMSCCMQNJQSBDQSJTXXMBLTXZCLZSHZCXRQJGJYLXZFJPHYMZQQYDFQJJLZZNZJSDGZYG", // F4
    "CTXMZYSCTLKPHTXHTLBJXJLXSCDQXCBBTJFQZFSLTJBTKQBXXJJLJCHCZDBZJDCZJDCPRNMQCJPFCZLCLZXZDMXMPHJSGZ", // F5
    "GSZZQJYLWTJPFSYAXMCJBTZKYCWMYTZSJJLQCQLWZMALBXYFBPNLSFHTGJWEJJXXGLLJSTGSHJQLZFKCGNNDSZFDEQFHBS", // F6
    "AQTGYLBXMMYGSZLDYDQMJJRGBJTKGDHGKBLQKBDMBYLXWCXYTTYBKMRTJZXQJBHLMHMJJZMQASLDCYXYQDLQCAFYWYXQHZ", // F7
};

// Every GB2312 hanzi's initial by its Unicode value, built once from the codec.
class TPinyinTable
{
public:
    TPinyinTable()
    {
        // Zero means no initial is known, and GetPinyinInitials then asks Other instead.
        m_bmp.fill(0);
        QTextCodec *gbk = QTextCodec::codecForName("GBK");
        // Without the codec the table stays all zero, and every non-ASCII character takes the ICU
        // path.
        if (!gbk)
            return;
        // Covers lead bytes B0 to F7 and trail bytes A1 to FE, that is, both levels of GB2312.
        for (int c1 = 0xB0; c1 <= 0xF7; ++c1) {
            for (int c2 = 0xA1; c2 <= 0xFE; ++c2) {
                const char letter = GetPinyinInitial(static_cast<unsigned char>(c1), static_cast<unsigned char>(c2));
                if (!letter)
                    continue;
                const char bytes[2] = {static_cast<char>(c1), static_cast<char>(c2)};
                // Bytes the codec cannot map are counted in state.invalidChars rather than passed
                // through, so they are skipped by the test below.
                QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
                const QString u = gbk->toUnicode(bytes, 2, &state);
                // Only a pair that decodes to exactly one non-ASCII unit is stored, so an entry
                // never overrides ASCII passthrough.
                if (u.size() == 1 && state.invalidChars == 0 && u.at(0).unicode() >= 0x80)
                    m_bmp[u.at(0).unicode()] = letter;
            }
        }
    }

    // A char16_t always indexes within the 0x10000 entries, so no bounds check is needed.
    char Bmp(char16_t c) const { return m_bmp[c]; }

    // Chinese characters outside GB2312 are rare in names; their initial comes from ICU's
    // Han-to-Latin transliteration once and is kept.
    char Other(char32_t cp)
    {
        // Guards both the cache and the lazily made transliterator, because Other may be called
        // from several threads.
        QMutexLocker lock(&m_mutex);
        const auto it = m_other.constFind(cp);
        if (it != m_other.constEnd())
            return *it;
        char letter = 0;
        UErrorCode status = U_ZERO_ERROR;
        // Only Han code points are transliterated; anything else is cached as 0.
        if (uscript_getScript(UChar32(cp), &status) == USCRIPT_HAN && U_SUCCESS(status)) {
            if (!m_translit) {
                // On failure the pointer is cleared, so creation is tried again at the next
                // uncached Han character.
                m_translit.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
                if (U_FAILURE(status))
                    m_translit.reset();
            }
            if (m_translit) {
                icu::UnicodeString s{static_cast<UChar32>(cp)};
                m_translit->transliterate(s);
                // Only a leading ASCII letter counts, upper-cased; a transliteration starting with
                // anything else leaves 0.
                if (s.length() > 0) {
                    const UChar first = s.charAt(0);
                    if (first >= u'a' && first <= u'z')
                        letter = char(first - u'a' + 'A');
                    else if (first >= u'A' && first <= u'Z')
                        letter = char(first);
                }
            }
        }
        // Misses are cached too, so a character with no initial costs one ICU lookup at most.
        m_other.insert(cp, letter);
        return letter;
    }

private:
    std::array<char, 0x10000> m_bmp;
    QMutex m_mutex;
    QHash<char32_t, char> m_other;
    std::unique_ptr<icu::Transliterator> m_translit;
};

// A function-local static: built on the first call, once, even when threads call at the same time.
TPinyinTable &pinyinTable()
{
    static TPinyinTable table;
    return table;
}

} // namespace

char GetPinyinInitial(unsigned char c1, unsigned char c2)
{
    // The trail byte is checked first, so each branch below may index by c2 - 0xA1 within 0..93.
    if (c2 < 0xA1 || c2 > 0xFE)
        return 0;
    if (c1 >= 0xB0 && c1 <= 0xD7) {
        // Lead byte high, trail byte low: c1 0xB0 with c2 0xC5 gives 0xB0C5.
        const unsigned short code = static_cast<unsigned short>((c1 << 8) | c2);
        if (code == 0xB2CE) // 参 stands among the C codes but is filed under its reading shen
            return 'S';
        char letter = 0;
        for (const Level1Range &r : kLevel1) {
            if (code < r.first)
                break;
            letter = r.letter;
        }
        return letter;
    }
    // Row c1 - 0xD8, column c2 - 0xA1: c1 0xD8 with c2 0xA1 reads the first letter of the D8 row.
    if (c1 >= 0xD8 && c1 <= 0xF7)
        return kLevel2[c1 - 0xD8][c2 - 0xA1];
    return 0;
}

QString GetPinyinInitials(const QString &text)
{
    TPinyinTable &table = pinyinTable();
    QString out;
    // Every input unit gives at most one output character, so this reservation is never exceeded.
    out.reserve(text.size());
    const qsizetype n = text.size();
    const QChar *s = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        // ASCII is copied as is and never looked up.
        if (c < 0x80) {
            out.append(s[i]);
            continue;
        }
        char letter = table.Bmp(c);
        if (!letter) {
            char32_t cp = c;
            // A valid surrogate pair becomes one code point and consumes both units; a lone
            // surrogate goes to Other as its own value.
            if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate())
                cp = QChar::surrogateToUcs4(c, s[++i].unicode());
            letter = table.Other(cp);
        }
        // Both 0 and a space from the tables mean no initial, and the character is dropped.
        if (letter && letter != ' ')
            out.append(QLatin1Char(letter));
    }
    return out;
}
