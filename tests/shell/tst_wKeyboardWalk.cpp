// Every editor and dialog the window services open, walked by keyboard alone: it opens with the
// focus in its first entry, Tab goes round all its controls in reading order and back to that
// entry, and Enter on each of them does something: a button does its command, any other control
// hands the focus on.
#include "ShellWithPatient.h"
#include "uT24hDietaryRecall.h"
#include "uTBaseCorporation.h"
#include "uTBaseDepartment.h"
#include "uTBaseDepot.h"
#include "uTBaseEmployee.h"
#include "uTBaseItem.h"
#include "uTBaseLinkMan.h"
#include "uTBriefnessMenu.h"
#include "uTDiagnosisData.h"
#include "uTFoodElement.h"
#include "uTMenu.h"
#include "uTNutritionalAssessment.h"
#include "uTPatientInfo.h"
#include "uTRecipe.h"
#include "wFormEntry.h"
#include "wNutritionalAssessmentWizard.h"
#include "wSelectFood.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

using TOpen = std::function<void(TShellFixture &, TPatientInfo *)>;

TSubBaseService *baseService()
{
    return SystemUtilities->GetSubBaseService();
}

//! A control the operator types or chooses a value in (a picker's list among them).
bool isEntry(const QWidget *w)
{
    return qobject_cast<const QAbstractItemView *>(w) || IsFormEntry(w);
}

//! A button whose Enter is a click (a check box's Enter moves on, as an edit's does).
QAbstractButton *commandButton(QWidget *w)
{
    auto *button = qobject_cast<QAbstractButton *>(w);
    return button && !button->isCheckable() ? button : nullptr;
}

QString nameOf(const QWidget *w)
{
    return w ? QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
             : QStringLiteral("nothing");
}

//! True when b comes after a as a page is read: further down, or on the same line further right.
bool readsAfter(const QWidget *a, const QWidget *b)
{
    const QRect ra = a->geometry();
    const QRect rb = b->geometry();
    const bool sameLine = qAbs(ra.center().y() - rb.center().y()) <= qMax(ra.height(), rb.height()) / 2;
    return sameLine ? rb.center().x() > ra.center().x() : rb.center().y() > ra.center().y();
}

//! Walks the window and closes it; every fault fails the test there.
void walk(QDialog *window)
{
    QVERIFY(activate(window));
    QWidget *first = QApplication::focusWidget();
    QVERIFY2(first && isEntry(first), qPrintable(QStringLiteral("opens on ") + nameOf(first)));

    // The cycle of Tab stops, back to the first.
    QList<QWidget *> stops{first};
    for (int i = 0; i < 300; ++i) {
        QWidget *next = press(Qt::Key_Tab);
        QVERIFY2(next && next->window() == window, qPrintable(QStringLiteral("Tab left the window for ") + nameOf(next)));
        if (next == first)
            break;
        QVERIFY2(!stops.contains(next), qPrintable(QStringLiteral("Tab came back to %1 before %2").arg(nameOf(next), nameOf(first))));
        QVERIFY2(!qobject_cast<QLineEdit *>(next) || !static_cast<QLineEdit *>(next)->isReadOnly(),
                 qPrintable(QStringLiteral("Tab stops on the read-only ") + nameOf(next)));
        // Against the entry Tab last stopped on beside it, with buttons or other groups between
        // (an entry left out of the order and reached after the list below it). Not against the
        // entry the window opened in: a picker opens in its search field below its list, and Tab
        // comes round to the list at the end.
        if (isEntry(next)) {
            for (auto before = stops.crbegin(); before != stops.crend() && *before != first; ++before) {
                if (!isEntry(*before) || (*before)->parentWidget() != next->parentWidget())
                    continue;
                QVERIFY2(readsAfter(*before, next), qPrintable(QStringLiteral("Tab goes back from %1 to %2").arg(nameOf(*before), nameOf(next))));
                break;
            }
        }
        stops << next;
    }
    QCOMPARE(QApplication::focusWidget(), first);

    // Enter round the same cycle, on buttons whose commands are cut off: each press is counted
    // and nothing is saved, deleted or opened.
    QHash<QAbstractButton *, QSignalSpy *> presses;
    for (QWidget *stop : stops) {
        if (QAbstractButton *button = commandButton(stop)) {
            QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
            if (auto *tool = qobject_cast<QToolButton *>(button); tool && tool->defaultAction())
                QObject::disconnect(tool->defaultAction(), &QAction::triggered, nullptr, nullptr);
            if (auto *tool = qobject_cast<QToolButton *>(button); tool && tool->menu())
                tool->setMenu(nullptr);
            presses.insert(button, new QSignalSpy(button, &QAbstractButton::clicked));
        }
    }
    for (int i = 0; i < stops.size(); ++i) {
        QWidget *stop = stops[i];
        QWidget *expected = stops[(i + 1) % stops.size()];
        if (QApplication::focusWidget() != stop)
            stop->setFocus(Qt::TabFocusReason);
        QWidget *now = press(Qt::Key_Return);
        if (QAbstractButton *button = commandButton(stop)) {
            QVERIFY2(presses[button]->count() == 1, qPrintable(QStringLiteral("Enter on %1 did not press it").arg(nameOf(stop))));
        } else {
            QVERIFY2(now == expected, qPrintable(QStringLiteral("Enter on %1 went to %2, not to %3").arg(nameOf(stop), nameOf(now), nameOf(expected))));
        }
    }
    qDeleteAll(presses);
    window->reject();
}

} // namespace

