#pragma once

#include "uTBaseEmployee.h"
#include "uTBaseLinkRecords.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPushButton;
class TBaseLinkMan;
class TvxComboBox_Department;
class TvxGroup;
class TvxStringGrid;
namespace Ui {
class TLinkEducationTab;
class TLinkWorkTab;
class TLinkFamilyTab;
class TLinkRelationTab;
class TEmployeeWorkTab;
} // namespace Ui

//! One tab of records kept in a list of their owner (a person's records, an employee's posts):
//! a grid of the records not marked for deletion, the inputs, and "保存" (adds a record, or
//! changes the one being edited), "修改" (takes the selected row into the inputs, and reads
//! "取消" while a row is edited) and "删除" (marks the record being edited). Nothing is written
//! here: the owner saves its records with itself. The employee editor and the contact editor
//! share these tabs. Enter through the inputs stops at 保存 and, the line saved, begins the next
//! line; a refused line is mended at the field its refusal names; 修改 and 删除 are reached by
//! Tab or a click.
class TRecordRowTab : public QWidget
{
    Q_OBJECT

public:
    //! Runs after a record was added, changed or marked, so that the owner counts as changed.
    std::function<void()> OnChanged;

    //! Shows the list again (the grid grows to the number of records + 5 when they do not fit).
    void ShowList();
    //! Leaves edit mode: no row edited, the inputs empty.
    void ResetInputs();
    //! The position in the list of the record being edited; -1 while the inputs add one.
    int EditIndex() const { return m_editIndex; }
    TvxStringGrid *Grid() const { return m_grid; }

    void btnInsertClick();
    void btnEditClick();
    void btnDelClick();
    //! A double click takes the row into the inputs, also while another row is edited.
    void GridDblClick();

protected:
    explicit TRecordRowTab(QWidget *parent);
    //! Binds the tab's grid (its columns from the specifications, 20 rows at start) and buttons.
    void bind(TvxStringGrid *grid, QPushButton *insert, QPushButton *edit, QPushButton *del, const QStringList &specs);
    //! The grid column of a field (shown or hidden).
    int column(const QString &field) const;
    //! Writes a text into the grid row's cell of the field's column.
    void setCell(const QString &key, int row, const QString &text);

    virtual int Count() const = 0;
    virtual bool IsMarked(int index) const = 0;
    //! Writes record index into grid row row.
    virtual void ToRow(int row, int index) = 0;
    virtual void ToInputs(int index) = 0;
    //! The inputs into the record at index, or into a new record appended to the list (-1);
    //! false when the inputs are refused (the operator has been told).
    virtual bool FromInputs(int index) = 0;
    virtual void MarkDeleted(int index) = 0;
    virtual void ClearInputs() = 0;
    //! The check a line must pass whatever else is typed (the record it names), made before
    //! anything is read and for an empty line too: a line that must name a record says so, where
    //! a line with nothing to check and nothing typed is no line and is passed over silently.
    //! False when refused (by Refuse). No check in the base.
    virtual bool CheckLine() { return true; }
    //! Refuses the line: the warning, then the focus on the field the line is mended in, whether
    //! 保存 was clicked or reached by Enter. Returns false.
    bool Refuse(QWidget *field, const QString &text);

private:
    void takeRow(int row);
    //! True while every text input of the line is empty.
    bool nothingTyped() const;

    TvxStringGrid *m_grid = nullptr;
    QPushButton *m_insert = nullptr;
    QPushButton *m_edit = nullptr;
    int m_editIndex = -1;
};

//! A tab over one list of records of type T, which the owner's maker creates.
template <typename T>
class TListRowTab : public TRecordRowTab
{
public:
    void SetList(TLinkRecordList<T> *list, std::function<std::unique_ptr<T>()> make)
    {
        m_list = list;
        m_make = std::move(make);
        ResetInputs();
        ShowList();
    }

protected:
    using TRecordRowTab::TRecordRowTab;
    //! The inputs into a record; false when they are refused.
    virtual bool Fill(T &record) = 0;
    virtual void Show(const T &record) = 0;
    virtual void Write(int row, const T &record) = 0;
    //! The position of a record marked for deletion that the inputs for a new record should
    //! revive (the same code entered again); -1 for none, as in the base.
    virtual int Reusable() const { return -1; }
    const TLinkRecordList<T> *List() const { return m_list; }

    int Count() const override { return m_list ? int(m_list->size()) : 0; }
    bool IsMarked(int index) const override { return (*m_list)[size_t(index)]->DeleteFlag(); }
    void ToRow(int row, int index) override { Write(row, *(*m_list)[size_t(index)]); }
    void ToInputs(int index) override { Show(*(*m_list)[size_t(index)]); }
    void MarkDeleted(int index) override { (*m_list)[size_t(index)]->SetDeleteFlag(true); }
    bool FromInputs(int index) override
    {
        if (!m_list)
            return false;
        if (index >= 0)
            return Fill(*(*m_list)[size_t(index)]);
        // A record removed before the owner's save comes back instead of a second one.
        const int removed = Reusable();
        if (removed >= 0) {
            T &record = *(*m_list)[size_t(removed)];
            if (!Fill(record))
                return false;
            record.SetDeleteFlag(false);
            return true;
        }
        std::unique_ptr<T> record = m_make();
        if (!record || !Fill(*record))
            return false;
        m_list->push_back(std::move(record));
        return true;
    }

private:
    TLinkRecordList<T> *m_list = nullptr;
    std::function<std::unique_ptr<T>()> m_make;
};

