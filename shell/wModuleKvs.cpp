#include "wModuleKvs.h"

#include "uTAminoElement.h"
#include "uTAppController.h"
#include "uTDRIs.h"
#include "uTEngine.h"
#include "uTFatElement.h"
#include "uTFoodElement.h"
#include "uTLocalService.h"
#include "uTMessages.h"
#include "uTPrivilege.h"
#include "uTBriefnessMenu.h"
#include "uTMenu.h"
#include "uTRecipe.h"
#include "uTReportManager.h"
#include "uTSession.h"
#include "uTSystemLog.h"
#include "uTSystemUtilities.h"
#include "uTUser.h"
#include "ui_wModuleKvs.h"
#include "wAuthorizeService.h"
#include "wFormEntry.h"
#include "wLocalUIService.h"
#include "wReportService.h"
#include "wSubBaseService.h"
#include "wqrFuntionPanel.h"
#include "wqrSound.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmapCache>
#include <QVBoxLayout>
#include <QStyle>
#include <QTimer>

struct TfmModuleKvs::FunctionDef
{
    int kind;
    const char16_t *caption;
    int image;
    int module;
    void (TfmModuleKvs::*handler)();
    bool opensDialog = false; // a modal form over the window, not a form in its panel
};

// The function buttons of each kind, in their order; a button shows when the operator holds
// the access bit on its module.
const TfmModuleKvs::FunctionDef TfmModuleKvs::kFunctions[] = {
    {kRecipe, u"   标准食谱", 0, smRecipe, &TfmModuleKvs::recipeManagerClick},
    {kRecipe, u"   营养食谱", 1, smMenu, &TfmModuleKvs::menuManagerClick},
    {kBriefnessMenu, u"   一日食谱", 2, smBriefnessMenu, &TfmModuleKvs::briefnessMenuManagerClick},
    {kBaseInfo, u"食物成分标准表-营养素", 5, smFoodElement, &TfmModuleKvs::foodElementManagerClick},
    {kBaseInfo, u"食物成分标准表-氨基酸", 6, smAminoElement, &TfmModuleKvs::aminoElementManagerClick},
    {kBaseInfo, u"食物成分标准表-脂肪酸", 7, smFatElement, &TfmModuleKvs::fatElementManagerClick},
    {kBaseInfo, u"  营养评价标准DRIs  ", 8, smDRIs, &TfmModuleKvs::drisManagerClick},
    {kBaseInfo, u"    评 价 项 目     ", 8, smExamineItem, &TfmModuleKvs::examineItemManagerClick},
    {kBaseInfo, u"    数 据 字 典     ", 9, smDictionary, &TfmModuleKvs::dictionaryClick, true},
    {kBaseInfo, u"    部门和员工     ", 10, smOrganization, &TfmModuleKvs::organizationClick},
    {kBaseInfo, u"    标 签 管 理     ", 4, smTag, &TfmModuleKvs::tagManageClick, true},
    {kSystem, u"   帐号管理(&U)   ", 3, smAccount, &TfmModuleKvs::authorizeManageClick, true},
    {kSystem, u"   系统设置(&S)...", 3, smAccount, &TfmModuleKvs::systemSettingClick, true},
    {kKnowledge, u"   营养知识库", 4, smKnowledge, &TfmModuleKvs::knowledgeManageClick},
    {kOrganization, u"   人员管理(&P)   ", 3, smOrganizationMember, &TfmModuleKvs::organizationMemberClick},
    {kOrganization, u"  平均DRIs标准(&D)", 3, smOrganizationDRIs, &TfmModuleKvs::organizationDRIsClick},
    {kOrganization, u"   膳食食谱(&M)  ", 3, smOrganizationMenu, &TfmModuleKvs::organizationMenuManagerClick},
    {kReport, u"   统计报表(&R)   ", 8, smReport, &TfmModuleKvs::reportListClick},
};

namespace {
constexpr int kImageCount = 11;

} // namespace

