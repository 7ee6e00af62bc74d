// The patient window: its quick search, the buttons its rights allow, and the rows that follow
// the patient form's saves and deletes.
#include "FormFixture.h"
#include "Hand.h"
#include "PaintWatch.h"
#include "uTPartReader.h"
#include "uTPatientInfo.h"
#include "uTPatientInfoManager.h"
#include "uTPatientInfos.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

class tst_wMedicalPatient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void quickSearch_data();
    void quickSearch();
    void buttonsFollowRights_data();
    void buttonsFollowRights();
    void savedAndDeletedPatientsFollowInTheGrid();
    void rowClickReadsOnlyChangedRows_data();
    void rowClickReadsOnlyChangedRows();
    void closedWindowLetsGoOfTheRegister();
    void openedAgainActsOnThePatientShown_data();
    void openedAgainActsOnThePatientShown();
    void patientsBeyondTheFirstScreen_data();
    void patientsBeyondTheFirstScreen();
    void searchBeforeTheRestIsRead_data();
    void searchBeforeTheRestIsRead();
    void searchChangedAsThePagesCome_data();
    void searchChangedAsThePagesCome();
    void failedReadShowsNoOldRows_data();
    void failedReadShowsNoOldRows();
    void editByEnterTypesIntoTheForm();
    void savedPatientLeadsToTheList_data();
    void savedPatientLeadsToTheList();
    void searchTypedWhileEditingKeepsOtherRows();
    void patientAddedBeforeTheRestIsRead();
    void keysBeforeTheRestIsRead_data();
    void keysBeforeTheRestIsRead();
    void borderDoubleClickFitsTheWholeRegister();
    void unreadPatientsFoundBeforeTheirPage_data();
    void unreadPatientsFoundBeforeTheirPage();
    void pagesThatShowNothingWaitForNoPaint();
    void laterRegisterAsksWhatItsKeysAsk();

private:
    template <typename T>
    T *child(QWidget *w, const char *name) const
    {
        return w->findChild<T *>(QLatin1String(name));
    }
    void addPatient(const QString &code, const QString &name, int inUse);
    //! Patients P0001 .. P<count> named 甲1 .., written one a day from 2020-01-01 on, in one go.
    void addPatients(int count);
    QStringList shownCodes() const;
    QStringList shownNames() const;
    void clickRow(int row);
    //! The register's window on the manager, shown at a screen's size and active.
    bool openActiveWindow();
    //! The same with the pages after its first screen held back until its reader starts again.
    bool openWindowWithPagesHeld();

    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TPatientInfoManager> manager;
    std::unique_ptr<TfmMedicalPatient> window;
};

void tst_wMedicalPatient::init()
{
    fx = std::make_unique<TFormFixture>();
    fx->rights[smPatient] = kAllPrivileges;
    manager = fx->db->engine()->NewObject<TPatientInfoManager>();
}

void tst_wMedicalPatient::cleanup()
{
    window.reset();
    manager.reset();
    fx.reset();
}

void tst_wMedicalPatient::addPatient(const QString &code, const QString &name, int inUse)
{
    auto p = manager->NewPatientInfo();
    p->SetPatientCode(code);
    p->SetName(name);
    p->SetInUse(inUse);
    p->Insert();
}

void tst_wMedicalPatient::addPatients(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i) {
        const QString written = QDate(2020, 1, 1).addDays(i).toString(Qt::ISODate) + QStringLiteral(" 08:00:00");
        rows.append({QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("甲%1").arg(i), 0, written,
                     QStringLiteral("J")});
    }
    // In one COPY on a server: an insert a row there is a round trip a row, which for the larger
    // registers here took longer than all the rest of the test.
    TTransactionGuard transaction(fx->db->connection());
    TClientDataSet ds(fx->db->connection());
    ds.InsertRows(QStringLiteral("TPatientInfo"),
                  {QStringLiteral("cPatientCode"), QStringLiteral("cName"), QStringLiteral("cInUse"),
                   QStringLiteral("cOperatorDatetime"), QStringLiteral("cPinyin")},
                  rows);
    QVERIFY(transaction.Commit());
}

QStringList tst_wMedicalPatient::shownCodes() const
{
    auto *grid = child<TvxStringGrid>(window.get(), "GrdPatientManager");
    QStringList codes;
    for (int r = 1; r < grid->RowCount() - 1; ++r) {
        const QString code = grid->GetCellByKey(QStringLiteral("cPatientCode"), r);
        if (!code.isEmpty())
            codes.append(code);
    }
    return codes;
}

QStringList tst_wMedicalPatient::shownNames() const
{
    auto *grid = child<TvxStringGrid>(window.get(), "GrdPatientManager");
    QStringList names;
    for (int r = 1; r < grid->RowCount() - 1; ++r) {
        if (!grid->GetCellByKey(QStringLiteral("@cID"), r).isEmpty())
            names.append(grid->GetCellByKey(QStringLiteral("cName"), r));
    }
    return names;
}

void tst_wMedicalPatient::clickRow(int row)
{
    child<TvxStringGrid>(window.get(), "GrdPatientManager")->SetCurrentCell(1, row);
    window->btnViewClick();
}

bool tst_wMedicalPatient::openActiveWindow()
{
    window = std::make_unique<TfmMedicalPatient>();
    window->SetManager(manager.get());
    window->resize(1366, 768);
    window->show();
    return activate(window.get());
}

bool tst_wMedicalPatient::openWindowWithPagesHeld()
{
    window = std::make_unique<TfmMedicalPatient>();
    window->SetManager(manager.get());
    window->PartReader()->Stop();
    window->resize(1366, 768);
    window->show();
    return activate(window.get());
}

void tst_wMedicalPatient::quickSearch_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("frozenToo");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("all in use") << QString() << false << QStringList{"0000000001", "0000000002", "ZS00000003"};
    QTest::newRow("frozen too") << QString() << true
                                << QStringList{"0000000001", "0000000002", "ZS00000003", "0000000004"};
    QTest::newRow("initials and number start") << QStringLiteral("ZS") << false
                                               << QStringList{"0000000001", "ZS00000003"};
    QTest::newRow("lower case") << QStringLiteral("zs") << false << QStringList{"0000000001", "ZS00000003"};
    QTest::newRow("number start only") << QStringLiteral("00000000") << false
                                       << QStringList{"0000000001", "0000000002"};
    QTest::newRow("inner digits no match") << QStringLiteral("00000003") << false << QStringList{};
    QTest::newRow("frozen by name") << QStringLiteral("赵") << true << QStringList{"0000000004"};
}

