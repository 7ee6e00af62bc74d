/*
 * Shows the stored group DRIs row read-only: a header with head count and mean age above four
 * group boxes of value edits, one edit per reference value. The constructor builds every edit from
 * the tables below and records each one in m_edits by its object name. InitForm then calls
 * LoadGroupDRIs, which turns each edit name into a column of the row and fills the edit from it.
 * MemberCount, Age and Value read back what was last shown.
 */
#include "wOrganizationDRIs.h"

#include "uTDRIs.h"
#include "wTvxCurEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Describes one read-only value edit: name becomes the edit's object name and its key in m_edits,
// and caption is the text of the label beside it. LoadGroupDRIs drops the first three characters
// of a name and prefixes 'c' to get a column name, so every name must keep its three-character
// head: "edtCa" looks up column "cCa".
struct TValueEdit
{
    const char *name;
    const char16_t *caption;
};
// The four tables hold 8, 14, 13 and 2 entries, 37 edits in all, and their order is the order the
// edits take in the grids.
const TValueEdit kEnergy[] = {{"edtEncal", u"能量(kcal)"}, {"edtEnJ", u"能量(MJ)"},  {"edtPro", u"蛋白质(g)"},
                              {"edtPCp", u"占热能(%)"},    {"edtFat", u"脂肪(g)"},     {"edtPCf", u"占热能(%)"},
                              {"edtCHO", u"碳水化合物(g)"}, {"edtPCc", u"占热能(%)"}};
const TValueEdit kElements[] = {{"edtCa", u"钙(mg)"}, {"edtP", u"磷(mg)"},  {"edtK", u"钾(mg)"},  {"edtNa", u"钠(mg)"},
                                {"edtMg", u"镁(mg)"}, {"edtFe", u"铁(mg)"}, {"edtZn", u"锌(mg)"}, {"edtSe", u"硒(μg)"},
                                {"edtCu", u"铜(mg)"}, {"edtMn", u"锰(mg)"}, {"edtI", u"碘(μg)"},  {"edtF", u"氟(mg)"},
                                {"edtCr", u"铬(μg)"}, {"edtMo", u"钼(μg)"}};
const TValueEdit kVitamins[] = {{"edtVA", u"维生素A(μgRE)"}, {"edtVE", u"维生素E(mgα-TE)"}, {"edtVD", u"维生素D(μg)"},
                                {"edtVB1", u"维生素B1(mg)"},  {"edtVB2", u"维生素B2(mg)"},    {"edtNn", u"烟酸(mgNE)"},
                                {"edtVC", u"维生素C(mg)"},    {"edtFA", u"叶酸(μgDFE)"},      {"edtVB6", u"维生素B6(mg)"},
                                {"edtVB12", u"维生素B12(μg)"}, {"edtPA", u"泛酸(mg)"},          {"edtCholine", u"胆碱(mg)"},
                                {"edtBi", u"生物素(μg)"}};
const TValueEdit kOthers[] = {{"edtDf", u"膳食纤维(g)"}, {"edtCholesterol", u"胆固醇(mg)"}};

} // namespace

