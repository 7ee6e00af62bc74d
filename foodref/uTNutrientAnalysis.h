#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <bitset>
#include <memory>
#include <optional>

class TClientConnection;
class TClientDataSet;

//! Rounds to two decimals as the nutrient analysis always has: Trunc(x / 0.01 + 0.5) x 0.01.
//! A value that lies on the half cent in decimal (1.005) rounds up even where its binary
//! double lies a hair below it.
double RoundTo2(double x);

//! The meals of a day as the meal dictionary (type "Cb") names them, in the order of the day.
enum class TMeal { Breakfast, Lunch, Dinner, Snack, None };
//! "早餐", "午餐", "晚餐", "加餐"; any other text belongs to no meal (it still counts in the day).
TMeal MealOf(const QString &mealText);
QString MealName(TMeal meal);

//! The values of one food per 100 g (or of one portion of a recipe) in the columns the
//! nutrient analysis sums, each at its column's position in Columns(): the food table's, then
//! the amino acids', then the fatty acids'. A column the food's tables do not hold is absent: a
//! food without an amino-acid row leaves the amino-acid sums as they are.
class TNutrientValues
{
public:
    static constexpr int kFoodCount = 29;
    static constexpr int kAminoCount = 20;
    static constexpr int kFatCount = 41;
    static constexpr int kCount = kFoodCount + kAminoCount + kFatCount;
    //! Positions of the columns every line's meal and protein source also count.
    static constexpr int kEncal = 1, kPro = 3, kFat = 4, kCHO = 5;

    //! Every column as the analysis keys it: FoodColumns, AminoColumns, then FatColumns.
    static const QStringList &Columns();
    //! The position of a column ("cEncal", "cPro1"); -1 for a column the analysis does not sum.
    static int IndexOf(const QString &column);

    TNutrientValues() = default;
    //! The values of the analysis's columns among the keys; any other key is left out.
    explicit TNutrientValues(const QHash<QString, double> &values);
    //! The values present, keyed by column.
    QHash<QString, double> ToHash() const;

    bool IsEmpty() const { return m_present.none(); }
    bool Has(int index) const { return m_present.test(size_t(index)); }
    //! The value at the position; 0 where absent.
    double Value(int index) const { return m_values[size_t(index)]; }
    void Set(int index, double value)
    {
        m_values[size_t(index)] = value;
        m_present.set(size_t(index));
    }

private:
    std::array<double, kCount> m_values{};
    std::bitset<kCount> m_present;
};

//! The running nutrient analysis of a menu, a recall or a recipe: every line adds its values to
//! the day's sums (rounded to two decimals after each step), the four meals keep their energy,
//! protein, fat and carbohydrate, and the energy shares follow from 4 kcal per g of protein and
//! of carbohydrate and 9 kcal per g of fat. Columns are those of TNutrientValues; a column
//! outside them has no sum.
class TNutrientAnalysis
{
public:
    //! Nutrient columns of the food table that the analysis sums ("cEncal", "cPro", ...).
    static const QStringList &FoodColumns();
    //! Amino-acid columns as the analysis keys them: proline (the amino-acid table's cPro) is
    //! "cPro1", since "cPro" is the food table's protein.
    static const QStringList &AminoColumns();
    //! Fatty-acid columns of the fatty-acid table (its fat, which the food table gives, left out).
    static const QStringList &FatColumns();
    //! A food's values per 100 g from the three composition tables, keyed as the analysis keys
    //! them (protein "cPro", proline "cPro1"); a table without the code adds nothing. Of a code
    //! imported twice the first row (lowest cID) counts, as in a recipe's one-query totals.
    //! proteinSource, when given, receives the food's cProSource (-1 for a code without a food).
    static QHash<QString, double> FoodValues(TClientConnection *connection, const QString &foodCode,
                                             int *proteinSource = nullptr);

    //! A food line: values per 100 g of the food, the line's weight in g.
    void AddFood(const QString &mealText, const TNutrientValues &per100g, double grams, int proteinSource = -1);
    void AddFood(const QString &mealText, const QHash<QString, double> &per100g, double grams, int proteinSource = -1);
    //! The same line taken out again (every addition a subtraction).
    void RemoveFood(const QString &mealText, const TNutrientValues &per100g, double grams, int proteinSource = -1);
    void RemoveFood(const QString &mealText, const QHash<QString, double> &per100g, double grams, int proteinSource = -1);
    //! A nutrition-menu line: portions of a recipe whose values are per portion.
    void AddPortions(const QString &mealText, const TNutrientValues &perPortion, double portions);
    void AddPortions(const QString &mealText, const QHash<QString, double> &perPortion, double portions);
    void Reset();
    //! Starts a column from a stored total (an editor opens showing what was saved); the next
    //! line adds to it.
    void SetTotal(const QString &column, double value);
    //! A stored share ("cPCp", "cPCf", "cPCc", or a meal share column such as "cZc_encal") that
    //! the share answers until the next line changes the sums.
    void SetStoredShare(const QString &column, double value);

