/*
 * Builds the application's windows for the login, home and module states, each a simple Qt window
 * with a heading and a version line. The login and home windows are TStateWindow instances kept in
 * m_login and m_home; the program closes them through closeByProgram, so only an operator's close
 * asks the controller to quit. The controller drives the path between them: a good login closes
 * the login window and moves to the home state, a home tile moves to its area's state, and
 * finishing a module dialog moves back home. While runModule waits in exec, m_module points at
 * that dialog so CloseAllEmbeddedForms can reject it.
 */
#include "wPlaceholderWindows.h"

#include "uTAppController.h"
#include "uTEngine.h"
#include "uTLocalService.h"
#include "uTMessages.h"
#include "uTPrivilege.h"
#include "uTSystemLog.h"
#include "uTSystemUtilities.h"
#include "uTUser.h"
#include "uTVersionService.h"
#include "wAdminForms.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>
#include <initializer_list>

namespace {

//! A top-level window whose close box ends the program, while a close by the program does not.
class TStateWindow : public QWidget
{
public:
    // With WA_DeleteOnClose the window is deleted once it closes, so whoever holds it must drop
    // the pointer afterwards, as closeLogin and CloseHomeWindow do.
    explicit TStateWindow(const QString &stateName)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("%1 - %2").arg(AppTitle(), stateName));
    }
    // The flag must be set before close(), because closeEvent reads it during that call to decide
    // whether to quit.
    void closeByProgram()
    {
        m_byProgram = true;
        close();
    }

protected:
    // Any close the program did not mark quits the application: the title-bar close box, and also
    // the 退出 buttons, which are wired straight to close().
    void closeEvent(QCloseEvent *event) override
    {
        QWidget::closeEvent(event);
        if (!m_byProgram && AppController)
            AppController->Quit();
    }

private:
    bool m_byProgram = false;
};

QLabel *stateHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    label->setFont(f);
    return label;
}

QLabel *placeholderNote(QWidget *parent)
{
    auto *note = new QLabel(QStringLiteral("（此窗口为临时窗口，正式界面将在后续版本中提供。）"), parent);
    note->setStyleSheet(QStringLiteral("color: #666666;"));
    return note;
}

// A tile shows when the operator holds the access bit on at least one of its modules; state is the
// controller state its button switches to.
struct Tile
{
    const char16_t *title;
    quint8 state;
    std::initializer_list<int> modules;
};

// The home tiles: one per area the operator holds the access bit on.
const Tile kTiles[] = {
    {u"营养门诊", asStatePatient, {smNutritionClinic}},
    {u"营养食谱", asStateRecipe, {smRecipe, smMenu}},
    {u"一日食谱", asStateBriefnessMenu, {smBriefnessMenu}},
    {u"营养知识库", asStateKnowledge, {smKnowledge}},
    {u"统计报表", asStateReport, {smReport}},
    {u"基础信息", asStateBaseInfo, {smFoodElement, smAminoElement, smFatElement, smDRIs, smDictionary, smOrganization, smExamineItem, smTag}},
    {u"系统管理", asStateSystem, {smAccount}},
    {u"团体膳食管理", asStateOrganization, {smOrganizationMember, smOrganizationDRIs, smOrganizationMenu}},
};

} // namespace

TPlaceholderWindows::TPlaceholderWindows() = default;

// After closeLogin or CloseHomeWindow the pointers are null, and deleting null does nothing.
TPlaceholderWindows::~TPlaceholderWindows()
{
    delete m_home.data();
    delete m_login.data();
}

// The cast holds because m_login is only ever given a TStateWindow, made in ShowLoginWindow.
void TPlaceholderWindows::closeLogin()
{
    if (auto *w = static_cast<TStateWindow *>(m_login.data()))
        w->closeByProgram();
    m_login = nullptr;
}

