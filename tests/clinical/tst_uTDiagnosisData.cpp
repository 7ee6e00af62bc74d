// Questionnaire answer records: the case-insensitive answer table and the four JSON documents.
#include "uTDiagnosisData.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>

namespace {

enum Kind { NRS2002, MNA_SF, MUST, PG_SGA };

// Returns a record with default fields for the kind; any value other than the first three kinds
// gives a PG-SGA record.
std::unique_ptr<TDiagnosisData> Make(int kind)
{
    switch (kind) {
    case NRS2002:
        return std::make_unique<TNRS2002>();
    case MNA_SF:
        return std::make_unique<TMNA_SF>();
    case MUST:
        return std::make_unique<TMUST>();
    default:
        return std::make_unique<TPG_SGA>();
    }
}

// A record of each kind with every field set to a value of its own.
std::unique_ptr<TDiagnosisData> Filled(int kind)
{
    auto record = Make(kind);
    // Every kind gets the same Value and Text, and the text carries quotation marks and Chinese
    // characters, so the saved document must escape the quotes and keep the characters as they
    // are.
    record->Value = 7.5;
    record->Text = QStringLiteral("有营养风险 \"引号\"");
    if (auto *r = dynamic_cast<TNRS2002 *>(record.get())) {
        r->Age = 71;
        r->BMI = 18.4913;
        r->Height = 170.5;
        r->Weight = 53;
    } else if (auto *r = dynamic_cast<TMNA_SF *>(record.get())) {
        // A BMI of -1 must be written as -1, as the MNA-SF row of documentLayout shows.
        r->BMI = -1;
    } else if (auto *r = dynamic_cast<TMUST *>(record.get())) {
        r->BMI = 19.25;
        r->Weight = 58;
        // MUST_3 is answered with 0, so a zero answer is stored and saved distinct from an
        // unanswered -1.
        r->SetAnswer(QStringLiteral("MUST_oldWeight"), 64);
        r->SetAnswer(QStringLiteral("MUST_1"), 1);
        r->SetAnswer(QStringLiteral("MUST_2"), 2);
        r->SetAnswer(QStringLiteral("MUST_3"), 0);
    } else if (auto *r = dynamic_cast<TPG_SGA *>(record.get())) {
        r->Age = 66;
        // BMI and the six-month weight of 0 check that zero values are written out and not
        // dropped.
        r->BMI = 0;
        r->Height = 162;
        r->Weight = 93;
        r->Advice = QStringLiteral("急需进行症状改善和/或同时进行营养干预");
        // Answers PGSGA_1 to PGSGA_7 get i * 0.5; for example i = 3 gives 1.5, which is the value
        // the expected document holds for PGSGA_3.
        for (int i = 1; i <= 7; ++i)
            r->SetAnswer(QStringLiteral("PGSGA_%1").arg(i), i * 0.5);
        r->SetAnswer(QStringLiteral("PGSGA_oldWeight_1m"), 100);
        r->SetAnswer(QStringLiteral("PGSGA_oldWeight_6m"), 0);
    }
    return record;
}

// Only MUST and PG-SGA have answers that are saved under "diagnosis"; the other kinds get an empty
// list, so no answers of theirs are compared or checked.
QStringList DiagnosisKeys(int kind)
{
    return kind == MUST ? TMUST::DiagnosisKeys() : kind == PG_SGA ? TPG_SGA::DiagnosisKeys() : QStringList();
}

// Every stored field and every "diagnosis" answer of two records, as comparable text.
QString Fields(const TDiagnosisData &record, int kind)
{
    // QString::number keeps six significant digits, so 18.4913 and 170.5 compare exactly; Value
    // and Text come first, then each kind's own fields, all joined by '|'.
    QStringList fields{QString::number(record.Value), record.Text};
    if (auto *r = dynamic_cast<const TNRS2002 *>(&record))
        fields << QString::number(r->Age) << QString::number(r->BMI) << QString::number(r->Height) << QString::number(r->Weight);
    if (auto *r = dynamic_cast<const TMNA_SF *>(&record))
        fields << QString::number(r->BMI);
    if (auto *r = dynamic_cast<const TMUST *>(&record))
        fields << QString::number(r->BMI) << QString::number(r->Weight);
    if (auto *r = dynamic_cast<const TPG_SGA *>(&record))
        fields << QString::number(r->Age) << QString::number(r->BMI) << QString::number(r->Height)
               << QString::number(r->Weight) << r->Advice;
    // Each saved answer appears as key=value, so an unanswered key shows up with whatever
    // GetAnswer gives for it on both sides.
    for (const QString &key : DiagnosisKeys(kind))
        fields << key + u'=' + QString::number(record.GetAnswer(key));
    return fields.join(u'|');
}

} // namespace

