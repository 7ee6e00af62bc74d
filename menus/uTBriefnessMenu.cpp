/*
 * Keeps simple menus with their food lines, tags and source-menu link, and opens filtered lists of
 * them. A load reads the header with the creator's and operator's names, then the lines and the
 * tags. Insert and Update go through writeUnit, which checks the code and writes the header,
 * lines, tags and source link under one transaction guard; on any failure it puts back the
 * in-memory keys and flags. When the write joined a caller's transaction, that restore data waits
 * in m_pending until SettleSave learns whether the caller committed. CopyAsNew and CopyFrom
 * prepare copies, and the manager makes connected menus and new codes.
 */
#include "uTBriefnessMenu.h"

#include "uTFoodElement.h"
#include "uTMenuAssessment.h"
#include "uTMenu_Hierarchy.h"
#include "uTTagCacheManager.h"
#include "uTTagManger.h"

namespace {

const QString kEntity = QStringLiteral("简单食谱");
const QString kCodeTaken = QStringLiteral("简单食谱信息已经存在！");

// Reads join the person table twice for the creator's and the last operator's names.
const QString kSelect = QStringLiteral(
    "SELECT TBriefnessMenu.*, LMCreator.cShow AS cCreator, LMOP.cShow AS cOperator FROM TBriefnessMenu "
    "LEFT JOIN BaseLinkMan LMOP ON LMOP.cID = TBriefnessMenu.cOperatorID "
    "LEFT JOIN BaseLinkMan LMCreator ON LMCreator.cID = TBriefnessMenu.cCreatorID");
const QString kListOrder = QStringLiteral("TBriefnessMenu.cBM_ID");

//! Meals in the order of the day (早餐, 午餐, 晚餐, 加餐 is their pinyin order descending), then
//! dishes in pinyin order: the engine's own text order would put 晚餐 first.
QString lineOrder(const TSqlDialect &dialect, const QString &alias)
{
    // The alias is put before both columns: it is empty for the line table itself and B. inside
    // the print query.
    return dialect.PinyinOrder(alias + QStringLiteral("cCb")) + QStringLiteral(" DESC, ")
           + dialect.PinyinOrder(alias + QStringLiteral("cCpmc"));
}

} // namespace

// ---------------------------------------------------------------- TBriefnessMenuItem

void TBriefnessMenuItem::Assign(const TBriefnessMenuItem &source)
{
    for (int i = 0; i < Def().ColumnCount(); ++i) {
        // Every column is copied except the line's own key and its menu key, so the copy belongs
        // to whichever menu saves it.
        if (i == int(Col::cBMI_ID) || i == int(Col::cMenuID))
            continue;
        StoreValue(i, source.Value(i));
    }
}

// ---------------------------------------------------------------- TBriefnessMenu

TBriefnessMenu::TBriefnessMenu() : m_tags(std::make_unique<TTagCacheManager>())
{
    Clear();
}

TBriefnessMenu::~TBriefnessMenu() = default;

void TBriefnessMenu::Connect()
{
    Tdb_BriefnessMenu::Connect();
    // The tag cache follows the menu's new connection, and the hierarchy manager held for the
    // earlier one is dropped, so the next hierarchy() call looks one up again.
    m_tags->SetConnection(Connection());
    m_ownHierarchy.reset();
}

void TBriefnessMenu::Clear()
{
    Tdb_BriefnessMenu::Clear();
    ClearItems();
    m_tags->Clear();
    m_creator.clear();
    m_operator.clear();
    // -1 means the source link has not been read yet; GetSourceMenuID reads it on demand.
    m_sourceMenuID = -1;
}

void TBriefnessMenu::readJoined(TClientDataSet *ds)
{
    // The joined name columns exist only when the data set was opened with kSelect; any other data
    // set leaves both names empty. Only the creator's name is trimmed.
    m_creator = ds->HasField(QStringLiteral("cCreator")) ? ds->FieldByName(QStringLiteral("cCreator")).AsString().trimmed() : QString();
    m_operator = ds->HasField(QStringLiteral("cOperator")) ? ds->FieldByName(QStringLiteral("cOperator")).AsString() : QString();
}

