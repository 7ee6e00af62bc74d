/*
 * Derives, grades and writes back the computed indices of a nutritional assessment sheet.
 * AssessmentFormula holds the stateless formulas and a fixed catalogue of system items keyed by
 * keyword. TNutritionalAssessmentCalc keeps one entry (value, grade, reference) per keyword, plus
 * the gender, age, IBW formula, weight period, standard creatinine and PPD reaction that the
 * formulas and grades read. A sheet is prepared with AddSystemItems and read with LoadFromSheet.
 * The Set* calls or ComputeAll then recompute only the indices that depend on what changed,
 * grading through m_grader. SaveToSheet copies values, grades, references and print flags back
 * onto the system items.
 */
#include "uTNutritionalAssessmentCalc.h"

#include "uTNutritionalAssessment.h"
#include "uTQuestionnaire.h"

#include <cmath>

namespace K = AssessmentKey;

// ---------------------------------------------------------------- formulas

QStringList AssessmentFormula::IBWFormulas()
{
    // Order matters: AddSystemItems seeds the IBW item with the first entry, and IBW picks its
    // constant by position here. For a height of 170 cm the three give 70, 65 and 63.
    return {QStringLiteral("Broca公式"), QStringLiteral("Broca改良公式"), QStringLiteral("平田公式")};
}

QStringList AssessmentFormula::WeightPeriods()
{
    return {QStringLiteral("1周"), QStringLiteral("1月"), QStringLiteral("3月"), QStringLiteral("6月")};
}

// Height is in cm and weight in kg, so 170 cm and 65 kg give 65 / (1.7 × 1.7) ≈ 22.49. The negated
// comparisons also reject NaN.
std::optional<double> AssessmentFormula::BMI(double height, double weight)
{
    if (!(height > 0) || !(weight > 0))
        return std::nullopt;
    const double metres = height / 100;
    return weight / (metres * metres);
}

std::optional<double> AssessmentFormula::IBW(const QString &formula, double height)
{
    // A formula text not in the list gives no value, so an empty IBW formula leaves IBW and IBW%
    // uncomputed.
    if (!(height > 0))
        return std::nullopt;
    const QStringList formulas = IBWFormulas();
    double ibw;
    if (formula == formulas[0])
        ibw = height - 100;
    else if (formula == formulas[1])
        ibw = height - 105;
    else if (formula == formulas[2])
        ibw = (height - 100) * 0.9;
    else
        return std::nullopt;
    // The formulas are meant for adults; a height at or below their constant gives no weight.
    if (!(ibw > 0))
        return std::nullopt;
    return ibw;
}

std::optional<double> AssessmentFormula::IBWPercent(double weight, std::optional<double> ibw)
{
    // IBW comes in as an optional, so an uncomputed IBW gives no percent; 65 kg against an IBW of
    // 70 gives about 92.86.
    if (!(weight > 0) || !ibw || !(*ibw > 0))
        return std::nullopt;
    return weight / *ibw * 100;
}

std::optional<double> AssessmentFormula::WeightChangePercent(double normalWeight, double weight)
{
    // A loss counts as positive: a usual weight of 70 and a current weight of 63 give 10, and a
    // gain gives a negative percent.
    if (!(normalWeight > 0) || !(weight > 0))
        return std::nullopt;
    return (normalWeight - weight) / normalWeight * 100;
}

std::optional<double> AssessmentFormula::AMC(double ac, double tsf)
{
    if (!(ac > 0) || !(tsf > 0))
        return std::nullopt;
    // TSF is in mm and is turned into cm before π × TSF is subtracted: AC 25 cm with TSF 10 mm
    // gives 25 − 3.14 = 21.86.
    return ac - tsf / 10 * 3.14;
}

std::optional<double> AssessmentFormula::CHI(double creatinine24h, double standard)
{
    // The standard is the value the creatinine item keeps in its ReferTo; 1200 against 1500 gives
    // 80.
    if (!(creatinine24h > 0) || !(standard > 0))
        return std::nullopt;
    return creatinine24h / standard * 100;
}

