// The node-name dialog: a blank name is refused and the dialog stays; the name comes back
// trimmed after OK and empty after Cancel.
#include "TestModal.h"
#include "TestSupport.h"
#include "wBaseInfoTree.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class tst_wBaseInfoTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { VerifyModalsAnswered(); }
    void inputTreeNodeName_data();
    void inputTreeNodeName();
};

void tst_wBaseInfoTree::inputTreeNodeName_data()
{
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");
    QTest::newRow("typed name trimmed") << QString() << QStringLiteral("  蔬菜类 ") << true << QStringLiteral("蔬菜类");
    QTest::newRow("default kept") << QStringLiteral("谷薯类") << QString() << true << QStringLiteral("谷薯类");
    QTest::newRow("cancel gives nothing") << QStringLiteral("谷薯类") << QStringLiteral("豆类") << false << QString();
}

// Would break if a blank name closed the dialog, the default were not offered, the name came
// back untrimmed, or Cancel returned the typed name.
void tst_wBaseInfoTree::inputTreeNodeName()
{
    QFETCH(QString, defaultName);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    TMessageRecorder messages;
    bool refusedBlank = false;
    QString shownDefault;
    WhenModal<TfmBaseInfoTree>([&](TfmBaseInfoTree *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("edtTreeName"));
        shownDefault = edit->text();
        edit->setText(QStringLiteral("   "));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        refusedBlank = dialog->isVisible() && messages.texts() == QStringList{QStringLiteral("请输入节点名称。")};
        edit->setText(typed.isEmpty() ? defaultName : typed);
        QTest::mouseClick(dialog->findChild<QPushButton *>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    QCOMPARE(TfmBaseInfoTree::InputTreeNodeName(defaultName), expected);
    QCOMPARE(shownDefault, defaultName);
    QVERIFY(refusedBlank);
    QCOMPARE(messages.sink().entries.first().kind, TMessageSink::Kind::Warning);
}

QTEST_MAIN(tst_wBaseInfoTree)
#include "tst_wBaseInfoTree.moc"
