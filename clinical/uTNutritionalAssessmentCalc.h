#pragma once

// The nutritional assessment's indices: the sheet's fixed catalogue of system items, the formulas,
// which values a change recomputes, the grading of each index through its evaluation item, and
// the exchange of values, grades and reference texts with the sheet's items.
//
// A value that cannot be computed (no height, no usual weight, a measurement the formula needs
// not entered, a zero divisor) is empty: it has no grade and no reference text, and the sheet
// stores 0 for it without printing it. Every computed value is rounded to four decimals, ties to
// even, as the numeric edits hold it, and later formulas read that rounded value.

#include "uTExamineItem.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class TNutritionalAssessment;
class TNutritionalAssessment_Item;

//! One system item of an assessment sheet.
struct TAssessmentCatalogueEntry
{
    int order;
    QString keyword;
    QString caption;
    QString unit;
};

namespace AssessmentKey {
inline const QString Height = QStringLiteral("height");
inline const QString Weight = QStringLiteral("weight");
inline const QString AbdominalPerimeter = QStringLiteral("abdominalPerimeter");
inline const QString BMI = QStringLiteral("BMI");
inline const QString IBW = QStringLiteral("IBW");
inline const QString IBWPercent = QStringLiteral("IBWPercent");
inline const QString NormalWeight = QStringLiteral("NormalWeight");
inline const QString WeightChangePercent = QStringLiteral("WeightChangePercent");
inline const QString TSF = QStringLiteral("TSF");
inline const QString SSF = QStringLiteral("SSF");
inline const QString AC = QStringLiteral("AC");
inline const QString AMC = QStringLiteral("AMC");
inline const QString ALB = QStringLiteral("ALB");
inline const QString TF = QStringLiteral("TF");
inline const QString PA = QStringLiteral("PA");
inline const QString RBP = QStringLiteral("RBP");
inline const QString Creatinine24h = QStringLiteral("24hC");
inline const QString CHI = QStringLiteral("CHI");
inline const QString Nqpas = QStringLiteral("Nqpas");
inline const QString Njg = QStringLiteral("Njg");
inline const QString NQA = QStringLiteral("NQA");
inline const QString Srdbz = QStringLiteral("Srdbz");
inline const QString Nitrogen24h = QStringLiteral("24hNd");
inline const QString NB = QStringLiteral("NB");
inline const QString TLC = QStringLiteral("TLC");
inline const QString PPD = QStringLiteral("PPD");
inline const QString PNI = QStringLiteral("PNI");
inline const QString NAI = QStringLiteral("NAI");
inline const QString Xqx = QStringLiteral("Xqx");
inline const QString NRI = QStringLiteral("NRI");
inline const QString MNA = QStringLiteral("MNA");
inline const QString SGA = QStringLiteral("SGA");
inline const QString NRS2002 = QStringLiteral("NRS2002");
inline const QString MNA_SF = QStringLiteral("MNA_SF");
inline const QString MUST = QStringLiteral("MUST");
inline const QString PG_SGA = QStringLiteral("PG_SGA");
} // namespace AssessmentKey

namespace AssessmentFormula {

//! The ideal-weight formulas in the order the form offers them: "Broca公式", "Broca改良公式",
//! "平田公式".
QStringList IBWFormulas();
//! The usual-weight periods: "1周", "1月", "3月", "6月".
QStringList WeightPeriods();

//! weight / (height / 100)², weight in kg, height in cm.
std::optional<double> BMI(double height, double weight);
//! Broca: height − 100; modified Broca: height − 105; Hirata: (height − 100) × 0.9. Empty
//! without a height, for an unknown formula, and when the result is not a positive weight.
std::optional<double> IBW(const QString &formula, double height);
//! weight / IBW × 100.
std::optional<double> IBWPercent(double weight, std::optional<double> ibw);
//! (usual weight − weight) / usual weight × 100: a loss is positive.
std::optional<double> WeightChangePercent(double normalWeight, double weight);
//! AC − TSF / 10 × 3.14 (AC in cm, TSF in mm).
std::optional<double> AMC(double ac, double tsf);
//! 24-hour creatinine excretion / standard excretion of a healthy person of the height × 100.
std::optional<double> CHI(double creatinine24h, double standard);
//! urinary hydroxyproline × weight / urinary creatinine.
std::optional<double> NQA(double hydroxyproline, double weight, double urinaryCreatinine);
//! protein intake × 0.16 − (24-hour urinary nitrogen + 3.5). Needs the urinary nitrogen; an
//! intake of 0 is a fasting patient's.
std::optional<double> NB(double proteinIntake, double urinaryNitrogen24h);
//! The skin-test score: 0 without a reaction, 2 with reactions larger than 5 mm, else 1.
int DH(bool reaction, double count);
//! 158 − 1.66 × ALB − 0.78 × TSF − 20 × TF − 5.8 × DH.
std::optional<double> PNI(double alb, double tsf, double tf, int dh);
//! 2.64 × AMC + 60 × PA + 376 × RBP + 0.017 × DH − 53.8.
std::optional<double> NAI(std::optional<double> amc, double pa, double rbp, int dh);
//! 1.07 × ALB + 3.9 × TLC + 0.011 × serum zinc − 0.044 × age.
std::optional<double> NRI(double alb, double tlc, double zinc, int age);

//! The fixed catalogue of the sheet's system items, in display order (36 entries).
const QList<TAssessmentCatalogueEntry> &SystemItems();
//! The catalogue entry of a keyword, or nullptr.
const TAssessmentCatalogueEntry *FindSystemItem(const QString &keyword);

} // namespace AssessmentFormula

