/*
 * Runs the home window shown after a login. InitWindow reads the skin's controls, then turns the
 * current user's module privileges into an ordered list of tiles. It builds one tile per list
 * entry from a shared markup file into a grid of kColumns columns, then registers the menu and
 * tile handlers. Each tile button's tag carries an app code, which OpenApp maps to a controller
 * state through StateOfApp. Logout and close both ask the operator first and act only on Yes.
 */
#include "dwHome.h"

#include "dwLogin.h"
#include "uTAppController.h"
#include "uTDateText.h"
#include "uTEngine.h"
#include "uTLocalService.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "uTSystemLog.h"
#include "uTSystemUtilities.h"
#include "uTUser.h"
#include "uTVersionService.h"
#include "wLocalUIService.h"
#include "wqrSound.h"

#include <QAbstractButton>
#include <QDate>
#include <QFile>
#include <QGridLayout>
#include <QLabel>

// Entries are appended, so tiles show in the order Add is called; duplicate titles or codes are
// kept as separate entries.
void TAppsJSONObject::Add(const QString &title, const QString &icon, int appCode)
{
    TIconInfo info;
    info.Title = title;
    info.Icon = icon;
    info.AppCode = appCode;
    m_items.append(info);
}

// An index below zero or past the end is ignored rather than removed.
void TAppsJSONObject::Delete(int index)
{
    if (index >= 0 && index < m_items.size())
        m_items.removeAt(index);
}

void TAppsJSONObject::Clear()
{
    // Removes entries one at a time from the end until none remain; an empty list is left as it
    // is.
    while (!m_items.isEmpty())
        m_items.removeLast();
}

TdwHome::TdwHome(QWidget *parent) : TqrDuiWindowBase(QStringLiteral("home.xml"), parent)
{
    setObjectName(QStringLiteral("TdwHome"));
    CreateDuiWindow(TVersionService::GetFullTitle());
}

TdwHome::~TdwHome() = default;

void TdwHome::InitWindow()
{
    // Without a skin no control is looked up, so every control pointer stays null, and the methods
    // that use them test each pointer before use.
    if (!SkinLoaded()) {
        Messages().Show(TMessageSink::Kind::Error, AppTitle(), SkinError());
        return;
    }
    // Even after this check, each lookup below is tested for null before use.
    RequireControls({QStringLiteral("IconsList"), QStringLiteral("userpop"), QStringLiteral("user_head"),
                     QStringLiteral("lbl_bottom_status"), QStringLiteral("lbl_version"), QStringLiteral("lbl_date"),
                     QStringLiteral("btnMenu"), QStringLiteral("closebtn1")});
    m_iconsList = FindControl(QStringLiteral("IconsList"));
    m_userPop = FindControl<QAbstractButton>(QStringLiteral("userpop"));
    m_userHead = FindControl<QLabel>(QStringLiteral("user_head"));
    m_status = FindControl<QLabel>(QStringLiteral("lbl_bottom_status"));
    m_version = FindControl<QLabel>(QStringLiteral("lbl_version"));
    m_date = FindControl<QLabel>(QStringLiteral("lbl_date"));
    // Rich text lets the status line carry markup, such as coloured text.
    if (m_status)
        m_status->setTextFormat(Qt::RichText);

    // The app list must be filled before BuildTiles, which creates one tile per entry of m_apps.
    BuildAppList();
    ShowUserArea();
    BuildTiles();
    RegisterEvents();

    SetStatusText(QString());
    if (m_version)
        m_version->setText(TVersionService::GetEditionVersionText());
    if (m_date)
        m_date->setText(FormatDateWithWeekday(true, QDate::currentDate()));
}

void TdwHome::SetStatusText(const QString &text)
{
    if (m_status)
        m_status->setText(text);
}

QString TdwHome::GetUserText() const
{
    // With no engine or no current user the text is empty; a user named A with role text R gives
    // "A(R)".
    TUser *user = Engine ? Engine->CurrentUser() : nullptr;
    if (!user)
        return QString();
    return QStringLiteral("%1(%2)").arg(user->EmployeeName(), user->GetRoleText());
}

void TdwHome::ShowUserArea()
{
    if (m_userHead) {
        m_userHead->setScaledContents(true);
        // The head picture is a fixed skin image, scaled to fill the label.
        m_userHead->setPixmap(QPixmap(QStringLiteral("skin:user_head_m.png")));
    }
    if (m_userPop)
        m_userPop->setText(GetUserText());
}

