/*
 * Sums the nutrient values of menu, recall and recipe lines and reads each food's per-100 g values
 * from the food, amino-acid and fatty-acid tables. Every column name maps to a fixed position in
 * TNutrientValues (food columns, then amino acids, then fatty acids), and IndexOf turns names into
 * those positions. TFoodValuesReader builds one UNION ALL statement per reader, keeps the
 * lowest-key row of each table per code, and hands out each fetched food once. All of
 * TNutrientAnalysis's additions go through add, which scales, rounds each sum to two decimals and
 * drops stored shares so they are computed again.
 */
#include "uTNutrientAnalysis.h"

#include "uTAminoElement.h"
#include "uTFatElement.h"
#include "uTDataService.h"
#include "uTdb_FoodElement.h"

#include <cmath>
#include <limits>
#include <string_view>

// Example: 1.005 / 0.01 is a hair under 100.5, so scaled is a hair under 101.0; the nudge of about
// 1e-7 lifts it past 101, trunc gives 101, and the result is 1.01.
double RoundTo2(double x)
{
    // The tiny relative nudge puts decimal half-cents (1.005, stored as 1.00499999999999989...)
    // on the side a person computing by hand expects; it is far below any value's precision.
    const double scaled = x / 0.01 + 0.5;
    return std::trunc(scaled + std::copysign(1e-9 * std::max(1.0, std::fabs(scaled)), scaled)) * 0.01;
}

// Only an exact match after trimming picks a meal; any other text gives None, which add still
// counts in the day's totals but in no meal.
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

// The inverse of MealOf; None has no name and gives an empty string.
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

// The names under which SetStoredShare keeps a meal's saved energy share; MealEnergyShare looks
// its meal up under this name.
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

namespace {

// The food table's columns and the amino acids' as the analysis keys them, in the order of
// TNutrientValues.
constexpr std::u16string_view kFoodNames[] = {
    u"cWater", u"cEncal", u"cEnJ", u"cPro", u"cFat", u"cCHO", u"cDf", u"cCh", u"cAsh", u"cVA",
    u"cTca", u"cRe", u"cVB1", u"cVB2", u"cNn", u"cVC", u"cVE", u"cAVE", u"cFa", u"cCa",
    u"cP", u"cK", u"cNa", u"cMg", u"cFe", u"cZn", u"cSe", u"cCu", u"cMn"};
// Proline is keyed "cPro1" here because "cPro" is already the food table's protein; fetch swaps it
// back to the amino-acid table's own column name.
constexpr std::u16string_view kAminoNames[] = {
    u"cIle", u"cLeu", u"cLys", u"cMet", u"cCys", u"cSAA", u"cPhe", u"cTyr", u"cAAA", u"cThr",
    u"cTrp", u"cVal", u"cArg", u"cHis", u"cAla", u"cAsp", u"cGlu", u"cGly", u"cPro1", u"cSer"};
// These asserts tie the name arrays to the counts and to the four positions the meal sums read, so
// that a reordered array fails to compile.
static_assert(std::size(kFoodNames) == TNutrientValues::kFoodCount);
static_assert(std::size(kAminoNames) == TNutrientValues::kAminoCount);
static_assert(kFoodNames[TNutrientValues::kEncal] == u"cEncal" && kFoodNames[TNutrientValues::kPro] == u"cPro"
              && kFoodNames[TNutrientValues::kFat] == u"cFat" && kFoodNames[TNutrientValues::kCHO] == u"cCHO");
// The fatty-acid table's numbers but its first (the fat).
#define KVS_COUNT_FLOAT(col, kind, setter, access) +(TTdbKind::kind == TTdbKind::Float ? 1 : 0)
// Each Float column of the fatty-acid table adds 1 through the macro, and the 1 taken off is its
// cFat; the sum must equal kFatCount, the count that FatColumns builds at run time.
static_assert(0 KVS_TDB_FATELEMENT(KVS_COUNT_FLOAT) - 1 == TNutrientValues::kFatCount);
#undef KVS_COUNT_FLOAT

// Turns the UTF-16 name views into QStrings in the order of the array.
template <size_t N>
QStringList names(const std::u16string_view (&list)[N])
{
    QStringList c;
    c.reserve(qsizetype(N));
    for (const std::u16string_view name : list)
        c << QString::fromUtf16(name.data(), qsizetype(name.size()));
    return c;
}

//! The meal sums: energy, protein, fat, carbohydrate.
constexpr int kMealColumns[] = {TNutrientValues::kEncal, TNutrientValues::kPro, TNutrientValues::kFat, TNutrientValues::kCHO};

// Maps a column to its slot in a meal's four sums. Example: "cFat" has IndexOf 4, which is
// kMealColumns[2], so the slot is 2; any other column, or an unknown one, gives -1.
int mealColumn(const QString &column)
{
    const int index = TNutrientValues::IndexOf(column);
    for (int k = 0; k < 4; ++k)
        if (kMealColumns[k] == index)
            return k;
    return -1;
}

} // namespace

