/*
 * Runs the patient-centred clinic form. For the patient given to SetPatientInfo it lists nutrition
 * assessment sheets, medical records, knowledge hand-outs, 24-hour dietary recalls and menu
 * assessments, each in its own grid. It opens the chosen record's editor through the local UI
 * service, either docked in a panel beside the list or, on a narrow screen, in a window of its
 * own. Each editor gets a callback (AssessmentSaved, MedicalRecordSaved, RecallSaved,
 * MenuAssessmentSaved) that writes the saved record into its grid row. The recall and menu tabs
 * are built in code. A missing manager leaves its list unloaded.
 */
#include "wNutritionalAssessmentManager.h"
#include "ui_wNutritionalAssessmentManager.h"

#include "uT24hDietaryRecall.h"
#include "uTMedicalRecord.h"
#include "uTBriefnessMenu.h"
#include "uTMenuAssessment.h"
#include "uTMessages.h"
#include "uTKnowledge.h"
#include "uTNutritionalAssessment.h"
#include "uTPatientInfo.h"
#include "uTPatientKnowledge.h"
#include "uTSession.h"
#include "uTvxEngine.h"
#include "wItemViewKeys.h"
#include "wNotAvailable.h"
#include "wUIServicesObject.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QGuiApplication>
#include <QScreen>

namespace {
// Grid column keys and the entity name used in the hand-out messages.
const QString kSheetKey = QStringLiteral("@cNA_ID");
const QString kRecordKey = QStringLiteral("@cID");
const QString kRecallKey = QStringLiteral("@cDR_ID");
const QString kRecallDate = QStringLiteral("cDate");
// Same text as kRecordKey; the menu grid has its own column under that key.
const QString kMenuAssessmentKey = QStringLiteral("@cID");
const QString kHandOutEntity = QStringLiteral("病人相关营养知识");
// Format of the operator and creation times written by the saved-record callbacks.
const QString kTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

//! The grid's current data row when it holds a record, else 0.
int filledRow(TvxStringGrid *grid, const QString &key)
{
    // Row 1 up to RowCount()-2 can be data, matching grids sized as records + 2 and filled from
    // row 1. With RowCount 5, rows 1–3 qualify. A row whose key cell is blank also gives 0, which
    // every open method treats as nothing to open.
    const int row = grid->Row();
    if (row < 1 || row >= grid->RowCount() - 1 || grid->GetCellByKey(key, row).trimmed().isEmpty())
        return 0;
    return row;
}

//! Shows the opened list in the grid and makes its first row current.
void showList(TvxStringGrid *grid, TClientDataSet *list)
{
    // Cleared first, so an empty list leaves no rows from the previous patient.
    grid->ClearCells();
    if (list->RecordCount() == 0)
        return;
    grid->LoadFromDataSet(list, false, false);
    grid->SetCurrentCell(1, 1);
}
} // namespace

// When set, its result stands in for the primary screen's width in narrowScreen.
std::function<int()> TfmNutritionalAssessmentManager::ScreenWidthHook;

TfmNutritionalAssessmentManager::TfmNutritionalAssessmentManager(QWidget *owner, TEditorCallback spare)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmNutritionalAssessmentManager>()), m_spare(std::move(spare))
{
    ui->setupUi(this);
    // Without a current engine none of these four managers is made and m_knowledge stays unset, so
    // the load methods treat those lists as having nothing to load.
    if (TvxEngine *engine = TvxEngine::Current()) {
        m_medicalRecordManager = engine->NewObject<TMedicalRecordManager>();
        m_knowledgeManager = engine->NewObject<TPatientKnowledgeManager>();
        m_knowledge = m_knowledgeManager->NewPatientKnowledge();
        m_recallManager = engine->NewObject<T24hDietaryRecallManager>();
        m_menuAssessmentManager = engine->NewObject<TMenuAssessmentManager>();
    }
    ui->btnQuery->hide();
    ui->btnQueryMedicalRecord->hide();
    ui->splitgrdNA->setSizes({520, 680});
    ui->splitgrdMedicalRecord->setSizes({420, 780});
    ui->splitgrdKnowledge->setSizes({420, 780});
    for (QWidget *panel : {ui->pnlNA, ui->pnlMedicalRecord, ui->pnlKnowledge})
        TUIServicesObject::KeepChildFormsFitted(panel);
    // Both tabs must exist before InitForm, which sets grdSSHG's columns and, through ApplyRights,
    // enables btnDietaryRecallAdd.
    buildRecallTab();
    buildMenuTab();
    connect(ui->btnClose, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessmentManager::btnCloseClick));
    connect(ui->btnNew, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessmentManager::btnNewClick));
    connect(ui->btnNewMedicalRecord, &QToolButton::clicked, this,
            Guarded(this, &TfmNutritionalAssessmentManager::btnNewMedicalRecordClick));
    connect(ui->grdNA, &QAbstractItemView::clicked, this, Guarded(this, &TfmNutritionalAssessmentManager::grdNAClick));
    connect(ui->grdNA, &QAbstractItemView::doubleClicked, this, Guarded(this, &TfmNutritionalAssessmentManager::grdNADblClick));
    connect(ui->grdMedicalRecord, &QAbstractItemView::clicked, this,
            Guarded(this, &TfmNutritionalAssessmentManager::grdMedicalRecordClick));
    connect(ui->btnAddKnowledge, &QToolButton::clicked, this,
            Guarded(this, &TfmNutritionalAssessmentManager::btnAddKnowledgeClick));
    connect(ui->btnDelKnowledge, &QToolButton::clicked, this,
            Guarded(this, &TfmNutritionalAssessmentManager::btnDelKnowledgeClick));
    connect(ui->grdKnowledge, &QAbstractItemView::clicked, this,
            Guarded(this, &TfmNutritionalAssessmentManager::grdKnowledgeClick));
    // A row reached with the keys shows in the panel beside its list, as a click shows it.
    ShowCurrentOnKeys(ui->grdNA, Guarded(this, [this](const QModelIndex &) { grdNAClick(); }));
    ShowCurrentOnKeys(ui->grdMedicalRecord, Guarded(this, [this](const QModelIndex &) { grdMedicalRecordClick(); }));
    ShowCurrentOnKeys(ui->grdKnowledge, Guarded(this, [this](const QModelIndex &) { grdKnowledgeClick(); }));
    // FormCreate runs before InitForm, and InitForm runs last, once every grid and button exists.
    FormCreate();
    InitForm();
}