class tst_uTDiagnosisData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersIgnoreLetterCase_data();
    void answersIgnoreLetterCase();
    void setValueOnMissingKeyAddsNothing();
    void documentLayout_data();
    void documentLayout();
    void roundTrip_data();
    void roundTrip();
    void readsAnyMemberOrder();
    void optionalMembers();
    void fractionInWholeNumberField();
    void loadingKeepsEarlierAnswers();
    void badDocumentRaises_data();
    void badDocumentRaises();
};

void tst_uTDiagnosisData::answersIgnoreLetterCase_data()
{
    // One bucket puts all 40 keys in one chain, and 0 checks that the table still gets a usable
    // bucket.
    QTest::addColumn<int>("buckets");
    QTest::newRow("256 buckets") << 256;
    QTest::newRow("one bucket: every key in one chain") << 1;
    QTest::newRow("no buckets asked for") << 0;
}

// A lost key in a shared chain or a case-sensitive compare would read an answer as -1.
void tst_uTDiagnosisData::answersIgnoreLetterCase()
{
    QFETCH(int, buckets);
    THashTable table(buckets);
    for (int i = 0; i < 40; ++i)
        table.Add(QStringLiteral("key_%1").arg(i), i);
    for (int i = 0; i < 40; ++i) {
        QVERIFY(table.ContainsKey(QStringLiteral("KEY_%1").arg(i)));
        QCOMPARE(table.GetValue(QStringLiteral("Key_%1").arg(i)).toInt(), i);
    }
    // SetValue finds the existing key though the case differs, and returns true.
    QVERIFY(table.SetValue(QStringLiteral("KEY_7"), 70));
    QCOMPARE(table.GetValue(QStringLiteral("key_7")).toInt(), 70);
    // A key that was never added reads as -1.
    QCOMPARE(table.GetValue(QStringLiteral("key_40")).toInt(), -1);
    table.Clear();
    QVERIFY(!table.ContainsKey(QStringLiteral("key_0")));
    // Clear empties the table but keeps its buckets; asking for 0 gives max(0, 1) = 1 bucket.
    QCOMPARE(table.BucketCount(), std::max(buckets, 1));

    TDiagnosisData record;
    // The two spellings name one answer: 61 is overwritten by 62.
    record.SetAnswer(QStringLiteral("must_oldweight"), 61);
    record.SetAnswer(QStringLiteral("MUST_OLDWEIGHT"), 62);
    QCOMPARE(record.GetAnswer(QStringLiteral("MUST_oldWeight")), 62.0);
    // An answer of -1 counts as unanswered and reads the same as a key that was never set.
    record.SetAnswer(QStringLiteral("MUST_1"), -1);
    QVERIFY(!record.IsAnswered(QStringLiteral("must_1")));
    QCOMPARE(record.GetAnswer(QStringLiteral("MUST_1")), record.GetAnswer(QStringLiteral("never set")));
}

