// Errors as the operator reads them: the text by kind of error with the action named, the details
// that go under the message box, and handlers that raise without taking the window down.
#include "TestSupport.h"
#include "uTDataService.h"
#include "uTMessages.h"
#include "uTqrInifile.h"

#include <QSqlError>
#include <QTest>

namespace {

class TSender : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void fired(int value, const QString &extra);
};

//! A window's handlers, one of which raises for the value 1.
class TWindow : public QObject
{
public:
    void handle(int value)
    {
        if (value == 1)
            throw EDataError::FromDriver(QSqlError(QStringLiteral("Unable to fetch row"), QStringLiteral("database is locked"),
                                                   QSqlError::StatementError, QStringLiteral("5")),
                                         false, QStringLiteral("UPDATE T SET c = :c"));
        handled << value;
    }
    QList<int> handled;
};

} // namespace

class tst_uTMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void describeError_data();
    void describeError();
    void failingHandlerLeavesTheWindowGoing();
};

void tst_uTMessages::describeError_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("inDetails");
    QTest::newRow("driver failure names the action")
        << 0 << QStringLiteral("保存病员信息失败：已有相同编码或名称的记录，不能重复保存。")
        << QStringLiteral("UNIQUE constraint failed: T.c");
    QTest::newRow("a check's own text stands") << 1 << QStringLiteral("编码重复，请重新输入编码。") << QString();
    QTest::newRow("the program's other errors") << 2 << QStringLiteral("配置文件写不进去。") << QString();
    QTest::newRow("anything else is internal")
        << 3 << QStringLiteral("保存病员信息失败：程序内部错误，请记下操作步骤并联系系统管理员。") << QStringLiteral("std::bad_function_call");
}

// Would break if a driver failure lost its category or action, if the program's own texts were
// rewritten, or if a foreign exception's English text reached the operator.
void tst_uTMessages::describeError()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, inDetails);
    auto describe = [&]() -> TErrorReport {
        const QString action = QStringLiteral("保存病员信息");
        switch (kind) {
        case 0:
            return DescribeError(action, EDataError::FromDriver(QSqlError(QStringLiteral("Unable to fetch row"),
                                                                          QStringLiteral("UNIQUE constraint failed: T.c"),
                                                                          QSqlError::ConnectionError, QStringLiteral("2067")),
                                                                false, QStringLiteral("INSERT INTO T (c) VALUES (:c)")));
        case 1:
            return DescribeError(action, EDataError(EDataError::Category::Duplicate, QStringLiteral("编码重复，请重新输入编码。")));
        case 2:
            return DescribeError(action, EConfigError(QStringLiteral("配置文件写不进去。")));
        default:
            return DescribeError(action, std::runtime_error("std::bad_function_call"));
        }
    };
    const TErrorReport report = describe();
    QCOMPARE(report.text, text);
    if (inDetails.isEmpty())
        QVERIFY(report.details.isEmpty());
    else
        QVERIFY2(report.details.contains(inDetails), qPrintable(report.details));
}

// Would break if an exception crossed the slot (Qt cannot carry it through the event loop) or if
// the window stopped answering after one failure.
void tst_uTMessages::failingHandlerLeavesTheWindowGoing()
{
    TMessageRecorder messages;
    QObject dialog;
    dialog.setProperty("windowTitle", QStringLiteral("病员信息"));
    TWindow window;
    window.setParent(&dialog);
    TSender sender;
    QObject::connect(&sender, &TSender::fired, &window, Guarded(&window, &TWindow::handle));
    int lambdaCalls = 0;
    QObject::connect(&sender, &TSender::fired, &window, Guarded(&window, [&](int value) {
                         if (value == 1)
                             throw std::runtime_error("boom");
                         ++lambdaCalls;
                     }));
    Q_EMIT sender.fired(1, QString());
    Q_EMIT sender.fired(2, QString());
    QCOMPARE(window.handled, QList<int>{2});
    QCOMPARE(lambdaCalls, 1);
    QCOMPARE(messages.sink().entries.size(), 2);
    const auto &first = messages.sink().entries.at(0);
    QCOMPARE(first.caption, QStringLiteral("病员信息")); // the window's title, found through the parent
    QCOMPARE(first.text, EDataError::CategoryText(EDataError::Category::Busy));
    QVERIFY(first.details.contains(QStringLiteral("UPDATE T SET c = :c")));
}

QTEST_GUILESS_MAIN(tst_uTMessages)
#include "tst_uTMessages.moc"