//! The values, grades and reference texts of one assessment sheet and the rules that keep them
//! current. The form hands every change of a control to one setter and shows Value, Grade and
//! Reference afterwards; filling from a stored sheet computes and grades nothing.
//!
//! Setters that grade ask the grader, which may raise EDataError; the values are updated first.
//! Without a grader nothing is graded.
class TNutritionalAssessmentCalc
{
public:
    explicit TNutritionalAssessmentCalc(TExamineGrader *grader) : m_grader(grader) {}

    //! Adds the system items 1 to 35 to a new sheet, with the patient's height and weight and the
    //! default ideal-weight formula and weight period.
    static void AddSystemItems(TNutritionalAssessment &sheet, double height, double weight);
    //! The sheet's item of a system keyword, added from the catalogue when the sheet has none (a
    //! questionnaire run on an older sheet).
    static TNutritionalAssessment_Item *EnsureSystemItem(TNutritionalAssessment &sheet, const QString &keyword);

    //! Takes the stored values, grades, reference texts and auxiliary values of the sheet without
    //! computing or grading anything.
    void LoadFromSheet(const TNutritionalAssessment &sheet);
    //! Computes and grades every index from the values held, as if each measurement had just been
    //! entered: a new sheet shows at once what the patient's height and weight give.
    void ComputeAll();
    //! Writes the values, grades and auxiliary values into the sheet's system items, as a save
    //! does; a changed item marks the sheet modified.
    void SaveToSheet(TNutritionalAssessment &sheet) const;

    //! A measured value typed or spun in the form (height, weight, TSF, ALB, ... by keyword);
    //! recomputes and grades what depends on it. The same value again changes nothing.
    void SetInput(const QString &keyword, double value);
    //! The grading condition of TSF, TSF + SSF, AC and AMC (trimmed); regrades them.
    void SetGender(const QString &gender);
    void SetAge(int age);
    void SetIBWFormula(const QString &formula);
    void SetWeightPeriod(const QString &period);
    //! The standard creatinine excretion of a healthy person of the patient's height (mg).
    void SetStandardCreatinine(double value);
    //! The "有反应" box of the skin test. Unticking empties the count and its grade; both ways
    //! the skin-test score of PNI and NAI changes, so they are recomputed.
    void SetPPDReaction(bool reaction);
    //! A questionnaire's result (MNA, SGA, NRS2002, MNA_SF, MUST, PG_SGA): score and conclusion,
    //! taken as they are, without grading.
    void SetQuestionnaireResult(const QString &keyword, std::optional<double> score, const QString &conclusion);
    //! A grade typed by the operator (the RBP result edit can be typed into).
    void SetGradeText(const QString &keyword, const QString &text);

    std::optional<double> Value(const QString &keyword) const;
    QString Grade(const QString &keyword) const;
    QString Reference(const QString &keyword) const;
    QString Gender() const { return m_gender; }
    int Age() const { return m_age; }
    QString IBWFormula() const { return m_ibwFormula; }
    QString WeightPeriod() const { return m_period; }
    double StandardCreatinine() const { return m_standardCreatinine; }
    bool PPDReaction() const { return m_ppdReaction; }

private:
    struct TEntry
    {
        std::optional<double> value;
        QString grade;
        QString reference;
    };

    double input(const QString &keyword) const;
    //! Stores a computed value (rounded); when it changed, or when forced, regrades it and runs
    //! what depends on it.
    void setComputed(const QString &keyword, std::optional<double> raw, bool force = false);
    void grade(const QString &keyword);
    void afterComputed(const QString &keyword);

    void computeBMI();
    void computeIBW();
    void computeIBWPercent();
    void computeWeightChange(bool force = false);
    void computeAMC();
    void computeCHI();
    void computeNQA();
    void computeNB();
    void computePNI();
    void computeNAI();
    void computeNRI();

    TExamineGrader *m_grader;
    QHash<QString, TEntry> m_entries;
    QString m_gender;
    int m_age = 0;
    QString m_ibwFormula;
    QString m_period;
    double m_standardCreatinine = 0;
    bool m_ppdReaction = false;
};
