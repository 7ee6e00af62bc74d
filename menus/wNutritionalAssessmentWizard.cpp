/*
 * A six-page modal wizard that evaluates one menu against a DRIs standard: welcome, patient, menu,
 * standard list, standard setup and result, shown in the page stack by m_page. Next validates the
 * current page's choice and moves on, and stepMenu and stepStandard skip the pages whose patient,
 * menu or standard the caller already supplied. The chosen menu is held as a TMenu, a
 * Tdb_BriefnessMenu or another object, wrapped by currentMenu into the TAssessedMenu that m_run
 * computes on. The result page fills a grid and a horizontal bar chart from the run's results, and
 * from there the operator can save a TMenuAssessment for the patient or print. Objects the wizard
 * makes itself are held in the m_own* members, while the caller's objects are used and changed in
 * place.
 */
#include "wNutritionalAssessmentWizard.h"
#include "ui_wNutritionalAssessmentWizard.h"

#include "uTAppPaths.h"
#include "uTDRIs.h"
#include "uTMenu.h"
#include "uTMessages.h"
#include "uTPatientInfo.h"
#include "uTPatientInfoManager.h"
#include "uTPatientInfos.h"
#include "uTSession.h"
#include "uTBriefnessMenu.h"
#include "uTdb_BriefnessMenu.h"
#include "uTqrInifile.h"
#include "uTvxEngine.h"
#include "wFormEntry.h"
#include "wTvxCurEdit.h"
#include "wTvxSelectObject.h"
#include "wTvxStringGrid.h"
#include "wUIServicesObject.h"
#include "wWindowFit.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QValueAxis>
#include <numeric>

namespace {

// Whether the welcome page shows: a missing key reads as 1 (show it), and cbNoWelcomeClick writes
// "0" or "1".
const QString kIniSection = QStringLiteral("NutritionalAssessment");
const QString kIniKey = QStringLiteral("ShowWelcom");
// The warning shared by takeMenu and both double-click handlers when no menu row with a valid key
// is current.
const QString kNoMenu = QStringLiteral("未选择食谱。请选择单据后重试！");

// Page titles, indexed by page minus one in showPage; the six entries must stay in the same order
// as the page stack and the page constants.
const QStringList kHeadings = {QStringLiteral("欢迎"), QStringLiteral("选择病员"), QStringLiteral("选择食谱"),
                               QStringLiteral("选择DRIs评价标准"), QStringLiteral("DRIs评价标准设定"), QStringLiteral("营养评价")};

//! The setup page's numeric edits, in the order the page is filled, with the standard's value
//! each shows (the cholesterol edit is edtCh).
struct TSetupField
{
    // Object name of a TvxCurEdit on the setup page; fillSetup and readSetup look it up with
    // findChild on every pass.
    const char *edit;
    // Getter and setter of the matching TDRIs value, called through ->* on m_dris.
    double (TDRIs::*get)() const;
    void (TDRIs::*set)(const double &);
};
// 27 fields, written to the page and read back in this order; standard values not listed here
// (vitamin D, B6 and the rest shown in the DRIs grid) are never edited by the page and keep what
// Load read.
const TSetupField kSetup[] = {
    {"edtCa", &TDRIs::cCa, &TDRIs::SetCa},
    {"edtCHO", &TDRIs::cCHO, &TDRIs::SetCHO},
    {"edtCh", &TDRIs::cCholesterol, &TDRIs::SetCholesterol},
    {"edtCu", &TDRIs::cCu, &TDRIs::SetCu},
    {"edtDf", &TDRIs::cDf, &TDRIs::SetDf},
    {"edtEncal", &TDRIs::cEncal, &TDRIs::SetEncal},
    {"edtEnJ", &TDRIs::cEnJ, &TDRIs::SetEnJ},
    {"edtFA", &TDRIs::cFA, &TDRIs::SetFA},
    {"edtFat", &TDRIs::cFat, &TDRIs::SetFat},
    {"edtFe", &TDRIs::cFe, &TDRIs::SetFe},
    {"edtK", &TDRIs::cK, &TDRIs::SetK},
    {"edtMg", &TDRIs::cMg, &TDRIs::SetMg},
    {"edtMn", &TDRIs::cMn, &TDRIs::SetMn},
    {"edtNa", &TDRIs::cNa, &TDRIs::SetNa},
    {"edtNn", &TDRIs::cNn, &TDRIs::SetNn},
    {"edtP", &TDRIs::cP, &TDRIs::SetP},
    {"edtPCc", &TDRIs::cPCc, &TDRIs::SetPCc},
    {"edtPCf", &TDRIs::cPCf, &TDRIs::SetPCf},
    {"edtPCp", &TDRIs::cPCp, &TDRIs::SetPCp},
    {"edtPro", &TDRIs::cPro, &TDRIs::SetPro},
    {"edtSe", &TDRIs::cSe, &TDRIs::SetSe},
    {"edtVA", &TDRIs::cVA, &TDRIs::SetVA},
    {"edtVB1", &TDRIs::cVB1, &TDRIs::SetVB1},
    {"edtVB2", &TDRIs::cVB2, &TDRIs::SetVB2},
    {"edtVC", &TDRIs::cVC, &TDRIs::SetVC},
    {"edtVE", &TDRIs::cVE, &TDRIs::SetVE},
    {"edtZn", &TDRIs::cZn, &TDRIs::SetZn}};

// The empty strings become blank lines between the numbered steps once joined with newlines.
QString welcomeText()
{
    return QStringList{QStringLiteral("欢迎使用营养评价向导程序！"), QString(), QStringLiteral("营养评价步骤为："), QString(),
                       QStringLiteral(" 1.选择病员；"), QString(), QStringLiteral(" 2.选择食谱；"), QString(),
                       QStringLiteral(" 3.选择评价标准DRIs；"), QString(), QStringLiteral(" 4.评价标准DRIs设定；"), QString(),
                       QStringLiteral(" 5.营养评价")}
        .join(QLatin1Char('\n'));
}

// Null when there is no current engine; every caller then returns without a message.
template <typename TManager>
std::unique_ptr<TManager> newManager()
{
    TvxEngine *engine = TvxEngine::Current();
    return engine ? engine->NewObject<TManager>() : nullptr;
}

// Integer key of the current row's cell, or -1 when the row is the heading row 0, is the grid's
// last row, or holds no integer. For example, with RowCount 5 only rows 1 to 3 count; callers
// treat any key ≤ 0 as "nothing chosen".
int gridKey(const TvxStringGrid *grid, const QString &key)
{
    const int row = grid->Row();
    if (row <= 0 || row > grid->RowCount() - 2)
        return -1;
    bool ok = false;
    const int value = grid->GetCellByKey(key, row).trimmed().toInt(&ok);
    return ok ? value : -1;
}

} // namespace

