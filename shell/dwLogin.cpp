/*
 * Runs the login window. InitWindow loads the skin's controls and fills the account combo from the
 * remembered accounts. It writes either the caller's start message or the server's connection
 * state into the status line. Notify routes skin messages by type and sender: picking an account
 * copies it into the edit, edits re-check the login button, and Return moves from account to
 * password and then logs in. DoLogin checks the credentials through the local service; on success
 * it remembers the trimmed account, closes the window and moves the controller to the home state.
 */
#include "dwLogin.h"

#include "uTAppController.h"
#include "uTEngine.h"
#include "uTLocalService.h"
#include "uTMessages.h"
#include "uTPatientSearch.h"
#include "uTSession.h"
#include "uTSystemLog.h"
#include "uTSystemUtilities.h"
#include "uTVersionService.h"
#include "wLocalUIService.h"
#include "wqrSound.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <optional>

// The home window's close asks the same question.
QString CloseProgramQuestion()
{
    return QStringLiteral("确认要关闭\"禾悦\"柯万软件系统？");
}

// Delegates with an empty start message, so the status line shows the server's state.
TdwLogin::TdwLogin(QWidget *parent) : TdwLogin(QString(), parent)
{
}

TdwLogin::TdwLogin(const QString &startMessage, QWidget *parent)
    : TqrDuiWindowBase(QStringLiteral("login.xml"), parent), m_startMessage(startMessage)
{
    setObjectName(QStringLiteral("TdwLogin"));
    // When the skin loaded, the window is fixed at the size the skin gave it.
    if (SkinLoaded())
        setFixedSize(size());
    CreateDuiWindow(TVersionService::GetFullTitle());
}

TdwLogin::~TdwLogin() = default;

void TdwLogin::InitWindow()
{
    // Without a skin no control is looked up, and the later methods test each pointer before use.
    if (!SkinLoaded()) {
        Messages().Show(TMessageSink::Kind::Error, AppTitle(), SkinError());
        return;
    }
    RequireControls({QStringLiteral("accountcombo"), QStringLiteral("accountedit"), QStringLiteral("loginBtn"),
                     QStringLiteral("pwdedit"), QStringLiteral("lbl_bottom_status"), QStringLiteral("lbl_version"),
                     QStringLiteral("cancelBtn"), QStringLiteral("btnMenu")});
    m_accountCombo = FindControl<QComboBox>(QStringLiteral("accountcombo"));
    m_accountEdit = FindControl<QLineEdit>(QStringLiteral("accountedit"));
    m_loginBtn = FindControl<QAbstractButton>(QStringLiteral("loginBtn"));
    m_pwdEdit = FindControl<QLineEdit>(QStringLiteral("pwdedit"));
    m_status = FindControl<QLabel>(QStringLiteral("lbl_bottom_status"));
    m_version = FindControl<QLabel>(QStringLiteral("lbl_version"));

    // Accounts are loaded and the menu handlers registered only when both the combo and the edit
    // exist. On an empty combo, setting index 0 leaves no selection.
    if (m_accountCombo && m_accountEdit) {
        m_accountCombo->clear();
        LoadAccounts();
        m_accountCombo->setCurrentIndex(0);
        m_accountEdit->setFocus();
        RegisterEvents();
    }

    // Without an engine or connection, a fixed local-server label is used and the state is shown
    // in red as failed. The connected text is escaped because the label shows rich text.
    TClientConnection *connection = Engine ? Engine->Connection() : nullptr;
    const QString server = connection ? connection->ServerDisplayName() : QStringLiteral("本地服务器");
    QString text;
    if (connection && connection->Connected())
        text = QStringLiteral("服务器(%1)已连接").arg(server).toHtmlEscaped();
    else
        text = TLocalService::RedText(QStringLiteral("服务器(%1)连接失败").arg(server));
    if (m_status) {
        m_status->setTextFormat(Qt::RichText);
        // A long notice (the logout's list of the windows it closed) wraps within the window.
        m_status->setWordWrap(true);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHorizontalStretch(1);
        policy.setHeightForWidth(true);
        m_status->setSizePolicy(policy);
    }
    // A caller's message is plain text and is escaped here; the built server text is already in
    // rich form and is used as it is.
    if (m_startMessage.isEmpty())
        m_startMessage = text;
    else
        m_startMessage = m_startMessage.toHtmlEscaped();
    SetStatusText(m_startMessage);
    if (m_version)
        m_version->setText(TVersionService::GetEditionVersionText());
}

void TdwLogin::LoadAccounts()
{
    // The remembered list replaces any earlier one, and each account becomes a combo entry in
    // stored order.
    m_recentAccounts = SystemUtilities->GetLocalService()->LoadInfoList();
    for (const QString &a : std::as_const(m_recentAccounts))
        m_accountCombo->addItem(a);
}

void TdwLogin::SaveAccount(const QString &account)
{
    // The same in-memory list that filled the combo is updated and then written back.
    TLocalService::RememberAccount(m_recentAccounts, account);
    SystemUtilities->GetLocalService()->SaveInfoList(m_recentAccounts);
}

void TdwLogin::SetStatusText(const QString &text)
{
    if (m_status)
        m_status->setText(text);
}

QString TdwLogin::StatusText() const
{
    return m_status ? m_status->text() : QString();
}