// Built on first use and shared after that; the order of this list is also the order of the food
// part's numbers in fetch.
const QStringList &TNutrientAnalysis::FoodColumns()
{
    static const QStringList columns = names(kFoodNames);
    return columns;
}

const QStringList &TNutrientAnalysis::AminoColumns()
{
    static const QStringList columns = names(kAminoNames);
    return columns;
}

// The table's column order gives these positions, and fetch selects the same list, so each number
// lands at its own position.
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

// ---------------------------------------------------------------- TNutrientValues

const QStringList &TNutrientValues::Columns()
{
    // Positions follow this concatenation: food 0 to 28, amino 29 to 48, fat 49 to 89. Example:
    // "cPro1" is 19th in kAminoNames, so its position is 29 + 18 = 47.
    static const QStringList columns = TNutrientAnalysis::FoodColumns() + TNutrientAnalysis::AminoColumns()
                                       + TNutrientAnalysis::FatColumns();
    return columns;
}

int TNutrientValues::IndexOf(const QString &column)
{
    // The lookup is built once from Columns(); it needs Columns() to hold kCount names, which the
    // static_asserts above guarantee.
    static const QHash<QString, int> positions = [] {
        QHash<QString, int> p;
        for (int i = 0; i < kCount; ++i)
            p.insert(Columns()[i], i);
        return p;
    }();
    return positions.value(column, -1);
}

// Keys outside Columns() are ignored. A key present with value 0 is still marked present, which
// differs from an absent column when added.
TNutrientValues::TNutrientValues(const QHash<QString, double> &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (const int index = IndexOf(it.key()); index >= 0)
            Set(index, it.value());
}

// Only present values are emitted, so absent columns stay absent when the hash is turned back into
// values.
QHash<QString, double> TNutrientValues::ToHash() const
{
    QHash<QString, double> values;
    for (int i = 0; i < kCount; ++i)
        if (Has(i))
            values.insert(Columns()[i], Value(i));
    return values;
}

// ---------------------------------------------------------------- TFoodValuesReader

QHash<QString, double> TNutrientAnalysis::FoodValues(TClientConnection *connection, const QString &foodCode,
                                                     int *proteinSource)
{
    // Without a connection nothing is read and the protein source is -1; otherwise a reader is
    // made just for this one read, so its statement is not reused.
    if (!connection) {
        if (proteinSource)
            *proteinSource = -1;
        return {};
    }
    return TFoodValuesReader(connection).Read(foodCode, proteinSource);
}

namespace {

//! A composition table's part of a food's values: its numbers go to the values from a position on.
struct TTablePart
{
    int count;
    int position;
};
constexpr TTablePart kParts[] = {{TNutrientValues::kFoodCount, 0},
                                 {TNutrientValues::kAminoCount, TNutrientValues::kFoodCount},
                                 {TNutrientValues::kFatCount, TNutrientValues::kFoodCount + TNutrientValues::kAminoCount}};
//! The fields of the reader's rows: the part, the row's key and code, the food's protein source,
//! then the numbers, as many as the widest part has.
constexpr int kPartField = 0, kKeyField = 1, kCodeField = 2, kProSourceField = 3, kFirstNumberField = 4;
constexpr int kWidestPart = TNutrientValues::kFatCount;
static_assert(kWidestPart >= TNutrientValues::kFoodCount && kWidestPart >= TNutrientValues::kAminoCount);

} // namespace

TFoodValuesReader::TFoodValuesReader(TClientConnection *connection) : m_connection(connection) {}

TFoodValuesReader::~TFoodValuesReader() = default;

