/*
 * Edits a material item across several pages: general fields, packing, a life and guarantee
 * company section, a list of parts and a list of assembly lines. TItemPartTab and TItemAssemblyTab
 * are list tabs over the item's own line vectors; each fills, shows and writes grid rows for one
 * line type and gets new lines from the item. TfmBaseItem shows the item in InitForm. SaveRecord
 * runs validate, then readItem, which copies the controls back, then inserts or updates. A
 * process-wide guarantee company lookup, installed through SetGuaranteeCompanyLookup, finds and
 * chooses companies; when a callback is unset, the form skips that lookup or tells the operator.
 */
#include "wBaseItem.h"

#include "ui_wBaseItem.h"
#include "ui_wItemAssemblyTab.h"
#include "ui_wItemPartTab.h"
#include "uTBaseSystemDictionary.h"
#include "uTControls.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "wBaseDepot.h"
#include "wBaseEditorSupport.h"
#include "wBasePickers.h"
#include "wTvxInputs.h"
#include "wTvxSelectObject.h"
#include "wTvxStringGrid.h"
#include "wFormEntry.h"

#include <QComboBox>
#include <QPlainTextEdit>

namespace {
// Each of these captions is appended as the last entry of its combo with data 0; choosing it asks
// the dictionary for a new entry.
const char16_t kAddUnit[] = u"-添加单位-";
const char16_t kAddSort[] = u"-添加物料类别-";

TGuaranteeCompanyLookup &companyLookup()
{
    // A function-local static, built on first use and shared by every item form.
    static TGuaranteeCompanyLookup lookup;
    return lookup;
}

QString numberText(double value)
{
    // A zero shows as an empty field. Otherwise up to 15 significant digits are shown, so 0.1
    // appears as "0.1" and 2.5 as "2.5".
    return value == 0 ? QString() : QString::number(value, 'g', 15);
}

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

//! A whole number as the editors take it: empty is 0.
bool readInteger(const QString &text, int &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    // " 12 " reads as 12. "7.5" or "abc" fails, and toInt then leaves value at 0.
    value = t.toInt(&ok);
    return ok;
}
} // namespace

void SetGuaranteeCompanyLookup(TGuaranteeCompanyLookup lookup)
{
    // Replaces all the callbacks at once; forms already open use the new ones on their next
    // lookup.
    companyLookup() = std::move(lookup);
}

const TGuaranteeCompanyLookup &GuaranteeCompanyLookup()
{
    return companyLookup();
}

// ---------------------------------------------------------------- TItemPartTab

TItemPartTab::TItemPartTab(QWidget *parent) : TListRowTab(parent), ui(std::make_unique<Ui::TItemPartTab>())
{
    ui->setupUi(this);
    m_part = new TvxGroup_BaseItemTree(ui->edtPartCode, ui->edtPartName, ui->btnItemSelect);
    // The field names after "=" are the keys that Write passes to setCell.
    bind(ui->grdParts, ui->btnFrameSave, ui->btnFrameEdit, ui->btnFrameDelete,
         {QStringLiteral("配件编号=cPartCode,75"), QStringLiteral("配件名称=cPartName,117"), QStringLiteral("信息来源=cInfoSource,119"),
          QStringLiteral("备注=cMemo,85"), QStringLiteral("录入人员=cOperator,86"), QStringLiteral("录入日期=cOperateDate,89"),
          QStringLiteral("内部ID号=@cID,83"), QStringLiteral("ListIndex=@ListIndex,25")});
}

TItemPartTab::~TItemPartTab() = default;

void TItemPartTab::SetItem(TBaseItem *item)
{
    // AddPart appends a part to the item and returns its index. The factory moves that part out
    // and pops the emptied slot, so the list tab decides where the line goes; this holds while
    // AddPart appends at the end.
    SetList(&item->Parts(), [item]() -> std::unique_ptr<TBaseItemPart> {
        // The item makes its parts; this tab appends them itself.
        const int at = item->AddPart();
        std::unique_ptr<TBaseItemPart> part = std::move(item->Parts()[size_t(at)]);
        item->Parts().pop_back();
        return part;
    });
}

bool TItemPartTab::CheckLine()
{
    // A key of zero or below means no part is chosen; ClearInputs sets -1.
    if (m_part->SelectedKey() <= 0)
        return Refuse(ui->edtPartCode, QStringLiteral("未选择配件信息，请选择所属的配件。"));
    return true;
}

