/*
 * Edits one nutritional assessment sheet: measured values, derived indices with their grades,
 * questionnaire scores and a grid of free examination items. Every value edit feeds the
 * TNutritionalAssessmentCalc in m_calc, and showValues writes the computed values and grades back
 * into the controls. FillControls moves the sheet into the controls and the calculator;
 * ReadControls moves them back, calling m_calc.SaveToSheet and turning grid rows into sheet items.
 * While the form writes its own controls, m_filling is kept above 0 by TFilling so that the change
 * handlers compute nothing. The sheet must exist before the grader, and the grader before the
 * calculator, since each is built from the one before.
 */
#include "wNutritionalAssessment.h"
#include "ui_wNutritionalAssessment.h"

#include "uTMessages.h"
#include "uTNutritionalAssessment.h"
#include "uTPatientInfo.h"
#include "uTQuestionnaire.h"
#include "uTSafeTextDocument.h"
#include "uTSession.h"
#include "uTSqlUtils.h"
#include "wExchange.h"
#include "wFormEntry.h"
#include "wMedicalPatientInfo.h"
#include "wTvxCurEdit.h"
#include "wTvxSelectObject.h"

#include <QEvent>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <cmath>

namespace K = AssessmentKey;

namespace {

// The entity name given to SaveSteps, DeleteSteps and SaveFirst, and used in the message shown
// after the save that comes before a print.
const QString kEntity = QStringLiteral("营养评价信息");
// The free-item grid.
const QString kItem = QStringLiteral("cItem");
const QString kResult = QStringLiteral("cResult");
const QString kUnit = QStringLiteral("cUnit");
const QString kPjjg = QStringLiteral("cPjjg");
const QString kCkz = QStringLiteral("cCkz");
// The stored item's database ID, filled only for rows loaded from the sheet.
const QString kItemID = QStringLiteral("@cNAI_ID");
// The row's index into m_sheet's item list. Removing and ReadControls use it to find the sheet
// item; an empty cell marks a row that has no item yet.
const QString kItemIndex = QStringLiteral("@ItemIndex");

// Joins the name and the time with a single space, the time written as year-month-day and 24-hour
// time with seconds.
QString stampText(const QString &name, const QDateTime &time)
{
    return name + QLatin1Char(' ') + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

//! The text of a value as the numeric edits show it; empty for a value that could not be computed.
QString valueText(std::optional<double> value)
{
    return value ? TCurrency::FromDouble(*value).ToString() : QString();
}

//! Counts the form's filling: the change handlers compute nothing while it is above 0.
class TFilling
{
public:
    // Holds a reference, so the counter must outlive the guard. Scopes nest: FillControls takes
    // the counter to 1, its call to showValues takes it to 2 and back to 1, and the handlers wake
    // only when the outermost guard ends.
    explicit TFilling(int &counter) : m_counter(counter) { ++m_counter; }
    ~TFilling() { --m_counter; }
    // A copy would decrement the counter a second time on destruction.
    TFilling(const TFilling &) = delete;
    TFilling &operator=(const TFilling &) = delete;

private:
    int &m_counter;
};

} // namespace

// m_calc starts with no grader and is assigned again once m_grader has been built.
TfmNutritionalAssessment::TfmNutritionalAssessment(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback,
                                                   int rowIndex, TPatientInfo *patient)
    : TBaseForm(owner, manager, std::move(callback), rowIndex, patient), ui(std::make_unique<Ui::TfmNutritionalAssessment>()),
      m_manager(dynamic_cast<TNutritionalAssessmentManager *>(manager)), m_calc(nullptr)
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSaveAndClose);
    // A sheet takes the patient's age as the patient record allows it.
    ui->edtAge->setMaximum(TfmMedicalPatientInfo::kMaxAge);
    // Without a TNutritionalAssessmentManager (a null manager or one of another type), the sheet
    // is a default one: it gets no new NACode, and stepping has no data set.
    m_sheet = m_manager ? m_manager->NewNutritionalAssessment() : std::make_unique<TNutritionalAssessment>();
    // Built from the sheet's connection, so it has to follow m_sheet.
    m_grader = std::make_unique<TExamineItemGrader>(m_sheet->Connection());
    // Replaces the placeholder calculator with one that uses the grader; m_grader is a member, so
    // it lives as long as m_calc.
    m_calc = TNutritionalAssessmentCalc(m_grader.get());
    ui->edtHeight->SetCaption(QStringLiteral("身高"), QStringLiteral("cm"));
    ui->edtWeight->SetCaption(QStringLiteral("体重"), QStringLiteral("kg"));
    ui->edtAbdominalPerimeter->SetCaption(QStringLiteral("腹围"), QStringLiteral("cm"));
    ui->edtAge->SetCaption(QStringLiteral("年龄"), QStringLiteral("岁"));
    ui->cbIBWFormula->addItems(AssessmentFormula::IBWFormulas());
    ui->cbNormalWeightCycle->addItems(AssessmentFormula::WeightPeriods());
    // The free-item page is not offered; its grid still carries the sheet's free items.
    const int other = ui->PageControl1->indexOf(ui->tsOther);
    ui->PageControl1->setTabVisible(other, false);
    ui->PageControl1->setTabEnabled(other, false);
    // The item information panel stays hidden until freeItemChosen shows it.
    ui->plItemInfo->hide();

    // Each entry holds a keyword, its value control and its grade control. SGA has no value
    // control because it has only a conclusion, and the entries with no grade control show no
    // grade. Both the connection loop below and showValues walk this list.
    m_indices = {
        {K::Height, ui->edtHeight, nullptr},
        {K::Weight, ui->edtWeight, nullptr},
        {K::AbdominalPerimeter, ui->edtAbdominalPerimeter, nullptr},
        {K::BMI, ui->edtBMI, ui->edtBMIResult},
        {K::IBW, ui->edtIBW, nullptr},
        {K::IBWPercent, ui->edtIBWPercent, ui->edtIBWPercentResult},
        {K::NormalWeight, ui->edtNormalWeight, nullptr},
        {K::WeightChangePercent, ui->edtWeightChangePercent, ui->edtWeightChangePercentResult},
        {K::TSF, ui->edtTSF, ui->edtTSFResult},
        {K::SSF, ui->edtSSF, ui->edtSSFResult},
        {K::AC, ui->edtAC, ui->edtACResult},
        {K::AMC, ui->edtAMC, ui->edtAMCResult},
        {K::ALB, ui->edtAlb, ui->edtAlbResult},
        {K::TF, ui->edtTF, ui->edtTFResult},
        {K::PA, ui->edtPA, ui->edtPAResult},
        {K::RBP, ui->edtRBP, ui->edtRBPResult},
        {K::Creatinine24h, ui->edt24hJgpcl, nullptr},
        {K::CHI, ui->edtCHI, ui->edtCHIResult},
        {K::Nqpas, ui->edtNqpas, nullptr},
        {K::Njg, ui->edtNjg, nullptr},
        {K::NQA, ui->edtNQA, ui->edtNQAResult},
        {K::Srdbz, ui->edtSrdbz, nullptr},
        {K::Nitrogen24h, ui->edt24hNd, nullptr},
        {K::NB, ui->edtNB, ui->edtNBResult},
        {K::TLC, ui->edtTLC, ui->edtTLCResult},
        {K::PPD, ui->edtPPD, ui->edtPPDResult},
        {K::PNI, ui->edtPNI, ui->edtPNIResult},
        {K::NAI, ui->edtNAI, ui->edtNAIResult},
        {K::Xqx, ui->edtXqx, nullptr},
        {K::NRI, ui->edtNRI, ui->edtNRIResult},
        {K::MNA, ui->edtMNA, ui->edtMNAResult},
        {K::SGA, nullptr, ui->edtSGAResult},
        {K::NRS2002, ui->edtNRS2002, ui->edtNRS2002Result},
        {K::MNA_SF, ui->edtMNA_SF, ui->edtMNA_SFResult},
        {K::MUST, ui->edtMUST, ui->edtMUSTResult},
        {K::PG_SGA, ui->edtPG_SGA, ui->edtPG_SGAResult},
    };
    // Every measured value recomputes what depends on it; the questionnaire scores typed in keep
    // their conclusion. The computed values are read-only and change nothing themselves.
    for (const TIndexControls &c : std::as_const(m_indices)) {
        // Copied so that the lambda owns its keyword and does not refer to the loop element.
        const QString keyword = c.keyword;
        // Spin boxes report whole numbers. A read-only TvxCurEdit holds a computed value and gets
        // no handler, so writing a result never starts another computation.
        if (auto *spin = qobject_cast<QSpinBox *>(c.value)) {
            connect(spin, &QSpinBox::valueChanged, this,
                    Guarded(this, [this, keyword](int v) { inputChanged(keyword, v); }));
        } else if (auto *cur = qobject_cast<TvxCurEdit *>(c.value); cur && !cur->isReadOnly()) {
            connect(cur, &TvxCurEdit::OnChange, this,
                    Guarded(this, [this, keyword](TvxCurEdit *e) { inputChanged(keyword, e->AsFloat()); }));
        }
    }
    // The standard creatinine edit is not in m_indices; it goes to the calculator separately. Like
    // the handlers after it, it ignores changes made while the form fills, then recomputes and
    // marks the form changed.
    connect(ui->edtJgpcl, &TvxCurEdit::OnChange, this, Guarded(this, [this](TvxCurEdit *e) {
                if (m_filling)
                    return;
                m_calc.SetStandardCreatinine(e->AsFloat());
                afterChange();
            }));
    connect(ui->edtGender, &QLineEdit::textChanged, this, Guarded(this, [this](const QString &gender) {
                if (m_filling)
                    return;
                m_calc.SetGender(gender);
                afterChange();
            }));
    connect(ui->edtAge, &QSpinBox::valueChanged, this, Guarded(this, [this](int age) {
                if (m_filling)
                    return;
                m_calc.SetAge(age);
                afterChange();
            }));
    connect(ui->cbIBWFormula, &QComboBox::currentTextChanged, this, Guarded(this, [this](const QString &formula) {
                if (m_filling)
                    return;
                m_calc.SetIBWFormula(formula);
                afterChange();
            }));
    connect(ui->cbNormalWeightCycle, &QComboBox::currentTextChanged, this, Guarded(this, [this](const QString &period) {
                if (m_filling)
                    return;
                m_calc.SetWeightPeriod(period);
                afterChange();
            }));
    // Only the RBP grade can be edited by hand here. textEdited fires only on the operator's
    // typing, so no m_filling check is needed. The grade text goes to the calculator and nothing
    // is recomputed.
    connect(ui->edtRBPResult, &QLineEdit::textEdited, this, Guarded(this, [this](const QString &text) {
                m_calc.SetGradeText(K::RBP, text);
                m_dirty = true;
            }));
    // textEdited is not raised by setText, so filling these fields does not mark the form changed.
    for (QLineEdit *header : {ui->edtNACode, ui->edtGender, ui->edtBed_No, ui->edtCase_No, ui->edtYypjjg, ui->edtYy_doc})
        connect(header, &QLineEdit::textEdited, this, [this] { m_dirty = true; });
    // currentTextChanged is also raised when the picker or FillControls sets the text, so the form
    // is marked changed only outside a fill.
    connect(ui->cmbDept, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling)
            m_dirty = true;
    });

    connect(ui->btnSaveAndClose, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessment::SaveWithMessage));
    connect(ui->btnDelete, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessment::btnDeleteClick));
    connect(ui->btnPrint, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessment::btnPrintClick));
    connect(ui->btnPre, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessment::btnPreClick));
    connect(ui->btnNext, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessment::btnNextClick));
    // Closes without saving.
    connect(ui->btnClose, &QToolButton::clicked, this, &QDialog::close);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TfmNutritionalAssessment::PageControl1Change));
    connect(ui->SpeedButton1, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessment::SpeedButton1Click));
    connect(ui->SpeedButton3, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessment::SpeedButton3Click));
    connect(ui->btnNRS2002, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessment::btnNRS2002Click));
    connect(ui->btnMNA_SF, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessment::btnMNA_SFClick));
    connect(ui->btnMust, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessment::btnMustClick));
    connect(ui->btnPG_SGA, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessment::btnPG_SGAClick));
    // Each questionnaire's score fills the field beside its button: a walk by Enter goes past the
    // button, and a questionnaire saved leads on to the next field.
    for (QToolButton *questionnaire : {ui->SpeedButton1, ui->SpeedButton3, ui->btnNRS2002, ui->btnMNA_SF, ui->btnMust, ui->btnPG_SGA})
        MarkOpensWindow(questionnaire);
    connect(ui->btnSelectJgpcl, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessment::btnSelectJgpclClick));
    connect(ui->chkPPD, &QCheckBox::clicked, this, Guarded(this, &TfmNutritionalAssessment::chkPPDClick));
    connect(ui->btnDetailSave, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessment::btnDetailSaveClick));
    connect(ui->btnDetailEdit, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessment::btnDetailEditClick));
    connect(ui->btnDetailDelete, &QToolButton::clicked, this, Guarded(this, &TfmNutritionalAssessment::btnDetailDeleteClick));
    connect(ui->edtResult, &TvxCurEdit::OnChange, this, Guarded(this, [this](TvxCurEdit *) { gradeFreeItem(); }));
    // The filter hides the item information panel when the operator leaves the item combo or
    // enters the result edit.
    ui->cmbItem->installEventFilter(this);
    ui->edtResult->installEventFilter(this);
    // F4 prints the same way the print button does.
    auto *f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(f4, &QShortcut::activated, this, Guarded(this, &TfmNutritionalAssessment::btnPrintClick));
    FormCreate();
    // Runs after every connection is made, so the first fill already happens under m_filling.
    InitForm();
}

