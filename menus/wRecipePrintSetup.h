#pragma once

#include "wBaseForm.h"

#include <memory>

namespace Ui {
class TfmRecipePrintSetup;
}

//! "设置打印加工份数": asks for how many servings a recipe is printed; shows the recipe's own.
class TfmRecipePrintSetup : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmRecipePrintSetup(QWidget *owner = nullptr);
    ~TfmRecipePrintSetup() override;

    //! Both edits show the recipe's servings.
    void SetPortions(double portions);
    //! The servings to print on OK, -1 otherwise.
    double PrintPortions() const;

private:
    std::unique_ptr<Ui::TfmRecipePrintSetup> ui;
};
