// The message boxes of the running program: a caption is never cut by a narrow box, Enter gives a
// question's default answer, No where Yes deletes, and an answered box gives the activation back
// to the window whose message it is.
#include "Hand.h"
#include "TestModal.h"
#include "wDialogMessages.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QStyle>
#include <QTest>

class tst_wDialogMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionFitsTheTitleBar_data();
    void captionFitsTheTitleBar();
    void enterGivesTheDefaultAnswer_data();
    void enterGivesTheDefaultAnswer();
    void activationGoesBackToTheWindow_data();
    void activationGoesBackToTheWindow();
};

void tst_wDialogMessages::captionFitsTheTitleBar_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("question");
    QTest::newRow("program title, short text")
        << QStringLiteral("\"禾悦\"柯万软件系统 V1.0.0(单机版)") << QStringLiteral("保存成功！") << false;
    QTest::newRow("form caption") << QStringLiteral("病员信息编辑") << QStringLiteral("病员信息保存成功！") << false;
    QTest::newRow("question") << QStringLiteral("一日食谱编辑(病员定制)") << QStringLiteral("确定删除当前食谱吗？")
                              << true;
}

// Would break if a box were sized for its text alone, so that the window manager cut its caption
// beside the title bar's icon and buttons.
void tst_wDialogMessages::captionFitsTheTitleBar()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(bool, question);
    TDialogMessageSink sink;
    int width = 0;
    int needed = 0;
    WhenModal<QMessageBox>([&](QMessageBox *box) {
        QFont bold = box->font();
        bold.setBold(true);
        // The caption in bold beside the window's icon and three buttons.
        needed = QFontMetrics(bold).horizontalAdvance(box->windowTitle()) +
                 4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
        width = box->width();
        box->reject();
    });
    if (question)
        sink.Ask(caption, text, false);
    else
        sink.Show(TMessageSink::Kind::Information, caption, text);
    QVERIFY(needed > 0);
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
}

void tst_wDialogMessages::enterGivesTheDefaultAnswer_data()
{
    QTest::addColumn<int>("kind"); // 0: a plain question, 1: a delete question, 2: one that drops typed input
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<bool>("yes");
    QTest::newRow("a question") << 0 << false << true;
    QTest::newRow("a delete question") << 1 << false << false;
    QTest::newRow("a delete question with 取消") << 1 << true << false;
    QTest::newRow("a question that drops typed input") << 2 << false << false;
    QTest::newRow("a question that drops typed input, with 取消") << 2 << true << false;
}

// Would break if a question whose Yes deletes, or drops what the operator typed, gave Yes to
// Enter: a reflexive Alt+X, Enter in a list deleted its record, and Esc, Enter in an editor lost
// its input.
void tst_wDialogMessages::enterGivesTheDefaultAnswer()
{
    QFETCH(int, kind);
    QFETCH(bool, withCancel);
    std::unique_ptr<TMessageSink> previous = InstallMessageSink(std::make_unique<TDialogMessageSink>());
    WhenModal<QMessageBox>([](QMessageBox *box) {
        QVERIFY(activate(box));
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused && box->isAncestorOf(focused) ? focused : box, Qt::Key_Return);
    });
    const QString caption = QStringLiteral("食物成分");
    const QString text = QStringLiteral("确定删除当前食物吗？");
    bool answeredYes = false;
    if (kind == 1)
        answeredYes = AskToDelete(caption, text, withCancel);
    else if (kind == 2)
        answeredYes = AskToCloseUnsaved(caption, withCancel);
    else
        answeredYes = Messages().Ask(caption, text, withCancel) == TMessageSink::Yes;
    InstallMessageSink(std::move(previous));
    QVERIFY(VerifyModalsAnswered());
    QTEST(answeredYes, "yes");
}

void tst_wDialogMessages::activationGoesBackToTheWindow_data()
{
    QTest::addColumn<bool>("ownerActive"); // the window of the message is the active one
    QTest::addColumn<QString>("caption");
    QTest::newRow("form's message, another window active") << false << QStringLiteral("营养知识库");
    QTest::newRow("form's message, the form active") << true << QStringLiteral("营养知识库");
    QTest::newRow("program's message, the form active") << true << QStringLiteral("\"禾悦\"柯万软件系统 V1.0.0(单机版)");
}

// Would break if the answered box left the activation to whichever window the platform chose: a
// form's message shown while the window behind it held the activation (as after a file dialog of
// the form) left that window active, and the next Esc closed what it showed.
void tst_wDialogMessages::activationGoesBackToTheWindow()
{
    QFETCH(bool, ownerActive);
    QFETCH(QString, caption);
    QWidget register_;
    register_.setWindowTitle(QStringLiteral("病员管理"));
    register_.resize(400, 300);
    register_.show();
    QWidget article(&register_, Qt::Window);
    article.setWindowTitle(QStringLiteral("营养知识库"));
    article.resize(300, 200);
    article.show();
    QVERIFY(activate(ownerActive ? &article : &register_));
    TDialogMessageSink sink;
    QWidget *over = nullptr;
    WhenModal<QMessageBox>([&over](QMessageBox *box) {
        over = box->parentWidget();
        QVERIFY(activate(box));
        press(Qt::Key_Return);
    });
    sink.Show(TMessageSink::Kind::Information, caption, QStringLiteral("营养知识信息保存成功！"));
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(over, &article);
    QTRY_COMPARE(QApplication::activeWindow(), &article);
}

QTEST_MAIN(tst_wDialogMessages)
#include "tst_wDialogMessages.moc"
