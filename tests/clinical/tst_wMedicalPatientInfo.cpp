// The patient record form: saving new and changed patients, refusals by input and rights, the
// birth date and age, the tags.
#include "FormFixture.h"
#include "RealMessageBoxes.h"
#include "uTPatientInfoManager.h"
#include "uTTagCacheManager.h"
#include "wMedicalPatientInfo.h"
#include "wTagInput.h"
#include "wTvxCurEdit.h"
#include "wTvxSelectObject.h"
#include "wqrCtrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

class tst_wMedicalPatientInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void saveNewThenChanged();
    void saveRefused_data();
    void saveRefused();
    void refusedNameKeepsTheFocus_data();
    void refusedNameKeepsTheFocus();
    void measurementRules_data();
    void measurementRules();
    void dictionaryCombosAddNewItems();
    void buttonsFollowRights_data();
    void buttonsFollowRights();
    void clearedBirthDateStoresNone();
    void birthFromAge_data();
    void birthFromAge();
    void ageOn_data();
    void ageOn();
    void removedTagAloneIsSaved();
    void chosenTagLeadsPastTheBox();
    void dragScrollsTheForm();
    void nameShownAsText();

private:
    template <typename T>
    T *child(const char *name) const
    {
        return form->findChild<T *>(QLatin1String(name));
    }
    void newForm(int row = -1);
    void fill(const QString &name, const QString &gender, int age);

    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TPatientInfoManager> manager;
    std::unique_ptr<TfmMedicalPatientInfo> form;
    QList<std::pair<bool, int>> callbacks; // (with a patient, row passed in)
    int nextRow = 1;
};

void tst_wMedicalPatientInfo::init()
{
    fx = std::make_unique<TFormFixture>();
    fx->rights[smPatient] = kAllPrivileges;
    manager = fx->db->engine()->NewObject<TPatientInfoManager>();
    callbacks.clear();
    nextRow = 1;
}

void tst_wMedicalPatientInfo::cleanup()
{
    form.reset();
    manager.reset();
    fx.reset();
}

void tst_wMedicalPatientInfo::newForm(int row)
{
    form = std::make_unique<TfmMedicalPatientInfo>(nullptr, manager.get(),
                                                   [this](TDataObjectRoot *p, int &r) {
                                                       callbacks.append({p != nullptr, r});
                                                       if (r < 0)
                                                           r = nextRow++;
                                                   },
                                                   row);
}

void tst_wMedicalPatientInfo::fill(const QString &name, const QString &gender, int age)
{
    child<QLineEdit>("edtName")->setText(name);
    child<QComboBox>("cmbGender")->setCurrentIndex(child<QComboBox>("cmbGender")->findText(gender));
    child<TvxCurEdit>("edtAge")->SetValue(TCurrency::FromDouble(age));
    form->edtAgeExit();
}

// Breaks when a new patient gets no number or no operator, the second save inserts again, the
// patient window is not told the row, or the form stays on the edit face.
void tst_wMedicalPatientInfo::saveNewThenChanged()
{
    newForm();
    QVERIFY(form->EditMode());
    QCOMPARE(child<QLineEdit>("edtPatientCode")->text(), QStringLiteral("0000000001"));
    fill(QStringLiteral("张三"), QStringLiteral("男"), 30);
    form->PatientInfo()->Tags()->AddTagsText(QStringLiteral("糖尿病,高血压"));
    form->SaveChecked();
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("病员信息保存成功！")});
    QVERIFY(!form->EditMode());
    const int id = form->PatientInfo()->ID();
    QVERIFY(id > 0);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cCreatorID FROM TPatientInfo WHERE cID = %1").arg(id)), fx->op->key);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TTerm_relationships WHERE object_id = %1").arg(id)), 2);
    QCOMPARE(callbacks, (QList<std::pair<bool, int>>{{true, -1}}));

    form->SetEditMode(true);
    child<QLineEdit>("edtTel")->setText(QStringLiteral("13800000000"));
    form->SaveChecked();
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TPatientInfo")), 1);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cTel FROM TPatientInfo")).toString(), QStringLiteral("13800000000"));
    QCOMPARE(callbacks.last(), (std::pair<bool, int>{true, 1}));
}

