/*
 * Binds base records to combo boxes and to code-and-name pickers. TvxComboBox_BaseRecords fills
 * its combo from the subclass's AddRecords, which calls AddRows to add one item per row, with cID
 * as the item data. Style 2 puts an "all" entry first. Style 1 puts an add-new entry last;
 * choosing it runs the subclass's AddRecord editor and inserts the saved record just above the
 * entry. The TvxGroup_BaseRecord family looks records up through the current TvxEngine and the
 * base data dialogs, each subclass supplying FindIn, LoadIn, ChooseIn and Describe.
 * InstallGuaranteeCompanyLookup registers the company lookups used for an item's guarantee
 * company.
 */
#include "wBasePickers.h"

#include "uTBaseCorporation.h"
#include "uTBaseDepartment.h"
#include "uTBaseDepot.h"
#include "uTBaseLinkMan.h"
#include "uTBaseEmployee.h"
#include "uTBaseSave.h"
#include "uTMessages.h"
#include "uTTreeRows.h"
#include "uTvxEngine.h"
#include "uTBaseInfoTree.h"
#include "uTBaseItem.h"
#include "wBaseDataDialogs.h"
#include "wBaseItem.h"

namespace {
// Caption of the last entry of a style 1 list; choosing that entry starts AddRecord.
const char16_t kAddNew[] = u"-添加新项-";

QString itemText(const QString &code, const QString &shortName)
{
    // Joins the trimmed code and the trimmed short name with one space: " D01 " and "Sales " give
    // "D01 Sales".
    return code.trimmed() + QLatin1Char(' ') + shortName.trimmed();
}
} // namespace

// ---------------------------------------------------------------- TvxComboBox_BaseRecords

TvxComboBox_BaseRecords::TvxComboBox_BaseRecords(QComboBox *combo, int style, const QString &allText)
    : TvxComboBox(combo, style), m_allText(allText)
{
}

void TvxComboBox_BaseRecords::FillList()
{
    QComboBox *combo = Combo();
    if (!combo)
        return;
    // Signals stay blocked while the list is rebuilt, so clearing and adding fire no change
    // handlers.
    const QSignalBlocker block(combo);
    combo->clear();
    // The "all" entry carries SpecialItem as its data and is the one selected at the end.
    if (Style() == 2)
        combo->addItem(m_allText, SpecialItem);
    // On a read failure the error is shown, and the method returns before the add-new entry and
    // the selection are set.
    try {
        if (TvxEngine *engine = TvxEngine::Current())
            AddRecords(*engine);
    } catch (const std::exception &) {
        ShowListFailure(QStringLiteral("读取选择列表"), std::current_exception());
        return;
    }
    // Offered even on an empty list: a new database gets its first record here.
    if (Style() == 1)
        combo->addItem(QString::fromUtf16(kAddNew), SpecialItem);
    // Style 2 selects the "all" entry; the other styles start with no selection (-1).
    combo->setCurrentIndex(Style() == 2 ? 0 : -1);
}

void TvxComboBox_BaseRecords::AddRows(TvxContainerObject *list, const std::function<QString(TClientDataSet &)> &text)
{
    // On a nonzero Open result the list first raises its own error; the EAppError is thrown if
    // that returns, and FillList catches it.
    if (list->Open() != 0) {
        list->RaiseOpenError();
        throw EAppError(QStringLiteral("读取选择列表出错。"));
    }
    TClientDataSet *ds = list->DataSet();
    // Each row becomes one item: its text comes from the given function, or is code plus short
    // name, and its data is the row's cID.
    for (ds->First(); !ds->Eof(); ds->Next())
        Combo()->addItem(text ? text(*ds)
                              : itemText(ds->FieldByName(QStringLiteral("cCode")).AsString(),
                                         ds->FieldByName(QStringLiteral("cShortName")).AsString()),
                         ds->FieldByName(QStringLiteral("cID")).AsInteger());
}

void TvxComboBox_BaseRecords::ComboSelect()
{
    TvxComboBox::ComboSelect();
    QComboBox *combo = Combo();
    // Only a style 1 list adds, and only when the last entry, the add-new one, is chosen; the base
    // ComboSelect runs first.
    if (Style() == 1 && combo && combo->currentIndex() >= 0 && combo->currentIndex() == combo->count() - 1)
        addRecord();
}

