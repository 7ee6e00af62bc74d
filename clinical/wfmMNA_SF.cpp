/*
 * Builds two questionnaire dialogs on TQuestionnaireForm. The short form works on a TMNA_SF
 * record, and m_score is built on that same record: each answered item goes to the score, and
 * ShowScores then reads each answer, the total and the result back from the record. Only one of F1
 * (BMI) and F2 (calf circumference) is shown, and F1's choice is set from the score. The full
 * assessment lays out screening items A to F and assessment items G to R, with K as three check
 * boxes. On every click it rereads all choices into its score, shows the assessment part only when
 * the score calls for it, and rewrites every total. Each Execute runs its form modally, and the
 * full form hands back its total and conclusion only on OK.
 */
#include "wfmMNA_SF.h"

#include "uTMessages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// ---- the short form ----

TfmMNA_SF::TfmMNA_SF(QWidget *owner, TMNA_SF &record)
    : TQuestionnaireForm(owner, QStringLiteral("微型营养评价简表(MNA-SF)"),
                         QStringLiteral("微型营养评价简表(MNA-SF)还没有完成。")),
      m_record(record), m_score(record)
{
    setObjectName(QStringLiteral("fmMNA_SF"));
    AddHeading(m_items, QStringLiteral("微型营养评价简表(MNA-SF)"));
    // Object-name suffixes in item order; the array needs one entry for each item below ItemCount.
    static const char *const names[] = {"A", "B", "C", "D", "E", "F1", "F2"};
    for (int item = 0; item < MNA_SF::ItemCount; ++item) {
        const TQuestion &q = MNA_SF::Questions().at(item);
        const QString name = QString::fromLatin1(names[item]);
        const bool f1 = item == MNA_SF::ItemF1;
        // A question with more than three options passes 2 here, so four options give 2 and three
        // give 3.
        m_blocks[item] = AddChoices(m_items, QStringLiteral("rg") + name, q.caption, q.options,
                                    q.options.size() > 3 ? 2 : q.options.size(), QStringLiteral("lblResult") + name, f1);
        // F1 gets no click handler; FillControls selects its choice from the score.
        if (!f1)
            connect(m_blocks[item].group, &QButtonGroup::idClicked, this,
                    Guarded(this, [this, item](int index) { ItemClick(MNA_SF::TItem(item), index); }));
    }
    AddHeading(m_items, QStringLiteral("小结"));
    lblResult = AddSummaryLine(m_items, QStringLiteral("小结："), QStringLiteral("lblResult"));
    AddNote(m_items, QStringLiteral("说明：\n"
                                    "1.如果不能取得BMI，请以问题F2代替F1；如已完成F1，请不要回答F2。\n"
                                    "2.总分为A+B+C+D+E+F1或A+B+C+D+E+F2，最高14分。\n"
                                    "3.12～14分：营养状况正常；8～11分：有营养不良风险；0～7分：营养不良。"));
    m_items->addStretch(1);
    // Called last because InitForm clears the score labels and summary that the steps above
    // create.
    FormCreate();
}

bool TfmMNA_SF::Execute(QWidget *owner, TMNA_SF &record)
{
    TfmMNA_SF form(owner, record);
    // True only when the operator confirmed with OK.
    return form.exec() == QDialog::Accepted;
}

void TfmMNA_SF::FormCreate()
{
    TQuestionnaireForm::FormCreate();
    InitForm();
}

void TfmMNA_SF::InitForm()
{
    // Only the score labels are cleared here; the choices are left as they are.
    for (const TChoiceBlock &block : m_blocks)
        block.score->clear();
    lblResult->clear();
    lbResultValue->clear();
    lblConclusion->clear();
    ScrollToTop();
}

void TfmMNA_SF::FillControls()
{
    // Start runs before HasBMI and Selected are read.
    m_score.Start();
    // Without a BMI the calf circumference takes the place of F1.
    const bool bmi = m_score.HasBMI();
    m_blocks[MNA_SF::ItemF1].box->setVisible(bmi);
    m_blocks[MNA_SF::ItemF2].box->setVisible(!bmi);
    if (bmi) {
        // Example: a record with a BMI shows F1, titled with m_record.BMI through Fixed2, and
        // hides F2.
        m_blocks[MNA_SF::ItemF1].box->setTitle(QStringLiteral("F1 体质指数（BMI）:%1（kg/m2）").arg(Fixed2(m_record.BMI)));
        SelectChoice(m_blocks[MNA_SF::ItemF1].group, m_score.Selected(MNA_SF::ItemF1));
    }
    ShowScores();
}

