/*
 * Shows every patient in a grid and narrows it as the operator types a number prefix or part of a
 * name, without reading the database again. LoadPatients opens the list once and keeps its dataset
 * in m_rows. RefreshFilter rebuilds the grid from the row indexes that pass Accepts. OK, by button
 * or by double-click, clears the caller's patient, copies the current row's ID, number and name
 * into it, and accepts only when the ID column parses as an integer. SetPatient must come before
 * OK does anything, and LoadPatients before the filter has rows to show.
 */
#include "wSelectPatient.h"
#include "ui_wSelectPatient.h"

#include "uTMessages.h"
#include "uTPatientInfoManager.h"
#include "uTvxEngine.h"
#include "wFormEntry.h"

namespace {
// btnOKClick and RefreshFilter read fields back by the keys after "=", namely cPatientCode, cName
// and @cID, so renaming a key here means renaming it there too.
const QStringList kColumns = {QStringLiteral("编号=cPatientCode,100"),  QStringLiteral("姓名=cName,90"),
                              QStringLiteral("证件号(身份证)=cIDCard,150"), QStringLiteral("住院号=cCaseNo,90"),
                              QStringLiteral("性别=cGender,50"),         QStringLiteral("民族=cNation,90"),
                              QStringLiteral("操作人=cOperator,80"),     QStringLiteral("操作时间=cOperatorDatetime,120"),
                              QStringLiteral("ID=@cID,100"),             QStringLiteral("使用状态=@cInUse,100")};
} // namespace

TfmSelectPatient::TfmSelectPatient(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmSelectPatient>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnOK);
    connect(ui->edtCode, &QLineEdit::textChanged, this, Guarded(this, &TfmSelectPatient::RefreshFilter));
    connect(ui->edtName, &QLineEdit::textChanged, this, Guarded(this, &TfmSelectPatient::RefreshFilter));
    connect(ui->btnOK, &QPushButton::clicked, this, Guarded(this, &TfmSelectPatient::btnOKClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->grdSelectPatient, &QAbstractItemView::doubleClicked, this, Guarded(this, &TfmSelectPatient::btnOKClick));
    FormCreate();
    InitForm();
}

TfmSelectPatient::~TfmSelectPatient() = default;

void TfmSelectPatient::InitForm()
{
    // Blocked so that clearing the two edits does not run RefreshFilter once for each of them.
    QSignalBlocker b1(ui->edtCode), b2(ui->edtName);
    ui->edtCode->clear();
    ui->edtName->clear();
    SetupGrid();
}

void TfmSelectPatient::SetupGrid()
{
    ui->grdSelectPatient->SetColCount(11);
    ui->grdSelectPatient->SetColumnSpecs(kColumns);
}

void TfmSelectPatient::LoadPatients()
{
    try {
        TvxEngine *engine = TvxEngine::Current();
        // A missing engine is thrown and ends up in the same catch and failure display as any
        // other error.
        if (!engine)
            throw EDataError(EDataError::Category::Other, QStringLiteral("查询病员出错"));
        // A new manager on each call replaces the previous one; m_rows is set again below on every
        // path.
        m_manager = engine->NewObject<TPatientInfoManager>();
        TPatientInfos *list = m_manager->PatientInfos();
        // The default condition goes in before Open; the narrowing by number and name is done in
        // memory by RefreshFilter.
        list->SetFilter(TSqlCondition());
        if (list->Open() < 0) {
            // A null m_rows turns RefreshFilter into a no-op until a later load succeeds.
            m_rows = nullptr;
            ShowListFailure(ui->grdSelectPatient, QStringLiteral("查询病员"), list->OpenError());
            return;
        }
        m_rows = list->DataSet();
        RefreshFilter();
    } catch (const std::exception &) {
        m_rows = nullptr;
        ShowListFailure(ui->grdSelectPatient, QStringLiteral("查询病员"), std::current_exception());
    }
}

bool TfmSelectPatient::Accepts(const QString &code, const QString &name, const QString &rowCode, const QString &rowName)
{
    // Only the row values are trimmed here, since RefreshFilter trims the typed text. The match is
    // case-sensitive. Example: code "12" accepts "1234" but not "0123", and name "明" accepts
    // "李明华".
    return (code.isEmpty() || rowCode.trimmed().startsWith(code)) && (name.isEmpty() || rowName.trimmed().contains(name));
}

void TfmSelectPatient::RefreshFilter()
{
    // Nothing to filter before a load or after a failed one.
    if (!m_rows)
        return;
    const QString code = ui->edtCode->text().trimmed();
    const QString name = ui->edtName->text().trimmed();
    // Field indexes are looked up once per refresh rather than once per row.
    const int codeField = m_rows->FieldIndex(QStringLiteral("cPatientCode"));
    const int nameField = m_rows->FieldIndex(QStringLiteral("cName"));
    QList<int> rows;
    for (int r = 0; r < m_rows->RecordCount(); ++r) {
        if (Accepts(code, name, m_rows->Value(r, codeField).toString(), m_rows->Value(r, nameField).toString()))
            rows.append(r);
    }
    // Gets only the indexes that passed, in dataset order; when nothing matches the list is empty.
    ui->grdSelectPatient->LoadRowsFromDataSet(m_rows, rows, true);
}

void TfmSelectPatient::btnOKClick()
{
    // Without a caller patient there is nothing to fill, and OK does nothing.
    if (!m_patient)
        return;
    // Cleared before any check, so an OK that returns early leaves no earlier selection in the
    // caller's patient.
    m_patient->Clear();
    TvxStringGrid *grid = ui->grdSelectPatient;
    const int row = grid->Row();
    // Row 0 is not taken as a patient row; it, like a row with an empty number, yields an empty
    // code and OK ends here.
    const QString code = row > 0 ? grid->GetCellByKey(QStringLiteral("cPatientCode"), row).trimmed() : QString();
    if (code.isEmpty())
        return;
    bool ok = false;
    // An empty or non-numeric @cID, e.g. "abc", leaves ok false, so the ID becomes -1 and the
    // warning below keeps the dialog open.
    const int id = grid->GetCellByKey(QStringLiteral("@cID"), row).trimmed().toInt(&ok);
    m_patient->SetID(ok ? id : -1);
    m_patient->SetPatientCode(code);
    m_patient->SetName(grid->GetCellByKey(QStringLiteral("cName"), row).trimmed());
    // Reset after the setters so the filled patient reads as unmodified.
    m_patient->SetModified(false);
    if (m_patient->ID() == -1) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("请选择病员。"));
        return;
    }
    accept();
}