bool TItemPartTab::Fill(TBaseItemPart &r)
{
    // The operator and today's date are stamped on each fill, so an edited line records its last
    // editor.
    const TCurrentOperator op = CurrentOperator(r.Connection());
    r.SetPartID(m_part->SelectedKey());
    r.SetPartCode(ui->edtPartCode->text().trimmed());
    r.SetPartName(ui->edtPartName->text().trimmed());
    r.SetInfoSource(ui->edtInfoSource->text().trimmed());
    r.SetMemo(ui->edtMemo->text().trimmed());
    r.SetOperatorID(op.personKey);
    r.SetOperator(op.name);
    r.SetOperateDate(QDate::currentDate());
    return true;
}

void TItemPartTab::Show(const TBaseItemPart &r)
{
    // Restoring key, code and name together lets CheckLine pass without choosing the part again.
    m_part->ShowChoice(r.cPartID(), r.cPartCode(), r.cPartName());
    ui->edtInfoSource->setText(r.cInfoSource());
    ui->edtMemo->setText(r.cMemo());
}

void TItemPartTab::Write(int row, const TBaseItemPart &r)
{
    setCell(QStringLiteral("cPartCode"), row, r.cPartCode());
    setCell(QStringLiteral("cPartName"), row, r.cPartName());
    setCell(QStringLiteral("cInfoSource"), row, r.cInfoSource());
    setCell(QStringLiteral("cMemo"), row, r.cMemo());
    setCell(QStringLiteral("cOperator"), row, r.cOperator());
    setCell(QStringLiteral("cOperateDate"), row, dateText(r.cOperateDate()));
    // A line not yet stored shows an empty ID.
    setCell(QStringLiteral("cID"), row, r.Stored() ? QString::number(r.ID()) : QString());
}

void TItemPartTab::ClearInputs()
{
    m_part->ShowChoice(-1, QString(), QString());
    ui->edtInfoSource->clear();
    ui->edtMemo->clear();
}

// ---------------------------------------------------------------- TItemAssemblyTab

TItemAssemblyTab::TItemAssemblyTab(QWidget *parent) : TListRowTab(parent), ui(std::make_unique<Ui::TItemAssemblyTab>())
{
    ui->setupUi(this);
    m_product = new TvxGroup_BaseItemTree(ui->edtAADGoodCode, ui->edtAADGoodName, ui->btnBDProduct);
    // Choosing a product copies its spec, model and unit into the edits, and Fill stores them on
    // the line.
    m_product->OnChange = [this](QObject *) { ShowAssemblyProduct(); };
    bind(ui->grdAssemblyAndDisassembly, ui->btnAssemblyAndDisassemblySava, ui->btnAssemblyAndDisassemblyUpdate,
         ui->btnAssemblyAndDisassemblyDelete,
         {QStringLiteral("编码=cAADPartCode,60"), QStringLiteral("部件名称=cAADPartName,100"), QStringLiteral("部件型号=cAADPartModel,80"),
          QStringLiteral("部件规格=cAADPartSpec,80"), QStringLiteral("部件单位=cAADPartUnit,80"), QStringLiteral("部件数量=cAADQry,80"),
          QStringLiteral("备注=cAADMemo,120"), QStringLiteral("ID=@cAADID,75"), QStringLiteral("部件ID=@cAADPartID,75"),
          QStringLiteral("ListIndex=@ListIndex,25")});
}

TItemAssemblyTab::~TItemAssemblyTab() = default;

void TItemAssemblyTab::SetItem(TBaseItem *item)
{
    SetList(&item->AssemblyLines(), [item]() -> std::unique_ptr<TAssemblyAndDisassembly> {
        const int at = item->AddAssemblyLine();
        std::unique_ptr<TAssemblyAndDisassembly> line = std::move(item->AssemblyLines()[size_t(at)]);
        item->AssemblyLines().pop_back();
        return line;
    });
}

void TItemAssemblyTab::ShowAssemblyProduct()
{
    // Nothing chosen, or an object that is not an item, blanks the three fields.
    std::unique_ptr<TDataObjectRoot> chosen = m_product->GetObject();
    auto *item = dynamic_cast<TBaseItem *>(chosen.get());
    ui->edtAADGoodSpec->setText(item ? item->cSpec().trimmed() : QString());
    ui->edtAADGoodModel->setText(item ? item->cModel().trimmed() : QString());
    ui->edtAADGoodUnit->setText(item ? item->cUnit().trimmed() : QString());
}

bool TItemAssemblyTab::CheckLine()
{
    if (m_product->SelectedKey() <= 0)
        return Refuse(ui->edtAADGoodCode, QStringLiteral("<产品>不允许是空值！！"));
    return true;
}