std::optional<double> AssessmentFormula::NQA(double hydroxyproline, double weight, double urinaryCreatinine)
{
    if (!(hydroxyproline > 0) || !(weight > 0) || !(urinaryCreatinine > 0))
        return std::nullopt;
    return hydroxyproline * weight / urinaryCreatinine;
}

std::optional<double> AssessmentFormula::NB(double proteinIntake, double urinaryNitrogen24h)
{
    // Unlike the other formulas, a protein intake of 0 is accepted. An intake of 80 g with 10 g of
    // urinary nitrogen gives 80 × 0.16 − 13.5 = −0.7.
    if (!(urinaryNitrogen24h > 0) || !(proteinIntake >= 0))
        return std::nullopt;
    return proteinIntake * 0.16 - (urinaryNitrogen24h + 3.5);
}

int AssessmentFormula::DH(bool reaction, double count)
{
    // The result is 0 with no reaction, 1 with a reaction but no positive count, and 2 with a
    // positive count. PNI and NAI take it as their last term.
    if (!reaction)
        return 0;
    return count > 0 ? 2 : 1;
}

std::optional<double> AssessmentFormula::PNI(double alb, double tsf, double tf, int dh)
{
    if (!(alb > 0) || !(tsf > 0) || !(tf > 0))
        return std::nullopt;
    // ALB 35, TSF 10, TF 2 and DH 2 give 158 − 58.1 − 7.8 − 40 − 11.6 = 40.5.
    return 158 - 1.66 * alb - 0.78 * tsf - 20 * tf - 5.8 * dh;
}

std::optional<double> AssessmentFormula::NAI(std::optional<double> amc, double pa, double rbp, int dh)
{
    // AMC is the optional computed entry, so while AMC is uncomputed or not positive there is no
    // NAI.
    if (!amc || !(*amc > 0) || !(pa > 0) || !(rbp > 0))
        return std::nullopt;
    return 2.64 * *amc + 60 * pa + 376 * rbp + 0.017 * dh - 53.8;
}

std::optional<double> AssessmentFormula::NRI(double alb, double tlc, double zinc, int age)
{
    // An age of 0 is accepted; only a negative age blocks the index.
    if (!(alb > 0) || !(tlc > 0) || !(zinc > 0) || age < 0)
        return std::nullopt;
    return 1.07 * alb + 3.9 * tlc + 0.011 * zinc - 0.044 * age;
}