bool TvxComboBox_BaseRecords::AddRecord(TvxEngine &, int &, QString &, QString &)
{
    // Lists that cannot add return false, which sends addRecord to ChooseFallback.
    return false;
}

void TvxComboBox_BaseRecords::ChooseFallback()
{
    QComboBox *combo = Combo();
    // After a refused add, a list with more than the add-new entry selects its first item; a list
    // holding only that entry selects nothing.
    combo->setCurrentIndex(combo->count() > 1 ? 0 : -1);
}

void TvxComboBox_BaseRecords::addRecord()
{
    QComboBox *combo = Combo();
    TvxEngine *engine = TvxEngine::Current();
    int key = -1;
    QString code;
    QString shortName;
    if (!engine || !BaseDataDialogs() || !AddRecord(*engine, key, code, shortName)) {
        ChooseFallback();
        return;
    }
    // The record goes just above the add-new entry, which stays last: with three records the entry
    // sits at 3, the record is inserted at 3 and the entry moves to 4.
    const int at = combo->count() - 1;
    combo->insertItem(at, itemText(code, shortName), key);
    combo->setCurrentIndex(at);
    if (OnChange)
        OnChange(combo);
}

// ---------------------------------------------------------------- TvxComboBox_Department

TvxComboBox_Department::TvxComboBox_Department(QComboBox *combo) : TvxComboBox_BaseRecords(combo, 1)
{
    takeOver();
}

void TvxComboBox_Department::AddRecords(TvxEngine &engine)
{
    auto manager = engine.NewObject<TBaseDepartmentManager>();
    // Departments are shown with the default code-and-short-name text.
    AddRows(manager->Departments());
}

void TvxComboBox_Department::ComboExit()
{
    RefuseUnknownText(QStringLiteral("所输入的<部门信息>不存在！"));
}

bool TvxComboBox_Department::AddRecord(TvxEngine &engine, int &key, QString &code, QString &shortName)
{
    auto department = engine.NewObject<TBaseDepartment>();
    // The department and its node in the organisation tree are saved together, by the editor's
    // save: a department is never left without its node.
    bool filed = false;
    {
        // TSavedWith runs this callback with the department's save, so the node row is written in
        // the same unit. It skips a second call and an unsaved or flagged department, and the undo
        // it returns clears filed again.
        TSavedWith filing(department.get(), [&]() -> TSavedWith::TUndo {
            if (filed || !department->Stored() || department->DeleteFlag())
                return {};
            TBaseInfoTreeRows rows(engine.Connection(), ittOrganization);
            // The row carries the department's caption, its ID and the kind onkDepartment.
            rows.InsertRow(0, DepartmentNodeCaption(*department), department->ID(), onkDepartment);
            filed = true;
            return [&filed] { filed = false; };
        });
        // The braces end the TSavedWith object right after the editor closes, before filed is
        // read.
        BaseDataDialogs()->ShowDepartmentForm(department.get(), 0, -1);
    }
    // A department counts as added only when its node was filed and it is still stored and not
    // deleted.
    if (!filed || !department->Stored() || department->Deleted())
        return false;
    key = department->ID();
    code = department->Code();
    shortName = department->ShortName();
    return true;
}

bool TvxComboBox_Department::SelectKey(int departmentID)
{
    QComboBox *combo = Combo();
    if (!combo)
        return false;
    // A negative ID, or one not found in the list, clears the selection and returns false.
    const int at = departmentID >= 0 ? combo->findData(departmentID) : -1;
    combo->setCurrentIndex(at);
    return at >= 0;
}

std::unique_ptr<TDataObjectRoot> TvxComboBox_Department::GetObject()
{
    const int key = SelectedKey();
    TvxEngine *engine = TvxEngine::Current();
    // A key of 0 or less, or no current engine, gives no object; a key whose record is not stored
    // after Load gives nullptr too.
    if (key <= 0 || !engine)
        return nullptr;
    auto department = engine->NewObject<TBaseDepartment>();
    department->SetID(key);
    department->Load();
    return department->Stored() ? std::move(department) : nullptr;
}