bool TItemAssemblyTab::Fill(TAssemblyAndDisassembly &r)
{
    const QString caption = CaptionOf(this);
    // Empty is refused here because readInteger would read it as 0; "3.5" gets past this check and
    // fails the next one.
    if (ui->edtAADQry->text().trimmed().isEmpty()) {
        Messages().Show(TMessageSink::Kind::Warning, caption, QStringLiteral("<数量>不允许是空值！！"));
        return false;
    }
    int quantity = 0;
    if (!readInteger(ui->edtAADQry->text(), quantity)) {
        Messages().Show(TMessageSink::Kind::Warning, caption, QStringLiteral("<数量>必须是整数！"));
        ui->edtAADQry->setFocus();
        return false;
    }
    const TCurrentOperator op = CurrentOperator(r.Connection());
    const QDateTime now = QDateTime::currentDateTime();
    r.SetAADPartID(m_product->SelectedKey());
    r.SetAADPartCode(ui->edtAADGoodCode->text().trimmed());
    r.SetAADPartName(ui->edtAADGoodName->text().trimmed());
    r.SetAADPartSpec(ui->edtAADGoodSpec->text().trimmed());
    r.SetAADPartModel(ui->edtAADGoodModel->text().trimmed());
    r.SetAADPartUnit(ui->edtAADGoodUnit->text().trimmed());
    r.SetAADQry(quantity);
    r.SetAADMemo(ui->edtAADMemo->text());
    r.SetOperatorID(op.personKey);
    r.SetOperateName(op.name);
    r.SetOperateDatetime(now);
    // Creator fields are set only on a line not yet stored, so editing a stored line changes only
    // the operator stamp.
    if (!r.Stored()) {
        r.SetCreatorID(op.personKey);
        r.SetCreatorName(op.name);
        r.SetCreateDatetime(now);
    }
    return true;
}

void TItemAssemblyTab::Show(const TAssemblyAndDisassembly &r)
{
    m_product->ShowChoice(r.cAADPartID(), r.cAADPartCode(), r.cAADPartName());
    // A stored quantity of 0 shows as "0", not blank.
    ui->edtAADQry->setText(QString::number(r.cAADQry()));
    ui->edtAADMemo->setText(r.cAADMemo());
}

void TItemAssemblyTab::Write(int row, const TAssemblyAndDisassembly &r)
{
    setCell(QStringLiteral("cAADPartCode"), row, r.cAADPartCode());
    setCell(QStringLiteral("cAADPartName"), row, r.cAADPartName());
    setCell(QStringLiteral("cAADPartModel"), row, r.cAADPartModel());
    setCell(QStringLiteral("cAADPartSpec"), row, r.cAADPartSpec());
    setCell(QStringLiteral("cAADPartUnit"), row, r.cAADPartUnit());
    setCell(QStringLiteral("cAADQry"), row, QString::number(r.cAADQry()));
    setCell(QStringLiteral("cAADMemo"), row, r.cAADMemo());
    setCell(QStringLiteral("cAADID"), row, r.Stored() ? QString::number(r.ID()) : QString());
    // Unlike the line ID, the part ID is written even when the line is unsaved.
    setCell(QStringLiteral("cAADPartID"), row, QString::number(r.cAADPartID()));
}

void TItemAssemblyTab::ClearInputs()
{
    m_product->ShowChoice(-1, QString(), QString());
    for (QLineEdit *e : {ui->edtAADGoodSpec, ui->edtAADGoodModel, ui->edtAADGoodUnit, ui->edtAADQry, ui->edtAADMemo})
        e->clear();
}

// ---------------------------------------------------------------- TfmBaseItem

