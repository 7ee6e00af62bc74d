// The group member forms: the member list with its rows bound to the right members across saves,
// the refusal of an empty list, the total head count, the member editor's activity levels, and
// the group DRIs view of the saved row.
#include "RealMessageBoxes.h"
#include "TestModal.h"
#include "WindowServiceFixture.h"
#include "uTDRIs.h"
#include "uTOrganzitionMember.h"
#include "wOrganizationDRIs.h"
#include "wOrganizationMember.h"
#include "wOrgannizationMemberItem.h"
#include "wTvxStringGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

class tst_wOrganizationMember : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void groupOf40AndItsDRIs();
    void emptyListRefused();
    void rowsStayBoundAcrossSaves();
    void activityLevelsOfTheBand_data();
    void activityLevelsOfTheBand();
    void memberEditorByKeyboard();
    void refusalLeadsToItsField_data();
    void refusalLeadsToItsField();

private:
    void standard(int type, int ageMin, double encal, const QString &pal = QString());
    //! As the member editor hands a member back: row -1 adds one.
    void putMember(int sex, int age, int num, int row = -1, const QString &pal = QString());
    QString members();
    TvxStringGrid *grid() { return form->findChild<TvxStringGrid *>(QStringLiteral("grdODetail")); }

    std::unique_ptr<TWindowServiceFixture> fx;
    std::unique_ptr<TfmOrganizationMember> form;
};

void tst_wOrganizationMember::init()
{
    fx = std::make_unique<TWindowServiceFixture>();
    fx->rights[smBriefnessMenu] = kAllPrivileges;
    fx->db->exec(QStringLiteral("DELETE FROM TDRIs"));
    standard(1, 18, 2400, QStringLiteral("轻"));
    standard(1, 18, 2700, QStringLiteral("中"));
    standard(1, 50, 2300, QStringLiteral("轻"));
    standard(1, 1, 900);
    standard(2, 18, 2100, QStringLiteral("轻"));
}

void tst_wOrganizationMember::cleanup()
{
    form.reset();
    fx.reset();
}

void tst_wOrganizationMember::standard(int type, int ageMin, double encal, const QString &pal)
{
    fx->db->exec(QStringLiteral("INSERT INTO TDRIs (cType, cAge_min, cAge_max, cPL, cPAL, cEncal, cRVp, cRVf) "
                                "VALUES (%1, %2, 0, '', '%3', %4, '', '')")
                     .arg(type)
                     .arg(ageMin)
                     .arg(pal)
                     .arg(encal));
}

void tst_wOrganizationMember::putMember(int sex, int age, int num, int row, const QString &pal)
{
    auto m = form->Manager()->NewOrganzitionMember();
    if (row > 0)
        m->SetID(grid()->GetCellByKey(QStringLiteral("@cID"), row).toInt());
    m->SetSex(sex);
    m->SetAge(age);
    m->SetNum(num);
    m->SetPAL(pal);
    form->MemberSaved(m.get(), row);
}

// The stored member groups as "sex/age/num", by key.
QString tst_wOrganizationMember::members()
{
    TClientDataSet rows(fx->db->engine()->Connection());
    rows.SetCommandText(QStringLiteral("SELECT cSex, cAge, cNum FROM TOrganzitionMember ORDER BY cID"));
    rows.Open();
    QStringList out;
    for (; !rows.Eof(); rows.Next())
        out << QStringLiteral("%1/%2/%3").arg(rows.FieldByName(QStringLiteral("cSex")).AsInteger())
                   .arg(rows.FieldByName(QStringLiteral("cAge")).AsInteger())
                   .arg(rows.FieldByName(QStringLiteral("cNum")).AsInteger());
    return out.join(QLatin1Char(' '));
}

// Would break if the list did not total the head count, the save did not rebuild the group row,
// or the group DRIs view showed another row than the one stored.
void tst_wOrganizationMember::groupOf40AndItsDRIs()
{
    auto dris = fx->db->engine()->NewObject<TDRIsManager>();
    TfmOrganizationDRIs view(nullptr, dris.get());
    QCOMPARE(view.MemberCount(), QString());

    form = std::make_unique<TfmOrganizationMember>();
    putMember(1, 30, 10);
    putMember(2, 30, 30);
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("lblTotal"))->text(), QStringLiteral("团体人员：40人"));
    form->SaveWithMessage();
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("团体成员保存成功！")});
    QCOMPARE(members(), QStringLiteral("1/30/10 2/30/30"));

    view.LoadGroupDRIs();
    QCOMPARE(view.MemberCount(), QStringLiteral("40人"));
    QCOMPARE(view.Age(), QStringLiteral("18"));
    QCOMPARE(view.Value(QStringLiteral("edtEncal")), 2175.0);

    // A group no standard row matches is named in the success message and left out.
    putMember(2, 10, 5);
    fx->messages.sink().entries.clear();
    form->SaveWithMessage();
    QCOMPARE(fx->messages.texts(),
             QStringList{QStringLiteral("团体成员保存成功！\r\n10岁女的DRIs资料没有找到，没有参与计算。")});
    view.LoadGroupDRIs();
    QCOMPARE(view.MemberCount(), QStringLiteral("40人"));
}

