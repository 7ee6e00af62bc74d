/*
 * Implements the base-data service: dictionary combo boxes and their quick-add dialog, the
 * dictionary management forms, the framework's dictionary look-up, modal editors for departments,
 * depots, employees, items, contacts and companies, and select views for companies, contacts,
 * employees and items. Data objects and connections come from TvxEngine::Current(), and each entry
 * point returns early, with nothing or false, when there is no engine. Editors take the object
 * through dynamic_cast and return false for any other type. Select views are kept in QPointer
 * fields, made on first use through selectView and deleted by the destructor. The constructor
 * registers the service as the base-data dialogs, and the destructor withdraws it.
 */
#include "wSubBaseService.h"

#include "uTBaseCorporation.h"
#include "uTBaseDepartment.h"
#include "uTBaseLinkMan.h"
#include "uTBaseEmployee.h"
#include "uTBaseItem.h"
#include "uTBaseSystemDictionary.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "uTvxBaseObject.h"
#include "uTvxEngine.h"
#include "wAdminForms.h"
#include "wBaseCorporation.h"
#include "wBaseDictionaryManage.h"
#include "wBaseLinkMan.h"
#include "wBaseDepartment.h"
#include "wBaseDepot.h"
#include "wBaseItem.h"
#include "wItemSort.h"
#include "wBaseDictionarysManage.h"
#include "wBaseEmployee.h"
#include "wBaseEmployeeSimple.h"
#include "wBaseInfoTree.h"
#include "wBaseOrganization.h"
#include "wEmployeeSelectView.h"
#include "wLocalUIService.h"
#include "wBaseSystemDictionary.h"
#include "wTvxSelectObject.h"
#include "uTAppController.h"
#include "uTSystemUtilities.h"

#include <QApplication>
#include <QComboBox>
#include <QWidget>

namespace {
// Null without a current engine; every caller treats null as a dictionary with no items.
std::unique_ptr<TBaseSystemDictionarysManager> dictionaryTypes()
{
    TvxEngine *engine = TvxEngine::Current();
    return engine ? engine->NewObject<TBaseSystemDictionarysManager>() : nullptr;
}

//! The select view a select shows: the kept one, made on first use, or, while the kept one shows
//! already (a select made from a window it opened: a new record's "…"), one of its own, held in own
//! for the length of the select.
template <class TView, class TMake>
TView *selectView(QPointer<TView> &kept, std::unique_ptr<TView> &own, TMake make)
{
    // A null QPointer means the view was never made or was deleted since; release hands the view
    // to the QPointer, and the service's destructor deletes it.
    if (!kept)
        kept = make().release();
    // A visible kept view is already running its own exec further up the call stack, so this
    // select gets a fresh view in own, which goes when the caller's own goes out of scope.
    if (kept->isVisible())
        own = make();
    // The private view, when one was made, takes precedence over the kept one.
    return own ? own.get() : kept.data();
}
} // namespace

void TvxBaseService::FillDictionaryCombo(QComboBox *combo, const QString &category, const QString &caption)
{
    // A null combo is ignored.
    if (!combo)
        return;
    // Cleared first, so filling the same combo again does not add the entries twice.
    combo->clear();
    auto types = dictionaryTypes();
    // Without an engine, items stays null and the combo gets the caption line only.
    auto items = types ? types->GetDictionaryManager(category, QString(), true) : nullptr;
    // When the read fails, the combo stays cleared, with not even the caption line, and the read
    // error is shown under the combo's caption.
    if (items && !items->LoadItems()) {
        // Not even the add item: the list it would add to could not be read.
        ShowError(CaptionOf(combo), QStringLiteral("读取选择列表"), items->LoadError());
        return;
    }
    // Entry 0 is always the caption line, which DictionaryComboSelect treats as the request for a
    // new item; for items A and B the combo reads "-caption-", A, B, and A (entry 1) ends up
    // selected.
    combo->addItem(QStringLiteral("-") + caption + QStringLiteral("-"));
    if (items) {
        for (const auto &item : items->Items())
            combo->addItem(item->Name(), item->ID());
    }
    // With no items the count is 1, and the caption line stays current, since QComboBox selects
    // entry 0 when it gets its first item.
    if (combo->count() > 1)
        combo->setCurrentIndex(1);
}

