#include "uTExamineItem.h"

#include "uTDateText.h"
#include "uTRecordHelpers.h"

namespace {

const QString kItemTable = QStringLiteral("TExamineItem");
const QString kDetailTable = QStringLiteral("TExamineItem_Details");

} // namespace

QString ExamineItem::DecimalText(double value)
{
    return QString::number(value, 'g', 15);
}

// ---------------------------------------------------------------- TExamineItem_Detail

TExamineItem_Detail::TExamineItem_Detail()
{
    Clear();
}

void TExamineItem_Detail::Connect()
{
    TvxDataObject::Connect();
    SetTableName(QualifyTableName(kDetailTable));
}

void TExamineItem_Detail::Clear()
{
    TvxDataObject::Clear();
    m_cCreate_Datetime = QDateTime();
    m_cCreator.clear();
    m_cCreator_ID = -1;
    m_cIsLevel = false;
    m_cItemID = -1;
    m_cMax = 0;
    m_cMin = 0;
    m_cOperator.clear();
    m_cOperate_Datetime = QDateTime();
    m_cOperator_ID = -1;
    m_cReferTo.clear();
    m_cResult.clear();
}

void TExamineItem_Detail::ReadFields(TClientDataSet *ds)
{
    SetID(ds->FieldByName(QStringLiteral("cID")).AsInteger());
    m_cCreate_Datetime = ds->FieldByName(QStringLiteral("cCreate_Datetime")).AsDateTime();
    m_cCreator = ds->FieldByName(QStringLiteral("cCreator")).AsString().trimmed();
    m_cCreator_ID = ds->FieldByName(QStringLiteral("cCreator_ID")).AsInteger();
    m_cIsLevel = ds->FieldByName(QStringLiteral("cIsLevel")).AsBoolean();
    m_cItemID = ds->FieldByName(QStringLiteral("cItemID")).AsInteger();
    m_cMax = ds->FieldByName(QStringLiteral("cMaxValue")).AsFloat();
    m_cMin = ds->FieldByName(QStringLiteral("cMinValue")).AsFloat();
    m_cOperator = ds->FieldByName(QStringLiteral("cOperator")).AsString().trimmed();
    m_cOperate_Datetime = ds->FieldByName(QStringLiteral("cOperate_Datetime")).AsDateTime();
    m_cOperator_ID = ds->FieldByName(QStringLiteral("cOperator_ID")).AsInteger();
    m_cReferTo = ds->FieldByName(QStringLiteral("cReferTo")).AsString().trimmed();
    m_cResult = ds->FieldByName(QStringLiteral("cResult")).AsString().trimmed();
    SetModified(false);
}

void TExamineItem_Detail::Load()
{
    OpenSql(QStringLiteral("SELECT * FROM %1 WHERE cID = :id").arg(TableName()), {{QStringLiteral("id"), ID()}});
    if (DataSet()->Eof())
        SetID(-1);
    else
        ReadFields(DataSet());
    DataSet()->Close();
}

void TExamineItem_Detail::Insert()
{
    const QDateTime now = NowToSecond();
    SetID(InsertReturningKey(
        QStringLiteral("INSERT INTO %1 (cItemID, cMinValue, cMaxValue, cResult, cIsLevel, cCreator, cCreator_ID, cCreate_Datetime, "
                       "cOperator, cOperator_ID, cOperate_Datetime, cReferTo) VALUES (:item, :min, :max, :result, :level, "
                       ":creator, :creatorId, :created, :operator, :operatorId, :operated, :referTo)")
            .arg(TableName()),
        {{QStringLiteral("item"), m_cItemID},
         {QStringLiteral("min"), m_cMin},
         {QStringLiteral("max"), m_cMax},
         {QStringLiteral("result"), m_cResult},
         {QStringLiteral("level"), m_cIsLevel},
         {QStringLiteral("creator"), m_cCreator},
         {QStringLiteral("creatorId"), m_cCreator_ID},
         {QStringLiteral("created"), now},
         {QStringLiteral("operator"), m_cOperator},
         {QStringLiteral("operatorId"), m_cOperator_ID},
         {QStringLiteral("operated"), now},
         {QStringLiteral("referTo"), m_cReferTo}}));
    m_cCreate_Datetime = now;
    m_cOperate_Datetime = now;
    SetModified(false);
    WriteLog(QStringLiteral("评价项目-评判标准明细信息新增 ID(%1)").arg(ID()));
}

