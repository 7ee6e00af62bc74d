#pragma once

#include "wBaseForm.h"
#include "wConditionProcess.h"

#include <QPointer>
#include <QVariantList>
#include <memory>

namespace Ui {
class TfmReportQueryCondition;
}
class QScrollArea;

//! The modal dialog "查询条件" in which the report runner asks for a report's query conditions:
//! the condition form in a scroll box, OK and Cancel. OK closes only when every condition can be
//! read (required ones given, numbers numbers); otherwise it says which and stays.
class TfmReportQueryCondition : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmReportQueryCondition(QWidget *owner = nullptr);
    ~TfmReportQueryCondition() override;

    //! The scroll box that hosts the condition form.
    QWidget *CenterCondition() const;
    //! Replaces the condition form by a new one for the stored condition text; raises
    //! EReportError for a condition of an unknown kind.
    TfmConditionProcess *BuildConditionForm(const QString &conditionText);
    TfmConditionProcess *ConditionForm() const { return m_form; }

    void btnOKClick();
    //! Closing without 确定 (取消, Esc, the close button) puts the conditions back as they were
    //! when the dialog opened: a value typed and cancelled filters nothing, not a later print either.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void plCenterConditionResize();

    std::unique_ptr<Ui::TfmReportQueryCondition> ui;
    QPointer<TfmConditionProcess> m_form;
    QVariantList m_entriesWhenShown;
};