// The ini file that holds the welcome switch, named within the application's config directory.
QString TfmNutritionalAssessmentWizard::SettingsFile()
{
    return TAppPaths::ConfigFileNamed(QStringLiteral("NutritionalAssessmentWizard.ini"));
}

// patient, dris and menu may each be null; the wizard then creates its own objects where it needs
// them, and changes the caller's objects in place where they are given.
TfmNutritionalAssessmentWizard::TfmNutritionalAssessmentWizard(QWidget *owner, TPatientInfo *patient, TDRIs *dris,
                                                               TDataObjectRoot *menu)
    : TWizardForm(owner), ui(std::make_unique<Ui::TfmNutritionalAssessmentWizard>()), m_patient(patient), m_dris(dris)
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSave);
    // The search's conditions lead to it (once the list shows them, Enter goes on past it).
    MarkEnterStep(ui->btnQuery);
    SetWizardButtons(ui->btnPre, ui->btnNext, ui->btnFunction);
    // A line edit shows the end of a figure it cannot hold (铁 14.6667 read "4.6667"): every box
    // of the setup page is as wide as its figure, and at least as wide as three digits with four
    // decimals, so that the page fits the wizard's width as long as its figures allow.
    for (TvxCurEdit *box : ui->plDRIsSetup->findChildren<TvxCurEdit *>()) {
        const auto fit = [box] {
            QStyleOptionFrame option;
            option.initFrom(box);
            const QFontMetrics metrics = box->fontMetrics();
            const int figure = qMax(metrics.horizontalAdvance(QStringLiteral("999.9999")), metrics.horizontalAdvance(box->text()));
            const QSize text(figure + 2 * 2, metrics.height()); // the edit's inner margins
            box->setMinimumWidth(box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, box).width());
        };
        fit();
        connect(box, &QLineEdit::textChanged, this, fit);
    }
    // The setup page's 43 values need more room than the wizard has: they scroll within the
    // page, and the wizard keeps its size.
    TWindowFit::ScrollContent(ui->plDRIsSetup);
    // Fixed starting size; the setup page scrolls instead of growing the wizard.
    resize(680, 427);
    TvxEngine *engine = TvxEngine::Current();
    TClientConnection *connection = engine ? engine->Connection() : nullptr;
    // Without an engine the connection is null, and m_run and every object made here share it.
    m_run.SetConnection(connection);
    m_run.Connect();
    // With no standard from the caller, an owned, cleared TDRIs stands in, and stepStandard then
    // decides from its ID whether the standard list is needed.
    if (!m_dris) {
        m_ownDris = NewConnectedObject<TDRIs>(connection);
        m_ownDris->Clear();
        m_dris = m_ownDris.get();
    }
    // A caller's menu is sorted by its dynamic type; one that is neither a TMenu nor a one-day
    // menu is kept as m_otherMenu for currentMenu to hand to AssessedMenuOf.
    if (menu) {
        m_menu = dynamic_cast<TMenu *>(menu);
        m_briefness = dynamic_cast<Tdb_BriefnessMenu *>(menu);
        if (!m_menu && !m_briefness)
            m_otherMenu = menu;
    } else {
        // No menu given: both kinds are made, and stepMenu decides from m_menu's ID whether the
        // menu page shows.
        m_ownMenu = NewConnectedObject<TMenu>(connection);
        m_ownBriefness = NewConnectedObject<Tdb_BriefnessMenu>(connection);
        m_ownBriefness->Clear();
        m_menu = m_ownMenu.get();
        m_briefness = m_ownBriefness.get();
    }

    connect(ui->btnNext, &QPushButton::clicked, this, Guarded(this, &TfmNutritionalAssessmentWizard::btnNextClick));
    connect(ui->btnPre, &QPushButton::clicked, this, Guarded(this, &TfmNutritionalAssessmentWizard::btnPreClick));
    connect(ui->btnSave, &QPushButton::clicked, this, Guarded(this, &TfmNutritionalAssessmentWizard::btnSaveClick));
    connect(ui->btnPrint, &QPushButton::clicked, this, Guarded(this, &TfmNutritionalAssessmentWizard::btnPrintClick));
    MarkOpensWindow(ui->btnPrint);
    connect(ui->btnQuery, &QPushButton::clicked, this, Guarded(this, &TfmNutritionalAssessmentWizard::btnQueryClick));
    // On the result page this button finishes the wizard (accept); on every other page it cancels
    // (reject).
    connect(ui->btnFunction, &QPushButton::clicked, this, [this] {
        if (m_page == pgResult)
            accept();
        else
            reject();
    });
    // Switching between the male, female and custom tabs reloads the standard list for that tab.
    connect(ui->pgDRIS, &QTabBar::currentChanged, this, Guarded(this, &TfmNutritionalAssessmentWizard::pgDRISChange));
    // Any change to age, stage or activity rechecks whether the query button's conditions still
    // match the list shown.
    connect(ui->edtAge_Min, &QComboBox::editTextChanged, this, &TfmNutritionalAssessmentWizard::markSearchStep);
    for (QComboBox *box : {ui->cboPL, ui->cboPAL})
        connect(box, &QComboBox::currentIndexChanged, this, &TfmNutritionalAssessmentWizard::markSearchStep);
    connect(ui->cbNoWelcome, &QCheckBox::toggled, this, Guarded(this, &TfmNutritionalAssessmentWizard::cbNoWelcomeClick));
    connect(ui->GrdMenuManager, &QAbstractItemView::doubleClicked, this,
            Guarded(this, &TfmNutritionalAssessmentWizard::GrdMenuManagerDblClick));
    // The four one-day grids share one handler, which is told the grid that was double-clicked.
    for (TvxStringGrid *grid : {ui->GrdBriefnessManager, ui->grdBriefnessMenu_other, ui->grdBriefnessMenu_my,
                                ui->grdBriefnessMenu_patient})
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, grid] {
            RunGuarded(this, [this, grid] { GrdBriefnessManagerDblClick(grid); });
        });
    connect(ui->edtEncal, &TvxCurEdit::OnChange, this, Guarded(this, &TfmNutritionalAssessmentWizard::edtEncalChange));
    for (TvxCurEdit *e : {ui->edtPro, ui->edtFat})
        connect(e, &TvxCurEdit::OnChange, this, Guarded(this, &TfmNutritionalAssessmentWizard::OnStandardEditChange));
    connect(ui->chkShowMark, &QCheckBox::toggled, this, Guarded(this, &TfmNutritionalAssessmentWizard::chkShowMarkClick));
    connect(ui->PageControl2, &QTabWidget::currentChanged, this,
            Guarded(this, &TfmNutritionalAssessmentWizard::PageControl2Change));
    // InitForm fills the grids and reads the menus and standards before the first page is shown.
    FormCreate();
    InitForm();

    m_page = pgWelcome;
    const TIniFile ini(SettingsFile());
    const bool welcome = ini.ReadInteger(kIniSection, kIniKey, 1) != 0;
    {
        // Blocked, so that restoring the box does not write the setting back through
        // cbNoWelcomeClick.
        const QSignalBlocker block(ui->cbNoWelcome);
        ui->cbNoWelcome->setChecked(!welcome);
    }
    showPage(pgWelcome);
    // Skipping the welcome behaves like pressing Next, so the wizard may open on a later page when
    // the caller supplied a patient or menu.
    if (!welcome)
        RunGuarded(this, [this] { btnNextClick(); });
}

