/*
 * Implements the shared behaviour of the food composition records and lists: loading by food code,
 * reading numbers from a dataset by column name, writing rows with an audit line, and building
 * import layouts. Each record looks up, by name in its table description, the column indexes of
 * the code, the name and the remark; the load, delete and audit steps use those indexes.
 */
#include "uTCompositionRecord.h"

TCompositionRecord::TCompositionRecord(const TTdbTableDef &def, const QString &auditTitle)
    : TTdbRecord(def), m_auditTitle(auditTitle), m_code(def.IndexOf(QStringLiteral("cFoodCode"))),
      m_name(def.IndexOf(QStringLiteral("cFD_name"))), m_remark(def.IndexOf(QStringLiteral("cRemark")))
{
}

void TCompositionRecord::Load()
{
    // Ordering by cID means that, when a code was imported more than once, the row with the lowest
    // cID is the one read.
    LoadWhere(QStringLiteral("cFoodCode = :code ORDER BY cID"), {{QStringLiteral(":code"), AsText(m_code)}});
    if (!Stored())
        StoreValue(m_code, QString());
}

void TCompositionRecord::readNumbers(TClientDataSet *dataSet, const std::function<QString(const QString &)> &fieldOf)
{
    if (dataSet->Eof()) {
        SetID(-1);
        return;
    }
    // The first Float column is skipped. In the amino-acid table that column is cWater, so reading
    // starts at cProtein.
    bool first = true;
    for (int i = 0; i < Def().ColumnCount(); ++i) {
        if (Def().Kind(i) != TTdbKind::Float)
            continue;
        if (!first)
            StoreValue(i, dataSet->FieldByName(fieldOf(Def().ColumnName(i))).AsFloat());
        first = false;
    }
    // Values read from the dataset do not count as edits, so a later Update writes nothing unless
    // something else changes.
    SetModified(false);
}

void TCompositionRecord::LoadFromDataSet(TClientDataSet *dataSet)
{
    readNumbers(dataSet, [](const QString &column) { return column; });
}

void TCompositionRecord::Insert()
{
    InsertRow();
    WriteLog(auditLine(QStringLiteral("新增"), true));
}

void TCompositionRecord::Update()
{
    if (!Modified())
        return;
    WriteRow();
    WriteLog(auditLine(QStringLiteral("修改"), true));
}

void TCompositionRecord::Delete()
{
    // A record that was never loaded first finds its row by code. Load empties the code when no
    // row exists, so the code is put back, and so is the name if Load left it empty, for use in
    // the audit line.
    if (ID() <= 0) {
        const QString code = AsText(m_code);
        const QString name = AsText(m_name);
        Load();
        StoreValue(m_code, code);
        if (AsText(m_name).isEmpty())
            StoreValue(m_name, name);
    }
    if (ID() > 0)
        DeleteRow();
    // The audit line is written even when no row matched and nothing was deleted.
    WriteLog(auditLine(QStringLiteral("删除"), false));
}

int TCompositionRecord::DeleteByCode()
{
    const QString code = AsText(m_code);
    Load(); // the name, for the audit line
    // Restores the code that Load may have emptied, for the audit line; the DELETE itself uses the
    // saved copy.
    StoreValue(m_code, code);
    const int deleted = ExecSql(QStringLiteral("DELETE FROM %1 WHERE cFoodCode = :code").arg(Def().Table()),
                                {{QStringLiteral("code"), code}});
    // ID -1 marks the record as no longer pointing at any row.
    SetID(-1);
    WriteLog(auditLine(QStringLiteral("删除"), false));
    return deleted;
}

QString TCompositionRecord::auditLine(const QString &action, bool withRemark) const
{
    QString line = m_auditTitle + action + QStringLiteral(" FoodCode(%1), FD_name(%2)").arg(AsText(m_code), AsText(m_name));
    if (withRemark)
        line += QStringLiteral(", Remark(%1)").arg(AsText(m_remark));
    return line;
}

TImportLayout CompositionLayout(const TTdbTableDef &def, const QString &configFile, const QString &sheetDefault,
                                const QStringList &zeroUnlessNumeric)
{
    TImportLayout layout;
    layout.configFile = configFile;
    layout.sheetKey = QStringLiteral("SHEETNAME");
    layout.sheetDefault = sheetDefault;
    layout.table = def.Table();
    // Only Text and Float columns are taken, so cID, an Identity column, is never imported.
    for (const TTdbColumn &c : def.Columns()) {
        if (c.kind == TTdbKind::Text)
            layout.columns << TImportColumn{c.name, TImportColumn::Kind::Text};
        else if (c.kind == TTdbKind::Float)
            layout.columns << TImportColumn{c.name, TImportColumn::Kind::Float,
                                            zeroUnlessNumeric.contains(c.name) ? TImportColumn::Rule::ZeroUnlessNumeric
                                                                               : TImportColumn::Rule::Plain};
    }
    return layout;
}

int TCompositionList::GetRecordCount()
{
    return CountWithFilter(QStringLiteral("SELECT Count(cID) AS cRecordCount FROM %1 WHERE 1=1").arg(TableName()));
}

int TCompositionList::Open()
{
    return OpenWithFilter(QStringLiteral("SELECT * FROM %1 WHERE 1=1").arg(TableName()), QStringLiteral("cID"));
}

int ImportCompositionTable(TClientDataSet *dataSet, const TImportLayout &layout, const QString &fileName,
                           const TImportProgress &progress)
{
    return TExcelImport::ImportRows(dataSet, QStringLiteral("DELETE FROM ") + layout.table, layout, fileName, progress);
}
