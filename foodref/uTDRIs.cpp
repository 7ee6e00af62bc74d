/*
 * Reads and writes the DRIs standards. A record turns a listed type text back into its number and
 * refuses to delete standard rows or rows already assigned. A list shows the type as text. A
 * manager looks up a person's row, opens rows by type and age, and re-imports one sex's rows from
 * a workbook. Rows that menu assessments point to through TMenuAssessment.cDRIsID are guarded:
 * TDRIs::Delete refuses them, and the import rewrites them in place so their IDs survive. Look-ups
 * share the manager's list, setting its filter and order for one query and resetting the order
 * afterwards.
 */
#include "uTDRIs.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSqlDatabase>

Q_DECLARE_LOGGING_CATEGORY(lcImport)

namespace {

//! The rows of one kind.
TSqlCondition typeCondition(int type)
{
    return TSqlCondition(QStringLiteral("cType = :type"), {{QStringLiteral("type"), type}});
}

//! The rows of one kind whose band starts at or below the age.
TSqlCondition typeAgeCondition(int type, int age)
{
    return TSqlCondition(QStringLiteral("cType = :type AND cAge_min <= :age"),
                         {{QStringLiteral("type"), type}, {QStringLiteral("age"), age}});
}

//! Whether the database holds a table (names compared without regard to case).
bool tableExists(TClientConnection *connection, const QString &table)
{
    // A name matches when it equals the table's name without regard to case, or when it ends with
    // a dot and the table's name in lower case, as in "s.tpatientinfo" for TPatientInfo.
    const QStringList tables = connection->Database().tables();
    return std::any_of(tables.begin(), tables.end(), [&](const QString &t) {
        return t.compare(table, Qt::CaseInsensitive) == 0 || t.endsWith(QLatin1Char('.') + table.toLower());
    });
}

//! The patient's name for a message, when the patients' table is there.
QString patientName(TClientConnection *connection, int patientId)
{
    // Without the patients' table the name is empty, and the caller falls back to the message
    // without a name.
    if (!tableExists(connection, QStringLiteral("TPatientInfo")))
        return QString();
    TClientDataSet ds(connection);
    ds.SetCommandText(QStringLiteral("SELECT cName FROM TPatientInfo WHERE cID = :id"));
    ds.SetParam(QStringLiteral("id"), patientId);
    ds.Open();
    // The name is also empty when no patient has that ID.
    return ds.Eof() ? QString() : ds.FieldByName(QStringLiteral("cName")).AsString().trimmed();
}

[[noreturn]] void refuse(const QString &text)
{
    // Every refusal raises an EDataError of the in-use category that carries the given text.
    throw EDataError(EDataError::Category::InUse, text);
}

} // namespace

// ---------------------------------------------------------------- TDRIs