TfmNutritionalAssessmentWizard::~TfmNutritionalAssessmentWizard() = default;

void TfmNutritionalAssessmentWizard::InitForm()
{
    TBaseForm::InitForm();
    ui->mmoWelcome->setPlainText(welcomeText());
    // Every grid here is given one column more than it has specs. Keys such as @cID are looked up
    // by gridKey and GetCellByKey with their prefix included.
    ui->GrdPatientManager->SetColCount(10);
    ui->GrdPatientManager->SetColumnSpecs({QStringLiteral("编号=cPatientCode,100"), QStringLiteral("姓名=cName,90"),
                                          QStringLiteral("证件号(身份证)=cIDCard,150"), QStringLiteral("性别=cGender,50"),
                                          QStringLiteral("民族=cNation,90"), QStringLiteral("住院号=cCaseNo,90"),
                                          QStringLiteral("操作人=cOperator,90"), QStringLiteral("ID=@cID,100"),
                                          QStringLiteral("使用状态=@cInUse,100")});
    ui->GrdMenuManager->SetColCount(6);
    ui->GrdMenuManager->SetColumnSpecs({QStringLiteral("食谱编号=cMenuCode,90"), QStringLiteral("食谱名称=cSpmc,200"),
                                       QStringLiteral("操作人=cOperator,100"), QStringLiteral("操作时间=cOperatorDatetime,120"),
                                       QStringLiteral("ID=@cID,100")});
    // Tabs 1 to 4 are the one-day menu grids, all keyed by @cBM_ID, which takeMenu and the
    // double-click handler read.
    for (int tab = 1; tab <= 4; ++tab) {
        menuGrid(tab)->SetColCount(7);
        menuGrid(tab)->SetColumnSpecs({QStringLiteral("编号=cBMCode,90"), QStringLiteral("食谱名称=cSpmc,200"),
                                       QStringLiteral("全天总费用=$cQtzfy,100"), QStringLiteral("操作人=cOperator,100"),
                                       QStringLiteral("操作时间=cOperatorDatetime,120"), QStringLiteral("ID=@cBM_ID,100")});
    }
    const QStringList drisColumns = {
        QStringLiteral("类别=cType,50"),         QStringLiteral("年龄范围min(岁)=cAge_Min,93"), QStringLiteral("年龄范围max(岁)=cAge_Max,93"),
        QStringLiteral("孕妇/乳母=cPL,70"),      QStringLiteral("体力活动=cPAL,60"),       QStringLiteral("能量(kcal)=#cEncal,70"),
        QStringLiteral("能量(MJ)=#cEnJ,60"),     QStringLiteral("蛋白质(克)=#cPro,65"),     QStringLiteral("蛋白质参考值(克)=cRVp,100"),
        QStringLiteral("蛋白质占总热能(%)=#cPCp,105"), QStringLiteral("脂肪(克)=#cFat,55"), QStringLiteral("脂肪占总热能(%)=#cPCf,95"),
        QStringLiteral("脂肪参考值(%)=cRVf,85"),  QStringLiteral("碳水化合物(克)=#cCHO,85"), QStringLiteral("碳水化合物占总热能(%)=#cPCc,125"),
        QStringLiteral("膳食纤维(克)=#cDf,75"),   QStringLiteral("胆固醇(mg)=#cCholesterol,65"), QStringLiteral("维生素A(μgRE)=#cVA,85"),
        QStringLiteral("维生素B1(mg)=#cVB1,75"),  QStringLiteral("维生素B2(mg)=#cVB2,75"),   QStringLiteral("烟酸(mg)=#cNn,50"),
        QStringLiteral("维生素C(mg)=#cVC,70"),    QStringLiteral("维生素E(mgα-TE)=#cVE,95"), QStringLiteral("叶酸(μg)=#cFA,55"),
        QStringLiteral("维生素D(μg)=#cVD,75"),    QStringLiteral("维生素B6(mg)=#cVB6,75"),   QStringLiteral("维生素B12(μg)=#cVB12,88"),
        QStringLiteral("泛酸(mg)=#cPA,50"),       QStringLiteral("胆碱(mg)=#cCholine,60"),   QStringLiteral("生物素(μg)=#cBi,65"),
        QStringLiteral("钙(mg)=#cCa,50"),         QStringLiteral("磷(mg)=#cP,50"),           QStringLiteral("钾(mg)=#cK,50"),
        QStringLiteral("钠(mg)=#cNa,50"),         QStringLiteral("镁(mg)=#cMg,50"),          QStringLiteral("铁(mg)=#cFe,50"),
        QStringLiteral("锌(mg)=#cZn,50"),         QStringLiteral("硒(mg)=#cSe,50"),          QStringLiteral("铜(mg)=#cCu,50"),
        QStringLiteral("锰(mg)=#cMn,50"),         QStringLiteral("碘(μg)=#cI,50"),           QStringLiteral("氟(μg)=#cF,50"),
        QStringLiteral("铬(μg)=#cCr,50"),         QStringLiteral("钼(μg)=#cMo,50"),          QStringLiteral("ID=@cID,50")};
    // The same one-extra-column count, derived from the spec list's size.
    ui->GrdDRIsManager->SetColCount(int(drisColumns.size()) + 1);
    ui->GrdDRIsManager->SetColumnSpecs(drisColumns);
    ui->grdMenuAssessmentResult->SetColCount(8);
    ui->grdMenuAssessmentResult->SetColumnSpecs({QStringLiteral("成分=cItemName,140"), QStringLiteral("标准量=#cStandardValue,80"),
                                                QStringLiteral("已提供量=#cValue,100"), QStringLiteral("百分比=#cPercent,100"),
                                                QStringLiteral("待调整=#cAdjustValue,120"), QStringLiteral("ID=@cID,100"),
                                                QStringLiteral("标识号=@cGUID,100")});
    // A row the menu gives more of than the standard is green, less red.
    TvxStringGrid *results = ui->grdMenuAssessmentResult;
    results->Model()->CellTextColor = [results](int, int row) {
        // Thousands separators are stripped before parsing: "1,234.5" gives 1234.5 and shows
        // green, "-12" shows red, and empty or 0 keeps the default colour.
        const QString adjust = results->GetCellByKey(QStringLiteral("#cAdjustValue"), row).trimmed().remove(QLatin1Char(','));
        const double value = adjust.toDouble();
        if (adjust.isEmpty() || value == 0)
            return QVariant();
        return QVariant(value > 0 ? QColor(Qt::darkGreen) : QColor(Qt::red));
    };

    // The tab index is passed to DRIsCondition and compared with tabFemale, so the tab order
    // carries meaning.
    for (const QString &t : {QStringLiteral("男性"), QStringLiteral("女性"), QStringLiteral("自定义")})
        ui->pgDRIS->addTab(t);
    ui->cboPL->addItems({QStringLiteral("早期"), QStringLiteral("中期"), QStringLiteral("晚期"), QStringLiteral("乳母"),
                         QStringLiteral("无")});
    ui->cboPAL->addItems({QStringLiteral("轻"), QStringLiteral("中"), QStringLiteral("重"), QStringLiteral("无")});
    // Stage and activity start unselected, so the first search carries neither condition.
    ui->cboPL->setCurrentIndex(-1);
    ui->cboPAL->setCurrentIndex(-1);
    // The age box offers the distinct minimum ages in TDRIs, then is emptied so that no age is set
    // to begin with.
    m_age = new TvxComboBox_Query(ui->edtAge_Min, QStringLiteral("select distinct 0 as cID, cAge_min from TDRIs order by cAge_min"),
                                  QString(), QStringLiteral("cAge_min"));
    m_age->FillList();
    ui->edtAge_Min->setCurrentIndex(-1);
    ui->edtAge_Min->setEditText(QString());

    // The standards are read only when every menu list was read; a failure has already been shown
    // on its grid.
    if (loadMenus())
        loadDRIs();

    // Built once; loadResults replaces its series and axes on every run.
    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignTop);
    m_chartView = new QChartView(m_chart);
    m_chartView->setObjectName(QStringLiteral("DBChart1"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    // The chart is as tall as its items need and scrolls within the page.
    auto *chartScroll = new QScrollArea(ui->tsChart);
    chartScroll->setObjectName(QStringLiteral("scrChart"));
    chartScroll->setWidgetResizable(true);
    chartScroll->setFrameShape(QFrame::NoFrame);
    chartScroll->setWidget(m_chartView);
    ui->lytChart->addWidget(chartScroll);
    // The mark option shows only on the chart tab; PageControl2Change toggles it.
    ui->chkShowMark->setVisible(false);
}

// Maps a pgMenus tab to its grid: 0 is the full menus, 1 to 4 are the one-day lists, and any other
// index gives the patient's grid.
TvxStringGrid *TfmNutritionalAssessmentWizard::menuGrid(int tab) const
{
    switch (tab) {
    case 0:
        return ui->GrdMenuManager;
    case 1:
        return ui->GrdBriefnessManager;
    case 2:
        return ui->grdBriefnessMenu_other;
    case 3:
        return ui->grdBriefnessMenu_my;
    default:
        return ui->grdBriefnessMenu_patient;
    }
}

void TfmNutritionalAssessmentWizard::loadPatients()
{
    // Read when the page first shows, so a wizard opened for a patient never waits for the
    // register; the grid writes out the rows it shows as they come into view.
    if (m_patients)
        return;
    // Only patients with cInUse = 0 are listed.
    m_patients = newManager<TPatientInfoManager>();
    if (!m_patients)
        return;
    TPatientInfos *list = m_patients->PatientInfos();
    list->SetFilter(TSqlCondition(QStringLiteral("TPatientInfo.cInUse = 0")));
    if (list->Open() != 0) {
        ShowListFailure(ui->GrdPatientManager, QStringLiteral("查询病员"), list->OpenError());
        m_patients.reset(); // read again when the page shows next
        return;
    }
    // Every record index, 0 to N−1, is shown; three records give {0, 1, 2}.
    QList<int> rows(list->DataSet()->RecordCount());
    std::iota(rows.begin(), rows.end(), 0);
    ui->GrdPatientManager->ShowDataSetRows(list->DataSet(), rows, true);
}

// A null list counts as success and leaves the grid as it is; a list that fails to open shows its
// error on the grid and returns false without clearing it.
bool TfmNutritionalAssessmentWizard::fillFromList(TvxStringGrid *grid, TvxContainerObject *list)
{
    if (!list)
        return true;
    if (list->Open() != 0) {
        ShowListFailure(grid, QStringLiteral("查询食谱"), list->OpenError());
        return false;
    }
    grid->ClearCells();
    FillGridFromDataSet(grid, list->DataSet(), true, false);
    return true;
}

bool TfmNutritionalAssessmentWizard::loadMenus()
{
    // A database that fails one list fails them all: one message, and no grid keeps old rows.
    bool failed = false;
    // After the first failure, the remaining grids are only cleared and no further list is opened.
    const auto fill = [this, &failed](TvxStringGrid *grid, TvxContainerObject *list) {
        if (failed)
            grid->ClearCells();
        else
            failed = !fillFromList(grid, list);
    };
    // Without an engine the full-menu grid is not touched.
    if (auto manager = newManager<TMenuManager>())
        fill(ui->GrdMenuManager, manager->List());
    const int me = CurrentOperator().personKey;
    // Tab 1 holds edit type 0, tab 2 edit type 1, tab 3 the menus the operator edited or created,
    // and tab 4 the one-day menus assessed for this patient with menu type 2.
    const struct
    {
        int tab;
        TSqlCondition condition;
    } oneDay[] = {
        {1, TSqlCondition(QStringLiteral("TBriefnessMenu.cEdit_type = 0"))},
        {2, TSqlCondition(QStringLiteral("TBriefnessMenu.cEdit_type = 1"))},
        {3, TSqlCondition(QStringLiteral("(TBriefnessMenu.cOperatorID = :me OR TBriefnessMenu.cCreatorID = :me2)"),
                          {{QStringLiteral("me"), me}, {QStringLiteral("me2"), me}})},
        {4, TSqlCondition(QStringLiteral("TBriefnessMenu.cBM_ID IN (SELECT cMenuID FROM TMenuAssessment WHERE cMenuType = 2 AND cPatientID = :p)"),
                          {{QStringLiteral("p"), m_patient ? m_patient->ID() : -1}})}};
    for (const auto &list : oneDay) {
        // Without a patient the patient tab is skipped and its grid keeps its earlier rows.
        if (list.tab == 4 && !m_patient)
            continue;
        // Each list is a fresh TAssessableBriefnessMenus on the run's connection, opened through
        // fill.
        TAssessableBriefnessMenus menus;
        menus.SetConnection(m_run.Connection());
        menus.Connect();
        menus.SetFilter(list.condition);
        fill(menuGrid(list.tab), &menus);
    }
    return !failed;
}

void TfmNutritionalAssessmentWizard::loadDRIs(const TSqlCondition &search)
{
    // An empty search means the current tab's default condition, with no age, stage or activity; a
    // tab index of -1 counts as 0.
    const int tab = ui->pgDRIS->currentIndex() < 0 ? 0 : ui->pgDRIS->currentIndex();
    TSqlCondition condition = search.IsEmpty() ? uTMenuAssessmentRun::DRIsCondition(tab, std::nullopt, QString(), QString())
                                               : search;
    auto manager = newManager<TDRIsManager>();
    if (!manager)
        return;
    manager->DRIss()->SetFilter(condition);
    if (manager->DRIss()->Open() != 0) {
        ShowListFailure(ui->GrdDRIsManager, QStringLiteral("查询DRIs"), manager->DRIss()->OpenError());
        return;
    }
    ui->GrdDRIsManager->ClearCells();
    FillGridFromDataSet(ui->GrdDRIsManager, manager->DRIss()->DataSet(), true, false);
    // Recorded only after a successful read, so markSearchStep compares the typed conditions with
    // what the grid really shows.
    m_shownDRIs = condition;
    markSearchStep();
    const int stageColumn = ui->GrdDRIsManager->IndexOfKey(QStringLiteral("cPL"));
    // The stage column is 70 wide on the female tab and is given -1 on every other tab.
    ui->GrdDRIsManager->SetColWidths(stageColumn, tab == uTMenuAssessmentRun::tabFemale ? 70 : -1);
}

void TfmNutritionalAssessmentWizard::warn(const QString &text)
{
    Messages().Show(TMessageSink::Kind::Warning, AppTitle(), text);
}

// ---------------------------------------------------------------- pages

void TfmNutritionalAssessmentWizard::showPage(int page)
{
    // Clamped, so Back on the first page stays on it and no page beyond the last is reached.
    m_page = qBound(1, page, kPageCount);
    // The patient register is read lazily, the first time this page shows.
    if (m_page == pgPatient)
        loadPatients();
    ui->pgPages->setCurrentIndex(m_page - 1);
    ui->lblTitle->setText(kHeadings[m_page - 1]);
    // Saving also needs a patient and a standard, so a wizard run without a patient can show
    // results but not store them.
    ui->btnSave->setEnabled(m_page == pgResult && m_patient && m_dris);
    ui->btnPrint->setEnabled(m_page == pgResult);
    // Coming to the result page refreshes the mark option's visibility for the tab in view.
    if (m_page == pgResult)
        PageControl2Change();
    // Enter leads through the wizard: 下一步 on the way, then the result's save, or 完成 where it
    // cannot be saved (the print opens a window of its own: Tab reaches it).
    ShowWizardButtons(m_page > pgWelcome, m_page < pgResult, m_page == pgResult,
                      m_page == pgResult && ui->btnSave->isEnabled() ? ui->btnSave : nullptr);
}

// Steps back one page at a time, including pages the forward path skipped, such as the standard
// list when the caller gave a standard.
void TfmNutritionalAssessmentWizard::btnPreClick()
{
    showPage(m_page - 1);
}

void TfmNutritionalAssessmentWizard::btnNextClick()
{
    switch (m_page) {
    case pgWelcome:
        // A patient object with no ID needs the patient page; with no patient object at all the
        // wizard goes straight on to the menu.
        if (m_patient && m_patient->ID() <= 0)
            showPage(pgPatient);
        else
            stepMenu();
        break;
    case pgPatient: {
        const int key = gridKey(ui->GrdPatientManager, QStringLiteral("@cID"));
        if (key <= 0) {
            warn(QStringLiteral("未选择病员。请选择单据后重试！"));
            return;
        }
        if (!m_patient) {
            // Reached by Back without a patient from the caller: the choice still counts.
            m_ownPatient = std::make_unique<TPatientInfo>();
            m_ownPatient->SetConnection(m_run.Connection());
            m_ownPatient->Connect();
            m_patient = m_ownPatient.get();
        }
        // Only the key is set; the rest of the patient is not loaded here.
        m_patient->SetID(key);
        stepMenu();
        break;
    }
    case pgMenu:
        // On a failed choice takeMenu has already warned, and the page stays.
        if (takeMenu())
            stepStandard();
        break;
    case pgDRIs: {
        const int key = gridKey(ui->GrdDRIsManager, QStringLiteral("@cID"));
        if (key <= 0) {
            warn(QStringLiteral("未选择信息。请选择信息后重试！"));
            return;
        }
        // Setting the key and loading replaces whatever the standard object held, including a
        // caller's standard.
        m_dris->SetID(key);
        m_dris->Load();
        fillSetup();
        showPage(pgSetup);
        break;
    }
    case pgSetup:
        // readSetup writes every page value into m_dris; Modified then decides whether a custom
        // copy is inserted.
        readSetup();
        if (m_dris->Modified()) {
            // A changed standard is kept as a custom row of its own; the chosen row stays.
            m_dris->SetType(dtCustom);
            m_dris->Insert();
            m_dris->SetModified(false);
        }
        // When the computation fails, its warning is shown and the wizard stays on the setup page.
        if (ComputeResults()) {
            loadResults();
            showPage(pgResult);
        }
        break;
    default:
        break;
    }
}

void TfmNutritionalAssessmentWizard::stepMenu()
{
    // With a one-day or other menu from the caller, m_menu is null and the menu page is skipped.
    if (m_menu && m_menu->ID() <= 0)
        showPage(pgMenu);
    else
        stepStandard();
}

void TfmNutritionalAssessmentWizard::stepStandard()
{
    // A standard with no ID needs the list page; otherwise the setup page shows it directly.
    if (m_dris->ID() <= 0) {
        showPage(pgDRIs);
        return;
    }
    fillSetup();
    showPage(pgSetup);
}

bool TfmNutritionalAssessmentWizard::takeMenu()
{
    const int tab = ui->pgMenus->currentIndex();
    // Full menus are keyed by @cID and one-day menus by @cBM_ID.
    const int key = gridKey(menuGrid(tab), tab == 0 ? QStringLiteral("@cID") : QStringLiteral("@cBM_ID"));
    if (key <= 0) {
        warn(kNoMenu);
        return false;
    }
    // A menu of the other kind than the caller gave: the wizard makes the object itself.
    if (tab == 0) {
        if (!m_menu) {
            m_ownMenu = NewConnectedObject<TMenu>(m_run.Connection());
            m_menu = m_ownMenu.get();
        }
        m_menu->SetID(key);
        m_menu->Load();
        // The pointer of the other kind is cleared, so currentMenu picks the kind just chosen.
        m_briefness = nullptr;
    } else {
        if (!m_briefness) {
            m_ownBriefness = NewConnectedObject<Tdb_BriefnessMenu>(m_run.Connection());
            m_ownBriefness->Clear();
            m_briefness = m_ownBriefness.get();
        }
        m_assessed = uTMenuAssessmentRun::AssessedMenuOf(m_briefness);
        m_assessed->LoadByKey(key);
        m_menu = nullptr;
    }
    // The other-menu pointer and the cached wrapper are dropped, so currentMenu builds a fresh
    // wrapper for the chosen object.
    m_otherMenu = nullptr;
    m_assessed.reset();
    return true;
}

TAssessedMenu *TfmNutritionalAssessmentWizard::currentMenu()
{
    // Preference order is TMenu, then one-day menu, then the other object; the cached wrapper is
    // reused while it wraps the same object, and the result may be null.
    TDataObjectRoot *object = m_menu ? static_cast<TDataObjectRoot *>(m_menu)
                              : m_briefness ? static_cast<TDataObjectRoot *>(m_briefness)
                                            : m_otherMenu;
    if (!m_assessed || m_assessed->Object() != object)
        m_assessed = uTMenuAssessmentRun::AssessedMenuOf(object);
    return m_assessed.get();
}

// ---------------------------------------------------------------- standard setup

void TfmNutritionalAssessmentWizard::fillSetup()
{
    // Setting each value fires OnChange; m_filling keeps edtEncalChange and OnStandardEditChange
    // from reacting to the fill.
    m_filling = true;
    for (const TSetupField &f : kSetup)
        findChild<TvxCurEdit *>(QString::fromLatin1(f.edit))->SetAsFloat((m_dris->*f.get)());
    ui->edtRVf->setText(m_dris->cRVf());
    ui->edtRVP->setText(m_dris->cRVp());
    m_filling = false;
    // Carbohydrate and the shares as the page works them out from energy, protein and fat; the
    // energy in MJ stays as the standard stores it (filled after the kcal, as it would overwrite).
    OnStandardEditChange();
}

// Reverse of fillSetup: every listed edit and both reference texts go into m_dris, unchanged or
// not.
void TfmNutritionalAssessmentWizard::readSetup()
{
    for (const TSetupField &f : kSetup)
        (m_dris->*f.set)(findChild<TvxCurEdit *>(QString::fromLatin1(f.edit))->AsFloat());
    m_dris->SetRVf(ui->edtRVf->text());
    m_dris->SetRVp(ui->edtRVP->text());
}

// A typed kcal value rewrites the MJ edit from it, then recomputes carbohydrate and the shares.
void TfmNutritionalAssessmentWizard::edtEncalChange()
{
    if (m_filling)
        return;
    m_filling = true;
    ui->edtEnJ->SetAsFloat(uTMenuAssessmentRun::EnergyMJ(ui->edtEncal->AsFloat()));
    m_filling = false;
    OnStandardEditChange();
}

// Runs on changes to kcal (through edtEncalChange), protein and fat; m_filling keeps the derived
// edits' own OnChange from re-entering.
void TfmNutritionalAssessmentWizard::OnStandardEditChange()
{
    if (m_filling)
        return;
    m_filling = true;
    const auto m = uTMenuAssessmentRun::DeriveMacros(ui->edtEncal->AsFloat(), ui->edtPro->AsFloat(), ui->edtFat->AsFloat());
    ui->edtCHO->SetAsFloat(m.carbohydrate);
    ui->edtPCp->SetAsFloat(m.protein);
    ui->edtPCf->SetAsFloat(m.fat);
    ui->edtPCc->SetAsFloat(m.carbohydrateShare);
    m_filling = false;
}

// ---------------------------------------------------------------- evaluation

bool TfmNutritionalAssessmentWizard::ComputeResults()
{
    // A menu kind AssessedMenuOf cannot wrap gives null and cannot be evaluated.
    TAssessedMenu *menu = currentMenu();
    if (!menu) {
        warn(QStringLiteral("这种食谱不能做营养评价。"));
        return false;
    }
    // An earlier run's results are never shown as this one's.
    if (!m_run.Compute(*menu, m_dris->ID(), CurrentOperator(m_run.Connection()).personKey)) {
        warn(QStringLiteral("食谱还没有保存或已经不存在，不能评价！请先保存食谱。"));
        return false;
    }
    return true;
}

void TfmNutritionalAssessmentWizard::loadResults()
{
    // A results list that fails to open leaves the earlier grid and chart as they were.
    TMenuAssessmentResultManager manager;
    manager.SetConnection(m_run.Connection());
    manager.Connect();
    if (m_run.OpenResults(*manager.List()) != 0)
        return;
    TClientDataSet *ds = manager.List()->DataSet();
    TvxStringGrid *grid = ui->grdMenuAssessmentResult;
    grid->ClearCells();
    FillGridFromDataSet(grid, ds, true, false);

    // The chart is emptied of its series and axes before the new ones are built.
    m_chart->removeAllSeries();
    for (QAbstractAxis *axis : m_chart->axes())
        m_chart->removeAxis(axis);
    // The bars lie across, one row per item with its name written level beside it: the 27 names
    // stood on end under upright bars do not fit the wizard's height and were cut to dots.
    m_series = new QHorizontalBarSeries;
    m_standardSet = new QBarSet(QStringLiteral("标准"));
    m_actualSet = new QBarSet(QStringLiteral("实际"));
    m_actualSet->setColor(Qt::red);
    QStringList categories;
    // Each record is put at the front, so records A, B, C give categories C, B, A; both bar sets
    // insert at 0 in the same order, keeping each value paired with its name.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // The first item on top: a category axis counts upwards.
        categories.prepend(ds->FieldByName(QStringLiteral("cItemName")).AsString());
        m_standardSet->insert(0, ds->FieldByName(QStringLiteral("cStandardValue")).AsFloat());
        m_actualSet->insert(0, ds->FieldByName(QStringLiteral("cValue")).AsFloat());
    }
    m_series->append(m_standardSet);
    m_series->append(m_actualSet);
    m_chart->addSeries(m_series);
    auto *names = new QBarCategoryAxis;
    names->append(categories);
    m_chart->addAxis(names, Qt::AlignLeft);
    m_series->attachAxis(names);
    auto *values = new QValueAxis;
    m_chart->addAxis(values, Qt::AlignBottom);
    m_series->attachAxis(values);
    // Two text lines per item, and room for the legend and the value axis.
    const int line = QFontMetrics(m_chart->font()).height();
    // Example: 27 items with a 15-pixel line give 27 × 2 × 15 + 8 × 15 = 930 pixels minimum
    // height.
    m_chartView->setMinimumHeight(int(categories.size()) * 2 * line + 8 * line);
    chkShowMarkClick();
}