// Breaks when the search misses initials or letter case, matches numbers in the middle, or
// shows frozen patients unasked.
void tst_wMedicalPatient::quickSearch()
{
    QFETCH(QString, key);
    QFETCH(bool, frozenToo);
    QFETCH(QStringList, codes);
    addPatient(QStringLiteral("0000000001"), QStringLiteral("张三"), 0);
    addPatient(QStringLiteral("0000000002"), QStringLiteral("李四"), 0);
    addPatient(QStringLiteral("ZS00000003"), QStringLiteral("王五"), 0);
    addPatient(QStringLiteral("0000000004"), QStringLiteral("赵六"), 1);
    window = std::make_unique<TfmMedicalPatient>();
    window->SetManager(manager.get());
    child<QCheckBox>(window.get(), "cbInUse")->setChecked(frozenToo);
    child<QLineEdit>(window.get(), "edtQueryKey")->setText(key);
    QCOMPARE(shownCodes(), codes);
}

void tst_wMedicalPatient::buttonsFollowRights_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("clinic");
    QTest::newRow("access only") << int(pvAccess) << false << false << false;
    QTest::newRow("browse") << int(pvBrowse) << false << true << false;
    QTest::newRow("modify") << int(pvModify) << false << true << false;
    QTest::newRow("add and special") << (pvAdd | pvSpecial) << true << false << true;
}

// Breaks when a button is offered without its right.
void tst_wMedicalPatient::buttonsFollowRights()
{
    QFETCH(int, rights);
    QFETCH(bool, add);
    QFETCH(bool, edit);
    QFETCH(bool, clinic);
    fx->rights[smPatient] = rights;
    window = std::make_unique<TfmMedicalPatient>();
    QCOMPARE(child<QToolButton>(window.get(), "btnAdd")->isEnabled(), add);
    QCOMPARE(child<QToolButton>(window.get(), "btnModifie")->isEnabled(), edit);
    QCOMPARE(child<QToolButton>(window.get(), "btnNA")->isEnabled(), clinic);
}

// Breaks when a saved patient does not get (or gets a second) grid row, or a deleted one keeps it.
void tst_wMedicalPatient::savedAndDeletedPatientsFollowInTheGrid()
{
    addPatient(QStringLiteral("0000000001"), QStringLiteral("张三"), 0);
    window = std::make_unique<TfmMedicalPatient>();
    window->SetManager(manager.get());
    window->NewPatient();
    TfmMedicalPatientInfo *info = window->InfoForm();
    QVERIFY(info);
    child<QLineEdit>(info, "edtName")->setText(QStringLiteral("刘备"));
    child<QComboBox>(info, "cmbGender")->setCurrentIndex(0);
    child<TvxCurEdit>(info, "edtAge")->SetValue(TCurrency::FromDouble(50));
    info->edtAgeExit();
    info->SaveChecked();
    QCOMPARE(shownCodes(), (QStringList{"0000000001", "0000000002"}));
    auto *grid = child<TvxStringGrid>(window.get(), "GrdPatientManager");
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cName"), grid->Row()), QStringLiteral("刘备"));

    // Found by its initials, opened for editing, saved again: still one row.
    child<QLineEdit>(window.get(), "edtQueryKey")->setText(QStringLiteral("lb"));
    QCOMPARE(shownCodes(), QStringList{"0000000002"});
    grid->SetCurrentCell(1, 1);
    window->btnViewClick();
    auto *edit = child<QToolButton>(window.get(), "btnModifie");
    edit->setChecked(true);
    window->ToggleEdit();
    QVERIFY(info->EditMode());
    QCOMPARE(edit->text(), QStringLiteral("取消"));
    child<QLineEdit>(info, "edtCaseNo")->setText(QStringLiteral("ZY001"));
    info->SaveChecked();
    QCOMPARE(shownCodes(), QStringList{"0000000002"});
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cCaseNo"), 1), QStringLiteral("ZY001"));
    QCOMPARE(manager->PatientInfos()->RowsRead(), 1); // the save read its own patient only
    QCOMPARE(edit->text(), QStringLiteral("编辑"));

    fx->messages.sink().answers = {TMessageSink::Yes};
    info->DeletePatient();
    QCOMPARE(shownCodes(), QStringList{});
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TPatientInfo")), 1);
}

void tst_wMedicalPatient::rowClickReadsOnlyChangedRows_data()
{
    QTest::addColumn<QString>("elsewhere");
    QTest::addColumn<int>("rowsRead");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("shownName");
    QTest::newRow("nothing changed") << QString() << 1 << QStringList{"张三", "李四", "王五"} << QStringLiteral("张三");
    QTest::newRow("renamed elsewhere")
        << QStringLiteral("UPDATE TPatientInfo SET cName = '钱八', cPinyin = 'QB', cOperatorDatetime = '2021-03-01 08:00:00' "
                          "WHERE cPatientCode = '0000000002'")
        << 2 << QStringList{"张三", "钱八", "王五"} << QStringLiteral("张三");
    QTest::newRow("clicked patient written with an older time")
        << QStringLiteral("UPDATE TPatientInfo SET cName = '张三丰', cOperatorDatetime = '2019-01-01 08:00:00' "
                          "WHERE cPatientCode = '0000000001'")
        << 1 << QStringList{"张三丰", "李四", "王五"} << QStringLiteral("张三丰");
    QTest::newRow("added elsewhere")
        << QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cInUse, cOperatorDatetime, cPinyin) "
                          "VALUES ('0000000009', '孙七', 0, '2021-03-01 08:00:00', 'SQ')")
        << 2 << QStringList{"张三", "李四", "王五", "孙七"} << QStringLiteral("张三");
    QTest::newRow("deleted elsewhere") << QStringLiteral("DELETE FROM TPatientInfo WHERE cPatientCode = '0000000002'") << 1
                                       << QStringList{"张三", "王五"} << QStringLiteral("张三");
}

// Breaks when a click reads the whole register again (the count of rows read grows), or when
// what another workstation added, renamed or deleted does not reach the grid and the patient
// form at the next click.
void tst_wMedicalPatient::rowClickReadsOnlyChangedRows()
{
    QFETCH(QString, elsewhere);
    QFETCH(int, rowsRead);
    QFETCH(QStringList, names);
    QFETCH(QString, shownName);
    addPatient(QStringLiteral("0000000001"), QStringLiteral("张三"), 0);
    addPatient(QStringLiteral("0000000002"), QStringLiteral("李四"), 0);
    addPatient(QStringLiteral("0000000003"), QStringLiteral("王五"), 0);
    // A register written over the past days, one save at a time.
    for (int i = 1; i <= 3; ++i)
        fx->db->exec(QStringLiteral("UPDATE TPatientInfo SET cOperatorDatetime = '2020-01-0%1 08:00:00' "
                                    "WHERE cPatientCode = '000000000%1'")
                         .arg(i));
    window = std::make_unique<TfmMedicalPatient>();
    window->SetManager(manager.get());
    TPatientInfos *list = manager->PatientInfos();
    clickRow(1);
    QCOMPARE(list->RowsRead(), 1);

    if (!elsewhere.isEmpty()) {
        TOtherWorkstation other(*fx->db, elsewhere);
        QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    }
    clickRow(1);
    QCOMPARE(list->RowsRead(), rowsRead);
    QCOMPARE(shownNames(), names);
    QCOMPARE(child<QLabel>(window->InfoForm(), "lblViewName")->text(), shownName);
    QCOMPARE(list->DataSet()->RecordCount(), int(names.size()));
    // What was read once is not read again.
    clickRow(2);
    QCOMPARE(list->RowsRead(), 1);
    // The search finds a patient renamed or added elsewhere by the new name's initials.
    child<QLineEdit>(window.get(), "edtQueryKey")->setText(QStringLiteral("QB"));
    QCOMPARE(shownNames(), names.contains(QStringLiteral("钱八")) ? QStringList{"钱八"} : QStringList{});
}

