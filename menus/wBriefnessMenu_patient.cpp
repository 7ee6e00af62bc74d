/*
 * Edits a one-day menu customised for one patient, worked through a menu assessment object. The
 * constructor creates its own menu manager and assessment, adds the label and source buttons, and
 * then runs FormCreate and InitForm; LoadOrDefaults loads the assessment and points the base
 * editor at the assessment's menu. Saving checks rights and lines, recomputes the analysis from
 * the grid, and stores the assessment through SaveSteps. Before each insert or update it sets the
 * menu's code, kind and link. The source menu copies from a chosen one-day menu, or shows the menu
 * a copy came from. Printing and 营养评价 both save first and then open the assessment wizard.
 */
#include "wBriefnessMenu_patient.h"
#include "ui_wBriefnessMenu.h"

#include "uTBriefnessMenu.h"
#include "uTDRIs.h"
#include "uTMenuAssessment.h"
#include "uTMessages.h"
#include "uTPatientInfo.h"
#include "uTSession.h"
#include "uTvxEngine.h"
#include "wNutritionalAssessmentWizard.h"
#include "wUIServicesObject.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace {

const QString kEntity = QStringLiteral("定制食谱");
const QString kLabelReport = QStringLiteral("BriefnessMenuLabel");
//! The source key of a copy whose source menu was deleted.
constexpr int kSourceDeleted = -100;

// Returns a raw pointer, which the constructor hands to m_ownManager; null when no engine is
// current.
TBriefnessMenuManager *newManager()
{
    TvxEngine *engine = TvxEngine::Current();
    return engine ? engine->NewObject<TBriefnessMenuManager>().release() : nullptr;
}

QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// The base gets no menu here; LoadOrDefaults later supplies the assessment's menu through SetMenu.
TfmBriefnessMenu_patient::TfmBriefnessMenu_patient(QWidget *owner, int rowIndex, TEditorCallback callback, int patientKey,
                                                   int assessmentKey)
    : TfmBriefnessMenu(owner, newManager(), std::move(callback), rowIndex, bmkCustomised, nullptr)
{
    // Manager() is the object newManager made; taking it here gives it an owner for as long as the
    // editor lives.
    m_ownManager.reset(Manager());
    // The assessment holds its menu as a full one-day menu (lines, tags, source link).
    InstallBriefnessMenuFactory();
    TvxEngine *engine = TvxEngine::Current();
    // Without a current engine a bare assessment object is used.
    m_assessment = engine ? engine->NewObject<TMenuAssessment>() : std::make_unique<TMenuAssessment>();
    m_assessment->SetID(assessmentKey);
    // A negative key means a new assessment, cleared and tied to the patient; a stored one is
    // loaded only in LoadOrDefaults.
    if (assessmentKey < 0) {
        m_assessment->Clear();
        m_assessment->SetPatientID(patientKey);
    }
    setWindowTitle(kEntity);

    m_btnPrintLabel = toolButton(this, QStringLiteral("btnPrintLabel"), QStringLiteral("打印标签(&L)"));
    m_btnTree = toolButton(this, QStringLiteral("btnTree"), QStringLiteral("食谱来源"));
    m_btnTree->setPopupMode(QToolButton::InstantPopup);
    m_pmMenu = new QMenu(this);
    m_pmMenu->setObjectName(QStringLiteral("pmMenu"));
    m_actViewOriginal = new QAction(QStringLiteral("查看原始食谱(&V)..."), this);
    m_actViewOriginal->setObjectName(QStringLiteral("actViewOriginal"));
    m_actSelectSource = new QAction(QStringLiteral("从食谱复制(&S)..."), this);
    m_actSelectSource->setObjectName(QStringLiteral("actSelectSource"));
    m_pmMenu->addAction(m_actViewOriginal);
    m_pmMenu->addSeparator();
    m_pmMenu->addAction(m_actSelectSource);
    // Each time the popup opens, both actions are re-enabled or disabled, because the menu's key
    // and source link change while the form is open.
    connect(m_pmMenu, &QMenu::aboutToShow, this, [this] {
        actViewOriginalUpdate();
        actSelectSourceUpdate();
    });
    auto *bar = Ui()->layoutTool;
    const int at = bar->indexOf(Ui()->btnNA);
    // The label button goes in at btnNA's index, which moves btnNA one place on; the tree button
    // at at + 2 therefore lands just after btnNA.
    bar->insertWidget(at, m_btnPrintLabel);
    bar->insertWidget(at + 2, m_btnTree);
    // Tab takes the two where they are shown, not last after the form's own controls.
    QWidget::setTabOrder(Ui()->btnPrint, m_btnPrintLabel);
    QWidget::setTabOrder(Ui()->btnNA, m_btnTree);
    connect(m_btnPrintLabel, &QToolButton::clicked, this, Guarded(this, &TfmBriefnessMenu_patient::btnPrintLabelClick));
    connect(m_btnTree, &QToolButton::clicked, this, Guarded(this, &TfmBriefnessMenu_patient::btnTreeClick));
    connect(m_actSelectSource, &QAction::triggered, this, Guarded(this, &TfmBriefnessMenu_patient::actSelectSourceExecute));
    connect(m_actViewOriginal, &QAction::triggered, this, Guarded(this, &TfmBriefnessMenu_patient::actViewOriginalExecute));

    // FormCreate and InitForm run only here, after the assessment and the added controls exist, as
    // the protected base constructor expects.
    FormCreate();
    InitForm();
    setWindowTitle(kEntity);
    actSelectSourceUpdate();
    actViewOriginalUpdate();
}