class tst_wKeyboardWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void walkByKeyboard_data();
    void walkByKeyboard();
    void keptPickerOpensInItsFirstEntry();
    void wizardWalkedByEnterToSave();

private:
    std::unique_ptr<TShellFixture> f;
    std::unique_ptr<TPatientInfo> patient;
};

void tst_wKeyboardWalk::init()
{
    QVERIFY(OpenWithPatient(f, patient));
}

void tst_wKeyboardWalk::cleanup()
{
    VerifyModalsAnswered();
    patient.reset();
    f.reset();
}

void tst_wKeyboardWalk::walkByKeyboard_data()
{
    QTest::addColumn<TOpen>("open");
    // Base data.
    QTest::newRow("department") << TOpen([](TShellFixture &, TPatientInfo *) {
        auto d = Engine->NewObject<TBaseDepartment>();
        baseService()->ShowDepartmentForm(d.get(), 0, 0);
    });
    QTest::newRow("employee") << TOpen([](TShellFixture &, TPatientInfo *) {
        auto e = Engine->NewObject<TBaseEmployee>();
        baseService()->ShowEmployeeForm(e.get(), nullptr, 0, -1);
    });
    QTest::newRow("short employee") << TOpen([](TShellFixture &, TPatientInfo *) {
        auto e = Engine->NewObject<TBaseEmployee>();
        baseService()->ShowEmployeeSimpleForm(e.get(), nullptr, 0, -1);
    });
    QTest::newRow("company") << TOpen([](TShellFixture &, TPatientInfo *) {
        auto c = Engine->NewObject<TBaseCorporation>();
        baseService()->ShowCorporationForm(c.get(), nullptr, 2, -1);
    });
    QTest::newRow("depot") << TOpen([](TShellFixture &, TPatientInfo *) {
        auto d = Engine->NewObject<TBaseDepot>();
        baseService()->ShowDepotForm(d.get(), nullptr, -1);
    });
    QTest::newRow("item") << TOpen([](TShellFixture &, TPatientInfo *) {
        auto item = Engine->NewObject<TBaseItem>();
        baseService()->ShowItemForm(item.get(), nullptr, -1);
    });
    QTest::newRow("contact") << TOpen([](TShellFixture &, TPatientInfo *) {
        auto p = Engine->NewObject<TBaseLinkMan>();
        baseService()->ShowLinkManForm(p.get(), nullptr, -1);
    });
    QTest::newRow("contact picker") << TOpen([](TShellFixture &, TPatientInfo *) { baseService()->SelectLinkMan(nullptr); });
    QTest::newRow("company picker") << TOpen([](TShellFixture &, TPatientInfo *) { baseService()->SelectCompany(1, nullptr); });
    QTest::newRow("employee picker") << TOpen([](TShellFixture &, TPatientInfo *) { baseService()->SelectEmployee(nullptr); });
    QTest::newRow("item picker") << TOpen([](TShellFixture &, TPatientInfo *) { baseService()->SelectItem(nullptr); });
    QTest::newRow("dictionary item") << TOpen([](TShellFixture &, TPatientInfo *) {
        baseService()->NewDictionaryItem(QStringLiteral("Cb"));
    });
    QTest::newRow("node name") << TOpen([](TShellFixture &f, TPatientInfo *) {
        f.ui()->InputTreeNodeName(QStringLiteral("新节点"));
    });
    // Food, recipes and menus.
    QTest::newRow("recipe") << TOpen([](TShellFixture &f, TPatientInfo *) {
        auto manager = Engine->NewObject<TRecipeManager>();
        f.ui()->ShowRecipeForm(manager.get(), -1, {});
    });
    QTest::newRow("one-day menu") << TOpen([](TShellFixture &f, TPatientInfo *) {
        auto manager = Engine->NewObject<TBriefnessMenuManager>();
        f.ui()->ShowBriefnessMenuForm(manager.get(), -1, {});
    });
    QTest::newRow("group menu") << TOpen([](TShellFixture &f, TPatientInfo *) {
        auto manager = Engine->NewObject<TBriefnessMenuManager>();
        f.ui()->ShowOrganizationMenuForm(manager.get(), -1, {});
    });
    QTest::newRow("customised one-day menu") << TOpen(
        [](TShellFixture &f, TPatientInfo *p) { f.ui()->ShowBriefnessMenuPatientForm(0, p->ID(), {}, -1); });
    QTest::newRow("nutrition menu") << TOpen([](TShellFixture &f, TPatientInfo *) {
        auto manager = Engine->NewObject<TMenuManager>();
        f.ui()->ShowMenuForm(manager.get(), -1, {});
    });
    QTest::newRow("24-hour recall") << TOpen([](TShellFixture &f, TPatientInfo *p) {
        auto manager = Engine->NewObject<T24hDietaryRecallManager>();
        f.ui()->Show24hDietaryRecallForm(manager.get(), -1, {}, p);
    });
    QTest::newRow("recipe print setup") << TOpen([](TShellFixture &f, TPatientInfo *) { f.ui()->ShowRecipePrintSetupForm(4); });
    // Clinic.
    QTest::newRow("assessment") << TOpen([](TShellFixture &f, TPatientInfo *p) {
        auto manager = Engine->NewObject<TNutritionalAssessmentManager>();
        f.ui()->ShowNutritionalAssessmentForm(manager.get(), -1, {}, p);
    });
    QTest::newRow("NRS 2002") << TOpen([](TShellFixture &f, TPatientInfo *) {
        TNRS2002 answers;
        f.ui()->ShowNRS2002Form(&answers);
    });
    QTest::newRow("MNA-SF") << TOpen([](TShellFixture &f, TPatientInfo *) {
        TMNA_SF answers;
        f.ui()->ShowMNA_SFForm(&answers);
    });
    QTest::newRow("MUST") << TOpen([](TShellFixture &f, TPatientInfo *) {
        TMUST answers;
        f.ui()->ShowMUSTForm(&answers);
    });
    QTest::newRow("PG-SGA") << TOpen([](TShellFixture &f, TPatientInfo *) {
        TPG_SGA answers;
        f.ui()->ShowPG_SGAForm(&answers);
    });
    QTest::newRow("MNA") << TOpen([](TShellFixture &f, TPatientInfo *) {
        double score = 0;
        QString result;
        f.ui()->ShowMNAForm(20, 21.5, score, result);
    });
    QTest::newRow("SGA") << TOpen([](TShellFixture &f, TPatientInfo *) { f.ui()->ShowSGAForm(); });
    QTest::newRow("creatinine standard") << TOpen([](TShellFixture &f, TPatientInfo *) { f.ui()->ShowSelectCreatinineStandardForm(0); });
    QTest::newRow("tag input") << TOpen([](TShellFixture &f, TPatientInfo *) { f.ui()->ShowTagInputForm(); });
    QTest::newRow("tag manager") << TOpen([](TShellFixture &f, TPatientInfo *) { f.ui()->ShowTagManageForm(); });
    // The shell's own.
    QTest::newRow("system settings") << TOpen([](TShellFixture &f, TPatientInfo *) { f.ui()->ShowSystemSettingForm(); });
    QTest::newRow("change password") << TOpen([](TShellFixture &f, TPatientInfo *) {
        auto user = Engine->NewObject<TUser>();
        f.ui()->ShowChangePasswordForm(user.get());
    });
}

