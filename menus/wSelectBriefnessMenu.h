#pragma once

#include "wBaseForm.h"

#include <memory>

namespace Ui {
class TfmSelectBriefnessMenu;
}
class TBriefnessMenu;
class TBriefnessMenuManager;

//! "选择一日食谱": the modal picker of one one-day menu, in four pages (general menus, patients'
//! customised menus, the operator's own menus and, with a patient, that patient's menus). The
//! code edit and the name edit (which also matches the name's pinyin initials) filter the rows.
//! OK loads the chosen menu into the caller's object; Cancel leaves it as it was.
class TfmSelectBriefnessMenu : public TBaseForm
{
    Q_OBJECT

public:
    //! patientKey below 0: no patient, and no page for one.
    TfmSelectBriefnessMenu(QWidget *owner, int patientKey, TBriefnessMenu *menu);
    ~TfmSelectBriefnessMenu() override;

    void InitForm() override;
    //! Opens the active page's list and shows its rows through the filter.
    void PageControl1Change();
    void edtCodeChange();
    void btnOKClick();
    //! The filter rule: code in the row's code and name in the row's name or its pinyin initials,
    //! letter case ignored; an empty edit does not restrict.
    static bool Accepts(const QString &code, const QString &name, const QString &rowCode, const QString &rowName);

private:
    std::unique_ptr<Ui::TfmSelectBriefnessMenu> ui;
    std::unique_ptr<TBriefnessMenuManager> m_manager;
    TBriefnessMenu *m_menu;
    int m_patientKey;
    bool m_opened = false;
};
