#pragma once

#include "uTReportCondition.h"

#include <QFrame>
#include <QHash>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;
class TConditionPanelManager;
class TvxComboBox;
class TvxGroup;

//! One query condition of a report on its condition form: a caption (blue when the condition
//! must be given) and an input of the condition's kind. It gives the condition's SQL for each
//! statement type, with the entered value bound, and a display text of the value that the report
//! prints as the variable named after the condition's variable name.
class TConditionPanel : public QFrame
{
    Q_OBJECT

public:
    TConditionPanel(const TConditionInfo &info, QWidget *owner);
    ~TConditionPanel() override;

    const TConditionInfo &ConditionInfo() const { return m_info; }
    void SetConditionInfo(const TConditionInfo &info);
    QLabel *Label() const { return m_label; }
    //! The room the caption needs, from the panel's left edge to the inputs' column.
    int CaptionRoom() const;
    //! Moves the inputs' column to that left edge, so that a form's inputs line up after its
    //! widest caption.
    void SetInputLeft(int left);

    //! The entered value; empty when nothing is entered. Raises EReportError for input that is
    //! no value of the kind (letters in a number).
    virtual TConditionValue Value() const = 0;
    //! The value as the report prints it.
    virtual QString DisplayValue() const = 0;
    //! The condition's statement of a type (1 master, 2 detail, 3 summary), its placeholders
    //! named from paramPrefix (ConditionStatement).
    TSqlFragment getConditionStatement(int type, const QString &paramPrefix) const;

protected:
    //! The kind's value type for this panel's condition.
    TConditionValueType valueType() const { return ConditionValueTypeOfKind(m_info.kind); }
    //! Places an input at the inputs' column.
    void placeInput(QWidget *input, int width, int dx = 0, int dy = 0);

private:
    TConditionInfo m_info;
    QLabel *m_label;
    int m_inputLeft;
};

//! Text and number conditions: an edit.
class TConditionPanel_Text : public TConditionPanel
{
    Q_OBJECT

public:
    TConditionPanel_Text(const TConditionInfo &info, QWidget *owner);
    QLineEdit *Edit() const { return m_edit; }
    TConditionValue Value() const override;
    QString DisplayValue() const override;

private:
    QLineEdit *m_edit;
};

//! Date conditions: a date edit; an optional condition has a check box that switches it on.
class TConditionPanel_Date : public TConditionPanel
{
    Q_OBJECT

public:
    TConditionPanel_Date(const TConditionInfo &info, QWidget *owner);
    QDateEdit *DateEdit() const { return m_date; }
    //! Nullptr for a required condition.
    QCheckBox *CheckBox() const { return m_check; }
    TConditionValue Value() const override;
    QString DisplayValue() const override;

private:
    QDateEdit *m_date;
    QCheckBox *m_check = nullptr;
};

//! Conditions on a record chosen by its code or in its select view: a code edit, a "..." button
//! and the chosen record's name, joined by the kind's picker; the value is the chosen record's key.
class TConditionPanel_SelectObject : public TConditionPanel
{
    Q_OBJECT

public:
    TConditionPanel_SelectObject(const TConditionInfo &info, QWidget *owner);
    ~TConditionPanel_SelectObject() override;
    QLineEdit *CodeEdit() const { return m_code; }
    QToolButton *ChooseButton() const { return m_button; }
    QLineEdit *NameEdit() const { return m_name; }
    TConditionValue Value() const override;
    //! The code, a blank and the name.
    QString DisplayValue() const override;

protected:
    //! Subclasses hand over their picker, made over CodeEdit, NameEdit and ChooseButton.
    void setPicker(std::unique_ptr<TvxGroup> picker);

private:
    QLineEdit *m_code;
    QToolButton *m_button;
    QLineEdit *m_name;
    std::unique_ptr<TvxGroup> m_picker;
};

//! Employee: a live employee by code or from the employee select view; the value is the
//! person's key.
class TConditionPanel_Employee : public TConditionPanel_SelectObject
{
    Q_OBJECT

public:
    TConditionPanel_Employee(const TConditionInfo &info, QWidget *owner);
};

//! Contact person: a live contact person by code or from the contact select view.
class TConditionPanel_LinkMan : public TConditionPanel_SelectObject
{
    Q_OBJECT

public:
    TConditionPanel_LinkMan(const TConditionInfo &info, QWidget *owner);
};

//! Trading company: any live company by code or from its select view; the value is its key.
class TConditionPanel_Company : public TConditionPanel_SelectObject
{
    Q_OBJECT

public:
    TConditionPanel_Company(const TConditionInfo &info, QWidget *owner);
};