TfmBaseItem::TfmBaseItem(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmBaseItem>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSaveAndClose);
    m_baseCaption = QStringLiteral("物料属性");
    m_parts = new TItemPartTab(ui->tsParts);
    ui->layTab4->addWidget(m_parts);
    m_assembly = new TItemAssemblyTab(ui->tsAssemblyAndDisassembly);
    ui->layTab5->addWidget(m_assembly);
    // The page widget is kept so it can be removed from the tab control and added back with its
    // contents.
    m_assemblyPage = ui->tsAssemblyAndDisassembly;
    // A part line added, changed or removed makes the item changed; assembly lines are read at
    // the save.
    m_parts->OnChanged = [this] {
        if (m_item)
            m_item->SetModified(true);
    };
    // The assembly tab reports through the same handler.
    m_assembly->OnChanged = m_parts->OnChanged;
    connect(ui->btnSaveAndClose, &QPushButton::clicked, this, Guarded(this, &TfmBaseItem::btnSaveAndCloseClick));
    connect(ui->btnSaveAndNew, &QPushButton::clicked, this, Guarded(this, &TfmBaseItem::btnSaveAndNewClick));
    connect(ui->btnDelete, &QPushButton::clicked, this, Guarded(this, &TfmBaseItem::btnDeleteClick));
    // The close button reaches the overridden reject, which asks before dropping input.
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnCheckCode, &QPushButton::clicked, this, Guarded(this, &TfmBaseItem::btnCheckCodeClick));
    connect(ui->edtShortName, &QLineEdit::editingFinished, this, Guarded(this, &TfmBaseItem::edtShortNameExit));
    // activated fires only on the operator's choice, not on setCurrentIndex, so InitForm's
    // selection never opens the add dialog.
    connect(ui->cboUnit, &QComboBox::activated, this, Guarded(this, [this](int) { cboUnitChange(); }));
    connect(ui->cboGoodSort, &QComboBox::activated, this, Guarded(this, [this](int) { cboGoodSortChange(); }));
    connect(ui->cbAssemblyAndDisassembly, &QCheckBox::clicked, this, Guarded(this, [this](bool) { cbAssemblyAndDisassemblyClick(); }));
    connect(ui->edtCompanyCode, &QLineEdit::editingFinished, this, Guarded(this, &TfmBaseItem::edtCompanyCodeExit));
    connect(ui->btnCompanySelect, &QToolButton::clicked, this, Guarded(this, &TfmBaseItem::btnCompanySelectClick));
    // The combos are filled before any item is set, so InitForm finds their entries.
    fillUnitAndSortCombos();
    FormCreate();
}

TfmBaseItem::~TfmBaseItem() = default;

// Used by openers that keep no list: OK and Cancel captions, with no save-and-new or delete.
void TfmBaseItem::SetWithoutList()
{
    ui->btnSaveAndClose->setText(QStringLiteral("确定(&O)"));
    ui->btnClose->setText(QStringLiteral("取消(&C)"));
    ui->btnSaveAndNew->hide();
    ui->btnDelete->hide();
}

void TfmBaseItem::fillUnitAndSortCombos()
{
    const TDictionaryLookup &lookup = DictionaryLookup();
    ui->cboUnit->clear();
    ui->cboGoodSort->clear();
    try {
        // With no Items callback, each combo holds only its add entry.
        if (lookup.Items) {
            for (const auto &u : lookup.Items(QStringLiteral("Unit")))
                ui->cboUnit->addItem(u.name.trimmed(), u.id);
            for (const auto &s : lookup.Items(QStringLiteral("Sort")))
                ui->cboGoodSort->addItem(s.name.trimmed(), s.id);
        }
    } catch (const std::exception &) {
        // Neither a part of the lists nor their add items: nothing read can be chosen.
        ui->cboUnit->clear();
        ui->cboGoodSort->clear();
        ShowListFailure(nullptr, QStringLiteral("读取计量单位和物料类别"), std::current_exception());
        // Returning here also leaves out the add entries, so both combos stay empty.
        return;
    }
    // The add entries go last with data 0. readItem treats the last unit index as no unit, and
    // validate refuses a sort with data 0 or below.
    ui->cboUnit->addItem(QString::fromUtf16(kAddUnit), 0);
    ui->cboGoodSort->addItem(QString::fromUtf16(kAddSort), 0);
}

void TfmBaseItem::SetItem(TBaseItem *item)
{
    m_item = item;
    InitForm();
}

