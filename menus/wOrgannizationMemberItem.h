#pragma once

#include "wExchange.h"

#include <memory>

class QComboBox;
class QPushButton;
class QSpinBox;
class TDRIsManager;
class TOrganzitionMember;

//! "团体成员": one member group: sex, age, the activity level (only those the DRIs band of that
//! sex and age knows) and the head count.
class TfmOrgannizationMemberItem : public TDetailLineForm
{
    Q_OBJECT

public:
    //! The member is the list form's working member (not owned); row -1 is a new group.
    TfmOrgannizationMemberItem(QWidget *owner, TDataObjectRoot *member, TEditorCallback callback, int rowIndex);
    ~TfmOrgannizationMemberItem() override;

    void InitForm() override;
    void FillControls() override;
    void ReadControls() override;
    //! The first rule the controls break, empty when they are valid.
    QString Validate() const override;

    //! The activity levels of the DRIs band of the chosen sex and age; the box is disabled when
    //! the band has none.
    void edtAgeChange();

protected:
    TDataObjectRoot *Line() const override;
    //! A missing activity level takes the focus to its box.
    void SaveRefused(const QString &problem) override;

private:
    TOrganzitionMember *m_member = nullptr;
    std::unique_ptr<TDRIsManager> m_dris;
    QComboBox *cbbSex = nullptr;
    QSpinBox *edtAge = nullptr;
    QComboBox *cbbPAL = nullptr;
    QSpinBox *edtNum = nullptr;
};
