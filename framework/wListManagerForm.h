#pragma once

#include "uTdbTable.h"
#include "uTvxBaseObject.h"
#include "wBaseForm.h"
#include "wTvxStringGrid.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QFileDialog;
class QProgressDialog;
class TPartReader;
class TBesideReader;
struct TBesideAnswer;
class QTimer;

//! The condition a list form puts on its list: column names and constants, with what the operator
//! typed bound as values (built by ContainsCondition and EqualsCondition).
using TListCondition = TSqlCondition;

//! Progress of a long action: (0, 0) while its length is not known yet, then (done, total).
using TProgressCallback = std::function<void(int done, int total)>;

//! The controls of a list form that the base drives; the derived form's .ui holds them. Delete,
//! import, new, modify and print may be absent.
struct TListFormControls
{
    QWidget *toolBar = nullptr;
    TvxStringGrid *grid = nullptr;
    QWidget *pnlQuery = nullptr;
    QAbstractButton *btnQueryState = nullptr;
    QAbstractButton *btnQuery = nullptr;
    QCheckBox *chkOptimalGridCellWidth = nullptr;
    QAbstractButton *btnClose = nullptr;
    QAbstractButton *btnDelete = nullptr;
    QAbstractButton *btnImport = nullptr;
    QAbstractButton *btnNew = nullptr;
    QAbstractButton *btnModifie = nullptr;
    QAbstractButton *btnPrint = nullptr;
};

//! The base of the list forms a module window embeds: a keyed grid over the list of the manager
//! the form is handed, a query panel shown from the tool bar whose condition narrows the list,
//! column fitting, the delete and import steps every list shares, and the callback through which
//! an editor opened from the list reports a save or a delete. A form adds its columns, its query
//! controls and its actions.
class TListManagerForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TListManagerForm(QWidget *owner = nullptr);
    ~TListManagerForm() override;

    //! The base steps, then SetupGrid, ClearQuery and ApplyRights.
    void FormCreate() override;
    virtual void SetupGrid() {}
    //! Empties the query panel's controls.
    virtual void ClearQuery() {}
    //! Enables delete by the delete bit, import by the special-action bit, new by the add bit,
    //! modify by the modify bit (or the browse bit, see BrowseOpensEditor) and print by the print
    //! bit of the form's module.
    void ApplyRights() override;

    //! Hands the form a manager that stays its giver's (a shared one): when it differs from the
    //! one held, the form shows the whole list of it.
    void SetManager(TDataObjectRoot *manager);
    //! Hands the form a manager that the form frees when another one replaces it or the form goes.
    //! The manager held before is freed only once the grid no longer reads its list.
    void TakeManager(std::unique_ptr<TDataObjectRoot> manager);
    TDataObjectRoot *ListManager() const { return m_manager; }

    //! Gives the list the base condition and the extra one and opens it; when it opened, the grid
    //! shows its rows (zero numbers blank) and true is answered. A list that fails to open leaves
    //! the grid as it was. A list read on its key shows its first screen at once and reads the
    //! rest in parts while the event loop runs, each part added after the rows shown.
    bool LoadList(const TListCondition &extra = TListCondition());
    //! Whether the grid holds every row of the list (no part left to read).
    bool ListComplete() const;
    //! Reads at once what the list has left to read and shows it: for what needs every row at
    //! once (a record saved into the list, finding a record). False when it cannot be read (the
    //! operator has been told why).
    bool ReadRestOfList();
    //! Whether an action over every row (a title sort, fitting the columns) waits for the rest of
    //! the list or is still being done.
    bool WholeListWorkPending() const;
    //! The condition of the rows shown now (base and extra).
    TListCondition CurrentCondition() const { return m_condition; }

    void btnQueryStateClick();
    //! The grid takes the focus first (so that a picker's check on leaving runs before the query),
    //! then the list is loaded with the query panel's condition and fitted when asked.
    void btnQueryClick();
    //! Enter in an edit or combo of the query panel runs the query: the operator types what to
    //! look for and presses Enter, the keystroke the search box answers.
    bool FormKeyDown(QWidget *sender, QKeyEvent *key) override;
    //! Ticking the box fits the columns; clearing it changes nothing.
    void chkOptimalGridCellWidthClick();
    void btnCloseClick();
    //! Opens the editor for a new record, when the new button allows it.
    void btnNewClick();
    //! The list is read again and put on the current row's record, which the editor then shows;
    //! without a chosen row, the warning NotChosenText. Only when the modify button allows it.
    void btnModifieClick();
    //! Every column but the key column and those of FitSkipKeys as wide as its contents and a
    //! margin of 10, once the list is whole.
    void FitColumns();

    //! The callback an editor opened from this list calls: UpdateRow, while the form lives.
    TEditorCallback ListCallback();
    //! What an editor's save or delete does to the list: here, after a save the list is read
    //! again and the saved record's row (by KeyColumn) becomes current, its index written back;
    //! after a delete (no record) the list is read again.
    virtual void UpdateRow(TDataObjectRoot *record, int &rowIndex);

    //! Both conditions must hold; an empty one adds nothing.
    static TListCondition AndCondition(const TListCondition &a, const TListCondition &b);
    //! The column holds the text anywhere, letter case ignored; "%", "_" and quotes in the text
    //! match themselves. The column is the program's own constant.
    TListCondition ContainsCondition(const QString &column, const QString &text) const;
    //! The whole-number column equals the value.
    static TListCondition EqualsCondition(const QString &column, int value);