// Would break if a list whose rows were all removed were saved (deleting every member and
// rebuilding the group row from nothing) or the operator were told more than the one warning.
void tst_wOrganizationMember::emptyListRefused()
{
    form = std::make_unique<TfmOrganizationMember>();
    putMember(1, 30, 10);
    QString message;
    QCOMPARE(form->SaveRecord(message), 0);
    form = std::make_unique<TfmOrganizationMember>();
    QCOMPARE(grid()->GetCellByKey(QStringLiteral("#cNum"), 1), QStringLiteral("10"));
    int row = 1;
    form->MemberSaved(nullptr, row);
    QVERIFY(form->HasUnsavedInput());
    fx->messages.sink().entries.clear();
    form->SaveWithMessage();
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("无明细数据，不能保存！")});
    QCOMPARE(members(), QStringLiteral("1/30/10"));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TDRIs WHERE cType = 4")), 1);
}

// Save three groups, delete row 1, edit row 2, save; then edit row 1 and save again. Would break
// if the rows kept the list indexes or keys of before the save, so that an edit reached another
// member than the one in its row.
void tst_wOrganizationMember::rowsStayBoundAcrossSaves()
{
    form = std::make_unique<TfmOrganizationMember>();
    putMember(1, 30, 10);
    putMember(2, 30, 20);
    putMember(1, 60, 30);
    QString message;
    QCOMPARE(form->SaveRecord(message), 0);
    QCOMPARE(members(), QStringLiteral("1/30/10 2/30/20 1/60/30"));

    int row = 1;
    form->MemberSaved(nullptr, row);
    putMember(1, 60, 35, 2);
    QCOMPARE(form->SaveRecord(message), 0);
    QCOMPARE(members(), QStringLiteral("2/30/20 1/60/35"));

    putMember(2, 30, 25, 1);
    putMember(1, 18, 5);
    QCOMPARE(form->SaveRecord(message), 0);
    QCOMPARE(members(), QStringLiteral("2/30/25 1/60/35 1/18/5"));
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("lblTotal"))->text(), QStringLiteral("团体人员：65人"));
    QVERIFY(!form->HasUnsavedInput());
}

void tst_wOrganizationMember::activityLevelsOfTheBand_data()
{
    QTest::addColumn<int>("sexIndex");
    QTest::addColumn<int>("age");
    QTest::addColumn<QStringList>("levels");
    QTest::newRow("man of 30: the 18-year band") << 0 << 30 << QStringList{QStringLiteral("轻"), QStringLiteral("中")};
    QTest::newRow("man of 60: the 50-year band") << 0 << 60 << QStringList{QStringLiteral("轻")};
    QTest::newRow("boy of 5: a band without levels") << 0 << 5 << QStringList{};
    QTest::newRow("woman of 30") << 1 << 30 << QStringList{QStringLiteral("轻")};
}

