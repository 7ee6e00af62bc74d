#pragma once

#include "wBaseForm.h"

#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QVector>
#include <exception>
#include <functional>
#include <memory>

namespace Ui {
class TfmMedicalPatient;
}
class TPatientInfo;
class TNutritionalAssessmentManager;
class TPatientInfoManager;
class TPartReader;
class QTimer;
class TPatientListFilter;
struct TPatientListChanges;
class TPatientSearch;
struct TPatientSearchAnswer;
class TClientDataSet;
class TfmMedicalPatientInfo;

//! The patient register: the patient list with a quick search on the left, the chosen patient's
//! form on the right, and the way into the patient's nutrition clinic view.
class TfmMedicalPatient : public TBaseForm
{
    Q_OBJECT

public:
    //! The window service's opener passes a spare callback value, which the window keeps unused.
    explicit TfmMedicalPatient(QWidget *owner = nullptr, TEditorCallback spare = {});
    ~TfmMedicalPatient() override;

    //! Shows the manager's list; nothing when that manager is shown already.
    void SetManager(TPatientInfoManager *manager);
    //! The save callback handed to the patient form: adds or refreshes the grid row of a saved
    //! patient (writing a new row's index back) or removes the row of a deleted one.
    void PatientSaved(TDataObjectRoot *patient, int &rowIndex);

    //! Embeds the patient form in the right panel; the window service sets its own embedding.
    //! Arguments: manager, this window, save callback, row index, panel.
    std::function<TfmMedicalPatientInfo *(TPatientInfoManager *, QWidget *, TEditorCallback, int, QWidget *)>
        EmbedInfoFormHook;
    //! Shows the nutrition clinic view of the patient over this window, with the window's
    //! assessment manager; set by the window service. Without it the button explains that the
    //! view is not available.
    std::function<void(TDataObjectRoot *assessmentManager, TPatientInfo *patient)> ShowClinicHook;

    //! Add follows the add right, Edit the browse or modify right, the clinic view the special right.
    void ApplyRights() override;
    void FormCreate() override;

    // The window's actions, as its buttons and grid run them.
    void NewPatient();
    void ToggleEdit();
    //! Shows the rows the list holds that the search shows, at once (the pages still to come
    //! bring in the other matches), with the first of them current.
    void ApplyFilter();
    void btnViewClick();
    void btnNAClick();
    TfmMedicalPatientInfo *InfoForm() const { return m_infoForm; }
    //! Whether the list holds the whole register yet (the window opens on its first screen and
    //! reads the rest while it waits for the user).
    bool ListComplete() const;
    //! Whether an action over every row (fitting a column) waits for the rest of the register or
    //! is still being done.
    bool WholeListWorkPending() const;
    //! The reader of the register's pages after its first screen (a test holds them back).
    TPartReader *PartReader() const { return m_pager; }
    //! Whether the search typed waits for the database's answer about the patients the list
    //! has not read yet.
    bool UnreadSearchPending() const { return m_asking; }

protected:
    //! Closed (not minimised), the window lets go of the register it read: the list, its texts
    //! and search rows and the grid's rows. Shown again, it reads the list anew as at its first
    //! opening (the first screen at once, the rest in pages), with the search typed and the
    //! patient that was current made current again when the part holding it is read.
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    //! The clinic view while it covers the register.
    QWidget *PageOnTop() const override { return m_coveringView; }
    //! The patient form has no close of its own: while a patient is edited in it, Esc there is
    //! the window's 取消 (the 编辑 toggle), and otherwise the window's own.
    QAbstractButton *CancelOnEscape(QWidget *focus) const override;

private:
    //! Hides the register's own controls under the view just embedded over the window.
    void coverWithClinic();
    void SetupGrid();
    bool OpenList();
    //! Brings the list up to date (the patient of the key read in any case, after this window's
    //! own save when saved) and shows what changed in the rows on screen; false when the list
    //! cannot be read.
    bool RefreshList(int key, bool saved = false);
    //! Reads a page of at most that many patients of the register while the window is idle;
    //! answers whether patients are left to read.
    bool ReadPage(int rows);
    //! Reads what the list does not hold yet, at once: a pick sees every patient.
    //! False when it cannot be read (ListFailed).
    bool ReadRest(bool showRows);
    //! The list could not be read: it closes, the grid empties and the operator reads why.
    void ListFailed(std::exception_ptr error);
    //! Makes the texts and the search rows of what changed in the list and, when showRows,
    //! shows the changes in the rows on screen. byPage: the changes a page read.
    void FollowChanges(const TPatientListChanges &changes, bool showRows, bool byPage = false);
    void ShowChanges(const TPatientListChanges &changes, bool byPage);
    //! The rows that waited for the whole register join the grid, a step at a time until the
    //! deadline; answers whether none waits now.
    bool JoinWaitingRows(const QDeadlineTimer &deadline);
    //! Shows the list rows the search shows, which follow every row shown in key order, after
    //! those rows; answers whether rows were shown.
    bool JoinRows(const QList<int> &joining);
    //! Answers whether a cell changed.
    bool WriteGridRow(int gridRow, int listRow);
    void EnsureInfoForm(int row);
    void ShowRow(int row);
    void UpdateEditCaption();
    void SyncEditButton();
    void DrawFrozenCell(QPainter *painter, int column, int row, const QRect &rect, bool selected);
    //! Positions the list on the patient of the grid row, re-read; the row follows the patient
    //! when rows above it went away.
    bool LocateRow(int &row);
    //! The patient of the grid row the keys reached, shown as a click shows it. While the rest of
    //! the register is still being read, the patient is shown as read: bringing the rest in at
    //! once to look for changes elsewhere held Ctrl+End up for the whole register.
    void ShowReachedRow();
    //! The patient form shows the patient of the grid's current row, so that 编辑 and 医嘱 act on
    //! the patient the operator sees; it is hidden while that row holds none.
    void ShowCurrentPatient();
    //! Shows the list row's patient (the list positioned on it) for the grid row, on the view face.
    void ShowListRow(int row, int listRow);
    //! Makes the patient to restore current once the rows shown hold it; answers whether it did.
    //! Dropped once the whole register is in without it.
    bool RestoreChosenRow();
    //! The key or the check box changed: the search is shown anew from its first match.
    void SearchChanged();
    //! While the register is not whole, the search is also asked of the database for the
    //! patients not read yet, off the window's thread; an answer to an earlier ask is dropped.
    void AskUnread();
    void DropUnreadSearch();
    //! The search of the patients not read, made at its first use; nullptr without a connection.
    TPatientSearch *UnreadSearch();
    //! The database's answer: the matches among the patients still not read join the grid after
    //! those it shows, in key order, as rows like the others; the pages reading them later take
    //! them over.
    void UnreadAnswered(const TPatientSearchAnswer &answer);
    //! Under the grid, while the register is not whole: that the search is being looked up, or
    //! that more patients may still come.
    void ShowListState();