void TExamineItem_Detail::Update()
{
    if (!Modified())
        return;
    const QDateTime now = NowToSecond();
    ExecSql(QStringLiteral("UPDATE %1 SET cItemID = :item, cMinValue = :min, cMaxValue = :max, cResult = :result, cIsLevel = :level, "
                           "cOperator = :operator, cOperator_ID = :operatorId, cOperate_Datetime = :operated, "
                           "cReferTo = :referTo WHERE cID = :id")
                .arg(TableName()),
            {{QStringLiteral("item"), m_cItemID},
             {QStringLiteral("min"), m_cMin},
             {QStringLiteral("max"), m_cMax},
             {QStringLiteral("result"), m_cResult},
             {QStringLiteral("level"), m_cIsLevel},
             {QStringLiteral("operator"), m_cOperator},
             {QStringLiteral("operatorId"), m_cOperator_ID},
             {QStringLiteral("operated"), now},
             {QStringLiteral("referTo"), m_cReferTo},
             {QStringLiteral("id"), ID()}});
    m_cOperate_Datetime = now;
    SetModified(false);
    WriteLog(QStringLiteral("评价项目-评判标准明细信息修改 ID(%1)").arg(ID()));
}

void TExamineItem_Detail::Delete()
{
    if (!Stored())
        return;
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE cID = :id").arg(TableName()), {{QStringLiteral("id"), ID()}});
    WriteLog(QStringLiteral("评价项目-评判标准明细信息删除 ID(%1)").arg(ID()));
}

// ---------------------------------------------------------------- TExamineItem

TExamineItem::TExamineItem()
{
    Clear();
}

void TExamineItem::Connect()
{
    TvxDataObject::Connect();
    SetTableName(QualifyTableName(kItemTable));
    for (const auto &d : m_details) {
        d->SetConnection(Connection());
        d->Connect();
    }
}

void TExamineItem::Clear()
{
    TvxDataObject::Clear();
    m_cCreate_Datetime = QDateTime();
    m_cCreator.clear();
    m_cCreator_ID = -1;
    m_cIsPercent = false;
    m_cIsSystem = 0;
    m_cItemName.clear();
    m_cItemNote.clear();
    m_cItemUnit.clear();
    m_cKeyword.clear();
    m_cOperator.clear();
    m_cOperate_Datetime = QDateTime();
    m_cOperator_ID = -1;
    clearDetails();
}

int TExamineItem::AddDetail()
{
    auto detail = std::make_unique<TExamineItem_Detail>();
    detail->SetConnection(Connection());
    detail->Connect();
    m_details.push_back(std::move(detail));
    return int(m_details.size()) - 1;
}

TExamineItem_Detail *TExamineItem::GetDetail(int index) const
{
    if (index < 0 || index >= int(m_details.size()))
        return nullptr;
    return m_details[size_t(index)].get();
}

void TExamineItem::readRow(TClientDataSet *ds)
{
    SetID(ds->FieldByName(QStringLiteral("cID")).AsInteger());
    m_cCreate_Datetime = ds->FieldByName(QStringLiteral("cCreate_Datetime")).AsDateTime();
    // The person names are kept exactly as stored.
    m_cCreator = ds->FieldByName(QStringLiteral("cCreator")).AsString();
    m_cCreator_ID = ds->FieldByName(QStringLiteral("cCreator_ID")).AsInteger();
    m_cIsPercent = ds->FieldByName(QStringLiteral("cIsPercent")).AsBoolean();
    m_cIsSystem = ds->FieldByName(QStringLiteral("cIsSystem")).AsInteger();
    m_cItemName = ds->FieldByName(QStringLiteral("cItemName")).AsString().trimmed();
    m_cItemNote = ds->FieldByName(QStringLiteral("cItemNote")).AsString().trimmed();
    m_cItemUnit = ds->FieldByName(QStringLiteral("cItemUnit")).AsString().trimmed();
    m_cKeyword = ds->FieldByName(QStringLiteral("cKeyword")).AsString().trimmed();
    m_cOperator = ds->FieldByName(QStringLiteral("cOperator")).AsString();
    m_cOperate_Datetime = ds->FieldByName(QStringLiteral("cOperate_Datetime")).AsDateTime();
    m_cOperator_ID = ds->FieldByName(QStringLiteral("cOperator_ID")).AsInteger();
}

void TExamineItem::Load()
{
    OpenSql(QStringLiteral("SELECT * FROM %1 WHERE cID = :id").arg(TableName()), {{QStringLiteral("id"), ID()}});
    if (DataSet()->Eof()) {
        DataSet()->Close();
        SetID(-1);
        return;
    }
    readRow(DataSet());
    DataSet()->Close();
    LoadDetails();
    SetModified(false);
}