void tst_wMedicalPatientInfo::saveRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("gender");
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("rights");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << QStringLiteral("  ") << QStringLiteral("男") << 30 << kAllPrivileges << QStringLiteral("请输入姓名。");
    QTest::newRow("no gender") << QStringLiteral("李四") << QString() << 30 << kAllPrivileges << QStringLiteral("请输入性别。");
    QTest::newRow("under one year") << QStringLiteral("李四") << QStringLiteral("女") << 0 << kAllPrivileges
                                    << QStringLiteral("请输入年龄。");
    QTest::newRow("modify right only") << QStringLiteral("李四") << QStringLiteral("女") << 5
                                       << (pvBrowse | pvModify)
                                       << QStringLiteral("您没有保存病员信息的权限。");
}

// Breaks when a rule is skipped or an operator without the add right can store a patient.
void tst_wMedicalPatientInfo::saveRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, gender);
    QFETCH(int, age);
    QFETCH(int, rights);
    QFETCH(QString, message);
    fx->rights[smPatient] = rights;
    newForm();
    child<QComboBox>("cmbGender")->setCurrentIndex(-1);
    fill(name, gender, age);
    form->SaveChecked();
    QCOMPARE(fx->messages.texts(), QStringList{message});
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TPatientInfo")), 0);
    QVERIFY(callbacks.isEmpty());
}

void tst_wMedicalPatientInfo::measurementRules_data()
{
    QTest::addColumn<double>("age");   // typed into the age field; 0 = left to the birth date
    QTest::addColumn<QDate>("birth");  // chosen in the picker; invalid = none
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("message"); // empty = saved
    const QDate none;
    const QDate today = QDate::currentDate();
    QTest::newRow("ordinary") << 45.0 << none << 62.5 << 168.0 << QString();
    QTest::newRow("not measured") << 45.0 << none << 0.0 << 0.0 << QString();
    QTest::newRow("upper bounds") << 150.0 << none << 500.0 << 272.0 << QString();
    QTest::newRow("150 years by the birth date") << 0.0 << today.addYears(-151).addDays(1) << 0.0 << 0.0 << QString();
    QTest::newRow("age 200") << 200.0 << none << 0.0 << 0.0 << QStringLiteral("年龄不能大于150岁。");
    QTest::newRow("identity number in the age field")
        << 110101195603151.0 << none << 0.0 << 0.0 << QStringLiteral("年龄不能大于150岁。");
    QTest::newRow("born 1826") << 0.0 << QDate(1826, 5, 1) << 0.0 << 0.0 << QStringLiteral("年龄不能大于150岁。");
    QTest::newRow("151 years by the birth date") << 0.0 << today.addYears(-151) << 0.0 << 0.0
                                                 << QStringLiteral("年龄不能大于150岁。");
    QTest::newRow("weight -5 kg") << 45.0 << none << -5.0 << 168.0 << QStringLiteral("体重(kg)应在0到500之间。");
    QTest::newRow("weight 500.5 kg") << 45.0 << none << 500.5 << 168.0 << QStringLiteral("体重(kg)应在0到500之间。");
    QTest::newRow("height 1720 cm") << 45.0 << none << 62.5 << 1720.0 << QStringLiteral("身高(cm)应在0到272之间。");
    QTest::newRow("height -1 cm") << 45.0 << none << 62.5 << -1.0 << QStringLiteral("身高(cm)应在0到272之间。");
}