void tst_uTDiagnosisData::setValueOnMissingKeyAddsNothing()
{
    THashTable table(16);
    // SetValue on a missing key returns false and does not insert the key.
    QVERIFY(!table.SetValue(QStringLiteral("absent"), 1));
    QVERIFY(!table.ContainsKey(QStringLiteral("absent")));
}

void tst_uTDiagnosisData::documentLayout_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("json");
    // The expected text is compact JSON. The member order of "para" differs by kind: height,
    // weight, BMI, age for NRS 2002, but BMI, weight, height, age for PG-SGA. Whole numbers have
    // no decimal part.
    QTest::newRow("NRS2002") << int(NRS2002)
                             << QStringLiteral(R"({"para":{"height":170.5,"weight":53,"BMI":18.4913,"age":71},)"
                                               R"("result":{"value":7.5,"text":"有营养风险 \"引号\""}})");
    QTest::newRow("MNA_SF") << int(MNA_SF)
                            << QStringLiteral(R"({"para":{"BMI":-1},"result":{"value":7.5,"text":"有营养风险 \"引号\""}})");
    // Only MUST and PG-SGA carry "diagnosis", placed between "para" and "result"; only PG-SGA puts
    // "advice" into "result".
    QTest::newRow("MUST") << int(MUST)
                          << QStringLiteral(R"({"para":{"BMI":19.25,"weight":58},)"
                                            R"("diagnosis":{"MUST_oldWeight":64,"MUST_1":1,"MUST_2":2,"MUST_3":0},)"
                                            R"("result":{"value":7.5,"text":"有营养风险 \"引号\""}})");
    QTest::newRow("PG_SGA") << int(PG_SGA)
                            << QStringLiteral(R"({"para":{"BMI":0,"weight":93,"height":162,"age":66},)"
                                              R"("diagnosis":{"PGSGA_oldWeight_1m":100,"PGSGA_oldWeight_6m":0,)"
                                              R"("PGSGA_1":0.5,"PGSGA_2":1,"PGSGA_3":1.5,"PGSGA_4":2,"PGSGA_5":2.5,)"
                                              R"("PGSGA_6":3,"PGSGA_7":3.5},)"
                                              R"("result":{"value":7.5,"text":"有营养风险 \"引号\"",)"
                                              R"("advice":"急需进行症状改善和/或同时进行营养干预"}})");
}

// The stored document is read by other workstations and by older data: names, nesting and order
// of the members are fixed.
void tst_uTDiagnosisData::documentLayout()
{
    QFETCH(int, kind);
    QFETCH(QString, json);
    QString text;
    Filled(kind)->SaveToJSON(text);
    QCOMPARE(text, json);
}

void tst_uTDiagnosisData::roundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("answered");
    QTest::newRow("NRS2002") << int(NRS2002) << true;
    QTest::newRow("MNA_SF") << int(MNA_SF) << true;
    QTest::newRow("MUST") << int(MUST) << true;
    // Without answers the record comes from Make, so every diagnosis key is saved unanswered.
    QTest::newRow("MUST without answers") << int(MUST) << false;
    QTest::newRow("PG_SGA") << int(PG_SGA) << true;
    QTest::newRow("PG_SGA without answers") << int(PG_SGA) << false;
}

void tst_uTDiagnosisData::roundTrip()
{
    QFETCH(int, kind);
    QFETCH(bool, answered);
    auto saved = answered ? Filled(kind) : Make(kind);
    QString text;
    saved->SaveToJSON(text);

    // A fresh record of the same kind is loaded, so nothing can leak from the saved object.
    auto loaded = Make(kind);
    loaded->LoadFromJSON(text);
    QCOMPARE(Fields(*loaded, kind), Fields(*saved, kind));
    // Unanswered items travel as -1 and come back unanswered, not as answers of 0.
    for (const QString &key : DiagnosisKeys(kind))
        QCOMPARE(loaded->IsAnswered(key), saved->IsAnswered(key));
    // NRS 2002 and MNA-SF keep their answers in memory only.
    if (kind == NRS2002 || kind == MNA_SF)
        QVERIFY(!loaded->Answers.ContainsKey(QStringLiteral("NRS2002_1")));
}

