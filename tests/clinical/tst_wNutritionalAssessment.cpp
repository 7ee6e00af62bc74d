// The nutritional assessment form: a new sheet from the patient, save, delete, print, stepping,
// the questionnaires through the window service, and the rights on its buttons.
#include "Hand.h"
#include "QuestionnaireDriver.h"
#include "RealMessageBoxes.h"
#include "TestModal.h"
#include "WindowServiceFixture.h"
#include "uTNutritionalAssessment.h"
#include "uTPatientInfoManager.h"
#include "wNutritionalAssessment.h"
#include "wTvxCurEdit.h"
#include "wfmNRS2002.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace Driver;

class tst_wNutritionalAssessment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newSheetFromThePatient_data();
    void newSheetFromThePatient();
    void savedTwiceInsertsOnce();
    void deleteNeedsAStoredSheet();
    void printSavesFirst();
    void stepping();
    void nrs2002ReopensWithItsStoredAnswers_data();
    void nrs2002ReopensWithItsStoredAnswers();
    void nrs2002ResultIsKept();
    void rights_data();
    void rights();
    void departments_data();
    void departments();
    void typingStopsAtTheColumnLength_data();
    void typingStopsAtTheColumnLength();
    void tabGoesFromEntryToEntry();
    void refusedWeightKeepsTheFocus();
    void enterWalkPassesTheQuestionnaire();

private:
    template <typename T>
    T *child(const char *name) const
    {
        T *w = form->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    void makePatient(double height, double weight, const QDate &birth);
    void newForm(int row);
    //! Stores sheets for the patient through new forms and opens the patient's list.
    void storeSheets(int count);
    void openList();
    void click(const char *button) { child<QToolButton>(button)->click(); }
    QString text(const char *edit) const { return child<QLineEdit>(edit)->text(); }
    int count(const QString &sql) { return fx->scalarInt(sql); }

    std::unique_ptr<TWindowServiceFixture> fx;
    std::unique_ptr<TNutritionalAssessmentManager> manager;
    std::unique_ptr<TPatientInfo> patient;
    std::unique_ptr<TfmNutritionalAssessment> form;
    QList<int> callbackRows;
    int deletes = 0;
};

void tst_wNutritionalAssessment::init()
{
    fx = std::make_unique<TWindowServiceFixture>();
    fx->rights[smNutritionClinic] = kAllPrivileges;
    TTestDatabase *db = fx->db.get();
    manager = db->engine()->NewObject<TNutritionalAssessmentManager>();
    callbackRows.clear();
    deletes = 0;
    makePatient(170, 65, QDate(1950, 3, 1));
}

void tst_wNutritionalAssessment::cleanup()
{
    VerifyModalsAnswered();
    form.reset();
    patient.reset();
    manager.reset();
    fx.reset();
}

void tst_wNutritionalAssessment::makePatient(double height, double weight, const QDate &birth)
{
    auto patients = fx->db->engine()->NewObject<TPatientInfoManager>();
    patient = patients->NewPatientInfo();
    patient->SetName(QStringLiteral("张三"));
    patient->SetGender(QStringLiteral("男"));
    patient->SetCaseNo(QStringLiteral("ZY0042"));
    patient->SetHeight(height);
    patient->SetWeight(weight);
    patient->SetBirth(birth);
    patient->Insert();
}

void tst_wNutritionalAssessment::newForm(int row)
{
    form.reset();
    form = std::make_unique<TfmNutritionalAssessment>(
        nullptr, manager.get(),
        [this](TDataObjectRoot *record, int &r) {
            if (!record)
                ++deletes;
            else if (r < 0)
                r = int(callbackRows.size()) + 1;
            callbackRows << r;
        },
        row, patient.get());
}

void tst_wNutritionalAssessment::storeSheets(int n)
{
    for (int i = 0; i < n; ++i) {
        newForm(-1);
        child<QLineEdit>("edtYypjjg")->setText(QStringLiteral("第%1次").arg(i + 1));
        click("btnSaveAndClose");
    }
    openList();
}

void tst_wNutritionalAssessment::openList()
{
    QCOMPARE(manager->Assessments()->OpenForPatient(patient->ID()), 0);
}

