/*
 * Edits or shows one patient record, taking it either from the current row of a
 * TPatientInfoManager's data set or, for row -1, as a new blank patient with a fresh code and the
 * operator's stamps. The constructor and SetManager both run PreparePatient, which loads or clears
 * m_patient and then calls ShowPatient; that shows either the edit face (FillControls) or the
 * summary face (a layout board built once, then FillView). ReadControls copies the controls back
 * before SaveRecord inserts or updates. The birth date and age fields keep each other in step. The
 * patient's tags live in its tag cache and are mirrored in the tag box.
 */
#include "wMedicalPatientInfo.h"
#include "ui_wMedicalPatientInfo.h"

#include "uTDateText.h"
#include "uTMessages.h"
#include "uTPatientInfoManager.h"
#include "uTSafeTextDocument.h"
#include "uTSession.h"
#include "uTTagCacheManager.h"
#include "wTagInput.h"
#include "wTvxSelectObject.h"
#include "wqrLayouts.h"
#include "wFormEntry.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace {

// The entity name placed in the save, delete and confirmation messages.
const QString kEntity = QStringLiteral("病员信息");

// What a person's measurements can be: no one has lived past TfmMedicalPatientInfo::kMaxAge
// years, weighed more than 500 kg in care or stood taller than 272 cm. 0 is a measurement not
// taken, as the summary shows.
constexpr double kMaxWeight = 500;
constexpr double kMaxHeight = 272;

// findText gives -1 for text that is not in the list, and index -1 clears the selection, so an
// unknown stored value leaves the combo empty. For gender, that empty text then fails CheckInput.
void selectText(QComboBox *combo, const QString &text)
{
    combo->setCurrentIndex(combo->findText(text));
}

} // namespace

// m_manager is null when the manager passed in is not a TPatientInfoManager. The form then works
// on a stand-alone TPatientInfo and has no patient codes, loading or operator connection.
TfmMedicalPatientInfo::TfmMedicalPatientInfo(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback,
                                             int rowIndex)
    : TBaseForm(owner, manager, std::move(callback), rowIndex), ui(std::make_unique<Ui::TfmMedicalPatientInfo>()),
      m_manager(dynamic_cast<TPatientInfoManager *>(manager)), m_rowIndex(rowIndex)
{
    // The generated controls must exist first, because every later step reaches them through ui.
    ui->setupUi(this);
    MarkEnterStep(ui->btnSave1);
    if (m_manager)
        m_patient = m_manager->NewPatientInfo();
    else
        m_patient = std::make_unique<TPatientInfo>();
    m_board = std::make_unique<TqrLayoutBoard>(ui->pnlBoard);
    m_board->CaptionColor = QColor(0x59, 0x59, 0x59);
    // A new patient (row -1) opens on the edit face; a stored row opens on the summary.
    m_editMode = rowIndex < 0;

    ui->cmbGender->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // The same number display format is set on the age, weight and height editors.
    for (TvxCurEdit *e : {ui->edtAge, ui->edtWeight, ui->edtHeight})
        e->SetDisplyFormat(QStringLiteral("#,##0.########"));
    ui->imgWaring->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(20, 20));
    ui->lblViewOtherOrigin->hide();
    // Resizes of the board's panel arrive in eventFilter, which lays the board out again.
    ui->pnlBoard->installEventFilter(this);
    // Either face scrolls when dragged, as a sheet of paper is pushed up or down.
    for (QWidget *panel : {ui->pnlEdit, ui->pnlView})
        panel->installEventFilter(this);

    connect(ui->btnSave1, &QPushButton::clicked, this, Guarded(this, &TfmMedicalPatientInfo::SaveChecked));
    connect(ui->btn1, &QPushButton::clicked, this, Guarded(this, &TfmMedicalPatientInfo::DeletePatient));
    connect(ui->btnClose1, &QPushButton::clicked, this, Guarded(this, &TfmMedicalPatientInfo::btnClose1Click));
    connect(ui->DtpBirth, &QDateEdit::editingFinished, this, Guarded(this, &TfmMedicalPatientInfo::DtpBirthExit));
    // Ticking or clearing the birth check box enables the date editor and runs the same age sync
    // as leaving the date editor.
    connect(ui->chkBirth, &QCheckBox::toggled, this, Guarded(this, [this](bool on) {
                ui->DtpBirth->setEnabled(on);
                DtpBirthExit();
            }));
    connect(ui->edtAge, &QLineEdit::editingFinished, this, Guarded(this, &TfmMedicalPatientInfo::edtAgeExit));
    connect(ui->tagBoxDisease, &TqrCustomTagBox::OnAddButtonClick, this,
            Guarded(this, &TfmMedicalPatientInfo::tagBoxDiseaseAddButtonClick));
    connect(ui->tagBoxDisease, &TqrCustomTagBox::OnTagDeleteButtonClick, this,
            Guarded(this, &TfmMedicalPatientInfo::tagBoxDiseaseTagDeleteButtonClick));
    // The delete right and the stored state change while the form is open.
    connect(ui->cbInUse, &QCheckBox::toggled, this, Guarded(this, &TfmMedicalPatientInfo::ApplyRights));

    // FormCreate and then InitForm; InitForm fills the pickers and the tag box, then runs
    // PreparePatient and ApplyRights.
    FormCreate();
    InitForm();
}

