// The skinned window base and the login window: remembered accounts, the login button's state,
// the status line, the hover sound rule, the event table, the menu, and a broken skin.
#include "ShellFixture.h"
#include "dwLogin.h"
#include "wAbout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

//! A window on the login skin whose event table the test writes.
class TTableWindow : public TqrDuiWindowBase
{
public:
    TTableWindow() : TqrDuiWindowBase(QStringLiteral("login.xml")) {}
    void RegisterEvents() override {}
    void ButtonMouseEnter(const QString &, const QPoint &) override {}
    QVector<TEventInfo> &table() { return FEvents; }
};

QPoint centreOf(TqrDuiWindowBase *w, const QString &control)
{
    if (control == QLatin1String("outside"))
        return QPoint(-10, -10);
    QWidget *c = w->FindControl(control);
    return c->mapTo(w, c->rect().center());
}

} // namespace

class tst_dwLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void recentAccounts_data();
    void recentAccounts();
    void typedAccountClearsTheSelection();
    void enterWithoutAccountDoesNothing();
    void rememberedAccountIgnoresLetterCase();
    void statusLine();
    void hoverSound_data();
    void hoverSound();
    void eventTableRunsTheFirstMatch();
    void menuItemsReachTheirHandlers();
    void closeAsksFirst_data();
    void closeAsksFirst();
    void brokenSkinIsReported_data();
    void brokenSkinIsReported();

private:
    std::unique_ptr<TShellFixture> f;
};

void tst_dwLogin::init()
{
    f = std::make_unique<TShellFixture>();
}

void tst_dwLogin::cleanup()
{
    TqrDuiWindowBase::SetSkinFolder(QString());
    f.reset();
}

void tst_dwLogin::recentAccounts_data()
{
    QTest::addColumn<QStringList>("remembered");
    QTest::addColumn<QString>("account");
    QTest::addRow("no file") << QStringList() << QString();
    QTest::addRow("most recent first") << QStringList{QStringLiteral("zhang"), QStringLiteral("admin")} << QStringLiteral("zhang");
}

// Would break if the most recent account were not offered, or the login button were usable
// before a password is typed.
void tst_dwLogin::recentAccounts()
{
    QFETCH(QStringList, remembered);
    QFETCH(QString, account);
    if (!remembered.isEmpty())
        f->local()->SaveInfoList(remembered);
    TdwLogin login;
    QCOMPARE(login.AccountEdit()->text(), account);
    QCOMPARE(login.AccountCombo()->count(), remembered.size());
    QVERIFY(!login.LoginButton()->isEnabled());
    QTest::keyClicks(login.PasswordEdit(), QStringLiteral("x"));
    QCOMPARE(login.LoginButton()->isEnabled(), !account.isEmpty());
}

// Would break if a typed account still showed as a remembered one, or a picked account did not
// replace the typed one.
void tst_dwLogin::typedAccountClearsTheSelection()
{
    f->local()->SaveInfoList({QStringLiteral("zhang"), QStringLiteral("admin")});
    TdwLogin login;
    QCOMPARE(login.AccountCombo()->currentIndex(), 0);
    QTest::keyClicks(login.AccountEdit(), QStringLiteral("san"));
    QCOMPARE(login.AccountCombo()->currentIndex(), -1);
    QCOMPARE(login.AccountEdit()->text(), QStringLiteral("zhangsan"));
    login.AccountCombo()->setCurrentIndex(1);
    QCOMPARE(login.AccountEdit()->text(), QStringLiteral("admin"));
}

void tst_dwLogin::enterWithoutAccountDoesNothing()
{
    f->controller->toState(asStateStart);
    TdwLogin *login = f->ui()->LoginWindow();
    QTest::keyClicks(login->PasswordEdit(), QStringLiteral("pw-1"));
    QTest::keyClick(login->PasswordEdit(), Qt::Key_Return);
    QCOMPARE(int(CurrentState), int(asStateLogin));
    QVERIFY(f->messages->texts().isEmpty());
}