void tst_wNutritionalAssessment::newSheetFromThePatient_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("weight");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QString>("bmi");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("ibwPercent");
    QTest::addColumn<int>("age");
    const QDate today = QDate::currentDate();
    QTest::newRow("170 cm, 65 kg") << 170.0 << 65.0 << today.addYears(-40) << "22.4913" << "体重正常" << "92.8571" << 40;
    QTest::newRow("no height: BMI unknown") << 0.0 << 65.0 << today.addYears(-40).addDays(1) << "" << "" << "" << 39;
    QTest::newRow("no birth date: age 0") << 160.0 << 40.0 << QDate() << "15.625" << "体重过低" << "66.6667" << 0;
    // The patient record allows up to 150 years: the sheet must not cut such an age down to 100.
    QTest::newRow("116 years") << 170.0 << 65.0 << today.addYears(-116) << "22.4913" << "体重正常" << "92.8571" << 116;
}

// Breaks when a new sheet shows BMI 0 until a measurement is changed, grades nothing at once,
// guesses an age without a birth date, or does not take the patient's header and today's code.
void tst_wNutritionalAssessment::newSheetFromThePatient()
{
    QFETCH(double, height);
    QFETCH(double, weight);
    QFETCH(QDate, birth);
    QFETCH(QString, bmi);
    QFETCH(QString, grade);
    QFETCH(QString, ibwPercent);
    QFETCH(int, age);
    makePatient(height, weight, birth);
    newForm(-1);
    QCOMPARE(text("edtBMI"), bmi);
    QCOMPARE(text("edtBMIResult"), grade);
    QCOMPARE(text("edtIBWPercent"), ibwPercent);
    QCOMPARE(child<QSpinBox>("edtAge")->value(), age);
    QCOMPARE(text("edtName"), QStringLiteral("张三"));
    QCOMPARE(text("edtCase_No"), QStringLiteral("ZY0042"));
    QCOMPARE(text("edtYy_doc"), QStringLiteral("王营养师"));
    QCOMPARE(text("edtNACode"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("001"));
    QVERIFY(!form->HasUnsavedInput());
    click("btnSaveAndClose");
    QCOMPARE(count(QStringLiteral("SELECT cAge FROM TNutritionalAssessment")), age);
}

// Breaks when a second save inserts again, the code or the patient's key is not stored, an
// edited code of a stored sheet is dropped, the sheet shows the operator before the last, or
// the list is not told once per save.
void tst_wNutritionalAssessment::savedTwiceInsertsOnce()
{
    newForm(-1);
    click("btnSaveAndClose");
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("营养评价信息保存成功！")});
    const int id = form->Sheet()->ID();
    QVERIFY(id > 0);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cNACode FROM TNutritionalAssessment")).toString(), today + QStringLiteral("001"));
    QCOMPARE(count(QStringLiteral("SELECT cPatientID FROM TNutritionalAssessment")), patient->ID());
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cResult FROM TNutritionalAssessment_Items WHERE ckeyword = 'BMI'")).toDouble(),
             22.4913);

    // Another dietitian changes the sheet: it shows him as its last operator.
    fx->db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow) VALUES ('0002', '李营养师')"));
    fx->op->key = count(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cCode = '0002'"));
    child<QLineEdit>("edtNACode")->setText(today + QStringLiteral("077"));
    child<TvxCurEdit>("edtTSF")->setText(QStringLiteral("10"));
    click("btnSaveAndClose");
    QVERIFY(text("edtOperator").startsWith(QStringLiteral("李营养师 ")));
    QCOMPARE(form->Sheet()->cOperator(), QStringLiteral("李营养师"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TNutritionalAssessment")), 1);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cNACode FROM TNutritionalAssessment")).toString(), today + QStringLiteral("077"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TNutritionalAssessment_Items WHERE cNutritionalAssessment_ID = %1").arg(id)), 35);
    QCOMPARE(callbackRows, (QList<int>{1, 1}));
}

// Breaks when an unsaved sheet's delete does more than refuse, or a stored sheet's delete
// leaves its row in the database or in the clinic view.
void tst_wNutritionalAssessment::deleteNeedsAStoredSheet()
{
    newForm(-1);
    click("btnDelete");
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("营养评价信息未保存，不能执行删除操作！")});
    QCOMPARE(deletes, 0);
    click("btnSaveAndClose");
    click("btnDelete");
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TNutritionalAssessment")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TNutritionalAssessment_Items")), 0);
    QCOMPARE(deletes, 1);
}

