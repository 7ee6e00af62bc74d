/*
 * Puts the two kinds of assessed menu, the nutrition menu TMenu and the one-day menu
 * Tdb_BriefnessMenu, behind the common TAssessedMenu interface and builds their evaluation print
 * SQL. It also holds the fixed list of compared nutrients, the energy and macronutrient
 * arithmetic, and the condition that picks DRIs rows. AssessedMenuOf tries the registered kind
 * factories in order and returns the first adapter that accepts the object.
 * TMenuAssessmentRun::Compute reads the adapter's menu row and a DRIs row, and replaces its GUID's
 * result rows in one transaction. It writes the deferred audit lines only after the commit, and
 * OpenResults then filters a result list on that GUID.
 */
#include "uTMenuAssessmentRun.h"

#include "uTMenu.h"
#include "uTNutrientAnalysis.h"
#include "uTSqlDialect.h"
#include "uTSystemLog.h"
#include "uTdb_BriefnessMenu.h"
#include "uTvxEngine.h"
#include "uTvxSystemSettings.h"

#include <QUuid>

namespace {

// One-day menus by their kind (cEdit_type): a group menu prints its raw weights for the head
// count of the group.
constexpr int kGroupMenu = 2;
// Name of the system setting whose integer value is the group head count read by the group menu
// print.
const QString kHeadCount = QStringLiteral("ORGANIZATION_MEMBER");

//! The standard's columns the evaluation prints, each as cDRIs<column>.
QString drisColumns()
{
    // Built once and shared by every call; each entry becomes "C.<column> AS cDRIs<column without
    // its leading c>", e.g. "cEncal" gives "C.cEncal AS cDRIsEncal".
    static const QStringList columns = {
        QStringLiteral("cEncal"), QStringLiteral("cEnJ"),  QStringLiteral("cPro"),         QStringLiteral("cRVp"),
        QStringLiteral("cPCp"),   QStringLiteral("cFat"),  QStringLiteral("cPCf"),         QStringLiteral("cRVf"),
        QStringLiteral("cCHO"),   QStringLiteral("cPCc"),  QStringLiteral("cDf"),          QStringLiteral("cCholesterol"),
        QStringLiteral("cVA"),    QStringLiteral("cVB1"),  QStringLiteral("cVB2"),         QStringLiteral("cNn"),
        QStringLiteral("cVC"),    QStringLiteral("cVE"),   QStringLiteral("cFA"),          QStringLiteral("cVD"),
        QStringLiteral("cVB6"),   QStringLiteral("cVB12"), QStringLiteral("cPA"),          QStringLiteral("cCholine"),
        QStringLiteral("cBi"),    QStringLiteral("cCa"),   QStringLiteral("cP"),           QStringLiteral("cK"),
        QStringLiteral("cNa"),    QStringLiteral("cMg"),   QStringLiteral("cFe"),          QStringLiteral("cZn"),
        QStringLiteral("cSe"),    QStringLiteral("cCu"),   QStringLiteral("cMn"),          QStringLiteral("cI"),
        QStringLiteral("cF"),     QStringLiteral("cCr"),   QStringLiteral("cMo")};
    QStringList parts;
    for (const QString &c : columns)
        parts << QStringLiteral("C.%1 AS cDRIs%2").arg(c, c.mid(1));
    return parts.join(QStringLiteral(", "));
}

//! The evaluation's print: the menu (A) and its lines (B) with the standard's columns, and the
//! patient's columns, or blank name, sex and case number without a patient. Keys and the head
//! count are the only values in the text.
QString evaluationSql(TClientConnection *connection, const QString &menuSelect, const QString &linesSelect,
                      const QString &menuKey, int drisKey, int patientKey)
{
    // A key of 0 or below drops the TPatientInfo join, and blank literal columns keep the report's
    // cName, cGender and cCaseNo fields present.
    const bool patient = patientKey > 0;
    // Without a connection there is no dialect, so the lines fall back to plain ordering on B.cCb.
    const QString order = connection ? connection->Dialect().PinyinOrder(QStringLiteral("B.cCb")) : QStringLiteral("B.cCb");
    // The first arg call fills %1 to %6, the next fills %7 with the standard's key, the last fills
    // %8 and %9. C is matched by cID only, so every menu line pairs with the one standard row.
    return QStringLiteral("SELECT A.*, B.*, %1, %2 FROM (%3) A, (%4) B, TDRIs C%5 WHERE A.%6 = B.cMenuID AND C.cID = %7%8 "
                          "ORDER BY %9 DESC")
        .arg(drisColumns(), patient ? QStringLiteral("P.*") : QStringLiteral("' ' AS cName, ' ' AS cGender, ' ' AS cCaseNo"),
             menuSelect, linesSelect, patient ? QStringLiteral(", TPatientInfo P") : QString(), menuKey)
        .arg(drisKey)
        .arg(patient ? QStringLiteral(" AND P.cID = %1").arg(patientKey) : QString(), order);
}

// Borrows the TMenu it wraps; the adapter never deletes it, so it must not outlive the menu.
class TNutritionMenuAdapter : public TAssessedMenu
{
public:
    explicit TNutritionMenuAdapter(TMenu *menu) : m_menu(menu) {}
    TDataObjectRoot *Object() const override { return m_menu; }
    int MenuType() const override { return amtMenu; }
    int Key() const override { return m_menu->ID(); }
    void LoadByKey(int key) override
    {
        m_menu->SetID(key);
        m_menu->Load();
    }
    QString Table() const override { return QStringLiteral("TMenu"); }
    QString KeyColumn() const override { return QStringLiteral("cID"); }
    // Always succeeds with report "MenuNA"; the message argument is left untouched.
    bool PrintQuery(int drisKey, int patientKey, QString &reportKey, QString &sql, QString &) const override
    {
        const QString key = QString::number(Key());
        reportKey = QStringLiteral("MenuNA");
        sql = evaluationSql(m_menu->Connection(),
                            QStringLiteral("SELECT TMenu.*, bl1.cShow AS cCreator, bl2.cShow AS cOperator FROM TMenu "
                                           "LEFT JOIN BaseLinkMan bl2 ON bl2.cID = TMenu.cOperatorID "
                                           "LEFT JOIN BaseLinkMan bl1 ON bl1.cID = TMenu.cCreatorID WHERE TMenu.cID = %1")
                                .arg(key),
                            QStringLiteral("SELECT TMenuItems.*, TRecipe.cRCode AS cRecipeCode, TRecipe.cSpmc AS cRecipeName "
                                           "FROM TMenuItems LEFT JOIN TRecipe ON TMenuItems.cRecipeID = TRecipe.cRID "
                                           "WHERE TMenuItems.cMenuID = %1")
                                .arg(key),
                            QStringLiteral("cID"), drisKey, patientKey);
        return true;
    }

private:
    TMenu *m_menu;
};

// Borrows the one-day menu as the nutrition adapter borrows its TMenu.
class TBriefnessMenuAdapter : public TAssessedMenu
{
public:
    explicit TBriefnessMenuAdapter(Tdb_BriefnessMenu *menu) : m_menu(menu) {}
    TDataObjectRoot *Object() const override { return m_menu; }
    int MenuType() const override { return amtBriefnessMenu; }
    int Key() const override { return m_menu->ID(); }
    void LoadByKey(int key) override
    {
        // The ID is set first so that a missing row can reset it to -1 below. Callers detect "no
        // such menu" from ID() alone.
        m_menu->SetID(key);
        // The generated row loads by its code; a key names the menu here.
        TClientDataSet ds(m_menu->Connection());
        ds.SetCommandText(QStringLiteral("SELECT * FROM TBriefnessMenu WHERE cBM_ID = :id"));
        ds.SetParam(QStringLiteral("id"), key);
        ds.Open();
        if (ds.Eof())
            m_menu->SetID(-1);
        else
            m_menu->ReadRow(&ds);
    }
    QString Table() const override { return QStringLiteral("TBriefnessMenu"); }
    QString KeyColumn() const override { return QStringLiteral("cBM_ID"); }
    bool PrintQuery(int drisKey, int patientKey, QString &reportKey, QString &sql, QString &message) const override
    {
        const QString key = QString::number(Key());
        const QString menuSelect =
            QStringLiteral("SELECT TBriefnessMenu.*, bl1.cShow AS cCreator, bl2.cShow AS cOperator FROM TBriefnessMenu "
                           "LEFT JOIN BaseLinkMan bl2 ON bl2.cID = TBriefnessMenu.cOperatorID "
                           "LEFT JOIN BaseLinkMan bl1 ON bl1.cID = TBriefnessMenu.cCreatorID WHERE TBriefnessMenu.cBM_ID = %1")
                .arg(key);
        // Kinds 0 and 1 share the plain report; kind 2 (group) needs the head count; any other
        // kind returns false with a message and no SQL.
        const int kind = m_menu->cEdit_type();
        if (kind == 0 || kind == 1) {
            reportKey = QStringLiteral("BriefnessMenuNA");
            sql = evaluationSql(m_menu->Connection(), menuSelect,
                                QStringLiteral("SELECT TBriefnessMenuItems.* FROM TBriefnessMenuItems WHERE cMenuID = %1").arg(key),
                                QStringLiteral("cBM_ID"), drisKey, patientKey);
            return true;
        }
        if (kind != kGroupMenu) {
            message = QStringLiteral("该类食谱没有营养评价报表。");
            return false;
        }
        // The head count of the group: a missing or broken setting is reported, not raised.
        TvxEngine *engine = TvxEngine::Current();
        // The comma expression runs EnsureLoaded before Find. A missing engine or settings object
        // gives a null setting, which leaves ok false below.
        TSystemSettingValue *setting = engine && engine->Settings() ? (engine->Settings()->EnsureLoaded(),
                                                                       engine->Settings()->Find(kHeadCount))
                                                                    : nullptr;
        bool ok = false;
        // The value is trimmed before toInt, so " 30 " reads as 30; text that is not an integer,
        // or no setting at all, refuses the print with the message.
        const int members = setting ? setting->Value().trimmed().toInt(&ok) : 0;
        if (!ok) {
            message = QStringLiteral("系统设置“%1”没有团体人数（应为整数），不能打印团体食谱评价。").arg(kHeadCount);
            return false;
        }
        reportKey = QStringLiteral("OrganizationMenuNA");
        // Each line's raw weight cYljgqz is multiplied by the head count and rounded to 3 places,
        // e.g. 0.125 with 30 members prints 3.75. The patient key is -1, so a group print always
        // has blank patient columns.
        sql = evaluationSql(m_menu->Connection(), menuSelect,
                            QStringLiteral("SELECT TBriefnessMenuItems.*, ROUND(CAST(TBriefnessMenuItems.cYljgqz * %1 AS NUMERIC), 3) "
                                           "AS cYlzl_Print, %1 AS cPrint_Jgfs FROM TBriefnessMenuItems WHERE cMenuID = %2")
                                .arg(members)
                                .arg(key),
                            QStringLiteral("cBM_ID"), drisKey, -1);
        return true;
    }

private:
    Tdb_BriefnessMenu *m_menu;
};

// The kind factories, tried in order by AssessedMenuOf; the first non-null adapter wins. The
// built-in list starts with the nutrition menu kind.
std::vector<TAssessedMenuKind> &kinds()
{
    static std::vector<TAssessedMenuKind> list = {
        [](TDataObjectRoot *o) -> std::unique_ptr<TAssessedMenu> {
            // dynamic_cast yields null for any other object type, so this factory declines it and
            // the next kind is tried.
            auto *m = dynamic_cast<TMenu *>(o);
            return m ? std::make_unique<TNutritionMenuAdapter>(m) : nullptr;
        },
        [](TDataObjectRoot *o) -> std::unique_ptr<TAssessedMenu> {
            auto *m = dynamic_cast<Tdb_BriefnessMenu *>(o);
            return m ? std::make_unique<TBriefnessMenuAdapter>(m) : nullptr;
        }};
    return list;
}

} // namespace

