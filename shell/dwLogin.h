#pragma once

#include "dwDuiWindowBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QAbstractButton;

//! The window in which an operator logs in: the remembered accounts, account and password,
//! the server's state in the status line, and the menu with the connection settings, the help
//! file and the about box. A good login remembers the account, closes the window and moves the
//! application to the home window.
class TdwLogin : public TqrDuiWindowBase
{
    Q_OBJECT

public:
    explicit TdwLogin(QWidget *parent = nullptr);
    //! A login window whose status line shows the message instead of the server's state.
    explicit TdwLogin(const QString &startMessage, QWidget *parent = nullptr);
    ~TdwLogin() override;

    //! Sets the status line (rich text; callers escape plain text).
    void SetStatusText(const QString &text);
    QString StatusText() const;

    void InitWindow() override;
    void Notify(TNotifyUI &msg) override;
    void RegisterEvents() override;
    void ButtonMouseEnter(const QString &name, const QPoint &point) override;

    void CheckLoginEnabled();
    void DoLogin();
    //! Asks before the program ends; on Yes closes the window and quits.
    void CancelClick();
    void LoadAccounts();
    //! Moves the account to the top of the remembered list (adding it when new) and writes it.
    void SaveAccount(const QString &account);
    const QStringList &RecentAccounts() const { return m_recentAccounts; }

    QComboBox *AccountCombo() const { return m_accountCombo; }
    QLineEdit *AccountEdit() const { return m_accountEdit; }
    QLineEdit *PasswordEdit() const { return m_pwdEdit; }
    QAbstractButton *LoginButton() const { return m_loginBtn; }

protected:
    void CloseRequested() override { CancelClick(); }

private:
    QComboBox *m_accountCombo = nullptr;
    QLineEdit *m_accountEdit = nullptr;
    QAbstractButton *m_loginBtn = nullptr;
    QLineEdit *m_pwdEdit = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_version = nullptr;
    QStringList m_recentAccounts;
    QString m_startMessage;
};

//! The question asked before the program ends.
QString CloseProgramQuestion();
