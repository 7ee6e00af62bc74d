/*
 * Implements the DRIs list form. Three tabs each limit the list to one kind through BaseCondition.
 * A query narrows it by starting age, pregnancy or lactation stage, and activity level. An age
 * combo filled from the distinct cAge_min values vets the typed age. Delete works by the row's
 * cID. Import runs the male and then the female sheet, and afterwards refills the age list.
 */
#include "wDRIsManager.h"
#include "ui_wDRIsManager.h"

#include "uTDRIs.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "wTvxSelectObject.h"

#include <QApplication>

namespace {

// The drop-downs' "none" entry; chosen() treats it the same as no choice.
const QString kNone = QStringLiteral("无");

//! The tabs in their order and the kind each shows.
constexpr TDRIsType kTabKinds[] = {dtMale, dtFemale, dtCustom};

// The DRIs grid's column specs; SetupGrid sets one column more than this list holds.
QStringList drisColumns()
{
    return {QStringLiteral("类别=cType,50"), QStringLiteral("年龄范围min(岁)=cAge_Min,100"),
            QStringLiteral("年龄范围max(岁)=cAge_Max,100"), QStringLiteral("孕妇/乳母=cPL,70"),
            QStringLiteral("体力活动=cPAL,60"), QStringLiteral("能量(kcal)=#cEncal,70"),
            QStringLiteral("能量(MJ)=#cEnJ,60"), QStringLiteral("蛋白质(克)=#cPro,65"),
            QStringLiteral("蛋白质参考值(克)=#cRVp,100"), QStringLiteral("蛋白质占总热能(%)=#cPCp,110"),
            QStringLiteral("脂肪(克)=#cFat,55"), QStringLiteral("脂肪占总热能(%)=#cPCf,95"),
            QStringLiteral("脂肪参考值(%)=cRVf,85"), QStringLiteral("碳水化合物(克)=#cCHO,90"),
            QStringLiteral("碳水化合物占总热能(%)=#cPCc,130"), QStringLiteral("膳食纤维(克)=#cDf,80"),
            QStringLiteral("胆固醇(mg)=#cCholesterol,65"), QStringLiteral("维生素A(μgRE)=#cVA,90"),
            QStringLiteral("维生素B1(mg)=#cVB1,85"), QStringLiteral("维生素B2(mg)=#cVB2,85"),
            QStringLiteral("烟酸(mg)=#cNn,60"), QStringLiteral("维生素C(mg)=#cVC,70"),
            QStringLiteral("维生素E(mgα-TE)=#cVE,100"), QStringLiteral("叶酸(μg)=#cFA,60"),
            QStringLiteral("维生素D(μg)=#cVD,80"), QStringLiteral("维生素B6(mg)=#cVB6,80"),
            QStringLiteral("维生素B12(μg)=#cVB12,88"), QStringLiteral("泛酸(mg)=#cPA,55"),
            QStringLiteral("胆碱(mg)=#cCholine,60"), QStringLiteral("生物素(μg)=#cBi,70"),
            QStringLiteral("钙(mg)=#cCa,50"), QStringLiteral("磷(mg)=#cP,50"), QStringLiteral("钾(mg)=#cK,50"),
            QStringLiteral("钠(mg)=#cNa,50"), QStringLiteral("镁(mg)=#cMg,50"), QStringLiteral("铁(mg)=#cFe,50"),
            QStringLiteral("锌(mg)=#cZn,50"),
            // The table holds selenium in micrograms and fluorine in milligrams.
            QStringLiteral("硒(μg)=#cSe,50"), QStringLiteral("铜(mg)=#cCu,50"), QStringLiteral("锰(mg)=#cMn,50"),
            QStringLiteral("碘(μg)=#cI,50"), QStringLiteral("氟(mg)=#cF,50"), QStringLiteral("铬(μg)=#cCr,50"),
            QStringLiteral("钼(μg)=#cMo,50"), QStringLiteral("ID=@cID,50")};
}

//! The chosen item of a drop-down list, empty for none and for "无".
QString chosen(const QComboBox *combo)
{
    // With no item chosen, the answer is empty whatever text the combo shows.
    const QString text = combo->currentIndex() >= 0 ? combo->currentText().trimmed() : QString();
    return text == kNone ? QString() : text;
}

} // namespace

