#pragma once

#include "uTMessages.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

class QAbstractButton;
class QKeyEvent;
class QKeySequence;
class QMouseEvent;
class QTabWidget;
class TClientDataSet;
class TDataObjectRoot;
class TRecordState;
class TvxStringGrid;
//! The patient record of the clinical layer; per-patient editors receive one. The framework
//! only passes it on.
class TPatientInfo;

//! The list form's method that an editor calls after a save, with the saved record and, by
//! reference, the row the record has in the list (-1 for a new record: the list takes a blank
//! row and writes its index back), and after a delete with a null record.
using TEditorCallback = std::function<void(TDataObjectRoot *record, int &rowIndex)>;

//! The base of the program's dialogs, editors, lists, pickers and module windows: Enter moves to
//! the next control and never presses the default button (in a memo too, which breaks its line on
//! Shift+Enter; a box a document is written in, an article or a query's SQL, carries the property
//! wantReturns = true and breaks it on Enter), a grid never moves into a hidden row
//! or column, edits keep the operator's input method, and the editor hooks through which a form
//! shows a data object, reads it back, saves, prints and applies the operator's rights.
class TBaseForm : public QDialog
{
    Q_OBJECT

public:
    explicit TBaseForm(QWidget *owner = nullptr);
    //! The editor convention: the list's manager (or the record), the list's callback, the row
    //! of the record in the list (-1 new) and, for per-patient editors, the patient. Editors call
    //! InitForm as the last step of their own constructor.
    TBaseForm(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex,
              TPatientInfo *patient = nullptr);
    ~TBaseForm() override;

    //! Runs once when the form's controls exist: derived forms that set themselves up here call
    //! the base first. Called by the derived constructor after its controls are made, or at the
    //! latest before the form is first shown.
    virtual void FormCreate();
    //! Every key the form's controls receive comes here first; true when the key was handled.
    virtual bool FormKeyDown(QWidget *sender, QKeyEvent *key);

    // The editor hooks, in their fixed order.
    virtual void ClearControls() {}
    virtual int ReservedIntHook1() { return -1; }
    //! Object to controls.
    virtual void FillControls() {}
    virtual int ReservedIntHook2() { return -1; }
    //! Controls to object.
    virtual void ReadControls() {}
    virtual void InitForm() {}
    //! 0 printed; otherwise failed, with the reason in message.
    virtual int PrintRecord(QString &message) { return -1; }
    //! The Save button's action.
    virtual void SaveWithMessage() {}
    virtual void ReservedHook() {}
    //! 0 saved; -1 failed, with the reason in message.
    virtual int SaveRecord(QString &message) { return 1; }
    virtual int ReservedIntHook3() { return -1; }
    virtual int ReservedIntHook4() { return -1; }
    virtual int ReservedIntHook5() { return -1; }
    //! Enables the form's buttons from the operator's privileges.
    virtual void ApplyRights() {}

    TDataObjectRoot *Manager() const { return m_manager; }
    const TEditorCallback &Callback() const { return m_callback; }
    int RowIndex() const { return m_rowIndex; }
    TPatientInfo *Patient() const { return m_patient; }

    //! The text of an error raised while doing action ("保存病员信息"), for a hook or a save
    //! helper that hands its message back: a value refused for its column is named by its
    //! field's caption on this form (FieldCaption). The error's details wait for ShowResult.
    QString DescribeFailure(const QString &action, const std::exception &error);

