#pragma once

#include <QDialog>
#include <memory>

class TClientConnection;
namespace Ui {
class TfmFirstAdministrator;
}

//! Asks the installer, at the first start of an empty embedded database, for the account and
//! password of the first administrator, and creates it; or takes the settings of a server to
//! use instead.
class TfmFirstAdministrator : public QDialog
{
    Q_OBJECT

public:
    explicit TfmFirstAdministrator(TClientConnection *connection, QWidget *parent = nullptr);
    ~TfmFirstAdministrator() override;

    //! The account created (empty until one was).
    QString CreatedAccount() const { return m_created; }
    void btnOkClick();
    //! 数据库连接设置: the program's connection settings, as the login window offers them; after
    //! OK the window closes without an account, and the program is to be started again.
    void btnSetupClick();

private:
    std::unique_ptr<Ui::TfmFirstAdministrator> ui;
    TClientConnection *m_connection;
    QString m_created;
};
