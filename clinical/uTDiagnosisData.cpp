/*
 * Reads and writes the JSON documents of the nutritional screening records, and keeps their
 * answers in a chained hash table that ignores key case. Saving builds each document through
 * TOrderedJsonObject so its members come out in a fixed order: para, then diagnosis where the
 * record has one, then result. Loading parses with ParseRoot and reads each field through the
 * typed member readers. These raise EDiagnosisDataError on the first missing or mistyped member.
 */
#include "uTDiagnosisData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace {

// Keys are compared the way the old program's ANSI upper-casing did: only the ASCII letters change.
QString UpperKey(const QString &key)
{
    // Works on a copy: each UTF-16 unit from a to z is shifted by the fixed ASCII distance, so
    // "must_1" becomes "MUST_1" while accented or CJK letters stay as they are.
    QString upper = key;
    for (QChar &c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return upper;
}

// The standard JSON text of one value (string escapes, shortest number form), taken from Qt's
// writer so that the ordered objects below encode exactly as QJsonDocument does.
QString JsonValueText(const QJsonValue &value)
{
    // Wrapping the value in a one-element array lets any JSON value, even a bare string or number,
    // go through the document writer; the compact form adds no spaces.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the first and last byte, which are the brackets: ["BMI"] yields "BMI" with its quotes,
    // and [22.5] yields 22.5.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

//! A JSON object written with its members in the order they are added, which QJsonObject (sorted
//! by name) does not keep.
class TOrderedJsonObject
{
public:
    TOrderedJsonObject &Add(const QString &name, const QJsonValue &value)
    {
        // The name is encoded as a JSON string, so quotes or control characters in it are escaped
        // the same way as in values.
        m_members << JsonValueText(name) + u':' + JsonValueText(value);
        return *this;
    }
    TOrderedJsonObject &Add(const QString &name, const TOrderedJsonObject &object)
    {
        // Embeds the nested object's finished text rather than a JSON value, which keeps that
        // object's member order too.
        m_members << JsonValueText(name) + u':' + object.Text();
        return *this;
    }
    QString Text() const { return u'{' + m_members.join(u',') + u'}'; }

private:
    QStringList m_members;
};

QJsonObject ParseRoot(const QString &text)
{
    QJsonParseError error;
    // The text is handed to the parser as UTF-8; empty text fails to parse, and an array such as
    // [1] parses but is not an object, so both raise the same error.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw EDiagnosisDataError(QStringLiteral("问卷数据不是有效的JSON对象。"));
    return document.object();
}

QJsonValue Member(const QJsonObject &object, const QString &name)
{
    // A member that is present with the value null is found and returned here; only an absent name
    // raises.
    const auto it = object.constFind(name);
    if (it == object.constEnd())
        throw EDiagnosisDataError(QStringLiteral("问卷数据缺少成员\"%1\"。").arg(name));
    return it.value();
}

// A member of the given JSON type; typeName says in the message what was expected.
QJsonValue TypedMember(const QJsonObject &object, const QString &name, QJsonValue::Type type, const QString &typeName)
{
    const QJsonValue value = Member(object, name);
    if (value.type() != type)
        throw EDiagnosisDataError(QStringLiteral("问卷数据的成员\"%1\"不是%2。").arg(name, typeName));
    return value;
}

QJsonObject ObjectMember(const QJsonObject &object, const QString &name)
{
    return TypedMember(object, name, QJsonValue::Object, QStringLiteral("对象")).toObject();
}

double NumberMember(const QJsonObject &object, const QString &name)
{
    return TypedMember(object, name, QJsonValue::Double, QStringLiteral("数值")).toDouble();
}

// Whole-number fields stored with a fraction are rounded to the nearest whole number.
int IntegerMember(const QJsonObject &object, const QString &name)
{
    // std::round rounds halves away from zero: 62.5 becomes 63 and -0.5 becomes -1.
    const double value = std::round(NumberMember(object, name));
    // The range test comes before the cast because converting a double outside int's range to int
    // is undefined behaviour.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw EDiagnosisDataError(QStringLiteral("问卷数据的成员\"%1\"超出整数范围。").arg(name));
    return int(value);
}

QString StringMember(const QJsonObject &object, const QString &name)
{
    return TypedMember(object, name, QJsonValue::String, QStringLiteral("文本")).toString();
}

TOrderedJsonObject Diagnosis(const TDiagnosisData &record, const QStringList &keys)
{
    TOrderedJsonObject diagnosis;
    // Every key is written even when unanswered, in which case GetAnswer supplies -1, so a saved
    // document always carries the full key list.
    for (const QString &key : keys)
        diagnosis.Add(key, record.GetAnswer(key));
    return diagnosis;
}

void ReadDiagnosis(TDiagnosisData &record, const QJsonObject &root, const QStringList &keys)
{
    const QJsonObject diagnosis = ObjectMember(root, QStringLiteral("diagnosis"));
    // Every key is required: the first missing one raises, and the answers read before it are
    // already stored.
    for (const QString &key : keys)
        record.SetAnswer(key, NumberMember(diagnosis, key));
}

TOrderedJsonObject Result(const TDiagnosisData &record)
{
    TOrderedJsonObject result;
    result.Add(QStringLiteral("value"), record.Value).Add(QStringLiteral("text"), record.Text);
    return result;
}

QJsonObject ReadResult(TDiagnosisData &record, const QJsonObject &root)
{
    const QJsonObject result = ObjectMember(root, QStringLiteral("result"));
    record.Value = NumberMember(result, QStringLiteral("value"));
    record.Text = StringMember(result, QStringLiteral("text"));
    return result;
}

} // namespace

// ---- THashTable ----

THashTable::THashTable(int bucketCount) : Buckets(std::size_t(std::max(bucketCount, 1))) {}

THashTable::~THashTable()
{
    Clear();
}

void THashTable::Clear()
{
    // Unlink item by item: letting a long chain destroy itself would recurse once per item.
    for (auto &head : Buckets) {
        // Moving Next into head releases the old head's Next before the old head is deleted, so
        // each delete frees exactly one item.
        while (head)
            head = std::move(head->Next);
    }
}

std::uint32_t THashTable::HashOf(const QString &key) const
{
    std::uint32_t h = 0;
    // Works on the UTF-8 bytes, so a CJK character contributes three bytes. Example: "AB" gives
    // 0x41, then rotl(0x41,2)=260 XOR 0x42=326, which is bucket 326 % 256 = 70 in a 256-bucket
    // table.
    for (const char c : key.toUtf8())
        h = ((h << 2) | (h >> 30)) ^ std::uint8_t(c);
    return h;
}

std::unique_ptr<THashItem> *THashTable::FindLink(const QString &upperKey) const
{
    // Buckets is mutable so that const lookups can still hand back a writable link, which SetValue
    // writes through.
    std::unique_ptr<THashItem> *link = &Buckets[HashOf(upperKey) % Buckets.size()];
    while (*link && (*link)->Key != upperKey)
        link = &(*link)->Next;
    return link;
}

bool THashTable::ContainsKey(const QString &key) const
{
    return *FindLink(UpperKey(key)) != nullptr;
}

QVariant THashTable::GetValue(const QString &key) const
{
    const auto *link = FindLink(UpperKey(key));
    // A missing key gives QVariant(-1), an int variant, not an invalid one.
    return *link ? (*link)->Value : QVariant(-1);
}

bool THashTable::SetValue(const QString &key, const QVariant &value)
{
    auto *link = FindLink(UpperKey(key));
    if (!*link)
        return false;
    (*link)->Value = value;
    return true;
}

void THashTable::Add(const QString &key, const QVariant &value)
{
    auto item = std::make_unique<THashItem>();
    item->Key = UpperKey(key);
    item->Value = value;
    // The bucket is chosen from the upper-cased key, the same way FindLink does, so lookups in any
    // letter case reach it.
    auto &head = Buckets[HashOf(item->Key) % Buckets.size()];
    // The new item goes to the front of the chain; a repeated key would hide the older item, which
    // FindLink then never reaches.
    item->Next = std::move(head);
    head = std::move(item);
}

// ---- TDiagnosisData ----

TDiagnosisData::TDiagnosisData() = default;
TDiagnosisData::~TDiagnosisData() = default;

void TDiagnosisData::LoadFromJSON(const QString &) {}

void TDiagnosisData::SaveToJSON(QString &) const {}

double TDiagnosisData::GetAnswer(const QString &key) const
{
    if (!Answers.ContainsKey(key))
        return -1;
    return Answers.GetValue(key).toDouble();
}

void TDiagnosisData::SetAnswer(const QString &key, double value)
{
    // Updating in place first and adding only when that fails keeps one item per key, since Add
    // itself never checks.
    if (!Answers.SetValue(key, value))
        Answers.Add(key, value);
}

// ---- TNRS2002 ----

void TNRS2002::SaveToJSON(QString &text) const
{
    TOrderedJsonObject para;
    para.Add(QStringLiteral("height"), Height)
        .Add(QStringLiteral("weight"), Weight)
        .Add(QStringLiteral("BMI"), BMI)
        .Add(QStringLiteral("age"), Age);
    // Answers are not saved for this record; the document is para (height, weight, BMI, age)
    // followed by result.
    text = TOrderedJsonObject().Add(QStringLiteral("para"), para).Add(QStringLiteral("result"), Result(*this)).Text();
}

void TNRS2002::LoadFromJSON(const QString &text)
{
    TDiagnosisData::LoadFromJSON(text);
    const QJsonObject root = ParseRoot(text);
    const QJsonObject para = ObjectMember(root, QStringLiteral("para"));
    Height = NumberMember(para, QStringLiteral("height"));
    // Weight is kept as a whole number: a saved 65.6 reads back as 66.
    Weight = IntegerMember(para, QStringLiteral("weight"));
    BMI = NumberMember(para, QStringLiteral("BMI"));
    // Age is optional here and falls back to 0 when absent, while TPG_SGA requires it.
    Age = para.contains(QStringLiteral("age")) ? IntegerMember(para, QStringLiteral("age")) : 0;
    ReadResult(*this, root);
}

// ---- TMNA_SF ----

void TMNA_SF::SaveToJSON(QString &text) const
{
    TOrderedJsonObject para;
    para.Add(QStringLiteral("BMI"), BMI);
    text = TOrderedJsonObject().Add(QStringLiteral("para"), para).Add(QStringLiteral("result"), Result(*this)).Text();
}

void TMNA_SF::LoadFromJSON(const QString &text)
{
    TDiagnosisData::LoadFromJSON(text);
    const QJsonObject root = ParseRoot(text);
    BMI = NumberMember(ObjectMember(root, QStringLiteral("para")), QStringLiteral("BMI"));
    ReadResult(*this, root);
}

// ---- TMUST ----

const QStringList &TMUST::DiagnosisKeys()
{
    static const QStringList keys{QStringLiteral("MUST_oldWeight"), QStringLiteral("MUST_1"), QStringLiteral("MUST_2"),
                                  QStringLiteral("MUST_3")};
    return keys;
}

void TMUST::SaveToJSON(QString &text) const
{
    TOrderedJsonObject para;
    para.Add(QStringLiteral("BMI"), BMI).Add(QStringLiteral("weight"), Weight);
    // Between para and result this record saves its four answers under diagnosis, with unanswered
    // ones written as -1.
    text = TOrderedJsonObject()
               .Add(QStringLiteral("para"), para)
               .Add(QStringLiteral("diagnosis"), Diagnosis(*this, DiagnosisKeys()))
               .Add(QStringLiteral("result"), Result(*this))
               .Text();
}

void TMUST::LoadFromJSON(const QString &text)
{
    TDiagnosisData::LoadFromJSON(text);
    const QJsonObject root = ParseRoot(text);
    const QJsonObject para = ObjectMember(root, QStringLiteral("para"));
    BMI = NumberMember(para, QStringLiteral("BMI"));
    Weight = IntegerMember(para, QStringLiteral("weight"));
    // The diagnosis answers are read before result, so a missing answer raises before Value and
    // Text change.
    ReadDiagnosis(*this, root, DiagnosisKeys());
    ReadResult(*this, root);
}

// ---- TPG_SGA ----

const QStringList &TPG_SGA::DiagnosisKeys()
{
    static const QStringList keys{QStringLiteral("PGSGA_oldWeight_1m"), QStringLiteral("PGSGA_oldWeight_6m"),
                                  QStringLiteral("PGSGA_1"),
                                  QStringLiteral("PGSGA_2"),
                                  QStringLiteral("PGSGA_3"),
                                  QStringLiteral("PGSGA_4"),
                                  QStringLiteral("PGSGA_5"),
                                  QStringLiteral("PGSGA_6"),
                                  QStringLiteral("PGSGA_7")};
    return keys;
}

void TPG_SGA::SaveToJSON(QString &text) const
{
    TOrderedJsonObject para;
    para.Add(QStringLiteral("BMI"), BMI)
        .Add(QStringLiteral("weight"), Weight)
        .Add(QStringLiteral("height"), Height)
        .Add(QStringLiteral("age"), Age);
    TOrderedJsonObject result = Result(*this);
    // Advice is appended to the shared result object, so that object's members come out as value,
    // text, advice.
    result.Add(QStringLiteral("advice"), Advice);
    text = TOrderedJsonObject()
               .Add(QStringLiteral("para"), para)
               .Add(QStringLiteral("diagnosis"), Diagnosis(*this, DiagnosisKeys()))
               .Add(QStringLiteral("result"), result)
               .Text();
}

void TPG_SGA::LoadFromJSON(const QString &text)
{
    TDiagnosisData::LoadFromJSON(text);
    const QJsonObject root = ParseRoot(text);
    const QJsonObject para = ObjectMember(root, QStringLiteral("para"));
    BMI = NumberMember(para, QStringLiteral("BMI"));
    Weight = IntegerMember(para, QStringLiteral("weight"));
    Height = NumberMember(para, QStringLiteral("height"));
    Age = IntegerMember(para, QStringLiteral("age"));
    ReadDiagnosis(*this, root, DiagnosisKeys());
    const QJsonObject result = ReadResult(*this, root);
    // advice may be absent and then reads as empty; when present it must be text, or the read
    // raises.
    Advice = result.contains(QStringLiteral("advice")) ? StringMember(result, QStringLiteral("advice")) : QString();
}