const TTdbTableDef &uTDRIs::Table()
{
    static const TTdbTableDef def(QStringLiteral("TDRIs"), {KVS_TDB_DRIS(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

TDRIs::TDRIs() : TTdbRecord(uTDRIs::Table())
{
    SetTableName(Def().Table());
}

QString TDRIs::TypeText(int type)
{
    switch (type) {
    case dtMale:
        return QStringLiteral("男");
    case dtFemale:
        return QStringLiteral("女");
    case dtCustom:
        return QStringLiteral("自定义");
    case dtGroup:
        return QStringLiteral("团体");
    default:
        return QString();
    }
}

void TDRIs::RowRead(const TTdbRowValues &row)
{
    // The list shows the kind as its text.
    const QVariant value = row.Value(QStringLiteral("cType"));
    // Values from the list's CASE text (see OpenRows) are not numbers, so the text is compared
    // with TypeText for each kind; a text that matches none of them becomes -1. A numeric value is
    // kept as it is.
    bool ok = false;
    const int n = value.toInt(&ok);
    int type = ok ? n : -1;
    if (!ok) {
        for (int t = dtMale; t <= dtGroup; ++t)
            if (TField::StringOf(value).trimmed() == TypeText(t))
                type = t;
    }
    StoreValue(int(Col::cType), type);
}

void TDRIs::Insert()
{
    InsertRow();
    WriteLog(QStringLiteral("DRIs标准新增 ID(%1), Type(%2), PL(%3), PAL(%4)").arg(ID()).arg(cType()).arg(cPL(), cPAL()));
}

void TDRIs::Update()
{
    if (!Modified())
        return;
    WriteRow();
    WriteLog(QStringLiteral("DRIs标准修改 ID(%1), Type(%2), PL(%3), PAL(%4)").arg(ID()).arg(cType()).arg(cPL(), cPAL()));
}

void TDRIs::Delete()
{
    TTransactionGuard guard(Connection());
    // Load re-reads the stored row, so the ID and type checked here are the stored ones, not
    // values edited in memory.
    Load();
    if (ID() < 0)
        return;
    if (cType() != dtCustom)
        refuse(QStringLiteral("当前DRIs标准项目是标准项目，不能删除！\n只有自定义项目才能被删除。"));
    // ORDER BY cID means the message names the patient of the earliest assessment that uses this
    // standard.
    OpenSql(QStringLiteral("SELECT cPatientID FROM TMenuAssessment WHERE cDRIsID = :id ORDER BY cID"), {{QStringLiteral("id"), ID()}});
    if (!DataSet()->Eof()) {
        const int patient = DataSet()->FieldByName(QStringLiteral("cPatientID")).AsInteger();
        // The dataset is closed before patientName runs its own query and before refuse throws.
        DataSet()->Close();
        const QString name = patientName(Connection(), patient);
        refuse(name.isEmpty() ? QStringLiteral("DRIs标准已经分配给病员使用，不能删除！")
                              : QStringLiteral("DRIs标准已经分配给病员“%1”使用，不能删除！").arg(name));
    }
    DataSet()->Close();
    DeleteRow();
    guard.Commit();
    // The audit line is written only after the commit, using the ID and type that Load read.
    WriteLog(QStringLiteral("DRIs标准删除 ID(%1), Type(%2)").arg(ID()).arg(cType()));
}

// ---------------------------------------------------------------- TDRIss

TDRIss::TDRIss() : TCompositionList(QStringLiteral("TDRIs")) {}

int TDRIss::Open()
{
    // Any error becomes -1, the same code that TCompositionList::Open answers on failure.
    try {
        OpenRows();
        return 0;
    } catch (const std::exception &) {
        return -1;
    }
}

void TDRIss::OpenRows()
{
    QStringList columns;
    // cType is left out of this list and selected as text through the CASE, with cID named first;
    // RowRead turns that text back into the number.
    for (const TTdbColumn &c : uTDRIs::Table().Columns())
        if (c.kind != TTdbKind::Identity && c.name != QLatin1String("cType"))
            columns << c.name;
    OpenFiltered(QStringLiteral("SELECT cID, CASE cType WHEN 1 THEN '男' WHEN 2 THEN '女' WHEN 3 THEN '自定义' "
                                "WHEN 4 THEN '团体' END AS cType, %1 FROM TDRIs WHERE 1=1")
                     .arg(columns.join(QStringLiteral(", "))),
                 QStringLiteral("cID"));
}

// ---------------------------------------------------------------- TDRIsManager

TDRIsManager::TDRIsManager() : m_list(std::make_unique<TDRIss>())
{
    SetTableName(QStringLiteral("TDRIs"));
}

void TDRIsManager::Connect()
{
    TvxBaseObject::Connect();
    m_list->SetConnection(Connection());
    m_list->Connect();
}

std::unique_ptr<TDRIs> TDRIsManager::NewDRIs() const
{
    auto record = NewConnectedObject<TDRIs>(Connection());
    record->Clear();
    return record;
}

void TDRIsManager::DeleteWhere(const TSqlCondition &condition)
{
    // An empty condition would delete every standard: refused.
    if (condition.IsEmpty())
        throw EDataError(EDataError::Category::Other, QStringLiteral("删除DRIs标准时没有给出条件。"));
    ExecSql(QStringLiteral("DELETE FROM TDRIs WHERE ") + condition.Text(), condition.Params());
}

std::unique_ptr<TDRIs> TDRIsManager::findFirst(const TSqlCondition &condition, const QString &order)
{
    // The order holds for this look-up only; the list's own order comes back whatever happens.
    m_list->SetFilter(condition);
    m_list->SetOrder(order);
    try {
        m_list->OpenRows();
    } catch (...) {
        m_list->SetOrder(QString());
        throw;
    }
    m_list->SetOrder(QString());
    // The record reads the first row of the ordered result, and the dataset is closed afterwards.
    auto record = NewDRIs();
    record->LoadFromDataSet(m_list->DataSet());
    m_list->DataSet()->Close();
    return record;
}

std::unique_ptr<TDRIs> TDRIsManager::FindFirst(const TSqlCondition &condition)
{
    try {
        // Orders by lowest age band, then lowest cID. Any error is answered as nullptr, whereas
        // FindByTypeAgePAL lets errors raise.
        return findFirst(condition, QStringLiteral("cAge_min, cID"));
    } catch (const std::exception &) {
        return nullptr;
    }
}

std::unique_ptr<TDRIs> TDRIsManager::GetByType(int type)
{
    // The first row of a kind in that same order, that is, the row of its youngest band.
    return FindFirst(typeCondition(type));
}

std::unique_ptr<TDRIs> TDRIsManager::FindByTypeAgePAL(int type, int age, const QString &pal)
{
    TSqlCondition condition = typeAgeCondition(type, age);
    // The band is the largest cAge_min at or below the age for the type, whatever the stage. With
    // bands starting at 0, 18 and 50, age 30 picks 18, and the row must then also have cAge_min 18
    // and an empty cPL.
    QString band = QStringLiteral("b.cType = :btype AND b.cAge_min <= :bage");
    // The subquery gets its own parameter names (btype, bage, bpal) beside type, age and pal,
    // because both conditions are joined into one statement.
    TSqlParamList bandParams{{QStringLiteral("btype"), type}, {QStringLiteral("bage"), age}};
    // When a PAL is given, both the row and the band are limited to that PAL.
    if (!pal.isEmpty()) {
        condition.And(TSqlCondition(QStringLiteral("cPAL = :pal"), {{QStringLiteral("pal"), pal}}));
        band += QStringLiteral(" AND b.cPAL = :bpal");
        bandParams.append({QStringLiteral("bpal"), pal});
    }
    // A person's row is the one of the band the age falls in that carries no pregnancy or
    // lactation stage. A band holding only staged rows is no match: a younger band's row would
    // be the wrong standard, and a staged one the wrong person.
    condition.And(TSqlCondition(QStringLiteral("TRIM(COALESCE(cPL, '')) = '' AND cAge_min = (SELECT MAX(b.cAge_min) FROM TDRIs b WHERE %1)")
                                    .arg(band),
                                bandParams));
    // A failed query raises: a caller must not take it for "no standard for this person".
    return findFirst(condition, QStringLiteral("cAge_min DESC, cID"));
}

int TDRIsManager::OpenByTypeAge(int type, int age)
{
    // Unlike findFirst, a failed Open is answered as -1 rather than raised. The order is reset
    // either way, while the filter stays set on the list.
    m_list->SetFilter(typeAgeCondition(type, age));
    m_list->SetOrder(QStringLiteral("cAge_min DESC, cID"));
    const int rc = m_list->Open();
    m_list->SetOrder(QString());
    return rc;
}

TImportLayout TDRIsManager::ImportLayout(bool male)
{
    using K = TImportColumn::Kind;
    using R = TImportColumn::Rule;
    TImportLayout layout;
    layout.configFile = QStringLiteral("ExcelDRIsConfig.cfg");
    layout.sheetKey = male ? QStringLiteral("SHEETNAME_M") : QStringLiteral("SHEETNAME_F");
    layout.sheetDefault = male ? QStringLiteral("male$") : QStringLiteral("Female$");
    layout.keyColDefault = QStringLiteral("4");
    layout.table = QStringLiteral("TDRIs");
    for (const TTdbColumn &c : uTDRIs::Table().Columns()) {
        // cID is generated by the table, not imported.
        if (c.kind == TTdbKind::Identity)
            continue;
        // Text, Integer and Float columns map to the matching import kinds; any other kind imports
        // as Float.
        TImportColumn col{c.name, c.kind == TTdbKind::Text ? K::Text : c.kind == TTdbKind::Integer ? K::Integer : K::Float};
        if (c.name == QLatin1String("cType")) {
            col.rule = R::Fixed;
            // Every imported row gets the sheet's sex as its type, whatever the workbook holds.
            col.fixed = male ? int(dtMale) : int(dtFemale);
        } else if (c.name == QLatin1String("cPL") && male) {
            col.rule = R::Fixed;
            col.fixed = QStringLiteral(""); // an empty text, not NULL
        } else if (c.kind == TTdbKind::Integer || c.name == QLatin1String("cPCp") || c.name == QLatin1String("cPCf")
                   || c.name == QLatin1String("cPCc")) {
            // Age bands ("18~") and energy shares ("30%") carry a mark after the number.
            col.rule = R::CutTrailingMark;
        }
        layout.columns << col;
    }
    return layout;
}

int TDRIsManager::ImportFromExcel(const QString &fileName, bool male, const TImportProgress &progress)
{
    const TImportLayout layout = ImportLayout(male);
    const auto prepared = TExcelImport::Prepare(layout, fileName, progress);
    // Without prepared rows the import stops with 0, before the transaction starts and before any
    // row is touched.
    if (!prepared)
        return 0;
    const QList<QVariantList> &rows = *prepared;
    const int type = male ? dtMale : dtFemale;
    const int total = int(rows.size());
    // Positions of the columns that name a population group.
    const auto indexOf = [&](const char *name) {
        for (int i = 0; i < layout.columns.size(); ++i)
            if (layout.columns[i].column == QLatin1String(name))
                return i;
        return -1;
    };
    const int iMin = indexOf("cAge_min"), iMax = indexOf("cAge_max"), iPL = indexOf("cPL"), iPAL = indexOf("cPAL");
    // Groups are compared by their age bounds as integers and by stage and PAL as trimmed text.
    // For example, min 18, max 49, an empty stage and PAL "A" give "18|49||A".
    const auto groupKey = [&](const QVariant &min, const QVariant &max, const QVariant &pl, const QVariant &pal) {
        return QStringLiteral("%1|%2|%3|%4").arg(min.toInt()).arg(max.toInt()).arg(pl.toString().trimmed(), pal.toString().trimmed());
    };

    // Everything from here to the commit runs in one transaction, and the refusal below raises
    // before any row is deleted.
    TTransactionGuard guard(Connection());
    TClientDataSet *ds = DataSet();

    // Rows of this sex that menu assessments point to keep their ID: each takes the workbook row
    // of its own group, which is then written by an update instead of an insert.
    QHash<int, int> keepRow; // TDRIs.cID -> index of the workbook row
    {
        OpenSql(QStringLiteral("SELECT cID, cAge_min, cAge_max, cPL, cPAL FROM TDRIs WHERE cType = :type AND EXISTS "
                               "(SELECT 1 FROM TMenuAssessment a WHERE a.cDRIsID = TDRIs.cID) ORDER BY cID"),
                {{QStringLiteral("type"), type}});
        QHash<QString, QList<int>> byGroup;
        // Workbook rows are listed per group in sheet order, so rows of a repeated group are
        // handed out in that order.
        for (int r = 0; r < total; ++r)
            byGroup[groupKey(rows[r][iMin], rows[r][iMax], rows[r][iPL], rows[r][iPAL])] << r;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QString key = groupKey(ds->FieldByName(QStringLiteral("cAge_min")).Value(),
                                         ds->FieldByName(QStringLiteral("cAge_max")).Value(),
                                         ds->FieldByName(QStringLiteral("cPL")).Value(),
                                         ds->FieldByName(QStringLiteral("cPAL")).Value());
            // operator[] leaves an empty list for a group the workbook lacks, which leads to the
            // refusal. A second kept row of a group whose rows are all taken is refused the same
            // way.
            QList<int> &candidates = byGroup[key];
            if (candidates.isEmpty()) {
                const QString group = QStringLiteral("%1～%2岁 %3 %4")
                                          .arg(ds->FieldByName(QStringLiteral("cAge_min")).AsInteger())
                                          .arg(ds->FieldByName(QStringLiteral("cAge_max")).AsInteger())
                                          .arg(ds->FieldByName(QStringLiteral("cPL")).AsString().trimmed(),
                                               ds->FieldByName(QStringLiteral("cPAL")).AsString().trimmed())
                                          .simplified();
                ds->Close();
                refuse(QStringLiteral("DRIs标准（%1，%2）已经分配给病员使用，而Excel文件中没有这一组的数据，不能重新导入！")
                           .arg(TDRIs::TypeText(type), group));
            }
            // Each kept row takes a different workbook row, because takeFirst removes that row
            // from the group's list.
            keepRow.insert(ds->FieldByName(QStringLiteral("cID")).AsInteger(), candidates.takeFirst());
        }
        ds->Close();
    }

    // Rows of this sex that no assessment uses are deleted; the kept rows stay and are overwritten
    // next. Rows of the other sex are not touched.
    ExecSql(QStringLiteral("DELETE FROM TDRIs WHERE cType = :type AND NOT EXISTS "
                           "(SELECT 1 FROM TMenuAssessment a WHERE a.cDRIsID = TDRIs.cID)"),
            {{QStringLiteral("type"), type}});

    QStringList sets;
    // Parameters p0, p1 and so on follow the layout's column order, the same names the insert
    // statement is bound with below.
    for (int i = 0; i < layout.columns.size(); ++i)
        sets << layout.columns[i].column + QStringLiteral(" = :p%1").arg(i);
    const QString updateSql = QStringLiteral("UPDATE TDRIs SET %1 WHERE cID = :rowId").arg(sets.join(QStringLiteral(", ")));
    const QString insertSql = TExcelImport::InsertSql(layout);
    // Marks the workbook rows already written by an update, so that the insert loop skips them.
    QVector<bool> updated(total, false);
    for (auto it = keepRow.cbegin(); it != keepRow.cend(); ++it) {
        // Each update closes the dataset and sets the statement again before binding its
        // parameters and the kept row's cID.
        ds->Close();
        ds->SetCommandText(updateSql);
        for (int i = 0; i < layout.columns.size(); ++i)
            ds->SetParam(QStringLiteral("p%1").arg(i), rows[it.value()][i]);
        ds->SetParam(QStringLiteral("rowId"), it.key());
        ds->Execute();
        updated[it.value()] = true;
    }
    ds->Close();
    // The insert statement is set once and executed again with new parameters for each remaining
    // row.
    ds->SetCommandText(insertSql);
    for (int r = 0; r < total; ++r) {
        if (updated[r])
            continue;
        for (int i = 0; i < layout.columns.size(); ++i)
            ds->SetParam(QStringLiteral("p%1").arg(i), rows[r][i]);
        ds->Execute();
        // Progress is reported every 500 rows by index: r = 499 reports 500 of total and r = 999
        // reports 1000. An index skipped as already updated reports nothing.
        if (progress && r % 500 == 499)
            progress(r + 1, total);
    }
    // A failed commit raises rather than answering a count.
    if (!guard.Commit())
        throw EDataError(EDataError::Category::Other, QStringLiteral("导入的数据未能提交，原有数据未改动。"));
    if (progress)
        progress(total, total);
    qCInfo(lcImport) << "replaced the DRIs rows of type" << type << "with" << total << "rows," << keepRow.size() << "kept in place";
    // The count covers every workbook row, including those written by an update.
    return total;
}