TfmNutritionalAssessmentManager::~TfmNutritionalAssessmentManager() = default;

bool TfmNutritionalAssessmentManager::narrowScreen()
{
    int width = 0;
    if (ScreenWidthHook)
        width = ScreenWidthHook();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        width = screen->geometry().width();
    // A width of 0, from the hook or with no primary screen, is never narrow, so the docked
    // editors are used.
    return width > 0 && width <= kNarrowScreen;
}

void TfmNutritionalAssessmentManager::showNotice(QWidget *container, const QString &function)
{
    // The notice is put into the container as a plain child widget. Its own close button is hidden
    // because it does not live as a window. The container must already have a layout.
    auto *notice = new TfmNotAvailable(function, container);
    notice->setWindowFlags(Qt::Widget);
    if (auto *close = notice->findChild<QAbstractButton *>(QStringLiteral("btnClose")))
        close->hide();
    container->layout()->addWidget(notice);
}

QWidget *TfmNutritionalAssessmentManager::KnowledgePage() const
{
    return ui->pnlKnowledge;
}

void TfmNutritionalAssessmentManager::InitForm()
{
    // The base setup runs before the grids get their columns.
    TBaseForm::InitForm();
    ui->pgc1->setTabText(ui->pgc1->indexOf(ui->tsMenu), QStringLiteral("定制食谱"));
    // As with every grid here, the column count is the number of specs plus one.
    ui->grdNA->SetColCount(7);
    ui->grdNA->SetColumnSpecs({QStringLiteral("营养评价编号=cNACode,100"), QStringLiteral("营养医师=cYy_doc,80"),
                               QStringLiteral("评价结果=cYypjjg,150"), QStringLiteral("操作人=cOperator,80"),
                               QStringLiteral("操作日期=cOperatorDatetime,120"), QStringLiteral("ID=%1,100").arg(kSheetKey)});
    // The medical-record and knowledge grids share these columns, both keyed by kRecordKey.
    const QStringList recordColumns{QStringLiteral("标题=cTitle,100"), QStringLiteral("营养医师=cCreator,80"),
                                    QStringLiteral("记录日期=cCreatDatetime,120"), QStringLiteral("ID=%1,100").arg(kRecordKey)};
    for (TvxStringGrid *grid : {ui->grdMedicalRecord, ui->grdKnowledge}) {
        grid->SetColCount(5);
        grid->SetColumnSpecs(recordColumns);
    }
    grdSSHG->SetColCount(3);
    grdSSHG->SetColumnSpecs({QStringLiteral("日期=%1,100").arg(kRecallDate), QStringLiteral("ID=%1,100").arg(kRecallKey)});
    ApplyRights();
    // On a narrow screen the sheet editor opens in a window of its own: the list takes the room.
    if (narrowScreen())
        ui->splitgrdNA->setSizes({qMax(200, width() - 200), 200});
}

void TfmNutritionalAssessmentManager::ApplyRights()
{
    // Adding needs both a patient and the clinic's add right. Knowledge additionally needs its
    // manager.
    const bool add = m_patient && Rights::Has(smNutritionClinic, pvAdd);
    ui->btnNew->setEnabled(add);
    ui->btnNewMedicalRecord->setEnabled(add);
    ui->btnAddKnowledge->setEnabled(add && m_knowledgeManager);
    // Deleting a hand-out needs the clinic's delete right rather than the add right.
    ui->btnDelKnowledge->setEnabled(m_patient && m_knowledgeManager && Rights::Has(smNutritionClinic, pvDelete));
    // The recall editor applies the rights of its own module.
    btnDietaryRecallAdd->setEnabled(m_patient && m_recallManager);
    // Adding a menu assessment needs the special right, as well as a patient and the assessment
    // manager.
    if (btnMenuAdd)
        btnMenuAdd->setEnabled(m_patient && m_menuAssessmentManager && Rights::Has(smNutritionClinic, pvSpecial));
}

void TfmNutritionalAssessmentManager::SetManager(TDataObjectRoot *manager)
{
    // Anything that is not an assessment manager sets m_manager to null, and loadSheets then loads
    // nothing.
    auto *sheets = dynamic_cast<TNutritionalAssessmentManager *>(manager);
    // Passing the current manager again does not reload the sheets.
    if (sheets == m_manager)
        return;
    m_manager = sheets;
    if (m_patient)
        loadSheets();
}