TfmMedicalPatientInfo::~TfmMedicalPatientInfo() = default;

void TfmMedicalPatientInfo::InitForm()
{
    TBaseForm::InitForm();
    // The dictionary pickers with their add-new entry; an empty first entry leaves the value
    // unknown, and is what a cancelled add falls back to.
    for (auto [picker, combo, type] : {std::tuple{&m_nationPicker, ui->cmbNation, "nation"},
                                       std::tuple{&m_homeplacePicker, ui->cmbHomeplace, "homeplace"}}) {
        // A repeated InitForm refills the existing picker instead of creating a second one on the
        // same combo box.
        if (!*picker)
            *picker = new TvxComboBox_SystemDictionary(combo, QLatin1String(type), 1);
        else
            (*picker)->FillList();
        // The blank entry goes in at index 0 after each fill and is marked as a special item.
        combo->insertItem(0, QString(), TvxComboBox::SpecialItem);
    }
    ui->tagBoxDisease->AddButton()->setAutoRaise(true);
    ui->tagBoxDisease->AddButton()->setToolTip(QStringLiteral("添加标签"));
    // PreparePatient loads or clears the patient and shows it, so the pickers must already be
    // filled for the combos to find the stored values.
    PreparePatient();
    ApplyRights();
}

void TfmMedicalPatientInfo::SetManager(TPatientInfoManager *manager, int rowIndex)
{
    // The patient object is replaced only for a different, non-null manager. Passing null keeps
    // the current manager and its patient object, which PreparePatient then reloads or clears.
    if (manager && manager != m_manager) {
        m_manager = manager;
        m_patient = m_manager->NewPatientInfo();
    }
    m_rowIndex = rowIndex;
    PreparePatient();
    ApplyRights();
}

void TfmMedicalPatientInfo::SetEditMode(bool edit)
{
    // ShowPatient refills the chosen face from m_patient, so switching to the edit face drops
    // nothing, while switching away does not read the controls.
    m_editMode = edit;
    ShowPatient();
}

void TfmMedicalPatientInfo::PreparePatient()
{
    // For a new patient: clear, take the next code from the manager, then stamp creator and
    // operator with the current operator.
    if (m_rowIndex < 0) {
        m_patient->Clear();
        // A failure to get a code is reported, and the form goes on with the cleared patient.
        try {
            if (m_manager)
                m_patient->SetPatientCode(m_manager->GetNewPatientCode());
        } catch (const std::exception &e) {
            ShowError(windowTitle(), QStringLiteral("生成病员编号"), e);
        }
        const TCurrentOperator op = CurrentOperator(m_manager ? m_manager->Connection() : nullptr);
        // The operator time is set to the creation time the cleared patient holds, so both stamps
        // agree.
        const QDateTime now = m_patient->pCreatDatetime();
        m_patient->SetCreatorID(op.personKey);
        m_patient->SetCreator(op.name);
        m_patient->SetOperatorID(op.personKey);
        m_patient->SetOperator(op.name);
        m_patient->SetOperatorDatetime(now);
        // Cleared back to unmodified so the defaults just set do not count as unsaved input.
        m_patient->SetModified(false);
    } else if (m_manager) {
        // Reads whichever record the manager's data set is positioned on. With no manager and a
        // stored row, the patient is left as it was.
        m_patient->LoadFromDataSet(m_manager->PatientInfos()->DataSet());
    }
    ShowPatient();
}