// Breaks when printing shows an unsaved sheet, saves it without saying so, or prints another
// sheet than the one shown.
void tst_wNutritionalAssessment::printSavesFirst()
{
    QStringList printed;
    ReportPrinting::SetPrinter([&printed](const QString &key, const QString &sql, QString &) {
        printed << key + QLatin1Char('|') + sql.section(QStringLiteral("cNA_ID = "), 1, 1).section(QLatin1Char(')'), 0, 0);
        return 0;
    });
    newForm(-1);
    click("btnPrint");
    QVERIFY(form->Sheet()->Stored());
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("营养评价信息保存成功！")});
    QCOMPARE(printed, QStringList{QStringLiteral("NutritionalAssessment|%1").arg(form->Sheet()->ID())});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TNutritionalAssessment")), 1);
}

// Breaks when stepping skips or repeats a sheet, runs past either end, or loses the row.
void tst_wNutritionalAssessment::stepping()
{
    storeSheets(3);
    newForm(1);
    QCOMPARE(text("edtYypjjg"), QStringLiteral("第1次"));
    click("btnNext");
    click("btnNext");
    QCOMPARE(text("edtYypjjg"), QStringLiteral("第3次"));
    click("btnNext");
    QCOMPARE(text("edtYypjjg"), QStringLiteral("第3次"));
    QVERIFY(!child<QToolButton>("btnNext")->isEnabled());
    click("btnPre");
    click("btnPre");
    click("btnPre");
    QCOMPARE(text("edtYypjjg"), QStringLiteral("第1次"));
    QCOMPARE(form->RowIndex(), 1);
    QVERIFY(!child<QToolButton>("btnPre")->isEnabled());
    QVERIFY(child<QToolButton>("btnNext")->isEnabled());
}

void tst_wNutritionalAssessment::nrs2002ReopensWithItsStoredAnswers_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("measured");
    QTest::addColumn<QStringList>("messages");
    TNRS2002 earlier;
    earlier.Height = 160;
    earlier.Weight = 50;
    earlier.BMI = 19.53;
    earlier.Age = 72;
    QString stored;
    earlier.SaveToJSON(stored);
    QTest::newRow("stored answers")
        << stored
        << "1. 人体测量：身高 1.60 m（精确到0.5cm），体重 50 kg（精确到0.2kg），BMI 19.53 kg/m2" << QStringList();
    QTest::newRow("damaged document: from the sheet, and said so")
        << "{\"para\":{\"height\":160,"
        << "1. 人体测量：身高 1.70 m（精确到0.5cm），体重 65 kg（精确到0.2kg），BMI 22.49 kg/m2"
        << QStringList{QStringLiteral("营养风险筛查(NRS2002)的评测记录已损坏，将按当前测量值重新评测。")};
}

// Breaks when a rerun screening ignores the measurements it was made with, a damaged document
// crashes the form or goes unreported, or a cancelled screening changes the sheet.
void tst_wNutritionalAssessment::nrs2002ReopensWithItsStoredAnswers()
{
    QFETCH(QString, document);
    QFETCH(QString, measured);
    QFETCH(QStringList, messages);
    newForm(-1);
    click("btnSaveAndClose");
    fx->db->exec(QStringLiteral("UPDATE TNutritionalAssessment_Items SET cData = '%1', cResult = 3, cPjjg = '有营养风险' "
                                "WHERE ckeyword = 'NRS2002'")
                     .arg(document));
    openList();
    newForm(1);
    fx->messages.sink().entries.clear();
    QString shown;
    WhenModal<TfmNRS2002>([&shown](TfmNRS2002 *dialog) {
        shown = Text(dialog, QStringLiteral("lbl2_1"));
        dialog->reject();
    });
    click("btnNRS2002");
    QCOMPARE(shown, measured);
    QStringList texts;
    for (const auto &e : fx->messages.sink().entries)
        texts << e.text.section(QLatin1Char('\n'), 0, 0);
    QCOMPARE(texts, messages);
    QCOMPARE(text("edtNRS2002Result"), QStringLiteral("有营养风险"));
    QCOMPARE(form->Sheet()->FindItemByKeyword(QStringLiteral("NRS2002"))->cData(), document);
    QVERIFY(!form->HasUnsavedInput());
}

