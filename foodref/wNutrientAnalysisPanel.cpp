/*
 * Builds a tabbed panel of read-only numeric edits from the static tables below and shows a
 * TNutrientAnalysis in it. Each edit is registered by name together with its label and its tab
 * page. When ColumnOf maps an edit to a column, it also joins the list that ShowAnalysis fills
 * from column sums, and the rest are set by name. Every value passes through showValue, which
 * drops unchanged values and writes only the edits of the current page. The others stay queued
 * until their tab is shown or Edit or Value asks for them.
 */
#include "wNutrientAnalysisPanel.h"

#include "uTNutrientAnalysis.h"
#include "wTvxCurEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// An edit's object name (ASCII, read with fromLatin1) and its label caption (UTF-16, read with
// str).
struct TEditDef
{
    const char *name;
    const char16_t *caption;
};

// Filled two to a row, each macronutrient lands beside its energy share: row 0 holds edtEncal and
// edtEnJ, row 1 edtPro and edtPCp, row 2 edtFat and edtPCf, and row 3 edtCHO and edtPCc.
const TEditDef kEnergy[] = {{"edtEncal", u"能量(kcal)"}, {"edtEnJ", u"能量(MJ)"},  {"edtPro", u"蛋白质(g)"},
                            {"edtPCp", u"占热能(%)"},    {"edtFat", u"脂肪(g)"},     {"edtPCf", u"占热能(%)"},
                            {"edtCHO", u"碳水化合物(g)"}, {"edtPCc", u"占热能(%)"}};
const TEditDef kElements[] = {{"edtCa", u"钙(mg)"}, {"edtP", u"磷(mg)"},  {"edtK", u"钾(mg)"},  {"edtNa", u"钠(mg)"},
                              {"edtMg", u"镁(mg)"}, {"edtFe", u"铁(mg)"}, {"edtZn", u"锌(mg)"}, {"edtSe", u"硒(μg)"},
                              {"edtCu", u"铜(mg)"}, {"edtMn", u"锰(mg)"}};
const TEditDef kVitamins[] = {{"edtVA", u"维生素A(μgRE)"}, {"edtVE", u"维生素E(mgα-TE)"}, {"edtVB1", u"维生素B1(mg)"},
                              {"edtVB2", u"维生素B2(mg)"},  {"edtNn", u"烟酸(mg)"},         {"edtVC", u"维生素C(mg)"},
                              {"edtFA", u"叶酸(μg)"}};
const TEditDef kOthers[] = {{"edtDf", u"膳食纤维(g)"},   {"edtCh", u"胆固醇(mg)"}, {"edtAsh", u"灰分(g)"},
                            {"edtWater", u"水(g)"},       {"edtTca", u"胡萝卜素(μg)"}, {"edtRe", u"视黄醇(μg)"},
                            {"edtaVE", u"α-生育酚(mg)"}};
const TEditDef kEssential[] = {{"edtPhe", u"苯丙氨酸(mg)"}, {"edtIle", u"异亮氨酸(mg)"}, {"edtLeu", u"亮氨酸(mg)"},
                               {"edtLys", u"赖氨酸(mg)"},   {"edtMet", u"蛋氨酸(mg)"},   {"edtThr", u"苏氨酸(mg)"},
                               {"edtTrp", u"色氨酸(mg)"},   {"edtVal", u"缬氨酸(mg)"}};
const TEditDef kNonEssential[] = {{"edtCys", u"半胱氨酸(mg)"}, {"edtTyr", u"酪氨酸(mg)"}, {"edtArg", u"精氨酸(mg)"},
                                  {"edtHis", u"组氨酸(mg)"},   {"edtAla", u"丙氨酸(mg)"}, {"edtAsp", u"天冬氨酸(mg)"},
                                  {"edtGlu", u"谷氨酸(mg)"},   {"edtGly", u"甘氨酸(mg)"}, {"edtPro1", u"脯氨酸(mg)"},
                                  {"edtSer", u"丝氨酸(mg)"}};