std::unique_ptr<TDataObjectRoot> TvxBaseService::NewDictionaryItem(const QString &category)
{
    auto types = dictionaryTypes();
    // The dialog opens over the active window; a null types object is passed on as it is.
    return TfmBaseSystemDictionary::NewDictionaryItem(types.get(), category, QApplication::activeWindow());
}

void TvxBaseService::DictionaryComboSelect(QComboBox *combo, const QString &category)
{
    // Only choosing the caption line, entry 0, starts the quick add; any other choice is left
    // alone.
    if (!combo || combo->currentIndex() != 0)
        return;
    auto created = NewDictionaryItem(category);
    // Anything that is not a TBaseSystemDictionary, including nothing after a cancel, counts as no
    // new item.
    if (auto *item = dynamic_cast<TBaseSystemDictionary *>(created.get())) {
        combo->addItem(item->Name().trimmed(), item->ID());
        combo->setCurrentIndex(combo->count() - 1);
        return;
    }
    // After a cancel, a combo holding only the caption line has count 1, so its index becomes -1
    // and nothing is selected.
    combo->setCurrentIndex(combo->count() > 1 ? 1 : -1);
}

void TvxBaseService::ShowDictionaryManageForm(TDataObjectRoot *dictionaryManager)
{
    // A manager of another type reaches the form as nullptr.
    TfmBaseDictionaryManage::ShowDictionaryManageForm(dynamic_cast<TBaseSystemDictionaryManager *>(dictionaryManager),
                                                      QApplication::activeWindow());
}

void TvxBaseService::ShowDictionarysManageForm(TDataObjectRoot *dictionarysManager)
{
    auto *types = dynamic_cast<TBaseSystemDictionarysManager *>(dictionarysManager);
    // A null manager, or one of another type, shows nothing.
    if (!types)
        return;
    TfmBaseDictionarysManage form(QApplication::activeWindow());
    // Showing a type's items from the list opens that type's management form through this service.
    form.OnShowItems = [this](TBaseSystemDictionaryManager *type) { ShowDictionaryManageForm(type); };
    form.SetManager(types);
    form.exec();
}

// Builds the three callbacks of the look-up and hands them to the framework; each callback reads
// the current engine only when it is called.
void InstallDictionaryLookup()
{
    TDictionaryLookup lookup;
    lookup.Items = [](const QString &type) {
        QList<TDictionaryLookup::Item> out;
        if (auto types = dictionaryTypes()) {
            for (const auto &item : types->GetItemsOfType(type))
                out.append({item->ID(), item->Name()});
        }
        return out;
    };
    // Goes through the service locator's base-data service, so the quick add needs no instance at
    // install time; it yields nullopt without the locator or the service, or when no dictionary
    // item is made.
    lookup.NewItem = [](const QString &type) -> std::optional<TDictionaryLookup::Item> {
        auto *service = SystemUtilities ? SystemUtilities->GetSubBaseService() : nullptr;
        auto created = service ? service->NewDictionaryItem(type) : nullptr;
        if (auto *item = dynamic_cast<TBaseSystemDictionary *>(created.get()))
            return TDictionaryLookup::Item{item->ID(), item->Name()};
        return std::nullopt;
    };
    lookup.Load = [](int id) -> std::unique_ptr<TDataObjectRoot> {
        TvxEngine *engine = TvxEngine::Current();
        if (!engine)
            return nullptr;
        auto item = engine->NewObject<TBaseSystemDictionary>();
        item->SetID(id);
        // For -1 the item keeps that key and is not read from the database.
        if (id != -1)
            item->Load();
        return item;
    };
    SetDictionaryLookup(std::move(lookup));
}

void TvxBaseService::ShowUpdatePasswordForm(TUser *user)
{
    // The password form opens over the active window.
    AdminForms::ShowUpdatePasswordForm(user, QApplication::activeWindow());
}

void TBaseService::InputTreeNodeName(const QString &defaultName, QString &name)
{
    // Whatever the dialog returns overwrites name.
    name = TfmBaseInfoTree::InputTreeNodeName(defaultName, QApplication::activeWindow());
}