QList<QPixmap> TfmModuleKvs::FunctionImages()
{
    // Decoded once for the process and kept in the pixmap cache: every module window shows the
    // same images, and decoding them was a fair part of each window's making.
    QList<QPixmap> images;
    for (int i = 0; i < kImageCount; ++i) {
        const QString path = QStringLiteral(":/images/module/il1_%1.png").arg(i, 2, 10, QLatin1Char('0'));
        QPixmap image;
        if (!QPixmapCache::find(path, &image)) {
            image = QPixmap(path);
            QPixmapCache::insert(path, image);
        }
        images << image;
    }
    return images;
}

namespace {

TUser *currentUser()
{
    return Engine ? Engine->CurrentUser() : nullptr;
}

} // namespace

TfmModuleKvs::TfmModuleKvs(QWidget *owner, int kind) : TModuleBaseForm(owner), ui(std::make_unique<Ui::TfmModuleKvs>()), m_kind(kind)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("fmModuleKvs"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    ui->btnClose->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    ui->fpFunction->SetImages(FunctionImages());
    ui->fpFunction->SetGroup(0);
    ui->spl1->setStretchFactor(1, 1);
    connect(ui->btnClose, &QToolButton::clicked, this, Guarded(this, &TfmModuleKvs::btnCloseClick));
    connect(this, &QDialog::finished, this, Guarded(this, &TfmModuleKvs::FormClose));
    ui->pnlRight->installEventFilter(this);
    FormCreate();
    InitForm();
    buildFrontPage();
}

TfmModuleKvs::~TfmModuleKvs() = default;

TqrFuntionPanel *TfmModuleKvs::FunctionPanel() const
{
    return ui->fpFunction;
}

QWidget *TfmModuleKvs::RightPanel() const
{
    return ui->pnlRight;
}

QString TfmModuleKvs::ModuleName(int kind)
{
    switch (kind) {
    case kRecipe:
        return QStringLiteral("食谱");
    case kBriefnessMenu:
        return QStringLiteral("一日食谱");
    case kBaseInfo:
        return QStringLiteral("基础信息");
    case kSystem:
        return QStringLiteral("系统管理");
    case kKnowledge:
        return QStringLiteral("营养知识库");
    case kOrganization:
        return QStringLiteral("团体膳食管理");
    case kReport:
        return QStringLiteral("统计报表");
    default:
        return QString();
    }
}

void TfmModuleKvs::buildFrontPage()
{
    // What the right panel shows under the functions' forms, and behind a function that opens a
    // dialog: the module's name and what to do, never an empty white area.
    auto *page = new QWidget(ui->pnlRight);
    page->setObjectName(QStringLiteral("pnlFront"));
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(2);
    auto *title = new QLabel(ModuleName(m_kind), page);
    title->setObjectName(QStringLiteral("lblFrontTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto *hint = new QLabel(ui->fpFunction->GetButtonCount() > 0 ? QStringLiteral("请在左侧选择要使用的功能。")
                                                                 : QStringLiteral("您没有使用本模块功能的权限。"),
                            page);
    hint->setObjectName(QStringLiteral("lblFrontHint"));
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addSpacing(10);
    layout->addWidget(hint);
    layout->addStretch(3);
    auto *panelLayout = new QVBoxLayout(ui->pnlRight);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(page);
    page->lower();
}

QString TfmModuleKvs::CaptionFormat(int kind)
{
    // A one-day menu window is captioned by its function alone; the others name their module.
    const QString module = ModuleName(kind);
    return kind == kBriefnessMenu || module.isEmpty() ? QStringLiteral("%1") : QStringLiteral("%1 - ") + module;
}

void TfmModuleKvs::BuildFunctionButtons()
{
    TUser *user = currentUser();
    TqrFuntionPanel *panel = ui->fpFunction;
    for (const FunctionDef &f : kFunctions) {
        if (f.kind != m_kind || !user)
            continue;
        int value = 0;
        user->GetPrivilege(f.module, value, 1);
        if (!HasPrivilege(value, pvAccess))
            continue;
        if (panel->GetButtonCount() == 0)
            m_firstOpensDialog = f.opensDialog;
        const auto handler = f.handler;
        panel->AddButton(QString::fromUtf16(f.caption), f.image,
                         [this, handler] { runFunction([this, handler] { (this->*handler)(); }); });
    }
    panel->SetGroup(1);
    panel->CenterCaptions();
    panel->Layout();
}

void TfmModuleKvs::runFunction(const std::function<void()> &function)
{
    QWidget *before = topPanelForm();
    function();
    // A function that brings a form to the front hands it the keyboard: the form left below is
    // out of sight.
    if (QWidget *shown = topPanelForm(); shown && shown != before && !shown->isAncestorOf(QApplication::focusWidget()))
        FocusIntoForm(shown);
}

void TfmModuleKvs::InitModuleCaption()
{
    m_captionFormat = CaptionFormat(m_kind);
    // Until an embedded function gives the caption, the window keeps the caption of its form
    // definition ("模块").
    m_frontCaption = windowTitle();
}

void TfmModuleKvs::SetModuleCaption(const QString &functionCaption)
{
    if (functionCaption.isEmpty())
        return;
    setWindowTitle(m_captionFormat.arg(functionCaption));
    QWidget *form = topPanelForm();
    if (!form)
        return;
    m_shown.removeIf([form](const TShownFunction &s) { return !s.form || s.form == form; });
    m_shown.append({form, ui->fpFunction->CheckedButton(), windowTitle()});
}

QWidget *TfmModuleKvs::topPanelForm() const
{
    // The panel's children are in their stacking order: the last raised comes last.
    const QObjectList children = ui->pnlRight->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *w = qobject_cast<QWidget *>(*it);
        if (w && !w->isWindow() && !w->isHidden() && w->objectName() != QLatin1String("pnlFront"))
            return w;
    }
    return nullptr;
}

