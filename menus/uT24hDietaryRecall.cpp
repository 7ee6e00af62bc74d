/*
 * Keeps one patient's recall of one day as a header row with its food lines. Clear, SetDate and
 * the constructor reduce the day to 00:00. Load and LoadFromDataSet read the header and then, when
 * a row was found, the lines and the two display names. Insert and Update both run writeUnit,
 * which checks the day against the patient's other recalls, writes the header and lines inside one
 * save unit, and logs only when something changed. Delete removes the lines and then the header
 * under one transaction guard before logging.
 */
#include "uT24hDietaryRecall.h"

#include "uTFoodElement.h"

namespace {

const QString kDayTaken = QStringLiteral("24h膳食回顾信息已经存在！");

QDateTime dayOf(const QDateTime &value)
{
    // An invalid value passes through unchanged. A valid one keeps its date with the time set to
    // 00:00, so a value at 14:20 on some day becomes 00:00 of that same day.
    return value.isValid() ? QDateTime(value.date(), QTime(0, 0)) : value;
}

QString dateTimeText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

T24hDietaryRecall::T24hDietaryRecall()
{
    Clear();
}

void T24hDietaryRecall::Clear()
{
    Tdb_24hDietaryRecall::Clear();
    // The base clear fills the day's column, and storing it back through dayOf drops its time, so
    // even an unsaved recall compares by day.
    StoreValue(int(Col::cDate), dayOf(cDate()));
    m_creator.clear();
    m_operator.clear();
    m_items.clear();
}

void T24hDietaryRecall::SetDate(const QDateTime &value)
{
    Tdb_24hDietaryRecall::SetDate(dayOf(value));
}

void T24hDietaryRecall::Load()
{
    TTdbRecord::Load();
    // The line query and the names query both key on the header's ID, so they run only when a
    // stored row was found.
    if (ID() != -1) {
        LoadItems();
        loadNames();
    }
}

void T24hDietaryRecall::LoadFromDataSet(TClientDataSet *dataSet)
{
    TTdbRecord::LoadFromDataSet(dataSet);
    if (ID() != -1) {
        LoadItems();
        loadNames();
    }
}

void T24hDietaryRecall::loadNames()
{
    // The editor shows who took the recall and who changed it last, as every editor does.
    TClientDataSet names(Connection());
    names.SetCommandText(QStringLiteral("SELECT bl1.cShow AS cCreator, bl2.cShow AS cOperator FROM T24hDietaryRecall "
                                        "LEFT JOIN BaseLinkMan bl1 ON bl1.cID = T24hDietaryRecall.cCreatorID "
                                        "LEFT JOIN BaseLinkMan bl2 ON bl2.cID = T24hDietaryRecall.cOperatorID "
                                        "WHERE T24hDietaryRecall.cDR_ID = :id"));
    names.SetParam(QStringLiteral("id"), ID());
    names.Open();
    // With no header row both names are empty; the LEFT JOINs keep the header row when no person
    // row matches.
    m_creator = names.Eof() ? QString() : names.FieldByName(QStringLiteral("cCreator")).AsString().trimmed();
    m_operator = names.Eof() ? QString() : names.FieldByName(QStringLiteral("cOperator")).AsString().trimmed();
}

int T24hDietaryRecall::AddItem()
{
    auto item = NewConnectedObject<T24hDietaryRecallItem>(Connection());
    // Clear gives the new line its defaults before it joins the list; the returned index is the
    // new last position.
    item->Clear();
    m_items.push_back(std::move(item));
    return int(m_items.size()) - 1;
}

T24hDietaryRecallItem *T24hDietaryRecall::GetItem(int index) const
{
    // Any index outside the list, negative ones included, gives nullptr rather than throwing.
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].get() : nullptr;
}

void T24hDietaryRecall::LoadItems()
{
    // Lines already held are dropped first, so loading twice does not double them.
    m_items.clear();
    const TSqlDialect &dialect = Connection()->Dialect();
    TClientDataSet lines(Connection());
    // PinyinOrder lets the dialect sort the Chinese meal and dish names by pinyin. The meal column
    // runs descending to follow the day's meal order, and cDRI_ID breaks ties between equal names.
    lines.SetCommandText(QStringLiteral("SELECT * FROM T24hDietaryRecallItems WHERE cDR_ID = :id ORDER BY %1 DESC, %2, cDRI_ID")
                             .arg(dialect.PinyinOrder(QStringLiteral("cCb")), dialect.PinyinOrder(QStringLiteral("cCpmc"))));
    lines.SetParam(QStringLiteral("id"), ID());
    lines.Open();
    // AddItem gives each line its defaults, and ReadRow then overwrites them from the current row.
    for (; !lines.Eof(); lines.Next())
        m_items[size_t(AddItem())]->ReadRow(&lines);
}

void T24hDietaryRecall::SaveItems()
{
    // Every line takes the header's key first, because a new header gets its ID only from the
    // InsertRow that runs just before.
    for (auto &item : m_items)
        item->SetDR_ID(ID());
    SaveChildren(m_items);
}

void T24hDietaryRecall::DeleteItems()
{
    ExecSql(QStringLiteral("DELETE FROM T24hDietaryRecallItems WHERE cDR_ID = :id"), {{QStringLiteral("id"), ID()}});
}

