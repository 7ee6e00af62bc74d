#pragma once

#include "wBaseForm.h"

#include <memory>

namespace Ui {
class TfmSelectKnowledge;
}
class QTreeWidgetItem;
class TKnowledge;
class TTreeUtils;

//! The article picker: the knowledge tree on the left, the clicked article (title, body,
//! attachment) on the right. It fills the caller's article object; the caller keeps nothing
//! unless the picker ends with OK.
class TfmSelectKnowledge : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmSelectKnowledge(QWidget *owner = nullptr);
    ~TfmSelectKnowledge() override;

    //! The caller's article object the picker loads the chosen article into (not owned).
    void SetKnowledge(TKnowledge *knowledge) { m_knowledge = knowledge; }
    TKnowledge *Knowledge() const { return m_knowledge; }
    //! Loads the tree (also when the picker is shown); a failure is reported.
    void LoadTree();
    TTreeUtils *TreeUtils() const { return m_tree.get(); }

    void InitForm() override;
    void FillControls() override;

    void tvBaseInfoClick(QTreeWidgetItem *node);
    void tvBaseInfoDblClick(QTreeWidgetItem *node);
    //! "请选择营养知识。" without an article; otherwise the picker ends with OK.
    void btnOKClick();
    void btnCancelClick();
    void lblFileClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    std::unique_ptr<Ui::TfmSelectKnowledge> ui;
    TKnowledge *m_knowledge = nullptr;
    std::unique_ptr<TTreeUtils> m_tree;
    bool m_loaded = false;
};