void TfmNutritionalAssessmentWizard::chkShowMarkClick()
{
    // The value marks are the standard's alone.
    if (!m_series)
        return;
    // Nothing to mark before the first result run, when m_series is still null.
    m_series->setLabelsVisible(ui->chkShowMark->isChecked());
    m_series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    // The actual bars' labels are made transparent whether or not marks are shown.
    m_actualSet->setLabelColor(Qt::transparent);
    m_standardSet->setLabelColor(ui->chkShowMark->isChecked() ? Qt::black : Qt::transparent);
}

void TfmNutritionalAssessmentWizard::PageControl2Change()
{
    ui->chkShowMark->setVisible(ui->PageControl2->currentWidget() == ui->tsChart);
}

void TfmNutritionalAssessmentWizard::btnSaveClick()
{
    // Enter can reach this handler too, so it repeats the enabled check; each successful click
    // inserts one more assessment row.
    if (!ui->btnSave->isEnabled() || !m_patient)
        return;
    TAssessedMenu *menu = currentMenu();
    if (!menu)
        return;
    const int me = CurrentOperator(m_run.Connection()).personKey;
    auto assessment = NewConnectedObject<TMenuAssessment>(m_run.Connection());
    assessment->Clear();
    assessment->SetCreatorID(me);
    assessment->SetOperatorID(me);
    assessment->SetDRIsID(m_dris->ID());
    assessment->SetMenuType(menu->MenuType());
    assessment->SetMenuID(menu->Key());
    assessment->SetPatientID(m_patient->ID());
    assessment->Insert();
    // Success is judged only by the inserted assessment having received a positive ID.
    if (assessment->ID() > 0) {
        Messages().Show(TMessageSink::Kind::Information, AppTitle(), QStringLiteral("营养评价信息保存成功！"));
        // Saved: the operator goes on to the print; a second Enter does not store it twice.
        PlaceFocus(ui->btnPrint);
    } else {
        warn(QStringLiteral("营养评价信息保存失败！"));
    }
}

