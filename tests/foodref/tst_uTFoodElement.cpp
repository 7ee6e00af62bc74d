// The food composition records as recipes and menus use them: looked up by food code, given a
// recipe's per-serving totals, and pruned one row at a time.

#include "TestSupport.h"
#include "uTAminoElement.h"
#include "uTFatElement.h"
#include "uTFoodElement.h"

#include <QtTest>

// Exercises the food composition managers against a new TTestDatabase for each test slot, created
// in init and released in cleanup. Each test seeds tables with raw SQL through m_db, builds
// records through the engine's managers, and checks both the record's fields and the rows read
// back with scalar queries. The helper open runs a literal SELECT whose aliased columns give the
// column names that the Load methods read. The cases cover look-up by food code, loading recipe
// totals, deletes that remove one row of a repeated code, reading a filtered list in parts, and
// refusing to delete a food that recipe, menu or recall lines reference.
class TestFoodElement : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TTestDatabase> m_db;

    // Returns the opened data set as a unique_ptr; callers pass its raw pointer to the Load
    // methods, so it must stay alive until those calls return.
    std::unique_ptr<TClientDataSet> open(const QString &sql)
    {
        auto ds = m_db->engine()->NewDataSet();
        ds->SetCommandText(sql);
        ds->Open();
        return ds;
    }