// Closed, the window lets go of the register it read; shown again, it reads the register anew
// from its first screen with the search typed and the patient chosen. Breaks when a closed window
// keeps its rows or goes on reading pages, when it comes back empty or with the rows of before (a
// patient added meanwhile missing), or when it loses the search or the chosen patient.
void tst_wMedicalPatient::closedWindowLetsGoOfTheRegister()
{
    constexpr int count = 2500;
    addPatients(count);
    window = std::make_unique<TfmMedicalPatient>();
    window->SetManager(manager.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *grid = child<TvxStringGrid>(window.get(), "GrdPatientManager");
    ::clickRow(grid, 3);
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cPatientCode"), grid->Row()), QStringLiteral("P0003"));

    click(child<QToolButton>(window.get(), "btnClose"));
    QVERIFY(!window->isVisible());
    QVERIFY(!manager->PatientInfos()->DataSet()->Active());
    QVERIFY(shownCodes().isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(!manager->PatientInfos()->DataSet()->Active()); // no page read while closed

    addPatient(QStringLiteral("P9999"), QStringLiteral("新病人"), 0);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cPatientCode"), grid->Row()), QStringLiteral("P0003"));
    QTRY_VERIFY_WITH_TIMEOUT(window->ListComplete(), 20000);
    QStringList codes = shownCodes();
    QCOMPARE(codes.size(), count + 1);
    QCOMPARE(codes.first(), QStringLiteral("P0001"));
    QCOMPARE(codes.last(), QStringLiteral("P9999"));

    auto *search = child<QLineEdit>(window.get(), "edtQueryKey");
    typeInto(search, QStringLiteral("P249"));
    codes = shownCodes();
    QCOMPARE(codes.size(), 10);
    click(child<QToolButton>(window.get(), "btnClose"));
    QVERIFY(shownCodes().isEmpty());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(search->text(), QStringLiteral("P249"));
    QTRY_VERIFY_WITH_TIMEOUT(window->ListComplete(), 20000);
    QCOMPARE(shownCodes(), codes);
}

void tst_wMedicalPatient::openedAgainActsOnThePatientShown_data()
{
    QTest::addColumn<QString>("elsewhere"); // written while the register is closed
    QTest::addColumn<QString>("typed");     // typed into the search at once after it opens again
    QTest::addColumn<bool>("fitted");       // a column fitted by its border at once after it opens again
    QTest::addColumn<QString>("current");   // the patient current once the register is whole
    QTest::newRow("chosen beyond the first part") << QString() << QString() << false << QStringLiteral("P2500");
    QTest::newRow("chosen beyond the first part, a column fitted at once")
        << QString() << QString() << true << QStringLiteral("P2500");
    QTest::newRow("chosen patient deleted elsewhere")
        << QStringLiteral("DELETE FROM TPatientInfo WHERE cPatientCode = 'P2500'") << QString() << false << QStringLiteral("P0001");
    QTest::newRow("search typed at once, matches beyond the first part")
        << QString() << QStringLiteral("P24") << false << QStringLiteral("P2400");
}

// The register opened again makes the patient chosen before current again once the part holding
// it is read; until then, and when it cannot be, the form beside the list shows the patient of
// the current row, and a search typed at once makes its first match current once the list is
// whole. Breaks when the form shows one patient while the current row, which 医嘱(N) acts on,
// holds another, when a search leaves the current row on the blank row below its matches, or
// when the chosen patient is given up while the rows read for a fitted column wait to join.
void tst_wMedicalPatient::openedAgainActsOnThePatientShown()
{
    QFETCH(QString, elsewhere);
    QFETCH(QString, typed);
    QFETCH(bool, fitted);
    QFETCH(QString, current);
    addPatients(2500);
    QVERIFY(openActiveWindow());
    QString clinicFor;
    window->ShowClinicHook = [&](TDataObjectRoot *, TPatientInfo *patient) { clinicFor = patient->pPatientCode(); };
    auto *grid = child<TvxStringGrid>(window.get(), "GrdPatientManager");
    const auto currentName = [grid] {
        const int row = grid->Row();
        return row >= 1 && row < grid->RowCount() - 1 ? grid->GetCellByKey(QStringLiteral("cName"), row) : QString();
    };
    const auto formName = [this] {
        TfmMedicalPatientInfo *info = window->InfoForm();
        return info && !info->isHidden() ? child<QLabel>(info, "lblViewName")->text() : QString();
    };
    QVERIFY(tabTo(grid));
    press(Qt::Key_Down);
    press(Qt::Key_End, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(window->ListComplete() && !window->WholeListWorkPending(), 20000);
    QTRY_COMPARE(formName(), QStringLiteral("甲2500"));

    click(child<QToolButton>(window.get(), "btnClose"));
    if (!elsewhere.isEmpty()) {
        TOtherWorkstation other(*fx->db, elsewhere);
        QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    }
    // The search is typed, and the form compared, before the event loop has run: before any
    // page is read.
    window->show();
    if (!typed.isEmpty())
        typeKeys(child<QLineEdit>(window.get(), "edtQueryKey"), typed);
    if (fitted) {
        QHeaderView *titles = grid->horizontalHeader();
        const int name = grid->IndexOfKey(QStringLiteral("cName")) - 1;
        QTest::mouseDClick(titles->viewport(), Qt::LeftButton, {},
                           QPoint(titles->sectionViewportPosition(name) + titles->sectionSize(name) - 1, titles->height() / 2));
    }
    QVERIFY(!window->ListComplete());
    QCOMPARE(formName(), currentName());
    QVERIFY(activate(window.get()));
    QTRY_VERIFY_WITH_TIMEOUT(window->ListComplete() && !window->WholeListWorkPending(), 20000);
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cPatientCode"), grid->Row()), current);
    QCOMPARE(formName(), currentName());
    press(Qt::Key_N, Qt::AltModifier); // clicks 医嘱 a moment later, as the button shows its press
    QTRY_COMPARE(clinicFor, current);
    QCOMPARE(fx->messages.texts(), QStringList());
}

void tst_wMedicalPatient::patientsBeyondTheFirstScreen_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("search at once") << QStringLiteral("search");
    QTest::newRow("click at once") << QStringLiteral("click");
    QTest::newRow("click after the pages") << QStringLiteral("idle");
    QTest::newRow("window shown, pages after its first screen") << QStringLiteral("shown");
}

// The window opens on its first screen of patients and reads the rest later. Breaks when a
// search or a click before the rest is read never finds a patient beyond the first screen, when the
// pages lose, repeat or reorder patients, or when a page read after another workstation wrote
// hides that write from the next click (the latest operate time taken from the pages, which
// were read after the write, instead of from the register as it was opened), or when a page is
// read before the shown window has painted its first screen (which it then holds back).
void tst_wMedicalPatient::patientsBeyondTheFirstScreen()
{
    QFETCH(QString, action);
    constexpr int count = 2500;
    addPatients(count);
    window = std::make_unique<TfmMedicalPatient>();
    window->SetManager(manager.get());
    QVERIFY(!window->ListComplete());
    QVERIFY(shownCodes().size() < count);
    const int firstScreen = manager->PatientInfos()->DataSet()->RecordCount();

    // Another workstation renames the first patient, then writes one of the last at a later time.
    {
        TOtherWorkstation other(*fx->db, QStringLiteral("UPDATE TPatientInfo SET cName = '钱八', cPinyin = 'QB', "
                                                        "cOperatorDatetime = '2030-01-01 08:00:00' WHERE cPatientCode = 'P0001'"));
        QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    }
    {
        TOtherWorkstation other(*fx->db, QStringLiteral("UPDATE TPatientInfo SET cOperatorDatetime = '2030-01-02 08:00:00' "
                                                        "WHERE cPatientCode = 'P2400'"));
        QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    }
    if (action == QLatin1String("search")) {
        typeKeys(child<QLineEdit>(window.get(), "edtQueryKey"), QStringLiteral("P2499"));
        QVERIFY(!window->ListComplete());
        QTRY_COMPARE_WITH_TIMEOUT(shownCodes(), QStringList{"P2499"}, 20000);
        child<QLineEdit>(window.get(), "edtQueryKey")->clear();
    } else if (action == QLatin1String("idle")) {
        QTRY_VERIFY_WITH_TIMEOUT(window->ListComplete(), 20000);
    } else if (action == QLatin1String("shown")) {
        int heldAtFirstPaint = -1;
        TPaintWatch watch(child<TvxStringGrid>(window.get(), "GrdPatientManager")->viewport(), [&] {
            if (heldAtFirstPaint < 0)
                heldAtFirstPaint = manager->PatientInfos()->DataSet()->RecordCount();
        });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(window->ListComplete(), 20000);
        QCOMPARE(heldAtFirstPaint, firstScreen);
    }
    clickRow(2);
    QVERIFY(window->ListComplete());
    QCOMPARE(child<QLabel>(window->InfoForm(), "lblViewName")->text(), QStringLiteral("甲2"));
    const QStringList codes = shownCodes();
    QCOMPARE(codes.size(), count);
    QCOMPARE(codes.first(), QStringLiteral("P0001"));
    QCOMPARE(codes.last(), QStringLiteral("P2500"));
    QVERIFY(std::is_sorted(codes.begin(), codes.end()));
    QCOMPARE(shownNames().first(), QStringLiteral("钱八"));
    QCOMPARE(manager->PatientInfos()->DataSet()->RecordCount(), count);
}

void tst_wMedicalPatient::searchBeforeTheRestIsRead_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("frozenToo");
    QTest::addColumn<QStringList>("codes");
    QStringList everyJia;
    for (int i = 1; i <= 2500; ++i)
        everyJia << QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
    QTest::newRow("stored initials, lower case") << QStringLiteral("zs") << false << QStringList{"Q0001"};
    QTest::newRow("name") << QStringLiteral("张三") << false << QStringList{"Q0001"};
    QTest::newRow("name running into its initials") << QStringLiteral("三z") << false << QStringList{"Q0001"};
    QTest::newRow("initials never stored") << QStringLiteral("ww") << false << QStringList{"Q0003"};
    QTest::newRow("frozen hidden") << QStringLiteral("zl") << false << QStringList{};
    QTest::newRow("frozen asked for") << QStringLiteral("zl") << true << QStringList{"Q0002"};
    QTest::newRow("number start") << QStringLiteral("q000") << false << QStringList{"Q0001", "Q0003", "Q0004"};
    QTest::newRow("digits inside a number") << QStringLiteral("0003") << false << QStringList{};
    QTest::newRow("number of digits, also in names") << QStringLiteral("2027") << false << QStringList{"P2027", "20270001", "20270002"};
    QTest::newRow("a whole number of digits") << QStringLiteral("20270002") << false << QStringList{"20270002"};
    QTest::newRow("digit in stored initials") << QStringLiteral("s9") << false << QStringList{"Q0004"};
    QTest::newRow("digits of a name running into its initials") << QStringLiteral("7s2") << false << QStringList{"20270002"};
    QTest::newRow("read and unread") << QStringLiteral("P01") << false << everyJia.mid(99, 100);
    QTest::newRow("unread only") << QStringLiteral("P24") << false << everyJia.mid(2399, 100);
    QTest::newRow("more than a screen") << QStringLiteral("j") << false << everyJia;
    QTest::newRow("a name part of more than a screen") << QStringLiteral("甲") << false << everyJia;
}

// A search typed as soon as the register opens is answered at once from the patients read so
// far, and the pages bring in the other matches as they read them. Breaks when a keystroke reads
// from the database (it then waits on the server), when it shows other patients than the same
// search over the rows read, or when, once the register is in, the grid holds other patients
// than the same search over the whole register (initials stored or not, letter case, frozen
// patients, a number matched inside, digits in a name or its initials), some twice or out of
// key order.
void tst_wMedicalPatient::searchBeforeTheRestIsRead()
{
    QFETCH(QString, key);
    QFETCH(bool, frozenToo);
    QFETCH(QStringList, codes);
    addPatients(2500);
    fx->db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cInUse, cOperatorDatetime, cPinyin) VALUES "
                                "('Q0001', '张三', 0, '2027-01-01 08:00:00', 'ZS'), "
                                "('Q0002', '赵六', 1, '2027-01-02 08:00:00', 'ZL'), "
                                "('Q0003', '王五', 0, '2027-01-03 08:00:00', NULL), "
                                "('20270001', '钱七', 0, '2027-01-04 08:00:00', 'QQ'), "
                                "('20270002', '孙2027', 0, '2027-01-05 08:00:00', NULL), "
                                "('Q0004', '李四', 0, '2027-01-06 08:00:00', 'LS9')"));
    window = std::make_unique<TfmMedicalPatient>();
    window->SetManager(manager.get());
    const TClientDataSet *list = manager->PatientInfos()->DataSet();
    const int firstPart = list->RecordCount();
    QSet<QString> held;
    for (int r = 0; r < firstPart; ++r)
        held.insert(list->Value(r, list->FieldIndex(QStringLiteral("cPatientCode"))).toString());
    if (frozenToo)
        click(child<QCheckBox>(window.get(), "cbInUse"));
    typeKeys(child<QLineEdit>(window.get(), "edtQueryKey"), key);
    QVERIFY(!window->ListComplete());
    QCOMPARE(list->RecordCount(), firstPart);
    QStringList atOnce;
    std::copy_if(codes.cbegin(), codes.cend(), std::back_inserter(atOnce), [&](const QString &c) { return held.contains(c); });
    QCOMPARE(shownCodes(), atOnce);

    QTRY_VERIFY_WITH_TIMEOUT(window->ListComplete(), 20000);
    QCOMPARE(shownCodes(), codes);
    // No blank row among them: the grid's rows are the matches and its one blank row below.
    if (!codes.isEmpty())
        QCOMPARE(child<TvxStringGrid>(window.get(), "GrdPatientManager")->RowCount(), codes.size() + 2);
}