// Breaks when a measurement no patient can have is stored, 0 (not measured) is refused, or a
// refused age moves the birth date.
void tst_wMedicalPatientInfo::measurementRules()
{
    QFETCH(double, age);
    QFETCH(QDate, birth);
    QFETCH(double, weight);
    QFETCH(double, height);
    QFETCH(QString, message);
    newForm();
    fill(QStringLiteral("钱八"), QStringLiteral("女"), 0);
    auto *picker = child<QDateEdit>("DtpBirth");
    const QDate before = picker->date();
    if (birth.isValid()) {
        child<QCheckBox>("chkBirth")->setChecked(true);
        picker->setDate(birth);
        form->DtpBirthExit();
    }
    if (age != 0) {
        child<TvxCurEdit>("edtAge")->SetValue(TCurrency::FromDouble(age));
        form->edtAgeExit();
    }
    child<TvxCurEdit>("edtWeight")->SetValue(TCurrency::FromDouble(weight));
    child<TvxCurEdit>("edtHeight")->SetValue(TCurrency::FromDouble(height));
    form->SaveChecked();
    if (message.isEmpty()) {
        QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("病员信息保存成功！")});
        QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cWeight FROM TPatientInfo")).toDouble(), weight);
        QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cHeight FROM TPatientInfo")).toDouble(), height);
        return;
    }
    QCOMPARE(fx->messages.texts(), QStringList{message});
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TPatientInfo")), 0);
    if (age > 150) {
        QVERIFY(!child<QCheckBox>("chkBirth")->isChecked());
        QCOMPARE(picker->date(), before);
    }
}

// Breaks when 民族 or 出生地 lose their add-new entry, a new item is not chosen and stored, or a
// cancelled add leaves a value the operator did not choose.
void tst_wMedicalPatientInfo::dictionaryCombosAddNewItems()
{
    QStringList added;
    TDictionaryLookup lookup;
    lookup.Items = [](const QString &type) {
        return type == QLatin1String("nation")
            ? QList<TDictionaryLookup::Item>{{1, QStringLiteral("汉族")}, {2, QStringLiteral("回族")}}
            : QList<TDictionaryLookup::Item>{{3, QStringLiteral("北京")}};
    };
    lookup.NewItem = [&added](const QString &type) -> std::optional<TDictionaryLookup::Item> {
        added << type;
        if (type == QLatin1String("nation"))
            return TDictionaryLookup::Item{9, QStringLiteral("满族")};
        return std::nullopt;
    };
    SetDictionaryLookup(lookup);
    const auto uninstall = qScopeGuard([] { SetDictionaryLookup({}); });
    newForm();
    auto *nation = child<QComboBox>("cmbNation");
    auto *homeplace = child<QComboBox>("cmbHomeplace");
    auto texts = [](QComboBox *c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    QCOMPARE(texts(nation), (QStringList{QString(), QStringLiteral("汉族"), QStringLiteral("回族"), QStringLiteral("-添加新项-")}));
    QCOMPARE(texts(homeplace), (QStringList{QString(), QStringLiteral("北京"), QStringLiteral("-添加新项-")}));
    for (QComboBox *c : {nation, homeplace}) {
        c->setCurrentIndex(c->count() - 1);
        Q_EMIT c->activated(c->count() - 1);
    }
    QCOMPARE(added, (QStringList{QStringLiteral("nation"), QStringLiteral("homeplace")}));
    QCOMPARE(nation->currentText(), QStringLiteral("满族"));
    QCOMPARE(homeplace->currentText(), QString());
    fill(QStringLiteral("周九"), QStringLiteral("男"), 50);
    form->SaveChecked();
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cNation FROM TPatientInfo")).toString(), QStringLiteral("满族"));
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cHomeplace FROM TPatientInfo")).toString(), QString());
}

void tst_wMedicalPatientInfo::buttonsFollowRights_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("remove");
    QTest::newRow("new, add") << int(pvAdd) << false << true << false;
    QTest::newRow("new, modify only") << int(pvModify) << false << false << false;
    QTest::newRow("stored, add only") << (pvAdd | pvDelete) << true << false << true;
    QTest::newRow("stored, modify") << int(pvModify) << true << true << false;
}

// Breaks when Save or Delete is offered against the operator's rights on that patient.
void tst_wMedicalPatientInfo::buttonsFollowRights()
{
    QFETCH(int, rights);
    QFETCH(bool, stored);
    QFETCH(bool, save);
    QFETCH(bool, remove);
    int row = -1;
    if (stored) {
        auto p = manager->NewPatientInfo();
        p->SetName(QStringLiteral("王五"));
        p->Insert();
        manager->PatientInfos()->SetFilter(TSqlCondition());
        manager->PatientInfos()->Open();
        row = 1;
    }
    fx->rights[smPatient] = rights;
    newForm(row);
    form->SetEditMode(true);
    QCOMPARE(child<QPushButton>("btnSave1")->isEnabled(), save);
    QCOMPARE(child<QPushButton>("btn1")->isEnabled(), remove);
}

