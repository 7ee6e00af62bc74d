/*
 * Provides the record tabs for a person's education, outside work, family, related persons and,
 * for employees, posts inside the organisation, together with helpers for grid dates and
 * dictionary combo boxes. TRecordRowTab::bind ties a tab's grid to three buttons: 保存 stores the
 * edit line, 修改 takes a grid row into the line or cancels, and 删除 marks the taken record deleted.
 * ShowList writes every unmarked record into the grid from row 1 and stores each record's list
 * index in the ListIndex column, which takeRow reads back. Each concrete tab, derived through
 * TListRowTab, supplies Fill (inputs to record), Show (record to inputs), Write (record to grid
 * row) and ClearInputs. SetPerson or SetEmployee hands the tab the person's list and a function
 * that makes new records. The intended order is bind in the constructor, then SetPerson, then
 * editing.
 */
#include "wLinkRecordTabs.h"

#include "ui_wEmployeeWorkTab.h"
#include "ui_wLinkEducationTab.h"
#include "ui_wLinkFamilyTab.h"
#include "ui_wLinkRelationTab.h"
#include "ui_wLinkWorkTab.h"
#include "uTBaseLinkMan.h"
#include "uTControls.h"
#include "uTMessages.h"
#include "wBaseDataDialogs.h"
#include "wBasePickers.h"
#include "wExchange.h"
#include "wTvxInputs.h"
#include "wTvxSelectObject.h"
#include "wTvxStringGrid.h"
#include "wFormEntry.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// The grid starts with 20 data rows plus 2 more, the title row among them; ShowList grows it when
// the records no longer fit.
constexpr int kStartRows = 20;
} // namespace