    //! A refusal that names what the operator has still to fill in or choose: the message (of
    //! the kind and caption the form says it in), then the focus on that control, its tab page
    //! brought forward, scrolled into view and its text selected. Left on the button that
    //! refused, the next Enter only refused again. Without a control, a push or tool button
    //! holding the focus gives it to the form's first entry, as when the form opens.
    void RefuseAt(QWidget *control, TMessageSink::Kind kind, const QString &caption, const QString &text);

protected:
    //! Shows the message of a save or print: a warning captioned with the window title on
    //! failure (with the details of the error SaveSteps met), information on success when there
    //! is a text. A failure then leads the focus as RefuseAt does: to the field the hook named
    //! with LeadRefusalTo, else off the button that holds it.
    void ShowResult(int result, const QString &message);
    //! Names the field a refusal that a hook hands back as its message is mended in (SaveRecord's
    //! "无明细数据，不能保存！": where the first line is begun): the next ShowResult of a failure
    //! leads there. Forgotten by that ShowResult, and when a save or print starts.
    void LeadRefusalTo(QWidget *control) { m_refusedField = control; }
    //! The save steps every editor shares: read the controls, insert a record without a key
    //! (an insert that yields no key fails) and show its new key, or update a stored one; on
    //! success the entity text and "保存成功！" go into message and the list's callback runs
    //! with the record and the row index, which the callback may set. Errors give -1 and their
    //! text, naming the entity ("保存病员信息失败：…"); their details wait for ShowResult.
    int SaveSteps(QString &message, const QString &entity, TRecordState *state, TDataObjectRoot *record,
                  const std::function<void()> &insert, const std::function<void()> &update);
    template <typename TRecord>
    int SaveSteps(QString &message, const QString &entity, TRecord *record, const std::function<void()> &insert,
                  const std::function<void()> &update)
    {
        return SaveSteps(message, entity, record, record, insert, update);
    }
    //! The Delete button: an unsaved record is refused, so is a stored one without the delete
    //! right on the module (when one is given); otherwise the operator is asked; on Yes the
    //! record is deleted, the list's callback runs with no record and the form closes.
    bool DeleteSteps(const QString &entity, TRecordState *state, const std::function<void()> &doDelete, int module = 0);
    //! The Print button: nothing while the button is disabled; otherwise PrintRecord, and a
    //! failure's reason in a warning.
    void PrintWithMessage(QWidget *printButton);
    //! A list that failed to open or to be read again (a lost connection, a table gone): the grid
    //! empties, because the rows of an earlier query are no answer to this one, and the operator
    //! reads why, a lost connection named as such. action says what was being read ("查询病员");
    //! error is the failure (the list's OpenError, or std::current_exception in a handler).
    void ShowListFailure(TvxStringGrid *grid, const QString &action, std::exception_ptr error);
    //! The caption the operator reads for a column of the form's record (cName: "姓名"): the
    //! text of the label of the control bound to the column, without its marks (" *", "(*)",
    //! "(&N)", a closing colon). A control is bound by its "field" property, else by the names
    //! the forms give their controls (edtName, cmbNation, cboShow, mmoNote for cName, cNation,
    //! cShow, cNote). Without a labelled control, the title of the form's grid column of that
    //! key (a list whose rows are edited in the controls above it). Empty when neither names
    //! it; a form may name others itself.
    virtual QString FieldCaption(const QString &column) const;
    //! ShowError and ShowErrorUnder for a form that says its own failures (a save's text of its
    //! own): a value refused for its column is named by its field's caption, as DescribeFailure
    //! does.
    void ShowFormError(const QString &caption, const QString &action, const std::exception &error,
                       TMessageSink::Kind kind = TMessageSink::Kind::Warning);
    void ShowFormErrorUnder(const QString &caption, const QString &lead, const std::exception &error,
                            TMessageSink::Kind kind = TMessageSink::Kind::Warning);
    //! The question "确定删除当前" + entity + "吗？" (Yes, No); true on Yes.
    bool ConfirmDelete(const QString &entity);
    //! Calls the list's callback when one is set.
    void NotifyCallback(TDataObjectRoot *record);
    //! The record's row in the list from now on (-1: a new record, as after a copy).
    void SetRowIndex(int rowIndex) { m_rowIndex = rowIndex; }
    //! True when the operator holds the right that saving the record needs on the module: add
    //! for a record not stored yet, modify for a stored one.
    static bool MaySave(int module, const TRecordState *state);
    //! The rule of a button that acts on the record as stored (print, evaluate, copy): an operator
    //! who may save (MaySave) has the record saved first (SaveRecord); one who may not acts on a
    //! stored record without unsaved input as it is stored, and is refused otherwise. 0 when the
    //! action may go on; otherwise the reason in message ("营养评价信息保存失败！…",
    //! "营养评价信息未保存，不能打印！").
    int SaveFirst(QString &message, const QString &entity, const QString &action, int module, const TRecordState *state,
                  bool unsavedInput);
    //! How the save button shows a save's result (ShowResult unless a form frames its failures).
    virtual void ShowSaveResult(int result, const QString &message) { ShowResult(result, message); }
    //! SaveRecord with its result shown by ShowSaveResult; true when saved.
    bool SaveShowingResult();
    //! A button that saves as the save button does before its action (营养评价): an operator who
    //! may save has the record saved with the save button's message, and the action goes on only
    //! after a successful save; one who may not goes by SaveFirst's rule, a refusal shown as a
    //! warning. True when the action may go on.
    bool SavedWithMessageFor(const QString &entity, const QString &action, int module, const TRecordState *state,
                             bool unsavedInput);
    //! 上一条 (forward false) and 下一条 (forward true) over the list the caller keeps open and
    //! positioned on the shown record: at the list's end in that direction (for 上一条 also at
    //! row 1 or above) that direction's button is disabled and nothing else happens; otherwise
    //! the list moves one row, load reads and shows the record of its new current row, the row
    //! index follows, the other direction's button is enabled and the rights are applied to the
    //! record now shown. True when it moved.
    bool StepRecord(TClientDataSet *list, bool forward, QWidget *btnPre, QWidget *btnNext,
                    const std::function<void(TClientDataSet *)> &load);