// A reader made for another connection is replaced, and with it any foods it had prefetched.
TFoodValuesReader *TFoodValuesReader::Kept(std::unique_ptr<TFoodValuesReader> &kept, TClientConnection *connection)
{
    if (!connection)
        return nullptr;
    if (!kept || kept->Connection() != connection)
        kept = std::make_unique<TFoodValuesReader>(connection);
    return kept.get();
}

TNutrientValues TFoodValuesReader::ReadKept(std::unique_ptr<TFoodValuesReader> &kept, TClientConnection *connection,
                                            const QString &foodCode, int *proteinSource)
{
    if (TFoodValuesReader *reader = Kept(kept, connection))
        return reader->Values(foodCode, proteinSource);
    if (proteinSource)
        *proteinSource = -1;
    return {};
}

// Earlier fetched entries are dropped first, so a read after this finds only these foods or
// fetches again. Codes are kept as given (not trimmed); blank and repeated codes are skipped.
void TFoodValuesReader::Prefetch(const QStringList &foodCodes)
{
    m_fetched.clear();
    QStringList codes;
    for (const QString &code : foodCodes) {
        if (!code.trimmed().isEmpty() && !codes.contains(code))
            codes << code;
    }
    if (!codes.isEmpty())
        fetch(codes);
}

void TFoodValuesReader::fetch(const QStringList &codes)
{
    // The statement is built once per reader; later fetches only bind a new :codes list.
    if (!m_statement) {
        // The rows of the three composition tables with the codes, one after the other, each
        // with its part and key: of a code imported twice the lowest key counts. The table's
        // own restriction by the list is what PostgreSQL looks up in the index.
        const TSqlDialect &d = m_connection->Dialect();
        const QString codesMark = QStringLiteral(":codes");
        const QString noNumber = QStringLiteral("CAST(NULL AS %1)").arg(d.FloatType());
        QStringList selects;
        // Each SELECT is padded with typed NULLs up to kWidestPart numbers, because UNION ALL
        // needs the same columns in every branch. Example: the food part has 29 numbers plus 12
        // NULLs, 41 in all.
        const auto select = [&](int part, const TTdbTableDef &def, const QString &proteinSource, QStringList numbers) {
            while (numbers.size() < kWidestPart)
                numbers << noNumber;
            selects << QStringLiteral("SELECT %1, %2, cFoodCode, %3, %4 FROM %5 WHERE %6")
                           .arg(QString::number(part), def.IdentityColumn(), proteinSource, numbers.join(QLatin1Char(',')),
                                def.Table(), d.InTextList(QStringLiteral("cFoodCode"), codesMark));
        };
        QStringList amino = TNutrientAnalysis::AminoColumns();
        // The amino-acid table names proline "cPro"; the swap keeps position 18, so the number
        // still lands at position 47.
        amino.replace(amino.indexOf(QStringLiteral("cPro1")), QStringLiteral("cPro"));
        // A typed NULL keeps the protein-source column's type the same in the amino-acid and
        // fatty-acid branches.
        const QString noSource = QStringLiteral("CAST(NULL AS INTEGER)");
        select(0, uTdb_FoodElement::Table(), QStringLiteral("cProSource"), TNutrientAnalysis::FoodColumns());
        select(1, uTAminoElement::Table(), noSource, amino);
        select(2, uTFatElement::Table(), noSource, TNutrientAnalysis::FatColumns());
        m_statement = std::make_unique<TClientDataSet>(m_connection);
        m_statement->SetCommandText(selects.join(QStringLiteral(" UNION ALL ")));
    }
    TClientDataSet &ds = *m_statement;
    ds.SetParam(QStringLiteral("codes"), codes);
    ds.Open();
    QHash<QString, TFetched> fetched;
    fetched.reserve(codes.size());
    // Every code that was asked for gets an entry, even one without rows, so Values finds it after
    // the fetch and returns empty values with source -1 instead of fetching again.
    for (const QString &code : codes)
        fetched.insert(code, TFetched());
    // The key each part's values came from, by code.
    QHash<QString, std::array<qint64, 3>> keys;
    for (int r = 0; r < ds.RecordCount(); ++r) {
        const int part = TField(&ds, kPartField, r).AsInteger();
        const QString code = ds.Value(r, kCodeField).toString();
        const auto it = fetched.find(code);
        // Rows of an unknown part, or of a code that was not asked for, are skipped.
        if (part < 0 || part > 2 || it == fetched.end())
            continue;
        auto key = keys.find(code);
        if (key == keys.end()) {
            constexpr qint64 none = std::numeric_limits<qint64>::max();
            key = keys.insert(code, {none, none, none});
        }
        const qint64 rowKey = TField(&ds, kKeyField, r).AsLargeInt();
        // Of a code imported twice, only a row with a lower key replaces the values. Example: keys
        // 7, then 3, then 5: 7 is stored, 3 replaces it, 5 is skipped.
        if (rowKey >= (*key)[size_t(part)])
            continue;
        (*key)[size_t(part)] = rowKey;
        const TTablePart &p = kParts[part];
        // Only the part's own count of numbers is read, so the padding NULLs are never read.
        for (int i = 0; i < p.count; ++i)
            it->values.Set(p.position + i, TField(&ds, kFirstNumberField + i, r).AsFloat());
        // Only the food table carries cProSource; the other parts leave it as the food row set it.
        if (part == 0)
            it->proteinSource = TField(&ds, kProSourceField, r).AsInteger();
    }
    ds.Close();
    // Merges into entries left by Prefetch; a code fetched again overwrites its entry.
    m_fetched.insert(fetched);
}

