/*
 * Builds the column list of the fatty-acid grid and passes it, with the form's names, titles,
 * number format, rights module and messages, to the generic composition-family form, which does
 * the listing, import and deletion. The columns are read from the fatty-acid table's own layout at
 * run time, so a float column added to the table appears in the grid with no change here.
 */
#include "wFatElementManager.h"

#include "uTSession.h"

namespace {

//! The table's columns in order, each captioned with its own name and "(%)", but for the totals
//! in grams and the named fatty acids.
QStringList fatColumns()
{
    // Captions and widths for the columns that the default rule would caption wrongly; the hash is
    // built once, on the first call.
    static const QHash<QString, QPair<QString, int>> named = {
        {QStringLiteral("cFat"), {QStringLiteral("脂肪(%)"), 55}},
        {QStringLiteral("cTot_FA"), {QStringLiteral("脂肪酸总量(克)"), 90}},
        {QStringLiteral("cSFA"), {QStringLiteral("饱和脂肪酸(克)"), 90}},
        {QStringLiteral("cMUFA"), {QStringLiteral("单不饱和脂肪酸(克)"), 115}},
        {QStringLiteral("cPUFA"), {QStringLiteral("多不饱和脂肪酸(克)"), 115}},
        {QStringLiteral("cUn_k"), {QStringLiteral("未知部分(Un_k)(克)"), 115}},
        {QStringLiteral("cFA_sat"), {QStringLiteral("饱和脂肪酸(cFA_sat)(%)"), 120}},
        {QStringLiteral("cFA17_0"), {QStringLiteral("cFA17_0(%)"), 68}},
        {QStringLiteral("cFA16_0"), {QStringLiteral("棕榈酸(%)"), 65}},
        {QStringLiteral("cFA18_0"), {QStringLiteral("硬脂酸(%)"), 65}},
        {QStringLiteral("cFA_mono"), {QStringLiteral("单不饱和脂肪酸(%)"), 110}},
        {QStringLiteral("cFA16_1"), {QStringLiteral("棕榈油酸(%)"), 70}},
        {QStringLiteral("cFA18_1"), {QStringLiteral("油酸(%)"), 65}},
        {QStringLiteral("cFA_poly"), {QStringLiteral("多不饱和脂肪酸(%)"), 110}},
        {QStringLiteral("cFA18_2"), {QStringLiteral("亚油酸(%)"), 65}},
        {QStringLiteral("cFA18_3"), {QStringLiteral("亚麻酸(%)"), 65}},
        {QStringLiteral("cFA20_4"), {QStringLiteral("花生四烯酸(%)"), 90}},
        {QStringLiteral("cFA20_5"), {QStringLiteral("二十碳五烯酸(EPA)(%)"), 120}},
        {QStringLiteral("cFA22_6"), {QStringLiteral("二十二碳六烯酸(DHA)(%)"), 120}},
        {QStringLiteral("cFA_Un"), {QStringLiteral("未知部分(FA_Un)(%)"), 110}},
    };
    QStringList columns{QStringLiteral("食物编码=cFoodCode,80"), QStringLiteral("食物名称=cFD_name,150")};
    // Columns keep the table's order and non-float ones are skipped; the code, name and remark
    // columns are added by hand around the loop.
    for (const TTdbColumn &column : uTFatElement::Table().Columns()) {
        if (column.kind != TTdbKind::Float)
            continue;
        const QString &name = column.name;
        // A name missing from the hash gets its own name plus "(%)" at width 65. The first arg
        // fills %1 and %2 and the second fills %3, so cFat becomes "脂肪(%)=#cFat,55".
        const auto caption = named.value(name, {name + QStringLiteral("(%)"), 65});
        columns << QStringLiteral("%1=#%2,%3").arg(caption.first, name).arg(caption.second);
    }
    columns << QStringLiteral("备注=cRemark,80");
    return columns;
}

} // namespace

TfmFatElementManager::TfmFatElementManager(QWidget *owner)
    : TfmCompositionFamilyManager(owner, {QStringLiteral("TfmFatElementManager"), QStringLiteral("食物成分表-脂肪酸"),
                                          QStringLiteral("GrdFatElementManager"), QStringLiteral("###0.0#######"),
                                          smFatElement, QStringLiteral("脂肪酸信息"), QStringLiteral("导入食物成分表-脂肪酸信息"),
                                          QStringLiteral("删除当前食物成分表-脂肪酸信息"),
                                          QStringLiteral("食物成分表-脂肪酸数据导入完毕！共读入"), fatColumns()})
{
    // It runs after the base is built, so any virtual call it makes reaches the overrides up to
    // this class.
    FormCreate();
}