void TfmNutritionalAssessmentManager::SetPatientInfo(TPatientInfo *patient)
{
    m_patient = patient;
    // Docked editors of the previous patient are closed before anything else changes.
    for (QWidget *panel : {ui->pnlNA, ui->pnlMedicalRecord, ui->pnlKnowledge, pnlSSHG})
        TUIServicesObject::CloseDockedForms(panel);
    ApplyRights();
    if (!m_patient) {
        ui->lblPatientName->clear();
        for (TvxStringGrid *grid : {ui->grdNA, ui->grdMedicalRecord, ui->grdKnowledge, grdSSHG, grdMenu})
            grid->ClearCells();
        return;
    }
    ui->lblPatientName->setText(m_patient->pName());
    // Another patient's rows never stay: the grids empty first, and the first list that cannot be
    // read says why and ends the loading (a lost connection would fail every one of them).
    for (TvxStringGrid *grid : {ui->grdNA, ui->grdMedicalRecord, ui->grdKnowledge, grdSSHG, grdMenu})
        grid->ClearCells();
    // The short-circuit gives the load order recalls, menu assessments, sheets. Any false stops
    // all later lists and the opening of a sheet.
    if (!loadRecalls() || !loadMenuAssessments() || !loadSheets())
        return;
    // On a narrow screen no sheet opens by itself: its editor would be a separate window.
    if (!narrowScreen())
        openSheet(filledRow(ui->grdNA, kSheetKey), false);
    // Medical records load only after the first sheet is open, and a failure here also skips
    // knowledge.
    if (!loadMedicalRecords())
        return;
    openMedicalRecord(filledRow(ui->grdMedicalRecord, kRecordKey));
    if (loadKnowledge())
        openKnowledge(filledRow(ui->grdKnowledge, kRecordKey));
}

template <typename TList>
bool TfmNutritionalAssessmentManager::loadPatientList(TvxStringGrid *grid, TList *list, const QString &action)
{
    // The list type only needs OpenForPatient, OpenError and DataSet. A nonzero result is shown
    // under the grid and leaves the grid as the caller left it. Callers make sure m_patient is set
    // before calling.
    if (list->OpenForPatient(m_patient->ID()) != 0) {
        ShowListFailure(grid, action, list->OpenError());
        return false;
    }
    showList(grid, list->DataSet());
    return true;
}

bool TfmNutritionalAssessmentManager::loadSheets()
{
    // Nothing to load counts as success, so SetPatientInfo goes on with the other lists.
    if (!m_manager || !m_patient)
        return true;
    return loadPatientList(ui->grdNA, m_manager->Assessments(), QStringLiteral("查询营养评价"));
}

bool TfmNutritionalAssessmentManager::loadMedicalRecords()
{
    if (!m_medicalRecordManager || !m_patient)
        return true;
    return loadPatientList(ui->grdMedicalRecord, m_medicalRecordManager->MedicalRecords(), QStringLiteral("查询就诊记录"));
}

bool TfmNutritionalAssessmentManager::loadKnowledge()
{
    if (!m_knowledgeManager || !m_patient)
        return true;
    return loadPatientList(ui->grdKnowledge, m_knowledgeManager->PatientKnowledges(), QStringLiteral("查询宣教资料"));
}

void TfmNutritionalAssessmentManager::btnCloseClick()
{
    close();
}

void TfmNutritionalAssessmentManager::btnNewClick()
{
    // The enabled state is checked too, so the rights ApplyRights set also hold when the handler
    // is reached without a click.
    if (!m_patient || !ui->btnNew->isEnabled())
        return;
    // The sheet tab comes to the front first, so the new editor is seen.
    ui->pgc1->setCurrentWidget(ui->tsNA);
    TUIServicesObject *service = LocalUIService();
    if (!service)
        return;
    // Row -1 opens the editor on a new sheet.
    TEditorCallback saved = [this](TDataObjectRoot *sheet, int &row) { AssessmentSaved(sheet, row); };
    if (narrowScreen())
        service->ShowNutritionalAssessmentForm(m_manager, -1, saved, m_patient);
    else
        service->EmbedNutritionalAssessmentForm(m_manager, this, saved, -1, ui->pnlNA, m_patient);
}

void TfmNutritionalAssessmentManager::grdNAClick()
{
    // A single click opens only the docked editor. On a narrow screen a double click is needed,
    // and it opens a window.
    if (!narrowScreen())
        openSheet(filledRow(ui->grdNA, kSheetKey), false);
}

void TfmNutritionalAssessmentManager::grdNADblClick()
{
    // On a wide screen a double click docks the editor just as a click does.
    openSheet(filledRow(ui->grdNA, kSheetKey), narrowScreen());
}