protected:
    //! Connects the controls; the derived constructor calls it once its .ui is set up.
    void SetListControls(const TListFormControls &controls);
    const TListFormControls &ListControls() const { return m_controls; }
    TvxStringGrid *Grid() const { return m_controls.grid; }
    //! Two lines of title: captions with their units wrap in narrow number columns.
    static constexpr int kTitleHeight = 34;

    //! The manager's list that the grid shows; nullptr while no manager is held.
    virtual TvxContainerObject *List() const = 0;
    //! The module whose privilege bits govern the form's buttons.
    virtual int RightsModule() const = 0;
    //! The condition every loading of the list keeps (a tab's kind); empty by default.
    virtual TListCondition BaseCondition() const { return {}; }
    //! The condition of the query panel's controls; nothing when a control refused its input (the
    //! query then does not run).
    virtual std::optional<TListCondition> QueryCondition() { return TListCondition(); }
    //! Runs before each loading of the list (columns shown by the kind, say).
    virtual void PrepareGrid() {}
    //! The keys of the columns that fitting leaves alone, comma-separated.
    virtual QString FitSkipKeys() const { return {}; }
    //! The key of the grid column that holds the record keys ("@cID").
    virtual QString KeyColumn() const { return QStringLiteral("@cID"); }
    //! The list's field that KeyColumn shows: the key without the grid's column mark ("cID").
    QString KeyField() const;
    //! Opens the list's editor on the row's record (-1: a new one) through the window service;
    //! the editor reports its saves and deletes to the callback. The base has no editor.
    virtual void ShowEditor(int row, TEditorCallback callback);
    //! True: the browse bit alone enables modify (the editor then governs saving).
    virtual bool BrowseOpensEditor() const { return false; }
    //! The warning of a modify without a chosen row.
    virtual QString NotChosenText() const { return QStringLiteral("未选择信息。请选择信息后重试！"); }
    //! For UpdateRow of a list that writes the rows itself: the row of the record an editor saved
    //! (a new one takes the first free row) with its operator (the one signed in), operating time
    //! and key written, and the row answered; after a delete (no record) the record's row goes,
    //! the rows below move up and 0 is answered. The caller writes the record's other cells.
    int WriteSavedRow(const TTdbRecord *record, int &rowIndex);
    //! True: the grid reads the list's dataset, so that a title click sorts it. False: the grid
    //! takes a copy of the rows (a list that others share may be reopened under it).
    virtual bool BindGrid() const { return true; }

    //! The trimmed cell of the key's column in the current row. When it is empty, the warning
    //! "未选择信息。请选择信息后重试！" and an empty text.
    QString SelectedCell(const QString &key);
    //! The list read again with the condition shown, the grid keeping its order and, as near as
    //! the rows allow, its current row: after a delete the grid agrees with the table.
    void ReloadKeepingPlace();

    //! The import's first steps: the question "导入数据前会删除掉系统当前的所有" + entity ...
    //! (Yes, No, Cancel), the file dialog over Excel workbooks (.xls, .xlsx, any letter case) and
    //! the check of the chosen file's type. The file, or empty when the operator stopped or the
    //! file is no workbook (after the refusal).
    QString AskImportFile(const QString &entity);
    //! Runs one import under a progress dialog driven by the import's callback; afterwards the
    //! grid shows the whole list again, whatever happened. The rows imported; -1 when the import
    //! failed (a warning has said why).
    int RunImport(const QString &what, const std::function<int(const TProgressCallback &)> &import);
    QFileDialog *OpenDialog1();

    //! Out of sight (its module window closed, not minimised), the form lets go of its list: the
    //! grid drops its rows and a list the form owns closes. Shown again, it reads the list anew
    //! with the condition it showed.
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void managerChanged(TDataObjectRoot *previous);
    void showList();
    //! Reads at most that many further rows and adds them to the grid. False on failure. A part
    //! (byPart) that completes a list whose rows waited leaves their joining to the next pass.
    bool readRows(int rows, bool byPart = false);
    //! The rows read while the operator waited for the whole list join the grid.
    void joinUnshown();
    void showOpenFailure();
    int rowOfKey(int key) const;
    //! Asks for the list's next part on a connection of its own, read beside the window while
    //! the window shows what it holds; the parts read on the list's own connection wait meanwhile.
    //! False when it cannot be read so (no database settings, a transaction open on the list's
    //! connection, whose rows another connection would not see, or the program ending).
    bool askBeside();
    //! The part read beside the window joins the list and the grid; the next one is asked, or the
    //! parts take over when the answer failed.
    void besideAnswered(TBesideAnswer &answer);
    //! No part read beside is wanted any more; the parts read on the list's own connection may
    //! come again.
    void dropBeside();
    //! The parts stop, and a part asked beside the window is dropped.
    void stopParts();

    TListFormControls m_controls;
    TDataObjectRoot *m_manager = nullptr;
    std::unique_ptr<TDataObjectRoot> m_ownedManager;
    TListCondition m_condition;
    TListCondition m_extra; // the query's part of m_condition
    bool m_released = false;
    //! The rest of a list opened in part, and the actions over every row that wait for it.
    TPartReader *m_parts = nullptr;
    //! The first row read while the operator waited for the whole list and not in the grid yet;
    //! -1 when the grid shows every row read.
    int m_unshownFrom = -1;
    //! Reads the list's next part beside the window; made at the first list read in parts.
    TBesideReader *m_beside = nullptr;
    //! The part asked beside the window: its ticket (0: none asked), statement, the key it reads
    //! from and the rows asked.
    int m_besideTicket = 0;
    bool m_besideAsked = false;
    QString m_besideSql;
    QVariant m_besideAfter;
    int m_besideRows = 0;
    //! The longest a part asked beside the window is waited for before the parts take over.
    QTimer *m_besideWait = nullptr;
    QPointer<QFileDialog> m_openDialog;
    QPointer<QProgressDialog> m_progress;
};