    //! The day's sum of a nutrient column (0 when no line had it).
    double Total(const QString &column) const;
    //! The same by the column's position in TNutrientValues::Columns().
    double Total(int index) const { return m_totals[size_t(index)]; }
    //! A meal's energy (kcal), protein, fat or carbohydrate (g).
    double MealValue(TMeal meal, const QString &column) const;
    //! Energy in MJ: kcal x 0.004183, rounded to two decimals.
    double EnergyMJ() const;
    //! Shares of the day's energy in %, from protein (x4), fat (x9), carbohydrate (x4); empty
    //! while the day has no energy.
    std::optional<double> ProteinEnergyShare() const;
    std::optional<double> FatEnergyShare() const;
    std::optional<double> CarbohydrateEnergyShare() const;
    //! A meal's share of the day's energy in % (the stored meal columns cZc_encal, cWuc_encal,
    //! cWanc_encal, cJc_encal); empty while the day has no energy.
    std::optional<double> MealEnergyShare(TMeal meal) const;
    //! A meal's share of the day's protein, fat or carbohydrate in %; empty while that is 0.
    std::optional<double> MealShare(TMeal meal, const QString &column) const;
    //! Protein of animal/plant source (cProSource 1 / 0) and its share of the day's protein.
    double ProteinBySource(int source) const;
    std::optional<double> ProteinSourceShare(int source) const;

    //! The stored meal energy-share column of a meal ("cZc_encal" ...).
    static QString MealShareColumn(TMeal meal);

private:
    void add(const QString &mealText, const TNutrientValues &values, double factor, int proteinSource);
    static std::optional<double> share(double part, double whole);

    std::array<double, TNutrientValues::kCount> m_totals{};
    //! Energy, protein, fat and carbohydrate of breakfast, lunch, dinner and the snack.
    std::array<std::array<double, 4>, 4> m_meals{};
    std::array<double, 2> m_proteinBySource{};
    QHash<QString, double> m_storedShares;
};

//! Reads foods' values as TNutrientAnalysis::FoodValues does, for an editor: the values of all
//! its lines' foods by one statement (Prefetch), and a food added later by the same statement.
//! The statement is prepared once, whatever the number of foods.
class TFoodValuesReader
{
public:
    explicit TFoodValuesReader(TClientConnection *connection);
    ~TFoodValuesReader();
    TFoodValuesReader(const TFoodValuesReader &) = delete;
    TFoodValuesReader &operator=(const TFoodValuesReader &) = delete;

    TClientConnection *Connection() const { return m_connection; }
    //! The food's values per 100 g; see FoodValues.
    TNutrientValues Values(const QString &foodCode, int *proteinSource = nullptr);
    //! The same keyed as the analysis keys them.
    QHash<QString, double> Read(const QString &foodCode, int *proteinSource = nullptr);
    //! Reads the values of all the foods at once, for the reads of them that follow (an editor
    //! showing its lines): each read of one of them then answers what it would have read,
    //! once, until the next Prefetch.
    void Prefetch(const QStringList &foodCodes);
    //! The reader an editor keeps, made at its first use and again when the editor's connection
    //! is another; none without a connection.
    static TFoodValuesReader *Kept(std::unique_ptr<TFoodValuesReader> &kept, TClientConnection *connection);
    //! Reads through the reader an editor keeps; nothing is read without a connection.
    static TNutrientValues ReadKept(std::unique_ptr<TFoodValuesReader> &kept, TClientConnection *connection,
                                    const QString &foodCode, int *proteinSource = nullptr);

private:
    //! Reads the foods of the codes (none blank, none twice) into m_fetched.
    void fetch(const QStringList &codes);

    TClientConnection *m_connection;
    struct TFetched
    {
        TNutrientValues values;
        int proteinSource = -1;
    };
    QHash<QString, TFetched> m_fetched; // by food code
    std::unique_ptr<TClientDataSet> m_statement;
};
