#include "wMedicalPatient.h"
#include "ui_wMedicalPatient.h"

#include "uTMessages.h"
#include "uTNutritionalAssessment.h"
#include "uTPatientInfoManager.h"
#include "uTSession.h"
#include "uTvxEngine.h"
#include "wMedicalPatientInfo.h"
#include "wUIServicesObject.h"

#include <QPainter>
#include <QToolTip>

namespace {

const QString kPatientCode = QStringLiteral("cPatientCode");
const QString kName = QStringLiteral("cName");
const QString kIDCard = QStringLiteral("cIDCard");
const QString kCaseNo = QStringLiteral("cCaseNo");
const QString kGender = QStringLiteral("cGender");
const QString kNation = QStringLiteral("cNation");
const QString kOperator = QStringLiteral("cOperator");
const QString kOperatorDatetime = QStringLiteral("cOperatorDatetime");
const QString kID = QStringLiteral("@cID");
const QString kInUse = QStringLiteral("@cInUse");
constexpr int kInUseColumn = 10;

TfmMedicalPatientInfo *embedInPanel(TPatientInfoManager *manager, QWidget *host, TEditorCallback callback, int row,
                                    QWidget *panel)
{
    auto *form = new TfmMedicalPatientInfo(host, manager, std::move(callback), row);
    TUIServicesObject::EmbedForm(form, host, panel);
    form->show();
    return form;
}

} // namespace

TfmMedicalPatient::TfmMedicalPatient(QWidget *owner, TEditorCallback spare)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmMedicalPatient>()), m_spare(std::move(spare)),
      m_clinicPatient(std::make_unique<TPatientInfo>()), m_filter(std::make_unique<TPatientListFilter>())
{
    ui->setupUi(this);
    // The list needs room for its columns; the patient form reads well at about 480 pixels.
    ui->splitter->setStretchFactor(0, 1);
    ui->splitter->setStretchFactor(1, 0);
    ui->splitter->setSizes({800, 480});
    EmbedInfoFormHook = embedInPanel;
    connect(ui->btnAdd, &QToolButton::clicked, this, Guarded(this, &TfmMedicalPatient::NewPatient));
    connect(ui->btnClose, &QToolButton::clicked, this, &QDialog::close);
    connect(ui->btnClearCode, &QToolButton::clicked, ui->edtQueryKey, &QLineEdit::clear);
    connect(ui->btnModifie, &QToolButton::clicked, this, Guarded(this, &TfmMedicalPatient::ToggleEdit));
    connect(ui->btnNA, &QToolButton::clicked, this, Guarded(this, &TfmMedicalPatient::btnNAClick));
    connect(ui->edtQueryKey, &QLineEdit::textChanged, this, Guarded(this, &TfmMedicalPatient::ApplyFilter));
    connect(ui->cbInUse, &QCheckBox::toggled, this, Guarded(this, &TfmMedicalPatient::ApplyFilter));
    connect(ui->GrdPatientManager, &QAbstractItemView::clicked, this, Guarded(this, &TfmMedicalPatient::btnViewClick));
    connect(ui->GrdPatientManager, &QAbstractItemView::doubleClicked, this, Guarded(this, &TfmMedicalPatient::btnViewClick));
    ui->GrdPatientManager->OnDrawCell = [this](QPainter *p, int c, int r, const QRect &rect, bool selected) {
        DrawFrozenCell(p, c, r, rect, selected);
    };
    FormCreate();
}

TfmMedicalPatient::~TfmMedicalPatient() = default;

void TfmMedicalPatient::FormCreate()
{
    TBaseForm::FormCreate();
    SetupGrid();
    ui->edtQueryKey->clear();
    ApplyRights();
}

void TfmMedicalPatient::SetupGrid()
{
    TvxStringGrid *grid = ui->GrdPatientManager;
    grid->SetColCount(11);
    grid->SetColumnSpecs({QStringLiteral("编号=%1,80").arg(kPatientCode), QStringLiteral("姓名=%1,90").arg(kName),
                          QStringLiteral("证件号(身份证)=%1,150").arg(kIDCard), QStringLiteral("住院号=%1,90").arg(kCaseNo),
                          QStringLiteral("性别=%1,50").arg(kGender), QStringLiteral("民族=%1,90").arg(kNation),
                          QStringLiteral("操作人=%1,80").arg(kOperator),
                          QStringLiteral("操作时间=%1,120").arg(kOperatorDatetime), QStringLiteral("ID=%1,100").arg(kID),
                          QStringLiteral("使用状态=%1,100").arg(kInUse)});
}