TfmNutritionalAssessment::~TfmNutritionalAssessment() = default;

// ---------------------------------------------------------------- editor hooks

void TfmNutritionalAssessment::InitForm()
{
    // The base form is initialised first; the pickers and the grid follow.
    TBaseForm::InitForm();
    // The pickers must exist before FillControls, which sets the department through m_deptPicker
    // when there is one.
    makePickers();
    TvxStringGrid *grid = ui->grdItems;
    grid->SetColCount(8);
    grid->SetColumnSpecs({QStringLiteral("项目名称=%1,200").arg(kItem), QStringLiteral("结果=%1,90").arg(kResult),
                          QStringLiteral("单位=%1,90").arg(kUnit), QStringLiteral("评价结果=%1,200").arg(kPjjg),
                          QStringLiteral("参考值=%1,150").arg(kCkz), QStringLiteral("ID=%1,100").arg(kItemID),
                          QStringLiteral("ItemIndex=%1,100").arg(kItemIndex)});
    // The value edits are bound to their grid columns. The item name is not bound; WriteExtra and
    // ReadExtra carry it between cmbItem and the grid.
    grid->BindControl(ui->edtResult, kResult, false);
    grid->BindControl(ui->edtUnit, kUnit, false);
    grid->BindControl(ui->edtPjjg, kPjjg, false);
    grid->BindControl(ui->edtCkz, kCkz, false);
    // The row editor keys its rows on the item name column and drives the three detail buttons;
    // the hooks below give it the form's validation, the item name and the clearing of the edits.
    m_freeItemEditor = std::make_unique<TInlineRowEditor>(this, grid, kItem, ui->btnDetailSave, ui->btnDetailEdit, ui->btnDetailDelete);
    m_freeItemEditor->Validate = [this] { return freeItemIsValid(); };
    m_freeItemEditor->WriteExtra = [this](int row) { ui->grdItems->ColumnByKey(kItem)[row] = ui->cmbItem->currentText().trimmed(); };
    m_freeItemEditor->ReadExtra = [this](int row) { ui->cmbItem->setEditText(ui->grdItems->GetCellByKey(kItem, row)); };
    // A row that came from the sheet only flags its item as deleted. This keeps the item indices
    // stored in the other rows valid, and FillControls skips flagged items. A row without an index
    // has nothing in the sheet to flag.
    m_freeItemEditor->Removing = [this](int row) {
        const QString index = ui->grdItems->GetCellByKey(kItemIndex, row).trimmed();
        if (TNutritionalAssessment_Item *item = index.isEmpty() ? nullptr : m_sheet->GetItem(index.toInt())) {
            item->SetDeleteFlag(true);
            m_sheet->SetModified(true);
        }
    };
    // Dropping m_freeItem as well stops gradeFreeItem from grading a new result against the item
    // chosen before.
    m_freeItemEditor->Clear = [this] {
        ui->cmbItem->setCurrentIndex(-1);
        ui->cmbItem->setEditText(QString());
        ui->edtResult->clear();
        ui->edtUnit->clear();
        ui->edtPjjg->clear();
        ui->edtCkz->clear();
        m_freeItem.reset();
    };
    ui->grdItemRanges->SetColCount(5);
    ui->grdItemRanges->SetColumnSpecs({QStringLiteral("是参考值=cIsLevel,60"), QStringLiteral("下限=cMin,90"),
                                       QStringLiteral("上限=cMax,90"), QStringLiteral("评价结果=cResult,200")});
    // A negative row is a new sheet. Otherwise the sheet loads from the manager's data set;
    // without a manager, the default sheet is kept.
    if (RowIndex() < 0)
        newSheet();
    else if (m_manager)
        m_sheet->LoadFromDataSet(m_manager->Assessments()->DataSet());
    FillControls();
    // FillControls has already written the inputs and reset m_dirty. Here the computed edits and
    // grades are refreshed, and the form stays unchanged.
    if (RowIndex() < 0) {
        // A new sheet shows at once what the patient's height and weight give.
        m_calc.ComputeAll();
        TFilling filling(m_filling);
        showValues(false);
    }
    // Sets the marker icon on the tab shown at start.
    PageControl1Change(ui->PageControl1->currentIndex());
    ApplyRights();
}

