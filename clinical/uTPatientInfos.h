#pragma once

#include "uTvxBaseObject.h"

#include <QVariant>
#include <QHash>
#include <QList>
#include <QString>
#include <limits>
#include <memory>

//! What bringing an opened patient list up to date changed, as rows of its dataset. Removed rows
//! are given as they were before the removal, highest first, and go first; changed and added
//! rows are positions after it.
struct TPatientListChanges
{
    QList<int> removed;
    QList<int> changed;
    QList<int> added;
    //! The list was not open and has been read whole.
    bool reloaded = false;
    bool IsEmpty() const { return removed.isEmpty() && changed.isEmpty() && added.isEmpty() && !reloaded; }
};

//! The patient list with the display names of creator and last operator; its opened dataset is
//! what the patient window shows. An opened list is kept up to date by Refresh, which reads only
//! the rows written since the last read, so that the patient window can follow other workstations
//! at every click at a cost that does not grow with the register.
class TPatientInfos : public TvxContainerObject
{
public:
    TPatientInfos();
    ~TPatientInfos() override;
    //! The open dataset's row count, otherwise the count of the filtered rows; -1 on error.
    int GetRecordCount() override;
    //! Every patient the filter selects, in the database's order; 0, or -1 on error.
    int Open() override;
    //! Sets the filter to the one patient of the key and opens it.
    int OpenByID(int id);
    //! Opens the list with its first patients only, in key order: enough for a first screen at
    //! once. ReadMore and ReadRest read the others in the same order; a Refresh before then reads
    //! the rest first. 0, or -1 on error.
    int OpenFirst(int rows);
    //! Reads up to that many further patients of a list opened in part and appends them (one the
    //! list holds already, saved meanwhile by this connection, is written over in place). Raises
    //! EDataError; the list is then as before.
    TPatientListChanges ReadMore(int rows);
    //! Reads every patient the list does not hold yet.
    TPatientListChanges ReadRest() { return ReadMore(std::numeric_limits<int>::max()); }
    //! Whether every patient has been read (a list opened whole, or paged to its end).
    bool Complete() const { return m_complete; }
    //! The patients a list opened in part holds once read to its end, as the register counts
    //! them when the first further part is read (the list makes room for them then); 0 before,
    //! and for a list with a filter.
    int ExpectedRows() const { return qMax(0, m_expectedRows); }
    //! The highest key the pages of a list opened in part have read: the patients it holds
    //! are those up to it.
    int ReadTo() const { return m_readTo; }

    //! Brings the opened list up to date: reads the patients added since the last read (a key
    //! above the highest held), those written since (an operate time from the latest held on),
    //! and the patient of the key whatever its time says (a workstation whose clock is behind);
    //! rows are rewritten in place or appended. Patients deleted elsewhere are noticed by the
    //! count of rows and then dropped, as is the patient of the key when it is gone. A list that
    //! is not open is opened; one opened in part is read to its end first, and the changes then
    //! say reloaded. The cursor stays on its patient. Raises EDataError.
    TPatientListChanges Refresh(int key = -1);
    //! Refresh after this connection saved or deleted the patient of the key: when no other
    //! connection has written since the last read, only that patient is read again.
    TPatientListChanges RefreshAfterSave(int key);
    //! The dataset row of the patient of the key, -1 when the list does not hold it.
    int RowOfKey(int key) const { return m_rowOfKey.value(key, -1); }
    //! The rows the last Open or Refresh read from the database.
    int RowsRead() const { return m_rowsRead; }

private:
    //! Maps the held rows' keys; the latest operate time is taken from the rows when stamps.
    void indexRows(bool stamps);
    //! The latest operate time stored and the patients that carry it, from the database.
    void readLatest();
    QString pageSql() const;
    void noteStamp(const QVariant &stamp, int key);
    //! Writes a row read by a query of the list's fields over the held row of its patient, or
    //! appends it, noting which; answers the patient's key.
    int takeRow(const QVariantList &values, TPatientListChanges &changes);
    void removeRow(int row);
    QVariant changeMark();
    //! Reads the patient of the key alone.
    TPatientListChanges refreshKey(int key);
    TPatientListChanges refresh(int key, bool ownSave);

    // Each statement of a refresh on a dataset of its own, so that each stays prepared.
    std::unique_ptr<TClientDataSet> m_changes;
    std::unique_ptr<TClientDataSet> m_count;
    std::unique_ptr<TClientDataSet> m_keys;
    std::unique_ptr<TClientDataSet> m_mark;
    std::unique_ptr<TClientDataSet> m_page;
    QVariant m_lastMark; // the database's change mark at the last read; null where the engine has none
    QHash<int, int> m_rowOfKey;
    int m_keyField = -1;
    int m_stampField = -1;
    int m_maxKey = 0;
    QVariant m_latest; // the latest operate time held, as the driver gave it
    QList<int> m_keysAtLatest;
    int m_rowsRead = 0;
    bool m_complete = true;
    int m_readTo = 0; // the highest key the pages of a list opened in part have reached
    int m_expectedRows = -1; // -1: not asked yet
};

//! The quick search of the patient list: a key shows the patients whose number starts with it
//! or whose name (or the pinyin initials of the name) contains it, letter case ignored; frozen
//! patients only when asked for. Load reads an opened list once, so that each keystroke is a
//! walk over prepared texts.
class TPatientListFilter
{
public:
    //! Prepares the rows of an opened patient list (the cursor is not moved).
    void Load(const TClientDataSet *list);
    //! Makes room for the rows of a list read in parts up to that many.
    void Reserve(int rows) { m_rows.reserve(rows); }
    //! Follows a refresh of the list: removed rows dropped, changed and added rows prepared anew.
    void Apply(const TClientDataSet *list, const TPatientListChanges &changes);
    //! The list rows (0-based) the key shows, in list order.
    QList<int> Match(const QString &key, bool showFrozen) const;
    //! Whether the key shows the list row.
    bool RowMatches(int row, const QString &key, bool showFrozen) const;
    int RowCount() const { return int(m_rows.size()); }

    //! The rule for one row: key trimmed and in upper case; the code as stored; nameAndInitials
    //! the upper-case name followed by its pinyin initials; inUse the frozen mark (0 = in use).
    static bool Accepts(const QString &key, bool showFrozen, const QString &code, const QString &nameAndInitials,
                        int inUse);
    //! The text a key is looked for in: the name trimmed in upper case, followed by its pinyin
    //! initials as stored, or made from the name when none are (a row written by another program).
    static QString NameAndInitials(const QString &name, const QString &storedInitials);

private:
    struct Row
    {
        QString code;
        QString nameAndInitials;
        bool frozen;
    };
    struct Fields
    {
        int code = -1, name = -1, pinyin = -1, inUse = -1;
    };
    static Fields fieldsOf(const TClientDataSet *list);
    static Row rowOf(const TClientDataSet *list, const Fields &f, int row);
    QList<Row> m_rows;
};
