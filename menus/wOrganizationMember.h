#pragma once

#include "wBaseForm.h"
#include "wUIServicesObject.h"

#include <memory>

class QLabel;
class QToolButton;
class TOrganzitionMember;
class TOrganzitionMemberManager;
class TvxStringGrid;

//! "团体成员管理": the member groups of the catering organisation (sex, age, activity level, head
//! count) in a grid, each edited in the member editor. Saving writes them and rebuilds the group
//! DRIs row and the head count from them.
class TfmOrganizationMember : public TBaseForm, public TUnsavedInput
{
    Q_OBJECT

public:
    explicit TfmOrganizationMember(QWidget *owner = nullptr);
    ~TfmOrganizationMember() override;

    TOrganzitionMemberManager *Manager() const { return m_manager.get(); }
    bool HasUnsavedInput() const override;

    void InitForm() override;
    //! The member groups in memory, one a row, and the total head count.
    void FillControls() override;
    void ReadControls() override;
    //! Refuses a grid without members (1, after the warning); otherwise writes the members and
    //! the group row, the notes on groups left out in message.
    int SaveRecord(QString &message) override;
    void SaveWithMessage() override;
    //! Save by the add right of the one-day menus.
    void ApplyRights() override;

    //! The member editor's callback: a member fills its row (row -1: the first free one);
    //! nothing removes the row, and its stored member goes at the next save.
    void MemberSaved(TDataObjectRoot *member, int &rowIndex);

    void btnAddClick();
    void btnSaveAndCloseClick();
    void grdODetailDblClick();

    //! On the member grid: Insert adds a group, Enter edits the current one, Delete removes it.
    bool FormKeyDown(QWidget *sender, QKeyEvent *key) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void newMember();
    void editMember(int row);
    void removeMember(int row);
    int currentMember() const;
    void updateTotal();
    QString snapshot() const;

    std::unique_ptr<TOrganzitionMemberManager> m_manager;
    //! The member every edit works on; only the grid rows reach the list.
    std::unique_ptr<TOrganzitionMember> m_member;
    QString m_shown;

    QToolButton *btnAdd = nullptr;
    QToolButton *btnSaveAndClose = nullptr;
    QToolButton *btnClose = nullptr;
    QLabel *lblTotal = nullptr;
    TvxStringGrid *grdODetail = nullptr;
};