// edtCys1 and edtMet1, like edtPhe1 and edtTyr1 below, repeat amino acids already shown on the
// same page under other names; ShowAnalysis fills them by hand from cCys, cMet, cPhe and cTyr.
const TEditDef kSulphur[] = {{"edtSAA", u"含硫氨基酸(mg)"}, {"edtCys1", u"半胱氨酸(mg)"}, {"edtMet1", u"蛋氨酸(mg)"}};
const TEditDef kAromatic[] = {{"edtAAA", u"芳香族氨基酸(mg)"}, {"edtPhe1", u"苯丙氨酸(mg)"}, {"edtTyr1", u"酪氨酸(mg)"}};
const TEditDef kFattyAcids[] = {
    {"edtTot_FA", u"脂肪酸总量(g)"},  {"edtSFA", u"饱和脂肪酸(g)"},       {"edtFA_sat", u"饱和脂肪酸(%)"},
    {"edtFA16_0", u"棕榈酸(%)"},       {"edtFA18_0", u"硬脂酸(%)"},          {"edtMUFA", u"单不饱和脂肪酸(g)"},
    {"edtFA_mono", u"单不饱和脂肪酸(%)"}, {"edtFA18_1", u"油酸(%)"},           {"edtPUFA", u"多不饱和脂肪酸(g)"},
    {"edtFA_poly", u"多不饱和脂肪酸(%)"}, {"edtFA18_2", u"亚油酸(%)"},         {"edtFA18_3", u"亚麻酸(%)"},
    {"edtFA20_4", u"花生四烯酸(%)"},   {"edtFA20_5", u"二十碳五烯酸EPA(%)"}, {"edtFA22_6", u"二十二碳六烯酸DHA(%)"}};

//! The meals with the suffixes of their edits: energy, energy share, and macronutrients.
struct TMealEdits
{
    TMeal meal;
    const char16_t *caption;
    const char *energy;
    const char *suffix;
};
// The suffixes build the meal edit names: for lunch, edtPro_wc holds its protein and edtPro_Pwc
// its protein share.
const TMealEdits kMeals[] = {{TMeal::Breakfast, u"早餐", "edtZc", "zc"},
                             {TMeal::Lunch, u"午餐", "edtWuc", "wc"},
                             {TMeal::Dinner, u"晚餐", "edtWanc", "wanc"},
                             {TMeal::Snack, u"加餐", "edtJc", "jc"}};

// The order matters. The constructor picks the captions 蛋白质, 脂肪 and 碳水化合物 by position, and
// ShowAnalysis turns each entry into the column cPro, cFat or cCHO.
const char *const kMacros[] = {"Pro", "Fat", "CHO"};

QString str(const char16_t *text)
{
    return QString::fromUtf16(text);
}

//! The edits that show a share (two decimals are all they have).
bool isShare(const QString &name)
{
    // This matches the edtPC edits, the meal energy shares such as edtZc_encal, and every name
    // holding "_P" such as edtPro_Pzc or edtPro_Pfzw. The match is case-sensitive, so edtFA_poly
    // stays out.
    return name.startsWith(QLatin1String("edtPC")) || name.endsWith(QLatin1String("_encal")) || name.contains(QLatin1String("_P"));
}

} // namespace