void TfmModuleKvs::panelFormClosed(QWidget *form)
{
    m_shown.removeIf([form](const TShownFunction &s) { return !s.form || s.form == form; });
    QWidget *top = topPanelForm();
    for (auto it = m_shown.crbegin(); it != m_shown.crend(); ++it) {
        if (it->form == top) {
            setWindowTitle(it->caption);
            ui->fpFunction->SetCheckedButton(it->button);
            return;
        }
    }
    if (top)
        return; // a form no function of this window put there names nothing
    setWindowTitle(m_frontCaption);
    ui->fpFunction->SetCheckedButton(nullptr);
}

void TfmModuleKvs::FirstActivate()
{
    TqrFuntionPanel *panel = ui->fpFunction;
    if (panel->GetButtonCount() == 0)
        return;
    TqrFuntionSpeedButton *first = panel->GetButton(0);
    first->setChecked(true);
    // A form of the panel is made at once, so that the window's first paint shows it with its
    // list rather than an empty panel that the form fills a pass later.
    if (!m_firstOpensDialog) {
        first->click();
        return;
    }
    // A dialog runs from the event loop, not inside the activation that got here: a dialog's
    // loop started there holds back the drawing of this window and of every other one until it
    // ends.
    QTimer::singleShot(0, first, [this, first] {
        // The dialogs take the active window as their parent: this window, even when the window
        // manager has not activated it yet.
        QApplication::setActiveWindow(this);
        first->click();
    });
}

void TfmModuleKvs::showDialogFunction(const std::function<void()> &open)
{
    SoundController().PlayCancelSound();
    // The function that opens the dialog (clicked, it is the panel's checked one).
    const QPointer<QWidget> function = ui->fpFunction->CheckedButton();
    // A dialog function leaves the caption alone: the window keeps naming what its panel shows.
    open();
    // The dialog closed, the keyboard is back where the operator opened it: on 返回, where the
    // window's focus fell otherwise, one Enter left the module window.
    if (function && function->isVisible() && function->isEnabled())
        function->setFocus(Qt::OtherFocusReason);
}

void TfmModuleKvs::btnCloseClick()
{
    SoundController().PlayCancelSound();
    close();
}

void TfmModuleKvs::pnlRightResize()
{
    TUIServicesObject::FitChildForms(ui->pnlRight);
}

bool TfmModuleKvs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->pnlRight && event->type() == QEvent::Resize)
        pnlRightResize();
    // The base form hears every event of the application. A form of the panel hidden by itself,
    // not with the window: a form hidden with its window is still shown in it.
    if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget *>(watched)->isHidden() &&
        ui->pnlRight->children().contains(watched))
        panelFormClosed(static_cast<QWidget *>(watched));
    return TModuleBaseForm::eventFilter(watched, event);
}