void TdwHome::BuildAppList()
{
    // Clearing first means the list reflects only the current user; with no user it stays empty
    // and BuildTiles makes no tiles.
    m_apps.Clear();
    TUser *user = Engine ? Engine->CurrentUser() : nullptr;
    if (!user)
        return;
    // For each listed module the privilege value is read (starting from 0) and tested for
    // pvAccess. The lambda returns true at the first module that grants access, so a tile covering
    // several modules shows if any one of them may be opened.
    auto allowed = [user](std::initializer_list<int> modules) {
        for (int m : modules) {
            int value = 0;
            user->GetPrivilege(m, value, 1);
            if (HasPrivilege(value, pvAccess))
                return true;
        }
        return false;
    };
    // The order of these checks is the order of the tiles. The third argument is the app code that
    // StateOfApp maps to a state; the one-day menu uses 11 and every other tile a negative code.
    if (allowed({smNutritionClinic}))
        m_apps.Add(QStringLiteral("营养门诊"), QStringLiteral("yymz.png"), -2);
    if (allowed({smRecipe, smMenu}))
        m_apps.Add(QStringLiteral("营养食谱"), QStringLiteral("yysp.png"), -3);
    if (allowed({smBriefnessMenu}))
        m_apps.Add(QStringLiteral("一日食谱"), QStringLiteral("yrsp.png"), 11);
    if (allowed({smKnowledge}))
        m_apps.Add(QStringLiteral("营养知识库"), QStringLiteral("yyzsk.png"), -4);
    if (allowed({smReport}))
        m_apps.Add(QStringLiteral("统计报表"), QStringLiteral("tjbb.png"), -5); // not the knowledge base's picture
    // The base-information tile shows when any of these eight base-data modules grants access.
    if (allowed({smFoodElement, smAminoElement, smFatElement, smDRIs, smDictionary, smOrganization, smExamineItem, smTag}))
        m_apps.Add(QStringLiteral("基础信息"), QStringLiteral("jjxx.png"), -1);
    if (allowed({smAccount}))
        m_apps.Add(QStringLiteral("系统管理"), QStringLiteral("xtgl.png"), -6);
    if (allowed({smOrganizationMember, smOrganizationDRIs, smOrganizationMenu}))
        m_apps.Add(QStringLiteral("团体膳食管理"), QStringLiteral("ttss.png"), -7);
}

QWidget *TdwHome::buildTile()
{
    // The markup file is read at most once per window. If it cannot be opened, the error is shown
    // once and m_tileMarkup stays empty, so this and every later call return null.
    if (!m_tileMarkupRead) {
        m_tileMarkupRead = true;
        QFile f(SkinFolder() + QStringLiteral("/home_item.xml"));
        if (f.open(QIODevice::ReadOnly)) {
            m_tileMarkup = f.readAll();
        } else {
            Messages().Show(TMessageSink::Kind::Error, AppTitle(),
                            QStringLiteral("界面文件“home_item.xml”不存在或无法读取。请重新安装程序。"));
        }
    }
    if (m_tileMarkup.isEmpty())
        return nullptr;
    QString error;
    // Each call parses the same markup into a new widget parented to the icons list.
    QWidget *tile = LoadSkinMarkup(m_tileMarkup, m_iconsList, &error);
    if (!tile) {
        LogError(QStringLiteral("home_item.xml: ") + error);
        // A parse failure is logged and the markup cleared, so later calls return null without
        // parsing or logging again.
        m_tileMarkup.clear();
    }
    return tile;
}

void TdwHome::BuildTiles()
{
    if (!m_iconsList)
        return;
    // Earlier tiles, found by their kvsTile property, are deleted first so that a rebuild does not
    // leave duplicates in the grid.
    for (QWidget *old : Tiles())
        delete old;
    // An existing grid layout is reused. Any other layout is deleted first, since a widget holds
    // one layout, and then replaced by a grid with fixed spacing.
    auto *grid = qobject_cast<QGridLayout *>(m_iconsList->layout());
    if (!grid) {
        delete m_iconsList->layout();
        grid = new QGridLayout(m_iconsList);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(36);
        grid->setVerticalSpacing(24);
    }
    if (m_iconsList->property("columns").toInt() != kColumns)
        m_iconsList->setProperty("columns", kColumns);
    LogDebug(QStringLiteral("++++++++++++++++++++++++LCurPageCount=%1").arg(m_apps.Count() - 1));
    // Tile i goes to row i / kColumns and column i % kColumns; with six tiles, tile 5 lands in row
    // 1, column 1. A null tile stops the loop, so the remaining entries get no tile.
    for (int i = 0; i < m_apps.Count(); ++i) {
        QWidget *tile = buildTile();
        if (!tile)
            break;
        const TIconInfo info = m_apps.Get(i);
        // kvsTile lets Tiles() find the tile and tag keeps its list index for sorting. The
        // button's tag holds the app code instead, which the btnopenapp handler reads.
        tile->setProperty("kvsTile", true);
        tile->setProperty("tag", i);
        tile->setFixedSize(kItemWidth, kItemHeight);
        if (auto *button = qobject_cast<QAbstractButton *>(FindSubControlByName(tile, QStringLiteral("btnopenapp")))) {
            button->setProperty("tag", info.AppCode);
            button->setIcon(QIcon(QStringLiteral("skin:") + info.Icon));
        }
        if (auto *title = qobject_cast<QLabel *>(FindSubControlByName(tile, QStringLiteral("title")))) {
            // Plain text keeps a title from being read as markup.
            title->setTextFormat(Qt::PlainText);
            title->setText(info.Title);
        }
        grid->addWidget(tile, i / kColumns, i % kColumns);
        WireControls(tile);
    }
}