void TPlaceholderWindows::ShowLoginWindow(const QString &message)
{
    // A second call replaces the open login window instead of adding another, and the replaced one
    // closes without quitting.
    closeLogin();
    auto *w = new TStateWindow(QStringLiteral("登录"));
    w->setObjectName(QStringLiteral("PlaceholderLogin"));
    auto *layout = new QVBoxLayout(w);
    layout->addWidget(stateHeading(QStringLiteral("登录"), w));
    auto *form = new QFormLayout;
    auto *account = new QComboBox(w);
    account->setObjectName(QStringLiteral("edtAccount"));
    account->setEditable(true);
    TLocalService *local = SystemUtilities->GetLocalService();
    // The editable combo offers the remembered accounts and still accepts one typed by hand.
    account->addItems(local->LoadInfoList());
    auto *password = new QLineEdit(w);
    password->setObjectName(QStringLiteral("edtPassword"));
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("帐号："), account);
    form->addRow(QStringLiteral("密码："), password);
    layout->addLayout(form);
    auto *status = new QLabel(message, w);
    status->setObjectName(QStringLiteral("lblStatus"));
    // Plain text keeps the message from Login from being read as rich text markup.
    status->setTextFormat(Qt::PlainText);
    status->setStyleSheet(QStringLiteral("color: #FF0000;"));
    layout->addWidget(status);
    auto *buttons = new QHBoxLayout;
    auto *login = new QPushButton(QStringLiteral("登录(&L)"), w);
    login->setObjectName(QStringLiteral("btnLogin"));
    login->setDefault(true);
    auto *quit = new QPushButton(QStringLiteral("退出(&X)"), w);
    buttons->addStretch();
    buttons->addWidget(login);
    buttons->addWidget(quit);
    layout->addLayout(buttons);
    auto *version = new QLabel(TVersionService::GetEditionVersionText(), w);
    layout->addWidget(version);
    layout->addWidget(placeholderNote(w));

    QObject::connect(quit, &QPushButton::clicked, w, &QWidget::close);
    // On a nonzero result code the window stays open with the message shown and the password
    // cleared; on success the account is remembered, the list saved, and the window closed before
    // the controller moves home.
    auto doLogin = [this, account, password, status] {
        TLocalService *local = SystemUtilities->GetLocalService();
        const QString typed = account->currentText().trimmed();
        const auto result = local->Login(typed, password->text());
        if (result->Code != 0) {
            status->setText(result->Message);
            password->clear();
            return;
        }
        QStringList recent = local->LoadInfoList();
        TLocalService::RememberAccount(recent, typed);
        local->SaveInfoList(recent);
        // Closing by program first keeps this window's close from quitting the application during
        // the move to the home state.
        closeLogin();
        AppController->toState(asStateHome);
    };
    // Both the button and Enter in the password field run the same login; with w as context the
    // connections end when the window is deleted.
    QObject::connect(login, &QPushButton::clicked, w, doLogin);
    QObject::connect(password, &QLineEdit::returnPressed, w, doLogin);
    m_login = w;
    w->resize(420, 260);
    w->show();
    w->activateWindow();
    // When the combo already shows a remembered account, the cursor goes straight to the password.
    if (!account->currentText().isEmpty())
        password->setFocus();
    else
        account->setFocus();
}

void TPlaceholderWindows::ShowHomeWindow()
{
    // The home window is built once and then reused, so its tiles and operator line come from the
    // user current at that first build.
    if (!m_home) {
        auto *w = new TStateWindow(QStringLiteral("主界面"));
        w->setObjectName(QStringLiteral("PlaceholderHome"));
        auto *layout = new QVBoxLayout(w);
        layout->addWidget(stateHeading(QStringLiteral("主界面"), w));
        TUser *user = Engine->CurrentUser();
        auto *who = new QLabel(QStringLiteral("操作员：%1　角色：%2").arg(user->EmployeeName(), user->GetRoleText()), w);
        who->setObjectName(QStringLiteral("lblUser"));
        who->setTextFormat(Qt::PlainText);
        layout->addWidget(who);
        auto *grid = new QGridLayout;
        int shown = 0;
        for (const Tile &t : kTiles) {
            bool allowed = false;
            // One permitted module is enough; e.g. a user with access only on smMenu still gets
            // the 营养食谱 tile.
            for (int m : t.modules)
                allowed = allowed || HasPrivilege(user->Privilege(m), pvAccess);
            if (!allowed)
                continue;
            auto *b = new QPushButton(QString::fromUtf16(t.title), w);
            b->setObjectName(QStringLiteral("btnTile_%1").arg(t.state));
            b->setMinimumSize(140, 60);
            const quint8 state = t.state;
            QObject::connect(b, &QPushButton::clicked, w, [state] { AppController->toState(state); });
            // Tiles fill a four-column grid in kTiles order: the fifth shown tile (shown = 4) goes
            // to row 1, column 0.
            grid->addWidget(b, shown / 4, shown % 4);
            ++shown;
        }
        layout->addLayout(grid);
        // Without any tile, a line tells the operator the account has no module access instead of
        // leaving the grid empty.
        if (shown == 0)
            layout->addWidget(new QLabel(QStringLiteral("当前帐号没有任何模块的访问权限。"), w));
        auto *buttons = new QHBoxLayout;
        auto *change = new QPushButton(QStringLiteral("修改密码"), w);
        change->setObjectName(QStringLiteral("btnChangePassword"));
        auto *help = new QPushButton(QStringLiteral("帮助"), w);
        auto *logout = new QPushButton(QStringLiteral("注销"), w);
        logout->setObjectName(QStringLiteral("btnLogout"));
        auto *quit = new QPushButton(QStringLiteral("退出"), w);
        buttons->addWidget(change);
        buttons->addWidget(help);
        buttons->addStretch();
        buttons->addWidget(logout);
        buttons->addWidget(quit);
        layout->addStretch();
        layout->addLayout(buttons);
        layout->addWidget(new QLabel(TVersionService::GetEditionVersionText(), w));
        layout->addWidget(placeholderNote(w));
        QObject::connect(change, &QPushButton::clicked, w, [] { SystemUtilities->GetLocalService()->ChangePassword(); });
        QObject::connect(help, &QPushButton::clicked, w, [] { SystemUtilities->GetLocalService()->ShowHelp(); });
        // Logout is called with an empty string.
        QObject::connect(logout, &QPushButton::clicked, w, [] { SystemUtilities->GetLocalService()->Logout(QString()); });
        QObject::connect(quit, &QPushButton::clicked, w, &QWidget::close);
        m_home = w;
        w->resize(720, 420);
    }
    m_home->showNormal();
    m_home->showMaximized();
    m_home->activateWindow();
}