void TfmMedicalPatientInfo::ShowPatient()
{
    // Exactly one face shows; the save and delete actions go with the edit face.
    ui->pnlEdit->setVisible(m_editMode);
    ui->pnlActions->setVisible(m_editMode);
    ui->pnlView->setVisible(!m_editMode);
    if (m_editMode) {
        FillControls();
    } else {
        // The board's groups are added once; later calls only refresh the values.
        if (!m_boardBuilt)
            BuildBoard();
        // The board draws its divider lines across the panel: the panel needs its width first.
        layout()->activate();
        // The scroll contents are laid out as well, so the board's panel has its final width
        // before FillView lays the board out.
        ui->scrollContents->layout()->activate();
        FillView();
    }
    ApplyRights();
}

void TfmMedicalPatientInfo::BuildBoard()
{
    // The form's patient object is replaced when the manager changes, so every line reads it
    // through the form.
    auto text = [this](QString (TPatientInfo::*get)() const) {
        // Each factory binds a getter into a text method the board calls on every refresh, so the
        // lines always show the current patient.
        return [this, get](QString &out) { out = (m_patient.get()->*get)(); };
    };
    auto number = [this](double (TPatientInfo::*get)() const) {
        return [this, get](QString &out) {
            const double v = (m_patient.get()->*get)();
            // A zero weight or height shows as an empty line. Otherwise up to 10 significant
            // digits are shown, so 65.5 shows as "65.5".
            out = v == 0 ? QString() : QString::number(v, 'g', 10);
        };
    };
    auto time = [this](QDateTime (TPatientInfo::*get)() const) {
        return [this, get](QString &out) {
            const QDateTime t = (m_patient.get()->*get)();
            // An invalid date-time, such as a stamp never set, shows as an empty line.
            out = t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
        };
    };
    using Item = TqrLayoutItemText_Custom;
    struct Line
    {
        QString caption;
        Item::TTextMethod method;
    };
    const QList<std::pair<QString, QList<Line>>> groups = {
        {QStringLiteral("vg2"),
         {{QStringLiteral("性别"), text(&TPatientInfo::pGender)},
          {QStringLiteral("证件号(身份证)"), text(&TPatientInfo::pIDCard)},
          {QStringLiteral("年龄"),
           [this](QString &out) {
               const QDate b = m_patient->pBirth();
               // The age is worked out again from the birth date and today on each refresh rather
               // than stored.
               out = b.isValid() ? QString::number(AgeOn(b, QDate::currentDate())) : QString();
           }},
          {QStringLiteral("出生年月"),
           [this](QString &out) {
               const QDate b = m_patient->pBirth();
               out = b.isValid() ? b.toString(QStringLiteral("yyyy-MM-dd")) : QString();
           }},
          {QStringLiteral("出生地"), text(&TPatientInfo::pHomeplace)},
          {QStringLiteral("民族"), text(&TPatientInfo::pNation)}}},
        {QStringLiteral("vg3"),
         {{QStringLiteral("体重(kg)"), number(&TPatientInfo::pWeight)},
          {QStringLiteral("身高(cm)"), number(&TPatientInfo::pHeight)}}},
        {QStringLiteral("vg4"),
         {{QStringLiteral("住址"), text(&TPatientInfo::pAdd)}, {QStringLiteral("电话"), text(&TPatientInfo::pTel)}}},
        {QStringLiteral("vg5"),
         {{QStringLiteral("患病情况"), [this](QString &out) { out = m_patient->Tags()->GetTagsText(); }}}},
        {QStringLiteral("vg6"),
         {{QStringLiteral("创建"), text(&TPatientInfo::pCreator)},
          {QStringLiteral("创建时间"), time(&TPatientInfo::pCreatDatetime)},
          {QStringLiteral("操作"), text(&TPatientInfo::pOperator)},
          {QStringLiteral("操作时间"), time(&TPatientInfo::pOperatorDatetime)}}},
    };
    // Each pair becomes one board group, named by its first element, holding its lines in order
    // and closed by a divider.
    for (const auto &[name, lines] : groups) {
        TqrLayoutGroup *group = m_board->Group(m_board->AddGroup(name, QString()));
        for (const Line &line : lines)
            group->AddItem(new Item(group, line.method, line.caption));
        group->AddDivider();
    }
    // Set only after all groups are added; eventFilter and ShowPatient test it before touching the
    // board.
    m_boardBuilt = true;
}

