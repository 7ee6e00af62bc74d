#include "wNutritionalAssessmentManager.h"
#include "ui_wNutritionalAssessmentManager.h"

#include "uTMedicalRecord.h"
#include "uTMessages.h"
#include "uTNutritionalAssessment.h"
#include "uTPatientInfo.h"
#include "uTSession.h"
#include "uTvxEngine.h"
#include "wNotAvailable.h"
#include "wUIServicesObject.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>

namespace {
const QString kSheetKey = QStringLiteral("@cNA_ID");
const QString kRecordKey = QStringLiteral("@cID");
const QString kTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

//! The grid's current data row when it holds a record, else 0.
int filledRow(TvxStringGrid *grid, const QString &key)
{
    const int row = grid->Row();
    if (row < 1 || row >= grid->RowCount() - 1 || grid->GetCellByKey(key, row).trimmed().isEmpty())
        return 0;
    return row;
}

//! Shows the opened list in the grid and makes its first row current.
void showList(TvxStringGrid *grid, TClientDataSet *list)
{
    grid->ClearCells();
    if (list->RecordCount() == 0)
        return;
    grid->LoadFromDataSet(list, false, false);
    grid->SetCurrentCell(1, 1);
}
} // namespace

std::function<int()> TfmNutritionalAssessmentManager::ScreenWidthHook;

TfmNutritionalAssessmentManager::TfmNutritionalAssessmentManager(QWidget *owner, TEditorCallback spare)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmNutritionalAssessmentManager>()), m_spare(std::move(spare))
{
    ui->setupUi(this);
    if (TvxEngine *engine = TvxEngine::Current())
        m_medicalRecordManager = engine->NewObject<TMedicalRecordManager>();
    ui->btnQuery->hide();
    ui->btnQueryMedicalRecord->hide();
    ui->splitgrdNA->setSizes({520, 680});
    ui->splitgrdMedicalRecord->setSizes({420, 780});
    for (QWidget *panel : {ui->pnlNA, ui->pnlMedicalRecord})
        TUIServicesObject::KeepChildFormsFitted(panel);
    // The tabs whose functions come with later parts of the program say so in their place.
    showNotice(ui->pnlDietaryRecall, QStringLiteral("24h膳食回顾"));
    showNotice(ui->pnlMenu, QStringLiteral("定制食谱"));
    showNotice(ui->pnlKnowledge, QStringLiteral("营养膳食指导"));
    connect(ui->btnClose, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessmentManager::btnCloseClick));
    connect(ui->btnNew, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessmentManager::btnNewClick));
    connect(ui->btnNewMedicalRecord, &QToolButton::clicked, this,
            Guarded(this, &TfmNutritionalAssessmentManager::btnNewMedicalRecordClick));
    connect(ui->grdNA, &QAbstractItemView::clicked, this, Guarded(this, &TfmNutritionalAssessmentManager::grdNAClick));
    connect(ui->grdNA, &QAbstractItemView::doubleClicked, this, Guarded(this, &TfmNutritionalAssessmentManager::grdNADblClick));
    connect(ui->grdMedicalRecord, &QAbstractItemView::clicked, this,
            Guarded(this, &TfmNutritionalAssessmentManager::grdMedicalRecordClick));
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
    return width > 0 && width <= kNarrowScreen;
}

void TfmNutritionalAssessmentManager::showNotice(QWidget *container, const QString &function)
{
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
    TBaseForm::InitForm();
    ui->pgc1->setTabText(ui->pgc1->indexOf(ui->tsMenu), QStringLiteral("定制食谱"));
    ui->grdNA->SetColCount(7);
    ui->grdNA->SetColumnSpecs({QStringLiteral("营养评价编号=cNACode,100"), QStringLiteral("营养医师=cYy_doc,80"),
                               QStringLiteral("评价结果=cYypjjg,150"), QStringLiteral("操作人=cOperator,80"),
                               QStringLiteral("操作日期=cOperatorDatetime,120"), QStringLiteral("ID=%1,100").arg(kSheetKey)});
    ui->grdMedicalRecord->SetColCount(5);
    ui->grdMedicalRecord->SetColumnSpecs({QStringLiteral("标题=cTitle,100"), QStringLiteral("营养医师=cCreator,80"),
                                          QStringLiteral("记录日期=cCreatDatetime,120"), QStringLiteral("ID=%1,100").arg(kRecordKey)});
    ApplyRights();
    // On a narrow screen the sheet editor opens in a window of its own: the list takes the room.
    if (narrowScreen())
        ui->splitgrdNA->setSizes({qMax(200, width() - 200), 200});
}

