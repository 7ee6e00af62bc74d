#pragma once

#include "wAdminForms.h"
#include "wBaseForm.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfmUserPasswordChange;
class TfmBaseUpdatePassword;
} // namespace Ui

//! The logged-in operator's password change: old password and the new one twice. OK closes
//! only when the new password is given (unless empty ones are allowed) and typed twice alike.
//! Enter in a password edit moves on to the next control, as in every form, so that the dialog
//! is not submitted half filled.
class TfmUserPasswordChange : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmUserPasswordChange(QWidget *owner = nullptr, bool allowEmpty = false);
    ~TfmUserPasswordChange() override;
    void btnOKClick();
    QString OldPassword() const;
    QString NewPassword() const;

private:
    std::unique_ptr<Ui::TfmUserPasswordChange> ui;
    bool m_allowEmpty;
};

//! Asks for the password change and applies it to the operator's account.
class TUserService
{
public:
    static void ChangePassword(TUser *user, QWidget *owner = nullptr);
    //! The answer of an accepted dialog: the account's password is changed when the old one is
    //! right; the operator sees the outcome.
    static bool ApplyChange(TUser *user, const TfmUserPasswordChange &dialog);
};

//! An administrator sets the password of another account (without knowing the old one). Enter
//! in a password edit moves on to the next control, as in every form.
class TfmBaseUpdatePassword : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmBaseUpdatePassword(QWidget *owner = nullptr);
    ~TfmBaseUpdatePassword() override;
    void SetUser(TUser *user);
    //! Sets the password (both edits trimmed) and closes; refuses two different texts or an
    //! empty password, and empties both edits when the account cannot take it.
    void btnSaveClick();

private:
    std::unique_ptr<Ui::TfmBaseUpdatePassword> ui;
    TUser *m_user = nullptr;
};
