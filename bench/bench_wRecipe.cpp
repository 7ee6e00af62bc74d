// The food picker and the recipe editor as the dietitian waits for them, over a whole food table
// (8,500 foods):
//   - the picker's filter: from a keystroke in the name box to the repainted grid (goal: under
//     20 ms), beside the anchor of putting the same filtered rows into a plain QTableView +
//     QStandardItemModel;
//   - the recipe editor: adding a line to a 20-line recipe, from the line's 保存 to every value
//     of the analysis panel updated (goal: under 5 ms), beside the anchor of the recipe's
//     per-serving totals read in one query; the painting of the panel's visible page that
//     follows is printed on its own line.
// The two sides alternate over the runs; min / median / max are printed beside the goal.
//
//   bench_wRecipe [--usda ABBREV.txt] [--runs N] [--term TEXT]
//
// Without --usda the foods are made up; with it they are the USDA Standard Reference abbreviated
// table. The picker's name box gets TEXT one keystroke at a time ("RICE" for the USDA table,
// "食物12" otherwise).
#include "BenchSupport.h"
#include "TestFoods.h"
#include "TestSupport.h"
#include "uTFoodElement.h"
#include "uTRecipe.h"
#include "wNutrientAnalysisPanel.h"
#include "wRecipe.h"
#include "wSelectFood.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString usda = argValue(args, QStringLiteral("--usda"));
    const int runs = std::max(3, argValue(args, QStringLiteral("--runs"), QStringLiteral("9")).toInt());
    const QString term = argValue(args, QStringLiteral("--term"), usda.isEmpty() ? QStringLiteral("食物12") : QStringLiteral("RICE"));

    TTestDatabase db;
    {
        QTemporaryDir dir;
        const QString workbook = dir.path() + QStringLiteral("/foods.xlsx");
        WriteFoodWorkbook(workbook, usda.isEmpty() ? SyntheticFoods(8500) : UsdaFoods(usda));
        db.engine()->NewObject<TFoodElementManager>()->ImportFromExcel(workbook);
    }

    // ---- the picker's filter, keystroke by keystroke
    TfmSelectFood picker;
    picker.resize(1200, 700);
    picker.show();
    QTest::qWaitForWindowExposed(&picker);
    auto *grid = picker.findChild<TvxStringGrid *>(QStringLiteral("GrdSelectBaseItem"));
    auto *name = picker.findChild<QLineEdit *>(QStringLiteral("edtName"));
    TClientDataSet rows(db.connection());
    rows.SetCommandText(QStringLiteral("SELECT * FROM TFoodElement ORDER BY cID"));
    rows.Open();
    const int codeField = rows.FieldIndex(QStringLiteral("cFoodCode"));
    const int nameField = rows.FieldIndex(QStringLiteral("cFD_name"));
    QStringList keys;
    for (int c = 1; c < grid->ColCount(); ++c)
        keys << grid->GetColumnKey(c);
    QTableView view;
    QStandardItemModel model;
    view.setModel(&model);
    view.resize(1200, 700);
    view.show();
    QTest::qWaitForWindowExposed(&view);
    TStats keystroke{{}, 2}, anchorKeystroke{{}, 2};
    int found = 0;
    for (int i = 0; i < runs; ++i) {
        name->clear();
        for (int k = 1; k <= term.size(); ++k) {
            const QString typed = term.left(k);
            keystroke.add(timed([&] {
                name->setText(typed);
                grid->viewport()->repaint();
            }));
            found = 0;
            anchorKeystroke.add(timed([&] {
                model.clear();
                model.setColumnCount(int(keys.size()));
                const QString upper = typed.toUpper();
                for (int r = 0; r < rows.RecordCount(); ++r) {
                    if (!TfmSelectFood::MatchText(rows.Value(r, nameField).toString()).contains(upper))
                        continue;
                    QList<QStandardItem *> items;
                    for (const QString &key : keys)
                        items << new QStandardItem(rows.Value(r, rows.FieldIndex(FieldNameOfKey(key))).toString());
                    model.appendRow(items);
                    ++found;
                }
                view.viewport()->repaint();
            }));
        }
    }
    picker.hide();

    // ---- the recipe editor: one more line on a 20-line recipe
    auto manager = db.engine()->NewObject<TRecipeManager>();
    TfmRecipe editor(nullptr, manager.get(), TEditorCallback(), -1);
    editor.resize(1280, 820);
    editor.show();
    QTest::qWaitForWindowExposed(&editor);
    auto field = [&](const char *n) { return editor.findChild<QLineEdit *>(QString::fromLatin1(n)); };
    auto number = [&](const char *n) { return editor.findChild<TvxCurEdit *>(QString::fromLatin1(n)); };
    auto addLine = [&](int r) {
        field("edtYldm")->setText(rows.Value(r, codeField).toString());
        field("edtYlmc")->setText(rows.Value(r, nameField).toString());
        number("edtYlzl")->SetAsFloat(0.05 + r % 7 * 0.01);
        number("edtYldj")->SetAsFloat(6);
        editor.btnDetailSaveClick();
    };
    number("edtJgfs")->SetAsFloat(4);
    for (int r = 0; r < 20; ++r)
        addLine(r * 37 % rows.RecordCount());
    QString message;
    editor.SaveRecord(message);
    auto *detail = editor.findChild<TvxStringGrid *>(QStringLiteral("grdODetail"));
    auto *panel = editor.findChild<TNutrientAnalysisPanel *>();
    TStats addition{{}, 2}, painted{{}, 2}, anchorTotals{{}, 2};
    for (int i = 0; i < runs; ++i) {
        const int food = (500 + i * 53) % rows.RecordCount();
        addition.add(timed([&] { addLine(food); }));
        painted.add(timed([&] { panel->repaint(); }));
        detail->SetCurrentCell(2, 21); // the line just added goes again, untimed
        editor.btnDetailDeleteClick();
        anchorTotals.add(timed([&] { editor.Recipe()->OpenNutrientTotals(); }));
    }

    std::printf("engine: %s, %d foods\n", qPrintable(TTestDatabase::engineName()), rows.RecordCount());
    std::printf("picker, keystroke to painted grid (\"%s\", %d found at the end): %s (goal < 20 ms)\n", qPrintable(term), found,
                qPrintable(keystroke.text()));
    std::printf("picker anchor, the same rows into QStandardItemModel + QTableView: %s\n", qPrintable(anchorKeystroke.text()));
    std::printf("recipe editor, a line added to 20 and every value of the analysis panel updated: %s (goal < 5 ms)\n",
                qPrintable(addition.text()));
    std::printf("recipe editor, then the panel's visible page painted (offscreen raster): %s\n", qPrintable(painted.text()));
    std::printf("recipe anchor, the per-serving totals in one query: %s\n", qPrintable(anchorTotals.text()));
    return 0;
}
