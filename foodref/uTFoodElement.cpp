#include "uTFoodElement.h"

#include "uTCompositionRecord.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<quint64> foodTableSerial{0};

QString identity(const Tdb_FoodElement &food)
{
    return QStringLiteral("FoodCode(%1),FD_name(%2)").arg(food.cFoodCode(), food.cFD_name());
}

} // namespace

quint64 FoodTableSerial()
{
    return foodTableSerial.load();
}

void FoodTableChanged()
{
    ++foodTableSerial;
}

QString ProcessingLossProblem(double lossPercent)
{
    return lossPercent < 0 || lossPercent > 100 ? QStringLiteral("<加工损耗>必须在0到100之间！") : QString();
}

void TFoodElement::Delete()
{
    refuseWhileUsed();
    Tdb_FoodElement::Delete();
    FoodTableChanged();
    SetModified(false);
    WriteLog(QStringLiteral("食物成分表删除 ") + identity(*this));
}

void TFoodElement::refuseWhileUsed()
{
    // A line keeps only the food's code: once the food is gone, the record's next save would
    // drop that line's nutrients without a word. The first user found is named.
    const QList<TFoodUse> uses = FoodUses(DataSet(), {cFoodCode()}, true);
    if (!uses.isEmpty())
        throw EDataError(EDataError::Category::InUse,
                         QStringLiteral("食物已经被%1使用，不能删除！").arg(uses.first().user));
}

QList<TFoodUse> FoodUses(TClientDataSet *dataSet, const QStringList &codes, bool firstOnly)
{
    if (codes.isEmpty())
        return {};
    // Every kind of line that names a food by its code: standard recipe lines, one-day menu
    // lines of any kind and 24-hour recall lines (named by their patient). The database groups
    // the lines, so a food that thousands of lines use comes back as one row.
    struct TUser
    {
        const char *column;
        const char *sql;
        const char *text;
    };
    static const TUser users[] = {
        {"i.cYldm",
         "SELECT u.cCode, r.cSpmc AS cName FROM (SELECT i.cYldm AS cCode, MIN(i.cRecipeID) AS cRecord FROM TRecipeItems i "
         "WHERE %1 GROUP BY i.cYldm) u LEFT JOIN TRecipe r ON r.cRID = u.cRecord ORDER BY u.cRecord, u.cCode",
         "标准食谱“%1”"},
        {"i.cFoodCode",
         "SELECT u.cCode, m.cSpmc AS cName FROM (SELECT i.cFoodCode AS cCode, MIN(i.cMenuID) AS cRecord FROM TBriefnessMenuItems i "
         "WHERE %1 GROUP BY i.cFoodCode) u LEFT JOIN TBriefnessMenu m ON m.cBM_ID = u.cRecord ORDER BY u.cRecord, u.cCode",
         "一日食谱“%1”"},
        {"i.cFoodCode",
         "SELECT u.cCode, p.cName AS cName FROM (SELECT i.cFoodCode AS cCode, MIN(i.cDR_ID) AS cRecord FROM T24hDietaryRecallItems i "
         "WHERE %1 GROUP BY i.cFoodCode) u LEFT JOIN T24hDietaryRecall r ON r.cDR_ID = u.cRecord "
         "LEFT JOIN TPatientInfo p ON p.cID = r.cPatientID ORDER BY u.cRecord, u.cCode",
         "病员“%1”的24h膳食回顾"},
    };
    const TSqlDialect &dialect = dataSet->Connection()->Dialect();
    QList<TFoodUse> uses;
    QSet<QString> named;
    for (const TUser &user : users) {
        dataSet->Close();
        dataSet->SetCommandText(
            QString::fromLatin1(user.sql).arg(dialect.InTextList(QString::fromLatin1(user.column), QStringLiteral(":codes"))));
        dataSet->SetParam(QStringLiteral("codes"), codes);
        dataSet->Open();
        for (; !dataSet->Eof(); dataSet->Next()) {
            const QString code = dataSet->FieldByName(QStringLiteral("cCode")).AsString();
            if (named.contains(code))
                continue;
            named.insert(code);
            uses << TFoodUse{code, QString::fromUtf8(user.text).arg(dataSet->FieldByName(QStringLiteral("cName")).AsString().trimmed())};
        }
        dataSet->Close();
        if (firstOnly && !uses.isEmpty())
            break;
    }
    return uses;
}

