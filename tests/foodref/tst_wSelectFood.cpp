// The food picker: the code, name and pinyin filters, the category click, what OK and Cancel
// give the caller, and a picker kept open across an import showing the imported foods.
#include "FormFixture.h"
#include "RealMessageBoxes.h"
#include "uTFoodElement.h"
#include "wSelectFood.h"
#include "wTvxStringGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

class tst_wSelectFood : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { fx.reset(); }
    void filters_data();
    void filters();
    void categoryClick();
    void okAndCancel();
    void shownAgainAfterImport();

private:
    QStringList shownCodes(TfmSelectFood &picker);
    std::unique_ptr<TFormFixture> fx;
};

void tst_wSelectFood::init()
{
    fx = std::make_unique<TFormFixture>();
    fx->db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible, cWater, cEncal) VALUES "
                                "('011201', '稻米', 100, 13.3, 346), ('012001', '小米', 100, 11.6, 361), "
                                "('021101', '玉米面', 100, 12.1, 0), ('192001', '豆油', 100, 0.1, 899)"));
}

QStringList tst_wSelectFood::shownCodes(TfmSelectFood &picker)
{
    auto *grid = picker.findChild<TvxStringGrid *>(QStringLiteral("GrdSelectBaseItem"));
    QStringList codes;
    for (int r = 1; r < grid->RowCount() - 1; ++r) // the last row holds the column keys
        if (!grid->Cells(1, r).trimmed().isEmpty())
            codes << grid->Cells(1, r).trimmed();
    return codes;
}

void tst_wSelectFood::filters_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("both empty: every food") << "" << "" << QStringList{"011201", "012001", "021101", "192001"};
    QTest::newRow("code is a prefix") << "0" << "" << QStringList{"011201", "012001", "021101"};
    QTest::newRow("code does not match inside") << "1201" << "" << QStringList{};
    QTest::newRow("name anywhere") << "" << "米" << QStringList{"011201", "012001", "021101"};
    QTest::newRow("lower-case pinyin initials") << "" << "xm" << QStringList{"012001"};
    QTest::newRow("initials inside the name's") << "" << "MM" << QStringList{"021101"};
    QTest::newRow("both must hold") << "01" << "米" << QStringList{"011201", "012001"};
}

void tst_wSelectFood::filters()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QStringList, shown);
    TfmSelectFood picker;
    picker.findChild<QLineEdit *>(QStringLiteral("edtCode"))->setText(code);
    picker.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(name);
    QCOMPARE(shownCodes(picker), shown);
}

void tst_wSelectFood::categoryClick()
{
    TfmSelectFood picker;
    auto *edtCode = picker.findChild<QLineEdit *>(QStringLiteral("edtCode"));
    QTreeWidgetItem category({QStringLiteral("01 谷类及制品")});
    picker.tvCategoryClick(&category);
    QCOMPARE(edtCode->text(), QStringLiteral("01"));
    QCOMPARE(shownCodes(picker), (QStringList{"011201", "012001"}));
    QTreeWidgetItem root({QStringLiteral("食物")});
    picker.tvCategoryClick(&root);
    QVERIFY(edtCode->text().isEmpty());
    QCOMPARE(shownCodes(picker).size(), 4);
}

// Would break if OK read the wrong columns, a blank (zero) energy cell did not give 0, OK on an
// empty row closed the picker, or Cancel left the caller a food.
void tst_wSelectFood::okAndCancel()
{
    TfmSelectFood picker;
    ShownByTheTest(&picker);
    TFoodElement food;
    picker.SetFoodElement(&food);
    auto *grid = picker.findChild<TvxStringGrid *>(QStringLiteral("GrdSelectBaseItem"));
    picker.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("玉米"));
    grid->SetCurrentCell(1, 1);
    picker.open();
    picker.btnOKClick();
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(food.cFoodCode(), QStringLiteral("021101"));
    QCOMPARE(food.cFD_name(), QStringLiteral("玉米面"));
    QCOMPARE(food.cWater(), 12.1);
    QCOMPARE(food.cEncal(), 0.0);

    picker.open();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    activate(&picker);
    grid->SetCurrentCell(1, 3); // an empty row
    {
        // Refused, the picker stays open with the focus in the list, where the next keys choose.
        TRealMessageBoxes boxes;
        QCOMPARE(enterAnsweringBox(picker.findChild<QPushButton *>(QStringLiteral("btnOK"))), QStringLiteral("请选择物料信息。"));
    }
    QVERIFY(picker.isVisible());
    QCOMPARE(QApplication::focusWidget(), grid);
    picker.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    QVERIFY(!picker.isVisible());
    QVERIFY(food.cFoodCode().isEmpty());
}

// The picker lives for the whole run: shown again after an import it lists the imported foods
// and no longer the ones the import replaced.
void tst_wSelectFood::shownAgainAfterImport()
{
    TfmSelectFood picker;
    QVERIFY(shownCodes(picker).contains(QStringLiteral("192001")));
    auto manager = fx->db->engine()->NewObject<TFoodElementManager>();
    QVERIFY(manager->ImportFromExcel(QFINDTESTDATA("data/fixture.xls")) > 0);
    const QString imported = fx->db->scalar(QStringLiteral("SELECT MIN(cFoodCode) FROM TFoodElement")).toString();
    QVERIFY(!imported.isEmpty());
    picker.show();
    const QStringList codes = shownCodes(picker);
    QVERIFY(codes.contains(imported));
    QVERIFY(!codes.contains(QStringLiteral("192001")));
    picker.hide();
}

QTEST_MAIN(tst_wSelectFood)
#include "tst_wSelectFood.moc"