void TfmNutritionalAssessment::makePickers()
{
    // Both pickers query through the sheet's connection.
    TClientConnection *connection = m_sheet->Connection();
    // The departments come with the base data; a database without them leaves the combo empty.
    if (connection && TableExists(connection, QStringLiteral("BaseDepartment")))
        m_deptPicker = new TvxComboBox_Query(
            ui->cmbDept,
            QStringLiteral("SELECT cID, cSurname FROM BaseDepartment WHERE cDeleteFlag = 0 ORDER BY ")
                + connection->Dialect().PinyinOrder(QStringLiteral("cSurname")),
            QStringLiteral("cID"), QStringLiteral("cSurname"));
    // Only the examination items whose cIsSystem is not 1 are offered for the free grid.
    m_itemPicker = new TvxComboBox_Query(
        ui->cmbItem, QStringLiteral("SELECT cID, cItemName FROM TExamineItem WHERE cIsSystem <> 1 ORDER BY cID"),
        QStringLiteral("cID"), QStringLiteral("cItemName"));
    // Choosing an item loads its ranges and grades any result already typed.
    m_itemPicker->OnChange = [this](QObject *) { freeItemChosen(); };
}

void TfmNutritionalAssessment::newSheet()
{
    const TCurrentOperator op = CurrentOperator(m_sheet->Connection());
    // The NACode comes from the manager only; without one it stays as the sheet had it.
    if (m_manager)
        m_sheet->SetNACode(m_manager->GetNewNACode());
    const QDateTime now = QDateTime::currentDateTime();
    m_sheet->SetCreatorID(op.personKey);
    m_sheet->SetCreator(op.name);
    m_sheet->SetCreatDatetime(now);
    m_sheet->SetOperatorID(op.personKey);
    m_sheet->SetOperator(op.name);
    m_sheet->SetOperatorDatetime(now);
    m_sheet->SetYy_doc(op.name);
    // Without a patient, both stay 0 for the system items.
    double height = 0;
    double weight = 0;
    if (TPatientInfo *patient = Patient()) {
        m_sheet->SetPatientID(patient->ID());
        m_sheet->SetName(patient->pName());
        m_sheet->SetGender(patient->pGender());
        m_sheet->SetCase_No(patient->pCaseNo());
        // Without a birth date the age stays 0 for the operator to enter: a guessed age would
        // add the age points of the screenings.
        m_sheet->SetAge(TfmMedicalPatientInfo::AgeOn(patient->pBirth(), QDate::currentDate()));
        height = patient->pHeight();
        weight = patient->pWeight();
    }
    // The height and weight are rounded to whole numbers before they become the sheet's system
    // items, so 170.6 cm is stored as 171.
    TNutritionalAssessmentCalc::AddSystemItems(*m_sheet, std::round(height), std::round(weight));
}