//! "教育简历": a person's education.
class TLinkEducationTab : public TListRowTab<TBaseLinkEducation>
{
    Q_OBJECT

public:
    explicit TLinkEducationTab(QWidget *parent = nullptr);
    ~TLinkEducationTab() override;
    void SetPerson(TBaseLinkMan *person);

protected:
    bool Fill(TBaseLinkEducation &record) override;
    void Show(const TBaseLinkEducation &record) override;
    void Write(int row, const TBaseLinkEducation &record) override;
    void ClearInputs() override;

private:
    std::unique_ptr<Ui::TLinkEducationTab> ui;
};

//! "从业简历": a person's work outside the organisation.
class TLinkWorkTab : public TListRowTab<TBaseLinkWork>
{
    Q_OBJECT

public:
    explicit TLinkWorkTab(QWidget *parent = nullptr);
    ~TLinkWorkTab() override;
    void SetPerson(TBaseLinkMan *person);

protected:
    bool Fill(TBaseLinkWork &record) override;
    void Show(const TBaseLinkWork &record) override;
    void Write(int row, const TBaseLinkWork &record) override;
    void ClearInputs() override;

private:
    std::unique_ptr<Ui::TLinkWorkTab> ui;
};

//! "家庭信息": a person's addresses and telephone.
class TLinkFamilyTab : public TListRowTab<TBaseLinkFamily>
{
    Q_OBJECT

public:
    explicit TLinkFamilyTab(QWidget *parent = nullptr);
    ~TLinkFamilyTab() override;
    void SetPerson(TBaseLinkMan *person);

protected:
    bool Fill(TBaseLinkFamily &record) override;
    void Show(const TBaseLinkFamily &record) override;
    void Write(int row, const TBaseLinkFamily &record) override;
    void ClearInputs() override;

private:
    std::unique_ptr<Ui::TLinkFamilyTab> ui;
};

//! "相关联系人": a person's related persons. The picker of the related person comes from the
//! editor (employees for the employee editor, contact persons for the contact editor). Every
//! entry names its related person; the editor decides whether an empty line is refused for
//! the lack of one or is no line.
class TLinkRelationTab : public TListRowTab<TBaseLinkRelation>
{
    Q_OBJECT

public:
    using TPickerMaker = std::function<TvxGroup *(QLineEdit *code, QLineEdit *name, QAbstractButton *choose)>;
    TLinkRelationTab(const TPickerMaker &makePicker, bool emptyLineRefused, QWidget *parent = nullptr);
    ~TLinkRelationTab() override;
    void SetPerson(TBaseLinkMan *person);
    TvxGroup *Picker() const { return m_picker; }

protected:
    bool CheckLine() override;
    bool Fill(TBaseLinkRelation &record) override;
    void Show(const TBaseLinkRelation &record) override;
    void Write(int row, const TBaseLinkRelation &record) override;
    void ClearInputs() override;

private:
    //! True when the line names its related person; otherwise refused.
    bool relatedChosen();

    std::unique_ptr<Ui::TLinkRelationTab> ui;
    TvxGroup *m_picker;
    bool m_emptyLineRefused;
};

//! "任职": an employee's posts inside the organisation.
class TEmployeeWorkTab : public TListRowTab<TBaseEmployeeWork>
{
    Q_OBJECT

public:
    explicit TEmployeeWorkTab(QWidget *parent = nullptr);
    ~TEmployeeWorkTab() override;
    void SetEmployee(TBaseEmployee *employee);

protected:
    bool CheckLine() override;
    bool Fill(TBaseEmployeeWork &record) override;
    void Show(const TBaseEmployeeWork &record) override;
    void Write(int row, const TBaseEmployeeWork &record) override;
    void ClearInputs() override;

private:
    std::unique_ptr<Ui::TEmployeeWorkTab> ui;
    TvxComboBox_Department *m_departments;
};

//! A date as the tabs' grids show it ("yyyy-MM-dd"; empty for none).
QString GridDateText(const QDate &date);

//! A combo of dictionary texts with the quick-add line first ("-" + caption + "-"), filled by
//! the base-data dialogs; choosing that line adds an item. Editable, so that a stored text the
//! dictionary no longer holds still shows; it starts empty.
void SetupDictionaryCombo(QComboBox *combo, const QString &category, const QString &caption);
//! The chosen or typed text; empty for the quick-add line.
QString DictionaryComboText(const QComboBox *combo);