// ---------------------------------------------------------------- TvxGroup_BaseRecord

std::unique_ptr<TDataObjectRoot> TvxGroup_BaseRecord::FindByCode(const QString &code)
{
    // Each lookup below needs the current engine or the dialogs, and gives nullptr without them or
    // without a positive key.
    TvxEngine *engine = TvxEngine::Current();
    return engine ? FindIn(*engine, code) : nullptr;
}

std::unique_ptr<TDataObjectRoot> TvxGroup_BaseRecord::Choose()
{
    TBaseDataDialogs *dialogs = BaseDataDialogs();
    return dialogs ? ChooseIn(*dialogs) : nullptr;
}

std::unique_ptr<TDataObjectRoot> TvxGroup_BaseRecord::GetObject()
{
    TvxEngine *engine = TvxEngine::Current();
    const int key = SelectedKey();
    return key > 0 && engine ? LoadIn(*engine, key) : nullptr;
}

void TvxGroup_BaseRecord::ShowKey(int key)
{
    TvxEngine *engine = TvxEngine::Current();
    // With no key or no engine, ShowObject receives nullptr.
    const std::unique_ptr<TDataObjectRoot> record = key > 0 && engine ? LoadIn(*engine, key) : nullptr;
    ShowObject(record.get());
}

// ---------------------------------------------------------------- TvxGroup_Employee

std::unique_ptr<TDataObjectRoot> TvxGroup_Employee::FindIn(TvxEngine &engine, const QString &code)
{
    return engine.NewObject<TBaseEmployeeManager>()->FindByCode(code);
}

std::unique_ptr<TDataObjectRoot> TvxGroup_Employee::LoadIn(TvxEngine &engine, int key)
{
    return engine.NewObject<TBaseEmployeeManager>()->FindByID(key);
}

std::unique_ptr<TDataObjectRoot> TvxGroup_Employee::ChooseIn(TBaseDataDialogs &dialogs)
{
    return dialogs.SelectEmployee(nullptr);
}

bool TvxGroup_Employee::Describe(TDataObjectRoot *record, int &key, QString &code, QString &name) const
{
    // An employee is described by its person: the person's ID as key, its code, and its display
    // name.
    auto *employee = dynamic_cast<TBaseEmployee *>(record);
    if (!employee || !employee->Person()->Stored())
        return false;
    key = employee->Person()->ID();
    code = employee->Person()->Code();
    name = employee->Person()->Show();
    return true;
}

// ---------------------------------------------------------------- company pickers

TvxGroup_BaseCorporation::TvxGroup_BaseCorporation(QLineEdit *codeEdit, QLineEdit *nameEdit, QAbstractButton *chooseButton,
                                                   int kind)
    : TvxGroup_BaseRecord(codeEdit, nameEdit, chooseButton), m_kind(kind)
{
}

std::unique_ptr<TDataObjectRoot> TvxGroup_BaseCorporation::FindIn(TvxEngine &engine, const QString &code)
{
    // A picker without a positive kind never finds or chooses by code; loading by ID then uses
    // ckCompany.
    return m_kind > 0 ? engine.NewObject<TBaseCorporationManager>()->FindByCode(code, m_kind) : nullptr;
}

std::unique_ptr<TDataObjectRoot> TvxGroup_BaseCorporation::LoadIn(TvxEngine &engine, int key)
{
    return engine.NewObject<TBaseCorporationManager>()->FindByID(key, m_kind > 0 ? m_kind : int(ckCompany));
}

std::unique_ptr<TDataObjectRoot> TvxGroup_BaseCorporation::ChooseIn(TBaseDataDialogs &dialogs)
{
    return m_kind > 0 ? dialogs.SelectCompany(m_kind, nullptr) : nullptr;
}

bool TvxGroup_BaseCorporation::Describe(TDataObjectRoot *record, int &key, QString &code, QString &name) const
{
    auto *company = dynamic_cast<TBaseCorporation *>(record);
    if (!company || !company->Stored() || company->Deleted())
        return false;
    key = company->ID();
    code = company->Code();
    name = company->Name();
    return true;
}

