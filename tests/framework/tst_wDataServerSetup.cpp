// The connection settings dialog, used by mouse and keys: a stored password is never shown and
// stays unless a new one is typed; a database name that is not a plain file name is refused;
// Cancel writes nothing.
#include "Hand.h"
#include "TestModal.h"
#include "TestSupport.h"
#include "uTDataService.h"
#include "uTqrInifile.h"
#include "wDataServerSetup.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

class tst_wDataServerSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void storedPasswordStays_data();
    void storedPasswordStays();
    void catalogMustBeAFileName();
    void cancelWritesNothing();

private:
    //! Runs the program's settings dialog, letting edit fill it once it is up.
    int runDialog(const std::function<void(TfmDataServerSetup *)> &edit);
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TqrInifile> ini;
    std::unique_ptr<TDataService> service;
    std::unique_ptr<TMessageRecorder> messages;
};

// Each test starts from a fresh temporary folder whose settings already hold a saved password
// ("old-secret"), reloaded into the service so the dialog opens on stored values.
void tst_wDataServerSetup::init()
{
    dir = std::make_unique<QTemporaryDir>();
    ini = std::make_unique<TqrInifile>(dir->filePath(QStringLiteral("kvs.cfg")));
    service = std::make_unique<TDataService>(ini.get());
    TDbSettings s;
    s.driver = QStringLiteral("QPSQL");
    s.catalog = QStringLiteral("clinic");
    s.userName = QStringLiteral("kvs");
    s.password = QStringLiteral("old-secret");
    s.host = QStringLiteral("db.local");
    service->SaveSettings(s);
    service->LoadSettings();
    messages = std::make_unique<TMessageRecorder>();
}

// Frees in reverse order of construction: the service was built on ini's raw pointer and the ini
// file lies inside dir, so each is reset before the thing it depends on.
void tst_wDataServerSetup::cleanup()
{
    messages.reset();
    service.reset();
    ini.reset();
    dir.reset();
}

// WhenModal is set up before ShowDataServiceSetupDialog opens the modal, so edit runs while the
// dialog's loop waits; the result is that loop's QDialog code.
int tst_wDataServerSetup::runDialog(const std::function<void(TfmDataServerSetup *)> &edit)
{
    WhenModal<TfmDataServerSetup>([edit](TfmDataServerSetup *dialog) {
        QVERIFY(activate(dialog));
        edit(dialog);
        // If edit left the dialog open, as when OK is refused, rejecting it ends the modal loop so
        // the test cannot hang.
        if (dialog->isVisible())
            dialog->reject();
    });
    const int result = ShowDataServiceSetupDialog(service.get());
    VerifyModalsAnswered();
    return result;
}

// An empty entry must keep "old-secret"; a typed one must replace it.
void tst_wDataServerSetup::storedPasswordStays_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addRow("left empty") << QString() << QStringLiteral("old-secret");
    QTest::addRow("new one typed") << QStringLiteral("new secret") << QStringLiteral("new secret");
}

// Would break if the dialog showed the stored password, or an untouched password edit wiped it.
void tst_wDataServerSetup::storedPasswordStays()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // A value other than empty, so comparing shown with an empty string proves the field was
    // really read.
    QString shown = QStringLiteral("not read");
    const int result = runDialog([&](TfmDataServerSetup *d) {
        shown = d->findChild<QLineEdit *>(QStringLiteral("edtUserPW"))->text();
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("edtUserName"))->text(), QStringLiteral("kvs"));
        // Reached by Tab from the user name.
        click(child<QLineEdit>(d, "edtUserName"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(d, "edtUserPW"));
        QTest::keyClicks(QApplication::focusWidget(), typed);
        click(child<QPushButton>(d, "btnOK"));
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(shown, QString());
    // A second service reading the same file checks what was written, not what the dialog holds in
    // memory.
    TDataService reread(ini.get());
    reread.LoadSettings();
    QCOMPARE(reread.Settings().password, stored);
    QCOMPARE(reread.Settings().host, QStringLiteral("db.local"));
    QFile file(ini->FileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The file has a userpw entry, yet the password's text, old or new, never appears in it as
    // plain bytes.
    QVERIFY(text.contains("userpw"));
    QVERIFY(!text.contains(stored.toUtf8()));
}

// Would break if a name with a folder part could put the embedded database outside its folder.
void tst_wDataServerSetup::catalogMustBeAFileName()
{
    // Read inside the handler just after OK; runDialog then rejects the still-open dialog.
    bool stayedOpen = false;
    runDialog([&](TfmDataServerSetup *d) {
        click(child<QRadioButton>(d, "rbSqlite"));
        QVERIFY(child<QRadioButton>(d, "rbSqlite")->isChecked());
        auto *name = child<QLineEdit>(d, "edtDatabaseName");
        click(name);
        // Ctrl+A selects the old name, so the typed text replaces it instead of being appended.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("../../elsewhere"));
        click(child<QPushButton>(d, "btnOK"));
        stayedOpen = d->isVisible();
    });
    QVERIFY(stayedOpen);
    // Exactly one message, the refusal of the name.
    QCOMPARE(messages->texts().size(), 1);
    TDataService reread(ini.get());
    reread.LoadSettings();
    // The refused name was never saved, and the later reject saved nothing either.
    QCOMPARE(reread.Settings().catalog, QStringLiteral("clinic"));
}

void tst_wDataServerSetup::cancelWritesNothing()
{
    // The file's bytes before the dialog; the file is closed so it can be opened again for the
    // comparison.
    QFile file(ini->FileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const int result = runDialog([](TfmDataServerSetup *d) {
        typeInto(child<QLineEdit>(d, "edtDatabaseName"), QStringLiteral("other"));
        click(child<QPushButton>(d, "btnCancel"));
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Byte for byte the same, though a new database name had been typed.
    QCOMPARE(file.readAll(), before);
}

QTEST_MAIN(tst_wDataServerSetup)
#include "tst_wDataServerSetup.moc"