void TfmNutritionalAssessmentManager::openSheet(int row, bool modal)
{
    TUIServicesObject *service = LocalUIService();
    // A row of 0 from filledRow ends here without a message.
    if (row <= 0 || !m_manager || !m_patient || !service)
        return;
    // The editor reads the sheet from the list's current row, and steps through the list: the
    // list is read again and put on the row's sheet.
    const int key = ui->grdNA->GetCellByKey(kSheetKey, row).toInt();
    TNutritionalAssessments *list = m_manager->Assessments();
    // If the sheet is no longer in the list read again, Locate fails and nothing opens.
    if (list->OpenForPatient(m_patient->ID()) != 0 || !list->DataSet()->Locate(QStringLiteral("cNA_ID"), key))
        return;
    TEditorCallback saved = [this](TDataObjectRoot *sheet, int &r) { AssessmentSaved(sheet, r); };
    if (modal)
        service->ShowNutritionalAssessmentForm(m_manager, row, saved, m_patient);
    else
        service->EmbedNutritionalAssessmentForm(m_manager, this, saved, row, ui->pnlNA, m_patient);
}

void TfmNutritionalAssessmentManager::btnNewMedicalRecordClick()
{
    if (!m_patient || !ui->btnNewMedicalRecord->isEnabled())
        return;
    ui->pgc1->setCurrentWidget(ui->tsMedicalRecord);
    if (TUIServicesObject *service = LocalUIService()) {
        TEditorCallback saved = [this](TDataObjectRoot *record, int &row) { MedicalRecordSaved(record, row); };
        // The medical-record editor is always docked, whatever the screen width.
        service->EmbedMedicalRecordForm(m_medicalRecordManager.get(), this, saved, -1, ui->pnlMedicalRecord, m_patient);
    }
}

void TfmNutritionalAssessmentManager::grdMedicalRecordClick()
{
    openMedicalRecord(filledRow(ui->grdMedicalRecord, kRecordKey));
}

void TfmNutritionalAssessmentManager::openMedicalRecord(int row)
{
    TUIServicesObject *service = LocalUIService();
    if (row <= 0 || !m_medicalRecordManager || !m_patient || !service)
        return;
    const int key = ui->grdMedicalRecord->GetCellByKey(kRecordKey, row).toInt();
    TMedicalRecords *list = m_medicalRecordManager->MedicalRecords();
    // The list is read again and placed on the record, so the editor reads the record from the
    // list's current row.
    if (list->OpenForPatient(m_patient->ID()) != 0 || !list->DataSet()->Locate(QStringLiteral("cID"), key))
        return;
    TEditorCallback saved = [this](TDataObjectRoot *record, int &r) { MedicalRecordSaved(record, r); };
    service->EmbedMedicalRecordForm(m_medicalRecordManager.get(), this, saved, row, ui->pnlMedicalRecord, m_patient);
}

void TfmNutritionalAssessmentManager::AssessmentSaved(TDataObjectRoot *record, int &rowIndex)
{
    TvxStringGrid *grid = ui->grdNA;
    auto *sheet = dynamic_cast<TNutritionalAssessment *>(record);
    // RowForSavedRecord is told whether the cast failed and takes rowIndex by reference. Only a
    // positive result lets the cells be written, and they go to rowIndex, so sheet is read only
    // past this check.
    if (grid->RowForSavedRecord(kSheetKey, !sheet, rowIndex) <= 0)
        return;
    grid->ColumnByKey(QStringLiteral("cNACode"))[rowIndex] = sheet->cNACode();
    grid->ColumnByKey(QStringLiteral("cYy_doc"))[rowIndex] = sheet->cYy_doc();
    grid->ColumnByKey(QStringLiteral("cYypjjg"))[rowIndex] = sheet->cYypjjg();
    grid->ColumnByKey(QStringLiteral("cOperator"))[rowIndex] = sheet->cOperator();
    grid->ColumnByKey(QStringLiteral("cOperatorDatetime"))[rowIndex] = sheet->cOperatorDatetime().toString(kTime);
    grid->ColumnByKey(kSheetKey)[rowIndex] = QString::number(sheet->ID());
}

void TfmNutritionalAssessmentManager::MedicalRecordSaved(TDataObjectRoot *record, int &rowIndex)
{
    TvxStringGrid *grid = ui->grdMedicalRecord;
    auto *visit = dynamic_cast<TMedicalRecord *>(record);
    // Same pattern as AssessmentSaved: the cells are written only for a positive result, to
    // rowIndex.
    if (grid->RowForSavedRecord(kRecordKey, !visit, rowIndex) <= 0)
        return;
    grid->ColumnByKey(QStringLiteral("cTitle"))[rowIndex] = visit->Title();
    grid->ColumnByKey(QStringLiteral("cCreator"))[rowIndex] = visit->Creator();
    grid->ColumnByKey(QStringLiteral("cCreatDatetime"))[rowIndex] = visit->CreatDatetime().toString(kTime);
    grid->ColumnByKey(kRecordKey)[rowIndex] = QString::number(visit->ID());
}

void TfmNutritionalAssessmentManager::grdKnowledgeClick()
{
    openKnowledge(filledRow(ui->grdKnowledge, kRecordKey));
}

void TfmNutritionalAssessmentManager::openKnowledge(int row)
{
    TUIServicesObject *service = LocalUIService();
    if (row <= 0 || !m_knowledgeManager || !m_patient || !service)
        return;
    const int key = ui->grdKnowledge->GetCellByKey(kRecordKey, row).toInt();
    TPatientKnowledges *list = m_knowledgeManager->PatientKnowledges();
    if (list->OpenForPatient(m_patient->ID()) != 0 || !list->DataSet()->Locate(QStringLiteral("cID"), key))
        return;
    // The one shared m_knowledge object takes the located row before it is docked, and
    // btnDelKnowledgeClick compares its ID with the deleted key.
    m_knowledge->LoadFromList(list->DataSet());
    service->EmbedPatientKnowledgeForm(m_knowledge.get(), this, ui->pnlKnowledge);
}