void TfmNutritionalAssessmentWizard::btnPrintClick()
{
    TAssessedMenu *menu = currentMenu();
    if (!menu)
        return;
    QString reportKey;
    QString sql;
    QString message;
    // PrintQuery fills the report key, the SQL and a message; the message is shown only when one
    // of the two steps fails and it is not empty. A missing patient is passed as -1.
    if (!menu->PrintQuery(m_dris->ID(), m_patient ? m_patient->ID() : -1, reportKey, sql, message)
        || ReportPrinting::Print(reportKey, sql, message) != 0) {
        if (!message.isEmpty())
            warn(message);
    }
}

// ---------------------------------------------------------------- standard page

std::optional<TSqlCondition> TfmNutritionalAssessmentWizard::searchCondition() const
{
    // A blank age means no age condition; text that is not an integer, such as "18.5", gives
    // nullopt, and a tab index of -1 counts as 0.
    std::optional<int> age;
    const QString typed = ui->edtAge_Min->currentText().trimmed();
    if (!typed.isEmpty()) {
        bool ok = false;
        age = typed.toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return uTMenuAssessmentRun::DRIsCondition(qMax(0, ui->pgDRIS->currentIndex()), age, ui->cboPL->currentText(),
                                              ui->cboPAL->currentText());
}

void TfmNutritionalAssessmentWizard::markSearchStep()
{
    const std::optional<TSqlCondition> search = searchCondition();
    // The query button counts as done only when the typed conditions equal those of the list
    // shown; an invalid age never does.
    MarkStepDone(ui->btnQuery, search && *search == m_shownDRIs);
}

void TfmNutritionalAssessmentWizard::btnQueryClick()
{
    const std::optional<TSqlCondition> search = searchCondition();
    if (!search) {
        warn(QStringLiteral("年龄必须是整数！"));
        ui->edtAge_Min->setFocus();
        return;
    }
    // Focus moves to the list before the read so that Enter then continues from it; the check
    // skips this while the wizard is hidden or the grid disabled.
    if (isVisible() && ui->GrdDRIsManager->isEnabled())
        ui->GrdDRIsManager->setFocus();
    loadDRIs(*search);
}

void TfmNutritionalAssessmentWizard::pgDRISChange()
{
    // The stage applies only on the female tab; elsewhere it is set to "无", which rechecks the
    // search step, and the list reloads with the tab's default condition rather than the typed
    // search.
    const bool female = ui->pgDRIS->currentIndex() == uTMenuAssessmentRun::tabFemale;
    ui->lblPL->setEnabled(female);
    ui->cboPL->setEnabled(female);
    if (!female)
        ui->cboPL->setCurrentText(QStringLiteral("无"));
    loadDRIs();
}

void TfmNutritionalAssessmentWizard::cbNoWelcomeClick()
{
    TIniFile ini(SettingsFile());
    // Checked means skip the welcome, stored as "0", which the constructor reads back as false.
    ini.WriteString(kIniSection, kIniKey, ui->cbNoWelcome->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
}

void TfmNutritionalAssessmentWizard::GrdMenuManagerDblClick()
{
    // The full-menu editor is opened on a freshly read list positioned at the chosen key, and
    // every menu list is read again afterwards so edits show.
    const int key = gridKey(ui->GrdMenuManager, QStringLiteral("@cID"));
    if (key <= 0) {
        warn(kNoMenu);
        return;
    }
    auto manager = newManager<TMenuManager>();
    if (!manager)
        return;
    if (manager->List()->Open() != 0) {
        ShowListFailure(ui->GrdMenuManager, QStringLiteral("查询食谱"), manager->List()->OpenError());
        return;
    }
    TUIServicesObject *service = LocalUIService();
    if (!service)
        return;
    if (!manager->List()->DataSet()->Locate(QStringLiteral("cID"), key))
        return;
    service->ShowMenuForm(manager.get(), ui->GrdMenuManager->Row(), {});
    loadMenus();
}

void TfmNutritionalAssessmentWizard::GrdBriefnessManagerDblClick(TvxStringGrid *grid)
{
    // Works like GrdMenuManagerDblClick, on the grid that was double-clicked and keyed by cBM_ID.
    const int key = gridKey(grid, QStringLiteral("@cBM_ID"));
    if (key <= 0) {
        warn(kNoMenu);
        return;
    }
    // The one-day editor steps through the manager's list and works on full menus (lines, tags).
    auto manager = newManager<TBriefnessMenuManager>();
    if (!manager)
        return;
    if (manager->List()->Open() != 0) {
        ShowListFailure(grid, QStringLiteral("查询食谱"), manager->List()->OpenError());
        return;
    }
    TUIServicesObject *service = LocalUIService();
    if (!service)
        return;
    if (!manager->List()->DataSet()->Locate(QStringLiteral("cBM_ID"), key))
        return;
    service->ShowBriefnessMenuForm(manager.get(), grid->Row(), {});
    loadMenus();
}

// ---------------------------------------------------------------- launcher

void ShowNutritionalAssessmentWizard(TPatientInfo *patient, TDataObjectRoot *menu, TDRIs *dris)
{
    // Modal over the active window; on return the caller's patient and standard objects may hold
    // the keys and values chosen in the wizard.
    TfmNutritionalAssessmentWizard wizard(QApplication::activeWindow(), patient, dris, menu);
    wizard.exec();
}
