/*
 * Builds and runs the PG-SGA dialog on a TPG_SGA record in seven scored items: weights and recent
 * change, food intake, symptoms, activity, conditions with stage and age, metabolic stress, and
 * physical examination, followed by the total and advice. Each item's controls feed a check_q
 * handler that passes that item's current inputs to the TPG_SGAScore built on the same record and
 * then calls ShowScores. ShowScores selects the derived stress grades and examination summaries
 * from the score and fills the labels from the record's answers, Value, Text and Advice.
 * FirstUnanswered maps the first unscored item to the control that answers it.
 */
#include "wfmPG_SGA.h"

#include "uTMessages.h"
#include "wFormEntry.h"
#include "wTvxCurEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Answer key of items 1 to 7, from which ShowScores reads each item's points.
QString ItemKey(int item)
{
    return QStringLiteral("PGSGA_%1").arg(item);
}

//! The examination sites graded in item 7: three for fat, six for muscle, three for fluid.
const QStringList &GradingRowCaptions()
{
    // The caption at row r labels m_grading[r], so this order must follow the rows of
    // PG_SGA::GradingRowKind.
    static const QStringList captions{
        QStringLiteral("眼眶脂肪垫"), QStringLiteral("三头肌皮褶厚度"), QStringLiteral("下肋脂肪厚度"),
        QStringLiteral("颞部（颞肌）"), QStringLiteral("锁骨部位（胸部三角肌）"), QStringLiteral("肩部（三角肌）"),
        QStringLiteral("骨间肌肉"), QStringLiteral("肩胛部（背阔肌、斜方肌、三角肌）"), QStringLiteral("大腿（四头肌）"),
        QStringLiteral("踝部水肿"), QStringLiteral("骶部水肿"), QStringLiteral("腹水"),
    };
    return captions;
}
} // namespace