// Breaks when a confirmed screening's score, conclusion or document is not kept with the sheet.
void tst_wNutritionalAssessment::nrs2002ResultIsKept()
{
    newForm(-1);
    WhenModal<TfmNRS2002>([](TfmNRS2002 *dialog) {
        Choose(dialog, QStringLiteral("rg2_2"), 0);
        Choose(dialog, QStringLiteral("rg2_3"), 0);
        ClickOK(dialog);
    });
    click("btnNRS2002");
    const QString conclusion = text("edtNRS2002Result");
    QVERIFY(!conclusion.isEmpty());
    QVERIFY(form->HasUnsavedInput());
    click("btnSaveAndClose");
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cPjjg FROM TNutritionalAssessment_Items WHERE ckeyword = 'NRS2002'")).toString(),
             conclusion);
    TNRS2002 stored;
    stored.LoadFromJSON(fx->db->scalar(QStringLiteral("SELECT cData FROM TNutritionalAssessment_Items WHERE ckeyword = 'NRS2002'")).toString());
    QCOMPARE(stored.Height, 170.0);
    QCOMPARE(stored.Age, child<QSpinBox>("edtAge")->value());
    QCOMPARE(stored.Text, conclusion);
}

void tst_wNutritionalAssessment::rights_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("print");
    QTest::newRow("add bit, new sheet") << int(pvAdd) << false << true << false << false;
    QTest::newRow("add bit, stored sheet") << int(pvAdd) << true << false << false << false;
    QTest::newRow("modify bit, stored sheet") << int(pvModify) << true << true << false << false;
    QTest::newRow("delete and print bits") << int(pvDelete | pvPrint) << true << false << true << true;
}

// Breaks when an operator can save, delete or print what his clinic rights do not allow.
void tst_wNutritionalAssessment::rights()
{
    QFETCH(int, rights);
    QFETCH(bool, stored);
    QFETCH(bool, save);
    QFETCH(bool, remove);
    QFETCH(bool, print);
    if (stored)
        storeSheets(1);
    fx->rights[smNutritionClinic] = rights;
    newForm(stored ? 1 : -1);
    QCOMPARE(child<QToolButton>("btnSaveAndClose")->isEnabled(), save);
    QCOMPARE(child<QToolButton>("btnDelete")->isEnabled(), remove);
    QCOMPARE(child<QToolButton>("btnPrint")->isEnabled(), print);
}

void tst_wNutritionalAssessment::departments_data()
{
    QTest::addColumn<bool>("table");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("no department table yet") << false << QStringList();
    QTest::newRow("departments in pinyin order, live only")
        << true << QStringList{QStringLiteral("外科"), QStringLiteral("营养科")};
}

