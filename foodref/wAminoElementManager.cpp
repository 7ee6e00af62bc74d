/*
 * Builds the amino-acid composition form, a TfmCompositionFamilyManager over TAminoElementManager,
 * entirely from data. It supplies the form's names, caption and number format, the rights module
 * smAminoElement, the messages and the grid columns. The shared base does the querying, deleting
 * and importing.
 */
#include "wAminoElementManager.h"

#include "uTSession.h"

namespace {

// The amino-acid grid's column specs, handed to SetColumnSpecs in the order shown. SetupGrid gives
// the grid one more column than this list holds: 25 specs make 26 columns.
QStringList aminoColumns()
{
    return {QStringLiteral("食物编码=cFoodCode,80"),     QStringLiteral("食物名称=cFD_name,150"),
            QStringLiteral("水(g)=#cWater,50"),          QStringLiteral("蛋白质(g)=#cProtein,65"),
            QStringLiteral("异亮氨酸(mg)=#cIle,80"),     QStringLiteral("亮氨酸(mg)=#cLeu,65"),
            QStringLiteral("赖氨酸(mg)=#cLys,65"),       QStringLiteral("蛋氨酸(mg)=#cMet,65"),
            QStringLiteral("半胱氨酸(mg)=#cCys,80"),     QStringLiteral("含硫氨基酸(mg)=#cSAA,90"),
            QStringLiteral("苯丙氨酸(mg)=#cPhe,80"),     QStringLiteral("酪氨酸(mg)=#cTyr,65"),
            QStringLiteral("芳香族氨基酸(mg)=#cAAA,100"), QStringLiteral("苏氨酸(mg)=#cThr,65"),
            QStringLiteral("色氨酸(mg)=#cTrp,65"),       QStringLiteral("缬氨酸(mg)=#cVal,65"),
            QStringLiteral("精氨酸(mg)=#cArg,65"),       QStringLiteral("组氨酸(mg)=#cHis,65"),
            QStringLiteral("丙氨酸(mg)=#cAla,65"),       QStringLiteral("天冬氨酸(mg)=#cAsp,80"),
            QStringLiteral("谷氨酸(mg)=#cGlu,65"),       QStringLiteral("甘氨酸(mg)=#cGly,65"),
            QStringLiteral("脯氨酸(mg)=#cPro,65"),       QStringLiteral("丝氨酸(mg)=#cSer,65"),
            QStringLiteral("备注=cRemark,100")};
}

} // namespace

// The braced list fills TSpec in its field order: className, caption, gridName, numberFormat,
// module, entity, importHint, deleteHint, importDone, columns. Reordering the strings would put a
// text in the wrong role without any compile error.
TfmAminoElementManager::TfmAminoElementManager(QWidget *owner)
    : TfmCompositionFamilyManager(owner, {QStringLiteral("TfmAminoElementManager"), QStringLiteral("食物成分表-氨基酸"),
                                          QStringLiteral("GrdAminoElementManager"), QStringLiteral("###0.0#######"),
                                          smAminoElement, QStringLiteral("氨基酸信息"), QStringLiteral("导入食物成分表-氨基酸"),
                                          QStringLiteral("删除食物成分表-氨基酸"),
                                          QStringLiteral("食物成分表-氨基酸数据导入完毕！共读入"), aminoColumns()})
{
    // Called from the most derived constructor. Any virtual member that FormCreate reaches then
    // resolves to the family template's overrides (List, Import, DeleteFood), which a call from a
    // base constructor would not do.
    FormCreate();
}
