#pragma once

#include "uTShellWindows.h"

#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

//! Plain stand-ins for the windows of the application states whose real windows are not built
//! yet: each names its state and lets the operator go on (log in, open a module, return, log
//! out), so the program is usable from start to end.
class TPlaceholderWindows : public TShellWindows
{
public:
    TPlaceholderWindows();
    ~TPlaceholderWindows() override;

    void ShowLoginWindow(const QString &message) override;
    void ShowHomeWindow() override;
    void CloseHomeWindow() override;
    void CloseAllEmbeddedForms() override;
    int ShowMedicalPatientForm(TDataObjectRoot *patientManager) override;
    int ShowRecipeModule() override;
    int ShowBriefnessMenuModule() override;
    int ShowBaseInfoModule() override;
    int ShowSystemModule() override;
    int ShowKnowledgeModule() override;
    int ShowOrganizationModule() override;
    int ShowReportModule() override;
    void ShowChangePasswordForm(TUser *user) override;
    bool OpenDocumentFile(const QString &path) override;

    QWidget *LoginWindow() const { return m_login; }
    QWidget *HomeWindow() const { return m_home; }
    QDialog *ModuleWindow() const { return m_module; }

private:
    int runModule(const QString &caption);
    void closeLogin();

    QPointer<QWidget> m_login;
    QPointer<QWidget> m_home;
    QPointer<QDialog> m_module;
};