void TfmNutritionalAssessment::FillControls()
{
    // The base form fills first; everything after runs under one TFilling, so none of these writes
    // reaches the calculator or m_dirty.
    TBaseForm::FillControls();
    TFilling filling(m_filling);
    // Resets the row editor and clears the grid, so a sheet reached by stepping shows none of the
    // rows of the one before.
    m_freeItemEditor->Reset();
    ui->grdItems->ClearCells();
    ui->edtAge->setValue(m_sheet->cAge());
    ui->edtBed_No->setText(m_sheet->cBed_No());
    ui->edtCase_No->setText(m_sheet->cCase_No());
    // With a picker the department is chosen by its text; without one, the text is put straight
    // into the combo's edit.
    if (m_deptPicker)
        m_deptPicker->SetText(m_sheet->cDept());
    else
        ui->cmbDept->setEditText(m_sheet->cDept());
    ui->edtGender->setText(m_sheet->cGender());
    ui->edtNACode->setText(m_sheet->cNACode());
    ui->edtName->setText(m_sheet->cName());
    ui->edtYypjjg->setText(m_sheet->cYypjjg());
    ui->edtYy_doc->setText(m_sheet->cYy_doc());
    ui->edtCreator->setText(stampText(m_sheet->cCreator(), m_sheet->cCreatDatetime()));
    ui->edtOperator->setText(stampText(m_sheet->cOperator(), m_sheet->cOperatorDatetime()));

    // The calculator loads the sheet before the combos and edits are set from its values.
    m_calc.LoadFromSheet(*m_sheet);
    // findText returns -1 for a formula or period not in the list, and that leaves the combo with
    // no selection.
    ui->cbIBWFormula->setCurrentIndex(ui->cbIBWFormula->findText(m_calc.IBWFormula()));
    ui->cbNormalWeightCycle->setCurrentIndex(ui->cbNormalWeightCycle->findText(m_calc.WeightPeriod()));
    ui->edtJgpcl->SetAsFloat(m_calc.StandardCreatinine());
    // The PPD count and its grade can be edited only while the reaction box is ticked.
    ui->chkPPD->setChecked(m_calc.PPDReaction());
    ui->edtPPD->setEnabled(m_calc.PPDReaction());
    ui->edtPPDResult->setEnabled(m_calc.PPDReaction());
    // Writes the inputs as well as the computed values.
    showValues(true);
    ui->edtPG_SGAAdvice->clear();
    // The PG-SGA advice comes from the questionnaire answers stored with its item; an unreadable
    // document leaves the advice empty.
    if (const TNutritionalAssessment_Item *pgsga = m_sheet->FindItemByKeyword(K::PG_SGA); pgsga && !pgsga->cData().isEmpty()) {
        TPG_SGA answers;
        try {
            answers.LoadFromJSON(pgsga->cData());
            ui->edtPG_SGAAdvice->setPlainText(answers.Advice);
        } catch (const EDiagnosisDataError &) {
            // Shown when the questionnaire is opened again; the sheet itself is readable.
        }
    }

    TvxStringGrid *grid = ui->grdItems;
    // System items are the index values shown in the controls of m_indices, and flagged items are
    // deleted, so only the remaining free items reach the grid. Each row records its item index i.
    for (int i = 0; i < m_sheet->GetItemCount(); ++i) {
        const TNutritionalAssessment_Item *item = m_sheet->GetItem(i);
        if (item->cIsSystem() == 1 || item->DeleteFlag())
            continue;
        const int row = grid->FindBlankRow(kItem);
        grid->ColumnByKey(kItem)[row] = item->cItem();
        grid->ColumnByKey(kResult)[row] = ExamineItem::DecimalText(item->cResult());
        grid->ColumnByKey(kUnit)[row] = item->cUnit();
        grid->ColumnByKey(kPjjg)[row] = item->cPjjg();
        grid->ColumnByKey(kCkz)[row] = item->cCkz();
        grid->ColumnByKey(kItemID)[row] = QString::number(item->ID());
        grid->ColumnByKey(kItemIndex)[row] = QString::number(i);
    }
    // Everything just written matches the sheet.
    m_dirty = false;
}

