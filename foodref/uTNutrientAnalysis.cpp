#include "uTNutrientAnalysis.h"

#include <cmath>

double RoundTo2(double x)
{
    // The tiny relative nudge puts decimal half-cents (1.005, stored as 1.00499999999999989...)
    // on the side a person computing by hand expects; it is far below any value's precision.
    const double scaled = x / 0.01 + 0.5;
    return std::trunc(scaled + std::copysign(1e-9 * std::max(1.0, std::fabs(scaled)), scaled)) * 0.01;
}

TMeal MealOf(const QString &mealText)
{
    const QString t = mealText.trimmed();
    if (t == QStringLiteral("早餐"))
        return TMeal::Breakfast;
    if (t == QStringLiteral("午餐"))
        return TMeal::Lunch;
    if (t == QStringLiteral("晚餐"))
        return TMeal::Dinner;
    if (t == QStringLiteral("加餐"))
        return TMeal::Snack;
    return TMeal::None;
}

QString MealName(TMeal meal)
{
    switch (meal) {
    case TMeal::Breakfast:
        return QStringLiteral("早餐");
    case TMeal::Lunch:
        return QStringLiteral("午餐");
    case TMeal::Dinner:
        return QStringLiteral("晚餐");
    case TMeal::Snack:
        return QStringLiteral("加餐");
    default:
        return QString();
    }
}

QString TNutrientAnalysis::MealShareColumn(TMeal meal)
{
    switch (meal) {
    case TMeal::Breakfast:
        return QStringLiteral("cZc_encal");
    case TMeal::Lunch:
        return QStringLiteral("cWuc_encal");
    case TMeal::Dinner:
        return QStringLiteral("cWanc_encal");
    case TMeal::Snack:
        return QStringLiteral("cJc_encal");
    default:
        return QString();
    }
}

const QStringList &TNutrientAnalysis::FoodColumns()
{
    static const QStringList columns = {
        QStringLiteral("cWater"), QStringLiteral("cEncal"), QStringLiteral("cEnJ"), QStringLiteral("cPro"),
        QStringLiteral("cFat"), QStringLiteral("cCHO"), QStringLiteral("cDf"), QStringLiteral("cCh"),
        QStringLiteral("cAsh"), QStringLiteral("cVA"), QStringLiteral("cTca"), QStringLiteral("cRe"),
        QStringLiteral("cVB1"), QStringLiteral("cVB2"), QStringLiteral("cNn"), QStringLiteral("cVC"),
        QStringLiteral("cVE"), QStringLiteral("cAVE"), QStringLiteral("cFa"), QStringLiteral("cCa"),
        QStringLiteral("cP"), QStringLiteral("cK"), QStringLiteral("cNa"), QStringLiteral("cMg"),
        QStringLiteral("cFe"), QStringLiteral("cZn"), QStringLiteral("cSe"), QStringLiteral("cCu"),
        QStringLiteral("cMn")};
    return columns;
}

void TNutrientAnalysis::add(const QString &mealText, const QHash<QString, double> &values, double factor,
                            int proteinSource)
{
    const TMeal meal = MealOf(mealText);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        double &sum = m_totals[it.key()];
        sum = RoundTo2(sum + it.value() * factor);
    }
    if (meal != TMeal::None) {
        QHash<QString, double> &m = m_meals[int(meal)];
        for (const QString &c : {QStringLiteral("cEncal"), QStringLiteral("cPro"), QStringLiteral("cFat"), QStringLiteral("cCHO")}) {
            double &sum = m[c];
            sum = RoundTo2(sum + values.value(c) * factor);
        }
    }
    if (proteinSource == 0 || proteinSource == 1) {
        double &sum = m_proteinBySource[proteinSource];
        sum = RoundTo2(sum + values.value(QStringLiteral("cPro")) * factor);
    }
}

void TNutrientAnalysis::AddFood(const QString &mealText, const QHash<QString, double> &per100g, double grams, int proteinSource)
{
    add(mealText, per100g, grams / 100.0, proteinSource);
}

void TNutrientAnalysis::RemoveFood(const QString &mealText, const QHash<QString, double> &per100g, double grams, int proteinSource)
{
    add(mealText, per100g, -grams / 100.0, proteinSource);
}

void TNutrientAnalysis::AddPortions(const QString &mealText, const QHash<QString, double> &perPortion, double portions)
{
    add(mealText, perPortion, portions, -1);
}

void TNutrientAnalysis::Reset()
{
    m_totals.clear();
    m_meals.clear();
    m_proteinBySource.clear();
}

double TNutrientAnalysis::Total(const QString &column) const
{
    return m_totals.value(column);
}

double TNutrientAnalysis::MealValue(TMeal meal, const QString &column) const
{
    return m_meals.value(int(meal)).value(column);
}

double TNutrientAnalysis::EnergyMJ() const
{
    return RoundTo2(Total(QStringLiteral("cEncal")) * 0.004183);
}

std::optional<double> TNutrientAnalysis::share(double part, double whole)
{
    if (whole == 0.0)
        return std::nullopt;
    return RoundTo2(part / whole * 100.0);
}

std::optional<double> TNutrientAnalysis::ProteinEnergyShare() const
{
    return share(Total(QStringLiteral("cPro")) * 4, Total(QStringLiteral("cEncal")));
}

std::optional<double> TNutrientAnalysis::FatEnergyShare() const
{
    return share(Total(QStringLiteral("cFat")) * 9, Total(QStringLiteral("cEncal")));
}

std::optional<double> TNutrientAnalysis::CarbohydrateEnergyShare() const
{
    return share(Total(QStringLiteral("cCHO")) * 4, Total(QStringLiteral("cEncal")));
}

std::optional<double> TNutrientAnalysis::MealEnergyShare(TMeal meal) const
{
    return share(MealValue(meal, QStringLiteral("cEncal")), Total(QStringLiteral("cEncal")));
}

std::optional<double> TNutrientAnalysis::MealShare(TMeal meal, const QString &column) const
{
    return share(MealValue(meal, column), Total(column));
}

double TNutrientAnalysis::ProteinBySource(int source) const
{
    return m_proteinBySource.value(source);
}

std::optional<double> TNutrientAnalysis::ProteinSourceShare(int source) const
{
    return share(ProteinBySource(source), Total(QStringLiteral("cPro")));
}
