/*
 * Holds two password dialogs and the calls that run them. TfmUserPasswordChange asks for the old
 * password and the new one twice. TUserService::ChangePassword runs that dialog, and only when it
 * is accepted does ApplyChange pass both texts to the account and show the message the account
 * returns. TfmBaseUpdatePassword sets a new password for the account given through SetUser, which
 * must be called before exec. The AdminForms functions are the entry points to both dialogs.
 */
#include "wUserPasswordChange.h"

#include "ui_wBaseUpdatePassword.h"
#include "ui_wUserPasswordChange.h"
#include "uTDataService.h"
#include "uTMessages.h"
#include "uTUser.h"
#include "wFormEntry.h"

TfmUserPasswordChange::TfmUserPasswordChange(QWidget *owner, bool allowEmpty)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmUserPasswordChange>()), m_allowEmpty(allowEmpty)
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnOK);
    connect(ui->btnOK, &QPushButton::clicked, this, Guarded(this, &TfmUserPasswordChange::btnOKClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TfmUserPasswordChange::~TfmUserPasswordChange() = default;

void TfmUserPasswordChange::btnOKClick()
{
    // Only this check trims the text; the comparison below uses the raw texts, so "abc" and "abc "
    // count as different.
    if (!m_allowEmpty && ui->edNewPassword1->text().trimmed().isEmpty()) {
        RefuseAt(ui->edNewPassword1, TMessageSink::Kind::Information, windowTitle(), QStringLiteral("新密码不能为空，请重新输入！"));
        return;
    }
    if (ui->edNewPassword1->text() != ui->edNewPassword2->text()) {
        // Both are typed again: the refusal leads to the first one, its text selected.
        RefuseAt(ui->edNewPassword1, TMessageSink::Kind::Information, windowTitle(), QStringLiteral("新密码输入不一致，请重新输入！"));
        return;
    }
    accept();
}

QString TfmUserPasswordChange::OldPassword() const
{
    return ui->edOldPassword->text();
}

QString TfmUserPasswordChange::NewPassword() const
{
    // Returned untrimmed; the account does the trimming.
    return ui->edNewPassword1->text();
}

bool TUserService::ApplyChange(TUser *user, const TfmUserPasswordChange &dialog)
{
    // The account object trims and hashes both passwords the way the login check does.
    QString message;
    const bool done = user->ChangePassword(dialog.OldPassword(), dialog.NewPassword(), message);
    // The account writes the message in both cases; only its kind follows the result.
    Messages().Show(done ? TMessageSink::Kind::Information : TMessageSink::Kind::Warning, dialog.windowTitle(), message);
    return done;
}

void TUserService::ChangePassword(TUser *user, QWidget *owner)
{
    if (!user)
        return;
    // False means an empty new password is refused.
    TfmUserPasswordChange dialog(owner, false);
    if (dialog.exec() == QDialog::Accepted)
        ApplyChange(user, dialog);
}

TfmBaseUpdatePassword::TfmBaseUpdatePassword(QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmBaseUpdatePassword>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSave);
    connect(ui->btnSave, &QPushButton::clicked, this, Guarded(this, &TfmBaseUpdatePassword::btnSaveClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TfmBaseUpdatePassword::~TfmBaseUpdatePassword() = default;

void TfmBaseUpdatePassword::SetUser(TUser *user)
{
    // Must be set before exec, since a null user makes every save fail.
    m_user = user;
}

void TfmBaseUpdatePassword::btnSaveClick()
{
    // Passwords are trimmed wherever they are set or checked.
    const QString first = ui->edtPasswordFirst->text().trimmed();
    // The mismatch is checked first, so two empty edits pass it and are then refused as empty.
    if (first != ui->edtPasswordSecond->text().trimmed()) {
        RefuseAt(ui->edtPasswordFirst, TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("密码不一致，请确认后再重试！"));
        return;
    }
    if (first.isEmpty()) {
        RefuseAt(ui->edtPasswordFirst, TMessageSink::Kind::Information, windowTitle(), QStringLiteral("新密码不能为空，请重新输入！"));
        return;
    }
    try {
        // If the account refuses, a warning is shown and both edits are cleared, but the dialog
        // stays open. If it throws, the error is shown and the typed text is kept.
        if (!m_user || !m_user->ResetPassword(m_user->Account(), first)) {
            Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("密码设置失败！"));
            ui->edtPasswordFirst->clear();
            ui->edtPasswordSecond->clear();
            return;
        }
    } catch (const std::exception &e) {
        ShowError(windowTitle(), QStringLiteral("设置密码"), e);
        return;
    }
    Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("密码设置成功！"));
    accept();
}

void AdminForms::ChangePassword(TUser *user, QWidget *owner)
{
    TUserService::ChangePassword(user, owner);
}

int AdminForms::ShowUpdatePasswordForm(TUser *user, QWidget *owner)
{
    // A null user returns Rejected without showing the form.
    if (!user)
        return QDialog::Rejected;
    TfmBaseUpdatePassword form(owner);
    form.SetUser(user);
    return form.exec();
}
