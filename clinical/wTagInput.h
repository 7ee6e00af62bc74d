#pragma once

#include "wBaseForm.h"

#include <QStringList>
#include <memory>

namespace Ui {
class TfmTagInput;
}

//! The dialog behind a tag box's add button: the operator composes tag names by clicking names
//! of the tag list; the result is the chosen names joined by ",".
class TfmTagInput : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmTagInput(QWidget *owner = nullptr);
    ~TfmTagInput() override;

    //! The composed text (what the window service returns on OK).
    QString TagText() const;
    //! Reads the tag list's names (once per showing).
    void LoadNames();
    QStringList Names() const { return m_names; }
    //! A click on a listed name: it is added unless the text already contains it.
    void lstTagClick(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TfmTagInput> ui;
    QStringList m_names;
    bool m_loaded = false;
};
