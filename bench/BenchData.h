#pragma once

// The made-up tables the benchmarks fill at hospital scale: the patient register and the food
// composition tables.

#include "uTDataService.h"
#include "uTPatientInfo.h"

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVariant>

//! Adds count made-up patients to the register, as written over the past years one save at a time.
inline void FillPatients(TClientConnection *connection, int count)
{
    const QString surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢");
    const QString given = QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华玉兰萍红建国志强文斌");
    QRandomGenerator rng(20240105);
    // A register written over the past years, one save at a time.
    const QDateTime first = QDateTime::currentDateTime().addSecs(-qint64(count) * 600);
    QList<QVariantList> rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i) {
        QString name = surnames.at(rng.bounded(surnames.size()));
        for (int k = 0, n = 1 + rng.bounded(2); k < n; ++k)
            name += given.at(rng.bounded(given.size()));
        const QDateTime at = first.addSecs(qint64(i) * 600);
        rows.append({QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')), name,
                     rng.bounded(2) ? QStringLiteral("男") : QStringLiteral("女"),
                     QStringLiteral("1101051960%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("ZY%1").arg(i),
                     QDate(1940, 1, 1).addDays(rng.bounded(25000)), rng.bounded(10) == 0 ? 1 : 0, at, at,
                     uTPatientInfo::PinyinInitials(name)});
    }
    TTransactionGuard transaction(connection);
    TClientDataSet ds(connection);
    ds.SetCommandText(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cGender, cIDCard, cCaseNo, cNation, cBirth, cInUse, "
                                     "cCreatorID, cCreatDatetime, cOperatorID, cOperatorDatetime, cPinyin) "
                                     "VALUES (:code, :name, :gender, :card, :caseNo, '汉族', :birth, :inUse, -1, :created, -1, :written, :pinyin)"));
    ds.ExecuteRows(rows);
    transaction.Commit();
    // A register in use on a server has its statistics (autovacuum gathers them); a table filled
    // a moment ago has none, and the planner then scans it whole for the written rows.
    if (!connection->Dialect().isPostgres())
        return;
    TClientDataSet analyze(connection);
    analyze.SetCommandText(QStringLiteral("ANALYZE TPatientInfo"));
    analyze.Execute();
}

//! Replaces the table's rows by count made-up foods: every number column filled.
inline void FillFoodTable(TClientConnection *connection, const QString &table, int count)
{
    TClientDataSet probe(connection);
    probe.SetCommandText(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table));
    probe.Open();
    QStringList columns;
    for (const QString &c : probe.FieldNames())
        if (c.compare(QLatin1String("cID"), Qt::CaseInsensitive) != 0)
            columns << c;
    QList<QVariantList> rows;
    rows.reserve(count);
    QRandomGenerator random(count);
    for (int i = 0; i < count; ++i) {
        QVariantList row;
        for (const QString &c : columns) {
            const QString lower = c.toLower();
            if (lower == QLatin1String("cfoodcode"))
                row << QStringLiteral("%1").arg(100000 + i);
            else if (lower == QLatin1String("cfd_name"))
                row << QStringLiteral("食物%1（生，可食部分）").arg(i);
            else if (lower == QLatin1String("cremark"))
                row << QString();
            else if (lower == QLatin1String("cprosource"))
                row << int(i % 2);
            else
                row << double(random.bounded(100000)) / 100.0;
        }
        rows << row;
    }
    connection->BeginTrans();
    TClientDataSet ds(connection);
    ds.SetCommandText(QStringLiteral("DELETE FROM %1").arg(table));
    ds.Execute();
    ds.InsertRows(table, columns, rows);
    connection->CommitTrans();
}

//! Adds count standard recipes of linesEach lines to the database, each line naming one of the
//! foods by its code with a name, a weight and a price, as the recipe editor writes them.
inline void FillRecipes(TClientConnection *connection, const QStringList &foodCodes, int count, int linesEach)
{
    QRandomGenerator rng(20240611);
    const QDateTime at = QDateTime::currentDateTime().addDays(-30);
    QList<QVariantList> recipes;
    recipes.reserve(count);
    for (int i = 1; i <= count; ++i)
        recipes.append({QStringLiteral("1A%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("食谱%1").arg(i), at, at});
    TTransactionGuard transaction(connection);
    TClientDataSet ds(connection);
    ds.InsertRows(QStringLiteral("TRecipe"), {QStringLiteral("cRCode"), QStringLiteral("cSpmc"), QStringLiteral("cCreatDatetime"),
                                              QStringLiteral("cOperatorDatetime")},
                  recipes);
    ds.SetCommandText(QStringLiteral("SELECT cRID FROM TRecipe ORDER BY cRID"));
    ds.Open();
    QList<int> keys;
    for (; !ds.Eof(); ds.Next())
        keys << ds.Field(0).AsInteger();
    ds.Close();
    QList<QVariantList> lines;
    lines.reserve(qsizetype(keys.size()) * linesEach);
    for (const int key : std::as_const(keys)) {
        for (int k = 0; k < linesEach; ++k) {
            const QString code = foodCodes.at(rng.bounded(int(foodCodes.size())));
            const double kg = double(10 + rng.bounded(200)) / 1000.0;
            const double price = double(rng.bounded(4000)) / 100.0;
            lines.append({key, code, QStringLiteral("配料") + code, kg, price, kg, kg * price, at, at});
        }
    }
    ds.InsertRows(QStringLiteral("TRecipeItems"),
                  {QStringLiteral("cRecipeID"), QStringLiteral("cYldm"), QStringLiteral("cYlmc"), QStringLiteral("cYlzl"),
                   QStringLiteral("cYldj"), QStringLiteral("cYljgqz"), QStringLiteral("cYlzj"), QStringLiteral("cCreatDatetime"),
                   QStringLiteral("cOperatorDatetime")},
                  lines);
    transaction.Commit();
    if (!connection->Dialect().isPostgres())
        return;
    ds.SetCommandText(QStringLiteral("ANALYZE TRecipeItems"));
    ds.Execute();
    ds.SetCommandText(QStringLiteral("ANALYZE TRecipe"));
    ds.Execute();
}