QString GridDateText(const QDate &date)
{
    // An invalid date, as set by ClearInputs with QDate(), shows as an empty cell instead of a
    // formatted date.
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

void SetupDictionaryCombo(QComboBox *combo, const QString &category, const QString &caption)
{
    // Editable so a value can be typed that is not in the dictionary; NoInsert below keeps typed
    // text from being added to the list.
    combo->setEditable(true);
    // The dictionary's columns (duty, trade) hold 100 characters.
    combo->setProperty("maxLength", 100);
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (TBaseDataDialogs *dialogs = BaseDataDialogs())
        dialogs->FillDictionaryCombo(combo, category, caption);
    // Starts with no item chosen and empty text, so a new line names no dictionary value.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
    QObject::connect(combo, &QComboBox::activated, combo, Guarded(combo, [combo, category](int index) {
                         // Choosing item 0 calls DictionaryComboSelect instead of taking the item
                         // as a value; DictionaryComboText also treats item 0 as no value.
                         if (index == 0 && BaseDataDialogs())
                             BaseDataDialogs()->DictionaryComboSelect(combo, category);
                     }));
}

QString DictionaryComboText(const QComboBox *combo)
{
    const QString text = combo->currentText().trimmed();
    // Returns an empty string when the text is item 0's text. For example, with item 0 "添加职务"
    // showing, the duty is stored empty. The count check covers an empty combo.
    return combo->count() > 0 && text == combo->itemText(0) ? QString() : text;
}

// ---------------------------------------------------------------- TRecordRowTab

TRecordRowTab::TRecordRowTab(QWidget *parent) : QWidget(parent)
{
}

void TRecordRowTab::bind(TvxStringGrid *grid, QPushButton *insert, QPushButton *edit, QPushButton *del,
                         const QStringList &specs)
{
    // The delete button is only connected, not kept; m_grid and m_edit are used later by ShowList,
    // takeRow and ResetInputs.
    m_grid = grid;
    m_insert = insert;
    m_edit = edit;
    SetupGridColumns(specs, grid);
    // Each tab starts with 22 rows, even with no records.
    grid->ResizeRows(kStartRows + 2);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(insert, &QPushButton::clicked, this, Guarded(this, &TRecordRowTab::btnInsertClick));
    // A line's inputs lead to its 保存; 修改 and 删除 are reached by Tab or a click.
    MarkEnterStep(insert);
    connect(edit, &QPushButton::clicked, this, Guarded(this, &TRecordRowTab::btnEditClick));
    connect(del, &QPushButton::clicked, this, Guarded(this, &TRecordRowTab::btnDelClick));
    connect(grid, &QAbstractItemView::doubleClicked, this, Guarded(this, [this] { GridDblClick(); }));
}

int TRecordRowTab::column(const QString &field) const
{
    // A column is named by its field, whether it is shown or hidden.
    for (int c = 1; c < m_grid->ColCount(); ++c) {
        if (m_grid->GetColumnKey(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    // A field missing from the tab's column specs throws, so each field written in a Write method
    // must have a spec in that tab's bind call.
    throw EControlError(QStringLiteral("not Found column: ") + field);
}

void TRecordRowTab::setCell(const QString &key, int row, const QString &text)
{
    m_grid->SetCells(column(key), row, text);
}

void TRecordRowTab::ShowList()
{
    // Nothing to draw before bind has been called.
    if (!m_grid)
        return;
    int shown = 0;
    for (int i = 0; i < Count(); ++i)
        shown += IsMarked(i) ? 0 : 1;
    // Grows only when the unmarked records pass the data rows, keeping 5 spare. For example, 21
    // records in 22 rows: 21 > 20, so the grid is resized to 28.
    if (shown > m_grid->RowCount() - 2)
        m_grid->ResizeRows(shown + 5 + 2);
    m_grid->ClearCells();
    int row = 1;
    for (int i = 0; i < Count(); ++i) {
        if (IsMarked(i))
            continue;
        // Marked records are skipped, so a grid row is not the list index: with records 0, 1, 2
        // and 1 marked, rows 1 and 2 hold indices 0 and 2.
        ToRow(row, i);
        setCell(QStringLiteral("ListIndex"), row, QString::number(i));
        ++row;
    }
}

void TRecordRowTab::ResetInputs()
{
    // -1 means the line is a new record, which FromInputs adds instead of replacing.
    m_editIndex = -1;
    if (m_edit)
        m_edit->setText(QStringLiteral("修改"));
    ClearInputs();
}

void TRecordRowTab::takeRow(int row)
{
    // Row 0 is the grid's title row and is never taken up.
    if (row <= 0)
        return; // the title row
    bool ok = false;
    const int index = m_grid->Cells(column(QStringLiteral("ListIndex")), row).toInt(&ok);
    // A blank row beneath the records has no number in ListIndex and is refused with a warning.
    if (!ok || index < 0 || index >= Count()) {
        Messages().Show(TMessageSink::Kind::Warning, CaptionOf(this), QStringLiteral("请选择一行，再重试！"));
        return;
    }
    ToInputs(index);
    // Set after the record is shown, so the next 保存 replaces this record and the next 修改 click
    // cancels.
    m_editIndex = index;
    m_edit->setText(QStringLiteral("取消"));
    // The row taken up is edited from its first input on, not from 删除 beside 修改.
    FocusLineStart(m_edit, true);
}

void TRecordRowTab::btnEditClick()
{
    // 修改 toggles: while a record is taken up (button reads 取消) it clears the line, otherwise it
    // takes up the grid's current row.
    if (m_editIndex != -1)
        ResetInputs();
    else
        takeRow(m_grid->Row());
}

void TRecordRowTab::GridDblClick()
{
    takeRow(m_grid->Row());
}

bool TRecordRowTab::nothingTyped() const
{
    // The texts of the line's inputs; a date or number box always holds a value, and the grid's
    // cell editors are no input of the line. A list that starts on a value of its own (a job
    // state) leaves no line empty.
    for (const QLineEdit *edit : findChildren<QLineEdit *>())
        if (!qobject_cast<const QAbstractSpinBox *>(edit->parentWidget()) && !m_grid->isAncestorOf(edit) &&
            !edit->text().trimmed().isEmpty())
            return false;
    // A memo with only whitespace counts as empty.
    for (const QPlainTextEdit *memo : findChildren<QPlainTextEdit *>())
        if (!memo->toPlainText().trimmed().isEmpty())
            return false;
    // A record chosen from a list (a department) is input too.
    for (const QComboBox *combo : findChildren<QComboBox *>())
        if (!combo->isEditable() && combo->currentIndex() >= 0 && !combo->currentText().trimmed().isEmpty())
            return false;
    return true;
}

bool TRecordRowTab::Refuse(QWidget *field, const QString &text)
{
    RefuseIn(field, TMessageSink::Kind::Warning, CaptionOf(this), text);
    // Always false, so a check can end with return Refuse(...) or stand as the right side of ||,
    // as relatedChosen does.
    return false;
}

void TRecordRowTab::btnInsertClick()
{
    // What the line must name is asked first: an empty line that must name a record is refused
    // as one with other inputs typed is.
    if (!CheckLine())
        return;
    // A new line with nothing typed is no line: an Enter walk that comes round to 保存 again adds
    // no empty row.
    if (m_editIndex == -1 && nothingTyped()) {
        // Focus goes back to the line's start even when nothing was added.
        FocusLineStart(m_insert, true);
        return;
    }
    // m_editIndex is -1 for a new record and the taken record's index otherwise; Fill may refuse,
    // as TLinkRelationTab does without a related person.
    if (!FromInputs(m_editIndex)) {
        // Refused (the operator has been told): the line is mended from its start, not left for
        // the next control of the window, the record's 保存 among them.
        FocusLineStart(m_insert, true);
        return;
    }
    // The grid is redrawn before the inputs are cleared, and OnChanged, when set, is called only
    // after a stored change.
    ShowList();
    ResetInputs();
    if (OnChanged)
        OnChanged();
    // The next line begins at its first input: left on 保存, the next Enters went on to 修改 and
    // 删除 and took the saved line away.
    FocusLineStart(m_insert, true);
}

void TRecordRowTab::btnDelClick()
{
    // Deletes only a record taken up with 修改; a row merely selected in the grid is not deleted.
    if (m_editIndex == -1)
        return;
    // The record stays in the list, marked, so ShowList skips it and the other rows' ListIndex
    // values still point at the same records.
    MarkDeleted(m_editIndex);
    ShowList();
    ResetInputs();
    if (OnChanged)
        OnChanged();
}

// ---------------------------------------------------------------- education

TLinkEducationTab::TLinkEducationTab(QWidget *parent) : TListRowTab(parent), ui(std::make_unique<Ui::TLinkEducationTab>())
{
    ui->setupUi(this);
    bind(ui->grdEducation, ui->btnInsertE, ui->btnEditE, ui->btnDelE,
         {QStringLiteral("学校名称=cSchool,122"), QStringLiteral("教育程度=cDegree,74"), QStringLiteral("开始日期=cStartTime,95"),
          QStringLiteral("毕业日期=cEndTime,102"), QStringLiteral("特殊表现=cBehave,191"), QStringLiteral("信息来源=@cInfoSource,92"),
          QStringLiteral("录入人员=@cOperator,75"), QStringLiteral("录入日期=@cOperateDate,85"), QStringLiteral("备注=@cRemark,80"),
          QStringLiteral("ID=@cID,25"), QStringLiteral("删除标志=@cDeleteFlag,25"), QStringLiteral("员工ID=@cLinkManID,25"),
          QStringLiteral("ListIndex=@ListIndex,25")});
}

TLinkEducationTab::~TLinkEducationTab() = default;

void TLinkEducationTab::SetPerson(TBaseLinkMan *person)
{
    // The maker lets the base add a new education record to this person's list when a new line is
    // stored.
    SetList(&person->Educations(), [person] { return person->NewEducation(); });
}

bool TLinkEducationTab::Fill(TBaseLinkEducation &r)
{
    r.SetSchool(ui->edtSchool->text().trimmed());
    r.SetDegree(ui->edtDegree->text().trimmed());
    r.SetStartTime(ui->dtpStartTime->Date());
    r.SetEndTime(ui->dtpEndTime->Date());
    r.SetBehave(ui->edtBehave->text().trimmed());
    r.SetInfoSource(ui->edtInfoSource->text().trimmed());
    r.SetRemark(ui->mmoRemarkE->toPlainText());
    // Never refuses; dates are stored as the pickers give them, possibly invalid.
    return true;
}

void TLinkEducationTab::Show(const TBaseLinkEducation &r)
{
    ui->edtSchool->setText(r.School());
    ui->edtDegree->setText(r.Degree());
    ui->dtpStartTime->SetDate(r.StartTime());
    ui->dtpEndTime->SetDate(r.EndTime());
    ui->edtBehave->setText(r.Behave());
    ui->edtInfoSource->setText(r.InfoSource());
    ui->mmoRemarkE->setPlainText(r.Remark());
}

void TLinkEducationTab::Write(int row, const TBaseLinkEducation &r)
{
    setCell(QStringLiteral("cSchool"), row, r.School());
    setCell(QStringLiteral("cDegree"), row, r.Degree());
    setCell(QStringLiteral("cStartTime"), row, GridDateText(r.StartTime()));
    setCell(QStringLiteral("cEndTime"), row, GridDateText(r.EndTime()));
    setCell(QStringLiteral("cBehave"), row, r.Behave());
    setCell(QStringLiteral("cInfoSource"), row, r.InfoSource());
    setCell(QStringLiteral("cOperator"), row, r.Operator());
    setCell(QStringLiteral("cOperateDate"), row, GridDateText(r.OperateDate()));
    setCell(QStringLiteral("cRemark"), row, r.Remark());
    setCell(QStringLiteral("cID"), row, QString::number(r.ID()));
    // Always "0", since marked records are never written to the grid.
    setCell(QStringLiteral("cDeleteFlag"), row, QStringLiteral("0"));
    setCell(QStringLiteral("cLinkManID"), row, QString::number(r.LinkmanID()));
}

void TLinkEducationTab::ClearInputs()
{
    for (QLineEdit *e : {ui->edtSchool, ui->edtDegree, ui->edtBehave, ui->edtInfoSource})
        e->clear();
    ui->mmoRemarkE->clear();
    // An invalid date clears the pickers, and GridDateText shows it as an empty cell.
    ui->dtpStartTime->SetDate(QDate());
    ui->dtpEndTime->SetDate(QDate());
}

// ---------------------------------------------------------------- outside work

TLinkWorkTab::TLinkWorkTab(QWidget *parent) : TListRowTab(parent), ui(std::make_unique<Ui::TLinkWorkTab>())
{
    ui->setupUi(this);
    // Both combos are filled from the dictionary under their category; the caption is passed on to
    // FillDictionaryCombo.
    SetupDictionaryCombo(ui->cboDuty, QStringLiteral("Duty"), QStringLiteral("添加职务"));
    SetupDictionaryCombo(ui->cboTrade, QStringLiteral("Trade"), QStringLiteral("添加行业"));
    bind(ui->grdWork, ui->btnInsertW, ui->btnEditW, ui->btnDelW,
         {QStringLiteral("单位名称=cCompanyName,152"), QStringLiteral("行业性质=cTrade,84"), QStringLiteral("职务=cDuty,70"),
          QStringLiteral("开始日期=cStartTime,75"), QStringLiteral("离职日期=cEndTime,73"), QStringLiteral("特殊表现=@cBehave,84"),
          QStringLiteral("信息来源=@cInfoSource,81"), QStringLiteral("备注=@cRemark,110"), QStringLiteral("录入人员=@cOperator,80"),
          QStringLiteral("录入日期=@cOperateDate,82"), QStringLiteral("ID=@cID,25"), QStringLiteral("ListIndex=@ListIndex,25")});
}

TLinkWorkTab::~TLinkWorkTab() = default;

void TLinkWorkTab::SetPerson(TBaseLinkMan *person)
{
    SetList(&person->Works(), [person] { return person->NewWork(); });
}

bool TLinkWorkTab::Fill(TBaseLinkWork &r)
{
    r.SetCompanyName(ui->edtCompanyName->text().trimmed());
    // Item 0 of a dictionary combo is stored as an empty value, not as its caption text.
    r.SetTrade(DictionaryComboText(ui->cboTrade));
    r.SetDuty(DictionaryComboText(ui->cboDuty));
    r.SetStartTime(ui->dtpStartTimeW->Date());
    r.SetEndTime(ui->DTPEndTimeW->Date());
    r.SetBehave(ui->edtBehaveW->text().trimmed());
    r.SetInfoSource(ui->edtInfoSourceW->text().trimmed());
    r.SetRemark(ui->mmoRemarkW->toPlainText());
    return true;
}

void TLinkWorkTab::Show(const TBaseLinkWork &r)
{
    ui->edtCompanyName->setText(r.CompanyName());
    // Set as edit text, not by index, so a stored value shows even when it is no longer in the
    // dictionary.
    ui->cboTrade->setEditText(r.Trade());
    ui->cboDuty->setEditText(r.Duty());
    ui->dtpStartTimeW->SetDate(r.StartTime());
    ui->DTPEndTimeW->SetDate(r.EndTime());
    ui->edtBehaveW->setText(r.Behave());
    ui->edtInfoSourceW->setText(r.InfoSource());
    ui->mmoRemarkW->setPlainText(r.Remark());
}

void TLinkWorkTab::Write(int row, const TBaseLinkWork &r)
{
    setCell(QStringLiteral("cCompanyName"), row, r.CompanyName());
    setCell(QStringLiteral("cTrade"), row, r.Trade());
    setCell(QStringLiteral("cDuty"), row, r.Duty());
    setCell(QStringLiteral("cStartTime"), row, GridDateText(r.StartTime()));
    setCell(QStringLiteral("cEndTime"), row, GridDateText(r.EndTime()));
    setCell(QStringLiteral("cBehave"), row, r.Behave());
    setCell(QStringLiteral("cInfoSource"), row, r.InfoSource());
    setCell(QStringLiteral("cRemark"), row, r.Remark());
    setCell(QStringLiteral("cOperator"), row, r.Operator());
    setCell(QStringLiteral("cOperateDate"), row, GridDateText(r.OperateDate()));
    setCell(QStringLiteral("cID"), row, QString::number(r.ID()));
}

void TLinkWorkTab::ClearInputs()
{
    for (QLineEdit *e : {ui->edtCompanyName, ui->edtBehaveW, ui->edtInfoSourceW})
        e->clear();
    for (QComboBox *c : {ui->cboTrade, ui->cboDuty}) {
        // Index -1 and empty text leave the combo as SetupDictionaryCombo started it.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    ui->mmoRemarkW->clear();
    ui->dtpStartTimeW->SetDate(QDate());
    ui->DTPEndTimeW->SetDate(QDate());
}

// ---------------------------------------------------------------- family

TLinkFamilyTab::TLinkFamilyTab(QWidget *parent) : TListRowTab(parent), ui(std::make_unique<Ui::TLinkFamilyTab>())
{
    ui->setupUi(this);
    bind(ui->grdFamily, ui->btnInsertF, ui->btnEditF, ui->btnDelF,
         {QStringLiteral("家庭住址(1)=cAddress1,148"), QStringLiteral("身份证地址=cAddress3,132"), QStringLiteral("电话=cTelNum,130"),
          QStringLiteral("邮编=cDakNum,112"), QStringLiteral("家庭住址(2)=@cAddress2,116"), QStringLiteral("信息来源=@cInfoSource,88"),
          QStringLiteral("备注=@cRemark,107"), QStringLiteral("录入人员=@cOperator,97"), QStringLiteral("录入日期=@cOperateDate,92"),
          QStringLiteral("ID=@cID,25"), QStringLiteral("ListIndex=@ListIndex,25")});
}

TLinkFamilyTab::~TLinkFamilyTab() = default;

void TLinkFamilyTab::SetPerson(TBaseLinkMan *person)
{
    SetList(&person->Families(), [person] { return person->NewFamily(); });
}

bool TLinkFamilyTab::Fill(TBaseLinkFamily &r)
{
    r.SetAddress1(ui->edtAddress1->text().trimmed());
    r.SetAddress2(ui->edtAddress2->text().trimmed());
    r.SetAddress3(ui->edtAddress3->text().trimmed());
    r.SetTelNum(ui->edtTelNum->text().trimmed());
    r.SetDakNum(ui->edtDakNum->text().trimmed());
    r.SetInfoSource(ui->edtInfoSourceF->text().trimmed());
    r.SetRemark(ui->mmoRemarkF->toPlainText());
    return true;
}

void TLinkFamilyTab::Show(const TBaseLinkFamily &r)
{
    ui->edtAddress1->setText(r.Address1());
    ui->edtAddress2->setText(r.Address2());
    ui->edtAddress3->setText(r.Address3());
    ui->edtTelNum->setText(r.TelNum());
    ui->edtDakNum->setText(r.DakNum());
    ui->edtInfoSourceF->setText(r.InfoSource());
    ui->mmoRemarkF->setPlainText(r.Remark());
}

void TLinkFamilyTab::Write(int row, const TBaseLinkFamily &r)
{
    // Columns are found by field name, so writing in a different order from the specs does not
    // matter.
    setCell(QStringLiteral("cAddress1"), row, r.Address1());
    setCell(QStringLiteral("cAddress3"), row, r.Address3());
    setCell(QStringLiteral("cTelNum"), row, r.TelNum());
    setCell(QStringLiteral("cDakNum"), row, r.DakNum());
    setCell(QStringLiteral("cAddress2"), row, r.Address2());
    setCell(QStringLiteral("cInfoSource"), row, r.InfoSource());
    setCell(QStringLiteral("cRemark"), row, r.Remark());
    setCell(QStringLiteral("cOperator"), row, r.Operator());
    setCell(QStringLiteral("cOperateDate"), row, GridDateText(r.OperateDate()));
    setCell(QStringLiteral("cID"), row, QString::number(r.ID()));
}

void TLinkFamilyTab::ClearInputs()
{
    // The family line has no dates; every input is a line edit or the memo.
    for (QLineEdit *e : {ui->edtAddress1, ui->edtAddress2, ui->edtAddress3, ui->edtTelNum, ui->edtDakNum, ui->edtInfoSourceF})
        e->clear();
    ui->mmoRemarkF->clear();
}

// ---------------------------------------------------------------- related persons

TLinkRelationTab::TLinkRelationTab(const TPickerMaker &makePicker, bool emptyLineRefused, QWidget *parent)
    : TListRowTab(parent), ui(std::make_unique<Ui::TLinkRelationTab>()), m_emptyLineRefused(emptyLineRefused)
{
    ui->setupUi(this);
    // The picker is built over the code edit, the name edit and the find button; SelectedKey and
    // ShowChoice give its chosen key and set its shown choice.
    m_picker = makePicker(ui->edtLinkmanid, ui->edtLinkmanName, ui->btnFindLinkMan);
    bind(ui->grdRelation, ui->btnInsertR, ui->btnEditR, ui->btnDelR,
         {QStringLiteral("联系人=cLinkManName,133"), QStringLiteral("与联系人关系=cLinkRelation,125"), QStringLiteral("备注=cRemark,113"),
          QStringLiteral("信息来源=@cInfoSource,86"), QStringLiteral("相关联系人ID=@cLinkManId,110"), QStringLiteral("ID=@cID,25"),
          QStringLiteral("ListIndex=@ListIndex,25")});
}

TLinkRelationTab::~TLinkRelationTab() = default;

void TLinkRelationTab::SetPerson(TBaseLinkMan *person)
{
    SetList(&person->Relations(), [person] { return person->NewRelation(); });
}

bool TLinkRelationTab::relatedChosen()
{
    // An entry without its related person would be lost at the next load.
    return m_picker->SelectedKey() > 0 || Refuse(ui->edtLinkmanid, QStringLiteral("请选择一个相关联系人后再重试。"));
}

bool TLinkRelationTab::CheckLine()
{
    // When emptyLineRefused is set, an empty line is refused before btnInsertClick's nothing-typed
    // check; otherwise an empty line is skipped quietly, and Fill still refuses a typed line with
    // no related person.
    return !m_emptyLineRefused || relatedChosen();
}

bool TLinkRelationTab::Fill(TBaseLinkRelation &r)
{
    if (!relatedChosen())
        return false;
    r.SetLinkmanid(m_picker->SelectedKey());
    // The typed code is stored with the key, so Show can restore both without a lookup.
    r.SetLinkmanCode(ui->edtLinkmanid->text().trimmed());
    r.SetLinkmanName(ui->edtLinkmanName->text());
    r.SetLinkRelation(ui->edtLinkRelation->text().trimmed());
    r.SetInfoSource(ui->edtInfoSourceR->text().trimmed());
    r.SetRemark(ui->mmoRemarkR->toPlainText());
    return true;
}

void TLinkRelationTab::Show(const TBaseLinkRelation &r)
{
    // The stored choice as it is: leaving the unchanged code edit looks nothing up.
    m_picker->ShowChoice(r.Linkmanid() > 0 ? r.Linkmanid() : -1, r.LinkmanCode(), r.LinkmanName());
    ui->edtLinkRelation->setText(r.LinkRelation());
    ui->edtInfoSourceR->setText(r.InfoSource());
    ui->mmoRemarkR->setPlainText(r.Remark());
}

void TLinkRelationTab::Write(int row, const TBaseLinkRelation &r)
{
    setCell(QStringLiteral("cLinkManName"), row, r.LinkmanName());
    setCell(QStringLiteral("cLinkRelation"), row, r.LinkRelation());
    setCell(QStringLiteral("cRemark"), row, r.Remark());
    setCell(QStringLiteral("cInfoSource"), row, r.InfoSource());
    // The key is written as a number, 0 or less when none was stored.
    setCell(QStringLiteral("cLinkManId"), row, QString::number(r.Linkmanid()));
    setCell(QStringLiteral("cID"), row, QString::number(r.ID()));
}

void TLinkRelationTab::ClearInputs()
{
    m_picker->ShowChoice(-1, QString(), QString());
    for (QLineEdit *e : {ui->edtLinkRelation, ui->edtInfoSourceR})
        e->clear();
    ui->mmoRemarkR->clear();
}

// ---------------------------------------------------------------- posts inside the organisation

TEmployeeWorkTab::TEmployeeWorkTab(QWidget *parent) : TListRowTab(parent), ui(std::make_unique<Ui::TEmployeeWorkTab>())
{
    ui->setupUi(this);
    // The wrapper over the department combo gives SelectedKey and SelectKey by department ID.
    m_departments = new TvxComboBox_Department(ui->cboWork_Department);
    SetupDictionaryCombo(ui->cboWork_Duty, QStringLiteral("Duty"), QStringLiteral("添加职务"));
    bind(ui->GrdEmployeeWork, ui->btnWork_Save, ui->btnWork_Update, ui->btnWork_Delete,
         {QStringLiteral("部门编码=cDepartmentCode,58"), QStringLiteral("部门名称=cDepartmentName,71"), QStringLiteral("职务=cDuty,70"),
          QStringLiteral("开始日期=cStartTime,72"), QStringLiteral("结束日期=cEndTime,65"), QStringLiteral("特殊表现=cBehave,115"),
          QStringLiteral("内部ID=@cID,107"), QStringLiteral("职员ID=@cEmployeeID,97"), QStringLiteral("部门ID=@cDepartmentID,92"),
          QStringLiteral("信息来源=@cInfoSource,25"), QStringLiteral("备注=@cRemark,25"), QStringLiteral("删除标志=@cDeleteFlag,25"),
          QStringLiteral("录入人员=@cOperatorID,25"), QStringLiteral("录入日期=@cOperateDate,25"), QStringLiteral("ListIndex=@ListIndex,25")});
}

TEmployeeWorkTab::~TEmployeeWorkTab() = default;

void TEmployeeWorkTab::SetEmployee(TBaseEmployee *employee)
{
    SetList(&employee->WorkRecords(), [employee] { return employee->NewWorkRecord(); });
}

bool TEmployeeWorkTab::CheckLine()
{
    // A department is always required, so even an empty line is refused here, before
    // btnInsertClick's nothing-typed check.
    if (m_departments->SelectedKey() <= 0)
        return Refuse(ui->cboWork_Department, QStringLiteral("请选择一个部门后再重试。"));
    return true;
}

bool TEmployeeWorkTab::Fill(TBaseEmployeeWork &r)
{
    const int department = m_departments->SelectedKey();
    // The combo text is split at its first space into code and name. For example, "D01 Sales Dept"
    // gives code "D01" and name "Sales Dept"; text with no space gives an empty name.
    const QString item = ui->cboWork_Department->currentText().trimmed();
    r.SetDepartmentID(department);
    r.SetDepartmentCode(item.section(QLatin1Char(' '), 0, 0));
    r.SetDepartmentName(item.section(QLatin1Char(' '), 1));
    r.SetDuty(DictionaryComboText(ui->cboWork_Duty));
    r.SetStartTime(ui->dtpWork_StartTime->Date());
    r.SetEndTime(ui->dtpWork_EndTime->Date());
    r.SetBehave(ui->edtWork_Behave->text().trimmed());
    r.SetInfoSource(ui->edtWork_InfoSource->text().trimmed());
    r.SetRemark(ui->edtWork_Remark->toPlainText());
    return true;
}

void TEmployeeWorkTab::Show(const TBaseEmployeeWork &r)
{
    // The department is chosen by its stored ID; code and name are shown through the combo, not
    // restored from the record.
    m_departments->SelectKey(r.DepartmentID());
    ui->cboWork_Duty->setEditText(r.Duty());
    ui->dtpWork_StartTime->SetDate(r.StartTime());
    ui->dtpWork_EndTime->SetDate(r.EndTime());
    ui->edtWork_Behave->setText(r.Behave());
    ui->edtWork_InfoSource->setText(r.InfoSource());
    ui->edtWork_Remark->setPlainText(r.Remark());
}

void TEmployeeWorkTab::Write(int row, const TBaseEmployeeWork &r)
{
    setCell(QStringLiteral("cDepartmentCode"), row, r.DepartmentCode());
    setCell(QStringLiteral("cDepartmentName"), row, r.DepartmentName());
    setCell(QStringLiteral("cDuty"), row, r.Duty());
    setCell(QStringLiteral("cStartTime"), row, GridDateText(r.StartTime()));
    setCell(QStringLiteral("cEndTime"), row, GridDateText(r.EndTime()));
    setCell(QStringLiteral("cBehave"), row, r.Behave());
    setCell(QStringLiteral("cID"), row, QString::number(r.ID()));
    setCell(QStringLiteral("cEmployeeID"), row, QString::number(r.EmployeeID()));
    setCell(QStringLiteral("cDepartmentID"), row, QString::number(r.DepartmentID()));
    setCell(QStringLiteral("cInfoSource"), row, r.InfoSource());
    setCell(QStringLiteral("cRemark"), row, r.Remark());
    setCell(QStringLiteral("cDeleteFlag"), row, QStringLiteral("0"));
    // The grid gets the operator's ID in cOperatorID, where the other tabs show the operator name
    // in cOperator.
    setCell(QStringLiteral("cOperatorID"), row, QString::number(r.OperatorID()));
    setCell(QStringLiteral("cOperateDate"), row, GridDateText(r.OperateDate()));
}

void TEmployeeWorkTab::ClearInputs()
{
    // -1 leaves no department chosen, so CheckLine refuses the line until one is picked.
    m_departments->SelectKey(-1);
    ui->cboWork_Duty->setCurrentIndex(-1);
    ui->cboWork_Duty->setEditText(QString());
    ui->dtpWork_StartTime->SetDate(QDate());
    ui->dtpWork_EndTime->SetDate(QDate());
    for (QLineEdit *e : {ui->edtWork_Behave, ui->edtWork_InfoSource})
        e->clear();
    ui->edtWork_Remark->clear();
}
