// The food picker and the recipe editor as the dietitian waits for them:
//   - the picker's first showing, from its making to its grid painted by the event loop (goal:
//     at most the anchor), beside the anchor of the picker's columns of the food table read by a
//     QSqlQuery into a QStandardItemModel shown in a QTableView, painted the same way;
//   - the picker's filter: from a real keystroke in the name box (a letter typed, or Backspace)
//     to the grid repainted by the event loop (goal: under 30 ms), beside the anchor of putting
//     the same filtered rows into a plain QTableView + QStandardItemModel;
//   each at 1,000, 8,463 and 50,000 foods (--sizes);
//   - the recipe editor over the 8,463 foods: adding a line to a 20-line recipe, from the
//     line's 保存 to every value of the analysis panel updated (goal: under 5 ms), beside the
//     anchor of the recipe's per-serving totals read in one query; the painting of the panel's
//     visible page that follows is printed on its own line.
// The two sides alternate over the runs; min / median / max are printed beside the goal.
//
//   bench_wRecipe [--usda ABBREV.txt] [--sizes 1000,8463,50000] [--runs N] [--term TEXT]
//
// Without --usda the foods are made up; with it they are the USDA Standard Reference abbreviated
// table, its first foods for a smaller size and repeated under new codes for a larger one. The
// picker's name box gets TEXT one keystroke at a time ("RICE" for the USDA table, "食物12"
// otherwise), then as many Backspaces.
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
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

//! The food table of the size: the USDA foods (the first ones, or all repeated under new codes),
//! or made-up foods.
QList<QVariantList> foodsOfSize(const QList<QVariantList> &usda, int size)
{
    if (usda.isEmpty())
        return SyntheticFoods(size);
    const int code = int(FoodWorkbookColumns().indexOf(QStringLiteral("cFoodCode")));
    QList<QVariantList> foods;
    for (int i = 0; i < size; ++i) {
        QVariantList row = usda[i % usda.size()];
        if (i >= usda.size())
            row[code] = QStringLiteral("%1").arg(900000 + i);
        foods << row;
    }
    return foods;
}

void importFoods(TTestDatabase &db, const QList<QVariantList> &foods)
{
    QTemporaryDir dir;
    const QString workbook = dir.path() + QStringLiteral("/foods.xlsx");
    WriteFoodWorkbook(workbook, foods);
    db.engine()->NewObject<TFoodElementManager>()->ImportFromExcel(workbook);
}