void TfmNutritionalAssessmentManager::ApplyRights()
{
    const bool add = m_patient && Rights::Has(smNutritionClinic, pvAdd);
    ui->btnNew->setEnabled(add);
    ui->btnNewMedicalRecord->setEnabled(add);
}

void TfmNutritionalAssessmentManager::SetManager(TDataObjectRoot *manager)
{
    auto *sheets = dynamic_cast<TNutritionalAssessmentManager *>(manager);
    if (sheets == m_manager)
        return;
    m_manager = sheets;
    if (m_patient)
        loadSheets();
}

void TfmNutritionalAssessmentManager::SetPatientInfo(TPatientInfo *patient)
{
    m_patient = patient;
    for (QWidget *panel : {ui->pnlNA, ui->pnlMedicalRecord})
        TUIServicesObject::CloseDockedForms(panel);
    ApplyRights();
    if (!m_patient) {
        ui->lblPatientName->clear();
        ui->grdNA->ClearCells();
        ui->grdMedicalRecord->ClearCells();
        return;
    }
    ui->lblPatientName->setText(m_patient->pName());
    loadSheets();
    if (!narrowScreen())
        openSheet(filledRow(ui->grdNA, kSheetKey), false);
    loadMedicalRecords();
    openMedicalRecord(filledRow(ui->grdMedicalRecord, kRecordKey));
}

void TfmNutritionalAssessmentManager::loadSheets()
{
    // A failing list keeps what the grid shows.
    if (!m_manager || !m_patient || m_manager->Assessments()->OpenForPatient(m_patient->ID()) != 0)
        return;
    showList(ui->grdNA, m_manager->Assessments()->DataSet());
}

void TfmNutritionalAssessmentManager::loadMedicalRecords()
{
    if (!m_medicalRecordManager || !m_patient || m_medicalRecordManager->MedicalRecords()->OpenForPatient(m_patient->ID()) != 0)
        return;
    showList(ui->grdMedicalRecord, m_medicalRecordManager->MedicalRecords()->DataSet());
}

void TfmNutritionalAssessmentManager::btnCloseClick()
{
    close();
}

void TfmNutritionalAssessmentManager::btnNewClick()
{
    if (!m_patient || !ui->btnNew->isEnabled())
        return;
    ui->pgc1->setCurrentWidget(ui->tsNA);
    TUIServicesObject *service = LocalUIService();
    if (!service)
        return;
    TEditorCallback saved = [this](TDataObjectRoot *sheet, int &row) { AssessmentSaved(sheet, row); };
    if (narrowScreen())
        service->ShowNutritionalAssessmentForm(m_manager, -1, saved, m_patient);
    else
        service->EmbedNutritionalAssessmentForm(m_manager, this, saved, -1, ui->pnlNA, m_patient);
}

void TfmNutritionalAssessmentManager::grdNAClick()
{
    if (!narrowScreen())
        openSheet(filledRow(ui->grdNA, kSheetKey), false);
}

void TfmNutritionalAssessmentManager::grdNADblClick()
{
    openSheet(filledRow(ui->grdNA, kSheetKey), narrowScreen());
}

void TfmNutritionalAssessmentManager::openSheet(int row, bool modal)
{
    TUIServicesObject *service = LocalUIService();
    if (row <= 0 || !m_manager || !m_patient || !service)
        return;
    // The editor reads the sheet from the list's current row, and steps through the list: the
    // list is read again and put on the row's sheet.
    const int key = ui->grdNA->GetCellByKey(kSheetKey, row).toInt();
    TNutritionalAssessments *list = m_manager->Assessments();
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
    if (list->OpenForPatient(m_patient->ID()) != 0 || !list->DataSet()->Locate(QStringLiteral("cID"), key))
        return;
    TEditorCallback saved = [this](TDataObjectRoot *record, int &r) { MedicalRecordSaved(record, r); };
    service->EmbedMedicalRecordForm(m_medicalRecordManager.get(), this, saved, row, ui->pnlMedicalRecord, m_patient);
}

void TfmNutritionalAssessmentManager::AssessmentSaved(TDataObjectRoot *record, int &rowIndex)
{
    TvxStringGrid *grid = ui->grdNA;
    auto *sheet = dynamic_cast<TNutritionalAssessment *>(record);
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
    if (grid->RowForSavedRecord(kRecordKey, !visit, rowIndex) <= 0)
        return;
    grid->ColumnByKey(QStringLiteral("cTitle"))[rowIndex] = visit->Title();
    grid->ColumnByKey(QStringLiteral("cCreator"))[rowIndex] = visit->Creator();
    grid->ColumnByKey(QStringLiteral("cCreatDatetime"))[rowIndex] = visit->CreatDatetime().toString(kTime);
    grid->ColumnByKey(kRecordKey)[rowIndex] = QString::number(visit->ID());
}