void TExamineItem::LoadByKeyword()
{
    if (m_cKeyword.trimmed().isEmpty())
        throw EDataError(EDataError::Category::Other, QStringLiteral("没有指定关键字。"));
    // Keywords need not be unique: the system item wins, then the oldest, the same on both engines.
    OpenSql(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY CASE WHEN cIsSystem = 1 THEN 0 ELSE 1 END, cID")
                .arg(TableName(), Connection()->Dialect().CiEquals(QStringLiteral("cKeyword"), QStringLiteral(":keyword"))),
            {{QStringLiteral("keyword"), m_cKeyword}});
    if (DataSet()->Eof()) {
        DataSet()->Close();
        SetID(-1);
        return;
    }
    readRow(DataSet());
    DataSet()->Close();
    LoadDetails();
    SetModified(false);
}

void TExamineItem::LoadFromDataSet(TClientDataSet *ds)
{
    if (ds->Eof()) {
        SetID(-1);
        return;
    }
    readRow(ds);
    LoadDetails();
    SetModified(false);
    DataSet()->Close();
}

void TExamineItem::LoadDetails()
{
    clearDetails();
    // The grading takes the first range that holds a value, so the order must not depend on the
    // engine: conditions in pinyin order (the same collation on both), then numbers, then keys.
    OpenSql(QStringLiteral("SELECT * FROM %1 WHERE cItemID = :item ORDER BY %2, cMinValue, cID")
                .arg(QualifyTableName(kDetailTable), Connection()->Dialect().PinyinOrder(QStringLiteral("cReferTo"))),
            {{QStringLiteral("item"), ID()}});
    TClientDataSet *ds = DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        GetDetail(AddDetail())->ReadFields(ds);
    ds->Close();
}

void TExamineItem::SaveDetails()
{
    for (const auto &d : m_details) {
        // A new key marks every range of a new item modified, so all of them are written.
        d->SetItemID(ID());
        if (d->DeleteFlag())
            d->Delete();
        else if (d->Modified() && d->ID() <= 0)
            d->Insert();
        else if (d->Modified())
            d->Update();
    }
}

void TExamineItem::DeleteDetails()
{
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE cItemID = :item").arg(QualifyTableName(kDetailTable)), {{QStringLiteral("item"), ID()}});
    WriteLog(QStringLiteral("评价项目删除明细。评价项目 ID(%1), 名称(%2)").arg(ID()).arg(m_cItemName));
}

void TExamineItem::Insert()
{
    const QDateTime now = NowToSecond();
    const int oldId = ID();
    const TChildStates before = SaveChildStates(m_details);
    TTransactionGuard guard(Connection());
    try {
        SetID(InsertReturningKey(
            QStringLiteral("INSERT INTO %1 (cItemName, cItemUnit, cItemNote, cIsPercent, cCreator, cCreator_ID, cCreate_Datetime, "
                           "cOperator, cOperator_ID, cOperate_Datetime, cKeyword, cIsSystem) VALUES (:name, :unit, :note, "
                           ":percent, :creator, :creatorId, :created, :operator, :operatorId, :operated, :keyword, :system)")
                .arg(TableName()),
            {{QStringLiteral("name"), m_cItemName},
             {QStringLiteral("unit"), m_cItemUnit},
             {QStringLiteral("note"), m_cItemNote},
             {QStringLiteral("percent"), m_cIsPercent},
             {QStringLiteral("creator"), m_cCreator},
             {QStringLiteral("creatorId"), m_cCreator_ID},
             {QStringLiteral("created"), now},
             {QStringLiteral("operator"), m_cOperator},
             {QStringLiteral("operatorId"), m_cOperator_ID},
             {QStringLiteral("operated"), now},
             {QStringLiteral("keyword"), m_cKeyword},
             {QStringLiteral("system"), m_cIsSystem}}));
        SaveDetails();
        guard.Commit();
    } catch (...) {
        // Nothing was kept: the item is new again and its ranges are as they were.
        SetID(oldId);
        RestoreChildStates(m_details, before);
        throw;
    }
    m_cCreate_Datetime = now;
    m_cOperate_Datetime = now;
    SetModified(false);
    WriteLog(QStringLiteral("评价项目信息新增 ID(%1), ItemName(%2)").arg(ID()).arg(m_cItemName));
}

