// The quick-add dialog of a dictionary item: the type's next code is proposed read-only, the
// item is stored with the type on OK, and refusals and a failed insert give no item.
#include "TestModal.h"
#include "TestSupport.h"
#include "uTBaseSystemDictionary.h"
#include "wBaseSystemDictionary.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class tst_wBaseSystemDictionary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { VerifyModalsAnswered(); }
    void proposesNextCodeAndInserts_data();
    void proposesNextCodeAndInserts();
    void refusals_data();
    void refusals();
    void failedInsertGivesNoItem();
};

namespace {
// Holds what the code box showed. It is copied inside the modal handler, while the dialog is open,
// and compared only after NewDictionaryItem returns.
struct Shown
{
    QString code;
    // Starts true, so if the modal handler never ran, the later check that the code was disabled
    // fails instead of passing by default.
    bool codeEnabled = true;
};

// Fills the name and memo boxes by their object names, edtName and mmoMemo, so renaming those
// widgets in the dialog breaks every test here.
void fill(TfmBaseSystemDictionary *dialog, const QString &name, const QString &memo)
{
    dialog->findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(name);
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("mmoMemo"))->setPlainText(memo);
}

// Clicks the named push button with the left mouse button, so the dialog reacts as it would to an
// operator.
void press(QWidget *dialog, const char *button)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
}
} // namespace

void tst_wBaseSystemDictionary::proposesNextCodeAndInserts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("proposed");
    // The test database already holds Cb codes 001 to 004, so the next code is 005.
    QTest::newRow("meals seeded 001-004") << QStringLiteral("Cb") << QStringList() << QStringLiteral("005");
    QTest::newRow("first item of a type") << QStringLiteral("QA") << QStringList() << QStringLiteral("001");
    // The gap at 001 is not reused: with 002 and 009 present, the proposal follows the highest
    // code, 009 + 1 = 10, padded to three digits as 010.
    QTest::newRow("after 009 comes 010") << QStringLiteral("QA") << QStringList{QStringLiteral("002"), QStringLiteral("009")}
                                         << QStringLiteral("010");
}

// Would break if the proposal ignored the type's codes, the code stayed editable, or the item
// were stored without its type, untrimmed or not at all.
void tst_wBaseSystemDictionary::proposesNextCodeAndInserts()
{
    QFETCH(QString, type);
    QFETCH(QStringList, existing);
    QFETCH(QString, proposed);
    TTestDatabase db;
    TMessageRecorder messages;
    // Writes the row's codes straight into the table under its type, so only the codes shape the
    // proposal.
    for (const QString &code : existing)
        db.exec(QStringLiteral("INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType) VALUES ('%1', '', 'x%1', '%2')").arg(code, type));
    auto types = db.engine()->NewObject<TBaseSystemDictionarysManager>();

    Shown shown;
    // The handler is registered before NewDictionaryItem opens the dialog modally; set up after
    // the call, it would never run.
    WhenModal<TfmBaseSystemDictionary>([&](TfmBaseSystemDictionary *dialog) {
        auto *code = dialog->findChild<QLineEdit *>(QStringLiteral("edtCode"));
        shown = {code->text(), code->isEnabled()};
        // The name and memo carry blanks on both sides, so the stored row below shows whether they
        // were trimmed.
        fill(dialog, QStringLiteral(" 夜宵 "), QStringLiteral(" 晚间加餐 "));
        press(dialog, "btnOK");
    });
    auto item = TfmBaseSystemDictionary::NewDictionaryItem(types.get(), type);
    QCOMPARE(shown.code, proposed);
    QVERIFY(!shown.codeEnabled);
    QVERIFY(item);
    QVERIFY(item->ID() > 0);
    // Joining all four columns with '|' checks code, trimmed name, trimmed memo and type in one
    // comparison.
    QCOMPARE(db.scalar(QStringLiteral("SELECT cCode || '|' || cName || '|' || cMemo || '|' || cType FROM BaseSystemDictionary WHERE cID = %1").arg(item->ID())).toString(),
             QStringLiteral("%1|夜宵|晚间加餐|%2").arg(proposed, type));
    QVERIFY(messages.texts().isEmpty());
}

void tst_wBaseSystemDictionary::refusals_data()
{
    QTest::addColumn<bool>("typeFull");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty name") << false << QStringLiteral("  ") << QStringLiteral("请填写字典项信息。");
    // With QA already at 999, no further three-digit code can be proposed, so OK is refused for
    // the missing code even though a name is given.
    QTest::newRow("type holds 999: no code") << true << QStringLiteral("多余") << QStringLiteral("请填写字典项编码。");
}

// Would break if OK closed the dialog without a name or without a code, or Cancel stored anything.
void tst_wBaseSystemDictionary::refusals()
{
    QFETCH(bool, typeFull);
    QFETCH(QString, name);
    QFETCH(QString, message);
    TTestDatabase db;
    TMessageRecorder messages;
    if (typeFull)
        db.exec(QStringLiteral("INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType) VALUES ('999', '', 'last', 'QA')"));
    // The row count taken before the dialog opens shows that neither the refused OK nor Cancel
    // stored a row.
    const int before = db.scalar(QStringLiteral("SELECT count(*) FROM BaseSystemDictionary")).toInt();
    auto types = db.engine()->NewObject<TBaseSystemDictionarysManager>();

    bool stayedOpen = false;
    WhenModal<TfmBaseSystemDictionary>([&](TfmBaseSystemDictionary *dialog) {
        fill(dialog, name, QString());
        press(dialog, "btnOK");
        // This is read between the two clicks: after a refused OK the dialog is still visible, and
        // Cancel then closes it so the modal run ends.
        stayedOpen = dialog->isVisible();
        press(dialog, "btnCancel");
    });
    QVERIFY(!TfmBaseSystemDictionary::NewDictionaryItem(types.get(), QStringLiteral("QA")));
    QVERIFY(stayedOpen);
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BaseSystemDictionary")).toInt(), before);
}

// Would break if a refused insert (another workstation took the proposed code meanwhile) were
// reported as a new item or passed silently.
void tst_wBaseSystemDictionary::failedInsertGivesNoItem()
{
    TTestDatabase db;
    TMessageRecorder messages;
    auto types = db.engine()->NewObject<TBaseSystemDictionarysManager>();
    WhenModal<TfmBaseSystemDictionary>([&](TfmBaseSystemDictionary *dialog) {
        // While the dialog is open, after it has proposed Cb's next code 005, another row takes
        // 005, so the dialog's own insert meets a duplicate code.
        db.exec(QStringLiteral("INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType) VALUES ('005', '', '别处', 'Cb')"));
        fill(dialog, QStringLiteral("夜宵"), QString());
        press(dialog, "btnOK");
    });
    QVERIFY(!TfmBaseSystemDictionary::NewDictionaryItem(types.get(), QStringLiteral("Cb")));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存新字典项时出现错误。\n编码重复，请重新输入编码。")});
    // Looks for the row by its name, because a refused insert leaves no ID to query by.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BaseSystemDictionary WHERE cName = '夜宵'")).toInt(), 0);
}

QTEST_MAIN(tst_wBaseSystemDictionary)
#include "tst_wBaseSystemDictionary.moc"