void uTMenuAssessmentRun::RegisterMenuKind(TAssessedMenuKind kind)
{
    // Inserted at the front, so a registered kind is tried before all earlier ones and can take
    // over a type a built-in kind would accept.
    kinds().insert(kinds().begin(), std::move(kind));
}

std::unique_ptr<TAssessedMenu> uTMenuAssessmentRun::AssessedMenuOf(TDataObjectRoot *menu)
{
    // A null object gets no adapter before any factory is called.
    if (!menu)
        return nullptr;
    for (const TAssessedMenuKind &kind : kinds())
        if (auto adapter = kind(menu))
            return adapter;
    return nullptr;
}

// The 27 compared nutrients as name, menu column and DRIs column. They match except cholesterol,
// read from the menu's cCh and the standard's cCholesterol. Compute writes one result row per
// entry, in this order.
const std::vector<uTMenuAssessmentRun::TItem> &uTMenuAssessmentRun::Items()
{
    static const std::vector<TItem> items = {
        {QStringLiteral("能量(Encal)"), QStringLiteral("cEncal"), QStringLiteral("cEncal")},
        {QStringLiteral("能量(EnJ)"), QStringLiteral("cEnJ"), QStringLiteral("cEnJ")},
        {QStringLiteral("蛋白质"), QStringLiteral("cPro"), QStringLiteral("cPro")},
        {QStringLiteral("蛋白质占总热能"), QStringLiteral("cPCp"), QStringLiteral("cPCp")},
        {QStringLiteral("脂肪"), QStringLiteral("cFat"), QStringLiteral("cFat")},
        {QStringLiteral("脂肪占总热能"), QStringLiteral("cPCf"), QStringLiteral("cPCf")},
        {QStringLiteral("碳水化合物"), QStringLiteral("cCHO"), QStringLiteral("cCHO")},
        {QStringLiteral("碳水化合物占总热能"), QStringLiteral("cPCc"), QStringLiteral("cPCc")},
        {QStringLiteral("膳食纤维"), QStringLiteral("cDf"), QStringLiteral("cDf")},
        {QStringLiteral("胆固醇"), QStringLiteral("cCh"), QStringLiteral("cCholesterol")},
        {QStringLiteral("维生素A"), QStringLiteral("cVA"), QStringLiteral("cVA")},
        {QStringLiteral("维生素B1"), QStringLiteral("cVB1"), QStringLiteral("cVB1")},
        {QStringLiteral("维生素B2"), QStringLiteral("cVB2"), QStringLiteral("cVB2")},
        {QStringLiteral("烟酸"), QStringLiteral("cNn"), QStringLiteral("cNn")},
        {QStringLiteral("维生素C"), QStringLiteral("cVC"), QStringLiteral("cVC")},
        {QStringLiteral("维生素E"), QStringLiteral("cVE"), QStringLiteral("cVE")},
        {QStringLiteral("叶酸"), QStringLiteral("cFA"), QStringLiteral("cFA")},
        {QStringLiteral("钙"), QStringLiteral("cCa"), QStringLiteral("cCa")},
        {QStringLiteral("磷"), QStringLiteral("cP"), QStringLiteral("cP")},
        {QStringLiteral("钾"), QStringLiteral("cK"), QStringLiteral("cK")},
        {QStringLiteral("钠"), QStringLiteral("cNa"), QStringLiteral("cNa")},
        {QStringLiteral("镁"), QStringLiteral("cMg"), QStringLiteral("cMg")},
        {QStringLiteral("铁"), QStringLiteral("cFe"), QStringLiteral("cFe")},
        {QStringLiteral("锌"), QStringLiteral("cZn"), QStringLiteral("cZn")},
        {QStringLiteral("硒"), QStringLiteral("cSe"), QStringLiteral("cSe")},
        {QStringLiteral("铜"), QStringLiteral("cCu"), QStringLiteral("cCu")},
        {QStringLiteral("锰"), QStringLiteral("cMn"), QStringLiteral("cMn")}};
    return items;
}