QList<TFoodLine> LinesWithoutFood(TClientConnection *connection, const QList<TFoodLine> &lines)
{
    QStringList codes;
    for (const TFoodLine &line : lines)
        if (!line.code.trimmed().isEmpty() && !codes.contains(line.code))
            codes << line.code;
    if (!connection || codes.isEmpty())
        return {};
    TClientDataSet ds(connection);
    QStringList marks;
    for (int i = 0; i < codes.size(); ++i)
        marks << QStringLiteral(":c%1").arg(i);
    ds.SetCommandText(QStringLiteral("SELECT DISTINCT cFoodCode FROM TFoodElement WHERE cFoodCode IN (%1)").arg(marks.join(QLatin1Char(','))));
    for (int i = 0; i < codes.size(); ++i)
        ds.SetParam(QStringLiteral("c%1").arg(i), codes[i]);
    ds.Open();
    QSet<QString> found;
    for (; !ds.Eof(); ds.Next())
        found.insert(ds.FieldByName(QStringLiteral("cFoodCode")).AsString());
    QList<TFoodLine> missing;
    for (const TFoodLine &line : lines)
        if (!line.code.trimmed().isEmpty() && !found.contains(line.code))
            missing << line;
    return missing;
}

QString LinesWithoutFoodText(const QList<TFoodLine> &missing, bool saving)
{
    if (missing.isEmpty())
        return QString();
    QString text = saving ? QStringLiteral("以下明细行的食物已不在食物成分表中，营养素合计会缺少它们，不能保存：")
                          : QStringLiteral("以下明细行的食物已不在食物成分表中，营养素合计缺少它们：");
    for (const TFoodLine &line : missing)
        text += QStringLiteral("\r\n第%1行 %2（编码%3）").arg(line.row).arg(line.name, line.code);
    text += QStringLiteral("\r\n请为这些行重新选择食物，或删除这些行后再保存。");
    return text;
}

void RefuseLinesWithoutFood(TClientConnection *connection, const QList<TFoodLine> &lines)
{
    const QString refusal = LinesWithoutFoodText(LinesWithoutFood(connection, lines), true);
    if (!refusal.isEmpty())
        throw EDataError(EDataError::Category::Other, refusal);
}

void TFoodElement::Insert()
{
    Tdb_FoodElement::Insert();
    FoodTableChanged();
    WriteLog(QStringLiteral("食物成分表新增 ") + identity(*this));
}

void TFoodElement::Update()
{
    Tdb_FoodElement::Update();
    FoodTableChanged();
    WriteLog(QStringLiteral("食物成分表修改 ") + identity(*this) + QStringLiteral(",Edible(%1)").arg(cEdible()));
}

void TFoodElement::LoadFromDataSet(TClientDataSet *dataSet)
{
    if (dataSet->Eof()) {
        SetID(-1);
        return;
    }
    using C = Col;
    static const C nutrients[] = {C::cWater, C::cEncal, C::cEnJ, C::cPro, C::cFat, C::cCHO, C::cDf, C::cCh,
                                  C::cAsh, C::cVA, C::cTca, C::cRe, C::cVB1, C::cVB2, C::cNn, C::cVC,
                                  C::cVE, C::cAVE, C::cFa, C::cCa, C::cP, C::cK, C::cNa, C::cMg,
                                  C::cFe, C::cZn, C::cSe, C::cCu, C::cMn, C::cI};
    for (C c : nutrients)
        StoreValue(int(c), dataSet->FieldByName(Def().ColumnName(int(c))).AsFloat());
    SetModified(false);
}

TFoodElementManager::TFoodElementManager() : m_foodElements(std::make_unique<TFoodElements>())
{
    SetTableName(uTdb_FoodElement::TableName);
}

void TFoodElementManager::Connect()
{
    Tdb_FoodElementManager::Connect();
    m_foodElements->SetConnection(Connection());
    m_foodElements->Connect();
}

std::unique_ptr<TFoodElement> TFoodElementManager::NewFoodElement() const
{
    auto record = NewConnectedObject<TFoodElement>(Connection());
    record->Clear();
    return record;
}