void T24hDietaryRecall::checkDay()
{
    // Compares the stored 00:00 day, so two recalls of one patient on one day clash whatever time
    // was entered. The recall's own row is left out, so an update does not find itself.
    OpenSql(QStringLiteral("SELECT cDR_ID FROM T24hDietaryRecall WHERE cDate = :day AND cPatientID = :patient AND cDR_ID <> :id"),
            {{QStringLiteral("day"), cDate()}, {QStringLiteral("patient"), cPatientID()}, {QStringLiteral("id"), ID()}});
    const bool taken = !DataSet()->Eof();
    DataSet()->Close();
    if (taken)
        throw EDataError(EDataError::Category::Duplicate, kDayTaken);
}

void T24hDietaryRecall::writeLine(const QString &action)
{
    WriteLog(QStringLiteral("24h膳食回顾%1 ID(%2), Date=%3, PatientID(%4)  Qtzfy(%5), OperatorID(%6), OperatorDatetime (%7)")
                 .arg(action)
                 .arg(ID())
                 .arg(dateTimeText(cDate()))
                 .arg(cPatientID())
                 .arg(cQtzfy())
                 .arg(cOperatorID())
                 .arg(dateTimeText(cOperatorDatetime())));
}

void T24hDietaryRecall::writeUnit(bool insert)
{
    // An insert always writes the header and so is always checked; an update checks the day only
    // when header columns changed, since lines cannot move the day.
    const bool headerChanged = insert || Modified();
    bool linesChanged = false;
    // A line counts as changed when it is modified, or when it is flagged for deletion and already
    // stored; a flagged line that was never stored does not count.
    for (const auto &item : m_items)
        linesChanged = linesChanged || item->Modified() || (item->DeleteFlag() && item->Stored());
    // The unique index refuses a recall of a day that another workstation stored after the check.
    WriteSaveUnit(*this, m_items, insert, kDayTaken, [&] {
        // The day check runs inside the unit, before the header is written.
        if (headerChanged)
            checkDay();
        if (insert)
            InsertRow();
        else
            UpdateRow();
        SaveItems();
        // Runs after SaveItems, still inside the unit, on the lines KeptFoodLines picks out by
        // food code and name.
        RefuseLinesWithoutFood(Connection(), KeptFoodLines(m_items, &T24hDietaryRecallItem::cFoodCode, &T24hDietaryRecallItem::cFoodName));
    });
    // The audit line follows the unit, so a unit that throws leaves no log, and an update that
    // changed nothing logs nothing.
    if (headerChanged || linesChanged)
        writeLine(insert ? QStringLiteral("新增") : QStringLiteral("修改"));
}

void T24hDietaryRecall::Insert()
{
    writeUnit(true);
}

void T24hDietaryRecall::Update()
{
    writeUnit(false);
}

void T24hDietaryRecall::Delete()
{
    {
        // The lines are deleted before the header row, both under one transaction guard.
        TTransactionGuard guard(Connection());
        DeleteItems();
        DeleteRow();
        guard.Commit();
    }
    WriteLog(QStringLiteral("24h膳食回顾删除明细。记录 ID(%1)").arg(ID()));
    WriteLog(QStringLiteral("24h膳食回顾删除 ID(%1)").arg(ID()));
}

void T24hDietaryRecall::GetPrintSQL(QString &sql) const
{
    const TSqlDialect &dialect = Connection()->Dialect();
    // The key goes into the text as a number rather than a parameter. A is the single header row
    // with the names and the patient's columns, and B holds the lines, so each line yields one row
    // that carries the header, ordered as LoadItems orders them.
    sql = QStringLiteral(
              "SELECT A.*, B.* FROM (SELECT T24hDietaryRecall.*, bl1.cShow AS cCreator, bl2.cShow AS cOperator, "
              "TPatientInfo.cPatientCode, TPatientInfo.cName, TPatientInfo.cBirth, TPatientInfo.cGender, TPatientInfo.cHeight, "
              "TPatientInfo.cWeight, TPatientInfo.cCaseNo, TPatientInfo.cNation, TPatientInfo.cHomeplace, TPatientInfo.cDisease, "
              "TPatientInfo.cIDCard, TPatientInfo.cAdd, TPatientInfo.cTel, TPatientInfo.cInUse FROM T24hDietaryRecall "
              "LEFT JOIN TPatientInfo ON TPatientInfo.cID = T24hDietaryRecall.cPatientID "
              "LEFT JOIN BaseLinkMan bl2 ON T24hDietaryRecall.cOperatorID = bl2.cID "
              "LEFT JOIN BaseLinkMan bl1 ON T24hDietaryRecall.cCreatorID = bl1.cID WHERE T24hDietaryRecall.cDR_ID = %1) A, "
              "(SELECT T24hDietaryRecallItems.* FROM T24hDietaryRecallItems WHERE cDR_ID = %1) B WHERE A.cDR_ID = B.cDR_ID "
              "ORDER BY %2 DESC, %3, B.cDRI_ID")
              .arg(QString::number(ID()), dialect.PinyinOrder(QStringLiteral("B.cCb")), dialect.PinyinOrder(QStringLiteral("B.cCpmc")));
}

std::unique_ptr<T24hDietaryRecall> T24hDietaryRecallManager::NewDietaryRecall()
{
    // Clear runs once the recall is connected, which gives it the default day and no lines.
    auto r = NewConnectedObject<T24hDietaryRecall>(Connection());
    r->Clear();
    return r;
}