double uTMenuAssessmentRun::EnergyMJ(double kcal)
{
    // Converts at 0.004183 MJ per kcal before RoundTo2, e.g. 2000 kcal gives 8.366.
    return RoundTo2(kcal * 0.004183);
}

uTMenuAssessmentRun::TMacroShares uTMenuAssessmentRun::DeriveMacros(double kcal, double protein, double fat)
{
    TMacroShares m;
    // Carbohydrate grams are the energy left after protein at 4 kcal/g and fat at 9 kcal/g,
    // divided by 4. E.g. 2000 kcal, 75 g protein and 60 g fat give (2000 - 300 - 540) / 4 = 290 g;
    // it goes negative when protein and fat exceed the energy.
    m.carbohydrate = (kcal - 4 * protein - 9 * fat) / 4;
    // Shares are percentages of energy: the example gives protein 15, carbohydrate 58 and fat 27.
    // At 0 kcal they stay as TMacroShares sets them, avoiding a division by zero.
    if (kcal != 0) {
        m.protein = protein * 4 / kcal * 100;
        m.carbohydrateShare = m.carbohydrate * 4 / kcal * 100;
        m.fat = fat * 9 / kcal * 100;
    }
    return m;
}

TSqlCondition uTMenuAssessmentRun::DRIsCondition(int tab, std::optional<int> age, const QString &stage, const QString &activity)
{
    TvxEngine *engine = TvxEngine::Current();
    // Without an engine connection a default TSqlDialect builds the LIKE clauses.
    const TSqlDialect dialect = engine && engine->Connection() ? engine->Connection()->Dialect() : TSqlDialect();
    TSqlParamList params;
    QStringList parts;
    // The male tab selects cType 1, the female tab cType 2, and any other tab every type above 2.
    parts << (tab == tabMale ? QStringLiteral("cType = 1") : tab == tabFemale ? QStringLiteral("cType = 2") : QStringLiteral("cType > 2"));
    // The age must equal a row's cAge_min exactly; no range is searched.
    if (age) {
        parts << QStringLiteral("cAge_min = :age");
        params.append({QStringLiteral("age"), *age});
    }
    static const QStringList stages = {QStringLiteral("早期"), QStringLiteral("中期"), QStringLiteral("晚期")};
    // Only the three listed stage texts, after trimming, add a clause; empty or other text leaves
    // stage unfiltered. The activity level below follows the same rule.
    if (stages.contains(stage.trimmed())) {
        parts << dialect.LikeClause(QStringLiteral("cPL"), QStringLiteral(":pl"));
        params.append({QStringLiteral("pl"), SqlLikeContains(stage.trimmed())});
    }
    static const QStringList levels = {QStringLiteral("轻"), QStringLiteral("中"), QStringLiteral("重")};
    if (levels.contains(activity.trimmed())) {
        parts << dialect.LikeClause(QStringLiteral("cPAL"), QStringLiteral(":pal"));
        params.append({QStringLiteral("pal"), SqlLikeContains(activity.trimmed())});
    }
    return TSqlCondition(parts.join(QStringLiteral(" AND ")), params);
}