// Breaks when a cleared birth-date box still stores the picker's date.
void tst_wMedicalPatientInfo::clearedBirthDateStoresNone()
{
    newForm();
    fill(QStringLiteral("赵六"), QStringLiteral("女"), 40);
    QVERIFY(child<QCheckBox>("chkBirth")->isChecked());
    child<QCheckBox>("chkBirth")->setChecked(false);
    form->SaveChecked();
    QVERIFY(form->PatientInfo()->ID() > 0);
    QVERIFY(fx->db->scalar(QStringLiteral("SELECT cBirth FROM TPatientInfo")).isNull());
}

void tst_wMedicalPatientInfo::birthFromAge_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("birth");
    QTest::newRow("plain") << 30 << QDate(2016, 3, 15) << QDate(1986, 3, 15);
    QTest::newRow("29 February, no leap year") << 3 << QDate(2016, 2, 29) << QDate(2013, 2, 28);
    QTest::newRow("29 February, leap year") << 4 << QDate(2016, 2, 29) << QDate(2012, 2, 29);
}

// Breaks when the age gives a birth date off by a year or an invalid date on 29 February.
void tst_wMedicalPatientInfo::birthFromAge()
{
    QFETCH(int, age);
    QFETCH(QDate, today);
    QFETCH(QDate, birth);
    QCOMPARE(TfmMedicalPatientInfo::BirthFromAge(age, today), birth);
}

void tst_wMedicalPatientInfo::ageOn_data()
{
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("age");
    QTest::newRow("on the birthday") << QDate(1964, 12, 12) << QDate(2026, 12, 12) << 62;
    QTest::newRow("day before") << QDate(1964, 12, 12) << QDate(2026, 12, 11) << 61;
    QTest::newRow("29 February born, 28 February") << QDate(2012, 2, 29) << QDate(2015, 2, 28) << 3;
    QTest::newRow("no birth date") << QDate() << QDate(2026, 12, 12) << 0;
}

// Breaks when the age shown differs from the age typed (the birth date it made gives it back).
void tst_wMedicalPatientInfo::ageOn()
{
    QFETCH(QDate, birth);
    QFETCH(QDate, day);
    QFETCH(int, age);
    QCOMPARE(TfmMedicalPatientInfo::AgeOn(birth, day), age);
}

// Breaks when removing a tag is not seen as a change, so the removal is never written.
void tst_wMedicalPatientInfo::removedTagAloneIsSaved()
{
    auto p = manager->NewPatientInfo();
    p->SetName(QStringLiteral("孙七"));
    p->SetGender(QStringLiteral("男"));
    p->SetBirth(QDate(1970, 1, 1));
    p->Tags()->AddTagsText(QStringLiteral("痛风,肥胖"));
    p->Insert();
    manager->PatientInfos()->SetFilter(TSqlCondition());
    manager->PatientInfos()->Open();
    newForm(1);
    form->SetEditMode(true);
    auto *box = child<TqrTagBox>("tagBoxDisease");
    QCOMPARE(box->TagCount(), 2);
    form->tagBoxDiseaseTagDeleteButtonClick(box->GetTag(box->IndexOfTag(QStringLiteral("痛风"))));
    QCOMPARE(box->TagCount(), 1);
    form->SaveChecked();
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("病员信息保存成功！")});
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TTerm_relationships WHERE object_id = %1").arg(p->ID())), 1);
}

// Would break if the focus came back to the form's panel after a tag was chosen, where the next
// Enter began the walk again at 姓名, instead of going on to the control after the tag box.
void tst_wMedicalPatientInfo::chosenTagLeadsPastTheBox()
{
    newForm();
    form->resize(900, 700);
    form->show();
    QVERIFY(activate(form.get()));
    auto *box = child<TqrTagBox>("tagBoxDisease");
    QVERIFY(tabTo(box->AddButton()));
    WhenModal<TfmTagInput>([](TfmTagInput *dialog) {
        QVERIFY(activate(dialog));
        typeInto(dialog->findChild<QLineEdit *>(QStringLiteral("edtTag")), QStringLiteral("糖尿病"));
        for (int i = 0; i < 6 && QApplication::focusWidget()->objectName() != QLatin1String("btnOK"); ++i)
            press(Qt::Key_Return);
        press(Qt::Key_Return);
    });
    press(Qt::Key_Return);
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(activate(form.get()));
    QCOMPARE(box->TagCount(), 1);
    // 在用, the control after the box (Tab from the tag reaches it too).
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("cbInUse"));
}