TfmOrganizationDRIs::TfmOrganizationDRIs(QWidget *owner, TDRIsManager *manager) : TBaseForm(owner), m_manager(manager)
{
    setObjectName(QStringLiteral("TfmOrganizationDRIs"));
    setWindowTitle(QStringLiteral("团体DRIs"));
    resize(900, 640);
    auto *outer = new QHBoxLayout(this);
    pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    // The content panel is capped in width and centred between two stretches, so a wide window
    // does not spread the grids apart.
    pnl1->setMaximumWidth(860);
    outer->addStretch();
    outer->addWidget(pnl1, 10);
    outer->addStretch();
    auto *layout = new QVBoxLayout(pnl1);

    auto *head = new QHBoxLayout;
    lblMembercount = new QLabel(pnl1);
    lblMembercount->setObjectName(QStringLiteral("lblMembercount"));
    lblAge = new QLabel(pnl1);
    lblAge->setObjectName(QStringLiteral("lblAge"));
    // Each pair puts a caption label and then its value label into the header row; only the value
    // labels get the bold style and minimum width.
    for (auto [label, caption] : {std::pair{lblMembercount, QStringLiteral("成员人数")}, std::pair{lblAge, QStringLiteral("平均年龄")}}) {
        auto *l = new QLabel(caption + QStringLiteral("："), pnl1);
        label->setStyleSheet(QStringLiteral("font-weight: bold; color: #1f5f8b;"));
        label->setMinimumWidth(80);
        head->addWidget(l);
        head->addWidget(label);
    }
    head->addStretch();
    layout->addLayout(head);

    // Lays out one group box: entry i goes to grid row i / columns, with its label in column 2 *
    // (i % columns) and its edit one column to the right. With 4 columns the sixth entry (i = 5)
    // lands in row 1, label in column 2, edit in column 3.
    auto group = [&](const QString &title, const auto &edits, int columns) {
        auto *box = new QGroupBox(title, pnl1);
        auto *grid = new QGridLayout(box);
        int i = 0;
        for (const TValueEdit &e : edits) {
            auto *edit = new TvxCurEdit(box);
            const QString name = QString::fromLatin1(e.name);
            edit->setObjectName(name);
            edit->setReadOnly(true);
            auto *label = new QLabel(QString::fromUtf16(e.caption), box);
            label->setBuddy(edit);
            grid->addWidget(label, i / columns, (i % columns) * 2);
            grid->addWidget(edit, i / columns, (i % columns) * 2 + 1);
            m_edits.insert(name, edit);
            ++i;
        }
        layout->addWidget(box);
    };
    group(QStringLiteral(" 能量及三大营养素RNIs "), kEnergy, 4);
    group(QStringLiteral(" 常量和微量元素的 RNIs 或 AIs "), kElements, 4);
    group(QStringLiteral(" 脂溶性和水溶性维生素的 RNIs 或 AIs  "), kVitamins, 4);
    group(QStringLiteral("其他"), kOthers, 4);
    for (const QString &legend : {QStringLiteral("RNI(Recommended Nutrient Intake) - 推荐摄入量"),
                                  QStringLiteral("AI(Adequate Intake) - 适宜摄入量")})
        layout->addWidget(new QLabel(legend, pnl1));
    layout->addStretch();
    // Every edit must already be in m_edits when InitForm loads the row, so all groups are built
    // before this call.
    FormCreate();
    InitForm();
}

TfmOrganizationDRIs::~TfmOrganizationDRIs() = default;

void TfmOrganizationDRIs::InitForm()
{
    TBaseForm::InitForm();
    LoadGroupDRIs();
}

void TfmOrganizationDRIs::LoadGroupDRIs()
{
    // With no manager, or no group row, nothing is shown; a row with a negative ID counts as no
    // row.
    std::unique_ptr<TDRIs> row = m_manager ? m_manager->GetByType(dtGroup) : nullptr;
    const bool shown = row && row->ID() >= 0;
    lblMembercount->setText(shown ? row->cPL() : QString());
    // The age label shows the row's cAge_min.
    lblAge->setText(shown ? QString::number(row->cAge_min()) : QString());
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it) {
        // For "edtSe" the column looked up is "cSe". A name with no matching column, or no row at
        // all, clears its edit so that no earlier value stays on screen.
        const int column = shown ? row->Def().IndexOf(QLatin1Char('c') + it.key().mid(3)) : -1;
        if (column >= 0)
            it.value()->SetAsFloat(row->AsFloat(column));
        else
            it.value()->clear();
    }
}

QString TfmOrganizationDRIs::MemberCount() const
{
    return lblMembercount->text();
}

QString TfmOrganizationDRIs::Age() const
{
    return lblAge->text();
}

double TfmOrganizationDRIs::Value(const QString &editName) const
{
    // An unknown edit name gives 0.0, which cannot be told apart from a shown zero.
    const TvxCurEdit *edit = m_edits.value(editName);
    return edit ? edit->AsFloat() : 0.0;
}