void TfmMedicalPatientInfo::FillView()
{
    ui->lblViewPatientCode->setText(m_patient->pPatientCode());
    ui->lblViewName->setText(m_patient->pName());
    ui->lblViewCaseNo->setText(m_patient->pCaseNo());
    // The warning icon and its label show only when pInUse is 1.
    const bool frozen = m_patient->pInUse() == 1;
    ui->imgWaring->setVisible(frozen);
    ui->lblInUse->setVisible(frozen);
    // The board re-reads every line through its text method, then places the lines.
    m_board->RefreshAndLayout();
    // The board places its lines itself; the panel must be tall enough to show them all.
    ui->pnlBoard->setMinimumHeight(ui->pnlBoard->childrenRect().bottom() + 10);
}

void TfmMedicalPatientInfo::FillControls()
{
    const TPatientInfo *p = m_patient.get();
    ui->edtAdd->setText(p->pAdd());
    ui->edtCaseNo->setText(p->pCaseNo());
    ui->edtIDCard->setText(p->pIDCard());
    ui->edtName->setText(p->pName());
    ui->edtPatientCode->setText(p->pPatientCode());
    ui->edtTel->setText(p->pTel());
    {
        // The blocker keeps the toggled handler from running DtpBirthExit while the controls are
        // still being filled.
        QSignalBlocker block(ui->chkBirth);
        ui->chkBirth->setChecked(p->pBirth().isValid());
        // Without a birth date the editor shows today's date, disabled, and ReadControls stores no
        // date for it.
        ui->DtpBirth->setDate(p->pBirth().isValid() ? p->pBirth() : QDate::currentDate());
        ui->DtpBirth->setEnabled(p->pBirth().isValid());
    }
    // The age is worked out from the birth control just set, never read from the stored record.
    ui->edtAge->SetValue(TCurrency::FromDouble(AgeFromBirth()));
    selectText(ui->cmbGender, p->pGender());
    selectText(ui->cmbNation, p->pNation());
    selectText(ui->cmbHomeplace, p->pHomeplace());
    ui->edtHeight->SetValue(TCurrency::FromDouble(p->pHeight()));
    ui->edtWeight->SetValue(TCurrency::FromDouble(p->pWeight()));
    ui->edtCreator->setText(StampText(p->pCreator(), p->pCreatDatetime()));
    ui->edtOperator->setText(StampText(p->pOperator(), p->pOperatorDatetime()));
    {
        // Blocked so filling the check box does not trigger its toggled slot.
        QSignalBlocker block(ui->cbInUse);
        ui->cbInUse->setChecked(p->pInUse() == 1);
    }
    // The tag box is rebuilt from the patient's tag cache last.
    ShowTags();
}

void TfmMedicalPatientInfo::ReadControls()
{
    TPatientInfo *p = m_patient.get();
    p->SetAdd(ui->edtAdd->text().trimmed());
    // A cleared check box means the birth date is unknown: none is stored.
    p->SetBirth(ui->chkBirth->isChecked() ? ui->DtpBirth->date() : QDate());
    p->SetCaseNo(ui->edtCaseNo->text().trimmed());
    p->SetGender(ui->cmbGender->currentText());
    p->SetHeight(ui->edtHeight->AsFloat());
    p->SetHomeplace(ui->cmbHomeplace->currentText());
    p->SetIDCard(ui->edtIDCard->text().trimmed());
    p->SetName(ui->edtName->text().trimmed());
    p->SetNation(ui->cmbNation->currentText());
    // The operator ID is refreshed on every read. The operator's name is set in SaveRecord once
    // the write has succeeded.
    p->SetOperatorID(CurrentOperator(m_manager ? m_manager->Connection() : nullptr).personKey);
    p->SetPatientCode(ui->edtPatientCode->text());
    p->SetTel(ui->edtTel->text().trimmed());
    p->SetWeight(ui->edtWeight->AsFloat());
    // The check box maps to pInUse 1 or 0, the value FillView and FillControls test.
    p->SetInUse(ui->cbInUse->isChecked() ? 1 : 0);
}

