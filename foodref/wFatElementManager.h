#pragma once

#include "wCompositionManager.h"

class TFatElementManager;

//! "食物成分表-脂肪酸": the fatty-acid table (TFatElement), module 3.
class TfmFatElementManager : public TfmCompositionManager
{
    Q_OBJECT

public:
    explicit TfmFatElementManager(QWidget *owner = nullptr);
    TFatElementManager *FatElementManager() const;

protected:
    TvxContainerObject *List() const override;
    int Import(const QString &fileName, const TImportProgress &progress) override;
    //! Every row of the food code goes (a code imported twice has two).
    void DeleteFood(const QString &code, int row) override;
};