TImportLayout TFoodElementManager::ImportLayout()
{
    TImportLayout layout;
    layout.configFile = QStringLiteral("ExcelFoodElementConfig.cfg");
    layout.sheetKey = QStringLiteral("SHEETNAME");
    layout.sheetDefault = QStringLiteral("nutritients$");
    layout.table = uTdb_FoodElement::TableName;
    for (const TTdbColumn &c : uTdb_FoodElement::Table().Columns()) {
        if (c.kind == TTdbKind::Identity)
            continue;
        layout.columns << TImportColumn(c.name, c.kind == TTdbKind::Text      ? TImportColumn::Kind::Text
                                                : c.kind == TTdbKind::Integer ? TImportColumn::Kind::Integer
                                                                              : TImportColumn::Kind::Float);
    }
    return layout;
}

int TFoodElementManager::ImportFromExcel(const QString &fileName, const TImportProgress &progress)
{
    // A recipe, menu or recall line keeps only its food's code: a workbook without a food that
    // lines use would leave those lines without nutrients, and the records' next saves would
    // store totals that leave them out. Foods missing from the table already are not the
    // workbook's doing and do not stop it. The check runs in the import's transaction, with the
    // line tables held against other workstations' writes until the commit: a line saved
    // elsewhere while the workbook is read is either seen or waits for the new table.
    const TImportLayout layout = ImportLayout();
    qsizetype codeColumn = 0;
    while (codeColumn < layout.columns.size() && layout.columns[codeColumn].column.compare(QLatin1String("cFoodCode"), Qt::CaseInsensitive) != 0)
        ++codeColumn;
    QHash<QString, QString> held; // the table's foods before the import: code, name
    QSet<QString> imported;
    TImportCheck keepsUsedFoods;
    keepsUsedFoods.begin = [&] {
        const QString hold = Connection()->Dialect().HoldAgainstWrites(
            {QStringLiteral("TRecipeItems"), QStringLiteral("TBriefnessMenuItems"), QStringLiteral("T24hDietaryRecallItems")});
        if (!hold.isEmpty())
            ExecSql(hold);
        OpenSql(QStringLiteral("SELECT cFoodCode, cFD_name FROM TFoodElement"));
        TClientDataSet *ds = DataSet();
        held.reserve(ds->RecordCount());
        const TField code = ds->FieldByName(QStringLiteral("cFoodCode"));
        const TField name = ds->FieldByName(QStringLiteral("cFD_name"));
        for (; !ds->Eof(); ds->Next())
            held.insert(code.AsString(), name.AsString().trimmed());
        ds->Close();
    };
    keepsUsedFoods.row = [&](const QVariantList &row) {
        if (codeColumn < row.size())
            imported.insert(row[codeColumn].toString());
    };
    keepsUsedFoods.restart = [&] { imported.clear(); };
    keepsUsedFoods.done = [&] {
        // Only the foods the workbook drops are asked after, each once.
        QStringList dropped;
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            if (!imported.contains(it.key()))
                dropped << it.key();
        const QList<TFoodUse> uses = FoodUses(DataSet(), dropped);
        if (uses.isEmpty())
            return;
        const int named = int(std::min<qsizetype>(uses.size(), 5));
        QString text = QStringLiteral("工作簿中缺少%1种正在使用的食物，未导入，食物成分表保持原样。").arg(uses.size());
        for (int i = 0; i < named; ++i)
            text += QStringLiteral("\r\n%1（编码%2）：%3使用").arg(held.value(uses[i].code), uses[i].code, uses[i].user);
        if (uses.size() > named)
            text += QStringLiteral("\r\n……");
        throw EDataError(EDataError::Category::InUse, text);
    };
    // A failed import raises and leaves the table as it was.
    const int rows = TExcelImport::ImportRows(DataSet(), QStringLiteral("DELETE FROM TFoodElement"), layout, fileName,
                                              progress, keepsUsedFoods);
    FoodTableChanged();
    return rows;
}

void TFoodElementManager::DeleteAll()
{
    ExecSql(QStringLiteral("DELETE FROM TFoodElement"));
    FoodTableChanged();
}
