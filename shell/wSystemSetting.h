#pragma once

#include "wBaseForm.h"

#include <memory>

class TLocalDBConnection;
namespace Ui {
class TfmSystemSetting;
}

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
