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
const char16_t kAddNew[] = u"-添加新项-";

QString itemText(const QString &code, const QString &shortName)
{
    return code.trimmed() + QLatin1Char(' ') + shortName.trimmed();
}
} // namespace

// ---------------------------------------------------------------- TvxComboBox_Department

TvxComboBox_Department::TvxComboBox_Department(QComboBox *combo) : TvxComboBox(combo, 1)
{
    takeOver();
}

void TvxComboBox_Department::FillList()
{
    QComboBox *combo = Combo();
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    if (TvxEngine *engine = TvxEngine::Current()) {
        auto manager = engine->NewObject<TBaseDepartmentManager>();
        TBaseDepartments *list = manager->Departments();
        if (list->Open() == 0) {
            TClientDataSet *ds = list->DataSet();
            for (ds->First(); !ds->Eof(); ds->Next())
                combo->addItem(itemText(ds->FieldByName(QStringLiteral("cCode")).AsString(),
                                        ds->FieldByName(QStringLiteral("cShortName")).AsString()),
                               ds->FieldByName(QStringLiteral("cID")).AsInteger());
        }
    }
    // Offered even on an empty list: a new database gets its first department here.
    combo->addItem(QString::fromUtf16(kAddNew), SpecialItem);
    combo->setCurrentIndex(-1);
}

void TvxComboBox_Department::ComboExit()
{
    RefuseUnknownText(QStringLiteral("所输入的<部门信息>不存在！"));
}

void TvxComboBox_Department::ComboSelect()
{
    TvxComboBox::ComboSelect();
    QComboBox *combo = Combo();
    if (combo && combo->currentIndex() >= 0 && combo->currentIndex() == combo->count() - 1)
        addDepartment();
}

void TvxComboBox_Department::addDepartment()
{
    QComboBox *combo = Combo();
    TvxEngine *engine = TvxEngine::Current();
    TBaseDataDialogs *dialogs = BaseDataDialogs();
    const int fallback = combo->count() > 1 ? 0 : -1;
    if (!engine || !dialogs) {
        combo->setCurrentIndex(fallback);
        return;
    }
    auto department = engine->NewObject<TBaseDepartment>();
    bool outermost = false;
    try {
        // The department and its node in the organisation tree are one unit: a department is
        // never left without its node.
        TSaveUnit unit(engine->Connection());
        dialogs->ShowDepartmentForm(department.get(), 0, -1);
        if (!department->Stored() || department->Deleted()) {
            combo->setCurrentIndex(fallback);
            return;
        }
        TBaseInfoTreeRows rows(engine->Connection(), ittOrganization);
        rows.InsertRow(0, DepartmentNodeCaption(*department), department->ID(), onkDepartment);
        outermost = unit.Outermost();
        if (!unit.Commit())
            throw EDataError(EDataError::Category::Other, QStringLiteral("事务已回滚。"));
    } catch (const std::exception &e) {
        combo->setCurrentIndex(fallback);
        ShowError(CaptionOf(combo), QStringLiteral("保存部门信息"), e);
        return;
    }
    // The editor leaves the success message to whoever ends the transaction.
    if (outermost)
        Messages().Show(TMessageSink::Kind::Information, CaptionOf(combo), TBaseDepartment::SavedText());
    const int at = combo->count() - 1;
    combo->insertItem(at, itemText(department->Code(), department->ShortName()), department->ID());
    combo->setCurrentIndex(at);
    if (OnChange)
        OnChange(combo);
}

bool TvxComboBox_Department::SelectKey(int departmentID)
{
    QComboBox *combo = Combo();
    if (!combo)
        return false;
    const int at = departmentID >= 0 ? combo->findData(departmentID) : -1;
    combo->setCurrentIndex(at);
    return at >= 0;
}

std::unique_ptr<TDataObjectRoot> TvxComboBox_Department::GetObject()
{
    const int key = SelectedKey();
    TvxEngine *engine = TvxEngine::Current();
    if (key <= 0 || !engine)
        return nullptr;
    auto department = engine->NewObject<TBaseDepartment>();
    department->SetID(key);
    department->Load();
    return department->Stored() ? std::move(department) : nullptr;
}

// ---------------------------------------------------------------- TvxGroup_Employee

std::unique_ptr<TDataObjectRoot> TvxGroup_Employee::FindByCode(const QString &code)
{
    TvxEngine *engine = TvxEngine::Current();
    if (!engine)
        return nullptr;
    return engine->NewObject<TBaseEmployeeManager>()->FindByCode(code);
}

std::unique_ptr<TDataObjectRoot> TvxGroup_Employee::Choose()
{
    TBaseDataDialogs *dialogs = BaseDataDialogs();
    return dialogs ? dialogs->SelectEmployee(nullptr) : nullptr;
}

bool TvxGroup_Employee::Describe(TDataObjectRoot *record, int &key, QString &code, QString &name) const
{
    auto *employee = dynamic_cast<TBaseEmployee *>(record);
    if (!employee || !employee->Person()->Stored())
        return false;
    key = employee->Person()->ID();
    code = employee->Person()->Code();
    name = employee->Person()->Show();
    return true;
}