void TfmMNA_SF::ItemClick(MNA_SF::TItem item, int index)
{
    m_score.Select(item, index);
    ShowScores();
}

QWidget *TfmMNA_SF::FirstUnanswered() const
{
    // BodyItem stands for whichever of F1 and F2 counts, checked after A to E in that order.
    for (const MNA_SF::TItem item :
         {MNA_SF::ItemA, MNA_SF::ItemB, MNA_SF::ItemC, MNA_SF::ItemD, MNA_SF::ItemE, m_score.BodyItem()})
        if (m_score.Selected(item) < 0)
            return FirstChoice(m_blocks[item].group);
    return nullptr;
}

void TfmMNA_SF::ShowScores()
{
    for (int item = 0; item < MNA_SF::ItemCount; ++item)
        m_blocks[item].score->setText(AnswerText(m_record.GetAnswer(MNA_SF::Questions().at(item).key)));
    lblResult->setText(ScoreText(m_record.Value));
    ShowResult(m_record.Value, m_record.Text);
}

// ---- the full assessment ----

TfmMNA::TfmMNA(QWidget *owner, double bmi, double armCircumference)
    : TQuestionnaireForm(owner, QStringLiteral("微型营养评价"), QStringLiteral("MNA评价还没有完成。")),
      m_score(bmi, armCircumference)
{
    setObjectName(QStringLiteral("fmMNA"));
    // Indexed by item number, so the string must reach item R; item K uses its own box name
    // instead.
    static const char *const names = "ABCDEFGHIJKLMNOPQR";
    const auto addItems = [&](QVBoxLayout *into, int from, int to) {
        for (int item = from; item <= to; ++item) {
            const MNA::TMNAItem &it = MNA::Items().at(item);
            // K gets no m_blocks entry, which is why CheckSelectItem and FirstUnanswered skip it.
            if (item == MNA::ItemK) {
                auto *box = new QGroupBox(it.caption);
                box->setObjectName(QStringLiteral("rgItemK"));
                auto *row = new QHBoxLayout(box);
                auto *checks = new QVBoxLayout;
                for (int i = 0; i < 3; ++i) {
                    // The printed form draws its own box before each source; the check box is that box.
                    QString text = it.options.value(i);
                    if (text.startsWith(QStringLiteral("□")))
                        text = text.mid(1).trimmed();
                    auto *chk = new QCheckBox(text);
                    chk->setObjectName(QStringLiteral("chkItemH%1").arg(i + 1));
                    checks->addWidget(chk);
                    m_protein << chk;
                    // Check boxes and choice groups all end in CheckSelectItem, which rereads
                    // every widget rather than only the one clicked.
                    connect(chk, &QCheckBox::clicked, this, Guarded(this, &TfmMNA::CheckSelectItem));
                }
                row->addLayout(checks, 1);
                row->addWidget(new QLabel(QStringLiteral("得分：")));
                lbItemKResult = NewScoreLabel(QStringLiteral("lbItemKResult"));
                row->addWidget(lbItemKResult);
                into->addWidget(box);
                continue;
            }
            m_blocks[item] = AddChoices(into, QStringLiteral("rgItem") + QChar::fromLatin1(names[item]), it.caption,
                                        it.options, it.options.size() > 3 ? 2 : it.options.size());
            connect(m_blocks[item].group, &QButtonGroup::idClicked, this, Guarded(this, &TfmMNA::CheckSelectItem));
        }
    };

    AddHeading(m_items, QStringLiteral("筛  查"));
    addItems(m_items, MNA::ItemA, MNA::ItemF);
    lbMNA1 = AddSummaryLine(m_items, QStringLiteral("筛查得分（最大得分14分）"), QStringLiteral("lbMNA1"));
    AddNote(m_items, QStringLiteral("12分及其以上  正常--没有营养不良危险--无需以下评价\n11及其以下  可能营养不良--继续以下评价"));

    // The assessment opens only when the screening calls for it.
    m_assessment = new QWidget;
    m_assessment->setObjectName(QStringLiteral("plAssessment"));
    auto *assessment = new QVBoxLayout(m_assessment);
    assessment->setContentsMargins(0, 0, 0, 0);
    AddHeading(assessment, QStringLiteral("评  价"));
    addItems(assessment, MNA::ItemG, MNA::ItemR);
    lbMNA2 = AddSummaryLine(assessment, QStringLiteral("评价得分（最大16分）"), QStringLiteral("lbMNA2"));
    lbMNA = AddSummaryLine(assessment, QStringLiteral("评价总分（最大30分）"), QStringLiteral("lbMNA"));
    AddNote(assessment, QStringLiteral("评价营养不良标准\n17～23.5分          有营养不良危险\n小于17分            营养不良"));
    // Placed after the screening in the same scroll layout; InitForm hides it until the score
    // shows it.
    m_items->addWidget(m_assessment);
    m_items->addStretch(1);

    lbInfo = NewLabel({}, QStringLiteral("lbInfo"));
    // The progress text sits at the front of the button row.
    m_buttonRow->insertWidget(0, lbInfo);
    lblConclusion->setObjectName(QStringLiteral("lbResult"));

    // Runs InitForm, which clears the labels and hides the assessment, before the preselection
    // below.
    FormCreate();
    // The measured values preselect F and Q; the operator may change both.
    SelectChoice(m_blocks[MNA::ItemF].group, m_score.Selected(MNA::ItemF));
    SelectChoice(m_blocks[MNA::ItemQ].group, m_score.Selected(MNA::ItemQ));
    // Computes totals, visibility and the conclusion, so the dialog opens already showing the
    // state after the preselected F and Q.
    CheckSelectItem();
}