void TfmNutritionalAssessmentManager::btnAddKnowledgeClick()
{
    if (!m_patient || !m_knowledgeManager || !ui->btnAddKnowledge->isEnabled())
        return;
    ui->pgc1->setCurrentWidget(ui->tsKnowledge);
    TUIServicesObject *service = LocalUIService();
    if (!service)
        return;
    auto article = NewConnectedObject<TKnowledge>(m_knowledgeManager->Connection());
    TKnowledge *chosen = article.get();
    service->ShowSelectKnowledgeForm(chosen);
    // An ID of 0 or less after the picker means nothing was chosen.
    if (!chosen || chosen->ID() <= 0)
        return;
    int key = -1;
    try {
        // HandOut returns the new hand-out, whose ID is looked up below. Any exception shows the
        // error and stops before the list is reloaded.
        key = m_knowledgeManager->HandOut(m_patient->ID(), *chosen, CurrentOperator(m_knowledgeManager->Connection()).personKey)->ID();
    } catch (const std::exception &e) {
        ShowErrorUnder(windowTitle(), kHandOutEntity + QStringLiteral("保存失败！"), e);
        return;
    }
    Messages().Show(TMessageSink::Kind::Information, windowTitle(), kHandOutEntity + QStringLiteral("保存成功！"));
    // Its result is not checked; a failed read has already been shown under the grid.
    loadKnowledge();
    // The new hand-out is the one the operator wants to see.
    TvxStringGrid *grid = ui->grdKnowledge;
    // If the key is not found, the current row stays where showList put it, on the first row, and
    // that one opens.
    for (int row = 1; row < grid->RowCount() - 1; ++row) {
        if (grid->GetCellByKey(kRecordKey, row).toInt() == key) {
            grid->SetCurrentCell(1, row);
            break;
        }
    }
    openKnowledge(filledRow(grid, kRecordKey));
}

void TfmNutritionalAssessmentManager::btnDelKnowledgeClick()
{
    if (!m_knowledgeManager || !ui->btnDelKnowledge->isEnabled())
        return;
    TvxStringGrid *grid = ui->grdKnowledge;
    // filledRow gives 0 when no current row holds a key, so the warning covers an empty list as
    // well.
    const int row = filledRow(grid, kRecordKey);
    if (row <= 0) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("未选择信息。请选择信息后重试！"));
        return;
    }
    const int key = grid->GetCellByKey(kRecordKey, row).toInt();
    // A key that does not parse above 0, or a declined question, ends the delete without a
    // message.
    if (key <= 0
        || !AskToDelete(windowTitle(), QStringLiteral("确定删除当前病人相关营养知识吗？")))
        return;
    // A fresh object with only the ID set is enough to delete by key; the shown m_knowledge is not
    // used for this.
    auto handOut = m_knowledgeManager->NewPatientKnowledge();
    handOut->SetID(key);
    try {
        handOut->Delete();
    } catch (const std::exception &e) {
        ShowError(windowTitle(), QStringLiteral("删除") + kHandOutEntity, e);
        return;
    }
    grid->DeleteRowByKey(kRecordKey, row, 1);
    // The viewer must not go on offering print and update for a hand-out that is gone.
    if (m_knowledge->ID() == key) {
        TUIServicesObject::CloseDockedForms(ui->pnlKnowledge);
        m_knowledge->Clear();
    }
}

// ---------------------------------------------------------------- 24-hour recalls