TNutrientAnalysisPanel::TNutrientAnalysisPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlNutrientAnalysis"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pgNutrientAnalysis"));
    layout->addWidget(m_tabs);
    // A tab that becomes current gets the values queued for its edits while it was hidden.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { flushPage(m_tabs->widget(index)); });

    // Lays the defs out row by row, columns entries to a row: entry i goes to row i / columns and
    // column i % columns. For example, the seven entries of kOthers in four columns fill row 0 and
    // three cells of row 1.
    auto fill = [this](QGroupBox *group, const auto &defs, int columns) {
        int i = 0;
        for (const TEditDef &d : defs) {
            addEdit(group, i / columns, i % columns, QString::fromLatin1(d.name), str(d.caption));
            ++i;
        }
    };

    QWidget *basic = addPage(QStringLiteral("基本营养素"));
    // addGroup takes the row and column, then the spans. The energy and "other" groups span both
    // columns, with the elements and vitamins groups side by side between them.
    fill(addGroup(basic, QStringLiteral("热能及三大营养素"), 0, 0, 1, 2), kEnergy, 2);
    fill(addGroup(basic, QStringLiteral("元素类"), 1, 0), kElements, 2);
    fill(addGroup(basic, QStringLiteral("维生素"), 1, 1), kVitamins, 2);
    fill(addGroup(basic, QStringLiteral("其他"), 2, 0, 1, 2), kOthers, 4);

    m_mealPage = addPage(QStringLiteral("三餐比例"));
    m_meals = addGroup(m_mealPage, QStringLiteral("三餐热能比"), 0, 0);
    m_mealNutrients = addGroup(m_mealPage, QStringLiteral("三餐营养素"), 1, 0);
    int row = 0;
    for (const TMealEdits &m : kMeals) {
        const QString energy = QString::fromLatin1(m.energy);
        addEdit(m_meals, row, 0, energy, str(m.caption) + QStringLiteral("(kcal)"));
        addEdit(m_meals, row, 1, energy + QStringLiteral("_encal"), str(m.caption) + QStringLiteral("热能比例(%)"));
        int col = 0;
        // Logical column col holds two edits, grams at 2·col and share at 2·col+1, and addEdit
        // doubles the column again for label and edit. For example, lunch's fat share (row 1, col
        // 1) is logical column 3, which is grid columns 6 and 7.
        for (const char *macro : kMacros) {
            const QString base = QStringLiteral("edt") + QString::fromLatin1(macro);
            const QString caption = str(m.caption) + (col == 0 ? QStringLiteral("蛋白质") : col == 1 ? QStringLiteral("脂肪") : QStringLiteral("碳水化合物"));
            addEdit(m_mealNutrients, row, col * 2, base + QLatin1Char('_') + QString::fromLatin1(m.suffix), caption + QStringLiteral("(g)"));
            addEdit(m_mealNutrients, row, col * 2 + 1, base + QStringLiteral("_P") + QString::fromLatin1(m.suffix), QStringLiteral("(%)"));
            ++col;
        }
        ++row;
    }
    // row is now 4, one past the meals; the day totals sit under the grams columns 0, 2 and 4.
    addEdit(m_meals, row, 0, QStringLiteral("edtAllc"), QStringLiteral("全天(kcal)"));
    addEdit(m_mealNutrients, row, 0, QStringLiteral("edtProAll"), QStringLiteral("全天蛋白质(g)"));
    addEdit(m_mealNutrients, row, 2, QStringLiteral("edtFatAll"), QStringLiteral("全天脂肪(g)"));
    addEdit(m_mealNutrients, row, 4, QStringLiteral("edtCHO_All"), QStringLiteral("全天碳水化合物(g)"));

    m_sourcePage = addPage(QStringLiteral("蛋白质来源"));
    QGroupBox *source = addGroup(m_sourcePage, QStringLiteral("蛋白质来源"), 0, 0);
    addEdit(source, 0, 0, QStringLiteral("edtPro_fzw"), QStringLiteral("非优质蛋白(g)"));
    addEdit(source, 0, 1, QStringLiteral("edtPro_Pfzw"), QStringLiteral("(%)"));
    addEdit(source, 1, 0, QStringLiteral("edtPro_fdw"), QStringLiteral("优质蛋白(g)"));
    addEdit(source, 1, 1, QStringLiteral("edtPro_Pfdw"), QStringLiteral("(%)"));

    m_aminoPage = addPage(QStringLiteral("氨基酸"));
    fill(addGroup(m_aminoPage, QStringLiteral("必需氨基酸"), 0, 0), kEssential, 2);
    // The non-essential group spans rows 0 and 1 of column 1, beside the essential and sulphur
    // groups.
    fill(addGroup(m_aminoPage, QStringLiteral("非必需氨基酸"), 0, 1, 2, 1), kNonEssential, 2);
    QGroupBox *sulphur = addGroup(m_aminoPage, QStringLiteral("含硫氨基酸"), 1, 0);
    fill(sulphur, kSulphur, 1);
    fill(addGroup(m_aminoPage, QStringLiteral("芳香族氨基酸"), 2, 0), kAromatic, 1);

    m_fatPage = addPage(QStringLiteral("脂肪酸"));
    fill(addGroup(m_fatPage, QStringLiteral("脂肪酸"), 0, 0), kFattyAcids, 3);

    // The groups keep their height; the room left stays below them.
    for (int i = 0; i < m_tabs->count(); ++i) {
        // Every page comes from addPage, which gives it a grid. rowCount() is the first empty row,
        // and stretching it takes up the spare height.
        auto *grid = static_cast<QGridLayout *>(m_tabs->widget(i)->layout());
        grid->setRowStretch(grid->rowCount(), 1);
    }
}

QWidget *TNutrientAnalysisPanel::addPage(const QString &title)
{
    auto *page = new QWidget(m_tabs);
    // The grid is installed on the page here, and addGroup and the constructor cast the page's
    // layout back to it.
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    m_tabs->addTab(page, title);
    return page;
}

QGroupBox *TNutrientAnalysisPanel::addGroup(QWidget *page, const QString &title, int row, int col, int rowSpan, int colSpan)
{
    // The group is a child of the page, so addEdit can take the page as the group's parent widget.
    auto *group = new QGroupBox(title, page);
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    static_cast<QGridLayout *>(page->layout())->addWidget(group, row, col, rowSpan, colSpan);
    return group;
}