void TfmBaseItem::InitForm()
{
    if (!m_item)
        return;
    TBaseItem *it = m_item;
    ui->edtItemCode->setText(it->cItemCode().trimmed());
    ui->edtShortName->setText(it->cShortName());
    ui->edtMnemonicCode->setText(it->cMnemonicCode());
    ui->edtGoodsName->setText(it->cGoodsName());
    ui->edtModel->setText(it->cModel());
    ui->edtSpec->setText(it->cSpec());
    ui->mmoItemDesc->setPlainText(it->cItemDesc());
    ui->chkSellFlag->setChecked(it->cSellFlag());
    ui->edtInforSource->setText(it->cInforSource());
    ui->edtOperatorName->setText(it->cOperator());
    ui->edtOperateDate->setText(dateText(it->cOperateDate()));
    ui->edtMapMark->setText(it->cMapMark());
    ui->edtScatterMapMark->setText(it->cScatterMapMark());
    ui->cbAssemblyAndDisassembly->setChecked(it->cAssemblyAndDisassembly());
    ui->edtBarCode->setText(it->cBarCode());
    ui->edtColor->setText(it->cColor());
    ui->edtProducingArea->setText(it->cProducingArea());
    ui->edtForwardDay->setText(it->cForwardDay() ? QString::number(it->cForwardDay()) : QString());
    ui->mmoRemark->setPlainText(it->cRemark());
    ui->edtPackWeight->setText(numberText(it->cPackWeight()));
    ui->edtPackType->setText(it->cPackType());
    ui->edtPackCubage->setText(numberText(it->cPackCubage()));
    ui->edtPackQty->setText(it->cPackQty() ? QString::number(it->cPackQty()) : QString());
    ui->edtOther1->setText(it->cOther1());
    ui->edtOther2->setText(it->cOther2());
    ui->edtOther3->setText(it->cOther3());

    // A unit the dictionary no longer holds is kept as an entry of its own, so that the save
    // writes it back unchanged.
    const QString unit = it->cUnit().trimmed();
    // For example, with three units and the add entry (count 4), a unit "箱" that is not listed is
    // inserted at index 3, before the add entry, with data -1.
    int at = unit.isEmpty() ? -1 : ui->cboUnit->findText(unit);
    if (!unit.isEmpty() && at < 0) {
        at = ui->cboUnit->count() - 1;
        ui->cboUnit->insertItem(at, unit, -1);
    }
    ui->cboUnit->setCurrentIndex(at);
    // Sorts are matched by ID in the item data. A missing ID is loaded through Load and inserted
    // before the add entry with its own ID, so validate accepts it.
    at = it->cGoodSortID() > 0 ? ui->cboGoodSort->findData(it->cGoodSortID()) : -1;
    if (it->cGoodSortID() > 0 && at < 0 && DictionaryLookup().Load) {
        std::unique_ptr<TDataObjectRoot> stored = DictionaryLookup().Load(it->cGoodSortID());
        if (auto *sort = dynamic_cast<TBaseSystemDictionary *>(stored.get())) {
            at = ui->cboGoodSort->count() - 1;
            ui->cboGoodSort->insertItem(at, sort->Name().trimmed(), it->cGoodSortID());
        }
    }
    // When the sort is not found, nothing is selected and validate later refuses the save.
    ui->cboGoodSort->setCurrentIndex(at);

    TBaseItemLife *life = it->Life();
    ui->edtUserfulYear->setText(life->cUserfulYear());
    ui->edtUserfulMonth->setText(life->cUserfulMonth());
    ui->dtpStartDay->SetDate(life->cStartDay());
    ui->dtpEndDay->SetDate(life->cEndDay());
    TGuaranteeCompany company{life->cCompanyID(), life->cCompanyCode(), life->cCompanyName()};
    // A stored company ID without a code gets its code and name from FindByID when that callback
    // is installed.
    if (company.id > 0 && company.code.isEmpty() && companyLookup().FindByID) {
        if (const auto found = companyLookup().FindByID(company.id))
            company = *found;
    }
    // An ID of zero or below shows an empty company.
    ShowGuaranteeCompany(company.id > 0 ? company : TGuaranteeCompany{});
    ui->mmoKeepByelaw->setPlainText(life->cKeepByelaw());
    ui->edtLifeInfoSource->setText(life->cInfoSource());
    ui->mmoMemo->setPlainText(life->cMemo());

    // Only a stored item loads its lines; a new item's lists are used as they stand.
    if (it->Stored()) {
        it->LoadParts();
        it->LoadAssemblyLines();
    }
    m_parts->SetItem(it);
    m_assembly->SetItem(it);
    // Shows or hides the assembly page to match the item's flag.
    cbAssemblyAndDisassemblyClick();
    setWindowTitle(it->cShortName().trimmed() + QStringLiteral(" - ") + m_baseCaption);
    ui->btnDelete->setEnabled(it->Stored());
    ui->pgcItem->setCurrentIndex(0);
    // Clearing both flags once the item is shown gives unsavedChanges this state as its starting
    // point.
    it->SetModified(false);
    life->SetModified(false);
}

void TfmBaseItem::ShowGuaranteeCompany(const TGuaranteeCompany &company)
{
    // The company ID travels as the code edit's "Tag" property, and readItem reads it back.
    ui->edtCompanyCode->setProperty("Tag", company.id);
    ui->edtCompanyCode->setText(company.code.trimmed());
    ui->edtCompanyName->setText(company.name.trimmed());
    // Resetting the edit's modified flag keeps edtCompanyCodeExit from reacting to text set by the
    // program.
    ui->edtCompanyCode->setModified(false);
}

