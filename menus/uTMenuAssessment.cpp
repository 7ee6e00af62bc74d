/*
 * Stores menu assessments and their per-nutrient results. An assessment names either a nutrition
 * menu (type 1, TMenu) or a one-day menu (type 2, TBriefnessMenu), and reads go through a UNION of
 * one half per type, each joining its own menu table. Saving an assessment saves its one-day menu
 * first in the same transaction and, on rollback, puts both back or lets the menu settle itself.
 * Deleting an assessment also deletes a customised one-day menu that no other assessment uses. The
 * menu object comes from an installable factory or falls back to a row loaded by key, and the
 * menu, DRIs and patient are loaded lazily whenever their keys change.
 */
#include "uTMenuAssessment.h"

#include "uTBriefnessMenu.h"
#include "uTDRIs.h"
#include "uTPatientInfo.h"
#include "uTTagCacheManager.h"
#include "uTdb_BriefnessMenu.h"

#include <QRegularExpression>

namespace {

// One-day menus: tag object type of their tag links, the kind of a patient's customised menu and
// the marker a copy's source link gets when its source is deleted.
constexpr int kBriefnessMenuTagType = 4;
constexpr int kCustomisedMenu = 1;
// Copies whose source is deleted get this value in sourceMenuID.
constexpr int kSourceMenuDeleted = -100;

// The two halves of the list: a UNION needs the same columns on both sides, and each half joins
// the table its menu type names. The filter goes into both halves.
const QString kJoins = QStringLiteral(
    " LEFT JOIN TPatientInfo ON TMenuAssessment.cPatientID = TPatientInfo.cID"
    " LEFT JOIN BaseLinkMan bl2 ON TMenuAssessment.cOperatorID = bl2.cID"
    " LEFT JOIN BaseLinkMan bl1 ON TMenuAssessment.cCreatorID = bl1.cID");
const QString kMenuHalf = QStringLiteral(
    "SELECT TMenuAssessment.*, bl1.cShow AS cCreator, bl2.cShow AS cOperator, TPatientInfo.cName AS cPatientName, "
    "TMenu.cMenuCode AS cMenuCode, TMenu.cSpmc AS cMenuName, '营养食谱' AS cMenuTypeName "
    "FROM TMenuAssessment LEFT JOIN TMenu ON TMenu.cID = TMenuAssessment.cMenuID") + kJoins
    + QStringLiteral(" WHERE TMenuAssessment.cMenuType = 1");
// Type 2 rows take their code from cBMCode under the same alias cMenuCode, so both halves line up.
const QString kBriefnessHalf = QStringLiteral(
    "SELECT TMenuAssessment.*, bl1.cShow AS cCreator, bl2.cShow AS cOperator, TPatientInfo.cName AS cPatientName, "
    "TBriefnessMenu.cBMCode AS cMenuCode, TBriefnessMenu.cSpmc AS cMenuName, '定制食谱' AS cMenuTypeName "
    "FROM TMenuAssessment LEFT JOIN TBriefnessMenu ON TMenuAssessment.cMenuID = TBriefnessMenu.cBM_ID") + kJoins
    + QStringLiteral(" WHERE TMenuAssessment.cMenuType = 2");
// A union's row order is arbitrary on PostgreSQL.
const QString kListOrder = QStringLiteral(" ORDER BY cCreatDatetime, cID");

const QString kResultSelect = QStringLiteral(
    "SELECT TMenuAssessmentResult.*, bl1.cShow AS cCreator, bl2.cShow AS cOperator FROM TMenuAssessmentResult "
    "LEFT JOIN BaseLinkMan bl2 ON bl2.cID = TMenuAssessmentResult.cOperatorID "
    "LEFT JOIN BaseLinkMan bl1 ON bl1.cID = TMenuAssessmentResult.cCreatorID");

//! The one-day menu row an assessment holds by default: loaded by its key (the generated row
//! loads by its code, which a menu named by an assessment's cMenuID does not come with).
class TAssessedBriefnessMenu : public Tdb_BriefnessMenu
{
public:
    void Load() override
    {
        LoadWhere(QStringLiteral("cBM_ID = :id"), {{QStringLiteral("id"), ID()}});
    }
};

TMenuAssessment::TBriefnessMenuFactory &briefnessMenuFactory()
{
    // Empty until SetBriefnessMenuFactory stores one; as a function-local static it exists from
    // its first use.
    static TMenuAssessment::TBriefnessMenuFactory factory;
    return factory;
}

//! The union of both halves with the condition in each: the second half's placeholders are
//! renamed, so that each value is bound once per half.
QString unionSql(const TSqlCondition &filter, TSqlParamList &params)
{
    // An empty filter adds no condition and leaves params as it was.
    if (filter.IsEmpty())
        return kMenuHalf + QStringLiteral(" UNION ALL ") + kBriefnessHalf;
    // With the filter "TMenuAssessment.cID = :id" and id 5, the first half keeps :id, the second
    // gets :id_u2, and params holds id=5 and id_u2=5.
    static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QString second = filter.Text();
    second.replace(placeholder, QStringLiteral(":\\1_u2"));
    params = filter.Params();
    for (const auto &p : filter.Params())
        params.append({p.first + QStringLiteral("_u2"), p.second});
    return kMenuHalf + QStringLiteral(" AND (") + filter.Text() + QStringLiteral(") UNION ALL ") + kBriefnessHalf
           + QStringLiteral(" AND (") + second + QLatin1Char(')');
}

} // namespace

