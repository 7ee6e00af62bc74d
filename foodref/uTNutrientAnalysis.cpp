#include "uTNutrientAnalysis.h"

#include "uTAminoElement.h"
#include "uTFatElement.h"
#include "uTdb_FoodElement.h"

#include <QSet>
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

const QStringList &TNutrientAnalysis::AminoColumns()
{
    static const QStringList columns = {
        QStringLiteral("cIle"), QStringLiteral("cLeu"), QStringLiteral("cLys"), QStringLiteral("cMet"),
        QStringLiteral("cCys"), QStringLiteral("cSAA"), QStringLiteral("cPhe"), QStringLiteral("cTyr"),
        QStringLiteral("cAAA"), QStringLiteral("cThr"), QStringLiteral("cTrp"), QStringLiteral("cVal"),
        QStringLiteral("cArg"), QStringLiteral("cHis"), QStringLiteral("cAla"), QStringLiteral("cAsp"),
        QStringLiteral("cGlu"), QStringLiteral("cGly"), QStringLiteral("cPro1"), QStringLiteral("cSer")};
    return columns;
}

const QStringList &TNutrientAnalysis::FatColumns()
{
    // The table's first number is the food's fat, which the food table gives already.
    static const QStringList columns = [] {
        QStringList c;
        for (const TTdbColumn &col : uTFatElement::Table().Columns())
            if (col.kind == TTdbKind::Float && col.name != QLatin1String("cFat"))
                c << col.name;
        return c;
    }();
    return columns;
}

QHash<QString, double> TNutrientAnalysis::FoodValues(TClientConnection *connection, const QString &foodCode,
                                                     int *proteinSource)
{
    if (!connection) {
        if (proteinSource)
            *proteinSource = -1;
        return {};
    }
    return TFoodValuesReader(connection).Read(foodCode, proteinSource);
}

TFoodValuesReader::TFoodValuesReader(TClientConnection *connection)
    : m_connection(connection), m_food(NewConnectedObject<Tdb_FoodElement>(connection)),
      m_amino(NewConnectedObject<TAminoElement>(connection)), m_fat(NewConnectedObject<TFatElement>(connection))
{
    for (const QString &c : TNutrientAnalysis::FoodColumns())
        m_foodColumns << m_food->Def().IndexOf(c);
    for (const QString &c : TNutrientAnalysis::AminoColumns())
        m_aminoColumns << m_amino->Def().IndexOf(c == QLatin1String("cPro1") ? QStringLiteral("cPro") : c);
    for (const QString &c : TNutrientAnalysis::FatColumns())
        m_fatColumns << m_fat->Def().IndexOf(c);
}

TFoodValuesReader::~TFoodValuesReader() = default;

TFoodValuesReader *TFoodValuesReader::Kept(std::unique_ptr<TFoodValuesReader> &kept, TClientConnection *connection)
{
    if (!connection)
        return nullptr;
    if (!kept || kept->Connection() != connection)
        kept = std::make_unique<TFoodValuesReader>(connection);
    return kept.get();
}

QHash<QString, double> TFoodValuesReader::ReadKept(std::unique_ptr<TFoodValuesReader> &kept, TClientConnection *connection,
                                                   const QString &foodCode, int *proteinSource)
{
    if (TFoodValuesReader *reader = Kept(kept, connection))
        return reader->Read(foodCode, proteinSource);
    return TNutrientAnalysis::FoodValues(connection, foodCode, proteinSource);
}

