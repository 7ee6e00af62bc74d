#pragma once

#include "wCompositionManager.h"

class TAminoElementManager;

//! "食物成分表-氨基酸": the amino-acid table (TAminoElement), module 2.
class TfmAminoElementManager : public TfmCompositionManager
{
    Q_OBJECT

public:
    explicit TfmAminoElementManager(QWidget *owner = nullptr);
    TAminoElementManager *AminoElementManager() const;

protected:
    TvxContainerObject *List() const override;
    int Import(const QString &fileName, const TImportProgress &progress) override;
    //! Every row of the food code goes (a code imported twice has two).
    void DeleteFood(const QString &code, int row) override;
};