// Would break if logging in as "admin" added a second line next to a remembered "ADMIN".
void tst_dwLogin::rememberedAccountIgnoresLetterCase()
{
    f->local()->SaveInfoList({QStringLiteral("zhang"), QStringLiteral("ADMIN")});
    f->controller->toState(asStateStart);
    TdwLogin *login = f->ui()->LoginWindow();
    login->AccountEdit()->clear();
    QTest::keyClicks(login->AccountEdit(), QStringLiteral("admin"));
    QTest::keyClicks(login->PasswordEdit(), QStringLiteral("pw-1"));
    QTest::keyClick(login->PasswordEdit(), Qt::Key_Return);
    QCOMPARE(int(CurrentState), int(asStateHome));
    QCOMPARE(f->local()->LoadInfoList(), (QStringList{QStringLiteral("ADMIN"), QStringLiteral("zhang")}));
}

// Would break if a start message did not replace the server state, or a message were read as
// markup.
void tst_dwLogin::statusLine()
{
    TdwLogin plain;
    // A server is named by host, port and database; the embedded database is the local server.
    const TClientConnection *c = Engine->Connection();
    const QString server = c->Dialect().isPostgres()
        ? QStringLiteral("%1:%2/%3").arg(c->DataService()->Settings().host).arg(c->DataService()->Settings().port).arg(c->DataService()->Settings().catalog)
        : QStringLiteral("本地服务器");
    QCOMPARE(plain.StatusText(), QStringLiteral("服务器(%1)已连接").arg(server));
    TdwLogin withMessage(QStringLiteral("5分钟无操作已自动注销，请重新登录 <b>"));
    QCOMPARE(withMessage.StatusText(), QStringLiteral("5分钟无操作已自动注销，请重新登录 &lt;b&gt;"));

    // The logout's notice of the windows it closed is read whole, inside the window.
    const QString notice = QStringLiteral("5分钟无操作已自动注销，请重新登录；注销时关闭了有未保存内容的窗口："
                                          "病员信息编辑、营养评价、一日食谱编辑、标准食谱编辑");
    TdwLogin afterLogout(notice);
    afterLogout.show();
    auto *status = afterLogout.findChild<QLabel *>(QStringLiteral("lbl_bottom_status"));
    QVERIFY(status);
    QTRY_VERIFY(status->wordWrap() ? status->heightForWidth(status->width()) <= status->height()
                                   : status->fontMetrics().horizontalAdvance(notice) <= status->width());
    const QRect inWindow(status->mapTo(&afterLogout, QPoint(0, 0)), status->size());
    QVERIFY(afterLogout.rect().contains(inWindow));
}

void tst_dwLogin::hoverSound_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<int>("sounds");
    QTest::addRow("same button twice") << QStringList{"btnMenu", "btnMenu"} << 1;
    QTest::addRow("button to button") << QStringList{"btnMenu", "cancelBtn"} << 2;
    QTest::addRow("back over a label") << QStringList{"btnMenu", "lbl_heading", "btnMenu"} << 2;
    QTest::addRow("back over no control") << QStringList{"btnMenu", "outside", "btnMenu"} << 1;
    QTest::addRow("back over a disabled button") << QStringList{"btnMenu", "loginBtn", "btnMenu"} << 1;
    QTest::addRow("disabled button") << QStringList{"loginBtn"} << 0;
}

// Would break if the hover sound repeated while the mouse stays on a button, or played for a
// disabled one.
void tst_dwLogin::hoverSound()
{
    QFETCH(QStringList, path);
    QFETCH(int, sounds);
    TdwLogin login;
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    for (const QString &control : path)
        login.HandleMessage(centreOf(&login, control));
    QCOMPARE(f->sounds.count(QStringLiteral("Audio_Button_Click.wav")), sounds);
}

