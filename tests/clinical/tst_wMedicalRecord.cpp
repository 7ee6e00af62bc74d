// The visit-record editor: a new record saved and updated, stepping through a patient's
// records, the time stamp through the clipboard, and the rights on its buttons.
#include "FormFixture.h"
#include "Hand.h"
#include "uTMedicalRecord.h"
#include "uTPatientInfoManager.h"
#include "wMedicalRecord.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

class tst_wMedicalRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newRecordSavedThenUpdated();
    void savedByEnterWritesOnInTheNote();
    void stepping();
    void timeStampKeepsClipboard();
    void printSavesFirstAndNeedsTheReportLayer();

private:
    template <typename T>
    T *child(const char *name) const
    {
        return form->findChild<T *>(QLatin1String(name));
    }
    void newForm(int row);
    void openList();

    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TMedicalRecordManager> manager;
    std::unique_ptr<TPatientInfo> patient;
    std::unique_ptr<TfmMedicalRecord> form;
    QList<int> callbackRows;
};

void tst_wMedicalRecord::init()
{
    fx = std::make_unique<TFormFixture>();
    fx->rights[smNutritionClinic] = kAllPrivileges;
    manager = fx->db->engine()->NewObject<TMedicalRecordManager>();
    auto patients = fx->db->engine()->NewObject<TPatientInfoManager>();
    patient = patients->NewPatientInfo();
    patient->SetName(QStringLiteral("张三"));
    patient->Insert();
    callbackRows.clear();
}

void tst_wMedicalRecord::cleanup()
{
    form.reset();
    patient.reset();
    manager.reset();
    fx.reset();
}

void tst_wMedicalRecord::newForm(int row)
{
    form = std::make_unique<TfmMedicalRecord>(
        nullptr, manager.get(), [this](TDataObjectRoot *, int &r) { callbackRows.append(r); }, row, patient.get());
}

void tst_wMedicalRecord::openList()
{
    QCOMPARE(manager->MedicalRecords()->OpenForPatient(patient->ID()), 0);
}

// Breaks when a new record lacks its title, patient or stamp, or the second save inserts again.
void tst_wMedicalRecord::newRecordSavedThenUpdated()
{
    newForm(-1);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QCOMPARE(child<QLineEdit>("edtTitle")->text(), today + QStringLiteral("001"));
    QCOMPARE(child<QLineEdit>("edtPatientName")->text(), QStringLiteral("张三"));
    QVERIFY(child<QPlainTextEdit>("mmoContent")->toPlainText().contains(QStringLiteral("记录：王营养师")));
    child<QToolButton>("btnSaveAndClose")->click();
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("就诊记录信息保存成功！")});
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cPatientID FROM TMedicalRecord")), patient->ID());
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cCreatorID FROM TMedicalRecord")), fx->op->key);

    child<QPlainTextEdit>("mmoContent")->setPlainText(QStringLiteral("体重下降 3kg"));
    child<QToolButton>("btnSaveAndClose")->click();
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TMedicalRecord")), 1);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cContent FROM TMedicalRecord")).toString(), QStringLiteral("体重下降 3kg"));
    QCOMPARE(callbackRows, (QList<int>{-1, -1}));
}

// Would break if the focus stayed on 保存 after a save by Enter (or went round to it again), where
// the next Enter saved the same record once more, instead of in the note, at its end.
void tst_wMedicalRecord::savedByEnterWritesOnInTheNote()
{
    newForm(-1);
    form->show();
    QVERIFY(activate(form.get()));
    auto *note = child<QPlainTextEdit>("mmoContent");
    click(note);
    note->moveCursor(QTextCursor::End);
    typeKeys(note, QStringLiteral("weight 52kg"));
    auto *save = child<QToolButton>("btnSaveAndClose");
    for (int i = 0; i < 8 && QApplication::focusWidget() != save; ++i)
        press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), save);
    press(Qt::Key_Return);
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("就诊记录信息保存成功！")});
    QVERIFY(fx->db->scalar(QStringLiteral("SELECT cContent FROM TMedicalRecord")).toString().endsWith(QStringLiteral("weight 52kg")));
    QCOMPARE(QApplication::focusWidget(), note);
    QVERIFY(note->textCursor().atEnd());
}

// Breaks when stepping skips or repeats a record, runs past either end, or loses the row.
void tst_wMedicalRecord::stepping()
{
    for (const QString &title : {QStringLiteral("初诊"), QStringLiteral("复诊"), QStringLiteral("随访")}) {
        auto r = manager->NewMedicalRecord();
        r->SetPatientID(patient->ID());
        r->SetTitle(title);
        r->Insert();
    }
    openList();
    newForm(1);
    auto title = [this] { return child<QLineEdit>("edtTitle")->text(); };
    QCOMPARE(title(), QStringLiteral("初诊"));
    form->NextRecord();
    form->NextRecord();
    QCOMPARE(title(), QStringLiteral("随访"));
    QCOMPARE(form->CurrentRow(), 3);
    form->NextRecord();
    QCOMPARE(title(), QStringLiteral("随访"));
    QVERIFY(!child<QToolButton>("btnNext")->isEnabled());
    form->PriorRecord();
    QCOMPARE(title(), QStringLiteral("复诊"));
    QVERIFY(child<QToolButton>("btnNext")->isEnabled());
    form->PriorRecord();
    form->PriorRecord();
    QCOMPARE(title(), QStringLiteral("初诊"));
    QCOMPARE(form->CurrentRow(), 1);
    QVERIFY(!child<QToolButton>("btnPre")->isEnabled());
}

// Breaks when the stamp is not inserted at the caret or the operator's clipboard text is lost.
void tst_wMedicalRecord::timeStampKeepsClipboard()
{
    newForm(-1);
    auto *memo = child<QPlainTextEdit>("mmoContent");
    memo->setPlainText(QStringLiteral("主诉："));
    memo->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QStringLiteral("化验单摘录"));
    form->btnCurrentDatetimeClick();
    QVERIFY(memo->toPlainText().startsWith(QStringLiteral("主诉：")));
    QVERIFY(memo->toPlainText().contains(QStringLiteral("记录：王营养师")));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("化验单摘录"));
}

// Breaks when printing an unsaved record prints nothing stored, an operator without the save
// right gets a record saved through the print button, or his unsaved text printed as if stored.
void tst_wMedicalRecord::printSavesFirstAndNeedsTheReportLayer()
{
    QStringList printed;
    ReportPrinting::SetPrinter([&printed](const QString &key, const QString &sql, QString &) {
        printed.append(key + QLatin1Char('|') + sql.section(QStringLiteral("cID = "), -1));
        return 0;
    });
    newForm(-1);
    QString message;
    QCOMPARE(form->PrintRecord(message), 0);
    QCOMPARE(printed, QStringList{QStringLiteral("MedicalRecord|%1").arg(form->Record()->ID())});

    fx->rights[smNutritionClinic] = pvPrint;
    newForm(-1);
    QVERIFY(form->PrintRecord(message) != 0);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TMedicalRecord")), 1);

    openList();
    newForm(1);
    child<QPlainTextEdit>("mmoContent")->setPlainText(QStringLiteral("未保存的内容"));
    QVERIFY(form->PrintRecord(message) != 0);
    QCOMPARE(message, QStringLiteral("就诊记录信息有未保存的修改，不能打印！"));
    form->FillControls();
    QCOMPARE(form->PrintRecord(message), 0);
    QCOMPARE(printed.size(), 2);
}

QTEST_MAIN(tst_wMedicalRecord)
#include "tst_wMedicalRecord.moc"
