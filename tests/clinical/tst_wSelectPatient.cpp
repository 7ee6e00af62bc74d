// The patient picker and the tag forms: their filters, what OK hands back, and the tag list
// editor's adds, renames and refusals.
#include "FormFixture.h"
#include "Hand.h"
#include "uTPatientInfoManager.h"
#include "wSelectPatient.h"
#include "wTagInput.h"
#include "wTagManage.h"
#include "wTvxStringGrid.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

class tst_wSelectPatient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pickerFilter_data();
    void pickerFilter();
    void okFillsKeyNumberAndNameOnly();
    void tagInputAddsEachNameOnce();
    void tagManageAddRenameAndRefuse();
    void tagSavedByKeyboard();

private:
    std::unique_ptr<TFormFixture> fx;
};

void tst_wSelectPatient::init()
{
    fx = std::make_unique<TFormFixture>();
}

void tst_wSelectPatient::cleanup()
{
    fx.reset();
}

void tst_wSelectPatient::pickerFilter_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    QTest::newRow("nothing typed") << QString() << QString() << true;
    QTest::newRow("number start") << QStringLiteral("00012") << QString() << true;
    QTest::newRow("number inside") << QStringLiteral("0123") << QString() << false;
    QTest::newRow("part of name") << QString() << QStringLiteral("ry") << true;
    QTest::newRow("letters as typed") << QString() << QStringLiteral("RY") << false;
    QTest::newRow("both must match") << QStringLiteral("00012") << QStringLiteral("x") << false;
}

// Breaks when the picker folds letter case, matches numbers in the middle, or ignores an edit.
void tst_wSelectPatient::pickerFilter()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(bool, shown);
    QCOMPARE(TfmSelectPatient::Accepts(code, name, QStringLiteral("0001234567"), QStringLiteral("Henry 王")), shown);
}

// Breaks when OK leaves fields of the caller's earlier patient behind or confirms a blank row.
void tst_wSelectPatient::okFillsKeyNumberAndNameOnly()
{
    auto manager = fx->db->engine()->NewObject<TPatientInfoManager>();
    auto stored = manager->NewPatientInfo();
    stored->SetPatientCode(QStringLiteral("0000000001"));
    stored->SetName(QStringLiteral("张三"));
    stored->Insert();

    TPatientInfo chosen;
    chosen.SetTel(QStringLiteral("旧电话"));
    TfmSelectPatient picker;
    picker.SetPatient(&chosen);
    picker.LoadPatients();
    auto *grid = picker.findChild<TvxStringGrid *>(QStringLiteral("grdSelectPatient"));
    grid->SetCurrentCell(1, 2); // the blank row below the patient
    picker.btnOKClick();
    QCOMPARE(picker.result(), int(QDialog::Rejected));
    grid->SetCurrentCell(1, 1);
    picker.btnOKClick();
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(chosen.ID(), stored->ID());
    QCOMPARE(chosen.pPatientCode(), QStringLiteral("0000000001"));
    QCOMPARE(chosen.pName(), QStringLiteral("张三"));
    QCOMPARE(chosen.pTel(), QString());
}

// Breaks when a name already chosen (or contained in a chosen one) is added again.
void tst_wSelectPatient::tagInputAddsEachNameOnce()
{
    TfmTagInput input;
    for (const QString &name : {QStringLiteral("糖尿病"), QStringLiteral("糖尿病"), QStringLiteral("尿病"),
                                QStringLiteral("高血压")})
        input.lstTagClick(name);
    QCOMPARE(input.TagText(), QStringLiteral("糖尿病,高血压"));
}

// Breaks when the placeholder is saved as a name, a new tag lacks its key for a rename, or a
// rename onto another listed name goes through.
void tst_wSelectPatient::tagManageAddRenameAndRefuse()
{
    TfmTagManage form;
    auto *name = form.findChild<QLineEdit *>(QStringLiteral("edtValueName"));
    auto *grid = form.findChild<TvxStringGrid *>(QStringLiteral("grdTagList"));
    form.btnSaveClick();
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("请填写信息。")});
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TTagList")), 0);

    for (const QString &tag : {QStringLiteral("痛风"), QStringLiteral("肥胖")}) {
        name->setText(tag);
        form.btnSaveClick();
    }
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TTagList")), 2);
    QVERIFY(grid->GetCellByKey(QStringLiteral("@cID"), 1).toInt() > 0);

    grid->SetCurrentCell(1, 1);
    form.ToggleEdit();
    name->setText(QStringLiteral("肥胖"));
    form.btnSaveClick();
    QCOMPARE(fx->messages.texts().last(), QStringLiteral("标签“肥胖”已存在。"));
    name->setText(QStringLiteral("高尿酸血症"));
    form.btnSaveClick();
    QVERIFY(!form.Editing());
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cName"), 1), QStringLiteral("高尿酸血症"));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TTagList WHERE cName = '高尿酸血症'")), 1);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TTagList")), 2);
}

// Would break if Enter on 保存, reached by Tab, stored no tag (a tool button ignores Enter).
void tst_wSelectPatient::tagSavedByKeyboard()
{
    TfmTagManage form;
    form.show();
    QVERIFY(activate(&form));
    QVERIFY(tabTo(form.findChild<QLineEdit *>(QStringLiteral("edtValueName"))));
    CommitText(QApplication::focusWidget(), QStringLiteral("痛风"));
    QVERIFY(tabTo(form.findChild<QToolButton *>(QStringLiteral("btnSave"))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(fx->messages.texts(), QStringList());
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TTagList WHERE cName = '痛风'")), 1);
    QVERIFY(form.isVisible());
}

QTEST_MAIN(tst_wSelectPatient)
#include "tst_wSelectPatient.moc"