// Would break if an editor opened on a button (typing went nowhere, Enter saved or deleted), if
// Tab stopped on a read-only box or went back against the reading order, or if Enter on a
// control Tab stops on did nothing.
void tst_wKeyboardWalk::walkByKeyboard()
{
    QFETCH(TOpen, open);
    bool walked = false;
    WhenModal<QDialog>([&walked](QDialog *window) {
        walked = true;
        walk(window);
        if (window->isVisible())
            window->reject();
    });
    open(*f, patient.get());
    QVERIFY(walked);
}

// Would break if the food picker, which the window service keeps between openings, opened again
// where the focus was when it closed (its name filter, after Enter in the code and Esc): the code
// typed next went into the name and, with the last code still in force, found nothing.
void tst_wKeyboardWalk::keptPickerOpensInItsFirstEntry()
{
    TClientDataSet foods(Engine->Connection());
    foods.SetCommandText(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible) VALUES "
                                        "('011201', '稻米', 100), ('081101', '猪肉', 100)"));
    foods.Execute();
    TFoodElement food;
    // First the rice's code, Enter, and Esc: nothing chosen. Then the pork's code over it.
    for (const QString &typed : {QStringLiteral("011201"), QStringLiteral("081101")}) {
        const bool choose = typed == QLatin1String("081101");
        WhenModal<TfmSelectFood>([typed, choose](TfmSelectFood *picker) {
            QVERIFY(activate(picker));
            auto *code = child<QLineEdit>(picker, "edtCode");
            QCOMPARE(QApplication::focusWidget(), code);
            // Typed over what the last opening left there.
            QTest::keyClicks(code, typed);
            QCOMPARE(code->text(), typed);
            auto *list = child<TvxStringGrid>(picker, "GrdSelectBaseItem");
            QTRY_VERIFY_WITH_TIMEOUT(list->GetCellByKey(QStringLiteral("cFoodCode"), 1) == typed, TestModal::kLaterMs);
            QCOMPARE(press(Qt::Key_Return), child<QLineEdit>(picker, "edtName"));
            if (!choose) {
                press(Qt::Key_Escape);
                return;
            }
            // On to the foods and 确定, which Enter presses.
            QVERIFY(tabTo(list));
            QVERIFY(tabTo(child<QPushButton>(picker, "btnOK")));
            press(Qt::Key_Return);
            if (picker->isVisible()) {
                picker->reject();
                QFAIL("Enter on 确定 left the picker open");
            }
        });
        f->ui()->ShowSelectFoodForm(&food);
        QVERIFY(VerifyModalsAnswered());
        QCOMPARE(food.cFoodCode(), choose ? typed : QString());
    }
}