bool TfmMNA::Execute(QWidget *owner, double bmi, double armCircumference, double &total, QString &conclusion)
{
    TfmMNA form(owner, bmi, armCircumference);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Read while the form still exists; it is destroyed when Execute returns.
    total = form.Total();
    conclusion = form.Conclusion();
    return true;
}

void TfmMNA::FormCreate()
{
    TQuestionnaireForm::FormCreate();
    InitForm();
}

void TfmMNA::InitForm()
{
    // All seven labels must exist by now; lbItemKResult is created while item K is laid out.
    for (QLabel *label : {lbInfo, lbResultValue, lblConclusion, lbMNA, lbMNA1, lbMNA2, lbItemKResult})
        label->clear();
    ScrollToTop();
    m_assessment->hide();
}

QString TfmMNA::Conclusion() const
{
    // Returns the text CheckSelectItem last wrote, trimmed.
    return lblConclusion->text().trimmed();
}

QWidget *TfmMNA::FirstUnanswered() const
{
    // The screening items are checked first, in order A to F.
    for (int item = MNA::ItemA; item <= MNA::ItemF; ++item)
        if (m_score.Selected(MNA::TItem(item)) < 0)
            return FirstChoice(m_blocks[item].group);
    // The assessment counts only once the screening calls for it; its protein item has no
    // unanswered state (nothing ticked scores too).
    if (!m_score.AssessmentShown())
        return nullptr;
    for (int item = MNA::ItemG; item <= MNA::ItemR; ++item)
        if (item != MNA::ItemK && m_score.Selected(MNA::TItem(item)) < 0)
            return FirstChoice(m_blocks[item].group);
    return nullptr;
}

void TfmMNA::CheckSelectItem()
{
    for (int item = 0; item < MNA::ItemCount; ++item) {
        if (item != MNA::ItemK)
            m_score.Select(MNA::TItem(item), Chosen(m_blocks[item].group));
    }
    for (int i = 0; i < m_protein.size(); ++i)
        m_score.SetProtein(i, m_protein.at(i)->isChecked());

    // Visibility follows the score on each click, so the assessment hides again when a screening
    // answer changes.
    m_assessment->setVisible(m_score.AssessmentShown());
    lbMNA1->setText(ScoreText(m_score.ScreeningTotal()));
    lbMNA2->setText(ScoreText(m_score.AssessmentTotal()));
    lbMNA->setText(ScoreText(m_score.Total()));
    // K's score is shown only while the score says the assessment is needed.
    lbItemKResult->setText(m_score.AssessmentNeeded() ? ScoreText(m_score.ProteinScore()) : QString());
    QString info = QStringLiteral("已评测%1项。").arg(m_score.Count());
    if (m_score.AssessmentShown())
        info += QStringLiteral("可能营养不良--继续以下评价");
    lbInfo->setText(info);
    // Green once the score reports complete, red otherwise.
    lbInfo->setStyleSheet(m_score.IsComplete() ? QStringLiteral("color:#17703c;") : QStringLiteral("color:#c0392b;"));
    // All three totals are formatted through Fixed2.
    lbResultValue->setText(QStringLiteral("筛查得分:%1，评价得分:%2，总分:%3。")
                               .arg(Fixed2(m_score.ScreeningTotal()), Fixed2(m_score.AssessmentTotal()),
                                    Fixed2(m_score.Total())));
    lblConclusion->setText(m_score.Conclusion());
}