void TdwLogin::RegisterEvents()
{
    // Three menu handlers; this menu offers connection setup, where the home window's offers a
    // password change.
    FEvents.resize(3);
    SetEventInfo(FEvents[0], QStringLiteral("mnuSetup"), [](QObject *) {
        if (TLocalUIService *ui = TLocalUIService::Instance())
            ui->ShowConnectionSetup();
    });
    SetEventInfo(FEvents[1], QStringLiteral("mnuHelp"), [](QObject *) { SystemUtilities->GetLocalService()->ShowHelp(); });
    SetEventInfo(FEvents[2], QStringLiteral("mnuAbout"), [](QObject *) {
        if (TLocalUIService *ui = TLocalUIService::Instance())
            ui->ShowAboutForm();
    });
}

void TdwLogin::ButtonMouseEnter(const QString &, const QPoint &)
{
    SoundController().PlayClickSound();
}

void TdwLogin::Notify(TNotifyUI &msg)
{
    const QString sender = msg.pSender ? msg.pSender->objectName() : QString();
    // Every skin message is logged with its type and sender name.
    LogDebug(QStringLiteral("Msg.sType=%1,sender=[%2]").arg(msg.sType, sender));
    if (msg.sType == QLatin1String("click")) {
        SoundController().PlayCancelSound();
        if (sender == QLatin1String("cancelBtn"))
            CancelClick();
        else if (m_loginBtn && msg.pSender == m_loginBtn)
            DoLogin();
        else if (sender == QLatin1String("btnMenu"))
            PopupMenu(msg.ptMouse, QStringLiteral("login_menu.xml"), -20, 20);
    } else if (msg.sType == QLatin1String("itemselect")) {
        // Clearing the selection tells nobody; only a chosen account reaches the edit.
        if (m_accountCombo && msg.pSender == m_accountCombo && m_accountEdit && m_accountCombo->currentIndex() >= 0) {
            m_accountEdit->setText(m_accountCombo->currentText());
            CheckLoginEnabled();
        }
    } else if (msg.sType == QLatin1String("textchanged")) {
        // Only the two edits re-check the button; text changes elsewhere are ignored.
        if (sender == QLatin1String("accountedit") || sender == QLatin1String("pwdedit"))
            CheckLoginEnabled();
    } else if (msg.sType == QLatin1String("return")) {
        if (sender == QLatin1String("accountedit")) {
            if (m_pwdEdit)
                m_pwdEdit->setFocus();
        } else if (sender == QLatin1String("pwdedit")) {
            // Return in the password edit logs in only when the button is enabled, which is the
            // same rule that applies to a click.
            if (m_loginBtn && m_loginBtn->isEnabled())
                DoLogin();
        }
    } else if (msg.sType == QLatin1String("menuitemclick")) {
        DispatchEvent(msg.pSender);
    }
}

void TdwLogin::CancelClick()
{
    if (Messages().Ask(AppTitle(), CloseProgramQuestion(), true) != TMessageSink::Yes)
        return;
    CloseWindow();
    if (AppController)
        AppController->Quit();
}

void TdwLogin::CheckLoginEnabled()
{
    if (!m_accountCombo || !m_accountEdit || !m_pwdEdit || !m_loginBtn)
        return;
    // When the typed account no longer matches the combo, the selection is cleared with signals
    // blocked; typing "admin2" over a selected "admin" leaves index -1 without an itemselect round
    // trip.
    if (m_accountCombo->currentText() != m_accountEdit->text()) {
        const QSignalBlocker quiet(m_accountCombo);
        m_accountCombo->setCurrentIndex(-1);
    }
    // Both fields must be non-empty; a space counts as text here.
    m_loginBtn->setEnabled(!m_accountEdit->text().isEmpty() && !m_pwdEdit->text().isEmpty());
}

void TdwLogin::DoLogin()
{
    if (!m_accountEdit || !m_pwdEdit)
        return;
    TLocalService *local = SystemUtilities->GetLocalService();
    // The password's check takes a while on purpose. On a server the register's search opens its
    // connection meanwhile (its server process started, its statements prepared, the register
    // passed over once, which a new server process does slowly), so that a register opened as
    // soon as the home window shows searches on a warm connection; an operator who may not
    // browse the register leaves it, and one refused leaves it for the next try.
    std::optional<TDbSettings> server;
    // server holds settings only when a data service exists; without one, no search is opened
    // ahead and none is ended below.
    if (Engine && Engine->Connection() && Engine->Connection()->DataService()) {
        server = Engine->Connection()->DataService()->Settings();
        TPatientSearch::OpenAhead(*server);
    }
    const auto result = local->Login(m_accountEdit->text(), m_pwdEdit->text());
    if (result->Code != 0) {
        SetStatusText(TLocalService::RedText(result->Message));
        return;
    }
    // After a good login, an operator without the right to browse patients has the search opened
    // ahead ended.
    if (server && !Rights::Has(smPatient, pvBrowse))
        TPatientSearch::EndAhead(*server);
    // Remembered as the login check read it, so that " admin" and "admin" stay one line.
    SaveAccount(m_accountEdit->text().trimmed());
    // The window closes before the state change. The home state opens the home window only when
    // the previous state was login.
    CloseWindow();
    if (AppController)
        AppController->toState(asStateHome);
}
