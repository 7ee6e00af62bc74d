#pragma once

#include "uTFatElement.h"
#include "wCompositionManager.h"

//! "食物成分表-脂肪酸": the fatty-acid table (TFatElement), module 3.
class TfmFatElementManager : public TfmCompositionFamilyManager<TFatElementManager>
{
    Q_OBJECT

public:
    explicit TfmFatElementManager(QWidget *owner = nullptr);
};