void TFoodValuesReader::Prefetch(const QStringList &foodCodes)
{
    m_fetched.clear();
    QStringList codes;
    for (const QString &code : foodCodes) {
        if (!code.trimmed().isEmpty() && !codes.contains(code))
            codes << code;
    }
    if (codes.isEmpty())
        return;
    // The list is made as long as the next multiple of 16, its last code repeated, so that the
    // statements stay the same from one call to the next and are prepared once.
    const int marks = int(codes.size() + 15) / 16 * 16;
    if (marks != m_markNames.size()) {
        m_markNames.clear();
        for (int i = 0; i < marks; ++i)
            m_markNames << QStringLiteral(":c%1").arg(i);
        const QString in = m_markNames.join(QLatin1Char(','));
        // Only the columns summed are read: the key, the code and (of foods) the protein source
        // first, then the values in the order of the analysis's columns.
        const auto statement = [&](int table, const TTdbTableDef &def, const QList<int> &positions, bool food) {
            QStringList columns = {def.IdentityColumn(), QStringLiteral("cFoodCode")};
            if (food)
                columns << QStringLiteral("cProSource");
            for (const int position : positions)
                columns << def.ColumnName(position);
            if (!m_fetch[table])
                m_fetch[table] = std::make_unique<TClientDataSet>(m_connection);
            m_fetch[table]->Close();
            m_fetch[table]->SetCommandText(QStringLiteral("SELECT %1 FROM %2 WHERE cFoodCode IN (%3)")
                                               .arg(columns.join(QLatin1Char(',')), def.Table(), in));
        };
        statement(0, m_food->Def(), m_foodColumns, true);
        statement(1, m_amino->Def(), m_aminoColumns, false);
        statement(2, m_fat->Def(), m_fatColumns, false);
    }
    QHash<QString, TFetched> fetched;
    for (const QString &code : codes)
        fetched.insert(code.toUpper(), TFetched());
    const auto readTable = [&](int table, const QStringList &columns, bool food) {
        TClientDataSet &ds = *m_fetch[table];
        for (int i = 0; i < marks; ++i)
            ds.SetParam(m_markNames[i], codes[qMin(i, int(codes.size()) - 1)]);
        ds.Open();
        // Of a code imported twice the first row (lowest key) counts, as in a look-up of one
        // food; the rows come in no particular order.
        QHash<QString, std::pair<qint64, int>> first; // code -> key and row
        for (int r = 0; r < ds.RecordCount(); ++r) {
            const QString code = ds.Value(r, 1).toString().toUpper();
            if (!fetched.contains(code))
                continue;
            const qint64 key = TField(&ds, 0, r).AsLargeInt();
            auto it = first.find(code);
            if (it == first.end())
                first.insert(code, {key, r});
            else if (key < it->first)
                *it = {key, r};
        }
        const int offset = food ? 3 : 2;
        for (auto it = first.cbegin(); it != first.cend(); ++it) {
            TFetched &f = fetched[it.key()];
            const int r = it->second;
            f.values.reserve(f.values.size() + columns.size());
            for (int i = 0; i < columns.size(); ++i)
                f.values.insert(columns[i], TField(&ds, offset + i, r).AsFloat());
            if (food)
                f.proteinSource = TField(&ds, 2, r).AsInteger();
        }
        ds.Close();
    };
    readTable(0, TNutrientAnalysis::FoodColumns(), true);
    readTable(1, TNutrientAnalysis::AminoColumns(), false);
    readTable(2, TNutrientAnalysis::FatColumns(), false);
    m_fetched.insert(fetched);
}

QHash<QString, double> TFoodValuesReader::Read(const QString &foodCode, int *proteinSource)
{
    QHash<QString, double> values;
    if (proteinSource)
        *proteinSource = -1;
    if (!m_connection || foodCode.trimmed().isEmpty())
        return values;
    if (const auto fetched = m_fetched.constFind(foodCode.toUpper()); fetched != m_fetched.cend()) {
        values = fetched->values;
        if (proteinSource)
            *proteinSource = fetched->proteinSource;
        m_fetched.erase(fetched);
        return values;
    }
    m_food->Clear();
    m_food->SetFoodCode(foodCode);
    m_food->LoadByFoodCode();
    if (m_food->Stored()) {
        values.reserve(m_foodColumns.size() + m_aminoColumns.size() + m_fatColumns.size());
        const QStringList &columns = TNutrientAnalysis::FoodColumns();
        for (int i = 0; i < columns.size(); ++i)
            values.insert(columns[i], m_food->AsFloat(m_foodColumns[i]));
        if (proteinSource)
            *proteinSource = m_food->cProSource();
    }
    // The amino-acid and fatty-acid tables are keyed by the food code.
    const auto readKeyed = [&](auto &record, const QStringList &columns, const QList<int> &positions) {
        record.Clear();
        record.SetFoodCode(foodCode);
        record.Load();
        if (record.Stored()) {
            for (int i = 0; i < columns.size(); ++i)
                values.insert(columns[i], record.AsFloat(positions[i]));
        }
    };
    readKeyed(*m_amino, TNutrientAnalysis::AminoColumns(), m_aminoColumns);
    readKeyed(*m_fat, TNutrientAnalysis::FatColumns(), m_fatColumns);
    return values;
}

void TNutrientAnalysis::add(const QString &mealText, const QHash<QString, double> &values, double factor,
                            int proteinSource)
{
    const TMeal meal = MealOf(mealText);
    m_storedShares.clear();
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
    m_storedShares.clear();
}

void TNutrientAnalysis::SetTotal(const QString &column, double value)
{
    m_totals[column] = value;
}

void TNutrientAnalysis::SetStoredShare(const QString &column, double value)
{
    m_storedShares[column] = value;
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
    if (auto it = m_storedShares.constFind(QStringLiteral("cPCp")); it != m_storedShares.constEnd())
        return *it;
    return share(Total(QStringLiteral("cPro")) * 4, Total(QStringLiteral("cEncal")));
}

std::optional<double> TNutrientAnalysis::FatEnergyShare() const
{
    if (auto it = m_storedShares.constFind(QStringLiteral("cPCf")); it != m_storedShares.constEnd())
        return *it;
    return share(Total(QStringLiteral("cFat")) * 9, Total(QStringLiteral("cEncal")));
}

std::optional<double> TNutrientAnalysis::CarbohydrateEnergyShare() const
{
    if (auto it = m_storedShares.constFind(QStringLiteral("cPCc")); it != m_storedShares.constEnd())
        return *it;
    return share(Total(QStringLiteral("cCHO")) * 4, Total(QStringLiteral("cEncal")));
}

std::optional<double> TNutrientAnalysis::MealEnergyShare(TMeal meal) const
{
    if (auto it = m_storedShares.constFind(MealShareColumn(meal)); it != m_storedShares.constEnd())
        return *it;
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