TfmBriefnessMenu_patient::~TfmBriefnessMenu_patient() = default;

void TfmBriefnessMenu_patient::LoadOrDefaults()
{
    // Only a stored assessment is loaded; a new one keeps the cleared state from the constructor.
    if (m_assessment->ID() >= 0)
        m_assessment->Load();
    // The editor follows the assessment's own menu object; if the cast fails, the editor keeps the
    // menu it had.
    if (auto *menu = dynamic_cast<TBriefnessMenu *>(m_assessment->GetBriefnessMenu()))
        SetMenu(menu);
    if (m_assessment->ID() < 0)
        NewAssessmentDefaults();
}

void TfmBriefnessMenu_patient::NewAssessmentDefaults()
{
    // Creator and operator are both the current operator, with one shared time; the menu's own
    // new-menu defaults follow.
    const TCurrentOperator op = CurrentOperator(m_assessment->Connection());
    m_assessment->SetCreatorID(op.personKey);
    m_assessment->SetCreatDatetime(QDateTime::currentDateTime());
    m_assessment->SetOperatorID(op.personKey);
    m_assessment->SetOperatorDatetime(m_assessment->cCreatDatetime());
    NewMenuDefaults();
}

int TfmBriefnessMenu_patient::SaveRecord(QString &message)
{
    // Cleared so that an earlier refusal is not shown again; it is set only for refusals that are
    // shown as they stand.
    m_plainRefusal.clear();
    TBriefnessMenu *menu = Menu();
    if (!MaySave(smBriefnessMenu, m_assessment.get())) {
        m_plainRefusal = QStringLiteral("您没有保存定制食谱的权限。");
        message = m_plainRefusal;
        return -1;
    }
    if (!hasLines())
        return RefuseNoLines(message);
    // The analysis is rebuilt from the grid's lines just before saving, so it matches the lines
    // being stored.
    RecomputeFromGrid();
    // Runs in both the insert and the update step. A menu without a key gets the customised kind's
    // next code and kind. The assessment is then marked as holding a one-day menu, with the key
    // the menu has at that moment and the current operator.
    auto prepare = [this, menu] {
        if (menu->ID() < 0) {
            // Without a manager the menu keeps the code it had.
            if (Manager())
                menu->SetBMCode(Manager()->GetNewMenuCode(bmkCustomised));
            menu->SetEdit_type(bmkCustomised);
        }
        m_assessment->SetMenuType(amtBriefnessMenu);
        m_assessment->SetMenuID(menu->ID());
        m_assessment->SetOperatorID(CurrentOperator(m_assessment->Connection()).personKey);
    };
    // The assessment fills both record places of SaveSteps; the menu is stored through the
    // assessment's Insert or Update.
    const int result = SaveSteps(
        message, kEntity, m_assessment.get(), m_assessment.get(),
        [this, prepare] {
            prepare();
            m_assessment->Insert();
        },
        [this, prepare] {
            prepare();
            m_assessment->Update();
        });
    // After a successful save the form shows the stored state and applies the rights again, since
    // saving can change what may be saved.
    if (result == 0) {
        FillControls();
        ApplyRights();
    }
    return result;
}

void TfmBriefnessMenu_patient::showWizard()
{
    ShowNutritionalAssessmentWizard(m_assessment->GetPatientInfo(), Menu(), m_assessment->GetDRIs());
}

int TfmBriefnessMenu_patient::PrintRecord(QString &message)
{
    // When savedFor refuses or the save fails, printing stops without returning an error.
    if (!savedFor(QStringLiteral("打印")))
        return 0;
    showWizard();
    // The wizard is this editor's print path, so the caller is left no message to show.
    message.clear();
    return 0;
}