void TfmMedicalPatient::ApplyRights()
{
    if (!ui)
        return;
    ui->btnAdd->setEnabled(Rights::Has(smPatient, pvAdd));
    ui->btnModifie->setEnabled(Rights::Has(smPatient, pvBrowse) || Rights::Has(smPatient, pvModify));
    ui->btnNA->setEnabled(Rights::Has(smPatient, pvSpecial));
}

void TfmMedicalPatient::SetManager(TPatientInfoManager *manager)
{
    if (manager == m_manager)
        return;
    m_manager = manager;
    if (m_manager && OpenList())
        ApplyFilter();
}

bool TfmMedicalPatient::OpenList()
{
    if (!m_manager)
        return false;
    TPatientInfos *list = m_manager->PatientInfos();
    list->SetFilter(TSqlCondition());
    if (list->Open() < 0)
        return false;
    m_filter->Load(list->DataSet());
    return true;
}

void TfmMedicalPatient::ApplyFilter()
{
    if (!m_manager || !m_manager->PatientInfos()->DataSet()->Active())
        return;
    const QList<int> rows = m_filter->Match(ui->edtQueryKey->text(), ui->cbInUse->isChecked());
    ui->GrdPatientManager->LoadRowsFromDataSet(m_manager->PatientInfos()->DataSet(), rows, true);
}

void TfmMedicalPatient::DrawFrozenCell(QPainter *painter, int column, int row, const QRect &rect, bool selected)
{
    Q_UNUSED(selected);
    TvxStringGrid *grid = ui->GrdPatientManager;
    if (column < 1 || row < 1 || row >= grid->RowCount() - 1)
        return;
    if (grid->Cells(kInUseColumn, row).trimmed() != QLatin1String("1"))
        return;
    const QPalette tips = QToolTip::palette();
    painter->save();
    painter->fillRect(rect, tips.color(QPalette::ToolTipBase));
    painter->setPen(tips.color(QPalette::ToolTipText));
    painter->drawText(rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop, grid->Cells(column, row));
    painter->restore();
}

bool TfmMedicalPatient::LocateRow(int row)
{
    TvxStringGrid *grid = ui->GrdPatientManager;
    if (row < 1 || row >= grid->RowCount() - 1)
        return false;
    const QString id = grid->GetCellByKey(kID, row).trimmed();
    if (id.isEmpty())
        return false;
    return OpenList() && m_manager->PatientInfos()->DataSet()->Locate(QStringLiteral("cID"), id.toInt());
}

void TfmMedicalPatient::btnViewClick()
{
    const int row = ui->GrdPatientManager->Row();
    if (!LocateRow(row))
        return;
    ShowRow(row);
    ui->btnModifie->setChecked(false);
    UpdateEditCaption();
}

void TfmMedicalPatient::EnsureInfoForm(int row)
{
    if (!m_infoForm && EmbedInfoFormHook) {
        TEditorCallback saved = [this](TDataObjectRoot *patient, int &rowIndex) { PatientSaved(patient, rowIndex); };
        m_infoForm = EmbedInfoFormHook(m_manager, this, saved, row, ui->pnlRight_client);
        // The panel's layout keeps the form at the panel's size as the window is resized.
        if (m_infoForm && m_infoForm->parentWidget() == ui->pnlRight_client && ui->pnlRight_client->layout()
            && ui->pnlRight_client->layout()->indexOf(m_infoForm) < 0)
            ui->pnlRight_client->layout()->addWidget(m_infoForm);
        return;
    }
    if (m_infoForm && !m_infoForm->isVisible())
        m_infoForm->show();
}

void TfmMedicalPatient::ShowRow(int row)
{
    const bool existed = m_infoForm;
    EnsureInfoForm(row);
    if (existed && m_infoForm) {
        m_infoForm->SetEditMode(false);
        m_infoForm->SetManager(m_manager, row);
    }
}