private Q_SLOTS:
    void init() { m_db = std::make_unique<TTestDatabase>(); }
    void cleanup() { m_db.reset(); }

    void foodByCodeAndTotals()
    {
        // One row for code 011101, so LoadByFoodCode has a single match.
        m_db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible, cEncal, cEnJ, cPro, cI, cVB12) "
                                  "VALUES ('011101', '小麦', 100, 338, 1.414, 11.9, 2.5, 0.4)"));
        auto manager = m_db->engine()->NewObject<TFoodElementManager>();
        auto food = manager->NewFoodElement();
        food->SetFoodCode(QStringLiteral("011101"));
        food->LoadByFoodCode();
        QVERIFY(food->ID() > 0);
        QCOMPARE(food->cFD_name(), QStringLiteral("小麦"));
        QCOMPARE(food->cEnJ(), 1.414);

        // A recipe's totals carry the nutrient columns only: the food keeps its identity.
        auto totals = open(QStringLiteral("SELECT 1 AS cRID, 2 AS cWater, 676 AS cEncal, 2.828 AS cEnJ, 23.8 AS cPro, "
                                          "0 AS cFat, 0 AS cCHO, 0 AS cDf, 0 AS cCh, 0 AS cAsh, 0 AS cVA, 0 AS cTca, "
                                          "0 AS cRe, 0 AS cVB1, 0 AS cVB2, 0 AS cNn, 0 AS cVC, 0 AS cVE, 0 AS cAVE, "
                                          "0 AS cFa, 0 AS cCa, 0 AS cP, 0 AS cK, 0 AS cNa, 0 AS cMg, 0 AS cFe, 0 AS cZn, "
                                          "0 AS cSe, 0 AS cCu, 0 AS cMn, 5 AS cI"));
        // The ID is kept to show that loading the totals leaves identity alone: cFoodCode, cEdible
        // and cVB12 are absent from the totals row and must keep their stored values.
        const int id = food->ID();
        // Copies the nutrient columns the row has: cEncal goes from 338 to 676 and cI from 2.5 to
        // 5, yet the record still reports no edits.
        food->LoadFromDataSet(totals.get());
        QCOMPARE(food->ID(), id);
        QCOMPARE(food->cFoodCode(), QStringLiteral("011101"));
        QCOMPARE(food->cEdible(), 100.0);
        QCOMPARE(food->cVB12(), 0.4);
        QCOMPARE(food->cEncal(), 676.0);
        QCOMPARE(food->cI(), 5.0);
        QVERIFY(!food->Modified());

        // An unknown code leaves the values and marks the record as not found.
        food->SetFoodCode(QStringLiteral("999999"));
        // No row has 999999, so ID becomes -1 while the fields keep what they held; cEncal is
        // still 676, so callers must test ID rather than the values.
        food->LoadByFoodCode();
        QCOMPARE(food->ID(), -1);
        QCOMPARE(food->cEncal(), 676.0);
    }

    void compositionRowsByCode()
    {
        auto amino = m_db->engine()->NewObject<TAminoElementManager>();
        // Two rows share code 011101 and differ only in lysine, 410 then 420, so later steps can
        // tell which row a load or delete by code touched.
        for (double lys : {410.0, 420.0}) {
            auto row = amino->NewAminoElement();
            row->SetFoodCode(QStringLiteral("011101"));
            row->SetFD_name(QStringLiteral("小麦"));
            row->SetWater(10);
            row->SetLys(lys);
            row->Insert();
        }
        auto other = amino->NewAminoElement();
        other->SetFoodCode(QStringLiteral("999999"));
        other->SetLys(7);
        // Loading a code with no row empties cFoodCode but keeps the lysine of 7 set by hand.
        other->Load();
        QVERIFY(other->cFoodCode().isEmpty());
        QCOMPARE(other->cLys(), 7.0);

        // Loading by code reads the first row; deleting removes that row only.
        auto wheat = amino->NewAminoElement();
        wheat->SetFoodCode(QStringLiteral("011101"));
        // Both rows match; the first one, lysine 410, is read.
        wheat->Load();
        QCOMPARE(wheat->cLys(), 410.0);
        // Only that row goes: the count drops from 2 to 1 and the remaining row holds 420.
        wheat->Delete();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM TAminoElement")).toInt(), 1);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT cLys FROM TAminoElement")).toDouble(), 420.0);

        // Joined totals name protein cPro and proline cPro1; water stays as loaded.
        wheat->Load();
        // In this joined row cPro is protein and cPro1 is proline; the record stores them as
        // cProtein and cPro, and keeps cWater at 10 because the row has no water column.
        auto joined = open(QStringLiteral("SELECT 12.5 AS cPro, 980 AS cPro1, 1 AS cIle, 2 AS cLeu, 3 AS cLys, 4 AS cMet, "
                                          "5 AS cCys, 6 AS cSAA, 7 AS cPhe, 8 AS cTyr, 9 AS cAAA, 10 AS cThr, 11 AS cTrp, "
                                          "12 AS cVal, 13 AS cArg, 14 AS cHis, 15 AS cAla, 16 AS cAsp, 17 AS cGlu, "
                                          "18 AS cGly, 19 AS cSer"));
        wheat->LoadFromJoinedDataSet(joined.get());
        QCOMPARE(wheat->cProtein(), 12.5);
        QCOMPARE(wheat->cPro(), 980.0);
        QCOMPARE(wheat->cSer(), 19.0);
        QCOMPARE(wheat->cWater(), 10.0);

        auto fats = m_db->engine()->NewObject<TFatElementManager>();
        auto fat = fats->NewFatElement();
        fat->SetFoodCode(QStringLiteral("011101"));
        fat->SetFat(1.3);
        fat->SetFA18_2(55);
        fat->Insert();
        // A second Insert stores an identical row, so two fat rows now share 011101.
        fat->Insert();
        // Only the code is set before Delete, which removes one of the two rows and leaves a count
        // of 1.
        fat->Clear();
        fat->SetFoodCode(QStringLiteral("011101"));
        fat->Delete();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM TFatElement")).toInt(), 1);
        fat->SetFoodCode(QStringLiteral("011101"));
        // Reads the remaining row's 55; Update then writes 60 back into that same row.
        fat->Load();
        QCOMPARE(fat->cFA18_2(), 55.0);
        fat->SetFA18_2(60);
        fat->Update();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT cFA18_2 FROM TFatElement")).toDouble(), 60.0);
    }

    // A composition list read in parts on its key: each part a query of its own with the list's
    // filter, in key order, to the end. Would break if a later part lost the filter, skipped or
    // repeated a row, missed a food saved between two parts, or never said the list was whole.
    void listReadInParts()
    {
        // Seven foods, 000000 to 000006, padded to six digits; even numbers are named 面 and odd
        // ones 米, so the filter matches 000000, 000002, 000004 and 000006.
        for (int i = 0; i < 7; ++i)
            m_db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name) VALUES ('%1', '%2')")
                           .arg(i, 6, 10, QLatin1Char('0'))
                           .arg(i % 2 ? QStringLiteral("米") : QStringLiteral("面")));
        auto manager = m_db->engine()->NewObject<TFoodElementManager>();
        TvxContainerObject *list = manager->FoodElements();
        // The filter is bound by parameter, and every later part must still apply it.
        list->SetFilter(TSqlCondition(QStringLiteral("cFD_name = :name"), TSqlParamList{{QStringLiteral("name"), QStringLiteral("面")}}));
        // Collects the codes the list's data set holds so far, in row order.
        const auto codes = [list] {
            QStringList held;
            for (int r = 0; r < list->DataSet()->RecordCount(); ++r)
                held << list->DataSet()->Value(r, list->DataSet()->FieldIndex(QStringLiteral("cFoodCode"))).toString();
            return held;
        };
        // The first part of 2 rows returns 0 here and leaves the list marked incomplete.
        QCOMPARE(list->OpenFirstRows(2), 0);
        QVERIFY(!list->AllRowsRead());
        QCOMPARE(codes(), (QStringList{QStringLiteral("000000"), QStringLiteral("000002")}));
        // A matching food saved between parts must show up later, because each part runs a query
        // of its own.
        m_db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name) VALUES ('000008', '面')"));
        // The second part brings 000004 and 000006.
        QCOMPARE(list->ReadMoreRows(2), 2);
        QVERIFY(!list->AllRowsRead());
        // Only 000008 is left, so 1 row comes back and the list is marked whole; a further call
        // reads 0.
        QCOMPARE(list->ReadMoreRows(2), 1);
        QVERIFY(list->AllRowsRead());
        QCOMPARE(list->ReadMoreRows(2), 0);
        QCOMPARE(codes(), (QStringList{QStringLiteral("000000"), QStringLiteral("000002"), QStringLiteral("000004"),
                                       QStringLiteral("000006"), QStringLiteral("000008")}));

        // Opened whole, the list is whole; a list shorter than its first part is whole at once.
        QCOMPARE(list->Open(), 0);
        QVERIFY(list->AllRowsRead());
        QCOMPARE(list->DataSet()->RecordCount(), 5);
        // 10 is more than the 5 matches, so the first part alone completes the list.
        QCOMPARE(list->OpenFirstRows(10), 0);
        QVERIFY(list->AllRowsRead());
        QCOMPARE(list->DataSet()->RecordCount(), 5);
    }

    // Each row gives the SQL that makes a line use a food and the message Delete must raise; the
    // messages name the recipe, menu or patient behind the line. The last row's line uses 011102,
    // so nothing blocks the delete.
    void deleteRefusedWhileUsed_data()
    {
        QTest::addColumn<QStringList>("use"); // statements that make a line of food 011101
        QTest::addColumn<QString>("refusal"); // empty: deleted
        QTest::newRow("standard recipe")
            << QStringList{QStringLiteral("INSERT INTO TRecipe (cRCode, cSpmc) VALUES ('1A00001', '番茄炒蛋')"),
                           QStringLiteral("INSERT INTO TRecipeItems (cRecipeID, cYldm) SELECT cRID, '011101' FROM TRecipe")}
            << QStringLiteral("食物已经被标准食谱“番茄炒蛋”使用，不能删除！");
        QTest::newRow("one-day menu (customised)")
            << QStringList{QStringLiteral("INSERT INTO TBriefnessMenu (cBMCode, cSpmc, cEdit_type) VALUES ('PR00001', '低盐一日', 1)"),
                           QStringLiteral("INSERT INTO TBriefnessMenuItems (cMenuID, cFoodCode) SELECT cBM_ID, '011101' FROM TBriefnessMenu")}
            << QStringLiteral("食物已经被一日食谱“低盐一日”使用，不能删除！");
        // The recall reaches its patient through cPatientID, which is how the message can name 张三.
        QTest::newRow("24-hour recall")
            << QStringList{QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000001', '张三')"),
                           QStringLiteral("INSERT INTO T24hDietaryRecall (cPatientID) SELECT cID FROM TPatientInfo"),
                           QStringLiteral("INSERT INTO T24hDietaryRecallItems (cDR_ID, cFoodCode) SELECT cDR_ID, '011101' FROM T24hDietaryRecall")}
            << QStringLiteral("食物已经被病员“张三”的24h膳食回顾使用，不能删除！");
        QTest::newRow("another food used") << QStringList{QStringLiteral("INSERT INTO TBriefnessMenuItems (cFoodCode) VALUES ('011102')")}
                                           << QString();
    }
    // Breaks when a food that lines use can be deleted: the record's next save drops its nutrients.
    void deleteRefusedWhileUsed()
    {
        QFETCH(QStringList, use);
        QFETCH(QString, refusal);
        m_db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEncal) VALUES ('011101', '小麦', 339)"));
        for (const QString &sql : use)
            m_db->exec(sql);
        auto foods = m_db->engine()->NewObject<TFoodElementManager>();
        auto food = foods->NewFoodElement();
        // Delete is given both the stored row's ID and its code.
        food->SetID(m_db->scalar(QStringLiteral("SELECT cID FROM TFoodElement")).toInt());
        food->SetFoodCode(QStringLiteral("011101"));
        QString text;
        // A refusal arrives as an InUse EDataError; when nothing is thrown, text stays empty.
        try {
            food->Delete();
        } catch (const EDataError &e) {
            QCOMPARE(e.category(), EDataError::Category::InUse);
            text = e.Message();
        }
        QCOMPARE(text, refusal);
        // A refused delete keeps the single food row; an allowed one leaves none.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM TFoodElement")).toInt(), refusal.isEmpty() ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestFoodElement)
#include "tst_uTFoodElement.moc"