void tst_wMedicalPatient::searchChangedAsThePagesCome_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("later");
    QTest::addColumn<QStringList>("codes");
    // Patients whose number ends in 7 are frozen.
    const auto matches = [](const QString &key, bool frozenToo) {
        QStringList codes;
        for (int i = 1; i <= 2500; ++i) {
            if (QStringLiteral("甲%1").arg(i).contains(key) && (frozenToo || i % 10 != 7))
                codes << QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
        }
        return codes;
    };
    QTest::newRow("typed on") << QStringLiteral("甲1") << QStringLiteral("2") << matches(QStringLiteral("甲12"), false);
    QTest::newRow("taken back") << QStringLiteral("甲12") << QStringLiteral("backspace") << matches(QStringLiteral("甲1"), false);
    QTest::newRow("frozen ticked") << QStringLiteral("甲1") << QStringLiteral("box") << matches(QStringLiteral("甲1"), true);
    QTest::newRow("emptied") << QStringLiteral("甲2") << QStringLiteral("clear") << matches(QStringLiteral("甲"), false);
}

// The key or the check box changed after the pages have brought some matches and before the
// whole register is in. Breaks when a match of the earlier key or box state stays or joins
// later, when one of the new state is missing, or when a patient shows twice or out of order.
void tst_wMedicalPatient::searchChangedAsThePagesCome()
{
    QFETCH(QString, key);
    QFETCH(QString, later);
    QFETCH(QStringList, codes);
    addPatients(2500);
    fx->db->exec(QStringLiteral("UPDATE TPatientInfo SET cInUse = 1 WHERE cPatientCode LIKE '%7'"));
    window = std::make_unique<TfmMedicalPatient>();
    window->SetManager(manager.get());
    window->show();
    auto *grid = child<TvxStringGrid>(window.get(), "GrdPatientManager");
    auto *search = child<QLineEdit>(window.get(), "edtQueryKey");
    // The change comes in the pass after the first page that brings matches.
    bool changed = false, wholeBefore = false;
    QMetaObject::Connection joined = connect(grid->model(), &QAbstractItemModel::rowsInserted, this, [&] {
        disconnect(joined);
        QTimer::singleShot(0, this, [&] {
            wholeBefore = window->ListComplete();
            if (later == QLatin1String("backspace"))
                QTest::keyClick(search, Qt::Key_Backspace);
            else if (later == QLatin1String("box"))
                click(child<QCheckBox>(window.get(), "cbInUse"));
            else if (later == QLatin1String("clear"))
                click(child<QToolButton>(window.get(), "btnClearCode"));
            else
                typeKeys(search, later);
            changed = true;
        });
    });
    // Typed before the event loop has run, so before any page is read.
    typeKeys(search, key);
    QTRY_VERIFY_WITH_TIMEOUT(changed && window->ListComplete(), 20000);
    QVERIFY2(!wholeBefore, "the register was whole before the change");
    QCOMPARE(shownCodes(), codes);
}

