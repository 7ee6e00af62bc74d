/*
 * Registers itself as the base-data dialogs for as long as it lives, so the code under test
 * reaches these scripted steps instead of real editors. Each editor or selection call first
 * appends a fixed label to calls, then hands the object to the matching on... callback. A null
 * object or an unset callback answers false or nullptr. Dictionary combos get a placeholder plus
 * fixed entries, and tree node names come back empty.
 */
#pragma once

// The base-data dialogs as the base-data form tests install them: each editor or view is a
// step the test scripts (it stands for what the operator does there), and every call is
// recorded. The real ones belong to the shell's base-data service.
#include "wBaseDataDialogs.h"

#include <QComboBox>
#include <QStringList>
#include <functional>

class TRecordingDialogs : public TBaseDataDialogs
{
public:
    // Registration happens in the constructor, so an instance must exist before the form under
    // test asks for its dialogs; the destructor resets the registration to null.
    TRecordingDialogs() { SetBaseDataDialogs(this); }
    ~TRecordingDialogs() override { SetBaseDataDialogs(nullptr); }

    void FillDictionaryCombo(QComboBox *combo, const QString &category, const QString &caption) override
    {
        combo->clear();
        // Index 0 is always the "-caption-" placeholder; only the Duty category gets real entries,
        // so a Duty combo holds three items and any other category just one.
        combo->addItem(QStringLiteral("-") + caption + QStringLiteral("-"));
        if (category == QStringLiteral("Duty"))
            combo->addItems({QStringLiteral("营养师"), QStringLiteral("主治医师")});
    }
    // Picks the first real entry: a Duty combo with 3 items gets index 1, while any other combo
    // with 1 item gets -1, meaning no selection.
    void DictionaryComboSelect(QComboBox *combo, const QString &) override { combo->setCurrentIndex(combo->count() > 1 ? 1 : -1); }
    // The operator enters no name, so the name comes back empty.
    void InputTreeNodeName(const QString &, QString &name) override { name.clear(); }
    bool ShowDepartmentForm(TDataObjectRoot *department, int, int) override
    {
        calls << QStringLiteral("department");
        // The call is recorded even for a null department; the callback runs only when both the
        // object and onDepartment are present.
        return department && onDepartment ? onDepartment(department) : false;
    }
    bool ShowEmployeeForm(TDataObjectRoot *employee, QWidget *, int departmentID, int) override
    {
        calls << QStringLiteral("employee");
        return employee && onEmployee ? onEmployee(employee, departmentID) : false;
    }
    bool ShowEmployeeSimpleForm(TDataObjectRoot *employee, QWidget *, int departmentID, int) override
    {
        calls << QStringLiteral("short employee");
        return employee && onEmployee ? onEmployee(employee, departmentID) : false;
    }
    std::unique_ptr<TDataObjectRoot> SelectEmployee(TDataObjectRoot *) override
    {
        calls << QStringLiteral("select employee");
        return onSelectEmployee ? onSelectEmployee() : nullptr;
    }

    bool ShowCorporationForm(TDataObjectRoot *company, QWidget *, int kind, int) override
    {
        // The label carries the kind, so kind 2 records "company 2" and tests can tell the roles
        // apart.
        calls << QStringLiteral("company %1").arg(kind);
        return company && onCompany ? onCompany(company, kind) : false;
    }
    bool ShowLinkManForm(TDataObjectRoot *person, QWidget *, int) override
    {
        calls << QStringLiteral("contact");
        return person && onLinkMan ? onLinkMan(person) : false;
    }
    std::unique_ptr<TDataObjectRoot> SelectCompany(int kind, TDataObjectRoot *) override
    {
        calls << QStringLiteral("select company %1").arg(kind);
        return onSelectCompany ? onSelectCompany(kind) : nullptr;
    }
    bool ShowDepotForm(TDataObjectRoot *depot, QWidget *, int) override
    {
        calls << QStringLiteral("depot");
        return depot && onDepot ? onDepot(depot) : false;
    }
    bool ShowItemForm(TDataObjectRoot *item, QWidget *, int) override
    {
        calls << QStringLiteral("item");
        return item && onItem ? onItem(item) : false;
    }
    std::unique_ptr<TDataObjectRoot> SelectItem(TDataObjectRoot *) override
    {
        calls << QStringLiteral("select item");
        return onSelectItem ? onSelectItem() : nullptr;
    }

    std::unique_ptr<TDataObjectRoot> SelectLinkMan(TDataObjectRoot *) override
    {
        calls << QStringLiteral("select contact");
        // There is no callback for this step, so choosing a contact always ends with no contact.
        return nullptr;
    }

    // What the editors and the view do in a test; unset: the operator cancels.
    std::function<bool(TDataObjectRoot *depot)> onDepot;
    std::function<bool(TDataObjectRoot *item)> onItem;
    std::function<std::unique_ptr<TDataObjectRoot>()> onSelectItem;
    std::function<bool(TDataObjectRoot *department)> onDepartment;
    std::function<bool(TDataObjectRoot *employee, int departmentID)> onEmployee;
    std::function<std::unique_ptr<TDataObjectRoot>()> onSelectEmployee;
    std::function<bool(TDataObjectRoot *company, int kind)> onCompany;
    std::function<bool(TDataObjectRoot *person)> onLinkMan;
    std::function<std::unique_ptr<TDataObjectRoot>(int kind)> onSelectCompany;
    // Labels in call order, one per editor or selection call and none for the combo or node-name
    // calls.
    QStringList calls;
};