// Would break if the box offered the levels of another band or sex, stayed enabled without any,
// or the editor saved a group whose band has levels without one chosen.
void tst_wOrganizationMember::activityLevelsOfTheBand()
{
    QFETCH(int, sexIndex);
    QFETCH(int, age);
    QFETCH(QStringList, levels);
    auto member = fx->db->engine()->NewObject<TOrganzitionMember>();
    member->Clear();
    TOrganzitionMember *handed = nullptr;
    TfmOrgannizationMemberItem editor(nullptr, member.get(), [&](TDataObjectRoot *m, int &) { handed = dynamic_cast<TOrganzitionMember *>(m); },
                                      -1);
    QVERIFY(!editor.findChild<QPushButton *>(QStringLiteral("btnDetailDelete"))->isEnabled());
    editor.findChild<QComboBox *>(QStringLiteral("cbbSex"))->setCurrentIndex(sexIndex);
    editor.findChild<QSpinBox *>(QStringLiteral("edtAge"))->setValue(age);
    editor.findChild<QSpinBox *>(QStringLiteral("edtNum"))->setValue(12);
    auto *pal = editor.findChild<QComboBox *>(QStringLiteral("cbbPAL"));
    QStringList shown;
    for (int i = 0; i < pal->count(); ++i)
        shown << pal->itemText(i);
    QCOMPARE(shown, levels);
    QCOMPARE(pal->isEnabled(), !levels.isEmpty());
    auto *save = editor.findChild<QPushButton *>(QStringLiteral("btnDetailSave"));
    if (!levels.isEmpty()) {
        pal->setCurrentIndex(-1);
        QCOMPARE(editor.Validate(), QStringLiteral("<体力活动>需要选择！"));
        QVERIFY(!save->isEnabled());
        pal->setCurrentIndex(0);
    }
    QVERIFY(save->isEnabled());
    save->click();
    QVERIFY(handed);
    QCOMPARE(handed->cSex(), sexIndex + 1);
    QCOMPARE(handed->cAge(), age);
    QCOMPARE(handed->cNum(), 12);
    QCOMPARE(handed->cPAL(), levels.value(0));
}

// Would break if F1 in a spinner said nothing (the spinner keeps the key's release), or if the
// Enter that closes the refusal of "30." in 年龄 moved the focus on, so that the age typed next
// went into 人数.
void tst_wOrganizationMember::memberEditorByKeyboard()
{
    auto member = fx->db->engine()->NewObject<TOrganzitionMember>();
    member->Clear();
    TfmOrgannizationMemberItem editor(nullptr, member.get(), {}, -1);
    editor.show();
    QVERIFY(activate(&editor));
    auto *age = editor.findChild<QSpinBox *>(QStringLiteral("edtAge"));
    auto *num = editor.findChild<QSpinBox *>(QStringLiteral("edtNum"));
    QVERIFY(tabTo(age));
    QTest::keyClick(age, Qt::Key_F1);
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("<年龄>不允许是空值！")});
    QVERIFY(tabTo(num));
    QTest::keyClick(num, Qt::Key_F1);
    QCOMPARE(fx->messages.texts().size(), 2);
    QCOMPARE(fx->messages.texts().last(), editor.Validate());

    TRealMessageBoxes boxes;
    QVERIFY(tabTo(age));
    QString caption;
    QString text;
    EnterOnNextBox(&caption, &text);
    QTest::keyClicks(age, QStringLiteral("30."));
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(text, QStringLiteral("年龄只能是0到300之间的整数，“30.”不能输入。"));
    QCOMPARE(caption, editor.windowTitle());
    QVERIFY(activate(&editor)); // the window manager gives the focus back to the editor
    QCOMPARE(QApplication::focusWidget(), age);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("45"));
    QCOMPARE(age->value(), 45);
    QCOMPARE(num->value(), 0);
}

void tst_wOrganizationMember::refusalLeadsToItsField_data()
{
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("field");
    QTest::newRow("no age") << QString() << QStringLiteral("<年龄>不允许是空值！") << QStringLiteral("edtAge");
    QTest::newRow("no activity level") << QStringLiteral("30") << QStringLiteral("<体力活动>需要选择！") << QStringLiteral("cbbPAL");
}

// Would break if F1's refusal left the focus where F1 was pressed (in 人数, for
// "<体力活动>需要选择！") instead of putting it in the field it names.
void tst_wOrganizationMember::refusalLeadsToItsField()
{
    QFETCH(QString, age);
    QFETCH(QString, refusal);
    QFETCH(QString, field);
    auto member = fx->db->engine()->NewObject<TOrganzitionMember>();
    member->Clear();
    TfmOrgannizationMemberItem editor(nullptr, member.get(), {}, -1);
    editor.show();
    QVERIFY(activate(&editor));
    if (!age.isEmpty()) {
        QVERIFY(tabTo(editor.findChild<QSpinBox *>(QStringLiteral("edtAge"))));
        QTest::keyClicks(QApplication::focusWidget(), age);
    }
    auto *num = editor.findChild<QSpinBox *>(QStringLiteral("edtNum"));
    QVERIFY(tabTo(num));
    QTest::keyClicks(num, QStringLiteral("12"));
    QTest::keyClick(num, Qt::Key_F1);
    QCOMPARE(fx->messages.texts(), QStringList{refusal});
    QCOMPARE(QApplication::focusWidget()->objectName(), field);
}

QTEST_MAIN(tst_wOrganizationMember)
#include "tst_wOrganizationMember.moc"