void TfmModuleKvs::closeEvent(QCloseEvent *event)
{
    // The statistics window closes its reports with itself, each by its own close: one that
    // keeps its changes (否) keeps the window open, and the application stays in it.
    if (m_kind == kReport && !TUIServicesObject::CloseDockedForms(ui->pnlRight)) {
        event->ignore();
        return;
    }
    TModuleBaseForm::closeEvent(event);
}

void TfmModuleKvs::FormClose()
{
    LogDebug(QStringLiteral("[%1]FormClose - asStateHome").arg(windowTitle()));
    if (AppController)
        AppController->toState(asStateHome);
    HideApplicationWindow();
}

void TfmModuleKvs::ForgetOperator()
{
    // The report windows hold the operator's roles and list; they go without asking, as every
    // form the logout closes does.
    m_reportService.reset();
    m_buttonsStale = true;
    ResetActivation();
}

void TfmModuleKvs::showEvent(QShowEvent *event)
{
    if (m_buttonsStale) {
        m_buttonsStale = false;
        ui->fpFunction->ClearButtons();
        BuildFunctionButtons();
    }
    TModuleBaseForm::showEvent(event);
    // The first function opens before the window is first painted, not at its activation, which
    // comes after that paint (or, with no window manager, a pass later).
    if (!Activated() && isVisible())
        RunGuarded(this, [this] { FormActivate(); });
}

void TfmModuleKvs::keyReleaseEvent(QKeyEvent *event)
{
    if (m_kind == kSystem && event->key() == Qt::Key_F8 && (event->modifiers() & Qt::ControlModifier)) {
        runFunction([this] { OpenReportDesigner(); });
        event->accept();
        return;
    }
    TModuleBaseForm::keyReleaseEvent(event);
}

// ---------------------------------------------------------------- function handlers

template <typename TManager>
void TfmModuleKvs::embedNewManager(TEmbedEntry embed)
{
    SoundController().PlayCancelSound();
    TUIServicesObject *service = TLocalUIService::Instance();
    if (!service || !Engine)
        return;
    // Every opening hands the form a fresh manager, so that it shows the table as it is now.
    SetModuleCaption((service->*embed)(Engine->NewObject<TManager>().release(), this, ui->pnlRight));
}

void TfmModuleKvs::embedManager(TEmbedEntry embed)
{
    SoundController().PlayCancelSound();
    TUIServicesObject *service = TLocalUIService::Instance();
    if (!service)
        return;
    // The list form receives its manager from here once the manager's records are part of
    // the program; until then the form stands alone.
    SetModuleCaption((service->*embed)(nullptr, this, ui->pnlRight));
}

void TfmModuleKvs::recipeManagerClick()
{
    embedNewManager<TRecipeManager>(&TUIServicesObject::EmbedRecipeManagerForm);
}

void TfmModuleKvs::menuManagerClick()
{
    embedNewManager<TMenuManager>(&TUIServicesObject::EmbedMenuManagerForm);
}

void TfmModuleKvs::briefnessMenuManagerClick()
{
    embedNewManager<TBriefnessMenuManager>(&TUIServicesObject::EmbedBriefnessMenuManagerForm);
}

void TfmModuleKvs::foodElementManagerClick()
{
    embedNewManager<TFoodElementManager>(&TUIServicesObject::EmbedFoodElementManagerForm);
}

void TfmModuleKvs::aminoElementManagerClick()
{
    embedNewManager<TAminoElementManager>(&TUIServicesObject::EmbedAminoElementManagerForm);
}

void TfmModuleKvs::fatElementManagerClick()
{
    embedNewManager<TFatElementManager>(&TUIServicesObject::EmbedFatElementManagerForm);
}

void TfmModuleKvs::drisManagerClick()
{
    SoundController().PlayCancelSound();
    // The DRIs rows are shared with the group DRIs view and the assessments: one manager for all.
    if (TUIServicesObject *service = TLocalUIService::Instance())
        SetModuleCaption(service->EmbedDRIsManagerForm(SystemUtilities->GetLocalService()->GetDRIsManager(), this, ui->pnlRight));
}