void TfmNutritionalAssessment::showValues(bool inputsToo)
{
    // Held here too, because inputChanged and afterChange call this method outside any fill.
    TFilling filling(m_filling);
    for (const TIndexControls &c : std::as_const(m_indices)) {
        // A grade control always takes the calculator's current grade text.
        if (c.grade)
            c.grade->setText(m_calc.Grade(c.keyword));
        if (auto *spin = qobject_cast<QSpinBox *>(c.value)) {
            // A missing value shows as 0, and the value is rounded to the nearest whole number:
            // 170.5 gives 171.
            if (inputsToo)
                spin->setValue(int(std::lround(m_calc.Value(c.keyword).value_or(0))));
        } else if (auto *cur = qobject_cast<TvxCurEdit *>(c.value)) {
            // The edit the operator types in keeps its text (and caret); it is the source. A
            // screening not run yet shows no score.
            const bool screening = c.keyword == K::NRS2002 || c.keyword == K::MNA_SF || c.keyword == K::MUST
                                   || c.keyword == K::PG_SGA;
            // Read-only edits always take the computed value; editable ones only when inputsToo is
            // set. For instance, an NRS2002 that has not been run shows an empty edit rather than
            // 0.
            if (inputsToo || cur->isReadOnly())
                cur->setText(screening && m_calc.Grade(c.keyword).isEmpty() ? QString() : valueText(m_calc.Value(c.keyword)));
        }
    }
}

void TfmNutritionalAssessment::inputChanged(const QString &keyword, double value)
{
    if (m_filling)
        return;
    // A typed screening score keeps the conclusion the calculator already holds, so it is passed
    // back unchanged with the new score.
    if (keyword == K::NRS2002 || keyword == K::MNA_SF || keyword == K::MUST || keyword == K::PG_SGA)
        m_calc.SetQuestionnaireResult(keyword, value, m_calc.Grade(keyword));
    else
        m_calc.SetInput(keyword, value);
    afterChange();
}

void TfmNutritionalAssessment::afterChange()
{
    // Every change marks the form changed and then refreshes only the computed controls, so the
    // edit being typed in keeps its text.
    m_dirty = true;
    showValues(false);
}

