/*
 * Builds and runs the MUST screening dialog on a TMUST record. The BMI and current weight come
 * from the record, and the operator enters the weight of 3 to 6 months ago and picks the
 * acute-disease answer. Each change goes to the TMUSTScore built on the same record, and then
 * ShowScores refills every score label from the record's answers, Value and Text. FillControls
 * restarts the score, restores a stored acute-disease answer and sets the spinner with its signals
 * blocked, so filling the form does not count as an answer.
 */
#include "wfmMUST.h"

#include "uTMessages.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Answer key of the acute-disease item. FillControls uses it to restore the stored answer, and
// ShowScores uses it to show that item's points.
const QString kAcuteDisease = QStringLiteral("MUST_3");
} // namespace

TfmMUST::TfmMUST(QWidget *owner, TMUST &record)
    : TQuestionnaireForm(owner, QStringLiteral("营养不良通用筛查工具（MUST）"),
                         QStringLiteral("营养不良通用筛查工具（MUST）还没有完成。")),
      m_record(record), m_score(record)
{
    setObjectName(QStringLiteral("fmMUST"));
    AddHeading(m_items, QStringLiteral("营养不良通用筛查工具（MUST）"));

    auto *bmiRow = new QHBoxLayout;
    lblQ1 = NewLabel(QStringLiteral("1. BMI："), QStringLiteral("lblQ1"));
    bmiRow->addWidget(lblQ1, 1);
    bmiRow->addWidget(new QLabel(QStringLiteral("得分：")));
    lblResult1 = NewScoreLabel(QStringLiteral("lblResult1"));
    bmiRow->addWidget(lblResult1);
    m_items->addLayout(bmiRow);
    AddNote(m_items, QStringLiteral("BMI＞20，为0分；BMI18.5～20为1分，BMI＜18.5为2分。"));

    m_items->addWidget(NewLabel(QStringLiteral("2. 体重丢失得分")));
    auto *weightRow = new QHBoxLayout;
    lblMust2 = NewLabel({}, QStringLiteral("lblMust2"));
    weightRow->addWidget(lblMust2);
    udWeight = NewWeightSpin(QStringLiteral("udWeight"), MUST::PreviousWeightMax, QStringLiteral("3～6个月前的体重"));
    weightRow->addWidget(udWeight);
    weightRow->addWidget(new QLabel(QStringLiteral("kg")));
    weightRow->addStretch(1);
    weightRow->addWidget(new QLabel(QStringLiteral("得分：")));
    lblResult2 = NewScoreLabel(QStringLiteral("lblResult2"));
    weightRow->addWidget(lblResult2);
    m_items->addLayout(weightRow);
    lblMUST_tzdsbfl = NewLabel({}, QStringLiteral("lblMUST_tzdsbfl"));
    m_items->addWidget(lblMUST_tzdsbfl);
    AddNote(m_items, QStringLiteral("说明：体重丢失百分率（％）＝（3月～6月前体重－现在体重）÷3月～6月前体重×100％。"
                                    "评分标准：丢失＜5％为0分，5％～10％为1分，＞10％为2分。"));

    m_items->addWidget(NewLabel(QStringLiteral("3. 急性疾病结果得分")));
    rg3 = AddChoices(m_items, QStringLiteral("rg3"), QStringLiteral("已经有或即将有超过5天无营养摄入（含口服、肠内和肠外营养）"),
                     MUST::AcuteDiseaseCaptions(), 2, QStringLiteral("lblResult3"));

    AddHeading(m_items, QStringLiteral("总分"));
    lblResult = AddSummaryLine(m_items, QStringLiteral("总分："), QStringLiteral("lblResult"));
    AddNote(m_items, QStringLiteral("1.总分为上述3项得分总和；"));
    m_items->addStretch(1);

    // Both inputs pass to m_score and then redraw. FormCreate comes last, so InitForm finds every
    // label already created.
    connect(udWeight, &QSpinBox::valueChanged, this, Guarded(this, &TfmMUST::edtWeightChange));
    connect(rg3.group, &QButtonGroup::idClicked, this, Guarded(this, &TfmMUST::rg3Click));
    FormCreate();
}

bool TfmMUST::Execute(QWidget *owner, TMUST &record)
{
    TfmMUST form(owner, record);
    return form.exec() == QDialog::Accepted;
}

void TfmMUST::FormCreate()
{
    TQuestionnaireForm::FormCreate();
    InitForm();
}

void TfmMUST::InitForm()
{
    // Clears the score and conclusion labels, so nothing shows until FillControls or an answer
    // calls ShowScores.
    for (QLabel *label : {lblResult1, lblResult2, rg3.score, lblResult, lbResultValue, lblConclusion})
        label->clear();
    ScrollToTop();
}

void TfmMUST::FillControls()
{
    lblQ1->setText(QStringLiteral("1. BMI：%1（kg/m2）").arg(Fixed2(m_record.BMI)));
    lblMust2->setText(QStringLiteral("现在体重是 %1 kg，3～6个月前的体重：").arg(m_record.Weight));
    // The answer of an earlier run is shown again, so that a reopened screening reads as it was
    // confirmed and can be confirmed again without answering it anew.
    const double storedAcute = m_record.GetAnswer(kAcuteDisease);
    // The stored answer was read just above, before Start() restarts the score, so the matching
    // below uses what the record held when the form opened.
    m_score.Start();
    // -1 stands for no stored answer, and then the choices stay unselected.
    if (storedAcute != -1) {
        const QStringList &captions = MUST::AcuteDiseaseCaptions();
        int index = -1;
        // The stored value is a score, not an index, so the caption whose CaptionScore equals it
        // is looked up; if two captions give the same points, the last one wins. For example, a
        // stored 2 among captions scoring 0 and 2 selects index 1. No match leaves the item
        // unanswered.
        for (int i = 0; i < captions.size(); ++i)
            if (CaptionScore(captions.at(i)) == storedAcute)
                index = i;
        if (index >= 0) {
            m_score.SetAcuteDisease(index);
            SelectChoice(rg3.group, index);
        }
    }
    {
        // Blocked so that setting the spinner to the score's previous weight does not run
        // edtWeightChange.
        const QSignalBlocker block(udWeight);
        udWeight->setValue(m_score.PreviousWeight());
    }
    ShowScores();
}

void TfmMUST::rg3Click(int index)
{
    m_score.SetAcuteDisease(index);
    ShowScores();
}

void TfmMUST::edtWeightChange(int kg)
{
    if (!m_shown)
        return; // the spinner's value while the form is built is not an answer
    m_score.SetPreviousWeight(kg);
    ShowScores();
}

void TfmMUST::ShowScores()
{
    // Empty while the loss cannot be worked out; the label then shows its caption alone.
    const auto loss = m_score.WeightLossPercent();
    const QString lossCaption = QStringLiteral("体重丢失百分率（％）＝");
    lblMUST_tzdsbfl->setText(loss ? lossCaption + Fixed2(*loss) + QLatin1Char('%') : lossCaption);
    // The labels read the record, not m_score, so the form shows what the record holds.
    lblResult1->setText(AnswerText(m_record.GetAnswer(QStringLiteral("MUST_1"))));
    lblResult2->setText(AnswerText(m_record.GetAnswer(QStringLiteral("MUST_2"))));
    rg3.score->setText(AnswerText(m_record.GetAnswer(kAcuteDisease)));
    lblResult->setText(ScoreText(m_record.Value));
    ShowResult(m_record.Value, m_record.Text);
    // The score's hint rides along as a tooltip on the conclusion.
    lblConclusion->setToolTip(m_score.Hint());
}