void TfmBaseItem::edtCompanyCodeExit()
{
    // Only a code the operator typed is looked up.
    if (!ui->edtCompanyCode->isModified())
        return;
    const QString code = ui->edtCompanyCode->text().trimmed();
    ui->edtCompanyCode->setModified(false);
    if (code.isEmpty()) {
        ShowGuaranteeCompany({});
        return;
    }
    if (companyLookup().FindByCode) {
        if (const auto found = companyLookup().FindByCode(code)) {
            ShowGuaranteeCompany(*found);
            return;
        }
    }
    // An unknown code clears the company and opens the chooser; if nothing is chosen, the company
    // stays empty.
    ShowGuaranteeCompany({});
    btnCompanySelectClick();
}

void TfmBaseItem::btnCompanySelectClick()
{
    // With no chooser installed, the operator is only told.
    if (!companyLookup().Choose) {
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("“往来单位”尚未安装"));
        return;
    }
    if (const auto chosen = companyLookup().Choose())
        ShowGuaranteeCompany(*chosen);
}

void TfmBaseItem::edtShortNameExit()
{
    FillFromShortName(ui->edtShortName, ui->edtGoodsName, ui->edtMnemonicCode);
}

void TfmBaseItem::cboUnitChange()
{
    QComboBox *combo = ui->cboUnit;
    // Only the add entry, which is always last, acts here.
    if (combo->currentIndex() != combo->count() - 1)
        return;
    const TDictionaryLookup &lookup = DictionaryLookup();
    const auto added = lookup.NewItem ? lookup.NewItem(QStringLiteral("Unit")) : std::nullopt;
    if (!added) {
        // When no entry is added, the first entry is selected, or none when the combo holds only
        // the add entry (count 1).
        combo->setCurrentIndex(combo->count() > 1 ? 0 : -1);
        return;
    }
    const int at = combo->count() - 1;
    // The new entry goes just before the add entry and is selected, so the add entry stays last.
    combo->insertItem(at, added->name.trimmed(), added->id);
    combo->setCurrentIndex(at);
}

void TfmBaseItem::cboGoodSortChange()
{
    QComboBox *combo = ui->cboGoodSort;
    if (combo->currentIndex() != combo->count() - 1)
        return;
    const TDictionaryLookup &lookup = DictionaryLookup();
    const auto added = lookup.NewItem ? lookup.NewItem(QStringLiteral("Sort")) : std::nullopt;
    if (!added) {
        combo->setCurrentIndex(combo->count() > 1 ? 0 : -1);
        return;
    }
    const int at = combo->count() - 1;
    // Works the same way as the unit combo, asking for a "Sort" entry.
    combo->insertItem(at, added->name.trimmed(), added->id);
    combo->setCurrentIndex(at);
}

void TfmBaseItem::cbAssemblyAndDisassemblyClick()
{
    // Unticking hides the lines; stored lines stay and come back when the item is opened again.
    const bool on = ui->cbAssemblyAndDisassembly->isChecked();
    // indexOf gives -1 while the page is removed, so the tab is never added twice.
    const int page = ui->pgcItem->indexOf(m_assemblyPage);
    if (on && page < 0)
        ui->pgcItem->addTab(m_assemblyPage, QStringLiteral("组装与拆卸"));
    else if (!on && page >= 0)
        ui->pgcItem->removeTab(page);
}

void TfmBaseItem::btnCheckCodeClick()
{
    auto manager = NewConnectedObject<TBaseItemManager>(m_item->Connection());
    // The item's own ID is passed with the code being checked.
    if (manager->IsCodeUsed(ui->edtItemCode->text().trimmed(), m_item->ID())) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("编号重复！"));
        const QString code = manager->GetNewCode();
        // When the manager returns "-1", the code edit is left empty.
        ui->edtItemCode->setText(code == QStringLiteral("-1") ? QString() : code);
    } else {
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("编号未重复！"));
    }
}