// The order doubles as the item's show order and as the print cut-off in AddSystemItems. The
// function-local static is built once, on the first call.
const QList<TAssessmentCatalogueEntry> &AssessmentFormula::SystemItems()
{
    static const QList<TAssessmentCatalogueEntry> items = {
        {1, K::Height, QStringLiteral("身高"), QStringLiteral("cm")},
        {2, K::Weight, QStringLiteral("体重"), QStringLiteral("kg")},
        {3, K::AbdominalPerimeter, QStringLiteral("腹围"), QStringLiteral("cm")},
        {4, K::BMI, QStringLiteral("BMI"), QStringLiteral("kg/m2")},
        {5, K::IBW, QStringLiteral("理想体重（IBW）"), QStringLiteral("kg")},
        {6, K::IBWPercent, QStringLiteral("IBW%"), QStringLiteral("%")},
        {7, K::NormalWeight, QStringLiteral("平时体重"), QStringLiteral("kg")},
        {8, K::WeightChangePercent, QStringLiteral("体重改变%"), QStringLiteral("%")},
        {9, K::TSF, QStringLiteral("三头肌皮褶厚度（TSF）"), QStringLiteral("mm")},
        {10, K::SSF, QStringLiteral("肩胛下皮褶厚度(SSF)"), QStringLiteral("mm")},
        {11, K::AC, QStringLiteral("上臂围（AC）"), QStringLiteral("cm")},
        {12, K::AMC, QStringLiteral("上臂肌围（AMC）"), QStringLiteral("cm")},
        {13, K::ALB, QStringLiteral("白蛋白（ALB）"), QStringLiteral("g/L")},
        {14, K::TF, QStringLiteral("转铁蛋白（TF）"), QStringLiteral("g/L")},
        {15, K::PA, QStringLiteral("前白蛋白（PA）"), QStringLiteral("g/L")},
        {16, K::RBP, QStringLiteral("视黄醇结合蛋白（RBP）"), QStringLiteral("g/L")},
        {17, K::Creatinine24h, QStringLiteral("24h肌酐排出量"), QStringLiteral("mg")},
        {18, K::CHI, QStringLiteral("肌酐-身高指数（CHI）"), QString()},
        {19, K::Nqpas, QStringLiteral("尿羟脯氨酸"), QStringLiteral("μmol/L")},
        {20, K::Njg, QStringLiteral("尿肌酐"), QStringLiteral("μmol/L")},
        {21, K::NQA, QStringLiteral("尿羟脯氨酸指数"), QString()},
        {22, K::Srdbz, QStringLiteral("摄入蛋白质"), QStringLiteral("g")},
        {23, K::Nitrogen24h, QStringLiteral("24h尿氮"), QStringLiteral("g")},
        {24, K::NB, QStringLiteral("氮平衡（NB）"), QStringLiteral("g")},
        {25, K::TLC, QStringLiteral("淋巴细胞总数（TLC）"), QStringLiteral("×109/L")},
        {26, K::PPD, QStringLiteral("延迟超敏皮试（PPD）"), QStringLiteral("个")},
        {27, K::PNI, QStringLiteral("营养预测指数（PNI）"), QString()},
        {28, K::NAI, QStringLiteral("营养评价指数（NAI）"), QString()},
        {29, K::Xqx, QStringLiteral("血清锌"), QStringLiteral("μg/L")},
        {30, K::NRI, QStringLiteral("营养手术危险指数（NRI）"), QString()},
        {31, K::MNA, QStringLiteral("微型营养评价（MNA）"), QString()},
        {32, K::SGA, QStringLiteral("主观综合评价（SGA）"), QString()},
        {33, K::NRS2002, QStringLiteral("营养风险筛查(NRS2002)"), QString()},
        {34, K::MNA_SF, QStringLiteral("微型营养评价简表(MNA-SF)"), QString()},
        {35, K::MUST, QStringLiteral("营养不良通用筛查工具（MUST）"), QString()},
        {36, K::PG_SGA, QStringLiteral("PG-SGA评定"), QString()},
    };
    return items;
}

const TAssessmentCatalogueEntry *AssessmentFormula::FindSystemItem(const QString &keyword)
{
    // This is a linear search by exact keyword. The pointer it returns points into the static
    // list, so it stays valid after the call.
    for (const auto &e : SystemItems()) {
        if (e.keyword == keyword)
            return &e;
    }
    return nullptr;
}

// ---------------------------------------------------------------- keyword roles

