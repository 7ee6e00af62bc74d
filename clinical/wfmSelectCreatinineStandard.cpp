/*
 * Lets the operator pick one row of the creatinine excretion table for one sex and hands back that
 * row's excretion. InitForm fills the list from CreatinineStandard::Rows for m_male. Switching the
 * tab at the bottom flips m_male and refills the list, which drops any selection. OK and a
 * double-click both go through btnOKClick, which closes the dialog only when a row is selected;
 * Execute then reads the value through SelectedExcretion.
 */
#include "wfmSelectCreatinineStandard.h"

#include "uTCreatinineStandard.h"
#include "uTMessages.h"
#include "wFormEntry.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

TfmSelectCreatinineStandard::TfmSelectCreatinineStandard(QWidget *owner, bool male) : TBaseForm(owner), m_male(male)
{
    setObjectName(QStringLiteral("fmSelectCreatinineStandard"));
    setWindowTitle(QStringLiteral("成年人肌酐排出量（mg/24h）"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(360, 480);
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    lvData = new QTreeWidget;
    lvData->setObjectName(QStringLiteral("lvData"));
    lvData->setRootIsDecorated(false);
    lvData->setAlternatingRowColors(true);
    lvData->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvData->setSelectionMode(QAbstractItemView::SingleSelection);
    lvData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvData->setHeaderLabels({QStringLiteral("身高(cm)"), QStringLiteral("肌酐排出量(mg/24h)")});
    lvData->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    lvData->setColumnWidth(0, 100);
    lvData->setColumnWidth(1, 200);
    // A sheet that draws the items draws the chosen one too: without its own rule the chosen row
    // lost its highlight and kept the highlight's white text, white on white.
    lvData->setStyleSheet(QStringLiteral("QTreeWidget::item { border-bottom:1px solid #e0e0e0; }"
                                         "QTreeWidget::item:selected { background: palette(highlight); "
                                         "color: palette(highlighted-text); }"));
    outer->addWidget(lvData, 1);
    pgGender = new QTabBar;
    pgGender->setObjectName(QStringLiteral("pgGender"));
    pgGender->setShape(QTabBar::RoundedSouth);
    pgGender->addTab(QStringLiteral("男性"));
    pgGender->addTab(QStringLiteral("女性"));
    outer->addWidget(pgGender);
    outer->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *btnOK = new QPushButton(QStringLiteral("确定"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    MarkEnterStep(btnOK);
    auto *btnCancel = new QPushButton(QStringLiteral("取消"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TfmSelectCreatinineStandard::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click goes through the same check as OK, so it closes the dialog only when a row is
    // selected.
    connect(lvData, &QTreeWidget::itemDoubleClicked, this, Guarded(this, &TfmSelectCreatinineStandard::btnOKClick));

    FormCreate();
    // Connected after FormCreate, so building the tabs and the first fill run without triggering
    // pgGenderChange.
    connect(pgGender, &QTabBar::currentChanged, this, Guarded(this, &TfmSelectCreatinineStandard::pgGenderChange));
}

double TfmSelectCreatinineStandard::Execute(QWidget *owner, bool male)
{
    TfmSelectCreatinineStandard form(owner, male);
    // -1 stands for no choice. SelectedExcretion also gives -1 when no row is selected, which
    // btnOKClick rules out before accepting.
    return form.exec() == QDialog::Accepted ? form.SelectedExcretion() : -1;
}

void TfmSelectCreatinineStandard::FormCreate()
{
    TBaseForm::FormCreate();
    InitForm();
}

void TfmSelectCreatinineStandard::InitForm()
{
    // Sorting is switched off while the rows go in, and column 0 is sorted ascending once
    // afterwards. clear also drops the current item, so after a tab switch no row is selected.
    lvData->setSortingEnabled(false);
    lvData->clear();
    for (const CreatinineStandard::TRow &row : CreatinineStandard::Rows(m_male)) {
        auto *item = new QTreeWidgetItem(lvData, {row.height, row.excretion});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    lvData->setSortingEnabled(true);
    lvData->sortByColumn(0, Qt::AscendingOrder);
    // The blocker keeps this setCurrentIndex from firing pgGenderChange, which would call InitForm
    // again.
    const QSignalBlocker block(pgGender);
    pgGender->setCurrentIndex(m_male ? 0 : 1);
}

double TfmSelectCreatinineStandard::SelectedExcretion() const
{
    const QTreeWidgetItem *item = lvData->currentItem();
    // A current item that is not selected does not count: a value is returned only for a row that
    // is still highlighted.
    return item && item->isSelected() ? CreatinineStandard::ExcretionValue(item->text(1)) : -1;
}

void TfmSelectCreatinineStandard::btnOKClick()
{
    const QTreeWidgetItem *item = lvData->currentItem();
    if (item && item->isSelected()) {
        accept();
        return;
    }
    // Without a selected row the dialog stays open after the message.
    Messages().Show(TMessageSink::Kind::Information, QStringLiteral("提示"), QStringLiteral("请选择标准值"));
}

void TfmSelectCreatinineStandard::pgGenderChange(int tab)
{
    // Tab 0 is the male table and tab 1 the female one, in the order the tabs were added.
    m_male = tab == 0;
    InitForm();
}