TfmPG_SGA::TfmPG_SGA(QWidget *owner, TPG_SGA &record)
    : TQuestionnaireForm(owner, QStringLiteral("病人提供的主观整体营养状况评量表(PG-SGA)"),
                         QStringLiteral("PG-SGA调查表还没有完成。")),
      m_record(record), m_score(record)
{
    setObjectName(QStringLiteral("fmPG_SGA"));
    resize(820, 680);
    // Stores the item's points label in m_itemScores at the item number, 1 to 7, which is how
    // InitForm and ShowScores index it.
    const auto scoreLine = [this](int item) {
        m_itemScores[item] = AddSummaryLine(m_items, QStringLiteral("得分："), QStringLiteral("lblResult%1").arg(item));
    };

    // 1. Weight.
    AddHeading(m_items, QStringLiteral("1. 体重"));
    lblQ1 = NewLabel({}, QStringLiteral("lblQ1"));
    m_items->addWidget(lblQ1);
    auto *weights = new QHBoxLayout;
    weights->addWidget(new QLabel(QStringLiteral("1个月前我的体重是")));
    udWeight_1m = NewWeightSpin(QStringLiteral("udWeight_1m"), PG_SGA::PreviousWeightMax, QStringLiteral("1个月前的体重"));
    weights->addWidget(udWeight_1m);
    weights->addWidget(new QLabel(QStringLiteral("kg，6个月前我的体重是")));
    udWeight_6m = NewWeightSpin(QStringLiteral("udWeight_6m"), PG_SGA::PreviousWeightMax, QStringLiteral("6个月前的体重"));
    weights->addWidget(udWeight_6m);
    weights->addWidget(new QLabel(QStringLiteral("kg")));
    weights->addStretch(1);
    m_items->addLayout(weights);
    // One handler serves both weights and the recent-change choice, and it reads all three each
    // time.
    rgQ1 = AddChoices(m_items, QStringLiteral("rgQ1"), QStringLiteral("最近2周内我的体重:"), PG_SGA::RecentChangeCaptions(), 3);
    scoreLine(1);
    connect(udWeight_1m, &QSpinBox::valueChanged, this, Guarded(this, &TfmPG_SGA::check_q1));
    connect(udWeight_6m, &QSpinBox::valueChanged, this, Guarded(this, &TfmPG_SGA::check_q1));
    connect(rgQ1.group, &QButtonGroup::idClicked, this, Guarded(this, &TfmPG_SGA::check_q1));

    // 2. Food intake.
    AddHeading(m_items, QStringLiteral("2. 膳食摄入（饭量）"));
    rgQ2_1 = AddChoices(m_items, QStringLiteral("rgQ2_1"), QStringLiteral("与我的正常饮食相比，上个月的饭量："),
                        PG_SGA::IntakeChangeCaptions(), 3);
    rgQ2_2 = AddChoices(m_items, QStringLiteral("rgQ2_2"), QStringLiteral("我现在进食："), PG_SGA::IntakeNowCaptions(), 3);
    scoreLine(2);
    connect(rgQ2_1.group, &QButtonGroup::idClicked, this, Guarded(this, &TfmPG_SGA::check_q2));
    connect(rgQ2_2.group, &QButtonGroup::idClicked, this, Guarded(this, &TfmPG_SGA::check_q2));

    // 3. Symptoms.
    AddHeading(m_items, QStringLiteral("3. 症状"));
    auto *symptoms = new QGroupBox(QStringLiteral("最近2周我存在以下问题影响我的饭量："));
    auto *symptomGrid = new QGridLayout(symptoms);
    const QStringList &symptomCaptions = PG_SGA::SymptomCaptions();
    for (int i = 0; i < symptomCaptions.size(); ++i) {
        auto *chk = new QCheckBox(symptomCaptions.at(i));
        chk->setObjectName(QStringLiteral("chkQ3_%1").arg(i + 1));
        chk->setProperty("Tag", 3);
        m_symptoms << chk;
        connect(chk, &QCheckBox::clicked, this, Guarded(this, &TfmPG_SGA::check_q3));
        // The pain box, found by its caption, gets the pain-site edit beside it in the same grid
        // cell.
        if (symptomCaptions.at(i).startsWith(QStringLiteral("疼痛"))) {
            // The place of the pain is noted for the dietitian; it does not score.
            auto *cell = new QHBoxLayout;
            cell->addWidget(chk);
            edtTtbw = new QLineEdit;
            edtTtbw->setObjectName(QStringLiteral("edtTtbw"));
            edtTtbw->setMaximumWidth(120);
            cell->addWidget(edtTtbw);
            cell->addStretch(1);
            // Three to a line: symptom i sits at row i/3 and column i%3, so the fifth (i=4) lands
            // at row 1, column 1.
            symptomGrid->addLayout(cell, i / 3, i % 3);
        } else {
            symptomGrid->addWidget(chk, i / 3, i % 3);
        }
    }
    m_items->addWidget(symptoms);
    scoreLine(3);

    // 4. Activity and function.
    AddHeading(m_items, QStringLiteral("4. 活动和功能"));
    rgQ4 = AddChoices(m_items, QStringLiteral("rgQ4"), QStringLiteral("上个月我的总体活动情况是："), PG_SGA::ActivityCaptions(), 1);
    scoreLine(4);
    connect(rgQ4.group, &QButtonGroup::idClicked, this, Guarded(this, &TfmPG_SGA::check_q4));

    // 5. Disease and age.
    AddHeading(m_items, QStringLiteral("5. 疾病及其与营养需求的关系"));
    auto *conditions = new QGroupBox(QStringLiteral("所有相关诊断："));
    auto *conditionGrid = new QGridLayout(conditions);
    const QStringList &conditionCaptions = PG_SGA::ConditionCaptions();
    for (int i = 0; i < conditionCaptions.size(); ++i) {
        auto *chk = new QCheckBox(conditionCaptions.at(i));
        chk->setObjectName(QStringLiteral("chkQ5_%1").arg(i + 1));
        chk->setProperty("Tag", 5);
        m_conditions << chk;
        conditionGrid->addWidget(chk, i / 3, i % 3);
        connect(chk, &QCheckBox::clicked, this, Guarded(this, &TfmPG_SGA::check_q5));
    }
    m_items->addWidget(conditions);
    rgQ5_fq = AddChoices(m_items, QStringLiteral("rgQ5_fq"), QStringLiteral("原发疾病分期："), PG_SGA::StageCaptions(), 5);
    auto *ageRow = new QHBoxLayout;
    lblQ5_age = NewLabel({}, QStringLiteral("lblQ5_age"));
    ageRow->addWidget(lblQ5_age);
    ageRow->addSpacing(20);
    // The operator cannot change this box; FillControls ticks it from the score.
    chkQ5_age65 = new QCheckBox(PG_SGA::AgeCaption());
    chkQ5_age65->setObjectName(QStringLiteral("chkQ5_age65"));
    chkQ5_age65->setProperty("Tag", 5);
    ShowReadOnly(chkQ5_age65); // follows the patient's age
    ageRow->addWidget(chkQ5_age65);
    ageRow->addStretch(1);
    m_items->addLayout(ageRow);
    scoreLine(5);

    // 6. Metabolic demand: the entered values grade the three kinds of stress.
    AddHeading(m_items, QStringLiteral("6.代谢需要量"));
    // Object name, caption, unit and choice-group name of each stress row. Entry s is used as
    // PG_SGA::TStress(s), so the entries must follow that order.
    struct TStressRow
    {
        const char *name;
        QString caption;
        QString unit;
        const char *group;
    };
    const TStressRow stressRows[] = {
        {"edtQ6_tw", QStringLiteral("体温："), QStringLiteral("℃"), "rgQ6_tw"},
        {"edtQ6_fzxs", QStringLiteral("发热持续时间："), QStringLiteral("小时"), "rgQ6_fzxs"},
        {"edtQ6_jsyl", QStringLiteral("糖皮质激素用量（强的松/d）"), QStringLiteral("mg"), "rgQ6_jsyl"},
    };
    // Loops up to StressCount, so stressRows needs at least that many entries.
    for (int s = 0; s < PG_SGA::StressCount; ++s) {
        auto *row = new QHBoxLayout;
        auto *caption = new QLabel(stressRows[s].caption);
        caption->setMinimumWidth(170);
        row->addWidget(caption);
        auto *edit = new TvxCurEdit;
        edit->setObjectName(QString::fromLatin1(stressRows[s].name));
        edit->setMaximumWidth(90);
        m_stressEdits[s] = edit;
        row->addWidget(edit);
        auto *unit = new QLabel(stressRows[s].unit);
        unit->setMinimumWidth(32);
        row->addWidget(unit);
        auto *column = new QVBoxLayout;
        // No handler is connected to these groups; ShowScores selects the grade that the score
        // derives from the entered value.
        m_stressGroups[s] = AddChoices(column, QString::fromLatin1(stressRows[s].group), {}, PG_SGA::StressCaptions(), 4, {}, true);
        row->addLayout(column, 1);
        m_items->addLayout(row);
        // OnChange hands over the edit itself, and check_q6 finds its stress by comparing
        // pointers.
        connect(edit, &TvxCurEdit::OnChange, this, Guarded(this, &TfmPG_SGA::check_q6));
    }
    scoreLine(6);

    // 7. Physical examination: each site graded, the worst grade of each kind summarised.
    AddHeading(m_items, QStringLiteral("7.体格检查"));
    // One table: a site per line with its four grades, the worst grade of each kind below its sites.
    static const char *const summaryNames[] = {"rgQ7_zf", "rgQ7_jr", "rgQ7_ty"};
    static const char *const summaryCaptions[] = {"脂肪储备（总评）", "肌肉情况（总评）", "液体情况（总评）"};
    auto *exam = new QGroupBox;
    exam->setObjectName(QStringLiteral("plQ7"));
    auto *examGrid = new QGridLayout(exam);
    examGrid->setColumnStretch(0, 1);
    examGrid->setHorizontalSpacing(14);
    int line = 0;
    // Adds one line to the examination grid, with the caption in column 0 and one radio per
    // wasting grade from column 1, each with an id equal to its grade. Summary lines are read-only
    // and bold, and only ShowScores sets them.
    const auto addGrades = [&](const QString &name, const QString &caption, bool summary) {
        auto *label = new QLabel(caption);
        auto *group = new QButtonGroup(exam);
        group->setObjectName(name);
        examGrid->addWidget(label, line, 0);
        for (int g = 0; g < PG_SGA::WastingCaptions().size(); ++g) {
            auto *rb = new QRadioButton(PG_SGA::WastingCaptions().at(g));
            group->addButton(rb, g);
            examGrid->addWidget(rb, line, g + 1);
            if (summary)
                ShowReadOnly(rb);
        }
        if (summary) {
            QFont f = label->font();
            f.setBold(true);
            label->setFont(f);
            label->setStyleSheet(QStringLiteral("color:#1f3b63;"));
        }
        ++line;
        return group;
    };
    for (int row = 0; row < PG_SGA::GradingRowCount; ++row) {
        const PG_SGA::TKind kind = PG_SGA::GradingRowKind(row);
        m_grading[row] = addGrades(QStringLiteral("rgQ7_%1").arg(row + 1), GradingRowCaptions().at(row), false);
        m_grading[row]->setProperty("Tag", PG_SGA::KindTag(kind));
        connect(m_grading[row], &QButtonGroup::idClicked, this, Guarded(this, &TfmPG_SGA::check_q7));
        // A kind's summary line follows its last row, found by looking ahead to the next row's
        // kind, so the rows of one kind must be contiguous; otherwise a kind would get two
        // summaries and m_summaries would keep the later one.
        if (row + 1 == PG_SGA::GradingRowCount || PG_SGA::GradingRowKind(row + 1) != kind) {
            // summaryNames and summaryCaptions are indexed by the kind value, so they must list
            // the kinds in TKind order.
            m_summaries[kind] = addGrades(QString::fromLatin1(summaryNames[kind]), QString::fromUtf8(summaryCaptions[kind]), true);
            auto *rule = new QFrame;
            rule->setFrameShape(QFrame::HLine);
            rule->setFrameShadow(QFrame::Sunken);
            // The rule spans the caption column and the four grade columns and takes a line of its
            // own.
            examGrid->addWidget(rule, line++, 0, 1, 5);
        }
    }
    m_items->addWidget(exam);
    TChoiceBlock kinds = AddChoices(m_items, QStringLiteral("rgQ7_kind"), QStringLiteral("评分依据"), PG_SGA::KindCaptions(), 3, {}, true);
    SelectChoice(kinds.group, 0);
    AddNote(m_items, QStringLiteral("肌肉缺乏比脂肪缺乏更能影响评分。默认肌肉。"));
    scoreLine(7);

    // The quantitative result.
    AddHeading(m_items, QStringLiteral("一、定量评价"));
    lblResult = AddSummaryLine(m_items, QStringLiteral("定量评价总评分："), QStringLiteral("lblResult"));
    auto *adviceRow = new QHBoxLayout;
    auto *adviceCaption = new QLabel(QStringLiteral("建议："));
    adviceRow->addWidget(adviceCaption, 0, Qt::AlignTop);
    lblResultAdvice = NewLabel({}, QStringLiteral("lblResultAdvice"));
    lblResultAdvice->setWordWrap(true);
    adviceRow->addWidget(lblResultAdvice, 1);
    m_items->addLayout(adviceRow);
    m_items->addStretch(1);

    // Called last, so InitForm finds the pain-site edit and every score label.
    FormCreate();
}