// ---------------------------------------------------------------- TAssessableBriefnessMenus

TAssessableBriefnessMenus::TAssessableBriefnessMenus() : TTdbList(uTdb_BriefnessMenu::Table()) {}

int TAssessableBriefnessMenus::Open()
{
    // One-day menus with their operator's display name joined; the second argument is the
    // qualified key column.
    return OpenWithFilter(QStringLiteral("SELECT TBriefnessMenu.*, bl2.cShow AS cOperator FROM TBriefnessMenu "
                                         "LEFT JOIN BaseLinkMan bl2 ON bl2.cID = TBriefnessMenu.cOperatorID WHERE 1=1"),
                          QStringLiteral("TBriefnessMenu.cBM_ID"));
}

// ---------------------------------------------------------------- TMenuAssessmentRun

TMenuAssessmentRun::TMenuAssessmentRun() : m_guid(QUuid::createUuid().toString(QUuid::WithBraces).toUpper()) {}

bool TMenuAssessmentRun::Compute(const TAssessedMenu &menu, int drisKey, int operatorKey)
{
    // A menu that was never stored (key 0 or below) is refused before any query runs.
    if (menu.Key() <= 0)
        return false;
    const auto &items = uTMenuAssessmentRun::Items();
    QStringList menuColumns;
    for (const auto &item : items)
        menuColumns << item.menuColumn;
    TClientDataSet values(Connection());
    // Only the key is a parameter. The column list comes from Items, and table and key column from
    // the adapter.
    values.SetCommandText(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id")
                              .arg(menuColumns.join(QStringLiteral(", ")), menu.Table(), menu.KeyColumn()));
    values.SetParam(QStringLiteral("id"), menu.Key());
    values.Open();
    // No menu row means false, with nothing deleted or written.
    if (values.Eof())
        return false;
    TClientDataSet standard(Connection());
    standard.SetCommandText(QStringLiteral("SELECT * FROM TDRIs WHERE cID = :id"));
    standard.SetParam(QStringLiteral("id"), drisKey);
    standard.Open();
    // A missing standard row is not an error; every standard becomes 0, so every percentage is 0
    // by SetCompared's rule.
    const bool hasStandard = !standard.Eof();

    // One object is refilled and inserted for each nutrient, which works because Insert leaves
    // Modified unchanged. Creator and operator stay the same for every row.
    auto result = NewConnectedObject<TMenuAssessmentResult>(Connection());
    result->SetGUID(m_guid);
    result->SetCreatorID(operatorKey);
    result->SetOperatorID(operatorKey);
    // The rows' audit lines go in one write after the commit.
    QStringList log;
    result->DeferLog(&log);
    {
        TTransactionGuard guard(Connection());
        // Clears earlier rows of this run's GUID first, so computing again on the same run
        // replaces its rows instead of adding a second set.
        ExecSql(QStringLiteral("DELETE FROM TMenuAssessmentResult WHERE cGUID = :guid"), {{QStringLiteral("guid"), m_guid}});
        for (const auto &item : items) {
            result->SetItemName(item.name);
            result->SetCompared(hasStandard ? standard.FieldByName(item.drisColumn).AsFloat() : 0.0,
                                values.FieldByName(item.menuColumn).AsFloat());
            result->Insert();
        }
        // Commit comes before the log is written, so audit lines describe only rows that were
        // committed.
        guard.Commit();
    }
    // Detaches the pointer to the local list before that list goes out of scope.
    result->DeferLog(nullptr);
    WriteAuditLines(log);
    return true;
}

int TMenuAssessmentRun::OpenResults(TMenuAssessmentResults &list) const
{
    // Shows only this run's rows; the return value is the list's Open result, 0 or -1.
    list.SetFilter(TSqlCondition(QStringLiteral("TMenuAssessmentResult.cGUID = :guid"), {{QStringLiteral("guid"), m_guid}}));
    return list.Open();
}
