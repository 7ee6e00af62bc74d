/*
 * Builds and runs the NRS 2002 dialog on a TNRS2002 record in three scored sections. Disease
 * severity comes from the ticked diagnoses or the normal option. Nutritional status comes from
 * BMI, a previous weight with its period, and the week's food intake. The third section is age.
 * Each handler passes its inputs to the TNRS2002Score built on the same record and redraws its
 * section, which ends in ShowTotal; all labels are filled from the record's answers, Value and
 * Text. FirstUnanswered checks only the period and food-intake choices.
 */
#include "wfmNRS2002.h"

#include "uTMessages.h"
#include "wFormEntry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Formats one stored answer of the record with the base form's AnswerText, for the keys the
// sections read.
QString Answer(const TNRS2002 &record, const QString &key)
{
    return TQuestionnaireForm::AnswerText(record.GetAnswer(key));
}
} // namespace

TfmNRS2002::TfmNRS2002(QWidget *owner, TNRS2002 &record)
    : TQuestionnaireForm(owner, QStringLiteral("营养风险筛查2002（NRS 2002）"),
                         QStringLiteral("营养风险筛查2002（NRS 2002）还没有完成。")),
      m_record(record), m_score(record)
{
    setObjectName(QStringLiteral("fmNRS2002"));

    // Section one: the severity options, each followed by the diagnoses of that severity.
    AddHeading(m_items, QStringLiteral("（一）主要诊断"));
    auto *disease = new QGroupBox;
    auto *grid = new QGridLayout(disease);
    // Columns 1 and 2 hold the diagnoses and share the spare width; column 0 holds the options and
    // column 3 their points.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    // Button ids equal the severity, so SelectChoice with a severity taken from m_score checks the
    // matching option.
    m_severityGroup = new QButtonGroup(disease);
    int row = 0;
    for (int s = 0; s <= 3; ++s) {
        auto *rb = new QRadioButton(NRS2002::SeverityCaptions().at(s));
        rb->setObjectName(QStringLiteral("rb1_%1").arg(s));
        rb->setProperty("Tag", s);
        m_severityGroup->addButton(rb, s);
        m_severity << rb;
        if (s > 0)
            ShowReadOnly(rb); // shows the highest ticked severity
        QLabel *score = NewScoreLabel(QStringLiteral("lblResult1_%1").arg(s));
        m_severityScore << score;
        grid->addWidget(rb, row, 0, Qt::AlignTop);
        grid->addWidget(score, row, 3, Qt::AlignTop);
        // The diagnoses of a severity follow its option, two to a line, in one set of columns.
        int n = 0;
        for (int i = 0; i < NRS2002::Diagnoses().size(); ++i) {
            // Severity 0 (normal) lists no diagnoses; every other option lists the diagnoses whose
            // severity equals it.
            if (s == 0 || NRS2002::Diagnoses().at(i).severity != s)
                continue;
            auto *chk = new QCheckBox(NRS2002::Diagnoses().at(i).caption);
            chk->setObjectName(QStringLiteral("chk%1").arg(i + 1));
            chk->setProperty("Tag", s);
            // With n counting the diagnoses already placed for this option, the n-th goes to row
            // row+n/2 and column 1+n%2, so three diagnoses fill (row,1), (row,2) and (row+1,1).
            grid->addWidget(chk, row + n / 2, 1 + n % 2);
            ++n;
            m_diagnoses << chk;
            connect(chk, &QCheckBox::clicked, this, Guarded(this, &TfmNRS2002::_check_checkbox));
        }
        // Moves past the rows used, with at least one row for an option without diagnoses; three
        // diagnoses take (3+1)/2 = 2 rows.
        row += std::max(1, (n + 1) / 2);
    }
    // Diagnoses were added by severity; keep them in the order of their indexes.
    std::sort(m_diagnoses.begin(), m_diagnoses.end(), [](QCheckBox *a, QCheckBox *b) {
        // Compares, as an integer, the number after "chk", which is the diagnosis index plus one,
        // so chk10 sorts after chk9. A box's position in m_diagnoses is the index that
        // _check_checkbox and ShowSection1 pass to m_score.
        return a->objectName().mid(3).toInt() < b->objectName().mid(3).toInt();
    });
    // Only the normal option takes clicks; ShowSection1 sets the others from the score.
    connect(m_severity.at(0), &QRadioButton::clicked, this, Guarded(this, &TfmNRS2002::rb1_0Click));
    m_items->addWidget(disease);
    lblResult1 = AddSummaryLine(m_items, QStringLiteral("小结："), QStringLiteral("lblResult1"));
    AddNote(m_items, QStringLiteral("说明：总分为以上4项评分为最高者，不累加计分，总分不超过3分"));

    // Section two: BMI, weight loss and food intake; the highest of the three counts.
    AddHeading(m_items, QStringLiteral("（二）营养状况受损评分"));
    auto *bmiRow = new QHBoxLayout;
    lbl2_1 = NewLabel({}, QStringLiteral("lbl2_1"));
    lbl2_1->setWordWrap(true);
    bmiRow->addWidget(lbl2_1, 1);
    bmiRow->addWidget(new QLabel(QStringLiteral("得分：")));
    lblResult2_1 = NewScoreLabel(QStringLiteral("lblResult2_1"));
    bmiRow->addWidget(lblResult2_1);
    m_items->addLayout(bmiRow);
    AddNote(m_items, QStringLiteral("说明：<18.5，计3分，否则计0分"));

    m_items->addWidget(NewLabel(QStringLiteral("2. 近期（1～3个月）体重是否下降？")));
    auto *weightRow = new QHBoxLayout;
    weightRow->addWidget(new QLabel(QStringLiteral("原来体重:")));
    udAge = NewWeightSpin(QStringLiteral("udAge"), NRS2002::PreviousWeightMax, QStringLiteral("原来体重"));
    weightRow->addWidget(udAge);
    lbl2_2 = NewLabel(QStringLiteral("kg"), QStringLiteral("lbl2_2"));
    weightRow->addWidget(lbl2_2, 1);
    m_items->addLayout(weightRow);
    rg2_2 = AddChoices(m_items, QStringLiteral("rg2_2"), QStringLiteral("体重下降的时间"), NRS2002::PeriodCaptions(), 3,
                       QStringLiteral("lblResult2_2"));
    AddNote(m_items, QStringLiteral("在3个月内下降＞5%计1分，2个月内为2分，1个月内为3分；体重下降没有超过5％（即便是选择了以上3个日期），"
                                    "或在3个月以上下降超过5％，计为0分"));
    m_items->addWidget(NewLabel(QStringLiteral("3. 一周内进食量是否减少？")));
    rg2_3 = AddChoices(m_items, QStringLiteral("rg2_3"), QStringLiteral("食量减少"), NRS2002::FoodIntakeCaptions(), 4,
                       QStringLiteral("lblResult2_3"));
    AddNote(m_items, QStringLiteral("说明：计分分别为0分、1分、2分和3分"));
    lblResult2 = AddSummaryLine(m_items, QStringLiteral("小结："), QStringLiteral("lblResult2"));
    AddNote(m_items, QStringLiteral("说明：上述3个小结评分中取1个最高值，不累加"));
    // All three inputs go to one slot that reads them all, so it does not matter which one
    // changed.
    connect(udAge, &QSpinBox::valueChanged, this, Guarded(this, &TfmNRS2002::check_section2));
    connect(rg2_2.group, &QButtonGroup::idClicked, this, Guarded(this, &TfmNRS2002::check_section2));
    connect(rg2_3.group, &QButtonGroup::idClicked, this, Guarded(this, &TfmNRS2002::check_section2));

    // Section three: age.
    AddHeading(m_items, QStringLiteral("（三）年龄评分"));
    auto *ageRow = new QHBoxLayout;
    ageRow->addWidget(new QLabel(QStringLiteral("年龄：")));
    lblAge = NewLabel({}, QStringLiteral("lblAge"));
    ageRow->addWidget(lblAge);
    ageRow->addStretch(1);
    ageRow->addWidget(new QLabel(QStringLiteral("得分：")));
    lblResult3 = NewScoreLabel(QStringLiteral("lblResult3"));
    ageRow->addWidget(lblResult3);
    m_items->addLayout(ageRow);
    AddNote(m_items, QStringLiteral("说明：≥70岁为1分，否则为0分"));

    // The totals.
    AddHeading(m_items, QStringLiteral("营养风险总评分"));
    lblResultAll1 = AddSummaryLine(m_items, QStringLiteral("疾病评分："), QStringLiteral("lblResultAll1"));
    lblResultAll2 = AddSummaryLine(m_items, QStringLiteral("营养状况受损评分："), QStringLiteral("lblResultAll2"));
    lblResultAll3 = AddSummaryLine(m_items, QStringLiteral("年龄评分："), QStringLiteral("lblResultAll3"));
    lblResultAll = AddSummaryLine(m_items, QStringLiteral("营养风险总评分"), QStringLiteral("lblResultAll"));
    AddNote(m_items, QStringLiteral("说明：总分≥3分：有营养风险；总分＜3分：无营养风险"));
    m_items->addStretch(1);

    // Called last, so InitForm can find and clear all the lblResult labels built above.
    FormCreate();
}

