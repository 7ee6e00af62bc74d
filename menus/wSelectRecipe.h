#pragma once

#include "wBaseForm.h"

#include <memory>

namespace Ui {
class TfmSelectRecipe;
}
class TRecipe;
class TRecipeManager;
class TClientDataSet;

//! "选择标准食谱": the modal picker of one standard recipe for the menu editor's lines. The code
//! edit filters by prefix, the name edit by substring. OK gives the caller's recipe the chosen
//! row's code, name and key; Cancel leaves it untouched.
class TfmSelectRecipe : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmSelectRecipe(QWidget *owner = nullptr);
    ~TfmSelectRecipe() override;

    void InitForm() override;
    void SetRecipe(TRecipe *recipe) { m_recipe = recipe; }
    //! Reads every recipe once; a failure says "查询标准食谱出错" and leaves the grid empty.
    void LoadRecipes();
    //! The rule of the two edits (letter case ignored): the code begins with code, the name
    //! contains name; an empty edit does not restrict.
    static bool Accepts(const QString &code, const QString &name, const QString &rowCode, const QString &rowName);
    void edtCodeChange();
    void btnOKClick();

private:
    std::unique_ptr<Ui::TfmSelectRecipe> ui;
    std::unique_ptr<TRecipeManager> m_manager;
    TClientDataSet *m_rows = nullptr;
    TRecipe *m_recipe = nullptr;
};