QList<QWidget *> TdwHome::Tiles() const
{
    QList<QWidget *> out;
    if (!m_iconsList)
        return out;
    // Only direct children with the kvsTile property count; other children of the icons list are
    // skipped.
    for (QObject *o : m_iconsList->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && w->property("kvsTile").toBool())
            out << w;
    }
    // Children are not assumed to be in order; sorting by the index tag turns tags 2, 0, 1 into 0,
    // 1, 2.
    std::sort(out.begin(), out.end(), [](QWidget *a, QWidget *b) { return a->property("tag").toInt() < b->property("tag").toInt(); });
    return out;
}

void TdwHome::RegisterEvents()
{
    // Five slots, one per handler. The btnopenapp handler passes the sender's tag, which
    // BuildTiles set to the app code, to OpenApp.
    FEvents.resize(5);
    SetEventInfo(FEvents[0], QStringLiteral("btnopenapp"), [this](QObject *sender) { OpenApp(sender->property("tag").toInt()); });
    SetEventInfo(FEvents[1], QStringLiteral("mnuSetup"), [](QObject *) { SystemUtilities->GetLocalService()->ChangePassword(); });
    SetEventInfo(FEvents[2], QStringLiteral("mnuLogout"), [this](QObject *) { LogoutClick(); });
    SetEventInfo(FEvents[3], QStringLiteral("mnuHelp"), [](QObject *) { SystemUtilities->GetLocalService()->ShowHelp(); });
    SetEventInfo(FEvents[4], QStringLiteral("mnuAbout"), [](QObject *) {
        if (TLocalUIService *ui = TLocalUIService::Instance())
            ui->ShowAboutForm();
    });
}

void TdwHome::ButtonMouseEnter(const QString &, const QPoint &)
{
    SoundController().PlayClickSound();
}

void TdwHome::Notify(TNotifyUI &msg)
{
    // Every click first plays the cancel sound. The user button and btnMenu open their popup menus
    // and closebtn1 goes through CloseClick; any other sender, tile buttons included, is passed to
    // DispatchEvent.
    if (msg.sType == QLatin1String("click")) {
        SoundController().PlayCancelSound();
        const QString sender = msg.pSender ? msg.pSender->objectName() : QString();
        // The user button is matched by pointer, the other controls by object name.
        if (m_userPop && msg.pSender == m_userPop)
            PopupMenu(msg.ptMouse, QStringLiteral("home_menu_user.xml"), -30, 20);
        else if (sender == QLatin1String("btnMenu"))
            PopupMenu(msg.ptMouse, QStringLiteral("home_menu_system.xml"), -20, 20);
        else if (sender == QLatin1String("closebtn1"))
            CloseClick();
        else
            DispatchEvent(msg.pSender);
    } else if (msg.sType == QLatin1String("menuitemclick")) {
        DispatchEvent(msg.pSender);
    }
}

int TdwHome::StateOfApp(int appCode)
{
    // These codes are the ones BuildAppList passes to Add; for example -2 gives asStatePatient.
    // Any other code gives 0.
    switch (appCode) {
    case 11:
        return asStateBriefnessMenu;
    case -7:
        return asStateOrganization;
    case -6:
        return asStateSystem;
    case -5:
        return asStateReport;
    case -4:
        return asStateKnowledge;
    case -3:
        return asStateRecipe;
    case -2:
        return asStatePatient;
    case -1:
        return asStateBaseInfo;
    default:
        return 0;
    }
}

void TdwHome::OpenApp(int appCode)
{
    const int state = StateOfApp(appCode);
    // State 0 means no module, so an unknown code does nothing; without a controller nothing
    // happens either.
    if (state != 0 && AppController)
        AppController->toState(quint8(state));
}

void TdwHome::LogoutClick()
{
    // The question names the operator through GetUserText, so it shows an empty name when no user
    // is logged in.
    const QString question = QStringLiteral("注销账号。\r\n确认要注销当前账号\"%1\"？").arg(GetUserText());
    if (Messages().Ask(AppTitle(), question, true) != TMessageSink::Yes)
        return;
    // The logout runs before the window closes, and only after a Yes.
    SystemUtilities->GetLocalService()->Logout(QString());
    CloseWindow();
}

void TdwHome::CloseClick()
{
    if (Messages().Ask(AppTitle(), CloseProgramQuestion(), true) != TMessageSink::Yes)
        return;
    // The window closes before the quit is requested.
    CloseWindow();
    if (AppController)
        AppController->Quit();
}
