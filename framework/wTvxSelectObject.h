#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class TDataObjectRoot;

//! How the dictionary picker reaches the dictionary items, which live in a higher layer: the
//! shell installs it at start-up.
struct TDictionaryLookup
{
    struct Item
    {
        int id = -1;
        QString name;
    };
    //! The items of a dictionary type, in the order they were entered; raises when they cannot
    //! be read.
    std::function<QList<Item>(const QString &type)> Items;
    //! The quick add of an item of the type; nothing when cancelled or failed.
    std::function<std::optional<Item>(const QString &type)> NewItem;
    //! The stored item of a key as a new data object (the caller owns it); nullptr for none.
    std::function<std::unique_ptr<TDataObjectRoot>(int id)> Load;
};
void SetDictionaryLookup(TDictionaryLookup lookup);
const TDictionaryLookup &DictionaryLookup();

//! Root of the controllers that turn ordinary controls into choosers of base-data records.
class TvxSelectObject : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    //! The chosen record as a new data object; nullptr in the base.
    virtual std::unique_ptr<TDataObjectRoot> GetObject() { return nullptr; }
    //! Runs when the choice changes.
    std::function<void(QObject *sender)> OnChange;
};

//! A combo box filled with records, each item holding its record's key; style 1 appends an item
//! that adds a record on the spot, style 2 puts an "all" item first and allows no typing.
class TvxComboBox : public TvxSelectObject
{
    Q_OBJECT

public:
    //! The key of the special items.
    static constexpr int SpecialItem = -2;

    TvxComboBox(QComboBox *combo, int style);
    QComboBox *Combo() const { return m_combo; }
    int Style() const { return m_style; }

    virtual void FillList() {}
    virtual void ComboSelect();
    //! Runs when the focus leaves the combo for another control (not for its own drop-down list).
    virtual void ComboExit() {}
    //! The key of the chosen item; -1 when nothing (or a special item) is chosen.
    int SelectedKey() const;
    //! Shows a stored text: the item of that text (letter case and outer blanks ignored) when the
    //! list has one, nothing for an empty text, and otherwise the text as it stands (in the line
    //! of an editable combo, else as an item without a key before a trailing add item), so that a
    //! stored value the list lacks is shown and read back unchanged.
    void SetText(const QString &text);
    //! The text shown (trimmed); empty for a special item.
    QString Text() const;
    //! True when the trimmed text is empty or equals an item's text (letter case ignored).
    bool TextIsKnown() const;
    //! How many times a text was refused so far: a form that moves the focus away before it
    //! runs a query can tell whether the refusal has just been shown.
    int Refusals() const { return m_refusals; }

protected:
    //! Constructors of subclasses call this once their own state is set.
    void takeOver();
    bool eventFilter(QObject *watched, QEvent *event) override;
    //! For a ComboExit that checks typed text: text that names no item is refused with the
    //! message and the focus goes back to the combo.
    void RefuseUnknownText(const QString &message);
    //! A list that could not be read (a lost connection, a table gone): the combo keeps no item,
    //! neither of an earlier fill nor a special one, because none of them is an answer now, and
    //! the operator reads why (TBaseForm::ShowListFailure's words). action says what was read.
    void ShowListFailure(const QString &action, std::exception_ptr error);

private:
    QPointer<QComboBox> m_combo;
    int m_style;
    int m_refusals = 0;
    bool m_exiting = false;
};

//! The items of one dictionary type; style 1 adds "-添加新项-" last, style 2 "全部" first. Items
//! that cannot be read leave the combo empty and are said (ShowListFailure).
class TvxComboBox_SystemDictionary : public TvxComboBox
{
    Q_OBJECT

public:
    TvxComboBox_SystemDictionary(QComboBox *combo, const QString &dictType, int style);
    void FillList() override;
    void ComboSelect() override;
    std::unique_ptr<TDataObjectRoot> GetObject() override;

private:
    QString m_dictType;
};

//! A combo filled from a constant query: each row gives an item of its trimmed code and name
//! ("code name"), or of its name alone when no code field is named, holding the key field's
//! integer as the item's data (no data when no key field is named). Text typed
//! in that matches no item is refused when the focus leaves: "所输入的信息不存在！" and the focus
//! goes back. It offers no record object.
class TvxComboBox_Query : public TvxComboBox
{
    Q_OBJECT

public:
    //! The SQL text is the program's own constant, never built from input; the field names are
    //! trimmed and the key and code fields may be empty.
    TvxComboBox_Query(QComboBox *combo, const QString &sql, const QString &keyField, const QString &nameField,
                      const QString &codeField = QString());
    //! Runs the query on the engine's connection; a failing query leaves the list empty and says so.
    void FillList() override;
    void ComboExit() override;
    //! Raises EControlError "此类不提供[getObject]方法".
    std::unique_ptr<TDataObjectRoot> GetObject() override;

private:
    QString m_sql;
    QString m_keyField;
    QString m_nameField;
    QString m_codeField;
};

//! Root of the pickers that join a code edit, a chooser button and a read-only name edit: a typed
//! code looks the record up (an unknown or empty code opens the chooser), the button opens the
//! chooser, Backspace or Delete clears the choice, and the chosen record's key sits in the code
//! edit's Tag (-1 = none). Subclasses supply the look-up, the chooser and the record's texts.
class TvxGroup : public TvxSelectObject
{
    Q_OBJECT

public:
    TvxGroup(QLineEdit *codeEdit, QLineEdit *nameEdit, QAbstractButton *chooseButton);

    QLineEdit *CodeEdit() const { return m_code; }
    QLineEdit *NameEdit() const { return m_name; }
    //! The chosen key; -1 when nothing is chosen.
    int SelectedKey() const;

    //! The button: opens the chooser; a record chosen there is shown.
    virtual void ChooseClick();
    //! Leaving the code edit, only when the operator changed it: the record of the code is shown;
    //! an empty or unknown code opens the chooser, and cancelling it clears the choice.
    virtual void CodeExit();
    //! Backspace or Delete clears the choice; true when the key was taken.
    virtual bool CodeKeyDown(int key);
    //! The record with that code as a new data object; nullptr when none (without opening the
    //! chooser: CodeExit does that). nullptr in the base.
    virtual std::unique_ptr<TDataObjectRoot> FindByCode(const QString &code);
    //! Shows a record (its key, code and name) or, for nullptr, clears the choice; then OnChange.
    virtual void ShowObject(TDataObjectRoot *record);
    //! Shows a choice as stored elsewhere (a record's key with the code and name it keeps);
    //! key -1 clears. Then OnChange.
    void ShowChoice(int key, const QString &code, const QString &name);

protected:
    //! The chooser; the chosen record, or nullptr when cancelled. nullptr in the base.
    virtual std::unique_ptr<TDataObjectRoot> Choose() { return nullptr; }
    //! The key, code and name a record shows; false for an object the picker does not show.
    virtual bool Describe(TDataObjectRoot *record, int &key, QString &code, QString &name) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QLineEdit> m_code;
    QPointer<QLineEdit> m_name;
    QPointer<QAbstractButton> m_button;
};