bool TfmPG_SGA::Execute(QWidget *owner, TPG_SGA &record)
{
    TfmPG_SGA form(owner, record);
    return form.exec() == QDialog::Accepted;
}

void TfmPG_SGA::FormCreate()
{
    TQuestionnaireForm::FormCreate();
    InitForm();
}

void TfmPG_SGA::InitForm()
{
    // Ensures nothing of an earlier answer shows before ShowScores fills the labels.
    edtTtbw->clear();
    for (int item = 1; item <= 7; ++item)
        m_itemScores[item]->clear();
    for (QLabel *label : {lblResult, lblResultAdvice, lbResultValue, lblConclusion})
        label->clear();
    ScrollToTop();
}

void TfmPG_SGA::FillControls()
{
    lblQ1->setText(QStringLiteral("我现在的体重是 %1 kg，我的身高是 %2 m").arg(m_record.Weight).arg(Fixed2(m_record.Height / 100.0)));
    lblQ5_age->setText(QStringLiteral("年龄：%1").arg(m_record.Age));
    // Start() comes before the preset weights are read from the score.
    m_score.Start();
    {
        // Both spinners are blocked, so presetting them does not run check_q1.
        const QSignalBlocker block1(udWeight_1m);
        const QSignalBlocker block6(udWeight_6m);
        udWeight_1m->setValue(m_score.OneMonthWeight());
        udWeight_6m->setValue(m_score.SixMonthWeight());
    }
    chkQ5_age65->setChecked(m_score.IsAgeTicked());
    // The stress edits start at 0 as built: item 6 of a reopened record keeps its stored score
    // until the operator enters a value.
    ShowScores();
}

