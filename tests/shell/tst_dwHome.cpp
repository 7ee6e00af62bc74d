// The home window: the tiles an operator's privileges allow, in their order and grid, the user
// area, the date line, and the logout question.
#include "ShellFixture.h"
#include "dwHome.h"
#include "uTDateText.h"

#include <QAbstractButton>
#include <QDate>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QTest>

using Privileges = QMap<int, int>;

// Tests the home window against a shell fixture rebuilt for every test function, so each starts on
// a fresh database that holds the seeded administrator. Most tests add an operator with chosen
// module privileges, log in through the local service, build a TdwHome and then inspect it: its
// tiles, their grid places, the user button and the date label. The logout test instead queues an
// answer on the message recorder and checks the question asked and whether the operator stayed
// logged in. The tile test reads each tile's title label and the tag of its open button and
// compares them in order with the data row.
class tst_dwHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void tilesFollowPrivileges_data();
    void tilesFollowPrivileges();
    void tileOpensByKeyboard();
    void userAreaAndDate();
    void logoutAsksFirst_data();
    void logoutAsksFirst();

private:
    // Made in init and dropped in cleanup; dropping it runs the fixture's teardown, which verifies
    // the expected modals were answered before the controller and log close.
    std::unique_ptr<TShellFixture> f;
};

void tst_dwHome::init()
{
    f = std::make_unique<TShellFixture>();
}

void tst_dwHome::cleanup()
{
    f.reset();
}

void tst_dwHome::tilesFollowPrivileges_data()
{
    QTest::addColumn<Privileges>("privileges");
    QTest::addColumn<QStringList>("tiles");
    QTest::addColumn<QList<int>>("codes");
    QTest::addRow("nothing") << Privileges{} << QStringList{} << QList<int>{};
    // Recipe has browse but no access, and the account module has every bit except access: neither
    // shows a tile, so the access bit alone decides.
    QTest::addRow("browse without access") << Privileges{{smRecipe, pvBrowse}, {smAccount, kAllPrivileges & ~pvAccess}}
                                           << QStringList{} << QList<int>{};
    QTest::addRow("menus alone") << Privileges{{smMenu, pvAccess}} << QStringList{QStringLiteral("营养食谱")} << QList<int>{-3};
    QTest::addRow("tags alone") << Privileges{{smTag, pvAccess}} << QStringList{QStringLiteral("基础信息")} << QList<int>{-1};
    // One module from each of five groups gives five tiles; the expected order is the window's
    // fixed tile order, not the key order of the map.
    QTest::addRow("one of each group")
        << Privileges{{smOrganizationDRIs, pvAccess}, {smReport, pvAccess | pvPrint}, {smNutritionClinic, pvAccess},
                      {smBriefnessMenu, pvAccess}, {smDRIs, pvAccess}}
        << QStringList{QStringLiteral("营养门诊"), QStringLiteral("一日食谱"), QStringLiteral("统计报表"), QStringLiteral("基础信息"),
                       QStringLiteral("团体膳食管理")}
        << QList<int>{-2, 11, -5, -1, -7};
    // Every module from kFirstModule through kLastModule with all bits set must give all eight
    // tiles.
    Privileges all;
    for (int m = kFirstModule; m <= kLastModule; ++m)
        all[m] = kAllPrivileges;
    QTest::addRow("everything") << all
                                << QStringList{QStringLiteral("营养门诊"), QStringLiteral("营养食谱"), QStringLiteral("一日食谱"),
                                               QStringLiteral("营养知识库"), QStringLiteral("统计报表"), QStringLiteral("基础信息"),
                                               QStringLiteral("系统管理"), QStringLiteral("团体膳食管理")}
                                << QList<int>{-2, -3, 11, -4, -5, -1, -6, -7};
}