void TfmMedicalPatientInfo::ShowTags()
{
    TqrTagBox *box = ui->tagBoxDisease;
    // Labels are deleted from the last one backwards until the box is empty.
    while (box->TagCount() > 0)
        box->DeleteTag(box->TagCount() - 1);
    TTagCacheManager *tags = m_patient->Tags();
    for (int i = 0; i < tags->GetCount(); ++i) {
        TTagCacheObject *entry = tags->GetItem(i);
        // Entries marked tsRemoved stay in the cache until saved but are not shown, so a deleted
        // tag does not come back on refresh.
        if (entry->State != tsRemoved)
            AddTagLabel(tags->KeyAt(i), entry->GetRelationship()->term_taxonomy_id());
    }
}

void TfmMedicalPatientInfo::AddTagLabel(const QString &name, int termTaxonomyId)
{
    TqrTagBox *box = ui->tagBoxDisease;
    // A name already in the box is not added twice.
    if (box->IndexOfTag(name) >= 0)
        return;
    TqrTagLabel *label = box->GetTag(box->AddTag(name, termTaxonomyId));
    label->setStyleSheet(QStringLiteral("color: #b0007c;"));
    label->Button()->setToolTip(PlainToolTip(QStringLiteral("删除标签：") + name));
}

int TfmMedicalPatientInfo::AgeFromBirth() const
{
    // Without a ticked birth date the age is 0, which CheckInput refuses since it needs at least
    // 1.
    if (!ui->chkBirth->isChecked())
        return 0;
    return AgeOn(ui->DtpBirth->date(), QDate::currentDate());
}

int TfmMedicalPatientInfo::AgeOn(const QDate &birth, const QDate &day)
{
    // Counted by the calendar, not as days / 365.25, which falls a year short on the birthday
    // itself and would disagree with the age the operator typed.
    if (!birth.isValid() || !day.isValid() || birth > day)
        return 0;
    // Example: for a birthday on 15 June, on 14 June 34 years later years is 34, the day is before
    // the birthday, and the age is 33. On 15 June it is 34.
    const int years = day.year() - birth.year();
    QDate birthday(day.year(), birth.month(), birth.day());
    // A 29 February birthday has no date in a common year, so 28 February stands in and the year
    // counts from that day.
    if (!birthday.isValid())
        birthday = QDate(day.year(), 2, 28);
    return day < birthday ? years - 1 : years;
}

QDate TfmMedicalPatientInfo::BirthFromAge(int age, const QDate &today)
{
    // For example, age 30 gives the year 30 years before today, with today's month and day.
    const int year = today.year() - age;
    QDate d(year, today.month(), today.day());
    // Only 29 February can fail here, so the last day of that month in the target year, 28
    // February, is used.
    if (!d.isValid())
        d = QDate(year, today.month(), QDate(year, today.month(), 1).daysInMonth());
    return d;
}

void TfmMedicalPatientInfo::DtpBirthExit()
{
    const int age = AgeFromBirth();
    // The age is corrected only while a birth date is ticked; clearing the box leaves the typed
    // age alone.
    if (int(ui->edtAge->AsFloat()) != age && ui->chkBirth->isChecked())
        ui->edtAge->SetValue(TCurrency::FromDouble(age));
}

void TfmMedicalPatientInfo::edtAgeExit()
{
    // Fractions are cut off by int below, so 45.7 is taken as 45.
    const double age = ui->edtAge->AsFloat();
    // An age the save refuses (a mistyped number, an identity number in the wrong field) leaves
    // the birth date as it was.
    if (age < 0 || age > kMaxAge || int(age) == AgeFromBirth())
        return;
    // Blocked so ticking the box does not run DtpBirthExit, which would write the age back.
    QSignalBlocker block(ui->chkBirth);
    ui->chkBirth->setChecked(true);
    ui->DtpBirth->setEnabled(true);
    ui->DtpBirth->setDate(BirthFromAge(int(age), QDate::currentDate()));
}