void pickerRun(const QList<QVariantList> &usda, int size, int runs, const QString &term)
{
    TTestDatabase db;
    importFoods(db, foodsOfSize(usda, size));
    const QString everyFood = QStringLiteral("SELECT * FROM TFoodElement ORDER BY cID");
    // The anchor reads the columns the picker shows.
    QStringList shownFields;
    {
        TfmSelectFood p;
        const TvxStringGrid *g = p.findChild<TvxStringGrid *>(QStringLiteral("GrdSelectBaseItem"));
        for (int c = 1; c < g->ColCount(); ++c)
            if (!g->GetColumnKey(c).isEmpty())
                shownFields << g->GetColumnKey(c);
    }
    const QString shownColumns =
        QStringLiteral("SELECT %1 FROM TFoodElement ORDER BY cID").arg(shownFields.join(QStringLiteral(", ")));

    // ---- the first showing, beside a QSqlQuery into a QStandardItemModel in a QTableView
    const TLoadSpan load;
    TStats firstShow{{}, 1}, anchorShow{{}, 1};
    int shownFoods = 0;
    for (int i = 0; i < runs; ++i) {
        const auto picker = [&] {
            firstShow.add(timed([&] {
                TfmSelectFood p;
                p.resize(1200, 700);
                p.show();
                QApplication::processEvents();
                shownFoods = p.findChild<TvxStringGrid *>(QStringLiteral("GrdSelectBaseItem"))->Model()->rowCount();
            }));
        };
        const auto anchor = [&] {
            anchorShow.add(timed([&] {
                QTableView view;
                QStandardItemModel model;
                QSqlQuery q(db.connection()->Database());
                q.setForwardOnly(true);
                q.exec(shownColumns);
                const int columns = q.record().count();
                model.setColumnCount(columns);
                while (q.next()) {
                    QList<QStandardItem *> items;
                    items.reserve(columns);
                    for (int c = 0; c < columns; ++c)
                        items << new QStandardItem(q.value(c).toString());
                    model.appendRow(items);
                }
                view.setModel(&model);
                view.resize(1200, 700);
                view.show();
                QApplication::processEvents();
            }));
        };
        Alternate(i, picker, anchor);
    }

    // ---- the filter, keystroke by keystroke
    TfmSelectFood picker;
    picker.resize(1200, 700);
    picker.show();
    (void)QTest::qWaitForWindowExposed(&picker);
    auto *grid = picker.findChild<TvxStringGrid *>(QStringLiteral("GrdSelectBaseItem"));
    auto *name = picker.findChild<QLineEdit *>(QStringLiteral("edtName"));
    name->setFocus();
    TClientDataSet rows(db.connection());
    rows.SetCommandText(everyFood);
    rows.Open();
    const int nameField = rows.FieldIndex(QStringLiteral("cFD_name"));
    QStringList keys;
    for (int c = 1; c < grid->ColCount(); ++c)
        keys << grid->GetColumnKey(c);
    QTableView view;
    QStandardItemModel model;
    view.setModel(&model);
    view.resize(1200, 700);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    TStats keystroke{{}, 2}, anchorKeystroke{{}, 2};
    TPaintCounter gridPaints(grid->viewport());
    int found = 0;
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2 * term.size(); ++k) {
            const bool typing = k < term.size();
            keystroke.add(timed([&] {
                if (typing)
                    typeCharacter(name, term.at(k));
                else
                    QTest::keyClick(name, Qt::Key_Backspace);
                QApplication::processEvents();
            }));
            const QString typed = name->text();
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
                QApplication::processEvents();
            }));
        }
    }
    std::printf("%d foods (%s): picker, first showing to its grid painted (%d foods listed): %s (goal: at most the anchor)\n", size,
                qPrintable(TTestDatabase::engineName()), shownFoods, qPrintable(firstShow.text()));
    std::printf("%d foods: picker anchor, QSqlQuery into QStandardItemModel + QTableView painted: %s\n", size,
                qPrintable(anchorShow.text()));
    std::printf("%d foods: picker, keystroke to the repainted grid (\"%s\" typed and taken back): %s (goal < 30 ms)\n", size,
                qPrintable(term), qPrintable(keystroke.text()));
    std::printf("%d foods: picker anchor, the same rows into QStandardItemModel + QTableView: %s\n", size,
                qPrintable(anchorKeystroke.text()));
    std::printf("%d foods: picker, grid paints: %d in %d keystrokes\n", size, gridPaints.paints, int(keystroke.ms.size()));
    std::printf("%d foods: picker, %s\n", size, qPrintable(load.text()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString usdaFile = argValue(args, QStringLiteral("--usda"));
    const int runs = std::max(3, argValue(args, QStringLiteral("--runs"), QStringLiteral("9")).toInt());
    const QString term = argValue(args, QStringLiteral("--term"), usdaFile.isEmpty() ? QStringLiteral("食物12") : QStringLiteral("RICE"));
    const QList<QVariantList> usda = usdaFile.isEmpty() ? QList<QVariantList>() : UsdaFoods(usdaFile);
    for (const QString &size : argValue(args, QStringLiteral("--sizes"), QStringLiteral("1000,8463,50000")).split(QLatin1Char(',')))
        pickerRun(usda, size.toInt(), runs, term);

    TTestDatabase db;
    importFoods(db, foodsOfSize(usda, 8463));
    TClientDataSet rows(db.connection());
    rows.SetCommandText(QStringLiteral("SELECT * FROM TFoodElement ORDER BY cID"));
    rows.Open();
    const int codeField = rows.FieldIndex(QStringLiteral("cFoodCode"));
    const int nameField = rows.FieldIndex(QStringLiteral("cFD_name"));

    // ---- the recipe editor: one more line on a 20-line recipe
    auto manager = db.engine()->NewObject<TRecipeManager>();
    TfmRecipe editor(nullptr, manager.get(), TEditorCallback(), -1);
    editor.resize(1280, 820);
    editor.show();
    (void)QTest::qWaitForWindowExposed(&editor);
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
    const TLoadSpan load;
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
    std::printf("recipe editor, a line added to 20 and every value of the analysis panel updated: %s (goal < 5 ms)\n",
                qPrintable(addition.text()));
    std::printf("recipe editor, then the panel's visible page painted (offscreen raster): %s\n", qPrintable(painted.text()));
    std::printf("recipe anchor, the per-serving totals in one query: %s\n", qPrintable(anchorTotals.text()));
    std::printf("recipe editor, %s\n", qPrintable(load.text()));
    return 0;
}
