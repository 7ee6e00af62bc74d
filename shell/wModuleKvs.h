#pragma once

#include "wModuleBaseForm.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace Ui {
class TfmModuleKvs;
}
class TDataObjectRoot;
class TqrFuntionPanel;
class TqrFuntionSpeedButton;
class TReportService;
class TUIServicesObject;

//! The module window of one area of the system: the function buttons the operator's privileges
//! allow on the left, the chosen function's form in the right panel. Closing it returns the
//! application to the home window.
class TfmModuleKvs : public TModuleBaseForm
{
    Q_OBJECT

public:
    enum Kind : int {
        kRecipe = 0,
        kBriefnessMenu = 1,
        kBaseInfo = 2,
        kSystem = 3,
        kKnowledge = 4,
        kOrganization = 5,
        kReport = 6,
    };

    TfmModuleKvs(QWidget *owner, int kind);
    ~TfmModuleKvs() override;

    int ModuleKind() const { return m_kind; }
    //! The caption format of the kind ("%1 - 食谱", ...).
    static QString CaptionFormat(int kind);
    //! The module's name ("系统管理", ...): the caption until a function names the window.
    static QString ModuleName(int kind);
    //! The images of the function buttons, the same for every module window.
    static QList<QPixmap> FunctionImages();

    //! The window's function buttons from the operator's privileges.
    void ApplyRights() override { BuildFunctionButtons(); }
    void BuildFunctionButtons();
    void InitForm() override { InitModuleCaption(); }
    void InitModuleCaption();
    //! The window's caption becomes the kind's format filled with the function's caption; the
    //! form now on top of the right panel is the function's, so that when it closes the window
    //! names, and presses the button of, what shows again.
    void SetModuleCaption(const QString &functionCaption);
    //! Presses and runs the first function button: a form of the panel at once, a dialog from
    //! the event loop.
    void FirstActivate() override;
    void btnCloseClick();
    void pnlRightResize();
    //! The window closed: the application returns to the home window.
    void FormClose();
    void OpenReportManager();
    //! Ctrl+F8 in the system window, for the administrator role only.
    void OpenReportDesigner();
    //! The operator logged out while the window stays for the next login: the report windows of
    //! this operator go, and the next time it is shown the window builds its buttons from the
    //! next operator's privileges and opens the first function again.
    void ForgetOperator();

    TqrFuntionPanel *FunctionPanel() const;
    QWidget *RightPanel() const;
    TReportService *ReportService() const { return m_reportService.get(); }

protected:
    void showEvent(QShowEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    //! The function's form on top of the right panel.
    QWidget *PageOnTop() const override { return topPanelForm(); }

private:
    struct FunctionDef;
    static const FunctionDef kFunctions[];

    void buildFrontPage();
    //! The topmost form of the right panel that is not hidden, the front page left out.
    QWidget *topPanelForm() const;
    //! A function's form closed (Esc in it): the caption and the pressed button follow the form
    //! that shows now, or the front page.
    void panelFormClosed(QWidget *form);
    using TEmbedEntry = QString (TUIServicesObject::*)(TDataObjectRoot *, QWidget *, QWidget *);
    void embedManager(TEmbedEntry embed);
    //! Makes a new manager of the class through the engine and hands it to the entry, which
    //! passes it on to the form that owns it from then on.
    template <typename TManager>
    void embedNewManager(TEmbedEntry embed);
    //! Runs a function (a button's, Ctrl+F8): a form it brings to the front takes the focus.
    void runFunction(const std::function<void()> &function);
    //! A function that opens a dialog: the window carries the function's caption while it is open.
    void showDialogFunction(const std::function<void()> &open);
    void recipeManagerClick();
    void menuManagerClick();
    void briefnessMenuManagerClick();
    void foodElementManagerClick();
    void aminoElementManagerClick();
    void fatElementManagerClick();
    void drisManagerClick();
    void examineItemManagerClick();
    void dictionaryClick();
    void organizationClick();
    void tagManageClick();
    void authorizeManageClick();
    void systemSettingClick();
    void knowledgeManageClick();
    void organizationMemberClick();
    void organizationDRIsClick();
    void organizationMenuManagerClick();
    void reportListClick();
    TReportService *reportService();
    std::unique_ptr<TDataObjectRoot> newReportManager();

    std::unique_ptr<Ui::TfmModuleKvs> ui;
    int m_kind;
    QString m_captionFormat;
    //! The caption of the form definition, while no function names the window.
    QString m_frontCaption;
    //! The forms the functions showed in the right panel, with the caption and button of each.
    struct TShownFunction
    {
        QPointer<QWidget> form;
        QPointer<TqrFuntionSpeedButton> button;
        QString caption;
    };
    QList<TShownFunction> m_shown;
    std::unique_ptr<TReportService> m_reportService;
    bool m_buttonsStale = false;
    bool m_firstOpensDialog = false; // the first function button opens a dialog
    //! The organisation form works on this tree manager for the window's life.
    std::unique_ptr<TDataObjectRoot> m_organizationManager;
};