bool TfmBaseItem::validate()
{
    const auto refuse = [this](const QString &text, QWidget *control) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), text);
        // Each field checked here is on the first page, which is brought to the front.
        ui->pgcItem->setCurrentIndex(0);
        control->setFocus();
        return false;
    };
    if (ui->edtItemCode->text().trimmed().isEmpty())
        return refuse(QStringLiteral("没有输入编码。"), ui->edtItemCode);
    if (ui->edtShortName->text().trimmed().isEmpty())
        return refuse(QStringLiteral("没有输入简称。"), ui->edtShortName);
    if (ui->edtGoodsName->text().trimmed().isEmpty())
        return refuse(QStringLiteral("没有输入名称。"), ui->edtGoodsName);
    // Covers both no selection and the add entry, whose data is 0.
    if (ui->cboGoodSort->currentIndex() < 0 || ui->cboGoodSort->currentData().toInt() <= 0)
        return refuse(QStringLiteral("没有输入物料类别。"), ui->cboGoodSort);
    return true;
}

bool TfmBaseItem::readItem()
{
    int forwardDay = 0, packQty = 0;
    double packWeight = 0, packCubage = 0;
    const auto refuse = [this](const QString &field, QLineEdit *edit) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("“%1”必须是数字，请重新输入。").arg(field));
        // The number fields sit on the second page.
        ui->pgcItem->setCurrentIndex(1);
        edit->setFocus();
        return false;
    };
    // All four numbers are parsed before any setter runs, so a refused read leaves the item
    // unchanged.
    if (!readInteger(ui->edtForwardDay->text(), forwardDay))
        return refuse(QStringLiteral("提前期"), ui->edtForwardDay);
    if (!readInteger(ui->edtPackQty->text(), packQty))
        return refuse(QStringLiteral("包装数量"), ui->edtPackQty);
    if (!ReadNumberText(ui->edtPackWeight->text(), packWeight))
        return refuse(QStringLiteral("包装单重"), ui->edtPackWeight);
    if (!ReadNumberText(ui->edtPackCubage->text(), packCubage))
        return refuse(QStringLiteral("包装体积"), ui->edtPackCubage);
    TBaseItem *it = m_item;
    it->SetItemCode(ui->edtItemCode->text().trimmed());
    it->SetShortName(ui->edtShortName->text().trimmed());
    it->SetMnemonicCode(ui->edtMnemonicCode->text().trimmed());
    it->SetGoodsName(ui->edtGoodsName->text().trimmed());
    it->SetModel(ui->edtModel->text().trimmed());
    it->SetSpec(ui->edtSpec->text().trimmed());
    // The last index is the add entry, which is stored as no unit.
    const bool unitChosen = ui->cboUnit->currentIndex() >= 0 && ui->cboUnit->currentIndex() < ui->cboUnit->count() - 1;
    it->SetUnit(unitChosen ? ui->cboUnit->currentText().trimmed() : QString());
    const bool sortChosen = ui->cboGoodSort->currentIndex() >= 0 && ui->cboGoodSort->currentData().toInt() > 0;
    // With no sort chosen, -1 is stored.
    it->SetGoodSortID(sortChosen ? ui->cboGoodSort->currentData().toInt() : -1);
    it->SetItemDesc(ui->mmoItemDesc->toPlainText());
    it->SetSellFlag(ui->chkSellFlag->isChecked());
    it->SetInforSource(ui->edtInforSource->text().trimmed());
    it->SetMapMark(ui->edtMapMark->text());
    it->SetScatterMapMark(ui->edtScatterMapMark->text());
    it->SetAssemblyAndDisassembly(ui->cbAssemblyAndDisassembly->isChecked());
    it->SetBarCode(ui->edtBarCode->text().trimmed());
    it->SetColor(ui->edtColor->text().trimmed());
    it->SetProducingArea(ui->edtProducingArea->text().trimmed());
    it->SetForwardDay(forwardDay);
    it->SetRemark(ui->mmoRemark->toPlainText());
    it->SetPackWeight(packWeight);
    it->SetPackType(ui->edtPackType->text().trimmed());
    it->SetPackCubage(packCubage);
    it->SetPackQty(packQty);
    it->SetOther1(ui->edtOther1->text().trimmed());
    it->SetOther2(ui->edtOther2->text().trimmed());
    it->SetOther3(ui->edtOther3->text().trimmed());

    TBaseItemLife *life = it->Life();
    life->SetUserfulYear(ui->edtUserfulYear->text());
    life->SetUserfulMonth(ui->edtUserfulMonth->text());
    life->SetStartDay(ui->dtpStartDay->Date());
    life->SetEndDay(ui->dtpEndDay->Date());
    const int company = ui->edtCompanyCode->property("Tag").toInt();
    // With no company, -1 is stored.
    life->SetCompanyID(company > 0 ? company : -1);
    life->SetCompanyCode(ui->edtCompanyCode->text().trimmed());
    life->SetCompanyName(ui->edtCompanyName->text().trimmed());
    life->SetKeepByelaw(ui->mmoKeepByelaw->toPlainText().trimmed());
    life->SetInfoSource(ui->edtLifeInfoSource->text().trimmed());
    life->SetMemo(ui->mmoMemo->toPlainText().trimmed());
    return true;
}