void TfmNutritionalAssessmentManager::buildRecallTab()
{
    // The splitter's children cannot collapse, so the list is folded only by toggleRecallList.
    auto *split = new QSplitter(Qt::Horizontal, ui->pnlDietaryRecall);
    split->setObjectName(QStringLiteral("splitgrdSSHG"));
    split->setChildrenCollapsible(false);
    // The list sits on a side page whose tab folds it away and brings it back.
    pgcSSHG = new QTabWidget(split);
    pgcSSHG->setObjectName(QStringLiteral("pgcSSHG"));
    pgcSSHG->setTabPosition(QTabWidget::West);
    auto *list = new QWidget(pgcSSHG);
    list->setObjectName(QStringLiteral("pnlgrdSSHG"));
    // The left arrow marks the fold direction; toggleRecallList swaps it for a right arrow when
    // folded.
    pgcSSHG->addTab(list, style()->standardIcon(QStyle::SP_ArrowLeft), QStringLiteral("膳食回顾"));
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    btnDietaryRecallAdd = new QToolButton(list);
    btnDietaryRecallAdd->setObjectName(QStringLiteral("btnDietaryRecallAdd"));
    btnDietaryRecallAdd->setText(QStringLiteral("+"));
    btnDietaryRecallAdd->setToolTip(QStringLiteral("添加24h膳食回顾"));
    bar->addWidget(btnDietaryRecallAdd);
    bar->addStretch();
    listLayout->addLayout(bar);
    lblDietaryRecallTip = new QLabel(QStringLiteral("点击“+”按钮添加24h膳食回顾记录"), list);
    lblDietaryRecallTip->setObjectName(QStringLiteral("lblDietaryRecallTip"));
    lblDietaryRecallTip->setWordWrap(true);
    listLayout->addWidget(lblDietaryRecallTip);
    grdSSHG = new TvxStringGrid(list);
    grdSSHG->setObjectName(QStringLiteral("grdSSHG"));
    // The grid takes the spare height while it is shown.
    listLayout->addWidget(grdSSHG, 1);
    // Without recalls the tip stays at the top, under the button it speaks of.
    listLayout->addStretch();
    // The grid stays hidden until loadRecalls finds rows, and the tip is shown instead.
    grdSSHG->hide();
    pnlSSHG = new QWidget(split);
    pnlSSHG->setObjectName(QStringLiteral("pnlSSHG"));
    split->setSizes({200, 1000});
    // pnlDietaryRecall must already have a layout for the splitter to go into.
    ui->pnlDietaryRecall->layout()->addWidget(split);
    TUIServicesObject::KeepChildFormsFitted(pnlSSHG);
    // Any click on the tab bar folds or unfolds the list.
    connect(pgcSSHG, &QTabWidget::tabBarClicked, this, Guarded(this, [this, split](int) { toggleRecallList(split); }));
    connect(btnDietaryRecallAdd, &QToolButton::clicked, this,
            Guarded(this, &TfmNutritionalAssessmentManager::btnDietaryRecallAddClick));
    connect(grdSSHG, &QAbstractItemView::clicked, this, Guarded(this, &TfmNutritionalAssessmentManager::grdSSHGClick));
    ShowCurrentOnKeys(grdSSHG, Guarded(this, [this](const QModelIndex &) { grdSSHGClick(); }));
    connect(grdSSHG, &QAbstractItemView::doubleClicked, this, Guarded(this, &TfmNutritionalAssessmentManager::grdSSHGDblClick));
}

// Static, so every instance of this form shares the list width remembered before folding. It
// starts at the width the splitter is given.
int TfmNutritionalAssessmentManager::s_recallListWidth = 200;

void TfmNutritionalAssessmentManager::toggleRecallList(QSplitter *split)
{
    // Worked example: sizes {260, 940}, total 1200. Folding saves 260, hides the page, pins the
    // tab to kRecallListFolded and gives the rest to the editor. Unfolding lifts the limits and
    // returns {260, 940}.
    QList<int> sizes = split->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    QWidget *page = pgcSSHG->widget(0);
    const bool collapse = page->isVisible();
    if (collapse)
        s_recallListWidth = sizes.value(0);
    // Folded, only the tab stays: the page's own minimum width would hold the list open.
    page->setVisible(!collapse);
    pgcSSHG->setMinimumWidth(collapse ? kRecallListFolded : 0);
    pgcSSHG->setMaximumWidth(collapse ? kRecallListFolded : QWIDGETSIZE_MAX);
    pgcSSHG->setTabIcon(0, style()->standardIcon(collapse ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft));
    const int width = collapse ? kRecallListFolded : s_recallListWidth;
    // qMax keeps the editor's size at 0 rather than negative when the total is smaller than the
    // list width.
    split->setSizes({width, qMax(0, total - width)});
}

bool TfmNutritionalAssessmentManager::loadRecalls()
{
    if (!m_recallManager || !m_patient)
        return true;
    Tdb_24hDietaryRecalls *list = m_recallManager->List();
    // The patient's ID is bound as a parameter, not written into the SQL text.
    list->SetFilter(TSqlCondition(QStringLiteral("T24hDietaryRecall.cPatientID = :patient"), {{QStringLiteral("patient"), m_patient->ID()}}));
    // The latest day first: a recall is usually looked at soon after it was taken.
    list->SetOrder(QStringLiteral("cDate DESC, cDR_ID DESC"));
    if (list->Open() != 0) {
        ShowListFailure(grdSSHG, QStringLiteral("查询膳食调查"), list->OpenError());
        return false;
    }
    TClientDataSet *rows = list->DataSet();
    grdSSHG->ClearCells();
    // The grid only grows, to records + 2 rows: 3 recalls need RowCount 5, with data in rows 1–3.
    if (grdSSHG->RowCount() < rows->RecordCount() + 2)
        grdSSHG->ResizeRows(rows->RecordCount() + 2);
    int row = 1;
    for (rows->First(); !rows->Eof(); rows->Next(), ++row) {
        // Only the date is shown; the time part of cDate is dropped.
        grdSSHG->ColumnByKey(kRecallDate)[row] = rows->FieldByName(QStringLiteral("cDate")).AsDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
        grdSSHG->ColumnByKey(kRecallKey)[row] = QString::number(rows->FieldByName(QStringLiteral("cDR_ID")).AsInteger());
    }
    const bool any = rows->RecordCount() > 0;
    // Either the grid or the tip is visible, never both.
    grdSSHG->setVisible(any);
    lblDietaryRecallTip->setVisible(!any);
    if (any)
        grdSSHG->SetCurrentCell(1, 1);
    return true;
}