bool TfmNRS2002::Execute(QWidget *owner, TNRS2002 &record)
{
    TfmNRS2002 form(owner, record);
    return form.exec() == QDialog::Accepted;
}

void TfmNRS2002::FormCreate()
{
    TQuestionnaireForm::FormCreate();
    InitForm();
}

void TfmNRS2002::InitForm()
{
    // Clears every child label whose name starts with lblResult, which covers the per-severity
    // labels and the names given to AddChoices, plus the value and conclusion labels.
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->objectName().startsWith(QStringLiteral("lblResult")) || label == lbResultValue || label == lblConclusion)
            label->clear();
    }
    // The per-severity points stay hidden until ShowSection1 shows the one for the chosen option.
    for (QLabel *label : m_severityScore)
        label->hide();
    ScrollToTop();
}

void TfmNRS2002::FillControls()
{
    // Height is divided by 100 for the metres the caption names; for example, 165 becomes 1.65
    // before formatting.
    lbl2_1->setText(QStringLiteral("1. 人体测量：身高 %1 m（精确到0.5cm），体重 %2 kg（精确到0.2kg），BMI %3 kg/m2")
                        .arg(Fixed2(m_record.Height / 100.0))
                        .arg(m_record.Weight)
                        .arg(Fixed2(m_record.BMI)));
    // Start() comes before PreviousWeight is read and before the sections draw from the record.
    m_score.Start();
    {
        // Blocked so that the preset weight does not reach check_section2.
        const QSignalBlocker block(udAge);
        udAge->setValue(m_score.PreviousWeight());
    }
    lblAge->setText(QString::number(m_record.Age));
    // Age is not edited on this form, so its score is shown once, both in its row and in the
    // totals.
    lblResult3->setText(Answer(m_record, QStringLiteral("NRS2002_3")));
    lblResultAll3->setText(lblResult3->text());
    ShowSection1();
    ShowSection2();
}

