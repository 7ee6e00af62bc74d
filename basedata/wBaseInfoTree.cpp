/*
 * A modal prompt for a tree node's caption. InputTreeNodeName builds the dialog on the stack,
 * presets the given name, runs it and returns the trimmed text only after OK. btnOkClick refuses a
 * blank or whitespace-only name, so an accepted dialog always yields a non-empty name.
 */
#include "wBaseInfoTree.h"

#include "ui_wBaseInfoTree.h"
#include "uTMessages.h"
#include "wFormEntry.h"

TfmBaseInfoTree::TfmBaseInfoTree(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmBaseInfoTree>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnOK);
    // The dialog keeps the size its layout gave it.
    setFixedSize(size());
    connect(ui->btnOK, &QPushButton::clicked, this, Guarded(this, &TfmBaseInfoTree::btnOkClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, Guarded(this, &TfmBaseInfoTree::btnCancelClick));
    FormCreate();
}

TfmBaseInfoTree::~TfmBaseInfoTree() = default;

QString TfmBaseInfoTree::TreeName() const
{
    return ui->edtTreeName->text().trimmed();
}

void TfmBaseInfoTree::SetTreeName(const QString &name)
{
    ui->edtTreeName->setText(name);
    // The preset name is selected so that typing replaces it.
    ui->edtTreeName->selectAll();
}

void TfmBaseInfoTree::btnOkClick()
{
    if (TreeName().isEmpty()) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("请输入节点名称。"));
        ui->edtTreeName->setFocus();
        return;
    }
    accept();
}

void TfmBaseInfoTree::btnCancelClick()
{
    reject();
}

QString TfmBaseInfoTree::InputTreeNodeName(const QString &defaultName, QWidget *owner)
{
    TfmBaseInfoTree dialog(owner);
    if (!defaultName.isEmpty())
        dialog.SetTreeName(defaultName);
    // TreeName is read while the dialog still exists, before it goes out of scope.
    return dialog.exec() == QDialog::Accepted ? dialog.TreeName() : QString();
}