// Each concrete company picker only fixes the kind it passes on.
TvxGroup_Corporation::TvxGroup_Corporation(QLineEdit *codeEdit, QLineEdit *nameEdit, QAbstractButton *chooseButton)
    : TvxGroup_BaseCorporation(codeEdit, nameEdit, chooseButton, ckCompany)
{
}

TvxGroup_Customer::TvxGroup_Customer(QLineEdit *codeEdit, QLineEdit *nameEdit, QAbstractButton *chooseButton)
    : TvxGroup_BaseCorporation(codeEdit, nameEdit, chooseButton, ckCustomer)
{
}

TvxGroup_Provider::TvxGroup_Provider(QLineEdit *codeEdit, QLineEdit *nameEdit, QAbstractButton *chooseButton)
    : TvxGroup_BaseCorporation(codeEdit, nameEdit, chooseButton, ckProvider)
{
}

TvxGroup_Depositary::TvxGroup_Depositary(QLineEdit *codeEdit, QLineEdit *nameEdit, QAbstractButton *chooseButton)
    : TvxGroup_BaseCorporation(codeEdit, nameEdit, chooseButton, ckDepositary)
{
}

// ---------------------------------------------------------------- the item's guarantee company

namespace {
std::optional<TGuaranteeCompany> guaranteeCompany(const TBaseCorporation *company)
{
    if (!company || !company->Stored() || company->Deleted())
        return std::nullopt;
    return TGuaranteeCompany{company->ID(), company->Code(), company->Name()};
}
} // namespace

void InstallGuaranteeCompanyLookup()
{
    // Any live company may guarantee an item, whatever its roles.
    TGuaranteeCompanyLookup lookup;
    lookup.FindByCode = [](const QString &code) -> std::optional<TGuaranteeCompany> {
        TvxEngine *engine = TvxEngine::Current();
        // Lookups by code and by ID both use ckCompany, and guaranteeCompany turns a missing,
        // unsaved or deleted company into nullopt.
        return engine ? guaranteeCompany(engine->NewObject<TBaseCorporationManager>()->FindByCode(code, ckCompany).get())
                      : std::nullopt;
    };
    lookup.Choose = []() -> std::optional<TGuaranteeCompany> {
        TBaseDataDialogs *dialogs = BaseDataDialogs();
        if (!dialogs)
            return std::nullopt;
        const std::unique_ptr<TDataObjectRoot> chosen = dialogs->SelectCompany(ckCompany, nullptr);
        // A chosen record that is not a company casts to nullptr and gives nullopt.
        return guaranteeCompany(dynamic_cast<const TBaseCorporation *>(chosen.get()));
    };
    lookup.FindByID = [](int id) -> std::optional<TGuaranteeCompany> {
        TvxEngine *engine = TvxEngine::Current();
        return engine ? guaranteeCompany(engine->NewObject<TBaseCorporationManager>()->FindByID(id, ckCompany).get())
                      : std::nullopt;
    };
    SetGuaranteeCompanyLookup(std::move(lookup));
}

// ---------------------------------------------------------------- TvxGroup_LinkMan

std::unique_ptr<TDataObjectRoot> TvxGroup_LinkMan::FindIn(TvxEngine &engine, const QString &code)
{
    std::unique_ptr<TBaseLinkMan> person = engine.NewObject<TBaseLinkManManager>()->FindByCode(code);
    // A deleted person cannot be chosen (its code carries the deletion prefix anyway).
    return person && !person->Deleted() ? std::move(person) : nullptr;
}

std::unique_ptr<TDataObjectRoot> TvxGroup_LinkMan::LoadIn(TvxEngine &engine, int key)
{
    auto person = engine.NewObject<TBaseLinkMan>();
    person->SetID(key);
    // Only a person that loads, is not deleted and has type lmtContact is returned.
    if (!person->LoadPerson() || person->Deleted() || person->Type() != lmtContact)
        return nullptr;
    return person;
}

std::unique_ptr<TDataObjectRoot> TvxGroup_LinkMan::ChooseIn(TBaseDataDialogs &dialogs)
{
    return dialogs.SelectLinkMan(nullptr);
}