void tst_uTDiagnosisData::readsAnyMemberOrder()
{
    TMUST must;
    must.LoadFromJSON(QStringLiteral(R"({ "result" : { "text" : "\u9ad8\u98ce\u9669", "value" : 3 },
        "diagnosis" : { "MUST_3" : 2, "MUST_2" : 0, "MUST_1" : 1, "MUST_oldWeight" : 6.0e1 },
        "para" : { "weight" : 60, "BMI" : 1.9e1 } })"));
    QCOMPARE(must.Text, QStringLiteral("高风险"));
    QCOMPARE(must.Value, 3.0);
    QCOMPARE(must.BMI, 19.0);
    QCOMPARE(must.Weight, 60);
    QCOMPARE(must.GetAnswer(QStringLiteral("MUST_oldWeight")), 60.0);
    QCOMPARE(must.GetAnswer(QStringLiteral("MUST_3")), 2.0);

    TNRS2002 nrs;
    // NRS 2002 puts "result" before "para" and still reads every member.
    nrs.LoadFromJSON(QStringLiteral(R"({"result":{"text":"无营养风险","value":2},"para":{"age":70,"BMI":20,"weight":60,"height":165}})"));
    QCOMPARE(nrs.Age, 70);
    QCOMPARE(nrs.Height, 165.0);
    QCOMPARE(nrs.Text, QStringLiteral("无营养风险"));
}

void tst_uTDiagnosisData::optionalMembers()
{
    TNRS2002 nrs;
    nrs.Age = 55;
    // "age" is missing, and Age is reset to 0 and not kept at 55; weight is still read.
    nrs.LoadFromJSON(QStringLiteral(R"({"para":{"height":160,"weight":50,"BMI":19.5313},"result":{"value":1,"text":"无营养风险"}})"));
    QCOMPARE(nrs.Age, 0);
    QCOMPARE(nrs.Weight, 50);

    TPG_SGA pgsga;
    pgsga.Advice = QStringLiteral("旧建议");
    QString text;
    Filled(PG_SGA)->SaveToJSON(text);
    // The saved PG-SGA document, minus "advice", is written back through QJsonDocument::toJson,
    // which indents it, so indented input is read too.
    QJsonObject root = QJsonDocument::fromJson(text.toUtf8()).object();
    QJsonObject result = root.value(QStringLiteral("result")).toObject();
    result.remove(QStringLiteral("advice"));
    root.insert(QStringLiteral("result"), result);
    pgsga.LoadFromJSON(QString::fromUtf8(QJsonDocument(root).toJson()));
    // The missing advice empties the earlier "旧建议" instead of keeping it.
    QVERIFY(pgsga.Advice.isEmpty());
    QCOMPARE(pgsga.Value, 7.5);
}

void tst_uTDiagnosisData::fractionInWholeNumberField()
{
    TMUST must;
    // A weight of 59.6 in a whole-number field is rounded to 60, not cut to 59, and -1 answers
    // load as unanswered.
    must.LoadFromJSON(QStringLiteral(R"({"para":{"BMI":20,"weight":59.6},"diagnosis":{"MUST_oldWeight":-1,"MUST_1":-1,"MUST_2":-1,"MUST_3":-1},"result":{"value":0,"text":""}})"));
    QCOMPARE(must.Weight, 60);
    QVERIFY(!must.IsAnswered(QStringLiteral("MUST_1")));
}