bool TfmMedicalPatientInfo::CheckInput(QString &message)
{
    QWidget *focus = nullptr;
    // Rules are checked in order and only the first failure is reported. A weight or height of 0
    // passes as not measured.
    if (ui->edtName->text().trimmed().isEmpty()) {
        message = QStringLiteral("请输入姓名。");
        focus = ui->edtName;
    } else if (ui->cmbGender->currentText().isEmpty()) {
        message = QStringLiteral("请输入性别。");
        focus = ui->cmbGender;
    } else if (ui->edtAge->AsFloat() < 1) {
        message = QStringLiteral("请输入年龄。");
        focus = ui->edtAge;
    } else if (ui->edtAge->AsFloat() > kMaxAge) {
        message = QStringLiteral("年龄不能大于%1岁。").arg(kMaxAge);
        focus = ui->edtAge;
    } else if (const double w = ui->edtWeight->AsFloat(); w < 0 || w > kMaxWeight) {
        message = QStringLiteral("体重(kg)应在0到%1之间。").arg(kMaxWeight);
        focus = ui->edtWeight;
    } else if (const double h = ui->edtHeight->AsFloat(); h < 0 || h > kMaxHeight) {
        message = QStringLiteral("身高(cm)应在0到%1之间。").arg(kMaxHeight);
        focus = ui->edtHeight;
    }
    if (focus)
        focus->setFocus();
    // message is left untouched when every rule passes.
    return focus == nullptr;
}

bool TfmMedicalPatientInfo::SaveAllowed() const
{
    // A stored patient (ID above 0) needs the modify right; any other needs the add right.
    return Rights::Has(smPatient, m_patient->ID() > 0 ? pvModify : pvAdd);
}

void TfmMedicalPatientInfo::SaveChecked()
{
    if (!SaveAllowed()) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("您没有保存病员信息的权限。"));
        return;
    }
    QString message;
    if (!CheckInput(message)) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), message);
        return;
    }
    // SaveRecord does not check the rights or the input itself, so this path adds both checks
    // before it.
    if (const int result = SaveRecord(message); result != 0)
        ShowResult(result, message);
}

int TfmMedicalPatientInfo::SaveRecord(QString &message)
{
    try {
        ReadControls();
        // A negative ID means the row was never stored, so it is inserted; any other ID is
        // updated.
        if (m_patient->ID() < 0) {
            m_patient->Insert();
            // The stored row carries the operator's name and the times the insert wrote.
            m_patient->SetCreator(CurrentOperator(m_manager ? m_manager->Connection() : nullptr).name);
            // After an insert the operator name is the creator's, since the same person did both.
            m_patient->SetOperator(m_patient->pCreator());
        } else {
            m_patient->Update();
            m_patient->SetOperator(CurrentOperator(m_manager ? m_manager->Connection() : nullptr).name);
        }
        // A successful save shows the summary face, which re-reads m_patient.
        SetEditMode(false);
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), kEntity + QStringLiteral("保存成功！"));
        // The callback gets the saved patient and the row it was opened on (-1 for a new one).
        if (Callback())
            Callback()(m_patient.get(), m_rowIndex);
        ApplyRights();
        return 0;
    } catch (const std::exception &e) {
        message = DescribeFailure(QStringLiteral("保存") + kEntity, e);
    }
    return -1;
}

void TfmMedicalPatientInfo::SaveWithMessage()
{
    QString message;
    // Unlike SaveChecked, no right or input check runs before saving; on success the form closes.
    if (const int result = SaveRecord(message); result != 0)
        ShowResult(result, message);
    else
        close();
}

void TfmMedicalPatientInfo::DeletePatient()
{
    if (m_patient->ID() <= 0) {
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), kEntity + QStringLiteral("未保存，不能执行删除操作！"));
        return;
    }
    // Without the delete right the action ends with no message.
    if (!Rights::Has(smPatient, pvDelete))
        return;
    const QString question = QStringLiteral("删除\"%1(%2)\"？\r\n确定要删除选择的%3？")
                                 .arg(m_patient->pName(), m_patient->pPatientCode(), kEntity);
    if (!AskToDelete(windowTitle(), question))
        return;
    try {
        // Delete may throw; the catch below reports the error.
        m_patient->Delete();
    } catch (const std::exception &e) {
        // The refusal names what still refers to the patient; the form stays as it is.
        ShowError(windowTitle(), QStringLiteral("删除") + kEntity, e, TMessageSink::Kind::Error);
        return;
    }
    m_editMode = false;
    // A null patient tells the callback that the row was removed.
    if (Callback())
        Callback()(nullptr, m_rowIndex);
    close();
}