//! Customer: a live customer.
class TConditionPanel_Client : public TConditionPanel_SelectObject
{
    Q_OBJECT

public:
    TConditionPanel_Client(const TConditionInfo &info, QWidget *owner);
};

//! Provider: a live provider.
class TConditionPanel_Provider : public TConditionPanel_SelectObject
{
    Q_OBJECT

public:
    TConditionPanel_Provider(const TConditionInfo &info, QWidget *owner);
};

//! Outsourcing unit: a live outsourcing unit.
class TConditionPanel_Depositary : public TConditionPanel_SelectObject
{
    Q_OBJECT

public:
    TConditionPanel_Depositary(const TConditionInfo &info, QWidget *owner);
};

//! Conditions on an item of a list: a drop-down list filled by the kind's picker; the value is
//! the selected item's key.
class TConditionPanel_ListObject : public TConditionPanel
{
    Q_OBJECT

public:
    TConditionPanel_ListObject(const TConditionInfo &info, QWidget *owner);
    ~TConditionPanel_ListObject() override;
    QComboBox *Combo() const { return m_combo; }
    TConditionValue Value() const override;
    QString DisplayValue() const override;

protected:
    //! Subclasses hand over their picker; the list starts with nothing selected.
    void setPicker(std::unique_ptr<TvxComboBox> picker);

private:
    QComboBox *m_combo;
    std::unique_ptr<TvxComboBox> m_picker;
};

//! Department: the live departments.
class TConditionPanel_Deptment : public TConditionPanel_ListObject
{
    Q_OBJECT

public:
    TConditionPanel_Deptment(const TConditionInfo &info, QWidget *owner);
};

//! Depot: the live depots, with "-添加新项-" that makes one on the spot.
class TConditionPanel_Storage : public TConditionPanel_ListObject
{
    Q_OBJECT

public:
    TConditionPanel_Storage(const TConditionInfo &info, QWidget *owner);
};

//! Depot and place: the live places of the live depots; the value is the place's key.
class TConditionPanel_StorageOfPlace : public TConditionPanel_ListObject
{
    Q_OBJECT

public:
    TConditionPanel_StorageOfPlace(const TConditionInfo &info, QWidget *owner);
};

//! Item: an item by its code or from the item select view; the value is the item's key.
class TConditionPanel_BaseItem : public TConditionPanel_SelectObject
{
    Q_OBJECT

public:
    TConditionPanel_BaseItem(const TConditionInfo &info, QWidget *owner);
};

//! Item category: the dictionary items of type "SORT".
class TConditionPanel_ItemType : public TConditionPanel_ListObject
{
    Q_OBJECT

public:
    TConditionPanel_ItemType(const TConditionInfo &info, QWidget *owner);
};

//! Score template: the dictionary items of type "Templet".
class TConditionPanel_PointTemplate : public TConditionPanel_ListObject
{
    Q_OBJECT

public:
    TConditionPanel_PointTemplate(const TConditionInfo &info, QWidget *owner);
};

//! Check-out date: no table of this system holds check-out dates, so the list stays empty and
//! an optional condition of this kind gives nothing.
class TConditionPanel_CheckOutDate : public TConditionPanel_ListObject
{
    Q_OBJECT

public:
    TConditionPanel_CheckOutDate(const TConditionInfo &info, QWidget *owner);
    TConditionValue Value() const override;
};

//! A kind whose records are not part of this installation: a disabled panel that says so. An
//! optional condition of it gives nothing; a required one cannot be met and says why.
class TConditionPanel_NotInstalled : public TConditionPanel
{
    Q_OBJECT

public:
    TConditionPanel_NotInstalled(const TConditionInfo &info, const QString &kindCaption, QWidget *owner);
    QString KindCaption() const { return m_kind; }
    TConditionValue Value() const override;
    QString DisplayValue() const override { return QString(); }

private:
    QString m_kind;
};

//! Makes a panel of a registered class.
using TConditionPanelFactory = std::function<TConditionPanel *(const TConditionInfo &, QWidget *)>;

//! The panel classes by class name, as the condition kinds name them when they are registered.
const QHash<QString, TConditionPanelFactory> &ConditionPanelClasses();

//! A panel of the condition's kind, made from the class the kind is registered with; a class
//! that is not part of this installation gives TConditionPanel_NotInstalled. Raises EReportError
//! "未知条件类别：" + kind for a kind that is not registered.
TConditionPanel *CreatePanel(const TConditionPanelManager &kinds, const TConditionInfo &info, QWidget *owner);

//! Empties the combo and adds every registered kind's caption with its ID as the item's data,
//! in registration order.
void FillKindCombo(const TConditionPanelManager &kinds, QComboBox *combo);