void TfmNutritionalAssessment::ReadControls()
{
    TBaseForm::ReadControls();
    m_sheet->SetAge(ui->edtAge->value());
    m_sheet->SetBed_No(ui->edtBed_No->text().trimmed());
    m_sheet->SetCase_No(ui->edtCase_No->text().trimmed());
    m_sheet->SetDept(ui->cmbDept->currentText().trimmed());
    m_sheet->SetGender(ui->edtGender->text().trimmed());
    m_sheet->SetNACode(ui->edtNACode->text().trimmed());
    m_sheet->SetName(ui->edtName->text().trimmed());
    // The operator ID becomes the current operator's key; the operator's name and time are read
    // back from the store after the save.
    m_sheet->SetOperatorID(CurrentOperator(m_sheet->Connection()).personKey);
    m_sheet->SetYypjjg(ui->edtYypjjg->text().trimmed());
    m_sheet->SetYy_doc(ui->edtYy_doc->text().trimmed());
    // The calculator writes the system items' values and settings into the sheet.
    m_calc.SaveToSheet(*m_sheet);

    TvxStringGrid *grid = ui->grdItems;
    // Row 0 is the header, and the last row is not read. Reading stops at the first row whose item
    // name is empty, so no row after a blank one is saved.
    for (int row = 1; row < grid->RowCount() - 1 && !grid->GetCellByKey(kItem, row).trimmed().isEmpty(); ++row) {
        // A row read once already (a save that failed) has its item: it is updated, not added again.
        const QString index = grid->GetCellByKey(kItemIndex, row).trimmed();
        TNutritionalAssessment_Item *item = index.isEmpty() ? nullptr : m_sheet->GetItem(index.toInt());
        if (!item) {
            // AddItem returns the new item's index. It is written into the grid so that a later
            // save updates this item.
            const int at = m_sheet->AddItem();
            item = m_sheet->GetItem(at);
            item->SetIsSystem(0);
            grid->ColumnByKey(kItemIndex)[row] = QString::number(at);
        }
        item->SetItem(grid->GetCellByKey(kItem, row).trimmed());
        // Thousands separators are removed before parsing, so "1,234.5" becomes 1234.5; text that
        // cannot be parsed gives 0.
        item->SetResult(grid->GetCellByKey(kResult, row).trimmed().remove(QLatin1Char(',')).toDouble());
        item->SetUnit(grid->GetCellByKey(kUnit, row));
        item->SetPjjg(grid->GetCellByKey(kPjjg, row).trimmed());
        item->SetCkz(grid->GetCellByKey(kCkz, row));
        item->SetShowInReport(1);
        // A changed item marks the whole sheet changed.
        if (item->Modified())
            m_sheet->SetModified(true);
    }
}

int TfmNutritionalAssessment::SaveRecord(QString &message)
{
    // A refusal returns -1 with a message and leaves the sheet untouched.
    if (!MaySave(smNutritionClinic, m_sheet.get())) {
        message = QStringLiteral("您没有保存营养评价的权限。");
        return -1;
    }
    // The stored sheet is read back: the names of its creator and last operator, the keys of its
    // items; the list shows them.
    const bool stored = m_sheet->Stored();
    const int result = SaveSteps(
        message, kEntity, m_sheet.get(),
        [this] {
            // The sheet is loaded only when the insert actually stored it.
            m_sheet->Insert();
            if (m_sheet->Stored())
                m_sheet->Load();
        },
        [this] {
            m_sheet->Update();
            m_sheet->Load();
        });
    // 0 means success.
    if (result == 0) {
        if (stored)
            FillControls();
        // Rights are applied again because the save right depends on whether the sheet is stored.
        ApplyRights();
    }
    return result;
}

void TfmNutritionalAssessment::SaveWithMessage()
{
    QString message;
    ShowResult(SaveRecord(message), message);
}

int TfmNutritionalAssessment::PrintRecord(QString &message)
{
    // Taken before SaveFirst, which may store the sheet and so change what MaySave answers.
    const bool saving = MaySave(smNutritionClinic, m_sheet.get());
    // A failed or refused save stops the print with -1; the message comes from SaveFirst.
    if (SaveFirst(message, kEntity, QStringLiteral("打印"), smNutritionClinic, m_sheet.get(), HasUnsavedInput()) != 0)
        return -1;
    // The save before the print is said as the save button says it.
    if (saving)
        ShowResult(0, kEntity + QStringLiteral("保存成功！"));
    // Previews the report for this sheet using its print query; the result and the message come
    // from the report code.
    return ReportPrinting::Print(TNutritionalAssessment::ReportKey(), m_sheet->GetPrintSQL(), message);
}

void TfmNutritionalAssessment::btnPrintClick()
{
    PrintWithMessage(ui->btnPrint);
}

void TfmNutritionalAssessment::btnDeleteClick()
{
    DeleteSteps(kEntity, m_sheet.get(), [this] { m_sheet->Delete(); }, smNutritionClinic);
}

void TfmNutritionalAssessment::btnPreClick()
{
    stepTo(false);
}

void TfmNutritionalAssessment::btnNextClick()
{
    stepTo(true);
}

void TfmNutritionalAssessment::stepTo(bool forward)
{
    // Without a manager there is no data set to step through. Each record reached is loaded into
    // the same sheet object and shown again.
    StepRecord(m_manager ? m_manager->Assessments()->DataSet() : nullptr, forward, ui->btnPre, ui->btnNext,
               [this](TClientDataSet *ds) {
                   m_sheet->LoadFromDataSet(ds);
                   FillControls();
               });
}

void TfmNutritionalAssessment::ApplyRights()
{
    // The save right is checked against the sheet, so it follows whether the sheet is new or
    // stored; Delete and Print use plain module rights.
    ui->btnSaveAndClose->setEnabled(MaySave(smNutritionClinic, m_sheet.get()));
    ui->btnDelete->setEnabled(Rights::Has(smNutritionClinic, pvDelete));
    ui->btnPrint->setEnabled(Rights::Has(smNutritionClinic, pvPrint));
}