void TfmNutritionalAssessmentManager::btnDietaryRecallAddClick()
{
    if (!m_patient || !m_recallManager || !btnDietaryRecallAdd->isEnabled())
        return;
    ui->pgc1->setCurrentWidget(ui->tsSSHG);
    TUIServicesObject *service = LocalUIService();
    if (!service)
        return;
    TEditorCallback saved = [this](TDataObjectRoot *recall, int &row) { RecallSaved(recall, row); };
    // On a narrow screen the new recall opens in a window; otherwise it is docked in pnlSSHG.
    if (narrowScreen())
        service->Show24hDietaryRecallForm(m_recallManager.get(), -1, saved, m_patient);
    else
        service->Embed24hDietaryRecallForm(m_recallManager.get(), this, saved, -1, pnlSSHG, m_patient);
}

void TfmNutritionalAssessmentManager::grdSSHGClick()
{
    if (!narrowScreen())
        openRecall(filledRow(grdSSHG, kRecallKey), false);
}

void TfmNutritionalAssessmentManager::grdSSHGDblClick()
{
    openRecall(filledRow(grdSSHG, kRecallKey), narrowScreen());
}

void TfmNutritionalAssessmentManager::openRecall(int row, bool modal)
{
    TUIServicesObject *service = LocalUIService();
    // Besides a key, the row must also show a date before its editor opens.
    if (row <= 0 || !m_recallManager || !m_patient || !service || grdSSHG->GetCellByKey(kRecallDate, row).trimmed().isEmpty())
        return;
    // The editor reads the recall from the list's current row.
    const int key = grdSSHG->GetCellByKey(kRecallKey, row).toInt();
    Tdb_24hDietaryRecalls *list = m_recallManager->List();
    // Open sets no filter here, so it reads with the filter and order last set by loadRecalls.
    if (list->Open() != 0 || !list->DataSet()->Locate(QStringLiteral("cDR_ID"), key))
        return;
    TEditorCallback saved = [this](TDataObjectRoot *recall, int &r) { RecallSaved(recall, r); };
    if (modal)
        service->Show24hDietaryRecallForm(m_recallManager.get(), row, saved, m_patient);
    else
        service->Embed24hDietaryRecallForm(m_recallManager.get(), this, saved, row, pnlSSHG, m_patient);
}

void TfmNutritionalAssessmentManager::RecallSaved(TDataObjectRoot *record, int &rowIndex)
{
    auto *recall = dynamic_cast<T24hDietaryRecall *>(record);
    if (grdSSHG->RowForSavedRecord(kRecallKey, !recall, rowIndex) <= 0)
        return;
    grdSSHG->ColumnByKey(kRecallDate)[rowIndex] = recall->cDate().date().toString(QStringLiteral("yyyy-MM-dd"));
    grdSSHG->ColumnByKey(kRecallKey)[rowIndex] = QString::number(recall->ID());
    // A saved recall shows the grid and hides the tip, also when it is the patient's first recall.
    grdSSHG->show();
    lblDietaryRecallTip->hide();
}

// ---------------------------------------------------------------- customised menus

void TfmNutritionalAssessmentManager::buildMenuTab()
{
    auto *layout = ui->pnlMenu->layout();
    auto *bar = new QHBoxLayout;
    btnMenuAdd = new QToolButton(ui->pnlMenu);
    btnMenuAdd->setObjectName(QStringLiteral("btnMenuAdd"));
    btnMenuAdd->setText(QStringLiteral("添加定制食谱(&M)"));
    btnMenuAdd->setToolTip(QStringLiteral("新建营养食谱"));
    bar->addWidget(btnMenuAdd);
    btnMenuView = new QToolButton(ui->pnlMenu);
    btnMenuView->setObjectName(QStringLiteral("btnMenuView"));
    btnMenuView->setText(QStringLiteral("查看定制食谱(&M)"));
    btnMenuView->setToolTip(QStringLiteral("查看食谱"));
    bar->addWidget(btnMenuView);
    bar->addStretch();
    // The button bar is added only when pnlMenu's layout is a box layout; the grid is added in any
    // case.
    if (auto *box = qobject_cast<QBoxLayout *>(layout))
        box->addLayout(bar);
    grdMenu = new TvxStringGrid(ui->pnlMenu);
    grdMenu->setObjectName(QStringLiteral("grdMenu"));
    grdMenu->setToolTip(QStringLiteral("点击鼠标右键选择查看选项"));
    layout->addWidget(grdMenu);
    grdMenu->SetColCount(9);
    // The hidden @-keyed columns carry the menu type, menu ID and standard ID that doShowMenu and
    // the saved callback read.
    grdMenu->SetColumnSpecs({QStringLiteral("菜单类型=cMenuTypeName,70"), QStringLiteral("菜单名称=cMenuName,100"),
                             QStringLiteral("营养医师=cCreator,80"), QStringLiteral("记录日期=cCreatDatetime,120"),
                             QStringLiteral("ID=%1,100").arg(kMenuAssessmentKey), QStringLiteral("菜单类型=@cMenuType,100"),
                             QStringLiteral("菜单ID=@cMenuID,100"), QStringLiteral("营养评价标准ID=@cDRIsID,100")});
    connect(btnMenuAdd, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessmentManager::btnMenuWizardClick));
    // The view button and a double-click on a row lead to the same handler.
    connect(btnMenuView, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessmentManager::doShowMenu));
    connect(grdMenu, &QAbstractItemView::doubleClicked, this, Guarded(this, &TfmNutritionalAssessmentManager::doShowMenu));
}