// Breaks when dragging a face of the form does not scroll it the way the mouse went, as the
// wheel does.
void tst_wMedicalPatientInfo::dragScrollsTheForm()
{
    newForm();
    form->resize(700, 320);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto *panel = child<QWidget>("pnlEdit");
    auto *bar = child<QScrollArea>("scrollBox")->verticalScrollBar();
    QVERIFY(bar->maximum() > 100);
    // A spot of the panel itself, away from its controls.
    QPoint spot(-1, -1);
    for (int y = 5; y < 200 && spot.x() < 0; y += 5)
        for (int x = panel->width() - 5; x > panel->width() / 2 && spot.x() < 0; x -= 5)
            if (!panel->childAt(x, y))
                spot = QPoint(x, y);
    QVERIFY(spot.x() >= 0);
    // The mouse moves on the screen; the panel moves under it as the form scrolls.
    const QPoint start = panel->mapToGlobal(spot);
    auto on = [panel, start](int up) { return panel->mapFromGlobal(start - QPoint(0, up)); };
    QTest::mousePress(panel, Qt::LeftButton, {}, spot);
    QTest::mouseMove(panel, on(60));
    QTest::mouseMove(panel, on(90));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, on(90));
    QCOMPARE(bar->value(), 90);
}

// Breaks when a typed name that looks like markup is laid out as rich text in the record view:
// Qt would read the file its "<img>" names (a device such as /dev/zero never ends).
void tst_wMedicalPatientInfo::nameShownAsText()
{
    QTemporaryDir dir;
    WriteWidePicture(dir.filePath(QStringLiteral("w.png")));
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString name = QStringLiteral("<img src=\"w.png\">");
    newForm();
    fill(QString(), QStringLiteral("男"), 30);
    QTest::keyClicks(child<QLineEdit>("edtName"), name);
    form->SaveChecked();
    QVERIFY(!form->EditMode());
    QStringList wideLabels;
    for (QLabel *label : form->findChildren<QLabel *>())
        if (label->sizeHint().width() >= 1000)
            wideLabels << label->objectName();
    QDir::setCurrent(cwd);
    QCOMPARE(child<QLabel>("lblViewName")->text(), name);
    QCOMPARE(wideLabels, QStringList());
}

void tst_wMedicalPatientInfo::refusedNameKeepsTheFocus_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("完成 clicked") << false;
    QTest::newRow("完成 by Tab and Enter") << true;
}

// Would break if the Enter that closes "请输入姓名。" moved the focus on from the name edit the
// form put it in: the name typed next went into 性别 and was lost.
void tst_wMedicalPatientInfo::refusedNameKeepsTheFocus()
{
    QFETCH(bool, byKeyboard);
    newForm(-1);
    form->show();
    QVERIFY(activate(form.get()));
    TRealMessageBoxes boxes;
    QString text;
    EnterOnNextBox(nullptr, &text);
    auto *done = child<QPushButton>("btnSave1");
    if (byKeyboard) {
        QVERIFY(tabTo(done));
        QTest::keyClick(done, Qt::Key_Return);
    } else {
        ::click(done);
    }
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(text, QStringLiteral("请输入姓名。"));
    auto *name = child<QLineEdit>("edtName");
    QVERIFY(activate(form.get())); // the window manager gives the focus back to the form
    QCOMPARE(QApplication::focusWidget(), name);
    CommitText(QApplication::focusWidget(), QStringLiteral("李四"));
    QCOMPARE(name->text(), QStringLiteral("李四"));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TPatientInfo")), 0);
}

QTEST_MAIN(tst_wMedicalPatientInfo)
#include "tst_wMedicalPatientInfo.moc"