void TfmMedicalPatientInfo::ApplyRights()
{
    // Returns quietly when called before the ui or the patient exists.
    if (!ui || !m_patient)
        return;
    ui->btnSave1->setEnabled(SaveAllowed());
    // Delete needs both a stored patient and the delete right.
    ui->btn1->setEnabled(m_patient->ID() > 0
                         && Rights::Has(smPatient, pvDelete));
}

void TfmMedicalPatientInfo::tagBoxDiseaseAddButtonClick()
{
    QString text;
    // A hook set by the owner replaces the tag input dialog; a cancelled dialog leaves the text
    // empty.
    if (TagInputHook) {
        text = TagInputHook();
    } else {
        TfmTagInput dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            text = dialog.TagText();
    }
    // Empty or blank input adds nothing and leaves the patient unmodified.
    if (text.trimmed().isEmpty())
        return;
    // The whole text goes to the tag cache, and the box is then rebuilt from the cache.
    m_patient->Tags()->AddTagsText(text);
    ShowTags();
    m_patient->SetModified(true);
    // The tags are shown: the form goes on after the box, not from the tags again, nor from the
    // form's start where the focus came back to once the window closed.
    PlaceFocusAfter(ui->tagBoxDisease);
}

void TfmMedicalPatientInfo::tagBoxDiseaseTagDeleteButtonClick(TqrCustomTagLabel *sender)
{
    // Only tag labels of the TqrTagLabel type are handled; any other sender is ignored.
    auto *label = qobject_cast<TqrTagLabel *>(sender);
    if (!label)
        return;
    const QString name = label->TagCaption();
    // The tag is removed both from the cache and from the box by its caption, without rebuilding
    // the box.
    m_patient->Tags()->RemoveTag(name);
    ui->tagBoxDisease->RemoveTag(name);
    m_patient->SetModified(true);
}

void TfmMedicalPatientInfo::wheelEvent(QWheelEvent *event)
{
    // One wheel step turns a whole page: the form is read as a sheet, not scrolled line by line.
    QScrollBar *bar = ui->scrollBox->verticalScrollBar();
    const int step = bar->pageStep();
    // A forward turn (positive y) moves up one page; any other turn moves down one.
    bar->setValue(bar->value() + (event->angleDelta().y() > 0 ? -step : step));
    // Accepted so the wheel does not also reach the parent.
    event->accept();
}

bool TfmMedicalPatientInfo::eventFilter(QObject *watched, QEvent *event)
{
    // The board's divider lines span the board's panel, whose width is known only once the
    // scroll box has laid it out: the form's own size comes first, when the form is embedded.
    if (watched == ui->pnlBoard && event->type() == QEvent::Resize && m_boardBuilt && !m_editMode)
        m_board->Layout();
    // A handled drag event is consumed here; anything else goes on to the base filter.
    if ((watched == ui->pnlEdit || watched == ui->pnlView) && dragScroll(static_cast<QWidget *>(watched), event))
        return true;
    return TBaseForm::eventFilter(watched, event);
}

bool TfmMedicalPatientInfo::dragScroll(QWidget *panel, QEvent *event)
{
    // A press on the panel (or on a label, which leaves the press to it) starts the drag; each
    // move scrolls by the distance the mouse went since the last one, the other way round.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Global coordinates, so scrolling the panel under the mouse does not change the reference
        // point.
        m_dragY = int(mouse->globalPosition().y());
        m_dragging = true;
        panel->setCursor(Qt::SizeVerCursor);
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging)
            return false;
        const int y = int(static_cast<QMouseEvent *>(event)->globalPosition().y());
        QScrollBar *bar = ui->scrollBox->verticalScrollBar();
        // Example: dragging up 10 pixels, from y 300 to 290, adds 10 to the scroll value, so the
        // sheet follows the mouse.
        bar->setValue(bar->value() + m_dragY - y);
        m_dragY = y;
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A release with no drag in progress is left to the panel.
        if (!m_dragging)
            return false;
        m_dragging = false;
        panel->unsetCursor();
        return true;
    default:
        return false;
    }
}

void TfmMedicalPatientInfo::btnClose1Click()
{
    close();
}