// Breaks when a database without the department table gets an error for every new sheet, or the
// combo lists deleted departments or in an order that differs by engine.
void tst_wNutritionalAssessment::departments()
{
    QFETCH(bool, table);
    QFETCH(QStringList, listed);
    TTestDatabase *db = fx->db.get();
    db->exec(QStringLiteral("DROP TABLE IF EXISTS BaseDepartment"));
    if (table) {
        db->exec(QStringLiteral("CREATE TABLE BaseDepartment (cID %1, cCode VARCHAR(20) NOT NULL, "
                                "cSurname VARCHAR(100) NOT NULL, cDeleteFlag SMALLINT NOT NULL DEFAULT 0)")
                     .arg(db->isPostgres() ? QStringLiteral("SERIAL PRIMARY KEY")
                                           : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")));
        db->exec(QStringLiteral("INSERT INTO BaseDepartment (cCode, cSurname, cDeleteFlag) VALUES "
                                "('01', '营养科', 0), ('02', '儿科', 1), ('03', '外科', 0)"));
    }
    newForm(-1);
    auto *combo = child<QComboBox>("cmbDept");
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    QCOMPARE(shown, listed);
    QCOMPARE(fx->messages.texts(), QStringList());
    if (!table)
        return;
    combo->setCurrentIndex(1);
    click("btnSaveAndClose");
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cDept FROM TNutritionalAssessment")).toString(), QStringLiteral("营养科"));
}

void tst_wNutritionalAssessment::typingStopsAtTheColumnLength_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("most");
    QTest::newRow("department") << QStringLiteral("cmbDept") << 100;
}

// Breaks when an editable combo whose text is stored takes more characters than its column holds
// (PostgreSQL then refuses the save, SQLite stores it).
void tst_wNutritionalAssessment::typingStopsAtTheColumnLength()
{
    QFETCH(QString, combo);
    QFETCH(int, most);
    newForm(-1);
    auto *box = child<QComboBox>(qPrintable(combo));
    QVERIFY(box->isEditable());
    QTest::keyClicks(box->lineEdit(), QString(most + 5, QLatin1Char('a')));
    QCOMPARE(box->currentText().size(), most);
}

// Breaks when Tab stops on a computed grade box beside the measure: the second value is typed
// into nothing and the third lands in the field of the second.
void tst_wNutritionalAssessment::tabGoesFromEntryToEntry()
{
    newForm(-1);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto *tsf = child<QLineEdit>("edtTSF");
    typeOver(tsf, QStringLiteral("10.5"));
    press(Qt::Key_Tab);
    typeKeys(QApplication::focusWidget(), QStringLiteral("8.5"));
    press(Qt::Key_Tab);
    typeKeys(QApplication::focusWidget(), QStringLiteral("21.5"));
    QCOMPARE(text("edtTSF"), QStringLiteral("10.5"));
    QCOMPARE(text("edtSSF"), QStringLiteral("8.5"));
    QCOMPARE(text("edtAC"), QStringLiteral("21.5"));
    // The grade boxes still take a click, to copy what they say.
    auto *grade = child<QLineEdit>("edtTSFResult");
    ::click(grade);
    QCOMPARE(QApplication::focusWidget(), grade);
}

// Would break if the Enter that closes the refusal of "44.7" in 体重 moved the focus on to 腹围,
// where the weight typed next became a second refusal or a wrong girth.
void tst_wNutritionalAssessment::refusedWeightKeepsTheFocus()
{
    newForm(-1);
    form->show();
    QVERIFY(activate(form.get()));
    auto *weight = child<QSpinBox>("edtWeight");
    auto *girth = child<QSpinBox>("edtAbdominalPerimeter");
    const int girthBefore = girth->value();
    tabInto(weight);
    QCOMPARE(QApplication::focusWidget(), weight);
    TRealMessageBoxes boxes;
    QString caption;
    QString text;
    EnterOnNextBox(&caption, &text);
    QTest::keyClick(weight, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(weight, QStringLiteral("44.7"));
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(text.left(2), QStringLiteral("体重"));
    QCOMPARE(caption, form->windowTitle());
    QVERIFY(activate(form.get())); // the window manager gives the focus back to the form
    QCOMPARE(QApplication::focusWidget(), weight);
    QTest::keyClick(weight, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("45"));
    QCOMPARE(weight->value(), 45);
    QCOMPARE(girth->value(), girthBefore);
}

// Would break if Enter's walk stopped on NRS 2002's 评价 (the next Enter opened the questionnaire,
// Esc closed it and left the focus there, so that Enter alone never got past), if Tab did not
// reach it or Enter there did not open it, or if a questionnaire saved left the focus on 评价,
// where the next Enter opened it again.
void tst_wNutritionalAssessment::enterWalkPassesTheQuestionnaire()
{
    newForm(-1);
    form->show();
    QVERIFY(activate(form.get()));
    QVERIFY(clickTab(child<QTabWidget>("PageControl1"), QStringLiteral("综合评价")));
    auto *score = child<TvxCurEdit>("edtNRS2002");
    auto *screening = child<QToolButton>("btnNRS2002");
    auto *next = child<TvxCurEdit>("edtMNA_SF");
    tabInto(score);
    QCOMPARE(QApplication::focusWidget(), score);
    QCOMPARE(press(Qt::Key_Return), next);
    QCOMPARE(press(Qt::Key_Tab, Qt::ShiftModifier), screening);
    WhenModal<TfmNRS2002>([](TfmNRS2002 *dialog) {
        Choose(dialog, QStringLiteral("rg2_2"), 0);
        Choose(dialog, QStringLiteral("rg2_3"), 0);
        ClickOK(dialog);
    });
    press(Qt::Key_Return);
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(activate(form.get()));
    QVERIFY(!text("edtNRS2002Result").isEmpty());
    QCOMPARE(QApplication::focusWidget(), next);
}

QTEST_MAIN(tst_wNutritionalAssessment)
#include "tst_wNutritionalAssessment.moc"