void TExamineItem::Update()
{
    const TChildStates before = SaveChildStates(m_details);
    TTransactionGuard guard(Connection());
    try {
        updateRows();
        guard.Commit();
    } catch (...) {
        RestoreChildStates(m_details, before);
        throw;
    }
    SetModified(false);
    WriteLog(QStringLiteral("评价项目信息修改 ID(%1), ItemName(%2)").arg(ID()).arg(m_cItemName));
}

void TExamineItem::updateRows()
{
    if (Modified()) {
        const QDateTime now = NowToSecond();
        ExecSql(QStringLiteral("UPDATE %1 SET cItemName = :name, cItemUnit = :unit, cItemNote = :note, cIsPercent = :percent, "
                               "cOperator = :operator, cOperator_ID = :operatorId, cOperate_Datetime = :operated, "
                               "cKeyword = :keyword, cIsSystem = :system WHERE cID = :id")
                    .arg(TableName()),
                {{QStringLiteral("name"), m_cItemName},
                 {QStringLiteral("unit"), m_cItemUnit},
                 {QStringLiteral("note"), m_cItemNote},
                 {QStringLiteral("percent"), m_cIsPercent},
                 {QStringLiteral("operator"), m_cOperator},
                 {QStringLiteral("operatorId"), m_cOperator_ID},
                 {QStringLiteral("operated"), now},
                 {QStringLiteral("keyword"), m_cKeyword},
                 {QStringLiteral("system"), m_cIsSystem},
                 {QStringLiteral("id"), ID()}});
        m_cOperate_Datetime = now;
    }
    SaveDetails();
}

void TExamineItem::Delete()
{
    // The stored flag decides, not the object's: an editor may hold a stale or altered copy.
    Load();
    if (!Stored())
        return;
    if (m_cIsSystem == 1)
        throw EDataError(EDataError::Category::Other,
                         QStringLiteral("当前评价项目是标准项目，不能删除！\r\n只有自定义评价项目才能被删除。"));
    TTransactionGuard guard(Connection());
    DeleteDetails();
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE cID = :id").arg(TableName()), {{QStringLiteral("id"), ID()}});
    guard.Commit();
    WriteLog(QStringLiteral("评价项目信息删除 ID(%1), 评价项目名称(%2)").arg(ID()).arg(m_cItemName));
}

QString TExamineItem::Evaluate(const QString &condition, double value) const
{
    for (const auto &d : m_details) {
        if (!condition.isEmpty() && condition != d->cReferTo())
            continue;
        if (d->Holds(value))
            return d->cResult();
    }
    return QString();
}

QString TExamineItem::GetReferenceText(const QString &condition) const
{
    for (const auto &d : m_details) {
        if (!d->cIsLevel())
            continue;
        if (!condition.isEmpty() && condition != d->cReferTo())
            continue;
        return d->cResult() + QLatin1Char('[') + ExamineItem::DecimalText(d->cMin()) + QStringLiteral(", ")
            + ExamineItem::DecimalText(d->cMax()) + QLatin1Char(')');
    }
    return QString();
}

// ---------------------------------------------------------------- TExamineItems

void TExamineItems::Connect()
{
    TvxContainerObject::Connect();
    SetTableName(QualifyTableName(kItemTable));
}

int TExamineItems::GetRecordCount()
{
    return CountWithFilter(QStringLiteral("SELECT Count(cID) AS cRecordCount FROM %1 WHERE 1=1").arg(TableName()));
}

int TExamineItems::Open()
{
    return OpenWithFilter(QStringLiteral("SELECT %1.*, CASE cIsPercent WHEN 0 THEN '' WHEN 1 THEN '√' END AS cIsPercentShow "
                                         "FROM %1 WHERE 1=1")
                              .arg(TableName()),
                          QStringLiteral("cID"));
}

// ---------------------------------------------------------------- TExamineItemManager

TExamineItemManager::TExamineItemManager() : m_items(std::make_unique<TExamineItems>()) {}

void TExamineItemManager::Connect()
{
    TvxBaseObject::Connect();
    m_items->SetConnection(Connection());
    m_items->Connect();
}

std::unique_ptr<TExamineItem> TExamineItemManager::NewExamineItem() const
{
    auto item = std::make_unique<TExamineItem>();
    item->SetConnection(Connection());
    item->Connect();
    item->Clear();
    return item;
}

// ---------------------------------------------------------------- TExamineItemGrader

TExamineGrade TExamineItemGrader::Grade(const QString &keyword, const QString &condition, double value)
{
    TExamineItem item;
    item.SetConnection(m_connection);
    item.Connect();
    item.SetKeyword(keyword);
    item.LoadByKeyword();
    return TExamineGrade{item.Evaluate(condition, value), item.GetReferenceText(condition)};
}