void TfmModuleKvs::examineItemManagerClick()
{
    embedManager(&TUIServicesObject::EmbedExamineItemManagerForm);
}

void TfmModuleKvs::organizationMenuManagerClick()
{
    embedNewManager<TBriefnessMenuManager>(&TUIServicesObject::EmbedOrganizationMenuManagerForm);
}

void TfmModuleKvs::knowledgeManageClick()
{
    SoundController().PlayCancelSound();
    if (TUIServicesObject *service = TLocalUIService::Instance())
        SetModuleCaption(service->EmbedKnowledgeManageForm(this, ui->pnlRight));
}

void TfmModuleKvs::organizationMemberClick()
{
    SoundController().PlayCancelSound();
    if (TUIServicesObject *service = TLocalUIService::Instance())
        SetModuleCaption(service->EmbedOrganizationMemberForm(this, ui->pnlRight));
}

void TfmModuleKvs::organizationDRIsClick()
{
    SoundController().PlayCancelSound();
    if (TUIServicesObject *service = TLocalUIService::Instance())
        SetModuleCaption(service->EmbedOrganizationDRIsForm(this, ui->pnlRight));
}

void TfmModuleKvs::organizationClick()
{
    SoundController().PlayCancelSound();
    if (!m_organizationManager && Engine)
        m_organizationManager = Engine->CreateObject(2428);
    QString caption;
    if (auto *base = SystemUtilities->GetSubBaseService())
        base->ShowOrganizationForm(m_organizationManager.get(), this, ui->pnlRight, caption);
    SetModuleCaption(caption);
}

void TfmModuleKvs::dictionaryClick()
{
    showDialogFunction([] {
        std::unique_ptr<TDataObjectRoot> manager = Engine ? Engine->CreateObject(2422) : nullptr;
        if (auto *base = SystemUtilities->GetSubBaseService())
            base->ShowDictionarysManageForm(manager.get());
    });
}

void TfmModuleKvs::tagManageClick()
{
    showDialogFunction([] {
        if (TUIServicesObject *service = TLocalUIService::Instance())
            service->ShowTagManageForm();
    });
}

void TfmModuleKvs::authorizeManageClick()
{
    showDialogFunction([] {
        std::unique_ptr<TDataObjectRoot> manager = Engine ? Engine->CreateObject(2430) : nullptr;
        TAuthorizeService::ShowAuthorizeManageForm(manager.get());
    });
}

void TfmModuleKvs::systemSettingClick()
{
    showDialogFunction([] {
        if (TLocalUIService *service = TLocalUIService::Instance())
            service->ShowSystemSettingForm();
    });
}

std::unique_ptr<TDataObjectRoot> TfmModuleKvs::newReportManager()
{
    std::unique_ptr<TDataObjectRoot> made = Engine ? Engine->CreateObject(TReportManager::ClassTypeCode) : nullptr;
    // Without the operator's roles the centre would list no report, and a new report would
    // have no operator.
    if (auto *manager = dynamic_cast<TReportManager *>(made.get())) {
        if (TUser *user = currentUser()) {
            manager->SetOperatorID(user->PersonKey());
            manager->SetOperatorName(user->EmployeeName());
            manager->SetRole(user->Role());
        }
    }
    return made;
}

TReportService *TfmModuleKvs::reportService()
{
    if (!m_reportService)
        m_reportService = std::make_unique<TReportService>();
    return m_reportService.get();
}

void TfmModuleKvs::reportListClick()
{
    SoundController().PlayCancelSound();
    OpenReportManager();
}

void TfmModuleKvs::OpenReportManager()
{
    std::unique_ptr<TDataObjectRoot> manager = newReportManager();
    SetModuleCaption(reportService()->ShowReportManager(std::move(manager), this, ui->pnlRight));
}

void TfmModuleKvs::OpenReportDesigner()
{
    TUser *user = currentUser();
    if (!user || !(user->Role() & rlAdministrator))
        return;
    reportService()->ShowReportDesigner(newReportManager(), this, ui->pnlRight);
}