void TBaseService::EmbedForm(QWidget *form, QWidget *host, QWidget *panel)
{
    // A null form is ignored.
    if (!form)
        return;
    QWidget *parent = panel ? panel : host;
    // Qt::Widget turns the form into a plain child of the panel, or of the host when there is no
    // panel, instead of a top-level window.
    form->setParent(parent, Qt::Widget);
    form->move(0, 0);
    // The size is taken once, from the parent's current size; with no parent, the form keeps its
    // own size.
    if (parent)
        form->resize(parent->size());
}

namespace {

TClientConnection *engineConnection()
{
    TvxEngine *engine = TvxEngine::Current();
    return engine ? engine->Connection() : nullptr;
}

//! The presets of a new employee: kind 1, and today and the logged-in operator as the last
//! saver. A stored employee keeps who saved it last (the editor shows that person).
void presetNewEmployee(TBaseEmployee *employee)
{
    TBaseLinkMan *p = employee->Person();
    // A person already stored keeps its type, date and last saver.
    if (p->Stored())
        return;
    const TCurrentOperator op = CurrentOperator(p->Connection());
    p->SetType(lmtEmployee);
    p->SetOperateDate(QDate::currentDate());
    p->SetOperatorID(op.personKey);
    p->SetOperatorName(op.name.trimmed());
    // Cleared, so the presets alone do not count as a change the operator must save.
    p->SetModified(false);
}

} // namespace

TBaseService::TBaseService()
{
    // From construction on, the base-data forms and pickers reach their dialogs through this
    // service.
    SetBaseDataDialogs(this);
}

TBaseService::~TBaseService()
{
    // The registration is withdrawn only if no other service has taken its place meanwhile.
    if (BaseDataDialogs() == this)
        SetBaseDataDialogs(nullptr);
    // A QPointer to a view already deleted gives nullptr here, and deleting nullptr does nothing.
    delete m_employeeSelectView.data();
    for (auto &view : m_companySelectViews)
        delete view.data();
    delete m_linkManSelectView.data();
    delete m_itemSelectView.data();
    // The organisation form goes with the module window it is embedded in; one that is not
    // embedded any more is the service's own.
    if (m_organizationForm && !m_organizationForm->parentWidget())
        delete m_organizationForm.data();
}

void TBaseService::ShowOrganizationForm(TDataObjectRoot *, QWidget *moduleWindow, QWidget *panel, QString &caption)
{
    // Cleared first, so a return without a connection leaves the caption empty.
    caption.clear();
    TClientConnection *connection = engineConnection();
    if (!connection)
        return;
    // The form is made once per service; when its module window deletes it, the QPointer goes null
    // and the next call makes a new one.
    if (!m_organizationForm)
        m_organizationForm = new TfmBaseOrganization(connection);
    TfmBaseOrganization *form = m_organizationForm;
    // After a logout the module window is a new one: the kept form moves into it.
    if (form->parentWidget() != (panel ? panel : moduleWindow))
        TLocalUIService::EmbedNewForm(form, moduleWindow, panel);
    form->KeepAcrossHost(moduleWindow);
    // The rows are read before the form is raised and shown.
    form->EnsureLoaded();
    form->raise();
    form->show();
    caption = form->windowTitle();
}

bool TBaseService::ShowDepartmentForm(TDataObjectRoot *department, int, int)
{
    auto *d = dynamic_cast<TBaseDepartment *>(department);
    if (!d)
        return false;
    TfmBaseDepartment form(QApplication::activeWindow());
    form.SetDepartment(d);
    // Both buttons are hidden before exec, so the operator only saves or cancels.
    form.findChild<QWidget *>(QStringLiteral("btnSaveAndNew"))->hide();
    form.findChild<QWidget *>(QStringLiteral("btnDelete"))->hide();
    return form.exec() == QDialog::Accepted;
}

bool TBaseService::ShowDepotForm(TDataObjectRoot *depot, QWidget *, int)
{
    auto *d = dynamic_cast<TBaseDepot *>(depot);
    if (!d)
        return false;
    TfmBaseDepot form(QApplication::activeWindow());
    form.SetDepot(d);
    return form.exec() == QDialog::Accepted;
}