// A food not prefetched is fetched alone. The entry is removed once read, so a second read of the
// same code queries again.
TNutrientValues TFoodValuesReader::Values(const QString &foodCode, int *proteinSource)
{
    if (proteinSource)
        *proteinSource = -1;
    if (!m_connection || foodCode.trimmed().isEmpty())
        return {};
    auto fetched = m_fetched.constFind(foodCode);
    if (fetched == m_fetched.cend()) {
        fetch({foodCode});
        fetched = m_fetched.constFind(foodCode);
    }
    // Copied before the erase, which invalidates the iterator.
    const TFetched f = *fetched;
    m_fetched.erase(fetched);
    if (proteinSource)
        *proteinSource = f.proteinSource;
    return f.values;
}

QHash<QString, double> TFoodValuesReader::Read(const QString &foodCode, int *proteinSource)
{
    return Values(foodCode, proteinSource).ToHash();
}

// ---------------------------------------------------------------- TNutrientAnalysis

void TNutrientAnalysis::add(const QString &mealText, const TNutrientValues &values, double factor, int proteinSource)
{
    // Any new line makes stored shares stale, so they are dropped and the shares are computed from
    // the sums again.
    const TMeal meal = MealOf(mealText);
    m_storedShares.clear();
    for (int i = 0; i < TNutrientValues::kCount; ++i) {
        // Only present columns change the totals; the meal and protein-source sums below use
        // Value, which reads 0 for an absent column.
        if (values.Has(i)) {
            double &sum = m_totals[size_t(i)];
            sum = RoundTo2(sum + values.Value(i) * factor);
        }
    }
    if (meal != TMeal::None) {
        std::array<double, 4> &m = m_meals[size_t(meal)];
        for (int k = 0; k < 4; ++k)
            m[size_t(k)] = RoundTo2(m[size_t(k)] + values.Value(kMealColumns[k]) * factor);
    }
    // Lines with source -1 (unknown foods, recipe portions) add to the day's protein but to
    // neither source, so the two source sums can fall short of the total.
    if (proteinSource == 0 || proteinSource == 1) {
        double &sum = m_proteinBySource[size_t(proteinSource)];
        sum = RoundTo2(sum + values.Value(TNutrientValues::kPro) * factor);
    }
}

void TNutrientAnalysis::AddFood(const QString &mealText, const TNutrientValues &per100g, double grams, int proteinSource)
{
    // Values are per 100 g. Example: 150 g of a food with cPro 12.3 adds 12.3 x 1.5 = 18.45 g.
    add(mealText, per100g, grams / 100.0, proteinSource);
}

void TNutrientAnalysis::AddFood(const QString &mealText, const QHash<QString, double> &per100g, double grams, int proteinSource)
{
    AddFood(mealText, TNutrientValues(per100g), grams, proteinSource);
}

void TNutrientAnalysis::RemoveFood(const QString &mealText, const TNutrientValues &per100g, double grams, int proteinSource)
{
    // The same path with a negative factor, rounded at each step just as the addition was.
    add(mealText, per100g, -grams / 100.0, proteinSource);
}

void TNutrientAnalysis::RemoveFood(const QString &mealText, const QHash<QString, double> &per100g, double grams, int proteinSource)
{
    RemoveFood(mealText, TNutrientValues(per100g), grams, proteinSource);
}

