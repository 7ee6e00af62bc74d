// The organisation tree with 200 departments and 5,000 employees on the embedded database:
// - the organisation window's fill, from the press of "刷新" until the tree shows, and the
//   longest time the window could not react meanwhile (the event loop's longest stall), beside
//   a plain fill of the same rows on the main thread (the anchor);
// - the employee select view's filter per keystroke, beside a plain search of the same texts
//   (QTreeWidget::findItems, which hides nothing: the anchor).
// The two sides alternate over the runs; each line prints min / median / max in milliseconds.
// Goals: the fill under 1 s with the window responsive, a keystroke under 20 ms.
#include "BenchSupport.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "uTBaseInfoTree.h"
#include "wBaseOrganization.h"
#include "wBaseOrganizationTree.h"
#include "wEmployeeSelectView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

namespace {

constexpr int kDepartments = 200;
constexpr int kEmployees = 5000;
constexpr int kRuns = 7;

//! One printed line: what was timed, its runs, its goal.
QString line(const QString &what, const TStats &stats, const QString &goal)
{
    return QStringLiteral("%1 %2   (goal %3)\n").arg(what, -46).arg(stats.text(), goal);
}

void fill(TTestDatabase &db)
{
    const QString surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢");
    const QString given = QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚华玉萍红建国志文斌");
    TTransactionGuard transaction(db.connection());
    TClientDataSet ds(db.connection());
    QList<int> departmentRows;
    for (int d = 1; d <= kDepartments; ++d) {
        const QString code = QStringLiteral("%1").arg(d, 4, 10, QLatin1Char('0'));
        ds.SetCommandText(QStringLiteral("INSERT INTO BaseDepartment (cCode, cShortName, cSurname) VALUES (:c, :n, :n)"));
        ds.SetParam(QStringLiteral("c"), code);
        ds.SetParam(QStringLiteral("n"), QStringLiteral("科室%1").arg(d));
        const int department = int(ds.ExecuteInsert(QStringLiteral("cID")));
        // Every fifth department is a sub-department of the one before it.
        const int parent = d % 5 == 0 ? departmentRows.last() : 0;
        ds.SetCommandText(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                         "VALUES (:p, :n, :i, 1, 5)"));
        ds.SetParam(QStringLiteral("p"), parent);
        ds.SetParam(QStringLiteral("n"), code + QStringLiteral(" 科室%1").arg(d));
        ds.SetParam(QStringLiteral("i"), department);
        departmentRows << int(ds.ExecuteInsert(QStringLiteral("cID")));
    }
    for (int e = 1; e <= kEmployees; ++e) {
        const QString code = QStringLiteral("%1").arg(e, 5, 10, QLatin1Char('0'));
        const QString show = QString(surnames.at(e % surnames.size())) + given.at((e / 7) % given.size()) + QString::number(e);
        ds.SetCommandText(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow, cType) VALUES (:c, :s, 1)"));
        ds.SetParam(QStringLiteral("c"), code);
        ds.SetParam(QStringLiteral("s"), show);
        const int person = int(ds.ExecuteInsert(QStringLiteral("cID")));
        ds.SetCommandText(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                         "VALUES (:p, :n, :i, 2, 5)"));
        ds.SetParam(QStringLiteral("p"), departmentRows.at(e % kDepartments));
        ds.SetParam(QStringLiteral("n"), code + QLatin1Char(' ') + show);
        ds.SetParam(QStringLiteral("i"), person);
        ds.ExecuteInsert(QStringLiteral("cID"));
    }
    transaction.Commit();
}

//! Runs the event loop until done() holds; the longest gap between two ticks of a 1 ms timer
//! meanwhile (how long the window could not react).
double longestStall(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 worst = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    tick.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worst = std::max(worst, clock.nsecsElapsed() - last);
    return worst / 1e6;
}

//! The anchor of the fill: the rows read and put into a plain tree on the main thread.
void plainFill(TClientConnection *connection, QTreeWidget *view)
{
    TClientDataSet ds(connection);
    ds.SetCommandText(QStringLiteral("SELECT cID, cParentID, cInfoName FROM BaseInfoTree WHERE cTypeID = 5 ORDER BY cParentID, cInfoName"));
    ds.Open();
    view->clear();
    auto *root = new QTreeWidgetItem(view, {InfoTreeRootCaption(ittOrganization)});
    QHash<int, QTreeWidgetItem *> items;
    QList<std::pair<int, QTreeWidgetItem *>> pending;
    for (; !ds.Eof(); ds.Next()) {
        auto *item = new QTreeWidgetItem({ds.Field(2).AsString()});
        items.insert(ds.Field(0).AsInteger(), item);
        pending.append({ds.Field(1).AsInteger(), item});
    }
    for (const auto &[parent, item] : pending)
        (parent == 0 ? root : items.value(parent, root))->addChild(item);
    root->setExpanded(true);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    TTestDatabase db;
    QElapsedTimer t;
    t.start();
    fill(db);
    out << "made " << kDepartments << " departments and " << kEmployees << " employees in " << t.elapsed() << " ms\n";

    TfmBaseOrganization window(db.connection());
    window.resize(800, 700);
    window.show();
    QTreeWidget anchorView;
    anchorView.resize(800, 700);
    anchorView.show();

    const TLoadSpan load;
    TStats fillMs, fillStall, plainMs;
    for (int run = 0; run < kRuns; ++run) {
        t.start();
        window.btnRefreshClick();
        const double stall = longestStall([&] { return !window.Tree()->Filling(); });
        fillMs.ms << t.nsecsElapsed() / 1e6;
        fillStall.ms << stall;

        t.start();
        plainFill(db.connection(), &anchorView);
        QCoreApplication::processEvents();
        plainMs.ms << t.nsecsElapsed() / 1e6;
    }
    out << line(QStringLiteral("organisation window, refresh to filled:"), fillMs, QStringLiteral("< 1000"));
    out << line(QStringLiteral("  longest stall of the window meanwhile:"), fillStall, QStringLiteral("responsive"));
    out << line(QStringLiteral("anchor: plain fill on the main thread:"), plainMs, QStringLiteral("(the whole time a stall)"));

    TfmEmployeeSelectView view(db.connection());
    view.resize(500, 700);
    view.show();
    view.EnsureLoaded();
    longestStall([&] { return !view.Tree()->Filling(); });
    QTreeWidget *tree = view.findChild<QTreeWidget *>(QStringLiteral("TvwInfor"));
    const QStringList keystrokes = {QStringLiteral("王"), QStringLiteral("王伟"), QStringLiteral("王伟1"), QStringLiteral("王伟"),
                                    QStringLiteral("王"), QString(), QStringLiteral("0"), QStringLiteral("01"), QStringLiteral("012"),
                                    QStringLiteral("科室1"), QString()};
    TStats filterMs, findMs;
    for (int run = 0; run < kRuns; ++run) {
        for (const QString &key : keystrokes) {
            t.start();
            view.edtNodeFindNameChange(key);
            QCoreApplication::processEvents(); // the view lays out and paints what changed
            filterMs.ms << t.nsecsElapsed() / 1e6;

            t.start();
            if (!key.isEmpty())
                tree->findItems(key, Qt::MatchContains | Qt::MatchRecursive);
            findMs.ms << t.nsecsElapsed() / 1e6;
        }
    }
    out << line(QStringLiteral("select view, filter per keystroke:"), filterMs, QStringLiteral("< 20"));
    out << line(QStringLiteral("anchor: findItems of the same text:"), findMs, QStringLiteral("(hides nothing)"));
    out << load.text() << "\n";
    return 0;
}
