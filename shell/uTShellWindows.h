#pragma once

#include <QString>

class TDataObjectRoot;
class TUser;

//! What the controller and the local service ask of the window service: the top-level windows of
//! the application states, the modal module windows, and the few dialogs the local service opens.
//! The window service implements it; tests give a recording one.
class TShellWindows
{
public:
    virtual ~TShellWindows() = default;

    //! A new login window showing the message in its status line.
    virtual void ShowLoginWindow(const QString &message) = 0;
    //! The home window, created when there is none, restored and maximised.
    virtual void ShowHomeWindow() = 0;
    virtual void CloseHomeWindow() = 0;
    //! Closes every form and module window it keeps, so that nothing stays usable after a
    //! logout. A module window's closing returns the controller to the home state.
    virtual void CloseAllEmbeddedForms() = 0;

    //! The modal windows of the states 4 to 11; each returns when its window closes, after its
    //! close has moved the controller back to the home state.
    virtual int ShowMedicalPatientForm(TDataObjectRoot *patientManager) = 0;
    virtual int ShowRecipeModule() = 0;
    virtual int ShowBriefnessMenuModule() = 0;
    virtual int ShowBaseInfoModule() = 0;
    virtual int ShowSystemModule() = 0;
    virtual int ShowKnowledgeModule() = 0;
    virtual int ShowOrganizationModule() = 0;
    virtual int ShowReportModule() = 0;

    //! The logged-in operator's own password change dialog.
    virtual void ShowChangePasswordForm(TUser *user) = 0;
    //! Hands a checked regular file to the desktop's viewer for its type; false when it failed.
    virtual bool OpenDocumentFile(const QString &path) = 0;
};