void TNutrientAnalysis::AddPortions(const QString &mealText, const TNutrientValues &perPortion, double portions)
{
    // Portions carry no protein source, so -1 keeps them out of the source split.
    add(mealText, perPortion, portions, -1);
}

void TNutrientAnalysis::AddPortions(const QString &mealText, const QHash<QString, double> &perPortion, double portions)
{
    AddPortions(mealText, TNutrientValues(perPortion), portions);
}

// Also drops the stored shares, so an emptied analysis reports no saved share.
void TNutrientAnalysis::Reset()
{
    m_totals.fill(0);
    m_meals = {};
    m_proteinBySource = {};
    m_storedShares.clear();
}

// An unknown column is ignored. The value is stored unrounded and leaves the meal sums and stored
// shares as they are.
void TNutrientAnalysis::SetTotal(const QString &column, double value)
{
    if (const int index = TNutrientValues::IndexOf(column); index >= 0)
        m_totals[size_t(index)] = value;
}

// Any key is accepted; the next line added drops it along with all the others.
void TNutrientAnalysis::SetStoredShare(const QString &column, double value)
{
    m_storedShares[column] = value;
}

double TNutrientAnalysis::Total(const QString &column) const
{
    const int index = TNutrientValues::IndexOf(column);
    return index >= 0 ? Total(index) : 0.0;
}

double TNutrientAnalysis::MealValue(TMeal meal, const QString &column) const
{
    const int k = mealColumn(column);
    return meal != TMeal::None && k >= 0 ? m_meals[size_t(meal)][size_t(k)] : 0.0;
}

// Example: 2000 kcal x 0.004183 = 8.366, which rounds to 8.37 MJ.
double TNutrientAnalysis::EnergyMJ() const
{
    return RoundTo2(Total(TNutrientValues::kEncal) * 0.004183);
}

// Example: 75 g of protein x 4 = 300 kcal of a 2000 kcal day gives 15.00 %. A zero whole gives no
// share.
std::optional<double> TNutrientAnalysis::share(double part, double whole)
{
    if (whole == 0.0)
        return std::nullopt;
    return RoundTo2(part / whole * 100.0);
}

std::optional<double> TNutrientAnalysis::ProteinEnergyShare() const
{
    // A stored share is answered until add clears it; after that the share comes from the sums.
    if (auto it = m_storedShares.constFind(QStringLiteral("cPCp")); it != m_storedShares.constEnd())
        return *it;
    return share(Total(TNutrientValues::kPro) * 4, Total(TNutrientValues::kEncal));
}

std::optional<double> TNutrientAnalysis::FatEnergyShare() const
{
    if (auto it = m_storedShares.constFind(QStringLiteral("cPCf")); it != m_storedShares.constEnd())
        return *it;
    return share(Total(TNutrientValues::kFat) * 9, Total(TNutrientValues::kEncal));
}

std::optional<double> TNutrientAnalysis::CarbohydrateEnergyShare() const
{
    if (auto it = m_storedShares.constFind(QStringLiteral("cPCc")); it != m_storedShares.constEnd())
        return *it;
    return share(Total(TNutrientValues::kCHO) * 4, Total(TNutrientValues::kEncal));
}

// Without a stored share, a meal of None counts 0 kcal, which gives 0 % once the day has energy.
std::optional<double> TNutrientAnalysis::MealEnergyShare(TMeal meal) const
{
    if (auto it = m_storedShares.constFind(MealShareColumn(meal)); it != m_storedShares.constEnd())
        return *it;
    return share(MealValue(meal, QStringLiteral("cEncal")), Total(TNutrientValues::kEncal));
}

// No stored share is consulted. A column outside the four meal sums has a meal value of 0, so it
// shows 0 % wherever its day total is not 0.
std::optional<double> TNutrientAnalysis::MealShare(TMeal meal, const QString &column) const
{
    return share(MealValue(meal, column), Total(column));
}

// Any source other than 0 or 1 gives 0.
double TNutrientAnalysis::ProteinBySource(int source) const
{
    return source == 0 || source == 1 ? m_proteinBySource[size_t(source)] : 0.0;
}

std::optional<double> TNutrientAnalysis::ProteinSourceShare(int source) const
{
    return share(ProteinBySource(source), Total(TNutrientValues::kPro));
}