const TTdbTableDef &uTMenuAssessment::AssessmentTable()
{
    static const TTdbTableDef def(QStringLiteral("TMenuAssessment"), {KVS_TDB_MENUASSESSMENT(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &uTMenuAssessment::ResultTable()
{
    static const TTdbTableDef def(QStringLiteral("TMenuAssessmentResult"), {KVS_TDB_MENUASSESSMENTRESULT(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

// ---------------------------------------------------------------- TMenuAssessment

TMenuAssessment::TMenuAssessment() : TTdbRecord(uTMenuAssessment::AssessmentTable())
{
    Clear();
}

TMenuAssessment::~TMenuAssessment() = default;

void TMenuAssessment::SetBriefnessMenuFactory(TBriefnessMenuFactory factory)
{
    // Only assessments that have not yet made their menu object use the new factory; a menu
    // already made is kept.
    briefnessMenuFactory() = std::move(factory);
}

void TMenuAssessment::Clear()
{
    // Only the row is reset; the menu, DRIs and patient objects stay and reload when the keys they
    // are compared with change.
    TTdbRecord::Clear();
}

void TMenuAssessment::SaveMenu()
{
    // A nutrition menu is never saved from here: it must already have a key of 1 or more, or the
    // save stops with an error.
    if (cMenuType() == amtMenu) {
        if (cMenuID() < 1)
            throw EDataError(EDataError::Category::Other, QStringLiteral("营养食谱还没有保存，请先保存营养食谱！"));
        return;
    }
    if (cMenuType() != amtBriefnessMenu || !m_menu)
        return;
    // A one-day menu with a key is updated; an unsaved one is inserted, and its new key becomes
    // cMenuID before the assessment row is written.
    if (m_menu->ID() >= 0) {
        m_menu->Update();
    } else {
        m_menu->Insert();
        SetMenuID(m_menu->ID());
    }
}

void TMenuAssessment::writeUnit(bool insert)
{
    // A rolled back save leaves the assessment and its menu as they were, so that the next save
    // writes both again.
    const TState before = SaveState();
    const bool hadMenu = m_menu != nullptr;
    // Only menus that are not full one-day menus are put back from this snapshot; full ones settle
    // their own state.
    const TTdbRecord::TState menuBefore = hadMenu ? m_menu->SaveState() : TTdbRecord::TState{};
    // A one-day menu with lines and tags learns how the transaction it was saved in ended.
    auto *fullMenu = dynamic_cast<TBriefnessMenu *>(m_menu.get());
    try {
        TTransactionGuard guard(Connection());
        SaveMenu();
        if (insert) {
            InsertRow();
        } else if (Modified()) {
            WriteRow();
            SetModified(false);
        } else {
            // An unchanged assessment still commits, since SaveMenu may have written its menu; no
            // audit line follows.
            guard.Commit();
            if (fullMenu)
                fullMenu->SettleSave(true);
            return;
        }
        guard.Commit();
    } catch (...) {
        // Any failure rolls the assessment back to its snapshot; a full one-day menu is told the
        // save failed, so its row, lines and tags stay pending.
        RestoreState(before);
        if (fullMenu)
            fullMenu->SettleSave(false);
        else if (hadMenu && m_menu)
            m_menu->RestoreState(menuBefore);
        throw;
    }
    if (fullMenu)
        fullMenu->SettleSave(true);
    // Audit lines come only after the commit; after an insert, Modified goes back to its value
    // from before the save.
    if (insert) {
        SetModified(before.modified);
        WriteLog(QStringLiteral("食谱营养评价信息新增 ID(%1)").arg(ID()));
    } else {
        WriteLog(QStringLiteral("食谱营养评价信息修改 ID(%1)").arg(ID()));
    }
}

void TMenuAssessment::Insert()
{
    writeUnit(true);
}

void TMenuAssessment::Update()
{
    writeUnit(false);
}

bool TMenuAssessment::deleteCustomisedMenu(int menuId, QString &menuName)
{
    // One query reads the menu's name and kind and counts the other type-2 assessments naming it;
    // :menu2 binds the same key a second time under its own name.
    OpenSql(QStringLiteral("SELECT cSpmc, cEdit_type, (SELECT count(*) FROM TMenuAssessment A WHERE A.cMenuType = 2 "
                           "AND A.cMenuID = :menu AND A.cID <> :id) AS cOthers FROM TBriefnessMenu WHERE cBM_ID = :menu2"),
            {{QStringLiteral("menu"), menuId}, {QStringLiteral("id"), ID()}, {QStringLiteral("menu2"), menuId}});
    const bool found = !DataSet()->Eof();
    // Deleted only when the menu is customised (kind 1) and unused elsewhere: a menu that
    // assessment 8 also names gives cOthers 1 and is kept. The name is read whenever the row
    // exists.
    const bool own = found && DataSet()->FieldByName(QStringLiteral("cEdit_type")).AsInteger() == kCustomisedMenu
                     && DataSet()->FieldByName(QStringLiteral("cOthers")).AsInteger() == 0;
    if (found)
        menuName = DataSet()->FieldByName(QStringLiteral("cSpmc")).AsString().trimmed();
    DataSet()->Close();
    if (!own)
        return false;
    // Lines, tag links, the source marks of copies made from it, then the row, all inside the
    // caller's transaction.
    ExecSql(QStringLiteral("DELETE FROM TBriefnessMenuItems WHERE cMenuID = :menu"), {{QStringLiteral("menu"), menuId}});
    TTagCacheManager tags(Connection());
    tags.RemoveAllTags(kBriefnessMenuTagType, menuId);
    ExecSql(QStringLiteral("UPDATE TMenu_Hierarchy SET sourceMenuID = :deleted WHERE sourceMenuID = :menu"),
            {{QStringLiteral("deleted"), kSourceMenuDeleted}, {QStringLiteral("menu"), menuId}});
    ExecSql(QStringLiteral("DELETE FROM TBriefnessMenu WHERE cBM_ID = :menu"), {{QStringLiteral("menu"), menuId}});
    return true;
}

void TMenuAssessment::Delete()
{
    QString menuName;
    // Only one-day-menu assessments can take their menu with them; the others use -1, which skips
    // the menu.
    const int menuId = cMenuType() == amtBriefnessMenu ? cMenuID() : -1;
    bool menuDeleted = false;
    {
        // The menu's removal and the assessment row share one guard and are committed only once
        // both have run.
        TTransactionGuard guard(Connection());
        if (menuId > 0)
            menuDeleted = deleteCustomisedMenu(menuId, menuName);
        DeleteRow();
        guard.Commit();
    }
    if (menuDeleted) {
        // A loaded menu object for the deleted key drops to -1, so a later save inserts instead of
        // updating a row that is gone.
        if (m_menu && m_menu->ID() == menuId)
            m_menu->SetID(-1);
        WriteLog(QStringLiteral("简单食谱删除明细。食谱 ID(%1), Spmc(%2)").arg(menuId).arg(menuName));
        WriteLog(QStringLiteral("简单食谱删除 ID(%1),Spmc(%2)").arg(menuId).arg(menuName));
    }
    WriteLog(QStringLiteral("食谱营养评价信息删除 ID(%1)").arg(ID()));
}

void TMenuAssessment::Load()
{
    // Loading through the union brings the joined names and the menu's code, name and type text
    // with the row.
    TSqlCondition key(QStringLiteral("TMenuAssessment.cID = :id"), {{QStringLiteral("id"), ID()}});
    TSqlParamList params;
    const QString sql = unionSql(key, params);
    LoadFirst(sql, params);
}

void TMenuAssessment::LoadFromDataSet(TClientDataSet *dataSet)
{
    // At the end of the data the whole row is reset, unlike TMenu, which empties only the key and
    // the code.
    if (dataSet->Eof()) {
        Clear();
        return;
    }
    ReadRow(dataSet);
}

Tdb_BriefnessMenu *TMenuAssessment::GetBriefnessMenu()
{
    if (!m_menu) {
        // Made once: the factory's menu when a factory is installed and returns one, otherwise a
        // row that loads by its key.
        m_menu = briefnessMenuFactory() ? briefnessMenuFactory()(Connection()) : nullptr;
        if (!m_menu)
            m_menu = NewConnectedObject<TAssessedBriefnessMenu>(Connection());
        m_menu->Clear();
    }
    // Reloads whenever a type-2 assessment names another key: with cMenuID 7 and the menu at -1,
    // the key becomes 7 and the menu is loaded; type-1 assessments leave it untouched.
    if (cMenuType() == amtBriefnessMenu && cMenuID() != -1 && m_menu->ID() != cMenuID()) {
        m_menu->SetID(cMenuID());
        m_menu->Load();
    }
    return m_menu.get();
}

TDRIs *TMenuAssessment::GetDRIs()
{
    if (!m_dris) {
        m_dris = NewConnectedObject<TDRIs>(Connection());
        m_dris->Clear();
    }
    // Made once, then loaded again only when cDRIsID is set and differs from the loaded key; the
    // patient below works the same way.
    if (cDRIsID() != -1 && m_dris->ID() != cDRIsID()) {
        m_dris->SetID(cDRIsID());
        m_dris->Load();
    }
    return m_dris.get();
}

TPatientInfo *TMenuAssessment::GetPatientInfo()
{
    if (!m_patient) {
        m_patient = NewConnectedObject<TPatientInfo>(Connection());
        m_patient->Clear();
    }
    if (cPatientID() != -1 && m_patient->ID() != cPatientID()) {
        m_patient->SetID(cPatientID());
        m_patient->Load();
    }
    return m_patient.get();
}

void TMenuAssessment::GetMenuTypeText(QString &text) const
{
    // Other types leave the text unchanged.
    if (cMenuType() == amtMenu)
        text = QStringLiteral("营养食谱");
    else if (cMenuType() == amtBriefnessMenu)
        text = QStringLiteral("一日食谱");
}

void TMenuAssessment::GetPrintSQL(QString &sql) const
{
    // Keys are the only values written into the text. Columns both tables have come out once, the
    // menu's first, which is what the label's template reads.
    sql = QStringLiteral("SELECT A.*, P.* FROM (SELECT TBriefnessMenu.*, bl1.cShow AS cCreator, bl2.cShow AS cOperator "
                         "FROM TBriefnessMenu LEFT JOIN BaseLinkMan bl2 ON bl2.cID = TBriefnessMenu.cOperatorID "
                         "LEFT JOIN BaseLinkMan bl1 ON bl1.cID = TBriefnessMenu.cCreatorID WHERE TBriefnessMenu.cBM_ID = %1) A "
                         "CROSS JOIN TPatientInfo P WHERE P.cID = %2")
              .arg(cMenuID())
              .arg(cPatientID());
}

// ---------------------------------------------------------------- TMenuAssessments

TMenuAssessments::TMenuAssessments() : TTdbList(uTMenuAssessment::AssessmentTable()) {}

int TMenuAssessments::GetRecordCount()
{
    // Counts on the assessment table alone with the filter, without the union halves.
    return CountWithFilter(QStringLiteral("SELECT Count(cID) AS cRecordCount FROM TMenuAssessment WHERE 1=1"));
}

int TMenuAssessments::Open()
{
    try {
        TSqlParamList params;
        // The filter goes into both halves, and the fixed order is appended after the union.
        const QString sql = unionSql(Filter(), params) + kListOrder;
        TClientDataSet *ds = DataSet();
        ds->Close();
        ds->SetCommandText(sql);
        for (const auto &p : params)
            ds->SetParam(p.first, p.second);
        ds->Open();
        return 0;
    } catch (const std::exception &) {
        DataSet()->Close();
        return -1;
    }
}

int TMenuAssessments::OpenForPatient(int patientId)
{
    // The filter stays set, so later Open and GetRecordCount calls keep this patient.
    SetFilter(TSqlCondition(QStringLiteral("TMenuAssessment.cPatientID = :patient"), {{QStringLiteral("patient"), patientId}}));
    return Open();
}

// ---------------------------------------------------------------- TMenuAssessmentResult

TMenuAssessmentResult::TMenuAssessmentResult() : TTdbRecord(uTMenuAssessment::ResultTable())
{
    Clear();
}

void TMenuAssessmentResult::SetCompared(double standard, double value)
{
    SetStandardValue(standard);
    SetValue(value);
    // Standard 2000 and value 1800 give 90 percent and an adjustment of -200; a standard of 0
    // gives 0 percent.
    SetPercent(standard == 0 ? 0.0 : value / standard * 100);
    SetAdjustValue(value - standard);
}

void TMenuAssessmentResult::log(const QString &text)
{
    if (m_deferred)
        m_deferred->append(text);
    else
        WriteLog(text);
}

void TMenuAssessmentResult::Insert()
{
    const bool modified = Modified();
    InsertRow();
    // Modified goes back to its value before the insert, so a modified result stays flagged and a
    // following Update writes it again.
    SetModified(modified);
    log(QStringLiteral("食谱营养评价结果信息信息新增 ID(%1)").arg(ID()));
}

void TMenuAssessmentResult::Update()
{
    // An unchanged result is neither written nor logged.
    if (!Modified())
        return;
    WriteRow();
    SetModified(false);
    log(QStringLiteral("食谱营养评价结果信息信息修改 ID(%1)").arg(ID()));
}

void TMenuAssessmentResult::Delete()
{
    DeleteRow();
    log(QStringLiteral("食谱营养评价结果信息信息删除 ID(%1)").arg(ID()));
}

void TMenuAssessmentResult::Load()
{
    LoadFirst(kResultSelect + QStringLiteral(" WHERE TMenuAssessmentResult.cID = :id"), {{QStringLiteral("id"), ID()}});
}

// ---------------------------------------------------------------- TMenuAssessmentResults

TMenuAssessmentResults::TMenuAssessmentResults() : TTdbList(uTMenuAssessment::ResultTable()) {}

int TMenuAssessmentResults::GetRecordCount()
{
    return CountWithFilter(QStringLiteral("SELECT Count(cID) AS cRecordCount FROM TMenuAssessmentResult WHERE 1=1"));
}

int TMenuAssessmentResults::Open()
{
    // A run's rows are shown in the order the wizard wrote them, on both engines.
    return OpenWithFilter(kResultSelect + QStringLiteral(" WHERE 1=1"), QStringLiteral("TMenuAssessmentResult.cID"));
}