bool TvxGroup_LinkMan::Describe(TDataObjectRoot *record, int &key, QString &code, QString &name) const
{
    auto *person = dynamic_cast<TBaseLinkMan *>(record);
    if (!person || !person->Stored() || person->Deleted())
        return false;
    key = person->ID();
    code = person->Code();
    name = person->Show();
    return true;
}

// ---------------------------------------------------------------- TvxComboBox_BaseDepot

TvxComboBox_BaseDepot::TvxComboBox_BaseDepot(QComboBox *combo, int style)
    : TvxComboBox_BaseRecords(combo, style, QStringLiteral("全部仓库"))
{
    takeOver();
}

void TvxComboBox_BaseDepot::AddRecords(TvxEngine &engine)
{
    auto manager = engine.NewObject<TBaseDepotManager>();
    AddRows(manager->Depots());
}

void TvxComboBox_BaseDepot::ComboExit()
{
    RefuseUnknownText(QStringLiteral("所输入的<仓库信息>不存在！"));
}

bool TvxComboBox_BaseDepot::AddRecord(TvxEngine &engine, int &key, QString &code, QString &shortName)
{
    // The depot comes from the manager's NewDepot; a null depot ends the add.
    auto depot = engine.NewObject<TBaseDepotManager>()->NewDepot();
    if (!depot)
        return false;
    BaseDataDialogs()->ShowDepotForm(depot.get(), nullptr, -1);
    // Once the editor closes, only a stored depot without its delete flag counts as added.
    if (!depot->Stored() || depot->cDeleteFlag())
        return false;
    key = depot->ID();
    code = depot->cCode();
    shortName = depot->cShortName();
    return true;
}

std::unique_ptr<TDataObjectRoot> TvxComboBox_BaseDepot::GetObject()
{
    const int key = SelectedKey();
    TvxEngine *engine = TvxEngine::Current();
    if (key <= 0 || !engine)
        return nullptr;
    auto depot = engine->NewObject<TBaseDepotManager>()->NewDepot();
    depot->SetID(key);
    // A depot that fails to load gives nullptr.
    return depot->Load() ? std::move(depot) : nullptr;
}

// ---------------------------------------------------------------- TvxComboBox_DepotPlace

TvxComboBox_DepotPlace::TvxComboBox_DepotPlace(QComboBox *combo) : TvxComboBox_BaseRecords(combo, 0)
{
    // Style 0 has neither an "all" entry nor an add-new entry.
    takeOver();
}

void TvxComboBox_DepotPlace::AddRecords(TvxEngine &engine)
{
    auto manager = engine.NewObject<TBaseDepotManager>();
    AddRows(manager->Places(), [](TClientDataSet &ds) {
        // Each place shows its depot and then itself, for example "W1 Main / A3 Shelf".
        return itemText(ds.FieldByName(QStringLiteral("cDepotCode")).AsString(),
                        ds.FieldByName(QStringLiteral("cDepotShortName")).AsString())
               + QStringLiteral(" / ")
               + itemText(ds.FieldByName(QStringLiteral("cCode")).AsString(),
                          ds.FieldByName(QStringLiteral("cShortName")).AsString());
    });
}

// ---------------------------------------------------------------- TvxGroup_BaseItemTree

std::unique_ptr<TDataObjectRoot> TvxGroup_BaseItemTree::FindIn(TvxEngine &engine, const QString &code)
{
    return engine.NewObject<TBaseItemManager>()->FindByCode(code);
}

std::unique_ptr<TDataObjectRoot> TvxGroup_BaseItemTree::LoadIn(TvxEngine &engine, int key)
{
    return engine.NewObject<TBaseItemManager>()->FindByID(key);
}

std::unique_ptr<TDataObjectRoot> TvxGroup_BaseItemTree::ChooseIn(TBaseDataDialogs &dialogs)
{
    return dialogs.SelectItem(nullptr);
}

bool TvxGroup_BaseItemTree::Describe(TDataObjectRoot *record, int &key, QString &code, QString &name) const
{
    auto *item = dynamic_cast<TBaseItem *>(record);
    // Unlike the company and contact pickers, an item is not checked for deletion here, only for
    // being stored.
    if (!item || !item->Stored())
        return false;
    key = item->ID();
    code = item->cItemCode();
    name = item->cGoodsName();
    return true;
}