void TBriefnessMenu::Load()
{
    TClientDataSet ds(Connection());
    ds.SetCommandText(kSelect + QStringLiteral(" WHERE TBriefnessMenu.cBM_ID = :id"));
    ds.SetParam(QStringLiteral("id"), ID());
    ds.Open();
    LoadFromDataSet(&ds);
}

void TBriefnessMenu::LoadFromDataSet(TClientDataSet *dataSet)
{
    // Lines, tags and the source link are reset before the row is checked, so a missing row keeps
    // nothing from the menu held before.
    ClearItems();
    m_tags->Clear();
    m_sourceMenuID = -1;
    if (dataSet->Eof()) {
        // With no row, the menu becomes unsaved (ID -1) and its code is blanked; its other columns
        // keep what they held.
        SetID(-1);
        SetBMCode(QString());
        return;
    }
    ReadRow(dataSet);
    readJoined(dataSet);
    LoadItems();
    m_tags->SetOwner(toBriefnessMenu, ID());
    LoadTags();
    // Cleared last so the freshly read menu counts as unchanged: Update writes the header only
    // while Modified is set.
    SetModified(false);
}

int TBriefnessMenu::AddItem()
{
    auto item = NewConnectedObject<TBriefnessMenuItem>(Connection());
    item->Clear();
    // A line added here has ID 0 until ReadRow or a save replaces it; CopyAsNew sets -1 on every
    // line.
    item->SetID(0);
    m_items.push_back(std::move(item));
    return int(m_items.size()) - 1;
}

TBriefnessMenuItem *TBriefnessMenu::GetItem(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].get() : nullptr;
}

void TBriefnessMenu::LoadItems()
{
    // Any lines already held are dropped, so a reload does not add to them.
    ClearItems();
    TClientDataSet lines(Connection());
    lines.SetCommandText(QStringLiteral("SELECT * FROM TBriefnessMenuItems WHERE cMenuID = :id ORDER BY %1, cBMI_ID")
                             .arg(lineOrder(Connection()->Dialect(), QString())));
    lines.SetParam(QStringLiteral("id"), ID());
    lines.Open();
    for (; !lines.Eof(); lines.Next())
        m_items[size_t(AddItem())]->ReadRow(&lines);
}

void TBriefnessMenu::SaveItems()
{
    for (auto &item : m_items)
        item->SetMenuID(ID());
    SaveChildren(m_items);
}

void TBriefnessMenu::DeleteItems()
{
    ExecSql(QStringLiteral("DELETE FROM TBriefnessMenuItems WHERE cMenuID = :id"), {{QStringLiteral("id"), ID()}});
}

void TBriefnessMenu::LoadTags()
{
    // Opens the tag rows of this menu's key; the owner must already be set to that key, as it is
    // in LoadFromDataSet and SettleSave.
    m_tags->LoadFromDataSet(m_tags->TagManager()->OpenBriefnessMenuTags(ID()));
}

TMenu_HierarchyManager *TBriefnessMenu::hierarchy()
{
    return TMenu_HierarchyManager::For(Connection(), m_ownHierarchy);
}

int TBriefnessMenu::GetSourceMenuID()
{
    // The link is read only for a stored menu whose source is still unknown; a menu that has no
    // link stays -1 and is looked up again on the next call.
    if (ID() >= 0 && m_sourceMenuID < 0) {
        auto link = hierarchy()->GetByMenuID(ID());
        m_sourceMenuID = link ? link->sourceMenuID() : -1;
    }
    return m_sourceMenuID;
}

void TBriefnessMenu::SaveSourceMenuID()
{
    // There is nothing to save for an unsaved menu or for one with no known source.
    if (ID() < 0 || m_sourceMenuID < 0)
        return;
    auto link = hierarchy()->GetByMenuID(ID());
    if (!link)
        throw EDataError(EDataError::Category::Other, QStringLiteral("食谱来源读取失败。"));
    // NoHierarchyRow marks a link that has no row yet, so the link is inserted with both keys; an
    // existing link is updated only when its source differs.
    if (link->sourceMenuID() == TMenu_Hierarchy::NoHierarchyRow) {
        link->SetMenuID(ID());
        link->SetSourceMenuID(m_sourceMenuID);
        link->Insert();
    } else if (link->sourceMenuID() != m_sourceMenuID) {
        link->SetSourceMenuID(m_sourceMenuID);
        link->Update();
    }
}

