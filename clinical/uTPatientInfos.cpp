#include "uTPatientInfos.h"

#include "uTPatientInfo.h"
#include "uTSqlDialect.h"

#include <QSet>
#include <algorithm>
#include <functional>

namespace {

//! How many patients held at the latest operate time the refresh names, rather than reading them again.
constexpr int kKeysAtLatest = 8;

bool stampIsNull(const QVariant &stamp)
{
    return !stamp.isValid() || stamp.isNull() || (stamp.metaType().id() == QMetaType::QString && stamp.toString().isEmpty());
}

QDateTime stampTime(const QVariant &stamp)
{
    if (stamp.metaType().id() == QMetaType::QDateTime)
        return stamp.toDateTime();
    const QString s = stamp.toString().trimmed();
    QDateTime t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? t : QDateTime::fromString(s, Qt::ISODateWithMs);
}

//! Operate times as the driver gives them: text on SQLite (stored as "yyyy-MM-dd HH:mm:ss",
//! which orders as the times do), date-times on PostgreSQL; compared without converting each row.
int compareStamps(const QVariant &a, const QVariant &b)
{
    if (a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString) {
        const int c = a.toString().compare(b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const QDateTime x = stampTime(a), y = stampTime(b);
    return x < y ? -1 : (y < x ? 1 : 0);
}

bool keyMatches(const QString &key, const QString &code, const QString &nameAndInitials)
{
    return code.startsWith(key) || nameAndInitials.contains(key);
}

} // namespace

TPatientInfos::TPatientInfos()
    : m_changes(std::make_unique<TClientDataSet>()), m_count(std::make_unique<TClientDataSet>()),
      m_keys(std::make_unique<TClientDataSet>()), m_mark(std::make_unique<TClientDataSet>()),
      m_page(std::make_unique<TClientDataSet>())
{
    SetTableName(uTPatientInfo::TableName);
}

TPatientInfos::~TPatientInfos() = default;

int TPatientInfos::GetRecordCount()
{
    return CountWithFilter(QStringLiteral("SELECT Count(cID) AS cRecordCount FROM TPatientInfo WHERE 1 = 1"));
}

int TPatientInfos::Open()
{
    const QVariant mark = changeMark(); // taken first: what commits during the read is read again
    const int result = OpenWithFilter(uTPatientInfo::SelectSql());
    indexRows(true);
    if (result == 0)
        m_lastMark = mark;
    return result;
}

QString TPatientInfos::pageSql() const
{
    return uTPatientInfo::SelectSql() + QStringLiteral(" AND TPatientInfo.cID > :after")
        + (Filter().IsEmpty() ? QString() : QStringLiteral(" AND (") + Filter().Text() + QLatin1Char(')'))
        + QStringLiteral(" ORDER BY TPatientInfo.cID LIMIT :pageRows");
}

int TPatientInfos::OpenFirst(int rows)
{
    const QVariant mark = changeMark(); // taken first: what commits during the reads is read again
    TClientDataSet *ds = DataSet();
    SetOpenError(nullptr);
    try {
        // The pages are read later, each as it then stands; what is written from now on carries
        // an operate time from the latest stored now on, which is where the refresh looks.
        readLatest();
        ds->Close();
        ds->SetCommandText(pageSql());
        ds->SetParam(QStringLiteral("after"), std::numeric_limits<int>::min());
        ds->SetParam(QStringLiteral("pageRows"), rows);
        for (const auto &[name, value] : Filter().Params())
            ds->SetParam(name, value);
        ds->Open();
    } catch (const std::exception &) {
        SetOpenError(std::current_exception());
        ds->Close();
        indexRows(false);
        return -1;
    }
    const QVariant latest = m_latest;
    const QList<int> keysAtLatest = m_keysAtLatest;
    indexRows(false);
    m_latest = latest;
    m_keysAtLatest = keysAtLatest;
    m_complete = ds->RecordCount() < rows;
    m_readTo = m_maxKey;
    m_lastMark = mark;
    return 0;
}

void TPatientInfos::readLatest()
{
    m_latest = QVariant();
    m_keysAtLatest.clear();
    m_keys->SetConnection(Connection());
    m_keys->SetCommandText(QStringLiteral("SELECT cID, cOperatorDatetime FROM TPatientInfo WHERE cOperatorDatetime = "
                                          "(SELECT MAX(cOperatorDatetime) FROM TPatientInfo) LIMIT :most"));
    m_keys->SetParam(QStringLiteral("most"), kKeysAtLatest + 1);
    m_keys->Open();
    for (int r = 0; r < m_keys->RecordCount(); ++r)
        noteStamp(m_keys->Value(r, 1), m_keys->Value(r, 0).toInt());
    m_keys->Close();
}

TPatientListChanges TPatientInfos::ReadMore(int rows)
{
    TPatientListChanges changes;
    TClientDataSet *ds = DataSet();
    m_rowsRead = 0;
    if (m_complete || !ds->Active() || m_keyField < 0)
        return changes;
    if (m_expectedRows < 0) {
        // Room for the whole register at once: grown part by part, the list's columns and its
        // index of keys would be copied whole each time one doubled, all in one part.
        m_expectedRows = 0;
        if (Filter().IsEmpty()) {
            m_count->SetConnection(Connection());
            m_count->SetCommandText(QStringLiteral("SELECT cCount FROM TPatientInfoTally WHERE cID = 1"));
            m_count->Open();
            m_expectedRows = m_count->RecordCount() == 1 ? m_count->Value(0, 0).toInt() : 0;
            m_count->Close();
            // A few more for the patients added while the rest is read.
            const int room = m_expectedRows + m_expectedRows / 64 + 64;
            ds->Reserve(room);
            m_rowOfKey.reserve(room);
        }
    }
    // The page is read into the list itself, as the first one was, when no patient beyond the
    // pages is held (none is while the list is read in parts: a refresh reads the rest first):
    // each row is then stored once, not read into a page, copied out and stored again.
    if (m_maxKey <= m_readTo && ds->CommandText() == pageSql()) {
        const int before = ds->RecordCount();
        ds->SetParam(QStringLiteral("after"), m_readTo);
        ds->SetParam(QStringLiteral("pageRows"), rows);
        const int read = ds->OpenMore();
        changes.added.reserve(read);
        for (int r = before; r < before + read; ++r) {
            const int key = ds->Value(r, m_keyField).toInt();
            m_rowOfKey.insert(key, r);
            m_maxKey = std::max(m_maxKey, key);
            changes.added.append(r);
        }
        m_readTo = m_maxKey;
        m_rowsRead = read;
        m_complete = read < rows;
        return changes;
    }
    m_page->SetConnection(Connection());
    m_page->SetCommandText(pageSql());
    m_page->SetParam(QStringLiteral("after"), m_readTo);
    m_page->SetParam(QStringLiteral("pageRows"), rows);
    for (const auto &[name, value] : Filter().Params())
        m_page->SetParam(name, value);
    m_page->Open();
    const int read = m_page->RecordCount();
    if (read > 0 && m_page->FieldCount() != ds->FieldCount()) {
        m_page->Close();
        throw EDataError(EDataError::Category::Other, QStringLiteral("病员列表的字段已改变"));
    }
    for (int r = 0; r < read; ++r)
        m_readTo = takeRow(m_page->Row(r), changes);
    m_page->Close();
    m_rowsRead = read;
    m_complete = read < rows;
    return changes;
}

int TPatientInfos::OpenByID(int id)
{
    SetFilter(TSqlCondition(QStringLiteral("TPatientInfo.cID = :patient"), {{QStringLiteral("patient"), id}}));
    return Open();
}

void TPatientInfos::indexRows(bool stamps)
{
    const TClientDataSet *ds = DataSet();
    m_rowOfKey.clear();
    m_maxKey = 0;
    m_latest = QVariant();
    m_keysAtLatest.clear();
    m_rowsRead = ds->Active() ? ds->RecordCount() : 0;
    m_lastMark = QVariant();
    m_complete = true;
    m_readTo = 0;
    m_expectedRows = -1;
    m_keyField = ds->FieldIndex(QStringLiteral("cID"));
    m_stampField = ds->FieldIndex(QStringLiteral("cOperatorDatetime"));
    if (!ds->Active() || m_keyField < 0)
        return;
    m_rowOfKey.reserve(ds->RecordCount());
    for (int r = 0; r < ds->RecordCount(); ++r) {
        const int key = ds->Value(r, m_keyField).toInt();
        m_rowOfKey.insert(key, r);
        m_maxKey = std::max(m_maxKey, key);
        if (stamps && m_stampField >= 0)
            noteStamp(ds->Value(r, m_stampField), key);
    }
}

void TPatientInfos::noteStamp(const QVariant &stamp, int key)
{
    if (stampIsNull(stamp))
        return;
    const int c = stampIsNull(m_latest) ? 1 : compareStamps(stamp, m_latest);
    if (c > 0) {
        m_latest = stamp;
        m_keysAtLatest = {key};
    } else if (c == 0) {
        m_keysAtLatest.append(key);
    }
}

QVariant TPatientInfos::changeMark()
{
    // SQLite counts the commits of other connections to the main file (data_version) and the
    // rows this connection changed (total_changes); PostgreSQL has no such cheap mark.
    if (!Connection() || Connection()->Dialect().isPostgres())
        return QVariant();
    m_mark->SetConnection(Connection());
    try {
        m_mark->SetCommandText(QStringLiteral("SELECT (SELECT data_version FROM pragma_data_version) || ':' || total_changes()"));
        m_mark->Open();
        const QVariant mark = m_mark->Value(0, 0).toString();
        m_mark->Close();
        return mark;
    } catch (const std::exception &) {
        return QVariant();
    }
}

TPatientListChanges TPatientInfos::refreshKey(int key)
{
    TPatientListChanges changes;
    m_rowsRead = 0;
    if (key < 0)
        return changes;
    TClientDataSet *ds = DataSet();
    m_keys->SetCommandText(uTPatientInfo::SelectSql() + QStringLiteral(" AND TPatientInfo.cID = :key")
                           + (Filter().IsEmpty() ? QString() : QStringLiteral(" AND (") + Filter().Text() + QLatin1Char(')')));
    m_keys->SetParam(QStringLiteral("key"), key);
    for (const auto &[name, value] : Filter().Params())
        m_keys->SetParam(name, value);
    m_keys->Open();
    const QVariantList values = m_keys->RecordCount() == 1 ? m_keys->Row(0) : QVariantList();
    m_keys->Close();
    m_rowsRead = values.isEmpty() ? 0 : 1;
    const int row = m_rowOfKey.value(key, -1);
    if (values.isEmpty()) {
        if (row >= 0) {
            const int cursorKey = ds->RecNo() < ds->RecordCount() ? ds->Value(ds->RecNo(), m_keyField).toInt() : -1;
            removeRow(row);
            changes.removed.append(row);
            ds->SetRecNo(m_rowOfKey.value(cursorKey, 0));
        }
        return changes;
    }
    if (values.size() != ds->FieldCount())
        throw EDataError(EDataError::Category::Other, QStringLiteral("病员列表的字段已改变"));
    takeRow(values, changes);
    if (m_stampField >= 0)
        noteStamp(values.at(m_stampField), key);
    return changes;
}

int TPatientInfos::takeRow(const QVariantList &values, TPatientListChanges &changes)
{
    TClientDataSet *ds = DataSet();
    const int key = values.at(m_keyField).toInt();
    const int row = m_rowOfKey.value(key, -1);
    if (row < 0) {
        ds->SetRow(ds->RecordCount(), values);
        m_rowOfKey.insert(key, ds->RecordCount() - 1);
        changes.added.append(ds->RecordCount() - 1);
    } else if (ds->Row(row) != values) {
        ds->SetRow(row, values);
        changes.changed.append(row);
    }
    m_maxKey = std::max(m_maxKey, key);
    return key;
}

void TPatientInfos::removeRow(int row)
{
    TClientDataSet *ds = DataSet();
    m_rowOfKey.remove(ds->Value(row, m_keyField).toInt());
    ds->RemoveRow(row);
    for (auto it = m_rowOfKey.begin(); it != m_rowOfKey.end(); ++it) {
        if (it.value() > row)
            --it.value();
    }
}

TPatientListChanges TPatientInfos::Refresh(int key)
{
    return refresh(key, false);
}

TPatientListChanges TPatientInfos::RefreshAfterSave(int key)
{
    return refresh(key, true);
}

TPatientListChanges TPatientInfos::refresh(int key, bool ownSave)
{
    TPatientListChanges changes;
    TClientDataSet *ds = DataSet();
    if (!ds->Active() || m_keyField < 0) {
        if (Open() < 0)
            throw EDataError(EDataError::Category::Other, QStringLiteral("病员列表打开失败"));
        changes.reloaded = true;
        return changes;
    }
    if (!m_complete) {
        ReadRest();
        changes = refresh(key, ownSave);
        changes.reloaded = true; // rows were appended before the refresh's own changes
        return changes;
    }
    for (TClientDataSet *q : {m_changes.get(), m_count.get(), m_keys.get(), m_mark.get()})
        q->SetConnection(Connection());
    // Nothing written since the last read, by this connection or any other: only the patient
    // of the key is read again (it may have been written by this connection's other forms before
    // the mark was taken, which the mark then already counts).
    const QVariant mark = changeMark();
    // The mark is "<commits of other connections>:<rows this connection changed>".
    const auto others = [](const QVariant &m) { return m.toString().section(QLatin1Char(':'), 0, 0); };
    if (!mark.isNull() && !m_lastMark.isNull()
        && (mark == m_lastMark || (ownSave && others(mark) == others(m_lastMark)))) {
        const TPatientListChanges changes = refreshKey(key);
        m_lastMark = mark;
        return changes;
    }
    const TSqlCondition &filter = Filter();
    const QString filterText = filter.IsEmpty() ? QString() : QStringLiteral(" AND (") + filter.Text() + QLatin1Char(')');
    auto bindFilter = [&](TClientDataSet *q) {
        for (const auto &[name, value] : filter.Params())
            q->SetParam(name, value);
    };

    // The rows written since the last read. The operate time is kept to the second, so the
    // patients held at the latest time are named, not read again, until a later time is seen.
    QString written;
    const bool fewAtLatest = m_keysAtLatest.size() <= kKeysAtLatest;
    if (stampIsNull(m_latest)) {
        written = QStringLiteral("TPatientInfo.cOperatorDatetime IS NOT NULL");
    } else if (fewAtLatest) {
        QStringList names;
        for (int i = 0; i < kKeysAtLatest; ++i)
            names << QStringLiteral(":same%1").arg(i);
        written = QStringLiteral("TPatientInfo.cOperatorDatetime > :after OR (TPatientInfo.cOperatorDatetime = :latest "
                                 "AND TPatientInfo.cID NOT IN (%1))")
                      .arg(names.join(QStringLiteral(", ")));
    } else {
        written = QStringLiteral("TPatientInfo.cOperatorDatetime >= :latest");
    }
    m_changes->SetCommandText(uTPatientInfo::SelectSql()
                              + QStringLiteral(" AND (TPatientInfo.cID > :maxKey OR TPatientInfo.cID = :key OR %1)").arg(written)
                              + filterText);
    m_changes->SetParam(QStringLiteral("maxKey"), m_maxKey);
    m_changes->SetParam(QStringLiteral("key"), key);
    if (!stampIsNull(m_latest)) {
        m_changes->SetParam(QStringLiteral("latest"), m_latest);
        if (fewAtLatest) {
            m_changes->SetParam(QStringLiteral("after"), m_latest);
            for (int i = 0; i < kKeysAtLatest; ++i)
                m_changes->SetParam(QStringLiteral("same%1").arg(i), m_keysAtLatest.value(i, -1));
        }
    }
    bindFilter(m_changes.get());
    m_changes->Open();
    QList<QVariantList> read;
    read.reserve(m_changes->RecordCount());
    for (int r = 0; r < m_changes->RecordCount(); ++r)
        read.append(m_changes->Row(r));
    m_changes->Close();
    if (!read.isEmpty() && read.first().size() != ds->FieldCount())
        throw EDataError(EDataError::Category::Other, QStringLiteral("病员列表的字段已改变"));

    QSet<int> readKeys;
    int newRows = 0;
    for (const QVariantList &values : std::as_const(read)) {
        const int k = values.at(m_keyField).toInt();
        readKeys.insert(k);
        if (!m_rowOfKey.contains(k))
            ++newRows;
    }
    // The patient asked for and not read is gone (or no longer passes the filter).
    QSet<int> gone;
    if (key >= 0 && !readKeys.contains(key) && m_rowOfKey.contains(key))
        gone.insert(key);

    // Patients deleted elsewhere, or added under a key below the highest held (a transaction
    // that took its key earlier but committed later), show in the count of rows.
    // Unfiltered, the number kept by the table's triggers answers at once; a filter needs the count.
    m_count->SetCommandText(filterText.isEmpty() ? QStringLiteral("SELECT cCount FROM TPatientInfoTally WHERE cID = 1")
                                                 : QStringLiteral("SELECT COUNT(*) FROM TPatientInfo WHERE 1 = 1") + filterText);
    bindFilter(m_count.get());
    m_count->Open();
    const int count = m_count->Value(0, 0).toInt();
    m_count->Close();
    if (count != ds->RecordCount() + newRows - int(gone.size())) {
        m_keys->SetCommandText(QStringLiteral("SELECT TPatientInfo.cID FROM TPatientInfo WHERE 1 = 1") + filterText);
        bindFilter(m_keys.get());
        m_keys->Open();
        QSet<int> stored;
        stored.reserve(m_keys->RecordCount());
        for (int r = 0; r < m_keys->RecordCount(); ++r)
            stored.insert(m_keys->Value(r, 0).toInt());
        m_keys->Close();
        for (auto it = m_rowOfKey.cbegin(); it != m_rowOfKey.cend(); ++it) {
            if (!stored.contains(it.key()))
                gone.insert(it.key());
        }
        for (const int k : std::as_const(stored)) {
            if (m_rowOfKey.contains(k) || readKeys.contains(k))
                continue;
            m_keys->SetCommandText(uTPatientInfo::SelectSql() + QStringLiteral(" AND TPatientInfo.cID = :key"));
            m_keys->SetParam(QStringLiteral("key"), k);
            m_keys->Open();
            if (m_keys->RecordCount() == 1)
                read.append(m_keys->Row(0));
            m_keys->Close();
        }
    }
    m_rowsRead = int(read.size());
    m_lastMark = mark;

    const int cursor = ds->RecNo();
    const int cursorKey = cursor < ds->RecordCount() ? ds->Value(cursor, m_keyField).toInt() : -1;
    QList<int> goneRows;
    for (const int k : std::as_const(gone))
        goneRows.append(m_rowOfKey.value(k));
    std::sort(goneRows.begin(), goneRows.end(), std::greater<int>());
    for (const int row : std::as_const(goneRows)) {
        removeRow(row);
        changes.removed.append(row);
    }
    for (const QVariantList &values : std::as_const(read)) {
        const int k = takeRow(values, changes);
        if (m_stampField >= 0)
            noteStamp(values.at(m_stampField), k);
    }
    ds->SetRecNo(m_rowOfKey.value(cursorKey, cursor < ds->RecordCount() ? cursor : 0));
    return changes;
}

TPatientListFilter::Fields TPatientListFilter::fieldsOf(const TClientDataSet *list)
{
    return {list->FieldIndex(QStringLiteral("cPatientCode")), list->FieldIndex(QStringLiteral("cName")),
            list->FieldIndex(QStringLiteral("cPinyin")), list->FieldIndex(QStringLiteral("cInUse"))};
}

TPatientListFilter::Row TPatientListFilter::rowOf(const TClientDataSet *list, const Fields &f, int r)
{
    return {list->Value(r, f.code).toString().trimmed().toUpper(),
            NameAndInitials(list->Value(r, f.name).toString(), f.pinyin >= 0 ? list->Value(r, f.pinyin).toString() : QString()),
            list->Value(r, f.inUse).toInt() != 0};
}

QString TPatientListFilter::NameAndInitials(const QString &name, const QString &storedInitials)
{
    const QString upperName = name.trimmed().toUpper();
    if (!storedInitials.isEmpty() || upperName.isEmpty())
        return upperName + storedInitials;
    return upperName + uTPatientInfo::PinyinInitials(upperName); // a row written by another program
}

void TPatientListFilter::Load(const TClientDataSet *list)
{
    m_rows.clear();
    const Fields f = fieldsOf(list);
    if (f.code < 0 || f.name < 0 || f.inUse < 0)
        return;
    m_rows.reserve(list->RecordCount());
    for (int r = 0; r < list->RecordCount(); ++r)
        m_rows.append(rowOf(list, f, r));
}

void TPatientListFilter::Apply(const TClientDataSet *list, const TPatientListChanges &changes)
{
    const Fields f = fieldsOf(list);
    if (changes.reloaded || f.code < 0 || f.name < 0 || f.inUse < 0) {
        Load(list);
        return;
    }
    for (const int r : changes.removed)
        m_rows.removeAt(r);
    for (const int r : changes.changed)
        m_rows[r] = rowOf(list, f, r);
    for (const int r : changes.added) {
        if (r == m_rows.size())
            m_rows.append(rowOf(list, f, r));
    }
    if (m_rows.size() != list->RecordCount())
        Load(list); // out of step with the list: prepared anew
}

QList<int> TPatientListFilter::Match(const QString &key, bool showFrozen) const
{
    const QString k = key.trimmed().toUpper();
    QList<int> rows;
    for (int r = 0; r < m_rows.size(); ++r) {
        const Row &row = m_rows.at(r);
        if (row.frozen && !showFrozen)
            continue;
        if (k.isEmpty() || keyMatches(k, row.code, row.nameAndInitials))
            rows.append(r);
    }
    return rows;
}

bool TPatientListFilter::RowMatches(int row, const QString &key, bool showFrozen) const
{
    if (row < 0 || row >= m_rows.size())
        return false;
    const Row &r = m_rows.at(row);
    if (r.frozen && !showFrozen)
        return false;
    const QString k = key.trimmed().toUpper();
    return k.isEmpty() || keyMatches(k, r.code, r.nameAndInitials);
}

bool TPatientListFilter::Accepts(const QString &key, bool showFrozen, const QString &code,
                                 const QString &nameAndInitials, int inUse)
{
    if (inUse != 0 && !showFrozen)
        return false;
    const QString k = key.trimmed().toUpper();
    return k.isEmpty() || keyMatches(k, code.trimmed().toUpper(), nameAndInitials);
}