// Would break if a tile showed without the access bit, a module of a tile's group were not
// enough to show it, the order or the codes changed, the grid held other than four a row, or
// two tiles looked alike.
void tst_dwHome::tilesFollowPrivileges()
{
    QFETCH(Privileges, privileges);
    QFETCH(QStringList, tiles);
    QFETCH(QList<int>, codes);
    f->addOperator(QStringLiteral("li"), QStringLiteral("pw-2"), privileges);
    QVERIFY(f->logIn(QStringLiteral("li"), QStringLiteral("pw-2")));
    TdwHome home;
    QStringList shown;
    QList<int> shownCodes;
    QList<QImage> pictures;
    auto *grid = qobject_cast<QGridLayout *>(home.IconsList()->layout());
    QVERIFY(grid);
    const QList<QWidget *> list = home.Tiles();
    for (int i = 0; i < list.size(); ++i) {
        shown << list[i]->findChild<QLabel *>(QStringLiteral("title"))->text();
        auto *button = list[i]->findChild<QAbstractButton *>(QStringLiteral("btnopenapp"));
        shownCodes << button->property("tag").toInt();
        pictures << button->icon().pixmap(64).toImage();
        QVERIFY(!pictures.last().isNull());
        int row, column, rowSpan, columnSpan;
        // The tile's place comes from its index in the grid; tile i must sit at column i % 4, row
        // i / 4, so the sixth tile (i = 5) is at column 1, row 1.
        grid->getItemPosition(grid->indexOf(list[i]), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QPoint(column, row), QPoint(i % 4, i / 4));
    }
    QCOMPARE(shown, tiles);
    QCOMPARE(shownCodes, codes);
    // Each tile has its own picture.
    for (int i = 0; i < pictures.size(); ++i)
        for (int j = i + 1; j < pictures.size(); ++j)
            QVERIFY2(pictures[i] != pictures[j], qPrintable(shown[i] + QLatin1Char('/') + shown[j]));
    // Each expected code must give a nonzero state from StateOfApp.
    for (int code : codes)
        QVERIFY(TdwHome::StateOfApp(code) != 0);
}

// Would break if Tab could not reach a tile or Enter on the focused tile did nothing: the home
// window could then not be left without the mouse.
void tst_dwHome::tileOpensByKeyboard()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    TdwHome home;
    home.show();
    QVERIFY(activate(&home));
    QAbstractButton *baseInfo = nullptr;
    for (QWidget *tile : home.Tiles())
        if (tile->findChild<QLabel *>(QStringLiteral("title"))->text() == QStringLiteral("基础信息"))
            baseInfo = tile->findChild<QAbstractButton *>(QStringLiteral("btnopenapp"));
    QVERIFY(baseInfo);
    // When nothing has focus yet, one Tab puts focus in the window before tabTo moves it to the
    // tile.
    if (!QApplication::focusWidget())
        QTest::keyClick(&home, Qt::Key_Tab);
    QVERIFY(tabTo(baseInfo));
    // Registered before Return because the module window opens modal and would block; rejecting it
    // ends the wait, and VerifyModalsAnswered then proves it was opened.
    WhenModal<TfmModuleKvs>([](TfmModuleKvs *module) { module->reject(); });
    QTest::keyClick(baseInfo, Qt::Key_Return);
    QVERIFY(VerifyModalsAnswered());
}

void tst_dwHome::userAreaAndDate()
{
    // No privileges but two roles; the expected caption is the employee name followed by the
    // roles, section chief before dietitian.
    f->addOperator(QStringLiteral("li"), QStringLiteral("pw-2"), {}, rlDietitian | rlSectionChief);
    QVERIFY(f->logIn(QStringLiteral("li"), QStringLiteral("pw-2")));
    TdwHome home;
    QCOMPARE(home.FindControl<QAbstractButton>(QStringLiteral("userpop"))->text(), QStringLiteral("李营养(科长,营养师)"));
    QCOMPARE(home.FindControl<QLabel>(QStringLiteral("lbl_date"))->text(), FormatDateWithWeekday(true, QDate::currentDate()));
    QVERIFY(home.FindControl<QLabel>(QStringLiteral("lbl_date"))->text().contains(QStringLiteral("农历")));
    // Building the home window must put up no message.
    QVERIFY(f->messages->texts().isEmpty());
}

void tst_dwHome::logoutAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("loggedOut");
    QTest::addRow("yes") << int(TMessageSink::Yes) << true;
    QTest::addRow("no") << int(TMessageSink::No) << false;
    QTest::addRow("cancel") << int(TMessageSink::Cancel) << false;
}

// Would break if No or Cancel still logged the operator out.
void tst_dwHome::logoutAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, loggedOut);
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    TdwHome home;
    home.show();
    // The queued answer is taken by the confirmation LogoutClick asks; only Yes logs out, and No
    // and Cancel leave both the login and the window as they were.
    f->messages->sink().answers << answer;
    home.LogoutClick();
    QCOMPARE(f->messages->texts(), QStringList{QStringLiteral("注销账号。\r\n确认要注销当前账号\"王主任(管理员,院长,科长,营养师,实习生,访客)\"？")});
    QCOMPARE(Engine->CurrentUser()->LoggedIn(), !loggedOut);
    QCOMPARE(home.isVisible(), !loggedOut);
}

QTEST_MAIN(tst_dwHome)
#include "tst_dwHome.moc"
