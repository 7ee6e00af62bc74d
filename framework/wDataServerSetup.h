#pragma once

#include "uTDataService.h"
#include "wBaseForm.h"

#include <memory>

namespace Ui {
class TfmDataServerSetup;
}
class TLocalDBConnection;

//! The database connection settings: engine, server, database, user and password. A stored
//! password is never shown: the password edit starts empty, an empty edit keeps the stored
//! password and a typed one replaces it.
class TfmDataServerSetup : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmDataServerSetup(QWidget *owner = nullptr);
    ~TfmDataServerSetup() override;

    void SetSettings(const TDbSettings &settings);
    //! The settings as edited.
    TDbSettings Settings() const;
    //! The local import database of this computer: the server reads "本机" and cannot be
    //! changed, and there is no choice of engine.
    void SetLocalDatabaseMode();
    //! Checks the edits; OK only when they make a usable connection.
    void btnOKClick();
    void btnCancelClick();

private:
    void driverChanged();

    std::unique_ptr<Ui::TfmDataServerSetup> ui;
    TDbSettings m_stored;
    bool m_localMode = false;
};

//! The program's own connection ([db] section): on OK the settings are written to the
//! configuration file; the running connection keeps its settings until the next start.
//! Returns the dialog's result.
int ShowDataServiceSetupDialog(TDataService *service, QWidget *owner = nullptr);
//! The local import database ([local_db] section), edited the same way. Returns the result.
int ShowLocalDBSetupDialog(TLocalDBConnection *connection, QWidget *owner = nullptr);