void tst_wMedicalPatient::failedReadShowsNoOldRows_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("window opened") << QStringLiteral("open");
    QTest::newRow("row clicked") << QStringLiteral("click");
    QTest::newRow("search beyond the first screen") << QStringLiteral("search");
}

// Breaks when a read of the register that fails (a session the server ended, a table gone)
// leaves the rows of the last read on screen as if they were its answer, fails without a word,
// or does not name a lost connection as such; or when a key typed in the search waits on the
// database rather than showing the matches among the patients read.
void tst_wMedicalPatient::failedReadShowsNoOldRows()
{
    QFETCH(QString, action);
    // More than the first screen for the search, which must then read the rest.
    addPatients(action == QLatin1String("search") ? 200 : 3);
    window = std::make_unique<TfmMedicalPatient>();
    if (action != QLatin1String("open")) {
        window->SetManager(manager.get());
        QVERIFY(!shownCodes().isEmpty());
    }
    if (action == QLatin1String("click")) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    if (fx->db->isPostgres())
        fx->db->EndSessions();
    else
        fx->db->exec(QStringLiteral("ALTER TABLE TPatientInfo RENAME TO TPatientInfoGone"));

    if (action == QLatin1String("open"))
        window->SetManager(manager.get());
    else if (action == QLatin1String("click"))
        ::clickRow(child<TvxStringGrid>(window.get(), "GrdPatientManager"), 1);
    if (action == QLatin1String("search")) {
        // The key is answered from the patients read, without the database; the page read
        // after it fails.
        QTest::keyClicks(child<QLineEdit>(window.get(), "edtQueryKey"), QStringLiteral("P01"));
        QCOMPARE(shownCodes().size(), 51);
        QVERIFY(fx->messages.texts().isEmpty());
        QTRY_COMPARE(shownCodes(), QStringList());
    }
    QCOMPARE(shownCodes(), QStringList());
    const QString said = fx->messages.texts().join(QLatin1Char('\n'));
    QVERIFY2(said.contains(fx->db->isPostgres() ? QStringLiteral("连接已断开") : QStringLiteral("数据库操作出现错误")),
             qPrintable(said));
}

// 编辑 pressed by Enter opens the chosen patient for editing with the keyboard in its first field,
// as 新建 does. Breaks when Enter's move-on takes the focus past the form to the register's next
// button, so the name typed next goes nowhere.
void tst_wMedicalPatient::editByEnterTypesIntoTheForm()
{
    addPatient(QStringLiteral("0000000001"), QStringLiteral("张三"), 0);
    QVERIFY(openActiveWindow());
    auto *grid = child<TvxStringGrid>(window.get(), "GrdPatientManager");
    QTRY_VERIFY(!grid->GetCellByKey(QStringLiteral("cName"), 1).isEmpty());
    ::clickRow(grid, 1);
    TfmMedicalPatientInfo *info = window->InfoForm();
    QVERIFY(info);
    auto *edit = child<QToolButton>(window.get(), "btnModifie");
    QVERIFY(tabTo(edit));
    press(Qt::Key_Return);
    QVERIFY(info->EditMode());
    QCOMPARE(edit->text(), QStringLiteral("取消"));
    auto *name = child<QLineEdit>(info, "edtName");
    QCOMPARE(QApplication::focusWidget(), name);
    press(Qt::Key_End);
    typeKeys(name, QStringLiteral("丰"));
    QCOMPARE(name->text(), QStringLiteral("张三丰"));
}