std::unique_ptr<TDataObjectRoot> TvxGroup_Employee::GetObject()
{
    TvxEngine *engine = TvxEngine::Current();
    const int key = SelectedKey();
    if (key <= 0 || !engine)
        return nullptr;
    return engine->NewObject<TBaseEmployeeManager>()->FindByID(key);
}

void TvxGroup_Employee::ShowPerson(int personID)
{
    TvxEngine *engine = TvxEngine::Current();
    std::unique_ptr<TBaseEmployee> employee =
        personID > 0 && engine ? engine->NewObject<TBaseEmployeeManager>()->FindByID(personID) : nullptr;
    ShowObject(employee.get());
}

// ---------------------------------------------------------------- company pickers

TvxGroup_BaseCorporation::TvxGroup_BaseCorporation(QLineEdit *codeEdit, QLineEdit *nameEdit, QAbstractButton *chooseButton,
                                                   int kind)
    : TvxGroup(codeEdit, nameEdit, chooseButton), m_kind(kind)
{
}

std::unique_ptr<TDataObjectRoot> TvxGroup_BaseCorporation::FindByCode(const QString &code)
{
    TvxEngine *engine = TvxEngine::Current();
    if (!engine || m_kind <= 0)
        return nullptr;
    return engine->NewObject<TBaseCorporationManager>()->FindByCode(code, m_kind);
}