// The tabs are added in kTabKinds order: male, female, custom.
TfmDRIsManager::TfmDRIsManager(QWidget *owner) : TListManagerForm(owner), ui(std::make_unique<Ui::TfmDRIsManager>())
{
    ui->setupUi(this);
    for (const QString &tab : {QStringLiteral("男性"), QStringLiteral("女性"), QStringLiteral("自定义")})
        ui->pgDRIS->addTab(tab);
    ui->pgDRIS->setExpanding(false);
    SetListControls({ui->tlbTool, ui->GrdDRIsManager, ui->pnlQuery, ui->btnQueryState, ui->btnQuery,
                     ui->chkOptimalGridCellWidth, ui->btnClose, ui->btnDelete, ui->btnImport});
    connect(ui->pgDRIS, &QTabBar::currentChanged, this, Guarded(this, &TfmDRIsManager::pgDRISChange));
    connect(ui->btnDelete, &QToolButton::clicked, this, Guarded(this, &TfmDRIsManager::btnDeleteClick));
    connect(ui->btnImport, &QToolButton::clicked, this, Guarded(this, &TfmDRIsManager::btnImportClick));
    FormCreate();
}

TfmDRIsManager::~TfmDRIsManager() = default;

void TfmDRIsManager::FormCreate()
{
    // The base set-up runs first, then the age picker is built over edtAge_Min. Each distinct age
    // comes with a constant cID of 0.
    TListManagerForm::FormCreate();
    // PostgreSQL returns DISTINCT rows in any order.
    m_agePicker = new TvxComboBox_Query(ui->edtAge_Min, QStringLiteral("select distinct 0 as cID, cAge_min from TDRIs ORDER BY cAge_min"),
                                        QStringLiteral("cID"), QStringLiteral("cAge_min"));
    ClearQuery(); // filling the combo chose its first age
}

TDRIsManager *TfmDRIsManager::DRIsManager() const
{
    return dynamic_cast<TDRIsManager *>(ListManager());
}

TvxContainerObject *TfmDRIsManager::List() const
{
    TDRIsManager *manager = DRIsManager();
    return manager ? manager->DRIss() : nullptr;
}

int TfmDRIsManager::RightsModule() const
{
    return smDRIs;
}

void TfmDRIsManager::SetupGrid()
{
    const QStringList columns = drisColumns();
    Grid()->SetTitleHeight(kTitleHeight);
    Grid()->SetColCount(int(columns.size()) + 1);
    Grid()->SetColumnSpecs(columns);
}

void TfmDRIsManager::ClearQuery()
{
    // Both the edit text and the selection are cleared, so neither an old age nor a chosen entry
    // survives.
    ui->edtAge_Min->setEditText(QString());
    ui->edtAge_Min->setCurrentIndex(-1);
    ui->cboPL->setCurrentIndex(-1);
    ui->cboPAL->setCurrentIndex(-1);
}

void TfmDRIsManager::ApplyRights()
{
    TListManagerForm::ApplyRights();
    // The button is enabled with either the browse or the modify right on smDRIs.
    ui->btnModifie->setEnabled(Rights::Has(smDRIs, pvBrowse) || Rights::Has(smDRIs, pvModify));
}

TListCondition TfmDRIsManager::BaseCondition() const
{
    // For example, the female tab (index 1) lists only the rows whose cType equals dtFemale.
    const int tab = qBound(0, ui->pgDRIS->currentIndex(), 2);
    return EqualsCondition(QStringLiteral("cType"), kTabKinds[tab]);
}