void tst_wMedicalPatient::savedPatientLeadsToTheList_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("保存 by Enter") << false;
    QTest::newRow("保存 clicked") << true;
}

// Would break if the focus stayed on the saved patient's form, shown read only where Enter does
// nothing, instead of going to the register's list on that patient's row.
void tst_wMedicalPatient::savedPatientLeadsToTheList()
{
    QFETCH(bool, byMouse);
    addPatient(QStringLiteral("0000000001"), QStringLiteral("张三"), 0);
    addPatient(QStringLiteral("0000000002"), QStringLiteral("李四"), 0);
    fx->db->exec(QStringLiteral("UPDATE TPatientInfo SET cGender = '男', cBirth = '1970-01-01'"));
    QVERIFY(openActiveWindow());
    auto *grid = child<TvxStringGrid>(window.get(), "GrdPatientManager");
    QTRY_COMPARE(shownNames(), (QStringList{"张三", "李四"}));
    ::clickRow(grid, 2);
    click(child<QToolButton>(window.get(), "btnModifie"));
    TfmMedicalPatientInfo *info = window->InfoForm();
    QVERIFY(info && info->EditMode());
    typeOver(child<QLineEdit>(info, "edtCaseNo"), QStringLiteral("ZY9"));
    auto *save = child<QPushButton>(info, "btnSave1");
    if (byMouse) {
        click(save);
    } else {
        QVERIFY(tabTo(save));
        press(Qt::Key_Return);
    }
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TPatientInfo WHERE cCaseNo = 'ZY9' AND cName = '李四'")), 1);
    QVERIFY(!info->EditMode());
    QCOMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cName"), grid->Row()), QStringLiteral("李四"));
}

// A search typed while a patient is edited changes the rows under the form; the save then writes
// the patient's own row, if shown. Breaks when the save writes over the row that now stands where
// the patient's stood (another patient then vanishes from the grid, and the edited one shows
// under a search that does not find it).
void tst_wMedicalPatient::searchTypedWhileEditingKeepsOtherRows()
{
    addPatient(QStringLiteral("0000000001"), QStringLiteral("张三"), 0);
    addPatient(QStringLiteral("0000000002"), QStringLiteral("李四"), 0);
    addPatient(QStringLiteral("0000000003"), QStringLiteral("赵六"), 0);
    fx->db->exec(QStringLiteral("UPDATE TPatientInfo SET cGender = '男', cBirth = '1970-01-01'"));
    QVERIFY(openActiveWindow());
    auto *grid = child<TvxStringGrid>(window.get(), "GrdPatientManager");
    QTRY_COMPARE(shownNames(), (QStringList{"张三", "李四", "赵六"}));
    ::clickRow(grid, 2);
    click(child<QToolButton>(window.get(), "btnModifie"));
    TfmMedicalPatientInfo *info = window->InfoForm();
    QVERIFY(info && info->EditMode());
    typeInto(child<QLineEdit>(window.get(), "edtQueryKey"), QStringLiteral("z"));
    QCOMPARE(shownNames(), (QStringList{"张三", "赵六"}));
    typeOver(child<QLineEdit>(info, "edtCaseNo"), QStringLiteral("ZY9"));
    click(child<QPushButton>(info, "btnSave1"));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TPatientInfo WHERE cCaseNo = 'ZY9' AND cName = '李四'")), 1);
    QCOMPARE(shownNames(), (QStringList{"张三", "赵六"}));
    click(child<QToolButton>(window.get(), "btnClearCode"));
    QCOMPARE(shownNames(), (QStringList{"张三", "李四", "赵六"}));
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cCaseNo"), 2), QStringLiteral("ZY9"));
}

// A patient added before the pages have read the whole register. Breaks when the rows the pages
// bring afterwards join after the new patient's row rather than before it (the register then
// shows out of key order), or when the new patient shows twice.
void tst_wMedicalPatient::patientAddedBeforeTheRestIsRead()
{
    addPatients(30000);
    // Numbers of digits, which the next patient's number counts on from.
    fx->db->exec(QStringLiteral("UPDATE TPatientInfo SET cPatientCode = '00000' || substr(cPatientCode, 2)"));
    QVERIFY(openActiveWindow());
    click(child<QToolButton>(window.get(), "btnAdd"));
    TfmMedicalPatientInfo *info = window->InfoForm();
    QVERIFY(info);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(info, "edtName"));
    CommitText(QApplication::focusWidget(), QStringLiteral("刘备"));
    // Keys that let no page be read meanwhile: Tab to 性别 and Down to its first item.
    QCOMPARE(press(Qt::Key_Tab), child<QComboBox>(info, "cmbGender"));
    press(Qt::Key_Down);
    QCOMPARE(child<QComboBox>(info, "cmbGender")->currentText(), QStringLiteral("男"));
    typeOver(child<TvxCurEdit>(info, "edtAge"), QStringLiteral("50"));
    QVERIFY(!window->ListComplete());
    click(child<QPushButton>(info, "btnSave1"));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TPatientInfo")), 30001);
    QTRY_VERIFY_WITH_TIMEOUT(window->ListComplete(), 20000);
    auto *grid = child<TvxStringGrid>(window.get(), "GrdPatientManager");
    QList<int> keys;
    for (int r = 1; r < grid->RowCount() - 1; ++r) {
        if (const QString key = grid->GetCellByKey(QStringLiteral("@cID"), r); !key.isEmpty())
            keys.append(key.toInt());
    }
    QCOMPARE(keys.size(), 30001);
    QVERIFY(std::adjacent_find(keys.cbegin(), keys.cend(), std::greater_equal<int>()) == keys.cend());
    QCOMPARE(shownNames().last(), QStringLiteral("刘备"));
}

void tst_wMedicalPatient::keysBeforeTheRestIsRead_data()
{
    //! Patients beyond the first screen: all of them, or exactly one part's worth, so that the
    //! part after it brings nobody and only says that the register is whole.
    QTest::addColumn<bool>("restOnePart");
    QTest::newRow("a long register, its pages running") << false;
    QTest::newRow("the rest one part exactly, the part after it empty") << true;
}