bool TBaseService::ShowEmployeeForm(TDataObjectRoot *employee, QWidget *, int departmentID, int)
{
    auto *e = dynamic_cast<TBaseEmployee *>(employee);
    if (!e)
        return false;
    // The presets go in before the form reads the employee, so a new person shows them.
    presetNewEmployee(e);
    TfmBaseEmployee form(QApplication::activeWindow());
    form.SetEmployee(e);
    // Only a new person gets the given department; a stored one keeps its own.
    if (!e->Person()->Stored())
        form.SetDepartment(departmentID, true);
    form.SetListButtonsVisible(false);
    return form.exec() == QDialog::Accepted;
}

bool TBaseService::ShowEmployeeSimpleForm(TDataObjectRoot *employee, QWidget *, int departmentID, int)
{
    auto *e = dynamic_cast<TBaseEmployee *>(employee);
    if (!e)
        return false;
    presetNewEmployee(e);
    // An employee without department links gets one, so the first link always exists; its
    // department is then overwritten, for a stored employee too.
    if (e->DepartmentLinks().empty())
        e->DepartmentLinks().push_back(e->NewDepartmentLink());
    e->DepartmentLinks().front()->SetDepartmentID(departmentID);
    TfmBaseEmployeeSimple form(QApplication::activeWindow());
    form.SetEmployee(e);
    return form.exec() == QDialog::Accepted;
}

bool TBaseService::ShowItemForm(TDataObjectRoot *item, QWidget *grid, int)
{
    auto *it = dynamic_cast<TBaseItem *>(item);
    if (!it)
        return false;
    TfmBaseItem form(QApplication::activeWindow());
    form.SetItem(it);
    // Without a grid the form runs without its list.
    if (!grid)
        form.SetWithoutList();
    return form.exec() == QDialog::Accepted;
}

bool TBaseService::ShowLinkManForm(TDataObjectRoot *person, QWidget *, int)
{
    auto *p = dynamic_cast<TBaseLinkMan *>(person);
    if (!p)
        return false;
    // A new person becomes a contact, and its modified flag is put back, so the type change alone
    // does not mark it changed.
    if (!p->Stored()) {
        const bool modified = p->Modified();
        p->SetType(lmtContact);
        p->SetModified(modified);
    }
    TfmBaseLinkMan form(QApplication::activeWindow());
    form.SetLinkMan(p);
    form.SetListButtonsVisible(false);
    return form.exec() == QDialog::Accepted;
}

bool TBaseService::ShowCorporationForm(TDataObjectRoot *company, QWidget *, int kind, int)
{
    auto *c = dynamic_cast<TBaseCorporation *>(company);
    if (!c)
        return false;
    // A company with key 0 is reported as missing, and the editor is not opened.
    if (c->ID() == 0) {
        Messages().Show(TMessageSink::Kind::Information, AppTitle(), QStringLiteral("该往来单位不存在，可能已被删除。"));
        return false;
    }
    TfmBaseCorporation form(QApplication::activeWindow());
    form.SetCorporation(c);
    form.SetKind(kind);
    form.SetListButtonsVisible(false);
    return form.exec() == QDialog::Accepted;
}

TfmCompanySelectView *TBaseService::CompanySelectView(int kind) const
{
    // Kinds 1 to 4 map to slots 0 to 3, so kind 3 uses slot 2; any other kind gives nullptr.
    return kind >= 1 && kind <= 4 ? m_companySelectViews[kind - 1].data() : nullptr;
}

