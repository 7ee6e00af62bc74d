/*
 * Hosts one condition form in the dialog and lets its entries be reverted. BuildConditionForm
 * swaps in a fresh form below a zero-margin layout and sizes the dialog to it. showEvent takes a
 * snapshot of the form's entries, and done puts that snapshot back for any result other than
 * Accepted. OK calls accept only after the form's CheckInput has returned.
 */
#include "wReportQueryCondition.h"
#include "ui_wReportQueryCondition.h"

#include "uTMessages.h"
#include "wConditionProcess.h"
#include "wFormEntry.h"

#include <QVBoxLayout>

TfmReportQueryCondition::TfmReportQueryCondition(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmReportQueryCondition>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnOK);
    auto *layout = new QVBoxLayout(ui->plConditionHost);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(ui->btnOK, &QPushButton::clicked, this, Guarded(this, &TfmReportQueryCondition::btnOKClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TfmReportQueryCondition::~TfmReportQueryCondition() = default;

QWidget *TfmReportQueryCondition::CenterCondition() const
{
    return ui->plCenterCondition;
}

TfmConditionProcess *TfmReportQueryCondition::BuildConditionForm(const QString &conditionText)
{
    // Deleting through the QPointer does nothing when no form has been built yet.
    delete m_form.data();
    auto *layout = static_cast<QVBoxLayout *>(ui->plConditionHost->layout());
    // Taking every item also drops the stretch that the previous call added, so stretches never
    // pile up below the new form.
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
    auto *form = new TfmConditionProcess(ui->plConditionHost, conditionText);
    layout->addWidget(form);
    layout->addStretch();
    form->show();
    m_form = form;
    // Called after the new form is in place so the height follows its content. A content height of
    // 300 gives 420; 550 is capped at 600.
    plCenterConditionResize();
    return form;
}

void TfmReportQueryCondition::plCenterConditionResize()
{
    // The dialog grows with its conditions up to a screenful; more scroll.
    if (m_form)
        resize(width(), qMin(600, m_form->ContentHeight() + 120));
}

void TfmReportQueryCondition::btnOKClick()
{
    if (m_form)
        m_form->CheckInput();
    accept();
}

void TfmReportQueryCondition::showEvent(QShowEvent *event)
{
    // The snapshot is an empty list when no form exists.
    m_entriesWhenShown = m_form ? m_form->Entries() : QVariantList();
    TBaseForm::showEvent(event);
}

void TfmReportQueryCondition::done(int result)
{
    // Covers every close that is not Accepted, so a cancelled edit never survives into the next
    // run.
    if (result != QDialog::Accepted && m_form)
        m_form->SetEntries(m_entriesWhenShown);
    TBaseForm::done(result);
}
