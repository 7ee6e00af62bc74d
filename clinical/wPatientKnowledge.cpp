/*
 * Shows one hand-out that the caller owns and may swap through SetPatientKnowledge, which refills
 * every control and then re-applies the rights. The buttons run through Guarded, and each handler
 * checks again the conditions that ApplyRights uses to enable it. Printing passes the hand-out's
 * LoadSQL to ReportPrinting under the report key. The source article's form is held in a QPointer
 * and reused while it lives. Bringing the attachment up to date is followed by a full refill, so
 * the view shows the stored state whether or not the update succeeded.
 */
#include "wPatientKnowledge.h"
#include "ui_wPatientKnowledge.h"

#include "uTDateText.h"
#include "uTKnowledge.h"
#include "uTMessages.h"
#include "uTPatientKnowledge.h"
#include "uTSession.h"
#include "wKnowledge.h"
#include "wTvxRichEdit.h"
#include "wUIServicesObject.h"

namespace {

// Prefixed to every print and update failure message.
const QString kEntity = QStringLiteral("病人相关营养知识");
const QString kReportKey = QStringLiteral("PatientKnowledge");

} // namespace

// The order matters: the UI must exist before the signals are connected. InitForm runs ApplyRights
// while no hand-out is set, so every button starts disabled until SetPatientKnowledge fills the
// view and enables them again.
TfmPatientKnowledge::TfmPatientKnowledge(QWidget *owner, TPatientKnowledge *handOut)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmPatientKnowledge>())
{
    ui->setupUi(this);
    MakeAttachmentLink(ui->lblFile, this, [this] { lblFileClick(); });
    connect(ui->btnPrint, &QToolButton::clicked, this, Guarded(this, &TfmPatientKnowledge::btnPrintClick));
    connect(ui->btnOriginalKnowlwdge, &QToolButton::clicked, this, Guarded(this, &TfmPatientKnowledge::btnOriginalKnowlwdgeClick));
    connect(ui->btnKnowledgeUpdate, &QToolButton::clicked, this, Guarded(this, &TfmPatientKnowledge::btnKnowledgeUpdateClick));
    FormCreate();
    InitForm();
    SetPatientKnowledge(handOut);
}

TfmPatientKnowledge::~TfmPatientKnowledge()
{
    // The source article's form goes with the viewer that opened it.
    if (m_original) {
        m_original->close();
        delete m_original.data();
    }
}

void TfmPatientKnowledge::InitForm()
{
    TBaseForm::InitForm();
    ApplyRights();
}

void TfmPatientKnowledge::SetPatientKnowledge(TPatientKnowledge *handOut)
{
    // Only the pointer is kept and never deleted here; the caller must keep the hand-out alive
    // while it is shown.
    m_handOut = handOut;
    FillControls();
}

void TfmPatientKnowledge::FillControls()
{
    if (!m_handOut) {
        // Through the safe document, so that an article still being checked is abandoned.
        TvxRichEdit::LoadContent(ui->redtContent, QString());
        ui->edtTitle->clear();
        ui->edtCreator->clear();
        ui->edtOperator->clear();
        ShowAttachmentArea(ui->lblFile, ui->imgFile, QString(), QStringLiteral("无文件"), false);
        ApplyRights();
        return;
    }
    const QString content = m_handOut->Content();
    // Checked beside the window: the view says so meanwhile, and another article abandons it.
    TvxRichEdit::LoadContentLater(ui->redtContent, content);
    // The attachment area gets a file name only when the hand-out has a file; otherwise it shows
    // the no-file caption.
    ShowAttachmentArea(ui->lblFile, ui->imgFile, m_handOut->HasFile() ? m_handOut->GetFile()->cFileName() : QString(),
                       QStringLiteral("无文件"), false);
    ui->edtCreator->setText(StampText(m_handOut->Creator(), m_handOut->cCreatDatetime()));
    ui->edtOperator->setText(StampText(m_handOut->Operator(), m_handOut->cOperatorDatetime()));
    ui->edtTitle->setText(m_handOut->Title());
    ApplyRights();
}

void TfmPatientKnowledge::ApplyRights()
{
    // A hand-out whose ID is zero or less has not been stored, so printing, opening the source and
    // updating all stay disabled.
    const bool shown = m_handOut && m_handOut->ID() > 0;
    ui->btnPrint->setEnabled(shown && Rights::Has(smNutritionClinic, pvPrint));
    // Opening the source article needs no right, only a linked knowledge ID above zero.
    ui->btnOriginalKnowlwdge->setEnabled(shown && m_handOut->cKnowledgeID() > 0);
    ui->btnKnowledgeUpdate->setEnabled(shown && m_handOut->FileOutdated() && Rights::Has(smNutritionClinic, pvModify));
}

int TfmPatientKnowledge::PrintRecord(QString &message)
{
    // The same check as ApplyRights, for callers that print without the button.
    if (!m_handOut || m_handOut->ID() <= 0) {
        message = kEntity + QStringLiteral("打印失败！");
        return -1;
    }
    QString reason;
    // Any nonzero result from ReportPrinting counts as failure, and its reason is appended to the
    // message.
    if (ReportPrinting::Print(kReportKey, m_handOut->LoadSQL(), reason) != 0) {
        message = kEntity + QStringLiteral("打印失败！") + reason;
        return -1;
    }
    return 0;
}

void TfmPatientKnowledge::btnPrintClick()
{
    // The enabled state carries the rights and stored-record checks, so a call while the button is
    // disabled does nothing.
    if (!ui->btnPrint->isEnabled())
        return;
    QString message;
    // Success is silent; a result and message are shown only on failure.
    if (const int result = PrintRecord(message); result != 0)
        ShowResult(result, message);
}

void TfmPatientKnowledge::btnOriginalKnowlwdgeClick()
{
    if (!m_handOut || m_handOut->cKnowledgeID() <= 0)
        return;
    // The cast yields null when no form is open or the one open is not a TfmKnowledge; a live one
    // is pointed at the article and brought to the front instead of opening another.
    if (auto *original = qobject_cast<TfmKnowledge *>(m_original.data())) {
        original->ShowKnowledge(m_handOut->cKnowledgeID());
        original->show();
        original->raise();
        original->activateWindow();
        return;
    }
    if (TUIServicesObject *service = LocalUIService())
        m_original = service->ShowKnowledgeForm(m_handOut->cKnowledgeID());
}

void TfmPatientKnowledge::btnKnowledgeUpdateClick()
{
    // Bringing a hand-out up to date changes the patient's record: the nutrition clinic's
    // modify right, as for any other change there.
    if (!m_handOut || !m_handOut->FileOutdated() || !Rights::Has(smNutritionClinic, pvModify))
        return;
    try {
        // The current operator is looked up on the hand-out's own connection, and its person key
        // is recorded with the update.
        m_handOut->BringFileUpToDate(CurrentOperator(m_handOut->Connection()).personKey);
    } catch (const std::exception &e) {
        ShowError(windowTitle(), QStringLiteral("更新") + kEntity, e);
    }
    // Runs after a failure too, so the view and the update button reflect whatever was stored.
    FillControls();
}

void TfmPatientKnowledge::lblFileClick()
{
    if (m_handOut && m_handOut->HasFile())
        OpenAttachment(m_handOut->GetFile(), this);
}
