// Cost of the data-object layer over plain Qt SQL on the embedded database: 10,000 single-row
// inserts inside one transaction and 10,000 loads by key, each beside the same statements run
// through QSqlQuery directly. Prints the rates and the ratios.
#include "TestSupport.h"
#include "uTvxBaseObject.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTextStream>

namespace {

class TBenchItem : public TvxDataObject
{
public:
    void Connect() override
    {
        TvxDataObject::Connect();
        SetTableName(QStringLiteral("BenchItem"));
    }
    void Insert() override
    {
        SetID(InsertReturningKey(QStringLiteral("INSERT INTO BenchItem (cCode, cName, cAmount) VALUES (:c, :n, :a)"),
                                 {{QStringLiteral("c"), code}, {QStringLiteral("n"), name}, {QStringLiteral("a"), amount}}));
        SetModified(false);
    }
    void Load() override
    {
        OpenSql(QStringLiteral("SELECT cID, cCode, cName, cAmount FROM BenchItem WHERE cID = :id"), {{QStringLiteral("id"), ID()}});
        TClientDataSet *ds = DataSet();
        if (ds->Eof()) {
            SetID(-1);
        } else {
            code = ds->FieldByName(QStringLiteral("cCode")).AsString();
            name = ds->FieldByName(QStringLiteral("cName")).AsString();
            amount = ds->FieldByName(QStringLiteral("cAmount")).AsFloat();
        }
        ds->Close();
    }
    QString code, name;
    double amount = 0;
};

constexpr int N = 10000;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TTestDatabase db;
    db.exec(db.connection()->Dialect().ExpandTypes(
        QStringLiteral("CREATE TABLE BenchItem (cID {KEY}, cCode VARCHAR(20), cName VARCHAR(50), cAmount {FLOAT})")));
    QSqlDatabase &raw = db.connection()->Database();

    QElapsedTimer t;
    // Raw Qt SQL inserts.
    t.start();
    raw.transaction();
    QSqlQuery q(raw);
    q.prepare(QStringLiteral("INSERT INTO BenchItem (cCode, cName, cAmount) VALUES (:c, :n, :a) RETURNING cID"));
    for (int i = 0; i < N; ++i) {
        q.bindValue(QStringLiteral(":c"), QString::number(i));
        q.bindValue(QStringLiteral(":n"), QStringLiteral("食物%1").arg(i));
        q.bindValue(QStringLiteral(":a"), i * 0.5);
        q.exec();
        q.next();
        q.finish();
    }
    raw.commit();
    const double rawInsert = t.nsecsElapsed() / 1e9;

    // Through the data objects.
    t.restart();
    {
        TTransactionGuard guard(db.connection());
        auto item = db.engine()->NewObject<TBenchItem>();
        for (int i = 0; i < N; ++i) {
            item->code = QString::number(i);
            item->name = QStringLiteral("食物%1").arg(i);
            item->amount = i * 0.5;
            item->Insert();
        }
        guard.Commit();
    }
    const double objInsert = t.nsecsElapsed() / 1e9;

    // Loads by key.
    t.restart();
    QSqlQuery l(raw);
    l.setForwardOnly(true);
    l.prepare(QStringLiteral("SELECT cID, cCode, cName, cAmount FROM BenchItem WHERE cID = :id"));
    double sink = 0;
    for (int i = 1; i <= N; ++i) {
        l.bindValue(QStringLiteral(":id"), i);
        l.exec();
        if (l.next()) {
            sink += l.value(3).toDouble();
            sink += l.value(1).toString().size() + l.value(2).toString().size();
        }
        l.finish();
    }
    const double rawLoad = t.nsecsElapsed() / 1e9;

    t.restart();
    auto item = db.engine()->NewObject<TBenchItem>();
    for (int i = 1; i <= N; ++i) {
        item->SetID(i);
        item->Load();
        sink += item->amount + item->code.size() + item->name.size();
    }
    const double objLoad = t.nsecsElapsed() / 1e9;

    out << "engine: " << TTestDatabase::engineName() << "\n";
    out << QStringLiteral("inserts: raw %1/s, data objects %2/s, ratio %3\n")
               .arg(N / rawInsert, 0, 'f', 0).arg(N / objInsert, 0, 'f', 0).arg(objInsert / rawInsert, 0, 'f', 2);
    out << QStringLiteral("loads:   raw %1/s, data objects %2/s, ratio %3\n")
               .arg(N / rawLoad, 0, 'f', 0).arg(N / objLoad, 0, 'f', 0).arg(objLoad / rawLoad, 0, 'f', 2);
    return sink > 0 ? 0 : 1;
}