void TfmDRIsManager::PrepareGrid()
{
    const int stage = Grid()->IndexOfKey(QStringLiteral("cPL"));
    // The cPL column is 70 wide on the female tab and is given -1 on the others.
    Grid()->SetColWidths(stage, kTabKinds[qBound(0, ui->pgDRIS->currentIndex(), 2)] == dtFemale ? 70 : -1);
}

// A typed age must be an integer that the picker knows. For example, "18" gives cAge_min = 18,
// while "abc" or an age missing from the list refuses the query with nullopt. The stage and
// activity tests match text contained anywhere in their columns.
std::optional<TListCondition> TfmDRIsManager::QueryCondition()
{
    TListCondition condition;
    const QString age = ui->edtAge_Min->currentText().trimmed();
    if (!age.isEmpty()) {
        bool number = false;
        const int years = age.toInt(&number);
        if (!number || !m_agePicker->TextIsKnown()) {
            // Leaving the combo has refused the text already when the focus went back to it.
            if (QApplication::focusWidget() != ui->edtAge_Min)
                m_agePicker->ComboExit();
            return std::nullopt;
        }
        condition = EqualsCondition(QStringLiteral("cAge_min"), years);
    }
    if (const QString stage = chosen(ui->cboPL); !stage.isEmpty())
        condition = AndCondition(condition, ContainsCondition(QStringLiteral("cPL"), stage));
    if (const QString activity = chosen(ui->cboPAL); !activity.isEmpty())
        condition = AndCondition(condition, ContainsCondition(QStringLiteral("cPAL"), activity));
    return condition;
}

void TfmDRIsManager::pgDRISChange()
{
    // Each tab change reloads the list under that tab's BaseCondition.
    LoadList();
}

void TfmDRIsManager::btnDeleteClick()
{
    TDRIsManager *manager = DRIsManager();
    const QString id = SelectedCell(QStringLiteral("@cID"));
    if (id.isEmpty() || !manager)
        return;
    auto record = manager->NewDRIs();
    // toInt gives 0 for text that is not a number, so such a cell stops at the check below without
    // any question.
    record->SetID(id.toInt());
    if (record->ID() <= 0 || !ConfirmDelete(QStringLiteral("DRIs信息")))
        return;
    try {
        record->Delete();
    } catch (const std::exception &e) {
        // A standard row, or a custom one a patient's assessment uses: the row stays.
        ShowError(windowTitle(), QStringLiteral("删除DRIs信息"), e);
        return;
    }
    // The list reloads only after a successful delete; a failure returns above with the grid
    // untouched.
    ReloadKeepingPlace();
}

void TfmDRIsManager::btnImportClick()
{
    TDRIsManager *manager = DRIsManager();
    if (!manager)
        return;
    const QString file = AskImportFile(QStringLiteral("DRIs信息"));
    if (file.isEmpty())
        return;
    // Each sex is its own import in its own transaction, the male sheet first: a failing female
    // sheet leaves the female rows as they were while the male rows stay imported.
    for (const bool male : {true, false}) {
        const QString what = male ? QStringLiteral("DRIs评价标准(男性)") : QStringLiteral("DRIs评价标准(女性)");
        // The lambda captures file by reference, which holds because RunImport is called and
        // finishes within this loop pass.
        const int rows = RunImport(what, [manager, &file, male](const TProgressCallback &progress) {
            return manager->ImportFromExcel(file, male, progress);
        });
        // A negative count stops the loop, so the female sheet is not tried after a male sheet
        // that gives one.
        if (rows < 0)
            break;
        if (rows > 0)
            Messages().Show(TMessageSink::Kind::Information, QStringLiteral("提示"),
                            what + QStringLiteral("数据导入完毕！共读入") + QString::number(rows) + QStringLiteral("行信息。"));
    }
    // The bands that start an age may have changed; the age typed stays.
    const QString age = ui->edtAge_Min->currentText();
    // Refilling the list can change the selection. Deselecting and putting the saved text back
    // keeps what the user typed.
    m_agePicker->FillList();
    ui->edtAge_Min->setCurrentIndex(-1);
    ui->edtAge_Min->setEditText(age);
}
