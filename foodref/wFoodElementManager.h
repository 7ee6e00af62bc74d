#pragma once

#include "wCompositionManager.h"

class TFoodElementManager;

//! "食物成分表-营养素": the nutrient table (TFoodElement), module 1.
class TfmFoodElementManager : public TfmCompositionManager
{
    Q_OBJECT

public:
    explicit TfmFoodElementManager(QWidget *owner = nullptr);
    TFoodElementManager *FoodElementManager() const;

protected:
    TvxContainerObject *List() const override;
    int Import(const QString &fileName, const TImportProgress &progress) override;
    //! A row is deleted by its key (the hidden ID column).
    bool Deletable(int row) const override;
    void DeleteFood(const QString &code, int row) override;
};
