#pragma once

#include "wBaseForm.h"

#include <memory>

namespace Ui {
class TfmBaseInfoTree;
}

//! Asks for the caption of a tree node; it cannot be confirmed with a blank name.
class TfmBaseInfoTree : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmBaseInfoTree(QWidget *owner = nullptr);
    ~TfmBaseInfoTree() override;

    //! The name the operator typed, trimmed.
    QString TreeName() const;
    void SetTreeName(const QString &name);

    void btnOkClick();
    void btnCancelClick();

    //! Runs the dialog modally with a default name (ignored when empty); the trimmed name after
    //! OK, empty after Cancel.
    static QString InputTreeNodeName(const QString &defaultName, QWidget *owner = nullptr);

private:
    std::unique_ptr<Ui::TfmBaseInfoTree> ui;
};