void tst_uTDiagnosisData::loadingKeepsEarlierAnswers()
{
    TMUST must;
    // Loading adds to the answer table without clearing it: "earlier" survives, while MUST_2 comes
    // from the document.
    must.SetAnswer(QStringLiteral("earlier"), 5);
    must.SetAnswer(QStringLiteral("MUST_3"), 0);
    QString text;
    Filled(MUST)->SaveToJSON(text);
    must.LoadFromJSON(text);
    QCOMPARE(must.GetAnswer(QStringLiteral("earlier")), 5.0);
    QCOMPARE(must.GetAnswer(QStringLiteral("MUST_2")), 2.0);
}

void tst_uTDiagnosisData::badDocumentRaises_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("json");
    QTest::addColumn<double>("bmiAfter"); // the fields read before the failure keep their new values
    const double untouched = 11;
    QTest::newRow("not JSON") << int(MUST) << QStringLiteral("{\"para\":") << untouched;
    QTest::newRow("empty text") << int(NRS2002) << QString() << untouched;
    QTest::newRow("array root") << int(MNA_SF) << QStringLiteral("[1,2]") << untouched;
    QTest::newRow("no para") << int(MNA_SF) << QStringLiteral(R"({"result":{"value":1,"text":""}})") << untouched;
    // "para" is read before "result" fails, so BMI already holds the loaded 20.
    QTest::newRow("no result") << int(MNA_SF) << QStringLiteral(R"({"para":{"BMI":20}})") << 20.0;
    QTest::newRow("MUST without diagnosis") << int(MUST)
                                            << QStringLiteral(R"({"para":{"BMI":21,"weight":60},"result":{"value":1,"text":""}})")
                                            << 21.0;
    // For PG-SGA, BMI 0 is stored before the missing age raises.
    QTest::newRow("PG-SGA without age") << int(PG_SGA)
                                        << QStringLiteral(R"({"para":{"BMI":0,"weight":60,"height":160},"diagnosis":{},"result":{"value":1,"text":""}})")
                                        << 0.0;
    // BMI stays 11 though "para" holds 20, so NRS 2002 fails on the missing weight before it
    // stores BMI.
    QTest::newRow("NRS2002 without weight") << int(NRS2002)
                                            << QStringLiteral(R"({"para":{"height":160,"BMI":20},"result":{"value":1,"text":""}})")
                                            << untouched;
    // A member of the wrong JSON type raises as well, after "para" has already been read.
    QTest::newRow("text is a number") << int(MNA_SF) << QStringLiteral(R"({"para":{"BMI":22},"result":{"value":1,"text":3}})") << 22.0;
    QTest::newRow("value is a string") << int(MNA_SF) << QStringLiteral(R"({"para":{"BMI":22},"result":{"value":"1","text":""}})") << 22.0;
    QTest::newRow("para is a number") << int(MNA_SF) << QStringLiteral(R"({"para":5,"result":{"value":1,"text":""}})") << untouched;
}

void tst_uTDiagnosisData::badDocumentRaises()
{
    QFETCH(int, kind);
    QFETCH(QString, json);
    QFETCH(double, bmiAfter);
    auto record = Make(kind);
    // Each kind has its own BMI member, so the pointer is taken through the concrete type; 11 is a
    // marker that no row's document holds.
    double *bmi = nullptr;
    if (auto *r = dynamic_cast<TNRS2002 *>(record.get()))
        bmi = &r->BMI;
    else if (auto *r = dynamic_cast<TMNA_SF *>(record.get()))
        bmi = &r->BMI;
    else if (auto *r = dynamic_cast<TMUST *>(record.get()))
        bmi = &r->BMI;
    else if (auto *r = dynamic_cast<TPG_SGA *>(record.get()))
        bmi = &r->BMI;
    *bmi = 11;
    // Only EDiagnosisDataError passes; any other exception type fails the row.
    QVERIFY_THROWS_EXCEPTION(EDiagnosisDataError, record->LoadFromJSON(json));
    QCOMPARE(*bmi, bmiAfter);
}

QTEST_GUILESS_MAIN(tst_uTDiagnosisData)
#include "tst_uTDiagnosisData.moc"