void TBriefnessMenu::checkCode()
{
    // CiEquals compares codes without regard to case, so codes that differ only in case clash. The
    // menu's own row is left out so that an update keeps its code.
    OpenSql(QStringLiteral("SELECT cBMCode FROM TBriefnessMenu WHERE %1 AND cBM_ID <> :id")
                .arg(Connection()->Dialect().CiEquals(QStringLiteral("cBMCode"), QStringLiteral(":code"))),
            {{QStringLiteral("code"), cBMCode()}, {QStringLiteral("id"), ID()}});
    const bool taken = !DataSet()->Eof();
    DataSet()->Close();
    if (taken)
        throw EDataError(EDataError::Category::Duplicate, kCodeTaken);
}

void TBriefnessMenu::writeLog(bool insert)
{
    WriteLog(QStringLiteral("简单食谱%1 %2(%3), BMCode(%4), Spmc(%5), PatientID(%6)  Qtzfy(%7), OperatorID(%8), OperatorDatetime (%9)")
                 .arg(insert ? QStringLiteral("新增") : QStringLiteral("更新"), insert ? QStringLiteral("ID") : QStringLiteral("BM_ID"))
                 .arg(ID())
                 .arg(cBMCode(), cSpmc())
                 .arg(cPatientID())
                 .arg(cQtzfy())
                 .arg(cOperatorID())
                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
}

void TBriefnessMenu::writeUnit(bool insert)
{
    // What a rolled back unit wrote is forgotten: the menu and its lines get back their keys
    // and flags, the tag changes stay pending, and the next save writes everything again.
    const TState before = SaveState();
    const TChildStates lineStates = SaveChildStates(m_items);
    QList<TTagCacheManager::TWrittenChange> tagChanges;
    bool headerWritten = false;
    // Inside a caller's transaction nothing is final before the caller commits.
    const bool joined = Connection()->TransactionDepth() > 0;
    try {
        TTransactionGuard guard(Connection());
        // The code check runs inside the guard, so its read shares the transaction with the
        // writes.
        checkCode();
        try {
            if (insert) {
                InsertRow();
                headerWritten = true;
            } else if (Modified()) {
                UpdateRow();
                headerWritten = true;
            }
        } catch (const EDataError &e) {
            // Another workstation saved the code after the check: the unique index refused it.
            if (e.category() != EDataError::Category::Duplicate)
                throw;
            // Rethrown with the code-taken message, while the driver's text, code and statement
            // are kept.
            throw EDataError(e.category(), kCodeTaken, e.driverText(), e.driverCode(), e.statement());
        }
        SaveItems();
        RefuseLinesWithoutFood(Connection(), KeptFoodLines(m_items, &TBriefnessMenuItem::cFoodCode, &TBriefnessMenuItem::cFoodName));
        m_tags->SetOwner(toBriefnessMenu, ID());
        // The written tag changes are kept, so that the cache accepts them only once the write is
        // final.
        tagChanges = m_tags->WriteChanges();
        SaveSourceMenuID();
        // A failed commit becomes an error, so the restore below runs for it as well.
        if (!guard.Commit())
            throw EDataError(EDataError::Category::Other, kEntity + QStringLiteral("保存失败！请重试。"));
    } catch (...) {
        RestoreState(before);
        // An insert is marked modified again after the restore, so the next save writes the header
        // once more.
        if (insert)
            SetModified(true);
        RestoreChildStates(m_items, lineStates);
        throw;
    }
    if (joined) {
        // Only the first save inside the caller's transaction records its state, because that is
        // the state to return to if the caller rolls back.
        if (!m_pending.active)
            m_pending = {true, insert, before, lineStates};
    } else {
        // Outside a caller's transaction the commit is final, so the tag cache takes the written
        // changes as its new base.
        m_tags->AcceptChanges(tagChanges);
    }
    if (headerWritten)
        writeLog(insert);
}

void TBriefnessMenu::SettleSave(bool committed)
{
    // The caller runs this after its own commit or rollback; it does nothing unless a joined save
    // left pending state.
    if (!m_pending.active)
        return;
    if (!committed) {
        RestoreState(m_pending.before);
        if (m_pending.insert)
            SetModified(true);
        RestoreChildStates(m_items, m_pending.lines);
    } else {
        // The tag changes were written; reading the links back takes them over.
        m_tags->Clear();
        m_tags->SetOwner(toBriefnessMenu, ID());
        LoadTags();
    }
    m_pending = {};
}

void TBriefnessMenu::Insert()
{
    writeUnit(true);
}

void TBriefnessMenu::Update()
{
    writeUnit(false);
}

void TBriefnessMenu::Delete()
{
    {
        TTransactionGuard guard(Connection());
        DeleteItems();
        // Lines, tags and the source link are removed before the header row, all in one
        // transaction.
        m_tags->RemoveAllTags(toBriefnessMenu, ID());
        hierarchy()->MarkSourceDeleted(ID());
        DeleteRow();
        if (!guard.Commit())
            throw EDataError(EDataError::Category::Other, kEntity + QStringLiteral("删除失败！请重试。"));
    }
    // Lines are flagged deleted only after the commit, so a failed delete leaves them as they
    // were.
    for (auto &item : m_items)
        item->SetDeleteFlag(true);
    WriteLog(QStringLiteral("简单食谱删除明细。食谱 ID(%1), Spmc(%2)").arg(ID()).arg(cSpmc()));
    WriteLog(QStringLiteral("简单食谱删除 ID(%1),Spmc(%2)").arg(ID()).arg(cSpmc()));
}

namespace {
//! The print query: keys and the head count are the only values in the text; the lines come
//! with the menu's columns (those both tables have come out once, the menu's first).
QString printSql(const TSqlDialect &dialect, int id, const QString &extraColumns)
{
    return QStringLiteral(
               "SELECT A.*, B.* FROM (SELECT TBriefnessMenu.*, bl1.cShow AS cCreator, bl2.cShow AS cOperator "
               "FROM TBriefnessMenu LEFT JOIN BaseLinkMan bl2 ON bl2.cID = TBriefnessMenu.cOperatorID "
               "LEFT JOIN BaseLinkMan bl1 ON bl1.cID = TBriefnessMenu.cCreatorID WHERE TBriefnessMenu.cBM_ID = %1) A, "
               "(SELECT TBriefnessMenuItems.*%2 FROM TBriefnessMenuItems WHERE cMenuID = %1) B "
               "WHERE A.cBM_ID = B.cMenuID ORDER BY %3, B.cFoodCode")
        .arg(QString::number(id), extraColumns, lineOrder(dialect, QStringLiteral("B.")));
}
} // namespace

void TBriefnessMenu::GetPrintSQL(QString &sql) const
{
    sql = printSql(Connection()->Dialect(), ID(), QString());
}

void TBriefnessMenu::GetOrganizationPrintSQL(int headCount, QString &sql) const
{
    const QString n = QString::number(headCount);
    // The head count is used twice: multiplied by each line's cYljgqz and rounded to three places
    // as cYlzl_Print, and as the constant cPrint_Jgfs. For example, 40 heads and 0.125 print
    // 5.000.
    sql = printSql(Connection()->Dialect(), ID(),
                   QStringLiteral(", ROUND(CAST(TBriefnessMenuItems.cYljgqz * %1 AS NUMERIC), 3) AS cYlzl_Print, %1 AS cPrint_Jgfs")
                       .arg(n));
}

void TBriefnessMenu::CopyAsNew()
{
    // The copy is saved as a new menu: header key -1, a prefixed name, and every line set to key
    // -1 and modified.
    SetID(-1);
    SetSpmc(QStringLiteral("复件 ") + cSpmc());
    SetModified(true);
    for (auto &item : m_items) {
        item->SetID(-1);
        item->SetModified(true);
    }
    // The copy is saved with the tags shown; those marked for removal are not the copy's.
    QStringList names;
    for (int i = 0; i < m_tags->GetCount(); ++i)
        if (m_tags->GetItem(i)->State != tsRemoved)
            names << m_tags->KeyAt(i);
    m_tags->Clear();
    // The owner stays -1 until the insert; writeUnit sets the new key before it writes the tags.
    m_tags->SetOwner(toBriefnessMenu, -1);
    for (const QString &name : names)
        m_tags->AddTag(name);
    // The copy starts with no source link.
    m_sourceMenuID = -1;
}

void TBriefnessMenu::CopyFrom(const TBriefnessMenu &source)
{
    for (int i = 0; i < Def().ColumnCount(); ++i) {
        // The key, code and patient stay this menu's own; taking the source's code would fail
        // checkCode on save.
        if (i == int(Col::cBM_ID) || i == int(Col::cBMCode) || i == int(Col::cPatientID))
            continue;
        StoreValue(i, source.Value(i));
    }
    SetSpmc(source.cSpmc());
    ClearItems();
    for (int i = 0; i < source.GetItemCount(); ++i) {
        const TBriefnessMenuItem *line = source.GetItem(i);
        // Lines flagged for deletion in the source are not copied.
        if (line->DeleteFlag())
            continue;
        TBriefnessMenuItem *copy = GetItem(AddItem());
        copy->Assign(*line);
        // Marked modified so that the next save writes them.
        copy->SetModified(true);
    }
    m_tags->Clear();
    for (int i = 0; i < source.Tags()->GetCount(); ++i)
        if (source.Tags()->GetItem(i)->State != tsRemoved)
            m_tags->AddTag(source.Tags()->KeyAt(i));
    // The source's key becomes this menu's source, which SaveSourceMenuID writes on save.
    m_sourceMenuID = source.ID();
}

// ---------------------------------------------------------------- TBriefnessMenus / manager

int TBriefnessMenus::GetRecordCount()
{
    return CountWithFilter(QStringLiteral("SELECT Count(cBM_ID) AS cRecordCount FROM TBriefnessMenu WHERE 1=1"));
}

int TBriefnessMenus::Open()
{
    return OpenWithFilter(kSelect + QStringLiteral(" WHERE 1=1"), kListOrder);
}

int TBriefnessMenus::OpenByEditType(int kind, const TSqlCondition &condition)
{
    TSqlCondition filter(QStringLiteral("TBriefnessMenu.cEdit_type = :edit_type"), {{QStringLiteral("edit_type"), kind}});
    try {
        // If the condition cannot be joined, the open reports -1 and leaves the filter as it was.
        filter.And(condition);
    } catch (const std::exception &) {
        return -1;
    }
    SetFilter(filter);
    return Open();
}

int TBriefnessMenus::OpenByPatient(int patientId, const TSqlCondition &condition)
{
    // Only one-day-menu assessments name a one-day menu; a menu two of them name comes once.
    SetOpenError(nullptr);
    try {
        OpenFilteredList(DataSet(),
                         kSelect + QStringLiteral(" WHERE TBriefnessMenu.cBM_ID IN (SELECT TMenuAssessment.cMenuID FROM TMenuAssessment "
                                                  "WHERE TMenuAssessment.cPatientID = %1 AND TMenuAssessment.cMenuType = 2)")
                                       .arg(patientId),
                         condition, kListOrder);
        return 0;
    } catch (const std::exception &) {
        SetOpenError(std::current_exception());
        return -1;
    }
}

std::unique_ptr<TBriefnessMenu> TBriefnessMenuManager::NewBriefnessMenu()
{
    auto menu = NewConnectedObject<TBriefnessMenu>(Connection());
    menu->Clear();
    return menu;
}

QString TBriefnessMenuManager::GetNewMenuCode(int kind)
{
    // Customised menus take the PR prefix and every other kind takes 6J; NewSerialCode builds the
    // code from that prefix over TBriefnessMenu.cBMCode.
    const QString prefix = kind == bmkCustomised ? QStringLiteral("PR") : QStringLiteral("6J");
    return NewSerialCode(Connection(), QStringLiteral("TBriefnessMenu"), QStringLiteral("cBMCode"), prefix, QString(), -1,
                         QStringLiteral("cBM_ID"), 7);
}

void InstallBriefnessMenuFactory()
{
    // Lets TMenuAssessment build full TBriefnessMenu objects on a connection while it sees only
    // the generated base type.
    TMenuAssessment::SetBriefnessMenuFactory([](TClientConnection *connection) -> std::unique_ptr<Tdb_BriefnessMenu> {
        return NewConnectedObject<TBriefnessMenu>(connection);
    });
}