std::unique_ptr<TDataObjectRoot> TBaseService::SelectCompany(int kind, TDataObjectRoot *)
{
    TvxEngine *engine = TvxEngine::Current();
    // An unknown kind returns nothing before any view is made.
    if (!engine || kind < 1 || kind > 4)
        return nullptr;
    std::unique_ptr<TfmCompanySelectView> own;
    TfmCompanySelectView *view =
        selectView(m_companySelectViews[kind - 1], own, [&] { return NewCompanySelectView(kind, engine->Connection()); });
    view->EnsureLoaded();
    if (view->exec() != QDialog::Accepted)
        return nullptr;
    // The company is read again by the chosen key and kind after the dialog closes, so one deleted
    // meanwhile comes back null.
    std::unique_ptr<TBaseCorporation> chosen = engine->NewObject<TBaseCorporationManager>()->FindByID(view->SelectedID(), kind);
    if (!chosen) {
        Messages().Show(TMessageSink::Kind::Information, view->windowTitle(), QStringLiteral("该往来单位不存在，可能已被删除。"));
        return nullptr;
    }
    return chosen;
}

std::unique_ptr<TDataObjectRoot> TBaseService::SelectLinkMan(TDataObjectRoot *)
{
    TvxEngine *engine = TvxEngine::Current();
    if (!engine)
        return nullptr;
    // The contact editor opened by the kept view's "新建" chooses related persons in a view of
    // its own.
    std::unique_ptr<TfmLinkManSelectView> own;
    TfmLinkManSelectView *view =
        selectView(m_linkManSelectView, own, [engine] { return std::make_unique<TfmLinkManSelectView>(engine->Connection()); });
    view->EnsureLoaded();
    if (view->exec() != QDialog::Accepted)
        return nullptr;
    auto person = engine->NewObject<TBaseLinkMan>();
    person->SetID(view->SelectedLinkManID());
    // A person that cannot be read, or one marked deleted, is reported and not returned.
    if (!person->LoadPerson() || person->Deleted()) {
        Messages().Show(TMessageSink::Kind::Information, view->windowTitle(), QStringLiteral("该联系人不存在，可能已被删除。"));
        return nullptr;
    }
    return person;
}

std::unique_ptr<TDataObjectRoot> TBaseService::SelectEmployee(TDataObjectRoot *)
{
    TvxEngine *engine = TvxEngine::Current();
    if (!engine)
        return nullptr;
    // The department editor opened by the kept view's "新建部门" chooses its head in a view of its own.
    std::unique_ptr<TfmEmployeeSelectView> own;
    TfmEmployeeSelectView *view =
        selectView(m_employeeSelectView, own, [engine] { return std::make_unique<TfmEmployeeSelectView>(engine->Connection()); });
    // Every selection reads the organisation again: employees made since the last one are there.
    view->Reload();
    if (view->exec() != QDialog::Accepted)
        return nullptr;
    // Read again by the chosen key after the dialog, like the companies.
    std::unique_ptr<TBaseEmployee> chosen = engine->NewObject<TBaseEmployeeManager>()->FindByID(view->SelectedID());
    if (!chosen) {
        Messages().Show(TMessageSink::Kind::Information, view->windowTitle(), QStringLiteral("该员工不存在，可能已被删除。"));
        return nullptr;
    }
    return chosen;
}

std::unique_ptr<TDataObjectRoot> TBaseService::SelectItem(TDataObjectRoot *)
{
    TvxEngine *engine = TvxEngine::Current();
    if (!engine)
        return nullptr;
    // The item editor opened by the kept view's "新建物料" chooses its parts in a view of its own.
    std::unique_ptr<TfmItemSelectView> own;
    TfmItemSelectView *view =
        selectView(m_itemSelectView, own, [engine] { return std::make_unique<TfmItemSelectView>(engine->Connection()); });
    view->EnsureLoaded();
    if (view->exec() != QDialog::Accepted)
        return nullptr;
    // Read again by the key the view returns.
    std::unique_ptr<TBaseItem> chosen = engine->NewObject<TBaseItemManager>()->FindByID(view->ResultInfoID());
    if (!chosen) {
        Messages().Show(TMessageSink::Kind::Information, view->windowTitle(), QStringLiteral("该物料不存在，可能已被删除。"));
        return nullptr;
    }
    return chosen;
}

void TBaseService::ShowItemSortForm()
{
    TvxEngine *engine = TvxEngine::Current();
    if (!engine)
        return;
    // Modal over the active window, on its own connection to the engine.
    TfmItemSort form(engine->Connection(), QApplication::activeWindow());
    form.exec();
}
