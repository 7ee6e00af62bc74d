#include "wFirstAdministrator.h"

#include "ui_wFirstAdministrator.h"
#include "uTDataService.h"
#include "uTFirstAdministrator.h"
#include "uTMessages.h"
#include "wAltLetters.h"
#include "wFormEntry.h"
#include "wLocalUIService.h"

#include <QLineEdit>

TfmFirstAdministrator::TfmFirstAdministrator(TClientConnection *connection, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfmFirstAdministrator>()), m_connection(connection)
{
    AltLetters::Install();
    ui->setupUi(this);
    MarkEnterStep(ui->btnOk);
    setWindowTitle(AppTitle().isEmpty() ? windowTitle() : AppTitle() + QStringLiteral(" - ") + windowTitle());
    ui->btnOk->setDefault(true);
    connect(ui->btnOk, &QPushButton::clicked, this, Guarded(this, &TfmFirstAdministrator::btnOkClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnSetup, &QPushButton::clicked, this, Guarded(this, &TfmFirstAdministrator::btnSetupClick));
    MarkOpensWindow(ui->btnSetup);
}

TfmFirstAdministrator::~TfmFirstAdministrator() = default;

void TfmFirstAdministrator::btnSetupClick()
{
    // A workstation meant for a server starts on the embedded database it finds no settings for:
    // the server is chosen here, and the program starts again on it, with no account made here.
    if (ShowConnectionSetupDialog(m_connection, this))
        reject();
}

void TfmFirstAdministrator::btnOkClick()
{
    FirstAdministrator::TField refused = FirstAdministrator::TField::None;
    const QString problem =
        FirstAdministrator::Validate(ui->edtAccount->text(), ui->edtPassword->text(), ui->edtPassword2->text(), &refused);
    if (!problem.isEmpty()) {
        ui->lblStatus->setText(problem);
        // The refusal leads to the field it names: a password typed next must not go into the
        // account field, where it shows in clear text.
        QLineEdit *field = refused == FirstAdministrator::TField::Password       ? ui->edtPassword
                           : refused == FirstAdministrator::TField::Confirmation ? ui->edtPassword2
                                                                                 : ui->edtAccount;
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        return;
    }
    // A refusal shown before no longer stands: the message that follows says what happened.
    ui->lblStatus->clear();
    try {
        FirstAdministrator::Create(m_connection, ui->edtAccount->text(), ui->edtPassword->text());
    } catch (const std::exception &e) {
        ui->lblStatus->setText(DescribeError(QStringLiteral("创建系统管理员"), e).text);
        return;
    }
    m_created = ui->edtAccount->text().trimmed();
    Messages().Show(TMessageSink::Kind::Information, AppTitle(),
                    QStringLiteral("系统管理员“%1”已创建，请用它登录。").arg(m_created));
    accept();
}