void TfmPG_SGA::check_q1()
{
    // Weights set while the form is still being built are not answers.
    if (!m_shown)
        return;
    // The recent change and both weights are passed every time, whichever control fired.
    m_score.SetRecentChange(Chosen(rgQ1.group));
    m_score.SetOneMonthWeight(udWeight_1m->value());
    m_score.SetSixMonthWeight(udWeight_6m->value());
    ShowScores();
}

void TfmPG_SGA::check_q2()
{
    m_score.SetIntakeChange(Chosen(rgQ2_1.group));
    m_score.SetIntakeNow(Chosen(rgQ2_2.group));
    ShowScores();
}

void TfmPG_SGA::check_q3()
{
    // Every box's state is passed again, not only the clicked one, so the score holds the whole
    // set.
    for (int i = 0; i < m_symptoms.size(); ++i)
        m_score.SetSymptom(i, m_symptoms.at(i)->isChecked());
    ShowScores();
}

void TfmPG_SGA::check_q4()
{
    m_score.SetActivity(Chosen(rgQ4.group));
    ShowScores();
}

void TfmPG_SGA::check_q5()
{
    for (int i = 0; i < m_conditions.size(); ++i)
        m_score.SetCondition(i, m_conditions.at(i)->isChecked());
    ShowScores();
}