TvxCurEdit *TNutrientAnalysisPanel::addEdit(QGroupBox *group, int row, int col, const QString &name, const QString &caption)
{
    auto *label = new QLabel(group);
    // Plain text, so a caption passed to SetCaption is never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(caption);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *edit = new TvxCurEdit(group);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    // Click focus only, so Tab moves past these read-only edits.
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setMinimumWidth(70);
    edit->setMaximumWidth(110);
    if (isShare(name))
        edit->SetDisplyFormat(QStringLiteral("#,##0.##"));
    label->setBuddy(edit);
    label->setObjectName(QStringLiteral("lbl") + name.mid(3));
    auto *grid = static_cast<QGridLayout *>(group->layout());
    grid->addWidget(label, row, col * 2);
    grid->addWidget(edit, row, col * 2 + 1);
    // A repeated name would replace the earlier entry in both hashes, leaving the earlier edit
    // unreachable by name.
    m_edits.insert(name, edit);
    m_labels.insert(name, label);
    // The stored page is compared with the current tab in showValue and with the page just shown
    // in flushPage.
    m_pageOf.insert(edit, group->parentWidget());
    if (const QString column = ColumnOf(name); !column.isEmpty())
        m_columnEdits.append({edit, column});
    return edit;
}

void TNutrientAnalysisPanel::SetPartVisible(TPart part, bool visible)
{
    // After the switch, the meal tab's state is derived with isHidden rather than isVisible.
    // isHidden reflects only setVisible, whereas isVisible is false for every group while the
    // panel or the meal tab is off screen.
    switch (part) {
    case TPart::Meals:
        m_meals->setVisible(visible);
        break;
    case TPart::MealNutrients:
        m_mealNutrients->setVisible(visible);
        break;
    case TPart::ProteinSource:
        m_tabs->setTabVisible(m_tabs->indexOf(m_sourcePage), visible);
        break;
    case TPart::AminoAcids:
        m_tabs->setTabVisible(m_tabs->indexOf(m_aminoPage), visible);
        break;
    case TPart::FattyAcids:
        m_tabs->setTabVisible(m_tabs->indexOf(m_fatPage), visible);
        break;
    }
    // The meal page goes when neither of its groups is left.
    m_tabs->setTabVisible(m_tabs->indexOf(m_mealPage), !m_meals->isHidden() || !m_mealNutrients->isHidden());
}

void TNutrientAnalysisPanel::SetCaption(const QString &editName, const QString &caption)
{
    if (QLabel *label = m_labels.value(editName))
        label->setText(caption);
}

QString TNutrientAnalysisPanel::Caption(const QString &editName) const
{
    const QLabel *label = m_labels.value(editName);
    return label ? label->text() : QString();
}

TvxCurEdit *TNutrientAnalysisPanel::Edit(const QString &editName) const
{
    TvxCurEdit *edit = m_edits.value(editName);
    // The edit is brought up to date first, so a caller reading an edit on a hidden page sees the
    // last value given. An unknown name gives nullptr, which flush passes over because no null key
    // is ever queued.
    flush(edit);
    return edit;
}

double TNutrientAnalysisPanel::Value(const QString &editName) const
{
    const TvxCurEdit *edit = Edit(editName);
    // It goes through Edit, so a queued value is written before it is read; an unknown name gives
    // 0.
    return edit ? edit->AsFloat() : 0.0;
}

void TNutrientAnalysisPanel::setValue(const QString &editName, double value)
{
    if (TvxCurEdit *edit = m_edits.value(editName))
        showValue(edit, value);
}

void TNutrientAnalysisPanel::showValue(TvxCurEdit *edit, double value)
{
    // A line changes a few dozen of the values: the others keep their text (formatting every
    // edit again is what an editor waits for after each line).
    auto it = m_shown.find(edit);
    // The comparison is exact, against the last value given, whether shown or queued. An edit's
    // first value is always written or queued, even 0.
    if (it != m_shown.end() && *it == value)
        return;
    m_shown.insert(edit, value);
    // A value written now also drops any older queued one, which flushPage would otherwise write
    // over it later.
    if (m_pageOf.value(edit) == m_tabs->currentWidget()) {
        m_waiting.remove(edit);
        edit->SetAsFloat(value);
    } else {
        m_waiting.insert(edit, value);
    }
}

void TNutrientAnalysisPanel::flush(TvxCurEdit *edit) const
{
    // It is const so that Edit can call it; the queue is mutable for this reason.
    const auto it = m_waiting.constFind(edit);
    if (it == m_waiting.cend())
        return;
    const double value = *it;
    m_waiting.erase(it);
    edit->SetAsFloat(value);
}