void TfmNutritionalAssessment::PageControl1Change(int index)
{
    // Only the tab that is shown carries the arrow icon; every other tab's icon is cleared.
    const QIcon icon = style()->standardIcon(QStyle::SP_ArrowRight);
    for (int i = 0; i < ui->PageControl1->count(); ++i)
        ui->PageControl1->setTabIcon(i, i == index ? icon : QIcon());
}

// ---------------------------------------------------------------- questionnaires

double TfmNutritionalAssessment::bmiForQuestionnaires() const
{
    // 0 is "unknown" to the screenings: a BMI that cannot be computed is not a low one.
    return m_calc.Value(K::BMI).value_or(0);
}

// Used only when the questionnaire has no stored answers: it seeds the record with the current
// height, weight, BMI and age.
void TfmNutritionalAssessment::startNRS2002(TNRS2002 &record) const
{
    record.Height = ui->edtHeight->value();
    record.Weight = ui->edtWeight->value();
    record.BMI = bmiForQuestionnaires();
    record.Age = ui->edtAge->value();
}

// The MNA-SF takes only the BMI from the form.
void TfmNutritionalAssessment::startMNA_SF(TMNA_SF &record) const
{
    record.BMI = bmiForQuestionnaires();
}

// MUST takes the BMI and the weight.
void TfmNutritionalAssessment::startMUST(TMUST &record) const
{
    record.BMI = bmiForQuestionnaires();
    record.Weight = ui->edtWeight->value();
}

// PG-SGA takes height, weight and age but no BMI.
void TfmNutritionalAssessment::startPG_SGA(TPG_SGA &record) const
{
    record.Height = ui->edtHeight->value();
    record.Weight = ui->edtWeight->value();
    record.Age = ui->edtAge->value();
}

// Opens one questionnaire through the local UI service. The record starts from the answers stored
// on the sheet, or from the form when there are none or they cannot be read. A confirmed run
// stores the score and the conclusion in the calculator and the answers as JSON on the item.
template <typename TRecord>
void TfmNutritionalAssessment::runQuestionnaire(const QString &keyword,
                                                void (TfmNutritionalAssessment::*fromControls)(TRecord &) const,
                                                bool (TUIServicesObject::*show)(TRecord *))
{
    TUIServicesObject *service = LocalUIService();
    // Without a UI service, nothing opens.
    if (!service)
        return;
    const TNutritionalAssessment_Item *stored = m_sheet->FindItemByKeyword(keyword);
    auto record = std::make_unique<TRecord>();
    bool fromStored = stored && !stored->cData().isEmpty();
    if (fromStored) {
        try {
            // The questionnaire reopens with the measurements of its last run.
            record->LoadFromJSON(stored->cData());
        } catch (const EDiagnosisDataError &e) {
            // The error is shown, and the run starts again from a fresh record filled from the
            // form.
            ShowErrorUnder(windowTitle(), stored->cItem() + QStringLiteral("的评测记录已损坏，将按当前测量值重新评测。"), e);
            record = std::make_unique<TRecord>();
            fromStored = false;
        }
    }
    if (!fromStored)
        (this->*fromControls)(*record);
    // A cancelled questionnaire changes nothing on the sheet or the form.
    if (!(service->*show)(record.get()))
        return;
    // An older sheet without the questionnaire's item gets it now, when there is a result to keep.
    TNutritionalAssessment_Item *item = TNutritionalAssessmentCalc::EnsureSystemItem(*m_sheet, keyword);
    // Keeps the writes of showValues(true) below from coming back through inputChanged.
    TFilling filling(m_filling);
    m_calc.SetQuestionnaireResult(keyword, EditValue(record->Value), record->Text);
    QString document;
    record->SaveToJSON(document);
    // Without an item the answers are not kept, but the score and conclusion still go to the
    // calculator.
    if (item)
        item->SetData(document);
    // Only the PG-SGA record has advice; the check is made at compile time, so the other record
    // types need no Advice member.
    if constexpr (std::is_same_v<TRecord, TPG_SGA>)
        ui->edtPG_SGAAdvice->setPlainText(record->Advice);
    m_dirty = true;
    showValues(true);
}

void TfmNutritionalAssessment::btnNRS2002Click()
{
    runQuestionnaire<TNRS2002>(K::NRS2002, &TfmNutritionalAssessment::startNRS2002, &TUIServicesObject::ShowNRS2002Form);
}

void TfmNutritionalAssessment::btnMNA_SFClick()
{
    runQuestionnaire<TMNA_SF>(K::MNA_SF, &TfmNutritionalAssessment::startMNA_SF, &TUIServicesObject::ShowMNA_SFForm);
}

void TfmNutritionalAssessment::btnMustClick()
{
    runQuestionnaire<TMUST>(K::MUST, &TfmNutritionalAssessment::startMUST, &TUIServicesObject::ShowMUSTForm);
}

void TfmNutritionalAssessment::btnPG_SGAClick()
{
    runQuestionnaire<TPG_SGA>(K::PG_SGA, &TfmNutritionalAssessment::startPG_SGA, &TUIServicesObject::ShowPG_SGAForm);
}

void TfmNutritionalAssessment::SpeedButton1Click()
{
    TUIServicesObject *service = LocalUIService();
    double score = 0;
    QString conclusion;
    // The MNA form returns its score and conclusion through the two out parameters, and false when
    // cancelled. A missing BMI or AC is passed as 0.
    if (!service || !service->ShowMNAForm(bmiForQuestionnaires(), m_calc.Value(K::AC).value_or(0), score, conclusion))
        return;
    // The questionnaire's own conclusion stands; the MNA evaluation item grades typed scores only.
    TFilling filling(m_filling);
    m_calc.SetQuestionnaireResult(K::MNA, score, conclusion);
    m_dirty = true;
    showValues(true);
}