// The keys show the patient they reach while the rest of the register is still being read, and
// once it is in, the row the grid then holds: Ctrl+End's, the register's last. Breaks when a key
// reads the whole rest at once to show a row (Ctrl+End then held the window up for the whole
// register), when Ctrl+End stays on the last patient read when it was pressed (as it did when the
// part that completed the register brought no row, and the rows that waited joined only after
// the key was carried out), or when the patient beside the list is not the one on the grid's
// current row.
void tst_wMedicalPatient::keysBeforeTheRestIsRead()
{
    QFETCH(bool, restOnePart);
    addPatients(restOnePart ? 1000 : 30000);
    if (restOnePart) {
        // The pages wait for the key, which starts them with a part of the first size.
        QVERIFY(openWindowWithPagesHeld());
        const int firstScreen = manager->PatientInfos()->DataSet()->RecordCount();
        TOtherWorkstation other(*fx->db, QStringLiteral("DELETE FROM TPatientInfo WHERE cPatientCode > 'P%1'")
                                             .arg(firstScreen + TPartReader::kStartRows, 4, 10, QLatin1Char('0')));
        QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    } else {
        QVERIFY(openActiveWindow());
    }
    QVERIFY(!window->ListComplete());
    auto *grid = child<TvxStringGrid>(window.get(), "GrdPatientManager");
    QVERIFY(tabTo(grid));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QVERIFY(!window->ListComplete());
    QCOMPARE(child<QLabel>(window->InfoForm(), "lblViewName")->text(), grid->GetCellByKey(QStringLiteral("cName"), grid->Row()));
    press(Qt::Key_End, Qt::ControlModifier);
    QVERIFY(!window->ListComplete());
    QTRY_VERIFY_WITH_TIMEOUT(window->ListComplete() && !window->WholeListWorkPending(), 20000);
    QCOMPARE(grid->Row(), grid->RowCount() - 2);
    if (restOnePart)
        QCOMPARE(grid->GetCellByKey(QStringLiteral("cPatientCode"), grid->Row()),
                 QStringLiteral("P%1").arg(manager->PatientInfos()->DataSet()->RecordCount(), 4, 10, QLatin1Char('0')));
    QTRY_COMPARE(child<QLabel>(window->InfoForm(), "lblViewName")->text(), grid->GetCellByKey(QStringLiteral("cName"), grid->Row()));
}

// A double click on the border after 姓名, right after the window opened, fits the column to
// every patient of the register, the ones still being read included. Breaks when the column is
// fitted to the patients read so far (the widest name, the last patient's, then shows cut and
// stays cut), when the window waits for the whole register before it paints again, or when the
// rows that waited for the last part join the grid in the pass that read it, or all at once.
void tst_wMedicalPatient::borderDoubleClickFitsTheWholeRegister()
{
    addPatients(30000);
    const QString widest = QStringLiteral("阿卜杜热合曼·买买提明·艾尔肯江(Abdurahman Memtimin)");
    {
        TOtherWorkstation other(*fx->db, QStringLiteral("UPDATE TPatientInfo SET cName = '%1' WHERE cPatientCode = 'P30000'")
                                             .arg(widest));
        QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    }
    QVERIFY(openActiveWindow());
    auto *grid = child<TvxStringGrid>(window.get(), "GrdPatientManager");
    const int name = grid->IndexOfKey(QStringLiteral("cName"));
    QHeaderView *titles = grid->horizontalHeader();
    QVERIFY(!window->ListComplete());
    QTest::mouseDClick(titles->viewport(), Qt::LeftButton, {},
                       QPoint(titles->sectionViewportPosition(name - 1) + titles->sectionSize(name - 1) - 1, titles->height() / 2));
    QVERIFY(!window->ListComplete());
    QDeadlineTimer readGuard(20000);
    while (!window->ListComplete() && !readGuard.hasExpired())
        QCoreApplication::processEvents();
    QVERIFY(window->ListComplete());
    const int shownWhenRead = shownNames().size();
    QVERIFY(shownWhenRead < 30000);
    int joins = 0;
    connect(grid->model(), &QAbstractItemModel::rowsInserted, this, [&] { ++joins; });
    QTRY_VERIFY_WITH_TIMEOUT(!window->WholeListWorkPending(), 20000);
    QVERIFY2(joins > 1, "the rows that waited joined the grid in one step");
    QCOMPARE(shownNames().size(), 30000);
    QCOMPARE(shownNames().last(), widest);
    QCOMPARE(grid->ColWidths(name), QFontMetrics(grid->font()).horizontalAdvance(widest) + 14);
}

void tst_wMedicalPatient::unreadPatientsFoundBeforeTheirPage_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("frozenFirst");
    //! Typed on after the key before any answer could come, "box": the check box clicked, or
    //! what another workstation does to the newest patient once his row is shown.
    QTest::addColumn<QString>("then");
    QTest::addColumn<QStringList>("codes");
    //! The patient a click on the last row shows (or the Down key, when the row is the second).
    QTest::addColumn<QString>("clicked");
    QTest::newRow("the newest patient's number") << "0000002600" << false << "" << QStringList{"0000002600"} << "王小明";
    QTest::newRow("the start of the newest numbers") << "000000260" << false << "" << QStringList{"0000002600", "0000002602"}
                                                     << "李2号";
    QTest::newRow("the start of the newest numbers, by the keys") << "000000260" << false << "keys"
                                                                << QStringList{"0000002600", "0000002602"} << "李2号";
    QTest::newRow("a surname") << "王" << false << "" << QStringList{"0000002600"} << "王小明";
    QTest::newRow("initials, lower case") << "wxm" << false << "" << QStringList{"0000002600"} << "王小明";
    QTest::newRow("initials never stored") << "l2h" << false << "" << QStringList{"0000002602"} << "李2号";
    QTest::newRow("frozen asked for") << "王" << true << "" << QStringList{"0000002600", "0000002601"} << "王大力";
    QTest::newRow("box ticked after the key") << "王" << false << "box" << QStringList{"0000002600", "0000002601"} << "王大力";
    QTest::newRow("box unticked after the key") << "王" << true << "box" << QStringList{"0000002600"} << "王小明";
    QTest::newRow("typed on after a broad key") << "0" << false << "000002602" << QStringList{"0000002602"} << "李2号";
    QTest::newRow("renamed elsewhere before his page") << "王" << false << "renamed" << QStringList{"0000002600"} << "";
    QTest::newRow("deleted elsewhere before his page") << "0000002600" << false << "deleted" << QStringList{"0000002600"} << "";
    QTest::newRow("a number nobody has") << "0000009999" << false << "" << QStringList{} << "";
    QTest::newRow("a name nobody has") << "钱" << false << "" << QStringList{} << "";
}