void TPlaceholderWindows::CloseHomeWindow()
{
    if (auto *w = static_cast<TStateWindow *>(m_home.data()))
        w->closeByProgram();
    m_home = nullptr;
}

void TPlaceholderWindows::CloseAllEmbeddedForms()
{
    // Nothing the operator could go on working in stays open: the module window closes, and its
    // closing returns the controller to the home state.
    if (m_module)
        m_module->reject();
}

// The dialog lives on this stack frame and exec blocks until it finishes; m_module is valid only
// for that span and is reset afterwards.
int TPlaceholderWindows::runModule(const QString &caption)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("PlaceholderModule"));
    dialog.setWindowTitle(QStringLiteral("%1 - %2").arg(AppTitle(), caption));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(stateHeading(caption, &dialog));
    layout->addWidget(placeholderNote(&dialog));
    layout->addStretch();
    auto *close = new QPushButton(QStringLiteral("返回(&X)"), &dialog);
    close->setObjectName(QStringLiteral("btnClose"));
    layout->addWidget(close, 0, Qt::AlignRight);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    // finished fires for accept (返回) and reject (Esc, close box, CloseAllEmbeddedForms) alike, so
    // every way out sends the controller home.
    QObject::connect(&dialog, &QDialog::finished, &dialog, [] {
        LogDebug(QStringLiteral("FormClose - asStateHome"));
        if (AppController)
            AppController->toState(asStateHome);
    });
    // The resize gives the size the dialog takes when un-maximized; the added maximized state
    // makes it open full-screen.
    dialog.resize(640, 400);
    m_module = &dialog;
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    // The result is QDialog::Accepted when 返回 was pressed, Rejected on every other way out.
    const int result = dialog.exec();
    m_module = nullptr;
    return result;
}

// Each module entry runs the same dialog, differing only in the caption it passes.
int TPlaceholderWindows::ShowMedicalPatientForm(TDataObjectRoot *)
{
    return runModule(QStringLiteral("病员管理"));
}

int TPlaceholderWindows::ShowRecipeModule()
{
    return runModule(QStringLiteral("食谱"));
}

int TPlaceholderWindows::ShowBriefnessMenuModule()
{
    return runModule(QStringLiteral("一日食谱"));
}

int TPlaceholderWindows::ShowBaseInfoModule()
{
    return runModule(QStringLiteral("基础信息"));
}

int TPlaceholderWindows::ShowSystemModule()
{
    return runModule(QStringLiteral("系统管理"));
}

int TPlaceholderWindows::ShowKnowledgeModule()
{
    return runModule(QStringLiteral("营养知识库"));
}

int TPlaceholderWindows::ShowOrganizationModule()
{
    return runModule(QStringLiteral("团体膳食管理"));
}

int TPlaceholderWindows::ShowReportModule()
{
    return runModule(QStringLiteral("统计报表"));
}

void TPlaceholderWindows::ShowChangePasswordForm(TUser *user)
{
    // The home window is passed along, which is null while the home window is closed.
    AdminForms::ChangePassword(user, m_home);
}

bool TPlaceholderWindows::OpenDocumentFile(const QString &path)
{
    // openUrl returns false when the desktop cannot open the file, and that result is handed back
    // to the caller.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