void TNutrientAnalysisPanel::flushPage(QWidget *page)
{
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (m_pageOf.value(it.key()) == page) {
            it.key()->SetAsFloat(it.value());
            // erase returns the next iterator, so the loop can remove entries while it walks.
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
}

QString TNutrientAnalysisPanel::ColumnOf(const QString &editName)
{
    // Built once, on the first call. Each column of the three lists gives the edit name "edt" plus
    // the column without its first character, so "cCa" gives "edtCa". A name produced by two lists
    // keeps the later column.
    static const QHash<QString, QString> columns = [] {
        QHash<QString, QString> c;
        for (const QString &column : TNutrientAnalysis::FoodColumns())
            c.insert(QStringLiteral("edt") + column.mid(1), column);
        for (const QString &column : TNutrientAnalysis::AminoColumns())
            c.insert(QStringLiteral("edt") + column.mid(1), column);
        for (const QString &column : TNutrientAnalysis::FatColumns())
            c.insert(QStringLiteral("edt") + column.mid(1), column);
        // The names the editors have always used for folate and alpha-tocopherol.
        c.remove(QStringLiteral("edtFa"));
        c.remove(QStringLiteral("edtAVE"));
        // With the derived edtFa and edtAVE removed, the edits actually named edtFA and edtaVE are
        // mapped to cFa and cAVE.
        c.insert(QStringLiteral("edtFA"), QStringLiteral("cFa"));
        c.insert(QStringLiteral("edtaVE"), QStringLiteral("cAVE"));
        return c;
    }();
    return columns.value(editName);
}

void TNutrientAnalysisPanel::ShowAnalysis(const TNutrientAnalysis &a)
{
    // Column sums go first. The edits set by name below take values computed other ways, and a
    // share the analysis cannot give (an empty optional) shows as 0.
    for (const auto &[edit, column] : std::as_const(m_columnEdits))
        showValue(edit, a.Total(column));
    setValue(QStringLiteral("edtPCp"), a.ProteinEnergyShare().value_or(0));
    setValue(QStringLiteral("edtPCf"), a.FatEnergyShare().value_or(0));
    setValue(QStringLiteral("edtPCc"), a.CarbohydrateEnergyShare().value_or(0));
    for (const TMealEdits &m : kMeals) {
        const QString energy = QString::fromLatin1(m.energy);
        setValue(energy, a.MealValue(m.meal, QStringLiteral("cEncal")));
        setValue(energy + QStringLiteral("_encal"), a.MealEnergyShare(m.meal).value_or(0));
        for (const char *macro : kMacros) {
            const QString column = QStringLiteral("c") + QString::fromLatin1(macro);
            const QString base = QStringLiteral("edt") + QString::fromLatin1(macro);
            // For lunch and fat, edtFat_wc gets MealValue(Lunch, "cFat") and edtFat_Pwc gets
            // MealShare(Lunch, "cFat"), or 0.
            setValue(base + QLatin1Char('_') + QString::fromLatin1(m.suffix), a.MealValue(m.meal, column));
            setValue(base + QStringLiteral("_P") + QString::fromLatin1(m.suffix), a.MealShare(m.meal, column).value_or(0));
        }
    }
    setValue(QStringLiteral("edtAllc"), a.Total(QStringLiteral("cEncal")));
    setValue(QStringLiteral("edtProAll"), a.Total(QStringLiteral("cPro")));
    setValue(QStringLiteral("edtFatAll"), a.Total(QStringLiteral("cFat")));
    setValue(QStringLiteral("edtCHO_All"), a.Total(QStringLiteral("cCHO")));
    // cProSource 0 is plant (non-high-quality) protein, 1 animal (high-quality) protein.
    setValue(QStringLiteral("edtPro_fzw"), a.ProteinBySource(0));
    setValue(QStringLiteral("edtPro_fdw"), a.ProteinBySource(1));
    setValue(QStringLiteral("edtPro_Pfzw"), a.ProteinSourceShare(0).value_or(0));
    setValue(QStringLiteral("edtPro_Pfdw"), a.ProteinSourceShare(1).value_or(0));
    // The sulphur and aromatic copies repeat the column sums of their amino acids.
    setValue(QStringLiteral("edtCys1"), a.Total(QStringLiteral("cCys")));
    setValue(QStringLiteral("edtMet1"), a.Total(QStringLiteral("cMet")));
    setValue(QStringLiteral("edtPhe1"), a.Total(QStringLiteral("cPhe")));
    setValue(QStringLiteral("edtTyr1"), a.Total(QStringLiteral("cTyr")));
}

void TNutrientAnalysisPanel::Clear()
{
    // This goes through showValue, so edits already at 0 are left alone and those on hidden pages
    // get their 0 when the page is shown.
    for (TvxCurEdit *edit : std::as_const(m_edits))
        showValue(edit, 0);
}