// A key typed while the pages of the register are held back is answered for the patients not
// read yet as well, the newest among them. Breaks when such a patient shows only once the page
// holding him is read, when a key matching nobody shows an empty grid with no sign that the
// register is not whole, when the answer to an earlier key or box state shows, when a row shown
// from the answer is not a row like the others (a click does not show its patient), or when,
// once the pages are in, a patient shows twice, out of key order, or other than the search over
// the whole register shows.
void tst_wMedicalPatient::unreadPatientsFoundBeforeTheirPage()
{
    QFETCH(QString, key);
    QFETCH(bool, frozenFirst);
    QFETCH(QString, then);
    QFETCH(QStringList, codes);
    QFETCH(QString, clicked);
    addPatients(2500);
    fx->db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cInUse, cOperatorDatetime, cPinyin) VALUES "
                                "('0000002600', '王小明', 0, '2027-01-01 08:00:00', 'WXM'), "
                                "('0000002601', '王大力', 1, '2027-01-02 08:00:00', 'WDL'), "
                                "('0000002602', '李2号', 0, '2027-01-03 08:00:00', NULL)"));
    QVERIFY(openWindowWithPagesHeld());
    const TClientDataSet *list = manager->PatientInfos()->DataSet();
    const int held = list->RecordCount();
    QVERIFY(held < 2500);
    auto *state = child<QLabel>(window.get(), "lblListState");
    QVERIFY2(state, "the window has no place to say that the register is not whole");
    if (frozenFirst)
        click(child<QCheckBox>(window.get(), "cbInUse"));
    auto *search = child<QLineEdit>(window.get(), "edtQueryKey");
    typeInto(search, key);
    const bool elsewhere = then == QLatin1String("renamed") || then == QLatin1String("deleted");
    const bool byKeys = then == QLatin1String("keys");
    if (then == QLatin1String("box"))
        click(child<QCheckBox>(window.get(), "cbInUse"));
    else if (!then.isEmpty() && !elsewhere && !byKeys)
        typeKeys(search, then);
    QTRY_COMPARE(state->text(), QStringLiteral("病员尚未全部读入，稍后可能还有更多病员。"));
    QVERIFY(state->isVisible());
    QCOMPARE(list->RecordCount(), held);
    QCOMPARE(shownCodes(), codes);
    auto *grid = child<TvxStringGrid>(window.get(), "GrdPatientManager");
    if (elsewhere) {
        TOtherWorkstation other(*fx->db, then == QLatin1String("deleted")
                                             ? QStringLiteral("DELETE FROM TPatientInfo WHERE cPatientCode = '0000002600'")
                                             : QStringLiteral("UPDATE TPatientInfo SET cName = '赵小明', cPinyin = 'ZXM' "
                                                              "WHERE cPatientCode = '0000002600'"));
        QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
        codes.removeOne(QStringLiteral("0000002600"));
    }
    if (codes.isEmpty() || elsewhere) {
        if (!elsewhere)
            QCOMPARE(grid->GetCellByKey(QStringLiteral("@cID"), 1), QString());
        window->PartReader()->Start();
    } else {
        if (byKeys) {
            QVERIFY(tabTo(grid));
            QCOMPARE(grid->Row(), 1);
            press(Qt::Key_Down);
        } else {
            ::clickRow(grid, int(codes.size()));
        }
        QVERIFY(window->InfoForm());
        QTRY_COMPARE(child<QLabel>(window->InfoForm(), "lblViewName")->text(), clicked);
    }
    QTRY_VERIFY_WITH_TIMEOUT(window->ListComplete(), 20000);
    QCOMPARE(shownCodes(), codes);
    QVERIFY(state->isHidden());
}

// Pages that bring no match of the search typed follow each other without waiting for a paint,
// which does not come when nothing on screen changed. Breaks when such a page waits for one: the
// pages then come only as a timer lets them, which the posted events alone never fire.
void tst_wMedicalPatient::pagesThatShowNothingWaitForNoPaint()
{
    addPatients(2500);
    QVERIFY(openWindowWithPagesHeld());
    typeInto(child<QLineEdit>(window.get(), "edtQueryKey"), QStringLiteral("钱"));
    QTRY_VERIFY(!window->UnreadSearchPending());
    QVERIFY(!window->ListComplete());
    window->PartReader()->Start();
    // The first part follows the paint of the screen it was started for.
    child<TvxStringGrid>(window.get(), "GrdPatientManager")->viewport()->update();
    for (int turn = 0; turn < 10000 && !window->ListComplete(); ++turn)
        QCoreApplication::sendPostedEvents();
    QVERIFY(window->ListComplete());
    QCOMPARE(shownCodes(), QStringList());
}

// A register opened after another that went in the middle of a search shows the answers to its
// own keys, and on a server asks them of the same server process as the one before, which has
// read the register already. Breaks when the answer to a key of the register that went reaches
// the next one, or when each register's searches start a server process of their own (whose
// first look-ups over the register took twice as long).
void tst_wMedicalPatient::laterRegisterAsksWhatItsKeysAsk()
{
    addPatients(2500);
    fx->db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cInUse, cOperatorDatetime, cPinyin) VALUES "
                                "('0000002600', '王小明', 0, '2027-01-01 08:00:00', 'WXM'), "
                                "('0000002601', '李2号', 0, '2027-01-03 08:00:00', 'L2H')"));
    const QString processes = QStringLiteral("SELECT COALESCE(string_agg(pid::text, ','), '') FROM pg_stat_activity "
                                             "WHERE datname = current_database() AND application_name = 'kvs_patient_search'");
    QVERIFY(openWindowWithPagesHeld());
    auto *state = child<QLabel>(window.get(), "lblListState");
    typeInto(child<QLineEdit>(window.get(), "edtQueryKey"), QStringLiteral("王"));
    QTRY_COMPARE(state->text(), QStringLiteral("病员尚未全部读入，稍后可能还有更多病员。"));
    QCOMPARE(shownCodes(), QStringList{QStringLiteral("0000002600")});
    QString first;
    if (fx->db->isPostgres()) {
        first = fx->db->scalar(processes).toString();
        QVERIFY2(!first.isEmpty() && !first.contains(QLatin1Char(',')), qPrintable(first));
    }
    // Gone while its last keys are looked up; the next register's three keys are asked with the
    // same tickets of its own as these three.
    typeKeys(child<QLineEdit>(window.get(), "edtQueryKey"), QStringLiteral("xm"));
    QVERIFY(window->UnreadSearchPending());
    window.reset();
    manager = fx->db->engine()->NewObject<TPatientInfoManager>();
    QVERIFY(openWindowWithPagesHeld());
    state = child<QLabel>(window.get(), "lblListState");
    typeInto(child<QLineEdit>(window.get(), "edtQueryKey"), QStringLiteral("l2h"));
    QTRY_COMPARE(state->text(), QStringLiteral("病员尚未全部读入，稍后可能还有更多病员。"));
    QCOMPARE(shownCodes(), QStringList{QStringLiteral("0000002601")});
    if (fx->db->isPostgres())
        QCOMPARE(fx->db->scalar(processes).toString(), first);
}

QTEST_MAIN(tst_wMedicalPatient)
#include "tst_wMedicalPatient.moc"
