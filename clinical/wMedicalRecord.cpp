/*
 * Edits one visit record (title, note text and patient) in a dialog backed by a
 * TMedicalRecordManager. InitForm either prepares a new record, with a title from the manager, the
 * current operator's stamps, the patient passed to the constructor and a time stamp as the first
 * text, or loads the data set's current record. FillControls and ReadControls move values between
 * the record and the controls. Save, print and delete go through TBaseForm helpers under the
 * nutrition clinic rights, and the previous and next buttons step the manager's data set and
 * reload the record.
 */
#include "wMedicalRecord.h"
#include "ui_wMedicalRecord.h"

#include "uTDateText.h"
#include "uTMedicalRecord.h"
#include "uTMessages.h"
#include "uTPatientInfo.h"
#include "uTSession.h"
#include "wFormEntry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QPlainTextEdit>
#include <QShortcut>

namespace {
const QString kEntity = QStringLiteral("就诊记录信息");
const QString kReportKey = QStringLiteral("MedicalRecord");
} // namespace

TfmMedicalRecord::TfmMedicalRecord(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex,
                                   TPatientInfo *patient)
    : TBaseForm(owner, manager, std::move(callback), rowIndex, patient), ui(std::make_unique<Ui::TfmMedicalRecord>()),
      m_manager(dynamic_cast<TMedicalRecordManager *>(manager))
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSaveAndClose);
    // Without a TMedicalRecordManager the form works on a stand-alone record with no title,
    // loading or stepping.
    m_record = m_manager ? m_manager->NewMedicalRecord() : std::make_unique<TMedicalRecord>();
    connect(ui->btnSaveAndClose, &QToolButton::clicked, this, Guarded(this, &TfmMedicalRecord::SaveWithMessage));
    connect(ui->btnDelete, &QToolButton::clicked, this, Guarded(this, &TfmMedicalRecord::DeleteRecord));
    connect(ui->btnPrint, &QToolButton::clicked, this, Guarded(this, &TfmMedicalRecord::btnPrintClick));
    connect(ui->btnNext, &QToolButton::clicked, this, Guarded(this, &TfmMedicalRecord::NextRecord));
    connect(ui->btnPre, &QToolButton::clicked, this, Guarded(this, &TfmMedicalRecord::PriorRecord));
    connect(ui->btnClose, &QToolButton::clicked, this, &QDialog::close);
    connect(ui->btnCurrentDatetime, &QToolButton::clicked, this, Guarded(this, &TfmMedicalRecord::btnCurrentDatetimeClick));
    // F4 prints, the same as the print button.
    auto *f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(f4, &QShortcut::activated, this, Guarded(this, &TfmMedicalRecord::btnPrintClick));
    FormCreate();
    InitForm();
}

TfmMedicalRecord::~TfmMedicalRecord() = default;

QString TfmMedicalRecord::TimeStamp(const QString &operatorName)
{
    // The notes are written in Chinese whatever the desktop's language is.
    const QLocale locale(QLocale::Chinese, QLocale::China);
    const QDateTime now = QDateTime::currentDateTime();
    // The date is the long Chinese date format, the time is HH:mm:ss, and the operator's name
    // follows on its own line, ending in a newline so typing goes on below it.
    return locale.toString(now.date(), QLocale::LongFormat) + QLatin1Char(' ')
           + now.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("\n记录：") + operatorName
           + QLatin1Char('\n');
}

void TfmMedicalRecord::InitForm()
{
    TBaseForm::InitForm();
    // Row -1 means a new record; any other row loads the data set's current record.
    if (RowIndex() < 0) {
        const TCurrentOperator op = CurrentOperator(m_manager ? m_manager->Connection() : nullptr);
        m_record->Clear();
        if (m_manager)
            m_record->SetTitle(m_manager->GetNewTitle());
        m_record->SetCreatorID(op.personKey);
        m_record->SetCreator(op.name);
        m_record->SetOperatorID(op.personKey);
        m_record->SetOperator(op.name);
        // The operator time is set to the creation time so both stamps agree.
        m_record->SetOperatorDatetime(m_record->CreatDatetime());
        if (TPatientInfo *patient = Patient()) {
            m_record->SetPatientName(patient->pName());
            m_record->SetPatientID(patient->ID());
        }
        // A new note starts with the time stamp and the operator's name.
        m_record->SetContent(TimeStamp(op.name));
    } else if (m_manager) {
        m_record->LoadFromDataSet(m_manager->MedicalRecords()->DataSet());
    }
    FillControls();
    ApplyRights();
}

