// The patient register on the embedded database with 100,000 patients: opening the patient list,
// preparing and running its quick search (number, name, pinyin initials) per keystroke, the same
// search as a query for comparison, and the next patient number (beside a 1,000-patient table,
// to show that its cost does not grow with the table). Prints medians in milliseconds.
#include "TestSupport.h"
#include "uTPatientInfo.h"
#include "uTPatientInfoManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>
#include <algorithm>

namespace {

constexpr int kPatients = 100000;

double medianMs(int runs, const std::function<void()> &step)
{
    QList<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        t.start();
        step();
        ms << t.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
}

void fill(TTestDatabase &db, int count)
{
    const QString surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢");
    const QString given = QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华玉兰萍红建国志强文斌");
    QRandomGenerator rng(20240105);
    TTransactionGuard transaction(db.connection());
    TClientDataSet ds(db.connection());
    for (int i = 1; i <= count; ++i) {
        QString name = surnames.at(rng.bounded(surnames.size()));
        for (int k = 0, n = 1 + rng.bounded(2); k < n; ++k)
            name += given.at(rng.bounded(given.size()));
        ds.SetCommandText(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cGender, cIDCard, cCaseNo, "
                                         "cNation, cInUse, cCreatorID, cCreatDatetime, cOperatorID, cOperatorDatetime, cPinyin) "
                                         "VALUES (:code, :name, :gender, :card, :caseNo, '汉族', :inUse, -1, :now, -1, :now, :pinyin)"));
        ds.SetParam(QStringLiteral("code"), QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')));
        ds.SetParam(QStringLiteral("name"), name);
        ds.SetParam(QStringLiteral("gender"), rng.bounded(2) ? QStringLiteral("男") : QStringLiteral("女"));
        ds.SetParam(QStringLiteral("card"), QStringLiteral("1101051960%1").arg(i, 8, 10, QLatin1Char('0')));
        ds.SetParam(QStringLiteral("caseNo"), QStringLiteral("ZY%1").arg(i));
        ds.SetParam(QStringLiteral("inUse"), rng.bounded(10) == 0 ? 1 : 0);
        ds.SetParam(QStringLiteral("now"), QDateTime::currentDateTime());
        ds.SetParam(QStringLiteral("pinyin"), uTPatientInfo::PinyinInitials(name));
        ds.Execute();
    }
    transaction.Commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    double nextCodeSmall = 0;
    {
        TTestDatabase small;
        fill(small, 1000);
        auto manager = small.engine()->NewObject<TPatientInfoManager>();
        nextCodeSmall = medianMs(1000, [&] { manager->GetNewPatientCode(); });
    }

    TTestDatabase db;
    QElapsedTimer t;
    t.start();
    fill(db, kPatients);
    out << "filled " << kPatients << " patients in " << t.elapsed() << " ms\n";

    auto manager = db.engine()->NewObject<TPatientInfoManager>();
    TPatientInfos *list = manager->PatientInfos();
    out << "open the patient list (" << kPatients << " rows):  " << medianMs(5, [&] { list->Open(); }) << " ms\n";
    TPatientListFilter filter;
    out << "prepare the quick search:                    " << medianMs(5, [&] { filter.Load(list->DataSet()); }) << " ms\n";

    const QStringList keys = {QString(), QStringLiteral("z"), QStringLiteral("zw"), QStringLiteral("zwj"), QStringLiteral("张"),
                              QStringLiteral("张伟"), QStringLiteral("0"), QStringLiteral("00000123"), QStringLiteral("0000012345")};
    double worst = 0;
    for (const QString &key : keys) {
        int rows = 0;
        const double ms = medianMs(21, [&] { rows = int(filter.Match(key, false).size()); });
        worst = std::max(worst, ms);
        out << QStringLiteral("  keystroke \"%1\": %2 rows in %3 ms\n").arg(key).arg(rows).arg(ms, 0, 'f', 2);
    }
    out << "quick search, slowest keystroke:             " << worst << " ms\n";

    // The same search as a query on every keystroke (reopening the list), for comparison.
    const TSqlDialect &d = db.connection()->Dialect();
    for (const QString &key : {QStringLiteral("zw"), QStringLiteral("00000123")}) {
        const QString k = key.toUpper();
        list->SetFilter(TSqlCondition(QStringLiteral("TPatientInfo.cInUse = 0 AND (%1 OR %2)")
                                          .arg(d.LikeClause(QStringLiteral("TPatientInfo.cPatientCode"), QStringLiteral(":code")),
                                               d.LikeClause(QStringLiteral("(TPatientInfo.cName || TPatientInfo.cPinyin)"), QStringLiteral(":name"))),
                                      {{QStringLiteral("code"), SqlLikeEscape(k) + QLatin1Char('%')}, {QStringLiteral("name"), SqlLikeContains(k)}}));
        out << QStringLiteral("  as a query, \"%1\": %2 ms\n").arg(key).arg(medianMs(5, [&] { list->Open(); }), 0, 'f', 2);
    }

    out << "next patient number, 100,000 patients:       " << medianMs(1000, [&] { manager->GetNewPatientCode(); }) << " ms\n";
    out << "next patient number, 1,000 patients:         " << nextCodeSmall << " ms\n";
    // The newest code written out of order: the number after it is taken.
    db.exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000007', 'x')"));
    out << "next patient number, number taken:           " << medianMs(1000, [&] { manager->GetNewPatientCode(); })
        << " ms (gives " << manager->GetNewPatientCode() << ")\n";
    return 0;
}