void tst_dwLogin::eventTableRunsTheFirstMatch()
{
    TTableWindow w;
    QStringList ran;
    w.table().resize(2);
    TqrDuiWindowBase::SetEventInfo(w.table()[0], QStringLiteral("MNUHELP"), [&](QObject *) { ran << QStringLiteral("first"); });
    TqrDuiWindowBase::SetEventInfo(w.table()[1], QStringLiteral("mnuHelp"), [&](QObject *) { ran << QStringLiteral("second"); });
    QObject help;
    help.setObjectName(QStringLiteral("mnuHelp"));
    QObject other;
    other.setObjectName(QStringLiteral("mnuOther"));
    w.DispatchEvent(&help);
    w.DispatchEvent(&other);
    QCOMPARE(ran, QStringList{QStringLiteral("first")});
}

// Would break if the menu file's items did not reach the window's handlers by name.
void tst_dwLogin::menuItemsReachTheirHandlers()
{
    TdwLogin login;
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    QTest::mouseClick(login.FindControl<QAbstractButton>(QStringLiteral("btnMenu")), Qt::LeftButton);
    QMenu *menu = login.CurrentMenu();
    QVERIFY2(menu, qPrintable(f->messages->texts().join(QLatin1Char('|')) + f->sounds.join(QLatin1Char(','))));
    QStringList names;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            names << a->objectName();
    QCOMPARE(names, (QStringList{QStringLiteral("mnuSetup"), QStringLiteral("mnuHelp"), QStringLiteral("mnuAbout")}));
    // The about box is modal: close it once it is up.
    WhenModal<TfmAbout>([](TfmAbout *about) { about->close(); });
    menu->actions().last()->trigger();
    VerifyModalsAnswered();
    QCOMPARE(f->sounds, QStringList{QStringLiteral("Audio_Button_cancel.wav")});
}

void tst_dwLogin::closeAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("quits");
    QTest::addRow("yes") << int(TMessageSink::Yes) << true;
    QTest::addRow("no") << int(TMessageSink::No) << false;
    QTest::addRow("cancel") << int(TMessageSink::Cancel) << false;
}

void tst_dwLogin::closeAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, quits);
    TdwLogin login;
    login.show();
    f->messages->sink().answers << answer;
    login.close();
    QCOMPARE(f->messages->texts(), QStringList{QStringLiteral("确认要关闭\"禾悦\"柯万软件系统？")});
    QCOMPARE(f->controller->QuitRequested(), quits);
    QCOMPARE(login.isVisible(), !quits);
}

void tst_dwLogin::brokenSkinIsReported_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::addRow("missing file") << QStringLiteral("remove") << QStringLiteral("界面文件“login.xml”不存在或无法读取");
    QTest::addRow("missing control") << QStringLiteral("rename") << QStringLiteral("界面文件“login.xml”缺少控件：pwdedit");
    QTest::addRow("not a layout") << QStringLiteral("garble") << QStringLiteral("界面文件“login.xml”格式错误");
}

// Would break if a damaged installation crashed the program instead of saying what is wrong.
void tst_dwLogin::brokenSkinIsReported()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    QTemporaryDir skin;
    const QString source = TqrDuiWindowBase::SkinFolder();
    for (const QString &name : QDir(source).entryList(QDir::Files))
        QVERIFY(QFile::copy(source + QLatin1Char('/') + name, skin.filePath(name)));
    const QString file = skin.filePath(QStringLiteral("login.xml"));
    if (damage == QLatin1String("remove")) {
        QVERIFY(QFile::remove(file));
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        text = damage == QLatin1String("rename") ? text.replace("\"pwdedit\"", "\"pwd\"") : text.left(text.size() / 2);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    TqrDuiWindowBase::SetSkinFolder(skin.path());
    TdwLogin login;
    const QStringList texts = f->messages->texts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().startsWith(message), qPrintable(texts.first()));
    login.DoLogin();
    login.CheckLoginEnabled();
}

QTEST_MAIN(tst_dwLogin)
#include "tst_dwLogin.moc"
