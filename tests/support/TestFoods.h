#pragma once

// Food tables for benchmarks and trials: made-up foods, or the USDA Standard Reference abbreviated
// table (public domain), as rows of the shipped nutrient workbook layout.

#include "TestWorkbook.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

//! The columns of the nutrient workbook, in the order of the shipped import layout.
QStringList FoodWorkbookColumns();
//! Made-up foods: every column filled, names of realistic length.
QList<QVariantList> SyntheticFoods(int count);
//! The USDA abbreviated table (ABBREV.txt) in the workbook layout: values per 100 g of edible
//! portion; energy in MJ from kcal; the edible part is 100 % less the refuse. Raises
//! std::runtime_error when the file cannot be read.
QList<QVariantList> UsdaFoods(const QString &abbrevTxt);
//! The foods as the nutrient worksheet: title row, captions, units, one food a row.
TTestSheet FoodSheet(const QList<QVariantList> &foods);
//! Writes the foods as the nutrient workbook (.xlsx).
void WriteFoodWorkbook(const QString &path, const QList<QVariantList> &foods);