void TfmBriefnessMenu_patient::btnNAClick()
{
    // Stops when the button is disabled or when saving before the assessment did not succeed.
    if (!Ui()->btnNA->isEnabled() || !savedWithMessageFor(QStringLiteral("营养评价"), m_assessment.get()))
        return;
    showWizard();
}

void TfmBriefnessMenu_patient::btnDeleteClick()
{
    // The assessment goes, and with it the customised menu no other assessment names.
    DeleteSteps(kEntity, m_assessment.get(), [this] { m_assessment->Delete(); }, smBriefnessMenu);
}

void TfmBriefnessMenu_patient::btnPrintLabelClick()
{
    // The print right is checked before anything is saved, so an operator without it saves nothing
    // here.
    if (!Rights::Has(smBriefnessMenu, pvPrint)) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("您没有打印定制食谱的权限。"));
        return;
    }
    if (!savedFor(QStringLiteral("打印标签")))
        return;
    QString sql;
    m_assessment->GetPrintSQL(sql);
    QString message;
    // A non-zero print result is shown as a failure with the report's message.
    if (ReportPrinting::Print(kLabelReport, sql, message) != 0)
        ShowResult(-1, message);
}

void TfmBriefnessMenu_patient::btnTreeClick()
{
    // The popup opens just below the button's lower left corner.
    m_pmMenu->popup(m_btnTree->mapToGlobal(QPoint(0, m_btnTree->height())));
}

void TfmBriefnessMenu_patient::actSelectSourceUpdate()
{
    // Copying is offered only while the assessment names no menu and the menu has no key, so a
    // stored menu is never replaced by a copy.
    m_actSelectSource->setEnabled(m_assessment->cMenuID() < 0 && Menu()->ID() < 0);
}

void TfmBriefnessMenu_patient::actSelectSourceExecute()
{
    // Checked again before acting, since the state may have changed after the popup last opened.
    actSelectSourceUpdate();
    TUIServicesObject *service = LocalUIService();
    if (!m_actSelectSource->isEnabled() || !service || !Manager())
        return;
    // The picked menu is a scratch object that the select form fills and that is dropped on
    // return; a negative key afterwards means nothing was picked.
    std::unique_ptr<TBriefnessMenu> picked = Manager()->NewBriefnessMenu();
    picked->Clear();
    service->ShowSelectBriefnessMenuForm(picked.get(), m_assessment->cPatientID());
    if (picked->ID() < 0)
        return;
    TBriefnessMenu *menu = Menu();
    menu->CopyFrom(*picked);
    // For example, menu "X" for patient "Y" becomes "X - Y".
    menu->SetSpmc(QStringLiteral("%1 - %2").arg(picked->cSpmc(), m_assessment->GetPatientInfo()->pName()));
    // The stamps and the new-menu defaults are set again before FillControls shows the copy.
    NewAssessmentDefaults();
    FillControls();
    // The copy is new input until it is saved.
    menu->SetModified(true);
    // The copy may now carry a source link, so the view action is checked again.
    actViewOriginalUpdate();
}

void TfmBriefnessMenu_patient::actViewOriginalUpdate()
{
    const int source = Menu()->GetSourceMenuID();
    // Enabled for a real source key, or for the deleted mark, which only reports that the source
    // is gone; any other negative value means there is no source.
    m_actViewOriginal->setEnabled(source >= 0 || source == kSourceDeleted);
}

void TfmBriefnessMenu_patient::actViewOriginalExecute()
{
    const int source = Menu()->GetSourceMenuID();
    TUIServicesObject *service = LocalUIService();
    if (source == kSourceDeleted) {
        if (service)
            service->ShowInfoMessage(QStringLiteral("原始食谱已删除。"));
        return;
    }
    TvxEngine *engine = TvxEngine::Current();
    if (source < 0 || !service || !engine)
        return;
    std::unique_ptr<TBriefnessMenuManager> manager = engine->NewObject<TBriefnessMenuManager>();
    // A fresh manager opens its list and is placed on the source row. The editor then opens on
    // that row with no callback, so nothing in this form is updated from it.
    if (manager->List()->Open() != 0 || !manager->List()->DataSet()->Locate(QStringLiteral("cBM_ID"), source))
        return;
    service->ShowBriefnessMenuForm(manager.get(), 1, {});
}

void TfmBriefnessMenu_patient::ApplyRights()
{
    TfmBriefnessMenu::ApplyRights();
    // Save-and-close follows the save right on the assessment rather than on the menu; the copy
    // button is hidden for this kind.
    Ui()->btnSaveAndClose->setEnabled(MaySave(smBriefnessMenu, m_assessment.get()));
    Ui()->btnClone->hide();
}
