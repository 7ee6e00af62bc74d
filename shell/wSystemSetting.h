#pragma once

#include "wBaseForm.h"

#include <QDialog>
#include <memory>

class TLocalDBConnection;
namespace Ui {
class TfmSystemSetting;
class TfmLocalDBSetting;
} // namespace Ui

//! The settings of the local import database's connection. A stored password is never shown:
//! an empty password field keeps it, a typed one replaces it.
class TfmLocalDBSetting : public QDialog
{
    Q_OBJECT

public:
    TfmLocalDBSetting(TLocalDBConnection *connection, QWidget *owner = nullptr);
    ~TfmLocalDBSetting() override;
    //! Writes the settings and closes; the database name is required.
    void btnOKClick();

private:
    std::unique_ptr<Ui::TfmLocalDBSetting> ui;
    TLocalDBConnection *m_connection;
};

//! The address and information file of the automatic update check, and the way to the local
//! import database's settings.
class TfmSystemSetting : public TBaseForm
{
    Q_OBJECT

public:
    TfmSystemSetting(const QString &configFileName, QWidget *owner = nullptr);
    ~TfmSystemSetting() override;
    void FormCreate() override;
    void btnLocalDBClick();
    //! Stores the update settings and closes; an empty field is refused.
    void btnSaveClick();
    TLocalDBConnection *LocalDB() const { return m_localDB.get(); }

private:
    std::unique_ptr<Ui::TfmSystemSetting> ui;
    std::unique_ptr<TLocalDBConnection> m_localDB;
};