void TfmNutritionalAssessment::SpeedButton3Click()
{
    TUIServicesObject *service = LocalUIService();
    // SGA gives only a conclusion; an empty one, or no service, counts as cancelled.
    const QString conclusion = service ? service->ShowSGAForm() : QString();
    if (conclusion.isEmpty())
        return;
    TFilling filling(m_filling);
    // SGA has no numeric value, so only its conclusion is stored.
    m_calc.SetQuestionnaireResult(K::SGA, std::nullopt, conclusion);
    m_dirty = true;
    showValues(true);
}

void TfmNutritionalAssessment::btnSelectJgpclClick()
{
    TUIServicesObject *service = LocalUIService();
    if (!service)
        return;
    // Only the exact text "男" selects the male index; any other gender text passes 0.
    const bool male = ui->edtGender->text().trimmed() == QStringLiteral("男");
    const double standard = service->ShowSelectCreatinineStandardForm(male ? TUIServicesObject::kMaleSexIndex : 0);
    // -1 is the form's answer when nothing was chosen.
    if (standard != -1)
        ui->edtJgpcl->SetAsFloat(standard);
}

// Connected to clicked, which fires only on the operator's action, so no m_filling check is
// needed.
void TfmNutritionalAssessment::chkPPDClick(bool reaction)
{
    ui->edtPPD->setEnabled(reaction);
    ui->edtPPDResult->setEnabled(reaction);
    m_calc.SetPPDReaction(reaction);
    m_dirty = true;
    // Unticking empties the count and its grade.
    showValues(!reaction);
}

// ---------------------------------------------------------------- free items

bool TfmNutritionalAssessment::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on to the base form in every case; hiding the panel does not consume it.
    if ((watched == ui->cmbItem && event->type() == QEvent::FocusOut)
        || (watched == ui->edtResult && event->type() == QEvent::FocusIn))
        ui->plItemInfo->hide();
    return TBaseForm::eventFilter(watched, event);
}

void TfmNutritionalAssessment::freeItemChosen()
{
    // A negative key means no item was chosen.
    const int key = m_itemPicker->SelectedKey();
    if (key < 0)
        return;
    auto item = std::make_unique<TExamineItem>();
    item->SetConnection(m_sheet->Connection());
    item->Connect();
    item->SetID(key);
    item->Load();
    // An item that cannot be loaded leaves the panel and the current m_freeItem as they were.
    if (!item->Stored())
        return;
    ui->cmbItem->setToolTip(PlainToolTip(item->cItemNote()));
    ui->mmoItemNote->setPlainText(item->cItemNote());
    TvxStringGrid *ranges = ui->grdItemRanges;
    ranges->ClearCells();
    for (int i = 0; i < item->GetDetailCount(); ++i) {
        const TExamineItem_Detail *d = item->GetDetail(i);
        const int row = ranges->FindBlankRow(QStringLiteral("cMin"));
        // The first column is marked with a check sign for reference ranges and left empty for the
        // others.
        ranges->ColumnByKey(QStringLiteral("cIsLevel"))[row] = d->cIsLevel() ? QStringLiteral("√") : QString();
        ranges->ColumnByKey(QStringLiteral("cMin"))[row] = ExamineItem::DecimalText(d->cMin());
        ranges->ColumnByKey(QStringLiteral("cMax"))[row] = ExamineItem::DecimalText(d->cMax());
        ranges->ColumnByKey(QStringLiteral("cResult"))[row] = d->cResult();
    }
    ui->edtCkz->setText(item->GetReferenceText(QString()));
    ui->edtUnit->setText(item->cItemUnit());
    ui->plItemInfo->show();
    // The form now owns the loaded item and grades results against it until Clear or the next
    // choice.
    m_freeItem = std::move(item);
    // Grades at once any result already typed.
    gradeFreeItem();
}

void TfmNutritionalAssessment::gradeFreeItem()
{
    // With no chosen item or an empty result, the evaluation text is left as it is.
    if (m_freeItem && !ui->edtResult->text().trimmed().isEmpty())
        ui->edtPjjg->setText(m_freeItem->Evaluate(QString(), ui->edtResult->AsFloat()));
}

bool TfmNutritionalAssessment::freeItemIsValid()
{
    // Each refusal returns what Refuse returns and names the control to go back to; the item name
    // is checked before the result.
    if (ui->cmbItem->currentText().trimmed().isEmpty())
        return m_freeItemEditor->Refuse(QStringLiteral("<评价项目>不允许是空值！"), ui->cmbItem);
    if (ui->edtResult->text().trimmed().isEmpty())
        return m_freeItemEditor->Refuse(QStringLiteral("<测量值>不允许是空值！！"), ui->edtResult);
    return true;
}

void TfmNutritionalAssessment::btnDetailSaveClick()
{
    // Saving the row also marks the form changed.
    m_freeItemEditor->Save();
    m_dirty = true;
}

void TfmNutritionalAssessment::btnDetailEditClick()
{
    // Switches the row editor between editing and not editing; the form is not marked changed.
    m_freeItemEditor->ToggleEdit();
}

void TfmNutritionalAssessment::btnDetailDeleteClick()
{
    // The row editor's Removing hook flags any stored item before the row goes.
    m_freeItemEditor->Delete();
    m_dirty = true;
}