// Would break if a page of the wizard left the focus where the last one had it: Enter on 下一步
// moved on to 取消(C), and the next Enter cancelled the wizard (on the result page before 保存).
void tst_wKeyboardWalk::wizardWalkedByEnterToSave()
{
    TClientDataSet rows(Engine->Connection());
    rows.SetCommandText(QStringLiteral("INSERT INTO TMenu (cMenuCode, cSpmc, cEncal, cPro, cFe) VALUES ('2A00001', '普食', 1800, 60, 12)"));
    rows.Execute();
    rows.SetCommandText(QStringLiteral("INSERT INTO TDRIs (cType, cAge_min, cAge_max, cPAL, cEncal, cPro, cFat, cFe) "
                                       "VALUES (1, 18, 49, '轻', 2400, 75, 60, 15)"));
    rows.Execute();
    QStringList walked;
    QString ended;
    WhenModal<TfmNutritionalAssessmentWizard>([&](TfmNutritionalAssessmentWizard *wizard) {
        QVERIFY(activate(wizard));
        auto *save = child<QPushButton>(wizard, "btnSave");
        // Enter, and nothing else, from the welcome page to the result's 保存.
        for (int i = 0; i < 8 && wizard->isVisible() && QApplication::focusWidget() != save; ++i) {
            QWidget *focused = QApplication::focusWidget();
            walked << QStringLiteral("%1:%2").arg(wizard->CurrentPage()).arg(focused ? focused->objectName() : QStringLiteral("nothing"));
            press(Qt::Key_Return);
        }
        QVERIFY2(wizard->isVisible(), qPrintable(walked.join(u' ')));
        QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgResult));
        QCOMPARE(QApplication::focusWidget(), save);
        // Saved, the focus goes on to the print: a second Enter does not store it twice.
        QCOMPARE(press(Qt::Key_Return), child<QPushButton>(wizard, "btnPrint"));
        QVERIFY(wizard->isVisible());
        ended = QStringLiteral("saved");
        wizard->reject();
    });
    ShowNutritionalAssessmentWizard(patient.get(), nullptr, nullptr);
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(ended, QStringLiteral("saved"));
    // Every page's 下一步 was pressed in turn.
    QCOMPARE(walked, (QStringList{QStringLiteral("1:btnNext"), QStringLiteral("3:btnNext"), QStringLiteral("4:btnNext"),
                                  QStringLiteral("5:btnNext")}));
    QCOMPARE(f->messages->sink().entries.last().text, QStringLiteral("营养评价信息保存成功！"));
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM TMenuAssessment WHERE cPatientID = %1 AND cMenuType = 1")
                                       .arg(patient->ID())),
             1);
}

QTEST_MAIN(tst_wKeyboardWalk)
#include "tst_wKeyboardWalk.moc"