int TfmBaseItem::SaveRecord(QString &message)
{
    // validate comes first, so readItem only runs on input that passed the required-field checks.
    if (!m_item || !validate() || !readItem())
        return -1;
    TBaseItem *it = m_item;
    // A stored item with nothing changed returns 0 without writing; a new item is always inserted.
    if (it->Stored() && !it->pModified())
        return 0;
    const TCurrentOperator op = CurrentOperator(it->Connection());
    // The stamps are set before Insert or Update, so they are written with the item.
    it->SetOperateDate(QDate::currentDate());
    it->SetOperatorID(op.personKey);
    it->SetOperator(op.name);
    // The life record gets its own stamp only when it changed.
    if (it->Life()->Modified()) {
        it->Life()->SetOperatorID(op.personKey);
        it->Life()->SetOperator(op.name);
        it->Life()->SetOperateDate(QDate::currentDate());
    }
    // Inside a window's transaction (the select view's new item) that window says when the item
    // is saved, after its own commit.
    const bool outermost = it->Connection()->TransactionDepth() == 0;
    try {
        if (!it->Stored())
            it->Insert();
        else
            it->Update();
    } catch (const std::exception &e) {
        message = QStringLiteral("保存数据时出现错误，请重试。") + DescribeFailure(QString(), e);
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), message);
        return -1;
    }
    // ReportSaved gets whether this save is outermost, along with the message.
    return ReportSaved(windowTitle(), outermost, message);
}

void TfmBaseItem::btnSaveAndCloseClick()
{
    QString message;
    if (SaveRecord(message) == 0)
        accept();
}

void TfmBaseItem::btnSaveAndNewClick()
{
    QString message;
    if (SaveRecord(message) != 0)
        return;
    TBaseItem *it = m_item;
    // After a save the same item object is reused: cleared, its assembly lines emptied and given a
    // fresh code.
    it->Clear();
    it->AssemblyLines().clear();
    const TCurrentOperator op = CurrentOperator(it->Connection());
    it->SetOperatorID(op.personKey);
    it->SetOperator(op.name);
    const QString code = NewConnectedObject<TBaseItemManager>(it->Connection())->GetNewCode();
    it->SetItemCode(code == QStringLiteral("-1") ? QString() : code);
    it->SetModified(false);
    InitForm();
}

void TfmBaseItem::btnDeleteClick()
{
    if (!AskToDelete(windowTitle(), QStringLiteral("确认要删除当前数据吗？"), true))
        return;
    // An item not yet stored is not deleted after the question, and the form stays open.
    if (!m_item->Stored())
        return;
    try {
        m_item->Delete();
    } catch (const std::exception &e) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(),
                        QStringLiteral("删除数据时出现错误，请重试。") + DescribeError(QString(), e).text);
        return;
    }
    // The form closes only after the delete succeeded.
    accept();
}

bool TfmBaseItem::unsavedChanges()
{
    if (!m_item)
        return false;
    // A number field that holds no number counts as a change: the question still lets the
    // operator leave.
    const QSignalBlocker quiet(this);
    bool readable = true;
    {
        int i = 0;
        double d = 0;
        // i and d are thrown away; this only checks that every number field parses.
        readable = readInteger(ui->edtForwardDay->text(), i) && readInteger(ui->edtPackQty->text(), i)
                   && ReadNumberText(ui->edtPackWeight->text(), d) && ReadNumberText(ui->edtPackCubage->text(), d);
    }
    // readItem would show a warning and move focus on a bad number, so it runs only when all the
    // numbers parse.
    if (readable)
        readItem();
    // For example, "abc" in the pack quantity returns true without reading anything.
    return !readable || m_item->pModified();
}

bool TfmBaseItem::HasUnsavedInput() const
{
    // const_cast because the check writes the controls into the item.
    return const_cast<TfmBaseItem *>(this)->unsavedChanges();
}

bool TfmBaseItem::FormCloseQuery()
{
    if (!unsavedChanges())
        return true;
    return AskToCloseUnsaved(windowTitle(), true);
}

void TfmBaseItem::reject()
{
    // The close goes ahead only when nothing is unsaved or the operator agrees.
    if (FormCloseQuery())
        TBaseForm::reject();
}