    std::unique_ptr<Ui::TfmMedicalPatient> ui;
    TEditorCallback m_spare;
    TPatientInfoManager *m_manager = nullptr;
    //! A row reached by the keys while the register was being read: once it is all in, the row
    //! the grid then shows (Ctrl+End's last one) is shown beside it.
    bool m_showWhenRead = false;
    std::unique_ptr<TPatientInfo> m_clinicPatient;
    std::unique_ptr<TNutritionalAssessmentManager> m_clinicManager;
    std::unique_ptr<TPatientListFilter> m_filter;
    //! The rows the filter has room for: the register's size once known.
    int m_reserved = 0;
    //! The list row of each grid data row (grid row r shows m_shown[r - 1]); -1 for a row written
    //! before the list held its patient.
    QList<int> m_shown;
    //! List rows read while the operator waits for the whole register that join the grid once
    //! it is all in, ahead of the action that waits for it.
    QList<int> m_joiningLater;
    QPointer<TfmMedicalPatientInfo> m_infoForm;
    TPartReader *m_pager = nullptr; // the pages of the register read while the window is idle
    QTimer *m_answerWait = nullptr;  // the longest the pages wait for the database's answer
    //! The view shown over the whole window (the clinic): the register's own controls are
    //! hidden under it, so that Tab never reaches what the operator cannot see.
    QPointer<QWidget> m_coveringView;
    //! Hidden, the window let go of its list; the key of the patient that was current (0: none).
    bool m_released = false;
    int m_releasedKey = 0;
    //! Opened again, the patient that was current (0: none), made current again when the part
    //! of the register holding it is read, unless the operator moves the current row first.
    int m_restoreKey = 0;
    //! The patient form was hidden because the current row held no patient: it shows again with
    //! the next patient made current.
    bool m_formAwaitsPatient = false;
    //! The search asked of the patients not read: the ask its answer must carry, and whether
    //! that answer is still to come.
    int m_askTicket = 0;
    bool m_asking = false;
    //! The patients of grid rows an answer wrote that the list does not hold yet.
    QSet<int> m_foundKeys;
    //! Made at the first search typed while the register is not whole; goes first, so that its
    //! thread has ended before the rest of the window.
    std::unique_ptr<TPatientSearch> m_search;
};
