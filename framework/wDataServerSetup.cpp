/*
 * A dialog that edits database connection settings, opened either for the program's own connection
 * (ShowDataServiceSetupDialog) or, after SetLocalDatabaseMode, for the local import database
 * (ShowLocalDBSetupDialog). SetSettings keeps the given settings as m_stored and fills the
 * controls from them. Settings starts from m_stored and lays the edits over it, so any field the
 * dialog does not show comes back unchanged. driverChanged enables the login fields only for the
 * server engine, and btnOKClick checks the database name before accepting.
 */
#include "wDataServerSetup.h"

#include "uTAppPaths.h"
#include "uTMessages.h"
#include "uTqrInifile.h"
#include "ui_wDataServerSetup.h"
#include "wFormEntry.h"

#include <QStyle>

TfmDataServerSetup::TfmDataServerSetup(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmDataServerSetup>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnOK);
    ui->sePort->SetCaption(QStringLiteral("端口"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->imgHeader->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(40, 40));
    ui->lblPasswordNote->setStyleSheet(QStringLiteral("color: #595959;"));
    connect(ui->btnOK, &QPushButton::clicked, this, Guarded(this, &TfmDataServerSetup::btnOKClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, Guarded(this, &TfmDataServerSetup::btnCancelClick));
    connect(ui->rbPostgres, &QRadioButton::toggled, this, Guarded(this, &TfmDataServerSetup::driverChanged));
    // FormCreate runs after setupUi so the base form sees the controls; driverChanged then sets
    // the enabled state for the radio button's initial state, before any SetSettings.
    FormCreate();
    driverChanged();
}

TfmDataServerSetup::~TfmDataServerSetup() = default;

void TfmDataServerSetup::SetSettings(const TDbSettings &settings)
{
    m_stored = settings;
    ui->rbPostgres->setChecked(settings.isPostgres());
    ui->rbSqlite->setChecked(!settings.isPostgres());
    // In local mode the server edit keeps the "本机" that SetLocalDatabaseMode wrote, so that call
    // has to come before SetSettings, as ShowLocalDBSetupDialog does.
    if (!m_localMode)
        ui->edtServerName->setText(settings.host);
    ui->sePort->setValue(settings.port);
    ui->edtDatabaseName->setText(settings.catalog);
    ui->edtUserName->setText(settings.userName);
    ui->edtUserPW->clear();
    // The placeholder only tells the operator that a password is stored; an empty placeholder
    // means none is.
    ui->edtUserPW->setPlaceholderText(settings.password.isEmpty() ? QString() : QStringLiteral("（已保存，不显示）"));
    driverChanged();
}

TDbSettings TfmDataServerSetup::Settings() const
{
    // Copying m_stored keeps the stored password and any field this dialog has no control for.
    TDbSettings s = m_stored;
    if (!m_localMode) {
        // These are the Qt SQL driver names for PostgreSQL and for the embedded SQLite file.
        s.driver = ui->rbPostgres->isChecked() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
        s.host = ui->edtServerName->text().trimmed();
        // In local mode the driver, host and port stay as m_stored has them, because their
        // controls are hidden or fixed.
        s.port = ui->sePort->value();
    }
    s.catalog = ui->edtDatabaseName->text().trimmed();
    s.userName = ui->edtUserName->text().trimmed();
    if (!ui->edtUserPW->text().isEmpty())
        s.password = ui->edtUserPW->text();
    return s;
}

void TfmDataServerSetup::SetLocalDatabaseMode()
{
    m_localMode = true;
    ui->pnlDriver->setVisible(false);
    ui->lblDatabase->setVisible(false);
    ui->lblPort->setVisible(false);
    ui->sePort->setVisible(false);
    // The server reads as a fact, not as a setting that is off: shown read only, its row enabled
    // whatever the engine the dialog started on.
    ui->edtServerName->setText(QStringLiteral("本机"));
    ui->edtServerName->setReadOnly(true);
    ui->edtServerName->setFocusPolicy(Qt::NoFocus);
    ui->lblServerName->setEnabled(true);
    ui->pnlServer->setEnabled(true);
    ui->edtServerName->setEnabled(true);
    // The edit's base colour is set to the button colour so the fixed server reads as a label and
    // not as an input.
    QPalette p = ui->edtServerName->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    ui->edtServerName->setPalette(p);
}

void TfmDataServerSetup::driverChanged()
{
    // The embedded database is a file of this computer: it has no login. A server database has
    // one, the local import database's as well as the program's own.
    const bool server = ui->rbPostgres->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(ui->lblUserName), static_cast<QWidget *>(ui->edtUserName),
                       static_cast<QWidget *>(ui->lblUserPW), static_cast<QWidget *>(ui->edtUserPW),
                       static_cast<QWidget *>(ui->lblPasswordNote)})
        w->setEnabled(server);
    // The local import database's server is this computer, shown as such: no server or port to choose.
    if (m_localMode)
        return;
    for (QWidget *w : {static_cast<QWidget *>(ui->lblServerName), static_cast<QWidget *>(ui->pnlServer)})
        w->setEnabled(server);
}

void TfmDataServerSetup::btnOKClick()
{
    const TDbSettings s = Settings();
    if (s.catalog.isEmpty()) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("数据库名不能为空。"));
        ui->edtDatabaseName->setFocus();
        return;
    }
    // The embedded database's name becomes a file name in the data folder: no folder part.
    if (!s.isPostgres() && TAppPaths::SafeBaseName(s.catalog) != s.catalog) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("数据库名只能是一个文件名，不能包含路径或以“.”开头。"));
        ui->edtDatabaseName->setFocus();
        return;
    }
    accept();
}

void TfmDataServerSetup::btnCancelClick()
{
    reject();
}

int ShowDataServiceSetupDialog(TDataService *service, QWidget *owner)
{
    // A null service returns Rejected without showing the dialog.
    if (!service)
        return QDialog::Rejected;
    TfmDataServerSetup dialog(owner);
    dialog.SetSettings(service->Settings());
    const int result = dialog.exec();
    if (result == QDialog::Accepted)
        service->SaveSettings(dialog.Settings());
    return result;
}

int ShowLocalDBSetupDialog(TLocalDBConnection *connection, QWidget *owner)
{
    if (!connection)
        return QDialog::Rejected;
    TfmDataServerSetup dialog(owner);
    dialog.SetLocalDatabaseMode();
    // The connection's host is not copied, because the dialog shows "本机" for it.
    TDbSettings s;
    s.driver = connection->Driver;
    s.catalog = connection->Catalog;
    s.userName = connection->UserName;
    s.password = connection->Password;
    s.port = connection->Port;
    dialog.SetSettings(s);
    const int result = dialog.exec();
    if (result == QDialog::Accepted) {
        const TDbSettings edited = dialog.Settings();
        // Only the name, user and password are written back. The driver and port the connection
        // had are not changed here.
        connection->WriteSettings(edited.catalog, edited.userName, edited.password);
    }
    return result;
}