namespace {

// These indices are derived here. LoadFromSheet reads a stored 0 without a grade as not computed,
// and grade() grades them whatever their sign.
bool isComputed(const QString &k)
{
    static const QStringList keys = {K::BMI, K::IBW, K::IBWPercent, K::WeightChangePercent, K::AMC, K::CHI,
                                     K::NQA, K::NB, K::PNI, K::NAI, K::NRI};
    return keys.contains(k);
}

//! The indices graded through an evaluation item of the same keyword.
bool isGraded(const QString &k)
{
    static const QStringList keys = {K::BMI, K::IBWPercent, K::WeightChangePercent, K::TSF, K::SSF, K::AC,
                                     K::AMC, K::ALB, K::TF, K::PA, K::RBP, K::CHI, K::NQA, K::NB,
                                     K::TLC, K::PPD, K::PNI, K::NAI, K::NRI, K::MNA};
    return keys.contains(k);
}

// These items get their score and conclusion from SetQuestionnaireResult, not from a formula.
bool isQuestionnaire(const QString &k)
{
    return k == K::NRS2002 || k == K::MNA_SF || k == K::MUST || k == K::PG_SGA;
}

bool isSpinner(const QString &k)
{
    // These three are rounded to whole numbers on load and are written back without a grade.
    return k == K::Height || k == K::Weight || k == K::AbdominalPerimeter;
}

bool readsAsTrue(const QString &text)
{
    const QString t = text.trimmed();
    // SaveToSheet stores the PPD reaction as "-1" or "0". "1" and any casing of "true" are also
    // read as true, and all other text as false.
    return t == QLatin1String("-1") || t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---------------------------------------------------------------- sheet exchange

void TNutritionalAssessmentCalc::AddSystemItems(TNutritionalAssessment &sheet, double height, double weight)
{
    // Items are added in catalogue order. The loop stops after order 35, so the last catalogue
    // entry is not added here.
    for (const auto &e : AssessmentFormula::SystemItems()) {
        if (e.order > 35)
            break;
        // An existing item with the keyword is reused, so a sheet that already has items only
        // gains the missing ones. The settings below still overwrite those items' height or weight
        // result, print flag and ReferTo.
        TNutritionalAssessment_Item *item = EnsureSystemItem(sheet, e.keyword);
        if (e.keyword == K::Height)
            item->SetResult(height);
        else if (e.keyword == K::Weight)
            item->SetResult(weight);
        // Only height, weight and abdominal perimeter start out printed; SaveToSheet later sets
        // each flag from the values.
        item->SetShowInReport(e.order <= 3 ? 1 : 0);
        // The combos open on their first entry, so a new sheet computes the ideal weight and the
        // weight change without the operator choosing them first.
        if (e.keyword == K::IBW)
            item->SetReferTo(AssessmentFormula::IBWFormulas().first());
        else if (e.keyword == K::NormalWeight)
            item->SetReferTo(AssessmentFormula::WeightPeriods().first());
        else if (e.keyword == K::Creatinine24h || e.keyword == K::PPD)
            item->SetReferTo(QStringLiteral("0"));
    }
}

TNutritionalAssessment_Item *TNutritionalAssessmentCalc::EnsureSystemItem(TNutritionalAssessment &sheet, const QString &keyword)
{
    // An existing item wins, so duplicates are not created. A keyword outside the catalogue gives
    // nullptr.
    if (TNutritionalAssessment_Item *item = sheet.FindItemByKeyword(keyword))
        return item;
    const TAssessmentCatalogueEntry *e = AssessmentFormula::FindSystemItem(keyword);
    if (!e)
        return nullptr;
    // The new item is marked modified so that saving the sheet writes it.
    TNutritionalAssessment_Item *item = sheet.GetItem(sheet.AddItem());
    item->SetItem(e->caption);
    item->SetUnit(e->unit);
    item->SetShowOrder(e->order);
    item->SetKeyword(e->keyword);
    item->SetIsSystem(1);
    item->SetResult(0);
    item->SetShowInReport(0);
    item->SetModified(true);
    return item;
}

void TNutritionalAssessmentCalc::LoadFromSheet(const TNutritionalAssessment &sheet)
{
    // All state is reset first, so nothing from a previously loaded sheet survives.
    m_entries.clear();
    m_gender = sheet.cGender().trimmed();
    m_age = sheet.cAge();
    m_ibwFormula.clear();
    m_period.clear();
    m_standardCreatinine = 0;
    m_ppdReaction = false;
    for (int i = 0; i < sheet.GetItemCount(); ++i) {
        const TNutritionalAssessment_Item *item = sheet.GetItem(i);
        const QString k = item->ckeyword();
        // Items with IsSystem not 1, or with a keyword outside the catalogue, get no entry;
        // SaveToSheet skips them as well.
        if (item->cIsSystem() != 1 || !AssessmentFormula::FindSystemItem(k))
            continue;
        TEntry e;
        double value = item->cResult();
        if (isSpinner(k))
            value = std::round(value);
        // A computed index that was never computed is stored as 0 without a grade.
        if (!(isComputed(k) && value == 0 && item->cPjjg().isEmpty()))
            e.value = value;
        // Grade and reference are taken as stored rather than recomputed, so loading needs no
        // grader.
        e.grade = item->cPjjg();
        e.reference = item->cCkz();
        m_entries.insert(k, e);
        // The ReferTo text is only used when it is one of the listed choices. Otherwise the
        // formula or period stays empty, and an empty formula gives no IBW.
        if (k == K::IBW && AssessmentFormula::IBWFormulas().contains(item->cReferTo()))
            m_ibwFormula = item->cReferTo();
        else if (k == K::NormalWeight && AssessmentFormula::WeightPeriods().contains(item->cReferTo()))
            m_period = item->cReferTo();
        else if (k == K::Creatinine24h)
            m_standardCreatinine = item->cReferTo().toDouble();
        else if (k == K::PPD)
            m_ppdReaction = readsAsTrue(item->cReferTo());
    }
}

void TNutritionalAssessmentCalc::ComputeAll()
{
    // IBW runs before IBW% and AMC before NAI, so each reads a fresh value. An index whose value
    // equals the loaded one keeps its stored grade, because setComputed returns early.
    computeBMI();
    computeIBW();
    computeIBWPercent();
    computeWeightChange();
    computeAMC();
    computeCHI();
    computeNQA();
    computeNB();
    computePNI();
    computeNAI();
    computeNRI();
}

void TNutritionalAssessmentCalc::SaveToSheet(TNutritionalAssessment &sheet) const
{
    // Reads the raw entry, with a missing value counted as 0.
    auto positive = [this](const QString &k) { return input(k) > 0; };
    for (int i = 0; i < sheet.GetItemCount(); ++i) {
        TNutritionalAssessment_Item *item = sheet.GetItem(i);
        const QString k = item->ckeyword();
        // Items marked for deletion are left alone.
        if (item->cIsSystem() != 1 || item->DeleteFlag() || !AssessmentFormula::FindSystemItem(k))
            continue;
        const std::optional<double> v = Value(k);
        // A missing value is written as 0, which LoadFromSheet reads back as not computed when the
        // index is computed and has no grade.
        const double result = v.value_or(0);
        const bool shown = v && *v > 0;
        // For spinners only the result is written; their print flag stays as AddSystemItems set
        // it.
        if (isSpinner(k)) {
            item->SetResult(result);
        } else if (k == K::IBW) {
            item->SetResult(result);
            item->SetReferTo(m_ibwFormula);
            item->SetShowInReport(shown ? 1 : 0);
        } else if (k == K::NormalWeight) {
            item->SetResult(result);
            item->SetReferTo(m_period);
        } else if (k == K::Creatinine24h) {
            const QString standard = ExamineItem::DecimalText(m_standardCreatinine);
            item->SetResult(result);
            item->SetReferTo(standard);
            item->SetCkz(standard);
            item->SetShowInReport(shown ? 1 : 0);
        } else if (k == K::Nqpas || k == K::Njg || k == K::Srdbz || k == K::Nitrogen24h || k == K::Xqx) {
            item->SetResult(result);
            item->SetShowInReport(shown ? 1 : 0);
        } else if (k == K::PPD) {
            // Without a reaction the item is written as result 0, grade "无免疫力" and ReferTo "0". It
            // is printed either way.
            item->SetResult(m_ppdReaction ? result : 0);
            item->SetPjjg(m_ppdReaction ? Grade(k) : QStringLiteral("无免疫力"));
            item->SetCkz(Reference(k));
            item->SetReferTo(m_ppdReaction ? QStringLiteral("-1") : QStringLiteral("0"));
            item->SetShowInReport(1);
        } else if (k == K::SGA) {
            // SGA carries only the grade text; its result is not touched.
            item->SetPjjg(Grade(k));
            item->SetShowInReport(Grade(k).isEmpty() ? 0 : 1);
        } else if (isQuestionnaire(k)) {
            item->SetResult(result);
            item->SetPjjg(Grade(k));
            item->SetShowInReport(Grade(k).isEmpty() ? 0 : 1);
        } else if (isGraded(k)) {
            // A graded index prints only when its value exists and is positive, or, for the
            // derived ones below, when each input it reads is positive. For NB this drops a result
            // computed with an intake of 0.
            bool print = shown;
            if (k == K::WeightChangePercent)
                item->SetItem(QStringLiteral("体重改变% - ") + m_period);
            else if (k == K::NQA)
                print = v && positive(K::Nqpas) && positive(K::Njg);
            else if (k == K::NB)
                print = v && positive(K::Srdbz) && positive(K::Nitrogen24h);
            else if (k == K::PNI)
                print = v && positive(K::ALB) && positive(K::TSF) && positive(K::TF);
            else if (k == K::NAI)
                print = v && Value(K::AMC).value_or(0) > 0 && positive(K::PA) && positive(K::RBP);
            else if (k == K::NRI)
                print = v && positive(K::ALB) && positive(K::TLC) && positive(K::Xqx);
            item->SetResult(result);
            item->SetPjjg(Grade(k));
            item->SetCkz(Reference(k));
            item->SetShowInReport(print ? 1 : 0);
        }
        // Any changed item also flags the sheet as changed.
        if (item->Modified())
            sheet.SetModified(true);
    }
}

// ---------------------------------------------------------------- values

std::optional<double> TNutritionalAssessmentCalc::Value(const QString &keyword) const
{
    // A missing keyword and an entry with no value both answer nullopt.
    const auto it = m_entries.constFind(keyword);
    return it == m_entries.cend() ? std::nullopt : it->value;
}

QString TNutritionalAssessmentCalc::Grade(const QString &keyword) const
{
    // value() with a missing key gives a default entry, so the answer is empty text and no entry
    // is inserted.
    return m_entries.value(keyword).grade;
}

QString TNutritionalAssessmentCalc::Reference(const QString &keyword) const
{
    return m_entries.value(keyword).reference;
}

double TNutritionalAssessmentCalc::input(const QString &keyword) const
{
    // An absent value counts as 0, which every formula rejects.
    return Value(keyword).value_or(0);
}

void TNutritionalAssessmentCalc::SetInput(const QString &keyword, double value)
{
    // The edited value is what is stored and compared; an equal value returns without any
    // recomputation.
    value = EditValue(value);
    // A keyword not seen before gets a new entry here.
    TEntry &e = m_entries[keyword];
    if (e.value && *e.value == value)
        return;
    e.value = value;
    // Each input recomputes only the indices that read it. A new height redoes BMI and IBW, and a
    // changed IBW then redoes IBW% through afterComputed.
    if (keyword == K::Height) {
        computeBMI();
        computeIBW();
    } else if (keyword == K::Weight) {
        computeBMI();
        computeWeightChange();
        // Both read the weight: left alone they would keep a value of the old weight.
        computeIBWPercent();
        computeNQA();
    } else if (keyword == K::NormalWeight) {
        computeWeightChange();
    } else if (keyword == K::TSF) {
        grade(K::TSF);
        // The skinfold sum is graded, so a new TSF changes the SSF grade too.
        grade(K::SSF);
        // TSF also feeds AMC and PNI, and a changed AMC redoes NAI in turn.
        computeAMC();
        computePNI();
    } else if (keyword == K::SSF) {
        grade(K::SSF);
    } else if (keyword == K::AC) {
        grade(K::AC);
        computeAMC();
    } else if (keyword == K::ALB) {
        grade(K::ALB);
        computePNI();
        computeNRI();
    } else if (keyword == K::TF) {
        grade(K::TF);
        computePNI();
    } else if (keyword == K::PA || keyword == K::RBP) {
        grade(keyword);
        computeNAI();
    } else if (keyword == K::TLC) {
        grade(K::TLC);
        computeNRI();
    } else if (keyword == K::PPD) {
        grade(K::PPD);
        computePNI();
        computeNAI();
    } else if (keyword == K::Xqx) {
        computeNRI();
    } else if (keyword == K::Nqpas || keyword == K::Njg) {
        computeNQA();
    } else if (keyword == K::Srdbz || keyword == K::Nitrogen24h) {
        computeNB();
    } else if (keyword == K::Creatinine24h) {
        computeCHI();
    } else if (keyword == K::MNA) {
        grade(K::MNA);
    }
}

void TNutritionalAssessmentCalc::SetGender(const QString &gender)
{
    // The gender is trimmed as on load. It is the grading condition of the four anthropometric
    // indices, so all four are regraded.
    const QString g = gender.trimmed();
    if (g == m_gender)
        return;
    m_gender = g;
    grade(K::TSF);
    grade(K::SSF);
    grade(K::AC);
    grade(K::AMC);
}

void TNutritionalAssessmentCalc::SetAge(int age)
{
    if (age == m_age)
        return;
    // Age is read only by NRI.
    m_age = age;
    computeNRI();
}

void TNutritionalAssessmentCalc::SetIBWFormula(const QString &formula)
{
    if (formula == m_ibwFormula)
        return;
    m_ibwFormula = formula;
    computeIBW();
}

void TNutritionalAssessmentCalc::SetWeightPeriod(const QString &period)
{
    if (period == m_period)
        return;
    m_period = period;
    // Forced, because the weight change value does not depend on the period but its grade does.
    // Without force setComputed would return early and keep the grade of the old period.
    computeWeightChange(true);
}

void TNutritionalAssessmentCalc::SetStandardCreatinine(double value)
{
    // The edited value is compared, as in SetInput.
    value = EditValue(value);
    if (value == m_standardCreatinine)
        return;
    m_standardCreatinine = value;
    computeCHI();
}

void TNutritionalAssessmentCalc::SetPPDReaction(bool reaction)
{
    if (reaction == m_ppdReaction)
        return;
    m_ppdReaction = reaction;
    // Withdrawing the reaction zeroes the count and drops its grade and reference. DH then becomes
    // 0 in PNI and NAI.
    if (!reaction) {
        TEntry &e = m_entries[K::PPD];
        e.value = 0;
        e.grade.clear();
        e.reference.clear();
    }
    computePNI();
    computeNAI();
}

void TNutritionalAssessmentCalc::SetQuestionnaireResult(const QString &keyword, std::optional<double> score,
                                                         const QString &conclusion)
{
    // A missing score leaves the entry without a value, which SaveToSheet writes as 0. The
    // conclusion is stored as the grade without consulting the grader.
    TEntry &e = m_entries[keyword];
    e.value = score ? std::optional<double>(EditValue(*score)) : std::nullopt;
    e.grade = conclusion;
}

void TNutritionalAssessmentCalc::SetGradeText(const QString &keyword, const QString &text)
{
    // The text is stored as given, with no grading; SGA gets its grade this way.
    m_entries[keyword].grade = text;
}

// ---------------------------------------------------------------- recomputation

void TNutritionalAssessmentCalc::grade(const QString &keyword)
{
    // The entry is created if it is missing.
    TEntry &e = m_entries[keyword];
    std::optional<double> graded;
    if (keyword == K::SSF) {
        // The skinfolds are graded by their sum.
        if (input(K::SSF) > 0 && input(K::TSF) > 0)
            graded = EditValue(input(K::TSF) + input(K::SSF));
    } else if (keyword == K::PPD) {
        // With a reaction even a count of 0 is graded.
        if (m_ppdReaction)
            graded = input(K::PPD);
    } else if (isComputed(keyword)) {
        // Computed indices are graded at any value, including a negative NB or a weight gain; no
        // value clears the grade.
        graded = e.value;
    } else if (e.value && *e.value > 0) {
        // A measurement left at 0 was not taken.
        graded = e.value;
    }
    // Nothing to grade, or no grader, clears both grade and reference, so no grade from an earlier
    // value survives.
    if (!graded || !m_grader) {
        e.grade.clear();
        e.reference.clear();
        return;
    }
    QString condition;
    // The condition is the gender for the four anthropometric indices, the period for weight
    // change, and empty for all others.
    if (keyword == K::TSF || keyword == K::SSF || keyword == K::AC || keyword == K::AMC)
        condition = m_gender;
    else if (keyword == K::WeightChangePercent)
        condition = m_period;
    const TExamineGrade g = m_grader->Grade(keyword, condition, *graded);
    e.grade = g.result;
    e.reference = g.reference;
}

void TNutritionalAssessmentCalc::setComputed(const QString &keyword, std::optional<double> raw, bool force)
{
    // Optionals are compared whole, so going from no value to 0 counts as a change.
    const std::optional<double> v = raw ? std::optional<double>(EditValue(*raw)) : std::nullopt;
    TEntry &e = m_entries[keyword];
    const bool changed = e.value != v;
    if (!changed && !force)
        return;
    e.value = v;
    // This runs even on a forced, unchanged value, which is what SetWeightPeriod relies on.
    if (isGraded(keyword))
        grade(keyword);
    // Dependents are recomputed only on a real change, which stops the cascade once values settle.
    if (changed)
        afterComputed(keyword);
}

void TNutritionalAssessmentCalc::afterComputed(const QString &keyword)
{
    // IBW feeds IBW% and AMC feeds NAI; no other computed index is read by another.
    if (keyword == K::IBW)
        computeIBWPercent();
    else if (keyword == K::AMC)
        computeNAI();
}

void TNutritionalAssessmentCalc::computeBMI()
{
    setComputed(K::BMI, AssessmentFormula::BMI(input(K::Height), input(K::Weight)));
}

void TNutritionalAssessmentCalc::computeIBW()
{
    setComputed(K::IBW, AssessmentFormula::IBW(m_ibwFormula, input(K::Height)));
}

void TNutritionalAssessmentCalc::computeIBWPercent()
{
    // Reads the IBW entry, so a cleared IBW clears the percent too.
    setComputed(K::IBWPercent, AssessmentFormula::IBWPercent(input(K::Weight), Value(K::IBW)));
}

void TNutritionalAssessmentCalc::computeWeightChange(bool force)
{
    // The force flag is passed through so that a period change can regrade an unchanged value.
    setComputed(K::WeightChangePercent, AssessmentFormula::WeightChangePercent(input(K::NormalWeight), input(K::Weight)), force);
}

void TNutritionalAssessmentCalc::computeAMC()
{
    setComputed(K::AMC, AssessmentFormula::AMC(input(K::AC), input(K::TSF)));
}

void TNutritionalAssessmentCalc::computeCHI()
{
    // The standard is the one read from the creatinine item or set by SetStandardCreatinine.
    setComputed(K::CHI, AssessmentFormula::CHI(input(K::Creatinine24h), m_standardCreatinine));
}

void TNutritionalAssessmentCalc::computeNQA()
{
    // NQA reads the weight, which is why a new weight also recomputes it.
    setComputed(K::NQA, AssessmentFormula::NQA(input(K::Nqpas), input(K::Weight), input(K::Njg)));
}

void TNutritionalAssessmentCalc::computeNB()
{
    setComputed(K::NB, AssessmentFormula::NB(input(K::Srdbz), input(K::Nitrogen24h)));
}

void TNutritionalAssessmentCalc::computePNI()
{
    // A reaction with a count of 5 gives DH 2, and no reaction gives DH 0.
    setComputed(K::PNI, AssessmentFormula::PNI(input(K::ALB), input(K::TSF), input(K::TF),
                                               AssessmentFormula::DH(m_ppdReaction, input(K::PPD))));
}

void TNutritionalAssessmentCalc::computeNAI()
{
    setComputed(K::NAI, AssessmentFormula::NAI(Value(K::AMC), input(K::PA), input(K::RBP),
                                               AssessmentFormula::DH(m_ppdReaction, input(K::PPD))));
}

void TNutritionalAssessmentCalc::computeNRI()
{
    // The age comes from the sheet on load or from SetAge.
    setComputed(K::NRI, AssessmentFormula::NRI(input(K::ALB), input(K::TLC), input(K::Xqx), m_age));
}