std::unique_ptr<TDataObjectRoot> TvxGroup_BaseCorporation::Choose()
{
    TBaseDataDialogs *dialogs = BaseDataDialogs();
    return dialogs && m_kind > 0 ? dialogs->SelectCompany(m_kind, nullptr) : nullptr;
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

std::unique_ptr<TDataObjectRoot> TvxGroup_BaseCorporation::GetObject()
{
    TvxEngine *engine = TvxEngine::Current();
    const int key = SelectedKey();
    if (key <= 0 || !engine)
        return nullptr;
    return engine->NewObject<TBaseCorporationManager>()->FindByID(key, m_kind > 0 ? m_kind : int(ckCompany));
}

void TvxGroup_BaseCorporation::ShowCompany(int companyID)
{
    TvxEngine *engine = TvxEngine::Current();
    std::unique_ptr<TBaseCorporation> company =
        companyID > 0 && engine ? engine->NewObject<TBaseCorporationManager>()->FindByID(companyID, m_kind > 0 ? m_kind : int(ckCompany))
                                : nullptr;
    ShowObject(company.get());
}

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
        return engine ? guaranteeCompany(engine->NewObject<TBaseCorporationManager>()->FindByCode(code, ckCompany).get())
                      : std::nullopt;
    };
    lookup.Choose = []() -> std::optional<TGuaranteeCompany> {
        TBaseDataDialogs *dialogs = BaseDataDialogs();
        if (!dialogs)
            return std::nullopt;
        const std::unique_ptr<TDataObjectRoot> chosen = dialogs->SelectCompany(ckCompany, nullptr);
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

std::unique_ptr<TDataObjectRoot> TvxGroup_LinkMan::FindByCode(const QString &code)
{
    TvxEngine *engine = TvxEngine::Current();
    if (!engine)
        return nullptr;
    std::unique_ptr<TBaseLinkMan> person = engine->NewObject<TBaseLinkManManager>()->FindByCode(code);
    // A deleted person cannot be chosen (its code carries the deletion prefix anyway).
    return person && !person->Deleted() ? std::move(person) : nullptr;
}

std::unique_ptr<TDataObjectRoot> TvxGroup_LinkMan::Choose()
{
    TBaseDataDialogs *dialogs = BaseDataDialogs();
    return dialogs ? dialogs->SelectLinkMan(nullptr) : nullptr;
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

std::unique_ptr<TDataObjectRoot> TvxGroup_LinkMan::GetObject()
{
    TvxEngine *engine = TvxEngine::Current();
    const int key = SelectedKey();
    if (key <= 0 || !engine)
        return nullptr;
    auto person = engine->NewObject<TBaseLinkMan>();
    person->SetID(key);
    if (!person->LoadPerson() || person->Deleted() || person->Type() != lmtContact)
        return nullptr;
    return person;
}

// ---------------------------------------------------------------- TvxComboBox_BaseDepot

TvxComboBox_BaseDepot::TvxComboBox_BaseDepot(QComboBox *combo, int style) : TvxComboBox(combo, style)
{
    takeOver();
}

void TvxComboBox_BaseDepot::FillList()
{
    QComboBox *combo = Combo();
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    if (Style() == 2)
        combo->addItem(QStringLiteral("全部仓库"), SpecialItem);
    if (TvxEngine *engine = TvxEngine::Current()) {
        auto manager = engine->NewObject<TBaseDepotManager>();
        TBaseDepots *list = manager->Depots();
        if (list->Open() == 0) {
            TClientDataSet *ds = list->DataSet();
            for (ds->First(); !ds->Eof(); ds->Next())
                combo->addItem(itemText(ds->FieldByName(QStringLiteral("cCode")).AsString(),
                                        ds->FieldByName(QStringLiteral("cShortName")).AsString()),
                               ds->FieldByName(QStringLiteral("cID")).AsInteger());
        }
    }
    // Offered even on an empty list: a new database gets its first depot here.
    if (Style() == 1)
        combo->addItem(QString::fromUtf16(kAddNew), SpecialItem);
    combo->setCurrentIndex(Style() == 2 ? 0 : -1);
}

void TvxComboBox_BaseDepot::ComboExit()
{
    RefuseUnknownText(QStringLiteral("所输入的<仓库信息>不存在！"));
}

void TvxComboBox_BaseDepot::ComboSelect()
{
    TvxComboBox::ComboSelect();
    QComboBox *combo = Combo();
    if (Style() == 1 && combo && combo->currentIndex() >= 0 && combo->currentIndex() == combo->count() - 1)
        addDepot();
}

void TvxComboBox_BaseDepot::addDepot()
{
    QComboBox *combo = Combo();
    TvxEngine *engine = TvxEngine::Current();
    TBaseDataDialogs *dialogs = BaseDataDialogs();
    const int fallback = combo->count() > 1 ? 0 : -1;
    if (!engine || !dialogs) {
        combo->setCurrentIndex(fallback);
        return;
    }
    auto depot = engine->NewObject<TBaseDepotManager>()->NewDepot();
    if (!depot) {
        combo->setCurrentIndex(fallback);
        return;
    }
    dialogs->ShowDepotForm(depot.get(), nullptr, -1);
    if (!depot->Stored() || depot->cDeleteFlag()) {
        combo->setCurrentIndex(fallback);
        return;
    }
    const int at = combo->count() - 1;
    combo->insertItem(at, itemText(depot->cCode(), depot->cShortName()), depot->ID());
    combo->setCurrentIndex(at);
    if (OnChange)
        OnChange(combo);
}

std::unique_ptr<TDataObjectRoot> TvxComboBox_BaseDepot::GetObject()
{
    const int key = SelectedKey();
    TvxEngine *engine = TvxEngine::Current();
    if (key <= 0 || !engine)
        return nullptr;
    auto depot = engine->NewObject<TBaseDepotManager>()->NewDepot();
    depot->SetID(key);
    return depot->Load() ? std::move(depot) : nullptr;
}

// ---------------------------------------------------------------- TvxComboBox_DepotPlace

TvxComboBox_DepotPlace::TvxComboBox_DepotPlace(QComboBox *combo) : TvxComboBox(combo, 0)
{
    takeOver();
}

void TvxComboBox_DepotPlace::FillList()
{
    QComboBox *combo = Combo();
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    if (TvxEngine *engine = TvxEngine::Current()) {
        auto manager = engine->NewObject<TBaseDepotManager>();
        TBaseDepotPlaces *list = manager->Places();
        if (list->Open() == 0) {
            TClientDataSet *ds = list->DataSet();
            for (ds->First(); !ds->Eof(); ds->Next())
                combo->addItem(itemText(ds->FieldByName(QStringLiteral("cDepotCode")).AsString(),
                                        ds->FieldByName(QStringLiteral("cDepotShortName")).AsString())
                                   + QStringLiteral(" / ")
                                   + itemText(ds->FieldByName(QStringLiteral("cCode")).AsString(),
                                              ds->FieldByName(QStringLiteral("cShortName")).AsString()),
                               ds->FieldByName(QStringLiteral("cID")).AsInteger());
        }
    }
    combo->setCurrentIndex(-1);
}

// ---------------------------------------------------------------- TvxGroup_BaseItemTree

std::unique_ptr<TDataObjectRoot> TvxGroup_BaseItemTree::FindByCode(const QString &code)
{
    TvxEngine *engine = TvxEngine::Current();
    if (!engine)
        return nullptr;
    return engine->NewObject<TBaseItemManager>()->FindByCode(code);
}

std::unique_ptr<TDataObjectRoot> TvxGroup_BaseItemTree::Choose()
{
    TBaseDataDialogs *dialogs = BaseDataDialogs();
    return dialogs ? dialogs->SelectItem(nullptr) : nullptr;
}

bool TvxGroup_BaseItemTree::Describe(TDataObjectRoot *record, int &key, QString &code, QString &name) const
{
    auto *item = dynamic_cast<TBaseItem *>(record);
    if (!item || !item->Stored())
        return false;
    key = item->ID();
    code = item->cItemCode();
    name = item->cGoodsName();
    return true;
}

std::unique_ptr<TDataObjectRoot> TvxGroup_BaseItemTree::GetObject()
{
    TvxEngine *engine = TvxEngine::Current();
    const int key = SelectedKey();
    if (key <= 0 || !engine)
        return nullptr;
    return engine->NewObject<TBaseItemManager>()->FindByID(key);
}
