// The program's file dialog writes its dates in the program's locale, Chinese, when the desktop's
// locale is English (the test sets the desktop's locale before the application starts), and tells
// a file's type by its name without reading it.
#include "wFileDialog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

class tst_wFileDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void datesInTheProgramLocale();
    void typeToldByTheName();
    void iconsAsQtDrawsThem_data();
    void iconsAsQtDrawsThem();
};

// Would break if the date column were left to Qt's file-system model, which writes it in the
// desktop's locale ("13 Dec" in a Chinese dialog).
void tst_wFileDialog::datesInTheProgramLocale()
{
    QCOMPARE(QLocale::system().language(), QLocale::English);
    // As the program does at start-up.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("食物成分表.xls")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    const QDateTime stamp(QDate(2026, 12, 13), QTime(9, 30));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();

    TFileDialog dialog(nullptr, QStringLiteral("打开"), dir.path());
    dialog.show();
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(view);
    QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 1);
    const QString shown = view->model()->index(0, 3, view->rootIndex()).data().toString();
    QCOMPARE(shown, QLocale().toString(stamp, QLocale::ShortFormat));
    QVERIFY2(!shown.contains(QStringLiteral("Dec")), qPrintable(shown));
}

// Would break if the type column were left to Qt's own provider, which reads a file whose name
// does not tell its type (here a picture's bytes under a name without a suffix): in a folder of
// thousands of files it kept the program busy for seconds after the dialog had closed.
void tst_wFileDialog::typeToldByTheName()
{
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("photo0001"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    write(QStringLiteral("食物成分表.xls"), "x");

    TFileDialog dialog(nullptr, QStringLiteral("打开"), dir.path());
    dialog.show();
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(view);
    QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 2);
    const QMimeDatabase mimes;
    QHash<QString, QString> types;
    for (int row = 0; row < 2; ++row)
        types.insert(view->model()->index(row, 0, view->rootIndex()).data().toString(),
                     view->model()->index(row, 2, view->rootIndex()).data().toString());
    QCOMPARE(types.value(QStringLiteral("食物成分表.xls")), mimes.mimeTypeForName(QStringLiteral("application/vnd.ms-excel")).comment());
    const QString picture = mimes.mimeTypeForName(QStringLiteral("image/png")).comment();
    QVERIFY(!picture.isEmpty());
    QVERIFY2(types.contains(QStringLiteral("photo0001")) && types.value(QStringLiteral("photo0001")) != picture,
             qPrintable(types.value(QStringLiteral("photo0001"))));
}

// Would break if the dialog's provider left a kind of entry without Qt's picture: the side bar
// and the path box ask for a computer, a drive or a folder by kind, the list for each entry.
void tst_wFileDialog::iconsAsQtDrawsThem_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("entry");
    const QString folder = QDir::tempPath();
    using P = QAbstractFileIconProvider;
    for (const auto &[name, kind] : std::initializer_list<std::pair<const char *, P::IconType>>{
             {"computer", P::Computer}, {"desktop", P::Desktop}, {"trashcan", P::Trashcan}, {"network", P::Network},
             {"drive", P::Drive}, {"folder", P::Folder}, {"file", P::File}})
        QTest::newRow(name) << int(kind) << QString();
    QTest::newRow("a folder") << -1 << folder;
    QTest::newRow("the root") << -1 << QDir::rootPath();
}

void tst_wFileDialog::iconsAsQtDrawsThem()
{
    QFETCH(int, kind);
    QFETCH(QString, entry);
    TFileDialog dialog;
    auto *files = dialog.findChild<QFileSystemModel *>();
    QVERIFY(files && files->iconProvider());
    const QFileIconProvider qt;
    const auto picture = [](const QIcon &icon) { return icon.pixmap(16, 16).toImage(); };
    const QIcon shown = kind >= 0 ? files->iconProvider()->icon(QAbstractFileIconProvider::IconType(kind))
                                  : files->iconProvider()->icon(QFileInfo(entry));
    const QIcon expected = kind >= 0 ? qt.icon(QAbstractFileIconProvider::IconType(kind)) : qt.icon(QFileInfo(entry));
    QVERIFY(!expected.isNull());
    QCOMPARE(picture(shown), picture(expected));
}

int main(int argc, char *argv[])
{
    // The desktop's locale, read by Qt when the application starts.
    qputenv("LC_ALL", "en_US.UTF-8");
    qputenv("LANG", "en_US.UTF-8");
    QApplication app(argc, argv);
    tst_wFileDialog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wFileDialog.moc"