    //! The focus entered the control from another control of the same window, by Tab, Backtab
    //! or a click, or as the window's first focus once it shows (the control's OnEnter). Focus
    //! that comes back to it from its own list or menu, from a dialog or from the window's
    //! later activation is no entry.
    virtual void ControlEntered(QWidget *control) {}
    //! The focus left the control for another control of the same window (the control's
    //! OnExit). Focus that goes to the control's own list or menu, to a dialog or to another
    //! window is not leaving it: it comes back to where it was.
    virtual void ControlLeft(QWidget *control) {}

    //! The form the window shows as a page over its own controls (a module window's list on top,
    //! the clinic view over the patient register): Esc in it closes that page by its close, with
    //! the question that asks. Null for none.
    virtual QWidget *PageOnTop() const { return nullptr; }
    //! The window's button that cancels what the operator does in the part holding the focus,
    //! where that part has no close of its own (the register's 取消 while a patient is edited in
    //! its form): Esc presses it, as a click does, while it shows and is enabled. Null for none;
    //! Esc then closes the window.
    virtual QAbstractButton *CancelOnEscape(QWidget *focus) const { return nullptr; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    //! A dialog kept between its openings (a picker) opens again as a new one does: in its first
    //! entry, unless the form put the focus somewhere itself, not where the focus was when it
    //! closed.
    void hideEvent(QHideEvent *event) override;
    //! Tab and Shift+Tab pass over the controls of a form that another one covers.
    bool focusNextPrevChild(bool next) override;
    //! Puts the focus where the operator goes on from here (a button the form leads to, such as
    //! a wizard's 下一步 on its next page): the Enter that led here leaves it there, and a window
    //! that opens on it keeps it, button or not.
    void PlaceFocus(QWidget *control);
    //! Places the focus (PlaceFocus) on the control Enter's move-on reaches first after the part
    //! and everything in it (a box whose window has put what was chosen into it): the operator
    //! goes on with the form, not round the part again.
    void PlaceFocusAfter(QWidget *part);
    //! For a form laid in a window beside a list (an editor beside the list of its records):
    //! places the focus (PlaceFocus) on the list nearest to it in sight. False when there is none.
    bool PlaceFocusOnListBeside();

private:
    //! The focus after a refusal has been said: on the field (see RefuseAt), or off the button.
    void leadAfterRefusal(QWidget *field);
    void setUp();
    //! Calls use with the error as this form names it (FieldCaption for a refused value).
    void withFieldNamed(const std::exception &error, const std::function<void(const std::exception &)> &use) const;
    //! Gives each editable combo's line edit the combo's "maxLength" property as its limit.
    void limitComboInput();
    //! A page of the form's tabs brought forward with the focus left on one of its buttons: the
    //! focus goes to the page's list, else where FocusIntoForm puts it.
    void focusIntoPage(QTabWidget *pages);
    TBaseForm *owningForm(QWidget *widget) const;
    void focusChanged(QWidget *old, QWidget *now);
    //! A read-only box (a computed value, a code the operator cannot change) is no Tab stop, so
    //! that Tab goes from one entry to the next; a click still reaches it to copy its text. A box
    //! that becomes editable again is a stop again. A form keeps a read-only box a stop with the
    //! property tabStop = true.
    static void keepReadOnlyOutOfTabOrder(QWidget *widget);
    //! The window opens with the focus in its first entry in Tab order, not on a button, unless
    //! the form put the focus on an entry itself or placed it with PlaceFocus.
    void placeFirstFocus();
    //! Esc in an editor laid in its host's panel: the editor's own close; once closed, the editor
    //! goes and the focus is back in the host's list.
    void closeLaidEditor();
    //! Enter's move to the next control after the focused one has had the key.
    void moveOnAfterEnter();
    //! Gives the control a key the form has seen, without the form seeing it again.
    void deliverAgain(QWidget *receiver, QKeyEvent *key);
    //! Enter or Space on a button that opens a window (a chooser's "…" and the buttons marked with
    //! MarkOpensWindow): opens it; the window accepted moves the focus on.
    void openChooser(QAbstractButton *button);
    //! Opens the window of the button by press (a click, or the button's release by the mouse),
    //! then moves the focus on from the button when the window closed accepted.
    void openWindowOf(QAbstractButton *button, const std::function<void()> &press);
    //! A click released on a button that opens a window: the button takes the focus (a tool
    //! button takes none of its own) and the window opens as by Enter, so that the focus goes
    //! where the keys put it, not back to whatever held it before the click.
    void clickChooser(QAbstractButton *button, QMouseEvent *release);
    //! The control holding the focus is disabled or hidden: the focus goes to the next control
    //! Enter's move-on would take in the part of the window that held it (FocusIntoForm's choice
    //! when there is none). False when nothing can take it.
    bool keepFocusInPart(QWidget *lost);
    //! An Alt key that several visible buttons of the window carry does the command of the one
    //! nearest the focus, instead of only moving the focus between them. False when no button
    //! carries the key (a label's, a menu's: left to Qt).
    bool resolveSharedMnemonic(QWidget *receiver, const QKeySequence &key);

    TDataObjectRoot *m_manager = nullptr;
    TEditorCallback m_callback;
    int m_rowIndex = -1;
    TPatientInfo *m_patient = nullptr;
    bool m_created = false;
    bool m_deliveringEnter = false;
    //! A modal window showed while the focused control acted on its Enter.
    bool m_modalDuringEnter = false;
    //! The form placed the focus itself (PlaceFocus) while the focused control acted on its Enter.
    bool m_focusPlacedDuringEnter = false;
    //! A key the form has seen goes to its control again (deliverAgain).
    bool m_deliveringKey = false;
    //! A click the form has seen goes to its button again (clickChooser).
    bool m_deliveringClick = false;
    //! The first dialog a chooser's "…" opened, and whether it closed with a choice.
    QPointer<QDialog> m_chooserDialog;
    bool m_chooserAccepted = false;
    //! Where the form last placed the focus itself.
    QPointer<QWidget> m_placedFocus;
    //! The control of this form that the focus is entering by Tab, Backtab or a click, until the
    //! application reports where the focus came from.
    QPointer<QWidget> m_entering;
    //! The control that had the focus when the modal window last closed.
    QPointer<QWidget> m_focusWhenClosed;
    //! True from the window's showing until the first focus one of its controls receives.
    bool m_awaitingFirstFocus = false;
    //! The control being entered gets the window's first focus.
    bool m_enteringFirst = false;
    QString m_errorDetails;
    //! The field the next ShowResult of a failure leads to (LeadRefusalTo).
    QPointer<QWidget> m_refusedField;
};

//! RefuseAt of the innermost form that holds the control, for a part of a form that is no form
//! itself (a tab of lines, a line editor); without a form, the message and the focus on it.
void RefuseIn(QWidget *control, TMessageSink::Kind kind, const QString &caption, const QString &text);