void TfmPG_SGA::check_q6(TvxCurEdit *sender)
{
    // Only the edit that changed updates its stress, using the value from AsFloat; the other
    // stresses keep theirs.
    for (int s = 0; s < PG_SGA::StressCount; ++s) {
        if (m_stressEdits[s] == sender)
            m_score.SetStress(PG_SGA::TStress(s), sender->AsFloat());
    }
    ShowScores();
}

void TfmPG_SGA::check_q7()
{
    // Every row's grade is passed again, ungraded rows included, as Chosen returns them.
    for (int row = 0; row < PG_SGA::GradingRowCount; ++row)
        m_score.SetGrading(row, Chosen(m_grading[row]));
    ShowScores();
}

QWidget *TfmPG_SGA::FirstUnanswered() const
{
    // FirstUnscored gives the first item still without points, 1 to 7; any other value means no
    // item is left.
    switch (m_score.FirstUnscored()) {
    case 1:
        // The weight loss is scored from a previous weight; the recent change alone scores nothing.
        return udWeight_1m;
    case 2:
        return FirstChoice(rgQ2_1.group);
    case 3:
        return m_symptoms.value(0);
    case 4:
        return FirstChoice(rgQ4.group);
    case 5:
        return FirstChoice(rgQ5_fq.group);
    case 6:
        // Item 6 leads to the first stress edit, the body temperature.
        return m_stressEdits[0];
    case 7:
        // Item 7 is scored from the muscle rows alone: the refusal leads to the first of them
        // still ungraded, not to a fat or fluid row that scores nothing here.
        for (int row = 0; row < PG_SGA::GradingRowCount; ++row)
            if (PG_SGA::GradingRowKind(row) == PG_SGA::KindMuscle && m_score.Grading(row) < 0)
                return FirstChoice(m_grading[row]);
        return nullptr;
    default:
        return nullptr;
    }
}

void TfmPG_SGA::ShowScores()
{
    // Stress grades and kind summaries are worked out by the score and only shown here, never read
    // back from the buttons.
    for (int s = 0; s < PG_SGA::StressCount; ++s)
        SelectChoice(m_stressGroups[s].group, m_score.StressGrade(PG_SGA::TStress(s)));
    for (int kind = 0; kind < PG_SGA::KindCount; ++kind)
        SelectChoice(m_summaries[kind], m_score.Summary(PG_SGA::TKind(kind)));
    for (int item = 1; item <= 7; ++item)
        m_itemScores[item]->setText(AnswerText(m_record.GetAnswer(ItemKey(item))));
    lblResult->setText(ScoreText(m_record.Value));
    // The advice follows the conclusion after a blank line, and only when there is a conclusion.
    lblResultAdvice->setText(m_record.Text.isEmpty() ? QString() : m_record.Text + QStringLiteral("\n\n") + m_record.Advice);
    ShowResult(m_record.Value, m_record.Text);
}
