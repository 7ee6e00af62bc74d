// The folder picker: chosen folder with a trailing "/", cancel keeps the folder, the root holds.
#include "TestModal.h"
#include "wSelectFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

class tst_wSelectFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls cleanup after every test function, so VerifyModalsAnswered runs once per test,
    // after that test's dialog has been handled.
    void cleanup() { VerifyModalsAnswered(); }
    void chosenFolderGetsTrailingSlash();
    void cancelKeepsFolder();
    void startsInsideRoot();
};

void tst_wSelectFolder::chosenFolderGetsTrailingSlash()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("导出")));
    // The expected result is built from the same temporary path, so the comparison does not depend
    // on where the system puts temporary folders.
    const QString target = dir.path() + QStringLiteral("/导出");
    QString folder = target;
    WhenModal<QFileDialog>([](QFileDialog *d) { static_cast<QDialog *>(d)->accept(); });
    QVERIFY(SelectFolder(nullptr, QStringLiteral("选择文件夹"), QString(), folder));
    // Accepting returns the folder with a slash added, e.g. "<tmp>/导出" comes back as "<tmp>/导出/".
    QCOMPARE(folder, target + QLatin1Char('/'));
}

void tst_wSelectFolder::cancelKeepsFolder()
{
    // A folder that does not exist, so the check shows that cancelling leaves the string exactly
    // as passed in.
    QString folder = QStringLiteral("/no/such/folder");
    QString caption;
    WhenModal<QFileDialog>([&caption](QFileDialog *d) {
        caption = d->windowTitle();
        d->reject();
    });
    QVERIFY(!SelectFolder(nullptr, QStringLiteral("选择文件夹"), QString(), folder));
    QCOMPARE(folder, QStringLiteral("/no/such/folder"));
    // The caption argument ends up as the dialog's window title.
    QCOMPARE(caption, QStringLiteral("选择文件夹"));
}

void tst_wSelectFolder::startsInsideRoot()
{
    QTemporaryDir root, outside;
    // The starting folder lies outside the root given to SelectFolder.
    QString folder = outside.path();
    QString shown;
    WhenModal<QFileDialog>([&shown](QFileDialog *d) {
        shown = d->directory().absolutePath();
        d->reject();
    });
    QVERIFY(!SelectFolder(nullptr, QStringLiteral("选择文件夹"), root.path(), folder));
    // The dialog opens at the root instead. absolutePath is used on both sides so the two paths
    // are written the same way.
    QCOMPARE(shown, QDir(root.path()).absolutePath());
}

QTEST_MAIN(tst_wSelectFolder)
#include "tst_wSelectFolder.moc"
