// The one-day menu editor as the dietitian waits for it, over a whole food table (8,500 foods):
//   - opening a stored menu of 40 lines from the list, the analysis page shown: from the
//     editor's making to the painted window (goal: under 50 ms), beside the anchor of the same
//     menu read by its record alone and its lines put into a plain QTableView + QStandardItemModel;
//   - adding one line: from the line's 保存 to the analysis worked out and the grid repainted (goal:
//     under 5 ms), beside the anchor of one row appended to that plain table and repainted.
// The two sides alternate over the runs; min / median / max are printed beside the goal.
//
//   bench_briefnessmenu [--usda ABBREV.txt] [--runs N]
#include "BenchSupport.h"
#include "TestFoods.h"
#include "TestSupport.h"
#include "uTBriefnessMenu.h"
#include "uTFoodElement.h"
#include "wBriefnessMenu.h"
#include "wNutrientAnalysisPanel.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString usda = argValue(args, QStringLiteral("--usda"));
    const int runs = std::max(3, argValue(args, QStringLiteral("--runs"), QStringLiteral("9")).toInt());

    TTestDatabase db;
    {
        QTemporaryDir dir;
        const QString workbook = dir.path() + QStringLiteral("/foods.xlsx");
        WriteFoodWorkbook(workbook, usda.isEmpty() ? SyntheticFoods(8500) : UsdaFoods(usda));
        db.engine()->NewObject<TFoodElementManager>()->ImportFromExcel(workbook);
    }
    TClientDataSet foods(db.connection());
    foods.SetCommandText(QStringLiteral("SELECT cFoodCode, cFD_name FROM TFoodElement ORDER BY cID"));
    foods.Open();
    const int count = foods.RecordCount();
    const QStringList meals = {QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐"), QStringLiteral("加餐")};

    // A stored menu of 40 lines, ten a meal.
    auto manager = db.engine()->NewObject<TBriefnessMenuManager>();
    {
        auto menu = manager->NewBriefnessMenu();
        menu->SetBMCode(manager->GetNewMenuCode(bmkGeneral));
        menu->SetSpmc(QStringLiteral("四餐一日"));
        for (int i = 0; i < 40; ++i) {
            TBriefnessMenuItem *line = menu->GetItem(menu->AddItem());
            const int r = i * 211 % count;
            line->SetCb(meals[i / 10]);
            line->SetCpmc(QStringLiteral("菜品%1").arg(i));
            line->SetFoodCode(foods.Value(r, 0).toString());
            line->SetFoodName(foods.Value(r, 1).toString());
            line->SetSwzl(50 + i % 5 * 20);
            line->SetSwdj(8);
            line->SetYljgqz(line->cSwzl());
            line->SetSwzj(line->cSwzl() / 1000 * 8);
        }
        menu->Insert();
    }
    manager->List()->OpenGeneral();

    QTableView view;
    QStandardItemModel model;
    view.setModel(&model);
    view.resize(1100, 500);
    view.show();
    QTest::qWaitForWindowExposed(&view);

    const TLoadSpan load;
    TStats opening{{}, 2}, anchorOpening{{}, 2};
    for (int i = 0; i < runs; ++i) {
        opening.add(timed([&] {
            TfmBriefnessMenu editor(nullptr, manager.get(), TEditorCallback(), 1);
            editor.resize(1100, 760);
            editor.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
            editor.show();
            editor.repaint();
        }));
        anchorOpening.add(timed([&] {
            auto menu = manager->NewBriefnessMenu();
            menu->SetID(1);
            menu->Load();
            model.clear();
            for (int l = 0; l < menu->GetItemCount(); ++l) {
                const TBriefnessMenuItem *line = menu->GetItem(l);
                model.appendRow({new QStandardItem(line->cCb()), new QStandardItem(line->cCpmc()),
                                 new QStandardItem(line->cFoodCode()), new QStandardItem(line->cFoodName()),
                                 new QStandardItem(QString::number(line->cSwzl()))});
            }
            view.viewport()->repaint();
        }));
    }

    TfmBriefnessMenu editor(nullptr, manager.get(), TEditorCallback(), 1);
    editor.resize(1100, 760);
    editor.show();
    QTest::qWaitForWindowExposed(&editor);
    auto *grid = editor.findChild<TvxStringGrid *>(QStringLiteral("grdODetail"));
    auto *panel = editor.findChild<TNutrientAnalysisPanel *>();
    auto *cb = editor.findChild<QComboBox *>(QStringLiteral("cmbCb"));
    TStats addition{{}, 3}, anchorAddition{{}, 3};
    for (int i = 0; i < runs; ++i) {
        const int r = (500 + i * 53) % count;
        cb->setCurrentIndex(cb->findText(meals[i % 4]));
        editor.findChild<QLineEdit *>(QStringLiteral("edtFoodCode"))->setText(foods.Value(r, 0).toString());
        editor.findChild<QLineEdit *>(QStringLiteral("edtFoodName"))->setText(foods.Value(r, 1).toString());
        editor.findChild<TvxCurEdit *>(QStringLiteral("edtSwzl"))->SetAsFloat(80);
        editor.findChild<TvxCurEdit *>(QStringLiteral("edtSwdj"))->SetAsFloat(6);
        addition.add(timed([&] {
            editor.btnDetailSaveClick();
            grid->viewport()->repaint();
            panel->repaint();
        }));
        anchorAddition.add(timed([&] {
            model.appendRow({new QStandardItem(meals[i % 4]), new QStandardItem(foods.Value(r, 0).toString()),
                             new QStandardItem(foods.Value(r, 1).toString()), new QStandardItem(QStringLiteral("80"))});
            view.viewport()->repaint();
        }));
        grid->SetCurrentCell(3, 41); // the line just added goes again, untimed
        editor.btnDetailDeleteClick();
    }

    std::printf("engine: %s, %d foods\n", qPrintable(TTestDatabase::engineName()), count);
    std::printf("one-day menu, a stored 40-line menu opened with its analysis shown: %s (goal < 50 ms)\n", qPrintable(opening.text()));
    std::printf("opening anchor, the menu's record read and its lines into QStandardItemModel + QTableView: %s\n",
                qPrintable(anchorOpening.text()));
    std::printf("one-day menu, a line added, the analysis worked out and the grid repainted (the analysis page lies behind its tab): %s (goal < 5 ms)\n", qPrintable(addition.text()));
    std::printf("adding anchor, one row appended to QStandardItemModel + QTableView and repainted: %s\n",
                qPrintable(anchorAddition.text()));
    std::printf("%s\n", qPrintable(load.text()));
    return 0;
}