// Shared by loading and by the saved callback, so a row looks the same either way. The creation
// time is cut to its date here, unlike the kTime stamps of the other grids.
void TfmNutritionalAssessmentManager::showMenuAssessment(int row, const QString &typeName, const QString &menuName,
                                                         const QString &creator, const QDateTime &created, int key,
                                                         int menuType, int menuKey, int drisKey)
{
    grdMenu->ColumnByKey(QStringLiteral("cMenuTypeName"))[row] = typeName;
    grdMenu->ColumnByKey(QStringLiteral("cMenuName"))[row] = menuName;
    grdMenu->ColumnByKey(QStringLiteral("cCreator"))[row] = creator;
    grdMenu->ColumnByKey(QStringLiteral("cCreatDatetime"))[row] = created.date().toString(QStringLiteral("yyyy-MM-dd"));
    grdMenu->ColumnByKey(kMenuAssessmentKey)[row] = QString::number(key);
    grdMenu->ColumnByKey(QStringLiteral("@cMenuType"))[row] = QString::number(menuType);
    grdMenu->ColumnByKey(QStringLiteral("@cMenuID"))[row] = QString::number(menuKey);
    grdMenu->ColumnByKey(QStringLiteral("@cDRIsID"))[row] = QString::number(drisKey);
}

bool TfmNutritionalAssessmentManager::loadMenuAssessments()
{
    if (!m_menuAssessmentManager || !m_patient)
        return true;
    TMenuAssessments *list = m_menuAssessmentManager->List();
    if (list->OpenForPatient(m_patient->ID()) != 0) {
        ShowListFailure(grdMenu, QStringLiteral("查询食谱评价"), list->OpenError());
        return false;
    }
    TClientDataSet *rows = list->DataSet();
    grdMenu->ClearCells();
    if (grdMenu->RowCount() < rows->RecordCount() + 2)
        grdMenu->ResizeRows(rows->RecordCount() + 2);
    int row = 1;
    for (rows->First(); !rows->Eof(); rows->Next(), ++row) {
        // Shortens the field reads; each call looks up the named field of the current record.
        auto field = [rows](const char *name) { return rows->FieldByName(QLatin1String(name)); };
        showMenuAssessment(row, field("cMenuTypeName").AsString(), field("cMenuName").AsString(), field("cCreator").AsString(),
                           field("cCreatDatetime").AsDateTime(), field("cID").AsInteger(), field("cMenuType").AsInteger(),
                           field("cMenuID").AsInteger(), field("cDRIsID").AsInteger());
    }
    if (rows->RecordCount() > 0)
        grdMenu->SetCurrentCell(1, 1);
    return true;
}

void TfmNutritionalAssessmentManager::btnMenuWizardClick()
{
    TUIServicesObject *service = LocalUIService();
    if (!m_patient || !service || !btnMenuAdd->isEnabled())
        return;
    // Assessment -1 means a new one, made for this patient's ID; the trailing -1 is the row passed
    // back to the callback.
    service->ShowBriefnessMenuPatientForm(-1, m_patient->ID(),
                                          [this](TDataObjectRoot *record, int &row) { MenuAssessmentSaved(record, row); }, -1);
    // The list is read again once the call returns, so the grid shows the stored rows and not only
    // what the callback wrote.
    loadMenuAssessments();
}

void TfmNutritionalAssessmentManager::doShowMenu()
{
    TUIServicesObject *service = LocalUIService();
    const int row = filledRow(grdMenu, kMenuAssessmentKey);
    if (row <= 0 || !m_patient || !service)
        return;
    // Only a customised one-day menu has an editor here; a nutrition menu is evaluated in the
    // wizard, and the operator is told so rather than left with a button that does nothing.
    if (grdMenu->GetCellByKey(QStringLiteral("@cMenuType"), row).toInt() != amtBriefnessMenu) {
        Messages().Show(TMessageSink::Kind::Information, windowTitle(),
                        QStringLiteral("所选行是营养食谱的评价，不是定制食谱，没有可查看的定制食谱。"));
        return;
    }
    // An existing assessment is opened by its key, with patient -1 and the grid row passed back to
    // the callback.
    service->ShowBriefnessMenuPatientForm(grdMenu->GetCellByKey(kMenuAssessmentKey, row).toInt(), -1,
                                          [this](TDataObjectRoot *record, int &r) { MenuAssessmentSaved(record, r); }, row);
}

void TfmNutritionalAssessmentManager::MenuAssessmentSaved(TDataObjectRoot *record, int &rowIndex)
{
    auto *assessment = dynamic_cast<TMenuAssessment *>(record);
    if (grdMenu->RowForSavedRecord(kMenuAssessmentKey, !assessment, rowIndex) <= 0)
        return;
    auto *menu = assessment->GetBriefnessMenu();
    // A new assessment is not read back: its creator is the operator who saved it.
    const QString creator = assessment->cCreator().isEmpty() ? CurrentOperator(assessment->Connection()).name : assessment->cCreator();
    // cMenuType amtMenu shows as 营养食谱 and any other type as 定制食谱; without a briefness menu the
    // name cell is left empty.
    showMenuAssessment(rowIndex, assessment->cMenuType() == amtMenu ? QStringLiteral("营养食谱") : QStringLiteral("定制食谱"),
                       menu ? menu->cSpmc() : QString(), creator, assessment->cCreatDatetime(), assessment->ID(),
                       assessment->cMenuType(), assessment->cMenuID(), assessment->cDRIsID());
}
