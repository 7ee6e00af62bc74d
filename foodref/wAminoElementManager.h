#pragma once

#include "uTAminoElement.h"
#include "wCompositionManager.h"

//! "食物成分表-氨基酸": the amino-acid table (TAminoElement), module 2.
class TfmAminoElementManager : public TfmCompositionFamilyManager<TAminoElementManager>
{
    Q_OBJECT

public:
    explicit TfmAminoElementManager(QWidget *owner = nullptr);
};
