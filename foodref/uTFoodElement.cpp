#include "uTFoodElement.h"

#include "uTCompositionRecord.h"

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
    struct TUser
    {
        const char *sql;
        const char *text;
    };
    static const TUser users[] = {
        {"SELECT r.cSpmc AS cName FROM TRecipeItems i LEFT JOIN TRecipe r ON r.cRID = i.cRecipeID "
         "WHERE i.cYldm = :code ORDER BY i.cRecipeID",
         "食物已经被标准食谱“%1”使用，不能删除！"},
        {"SELECT m.cSpmc AS cName FROM TBriefnessMenuItems i LEFT JOIN TBriefnessMenu m ON m.cBM_ID = i.cMenuID "
         "WHERE i.cFoodCode = :code ORDER BY i.cMenuID",
         "食物已经被一日食谱“%1”使用，不能删除！"},
        {"SELECT p.cName AS cName FROM T24hDietaryRecallItems i LEFT JOIN T24hDietaryRecall r ON r.cDR_ID = i.cDR_ID "
         "LEFT JOIN TPatientInfo p ON p.cID = r.cPatientID WHERE i.cFoodCode = :code ORDER BY i.cDR_ID",
         "食物已经被病员“%1”的24h膳食回顾使用，不能删除！"},
    };
    for (const TUser &user : users) {
        OpenSql(QString::fromLatin1(user.sql), {{QStringLiteral("code"), cFoodCode()}});
        const bool used = !DataSet()->Eof();
        const QString name = used ? DataSet()->FieldByName(QStringLiteral("cName")).AsString().trimmed() : QString();
        DataSet()->Close();
        if (used)
            throw EDataError(EDataError::Category::InUse, QString::fromUtf8(user.text).arg(name));
    }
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
    // A failed import raises and leaves the table as it was.
    const int rows = ImportCompositionTable(DataSet(), ImportLayout(), fileName, progress);
    FoodTableChanged();
    return rows;
}

void TFoodElementManager::DeleteAll()
{
    ExecSql(QStringLiteral("DELETE FROM TFoodElement"));
    FoodTableChanged();
}