void TfmNRS2002::rb1_0Click()
{
    // The choice goes to the score, and ShowSection1 then redraws the ticks and the option from
    // the score.
    m_score.ChooseNormal();
    ShowSection1();
}

void TfmNRS2002::_check_checkbox()
{
    // sender() is the box that was clicked; a box missing from m_diagnoses gives -1 and is
    // ignored.
    auto *chk = qobject_cast<QCheckBox *>(sender());
    const int index = m_diagnoses.indexOf(chk);
    if (index < 0)
        return;
    m_score.SetDiagnosis(index, chk->isChecked());
    ShowSection1();
}

void TfmNRS2002::check_section2()
{
    if (!m_shown)
        return; // the entries of a form still being built are not answers
    // All three inputs are read at each call, whichever one fired.
    m_score.SetPreviousWeight(udAge->value());
    m_score.SetPeriod(Chosen(rg2_2.group));
    m_score.SetFoodIntake(Chosen(rg2_3.group));
    ShowSection2();
}

QWidget *TfmNRS2002::FirstUnanswered() const
{
    // A negative period or food intake counts as unanswered; section one and the weights are not
    // checked here.
    if (m_score.Period() < 0)
        return FirstChoice(rg2_2.group);
    if (m_score.FoodIntake() < 0)
        return FirstChoice(rg2_3.group);
    return nullptr;
}

void TfmNRS2002::ShowSection1()
{
    for (int i = 0; i < m_diagnoses.size(); ++i) {
        const QSignalBlocker block(m_diagnoses.at(i));
        // Ticks are redrawn from m_score with signals blocked, so any change the score makes to
        // other diagnoses shows without running _check_checkbox again.
        m_diagnoses.at(i)->setChecked(m_score.IsDiagnosisTicked(i));
    }
    const int severity = m_score.SelectedSeverity();
    // A ticked severity wins; otherwise the normal option shows if it is chosen, and otherwise -1
    // leaves every option unchosen. For example, severity 2 selects rb1_2, and severity 0 with
    // normal chosen selects rb1_0.
    const int selected = severity > 0 ? severity : m_score.IsNormalChosen() ? 0 : -1;
    SelectChoice(m_severityGroup, selected);
    const double disease = m_record.GetAnswer(QStringLiteral("NRS2002_1"));
    for (int s = 0; s <= 3; ++s) {
        m_severityScore.at(s)->setText(Answer(m_record, QStringLiteral("NRS2002_1_%1").arg(s)));
        // Only the option that gives the disease score shows its points.
        m_severityScore.at(s)->setVisible(s == selected);
    }
    lblResult1->setText(AnswerText(disease));
    lblResultAll1->setText(lblResult1->text());
    ShowTotal();
}

void TfmNRS2002::ShowSection2()
{
    const auto lossKg = m_score.WeightLossKg();
    const auto changePercent = m_score.WeightChangePercent();
    // The loss and its percentage show only when both are known; otherwise the label shows just
    // the unit.
    lbl2_2->setText(lossKg && changePercent
                        ? QStringLiteral("kg，体重下降 %1 kg(%2%)").arg(Fixed2(*lossKg), Fixed2(*changePercent))
                        : QStringLiteral("kg"));
    lblResult2_1->setText(Answer(m_record, QStringLiteral("NRS2002_2_1")));
    rg2_2.score->setText(Answer(m_record, QStringLiteral("NRS2002_2_2")));
    rg2_3.score->setText(Answer(m_record, QStringLiteral("NRS2002_2_3")));
    // The section's points are read from the record, so the score alone decides which of the three
    // items counts.
    lblResult2->setText(Answer(m_record, QStringLiteral("NRS2002_2")));
    lblResultAll2->setText(lblResult2->text());
    ShowTotal();
}

void TfmNRS2002::ShowTotal()
{
    // Each section redraw ends here, so the total and conclusion follow every answer.
    lblResultAll->setText(ScoreText(m_record.Value));
    ShowResult(m_record.Value, m_record.Text);
}