void TfmMedicalRecord::FillControls()
{
    ui->mmoContent->setPlainText(m_record->Content());
    ui->edtCreator->setText(StampText(m_record->Creator(), m_record->CreatDatetime()));
    ui->edtOperator->setText(StampText(m_record->Operator(), m_record->OperatorDatetime()));
    // The patient ID rides along in the name field's "Tag" property, where ReadControls reads it
    // back; toInt gives 0 if it was never set.
    ui->edtPatientName->setProperty("Tag", m_record->PatientID());
    ui->edtPatientName->setText(m_record->PatientName());
    ui->edtTitle->setText(m_record->Title());
}

void TfmMedicalRecord::ReadControls()
{
    m_record->SetContent(ui->mmoContent->toPlainText());
    m_record->SetOperatorID(CurrentOperator(m_manager ? m_manager->Connection() : nullptr).personKey);
    m_record->SetPatientID(ui->edtPatientName->property("Tag").toInt());
    m_record->SetPatientName(ui->edtPatientName->text());
    m_record->SetTitle(ui->edtTitle->text().trimmed());
}

bool TfmMedicalRecord::HasUnsavedInput() const
{
    // Only the note text and the trimmed title count as changes; the patient fields do not.
    return ui->mmoContent->toPlainText() != m_record->Content() || ui->edtTitle->text().trimmed() != m_record->Title();
}

int TfmMedicalRecord::SaveRecord(QString &message)
{
    // The rights check comes before any control is read.
    if (!MaySave(smNutritionClinic, m_record.get())) {
        message = QStringLiteral("您没有保存就诊记录的权限。");
        return -1;
    }
    try {
        ReadControls();
        if (m_record->ID() < 0) {
            m_record->Insert();
            // An insert that leaves no positive ID is reported as a failure, even though it threw
            // nothing.
            if (m_record->ID() <= 0) {
                message = kEntity + QStringLiteral("保存失败！");
                return -1;
            }
            // Reloading after the write means the fields and stamps shown are the ones just
            // stored.
            m_record->Load();
            FillControls();
        } else {
            m_record->Update();
            m_record->Load();
            FillControls();
        }
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), kEntity + QStringLiteral("保存成功！"));
        NotifyCallback(m_record.get());
        ApplyRights();
        return 0;
    } catch (const std::exception &e) {
        message = DescribeFailure(QStringLiteral("保存") + kEntity, e);
    }
    return -1;
}

void TfmMedicalRecord::SaveWithMessage()
{
    QString message;
    if (const int result = SaveRecord(message); result != 0) {
        ShowResult(result, message);
        return;
    }
    // Saved, the operator goes on from the list of visit records beside the editor, else writes
    // on at the end of the note: left on 保存, the next Enters came round to it and saved the
    // same record again.
    if (!PlaceFocusOnListBeside()) {
        ui->mmoContent->moveCursor(QTextCursor::End);
        PlaceFocus(ui->mmoContent);
    }
}

int TfmMedicalRecord::PrintRecord(QString &message)
{
    // Unsaved input must be saved first; if that fails or is refused, nothing is printed and
    // message says why.
    if (SaveFirst(message, kEntity, QStringLiteral("打印"), smNutritionClinic, m_record.get(), HasUnsavedInput()) != 0)
        return -1;
    return ReportPrinting::Print(kReportKey, m_record->GetPrintSQL(), message);
}

void TfmMedicalRecord::btnPrintClick()
{
    PrintWithMessage(ui->btnPrint);
}

void TfmMedicalRecord::DeleteRecord()
{
    DeleteSteps(kEntity, m_record.get(), [this] { m_record->Delete(); }, smNutritionClinic);
}

void TfmMedicalRecord::NextRecord()
{
    stepTo(true);
}

void TfmMedicalRecord::PriorRecord()
{
    stepTo(false);
}

void TfmMedicalRecord::stepTo(bool forward)
{
    // Without a manager a null data set is passed. Each record reached is loaded into m_record and
    // shown.
    StepRecord(m_manager ? m_manager->MedicalRecords()->DataSet() : nullptr, forward, ui->btnPre, ui->btnNext,
               [this](TClientDataSet *ds) {
                   m_record->LoadFromDataSet(ds);
                   FillControls();
               });
}

void TfmMedicalRecord::btnCurrentDatetimeClick()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard's text is kept and put back, so the stamp goes in at the cursor without losing
    // what the operator had copied.
    const QString kept = clipboard->text();
    clipboard->setText(TimeStamp(CurrentOperator(m_manager ? m_manager->Connection() : nullptr).name));
    // Pasting inserts at the cursor and replaces any selected text.
    ui->mmoContent->paste();
    clipboard->setText(kept);
}

void TfmMedicalRecord::ApplyRights()
{
    ui->btnSaveAndClose->setEnabled(MaySave(smNutritionClinic, m_record.get()));
    // Delete and print depend only on the rights, whether or not the record is stored.
    ui->btnDelete->setEnabled(Rights::Has(smNutritionClinic, pvDelete));
    ui->btnPrint->setEnabled(Rights::Has(smNutritionClinic, pvPrint));
}
