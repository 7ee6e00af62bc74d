/*
 * Sets up the nutrient-table form. A fixed column list and the form's names and messages go to the
 * generic composition form, and the overrides below tie that form to the food-element manager.
 * Each override casts the form's list manager to that type and does nothing, or returns nullptr or
 * 0, when the cast fails. Rows are checked and then deleted by the hidden ID column, which is read
 * back from the grid for the given row.
 */
#include "wFoodElementManager.h"

#include "uTFoodElement.h"
#include "uTSession.h"
#include "wTvxStringGrid.h"

namespace {

QStringList nutrientColumns()
{
    // Each entry is caption=column,width. The "@cID" key given here is the one Deletable and
    // DeleteFood look the grid up by, so the two must change together.
    return {QStringLiteral("食物编码=cFoodCode,80"),     QStringLiteral("食物名称=cFD_name,150"),
            QStringLiteral("可食部(%)=#cEdible,60"),     QStringLiteral("水(克)=#cWater,50"),
            QStringLiteral("能量(kcal)=#cEncal,70"),     QStringLiteral("能量(MJ)=#cEnJ,60"),
            QStringLiteral("蛋白质(克)=#cPro,68"),       QStringLiteral("脂肪(克)=#cFat,52"),
            QStringLiteral("碳水化合物(克)=#cCHO,88"),   QStringLiteral("膳食纤维(克)=#cDf,80"),
            QStringLiteral("胆固醇(mg)=#cCh,65"),        QStringLiteral("灰分(g)=#cAsh,50"),
            QStringLiteral("维生素A(μgRE)=#cVA,90"),     QStringLiteral("胡萝卜素(μg)=#cTca,85"),
            QStringLiteral("视黄醇(μg)=#cRe,73"),        QStringLiteral("维生素B1(mg)=#cVB1,80"),
            QStringLiteral("维生素B2(mg)=#cVB2,80"),     QStringLiteral("维生素B6(mg)=#cVB6,80"),
            // The table holds vitamin B12 in micrograms.
            QStringLiteral("维生素B12(μg)=#cVB12,90"),   QStringLiteral("叶酸(μg)=#cFA,70"),
            QStringLiteral("烟酸(mg)=#cNn,60"),          QStringLiteral("维生素C(mg)=#cVC,75"),
            QStringLiteral("维生素E(mgα-TE)=#cVE,105"),  QStringLiteral("α-生育酚(mg)=#cAVE,90"),
            QStringLiteral("钙(mg)=#cCa,50"),            QStringLiteral("磷(mg)=#cP,50"),
            QStringLiteral("钾(mg)=#cK,50"),             QStringLiteral("钠(mg)=#cNa,50"),
            QStringLiteral("镁(mg)=#cMg,50"),            QStringLiteral("铁(mg)=#cFe,50"),
            QStringLiteral("锌(mg)=#cZn,50"),            QStringLiteral("硒(μg)=#cSe,50"),
            QStringLiteral("铜(mg)=#cCu,50"),            QStringLiteral("锰(mg)=#cMn,50"),
            QStringLiteral("碘(μg)=#cI,50"),             QStringLiteral("备注=cRemark,80"),
            QStringLiteral("是优质蛋白=cProSource,80"), QStringLiteral("ID=@cID,50")};
}

} // namespace

TfmFoodElementManager::TfmFoodElementManager(QWidget *owner)
    : TfmCompositionManager(owner, {QStringLiteral("TfmFoodElementManager"), QStringLiteral("食物成分表-营养素"),
                                    QStringLiteral("GrdFoodElementManager"), QStringLiteral("###0.########"),
                                    smFoodElement, QStringLiteral("营养素信息"), QStringLiteral("导入营养素信息"),
                                    QStringLiteral("删除选定的营养素信息"),
                                    QStringLiteral("食物成分表-营养素数据导入完毕！共读入"), nutrientColumns()})
{
    // It runs after the base is built, so any virtual call it makes reaches this class's
    // overrides.
    FormCreate();
}

TFoodElementManager *TfmFoodElementManager::FoodElementManager() const
{
    // This is nullptr when the list manager is missing or of another type.
    return dynamic_cast<TFoodElementManager *>(ListManager());
}

TvxContainerObject *TfmFoodElementManager::List() const
{
    TFoodElementManager *manager = FoodElementManager();
    return manager ? manager->FoodElements() : nullptr;
}

int TfmFoodElementManager::Import(const QString &fileName, const TImportProgress &progress)
{
    TFoodElementManager *manager = FoodElementManager();
    // It returns the manager's result, or 0 when there is no manager.
    return manager ? manager->ImportFromExcel(fileName, progress) : 0;
}

bool TfmFoodElementManager::Deletable(int row) const
{
    bool ok = false;
    // The cell is trimmed and parsed, and the row counts only when it parses and is positive: " 12
    // " passes, while "" and "-3" fail. toInt sets ok before the && reads it, because the left
    // side is evaluated first.
    return Grid()->GetCellByKey(QStringLiteral("@cID"), row).trimmed().toInt(&ok) > 0 && ok;
}

void TfmFoodElementManager::DeleteFood(const QString &code, int row)
{
    TFoodElementManager *manager = FoodElementManager();
    if (!manager)
        return;
    // A fresh record gets only the row's ID and the food code before Delete is called on it. The
    // ID is parsed here without the check Deletable makes, so an unparsable cell gives 0.
    auto food = manager->NewFoodElement();
    food->SetID(Grid()->GetCellByKey(QStringLiteral("@cID"), row).trimmed().toInt());
    food->SetFoodCode(code);
    food->Delete();
}