void TfmMedicalPatient::NewPatient()
{
    const bool existed = m_infoForm;
    EnsureInfoForm(-1);
    if (existed && m_infoForm) {
        m_infoForm->SetEditMode(true);
        m_infoForm->SetManager(m_manager, -1);
    }
    SyncEditButton();
}

void TfmMedicalPatient::ToggleEdit()
{
    TvxStringGrid *grid = ui->GrdPatientManager;
    const int row = grid->Row();
    // Only a row the list holds can be edited: the dataset was positioned on it by the click.
    if (row < 1 || row >= grid->RowCount() - 1 || grid->GetCellByKey(kID, row).trimmed().isEmpty()
        || !LocateRow(row)) {
        ui->btnModifie->setChecked(false);
        UpdateEditCaption();
        return;
    }
    EnsureInfoForm(row);
    UpdateEditCaption();
    if (m_infoForm) {
        m_infoForm->SetEditMode(ui->btnModifie->isChecked());
        m_infoForm->SetManager(m_manager, row);
    }
}

void TfmMedicalPatient::UpdateEditCaption()
{
    ui->btnModifie->setText(ui->btnModifie->isChecked() ? QStringLiteral("取消") : QStringLiteral("编辑"));
}

void TfmMedicalPatient::SyncEditButton()
{
    if (!m_infoForm)
        return;
    ui->btnModifie->setChecked(m_infoForm->EditMode());
    UpdateEditCaption();
}

void TfmMedicalPatient::PatientSaved(TDataObjectRoot *record, int &rowIndex)
{
    TvxStringGrid *grid = ui->GrdPatientManager;
    auto *patient = dynamic_cast<TPatientInfo *>(record);
    if (patient) {
        const bool added = rowIndex < 0;
        if (added)
            rowIndex = GetFreeGridRow(grid, grid->IndexOfKey(kID));
        if (rowIndex > 0) {
            const QList<std::pair<QString, QString>> cells = {
                {kPatientCode, patient->pPatientCode()},
                {kName, patient->pName()},
                {kIDCard, patient->pIDCard()},
                {kCaseNo, patient->pCaseNo()},
                {kGender, patient->pGender()},
                {kNation, patient->pNation()},
                {kOperator, patient->pOperator()},
                {kOperatorDatetime, patient->pOperatorDatetime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                {kID, QString::number(patient->ID())},
                {kInUse, QString::number(patient->pInUse())}};
            for (const auto &[key, text] : cells)
                grid->ColumnByKey(key)[rowIndex] = text;
            if (added)
                grid->SetCurrentCell(1, rowIndex);
        }
    } else if (rowIndex > 0) {
        grid->DeleteRowByKey(kID, rowIndex, 1);
    }
    SyncEditButton();
    const QString id = patient ? QString::number(patient->ID()) : QString();
    if (OpenList() && patient)
        m_manager->PatientInfos()->DataSet()->Locate(QStringLiteral("cID"), id.toInt());
}

void TfmMedicalPatient::btnNAClick()
{
    const int row = ui->GrdPatientManager->Row();
    const QString id = row > 0 ? ui->GrdPatientManager->Cells(9, row).trimmed() : QString();
    if (id.isEmpty() || !LocateRow(row)) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("未选择病员。请选择单据后重试！"));
        return;
    }
    if (!m_clinicPatient->Connection())
        m_clinicPatient = m_manager->NewPatientInfo();
    m_clinicPatient->LoadFromDataSet(m_manager->PatientInfos()->DataSet());
    // The clinic lists the patient's sheets through this window's manager, made once.
    if (TvxEngine *engine = TvxEngine::Current(); engine && !m_clinicManager)
        m_clinicManager = engine->NewObject<TNutritionalAssessmentManager>();
    if (ShowClinicHook)
        ShowClinicHook(m_clinicManager.get(), m_clinicPatient.get());
    else
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("营养门诊视图尚未安装。"));
}

void TfmMedicalPatient::resizeEvent(QResizeEvent *event)
{
    TBaseForm::resizeEvent(event);
    // A view embedded over the whole window (the clinic view) follows the window's size.
    TUIServicesObject::FitChildForms(this);
}
