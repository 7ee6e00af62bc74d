// Query-condition panels: the registry makes the panel class each kind is registered with, a
// kind not installed gives a disabled panel and an unregistered one a message; each panel gives
// its typed value (or refuses what is no value of its kind) and the text the report prints.
#include "Hand.h"
#include "TestSupport.h"
#include "uTConditionPanelManager.h"
#include "uTReportTemplate.h"
#include "wConditionPanel.h"
#include "wConditionProcess.h"
#include "wTvxSelectObject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <algorithm>

class tst_wConditionPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void registryMakesTheRegisteredClass();
    void panelsGiveTheirValues_data();
    void panelsGiveTheirValues();
    void conditionFormJoinsThePanels();
    void captionsShowWhole();
    void chooserReachedByTab();

private:
    TConditionPanelManager kinds;
    TDictionaryLookup previousLookup;
};

void tst_wConditionPanel::initTestCase()
{
    RegisterStandardConditionKinds(kinds);
    previousLookup = DictionaryLookup();
    TDictionaryLookup lookup;
    lookup.Items = [](const QString &type) {
        if (type.compare(QStringLiteral("sort"), Qt::CaseInsensitive) == 0)
            return QList<TDictionaryLookup::Item>{{7, QStringLiteral("蔬菜")}, {8, QStringLiteral("水果")}};
        return QList<TDictionaryLookup::Item>{};
    };
    SetDictionaryLookup(lookup);
}

void tst_wConditionPanel::cleanupTestCase()
{
    SetDictionaryLookup(previousLookup);
}

// Would break if the kind list lost its order or IDs, a kind made another class than the one it
// is registered with, re-registering added a kind, or an unknown kind crashed.
void tst_wConditionPanel::registryMakesTheRegisteredClass()
{
    QComboBox combo;
    FillKindCombo(kinds, &combo);
    QCOMPARE(combo.count(), 16);
    QCOMPARE(combo.itemText(0), QStringLiteral("文本"));
    QCOMPARE(combo.itemText(15), QStringLiteral("分值模板"));
    QWidget owner;
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(combo.itemData(i).toInt(), i + 1);
        const TConditionTypeInfo &kind = kinds.Kinds()[size_t(i)];
        std::unique_ptr<TConditionPanel> panel(CreatePanel(kinds, TConditionInfo{false, QStringLiteral("条件"), QStringLiteral("V"), QString(), QString(), QString(), kind.ID}, &owner));
        const QString made = QString::fromLatin1(panel->metaObject()->className());
        if (ConditionPanelClasses().contains(kind.PanelClass)) {
            QCOMPARE(made, kind.PanelClass);
            QVERIFY(panel->isEnabled());
        } else {
            // Kinds whose forms are not part of the program yet.
            QCOMPARE(made, QStringLiteral("TConditionPanel_NotInstalled"));
            QVERIFY(!panel->isEnabled());
            QVERIFY(panel->findChild<QLineEdit *>()->text().contains(kind.Caption + QStringLiteral("”尚未安装")));
        }
    }

    TConditionPanelManager changed;
    RegisterStandardConditionKinds(changed);
    changed.RegisterKind(3, QStringLiteral("日期文本"), QStringLiteral("TConditionPanel_Text"));
    QCOMPARE(changed.Kinds().size(), size_t(16));
    std::unique_ptr<TConditionPanel> date(CreatePanel(changed, TConditionInfo{false, QStringLiteral("日期"), QStringLiteral("D"), QString(), QString(), QString(), 3}, &owner));
    QCOMPARE(QString::fromLatin1(date->metaObject()->className()), QStringLiteral("TConditionPanel_Text"));

    try {
        CreatePanel(kinds, TConditionInfo{false, QStringLiteral("x"), QStringLiteral("X"), QString(), QString(), QString(), 99}, &owner);
        QFAIL("made a panel of an unknown kind");
    } catch (const EReportError &e) {
        QCOMPARE(e.Message(), QStringLiteral("未知条件类别：99"));
    }
}

void tst_wConditionPanel::panelsGiveTheirValues_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("input"); // typed text, "check" for a date, an item to select
    QTest::addColumn<QString>("sql");   // the master statement; empty: nothing
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("error");
    const QDate today = QDate::currentDate();
    const QString longToday = QStringLiteral("%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day());
    QTest::newRow("text with an apostrophe") << 1 << false << "O'Brien" << "and c=:p_1" << QVariant("O'Brien") << "O'Brien" << "";
    QTest::newRow("text left empty") << 1 << false << "  " << "" << QVariant() << "  " << "";
    QTest::newRow("number") << 2 << false << " 42 " << "and c=:p_1" << QVariant(42LL) << " 42 " << "";
    QTest::newRow("letters in a number") << 2 << false << "4x" << "" << QVariant() << "4x" << "“条件”必须是数字";
    QTest::newRow("optional date unchecked") << 3 << false << "" << "" << QVariant() << longToday << "";
    QTest::newRow("optional date checked") << 3 << false << "check" << "and c=:p_1" << QVariant(today) << longToday << "";
    QTest::newRow("required date") << 3 << true << "" << "and c=:p_1" << QVariant(today) << longToday << "";
    QTest::newRow("item category unselected") << 14 << false << "" << "" << QVariant() << "" << "";
    QTest::newRow("item category chosen") << 14 << false << "水果" << "and c=:p_1" << QVariant(8) << "水果" << "";
    QTest::newRow("check-out date optional") << 15 << false << "" << "" << QVariant() << "" << "";
    QTest::newRow("check-out date required") << 15 << true << "" << "" << QVariant() << "" << "“条件”信息必须设定。请提供相应的信息。";
    QTest::newRow("employee required, none chosen") << 4 << true << "" << "" << QVariant() << " " << "“条件”信息必须设定。请提供相应的信息。";
    QTest::newRow("employee optional, none chosen") << 4 << false << "" << "" << QVariant() << " " << "";
    QTest::newRow("department unselected") << 6 << false << "" << "" << QVariant() << "" << "";
    QTest::newRow("contact required, none chosen") << 5 << true << "" << "" << QVariant() << " " << "“条件”信息必须设定。请提供相应的信息。";
    QTest::newRow("customer optional, none chosen") << 8 << false << "" << "" << QVariant() << " " << "";
    QTest::newRow("kind not installed, optional") << 10 << false << "" << "" << QVariant() << "" << "";
    QTest::newRow("kind not installed, required") << 10 << true << "" << "" << QVariant() << "" << "尚未安装，不能查询";
}

// Would break if a typed value reached the SQL text, a number field took letters, an unchecked
// optional date filtered anyway, a list preselected its first item, or kind 15 failed when empty.
void tst_wConditionPanel::panelsGiveTheirValues()
{
    QFETCH(int, kind);
    QFETCH(bool, required);
    QFETCH(QString, input);
    QFETCH(QString, sql);
    QFETCH(QVariant, bound);
    QFETCH(QString, display);
    QFETCH(QString, error);
    const QString tpl = kind == 1 ? QStringLiteral("and c='V'") : QStringLiteral("and c=V");
    QWidget owner;
    // Every standard kind has its panel now: a kind registered with a panel class the program
    // lacks stands for one that is not installed.
    TConditionPanelManager registry;
    RegisterStandardConditionKinds(registry);
    if (QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("kind not installed")))
        registry.RegisterKind(kind, QStringLiteral("物料"), QStringLiteral("TConditionPanel_Missing"));
    std::unique_ptr<TConditionPanel> panel(
        CreatePanel(registry, TConditionInfo{required, QStringLiteral("条件"), QStringLiteral("V"), tpl, QString(), QString(), kind}, &owner));
    if (auto *edit = panel->findChild<QLineEdit *>(QStringLiteral("edtValue")))
        edit->setText(input);
    if (auto *date = qobject_cast<TConditionPanel_Date *>(panel.get())) {
        QCOMPARE(date->CheckBox() == nullptr, required);
        if (date->CheckBox() && input == QLatin1String("check"))
            date->CheckBox()->setChecked(true);
    }
    if (auto *combo = panel->findChild<QComboBox *>(QStringLiteral("cboValue"))) {
        QCOMPARE(combo->currentIndex(), -1);
        if (!input.isEmpty())
            combo->setCurrentIndex(combo->findText(input));
    }
    QCOMPARE(panel->DisplayValue(), display);
    try {
        const TSqlFragment f = panel->getConditionStatement(1, QStringLiteral("p"));
        QVERIFY2(error.isEmpty(), "no error raised");
        QCOMPARE(f.sql, sql);
        QCOMPARE(f.params.value(QStringLiteral("p_1")), bound);
    } catch (const EReportError &e) {
        QVERIFY2(!error.isEmpty() && e.Message().contains(error), qPrintable(e.Message()));
    }
}

// Would break if the panels did not stack in record order, their fragments ran together without
// a blank, or a condition's variable were not published for the report.
void tst_wConditionPanel::conditionFormJoinsThePanels()
{
    TConditionPanelManager *previous = ConditionPanelManager;
    ConditionPanelManager = &kinds;
    QWidget host;
    const QString text = QStringLiteral("否<value>最小<value>LO<value>and a>=LO<value><value><value>2<condition>"
                                        "否<value>最大<value>HI<value>and a<=HI<value>and b<=HI<value><value>2");
    TfmConditionProcess form(&host, text);
    ConditionPanelManager = previous;
    QCOMPARE(form.Panels().size(), size_t(2));
    QCOMPARE(form.Panels()[1]->y(), form.Panels()[0]->height());
    form.Panels()[0]->findChild<QLineEdit *>()->setText(QStringLiteral("5"));
    form.Panels()[1]->findChild<QLineEdit *>()->setText(QStringLiteral("9"));
    const TSqlFragment master = form.GetStatement(1);
    QCOMPARE(master.sql, QStringLiteral("and a>=:kvs_c1_1 and a<=:kvs_c2_1"));
    QCOMPARE(master.params, (QVariantMap{{QStringLiteral("kvs_c1_1"), 5LL}, {QStringLiteral("kvs_c2_1"), 9LL}}));
    QCOMPARE(form.GetStatement(2).sql, QStringLiteral("and b<=:kvs_c2_1"));
    QCOMPARE(form.GetStatement(3).sql, QString());
    QCOMPARE(form.ReportVariables().value(QStringLiteral("HI")), QStringLiteral("9"));
}

// Would break if a long caption (姓名或住院号) were cut short by a fixed label width or hidden
// under its input, or if the inputs of one form no longer lined up after its widest caption.
void tst_wConditionPanel::captionsShowWhole()
{
    QWidget host;
    const QString text = QStringLiteral("否<value>姓名或住院号<value>K<value>and a like 'K'<value><value><value>1<condition>"
                                        "否<value>开始日期<value>D<value>and d>='D'<value><value><value>3<condition>"
                                        "否<value>量<value>N<value>and n=N<value><value><value>2");
    TfmConditionProcess form(&host, text, &kinds);
    form.resize(420, form.ContentHeight());
    int inputLeft = -1;
    for (TConditionPanel *panel : form.Panels()) {
        const QLabel *caption = panel->Label();
        QVERIFY2(caption->width() >= caption->sizeHint().width(), qPrintable(caption->text()));
        // The panel's first control (an optional date's check box, else the input).
        int left = panel->width();
        for (QWidget *w : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w != caption)
                left = std::min(left, w->x());
        QVERIFY2(left > caption->geometry().right(), qPrintable(caption->text()));
        if (inputLeft < 0)
            inputLeft = left;
        QCOMPARE(left, inputLeft);
    }
}


// Would break if a record condition's "..." took no focus: its picker opened by the mouse only,
// and an operator at the keys could choose no employee, company or item to query by.
void tst_wConditionPanel::chooserReachedByTab()
{
    TConditionPanelManager *previous = ConditionPanelManager;
    ConditionPanelManager = &kinds;
    const QString text = QStringLiteral("否<value>员工<value>E<value>and e=E<value><value><value>4<condition>"
                                        "否<value>最大<value>HI<value>and a<=HI<value><value><value>2");
    TfmConditionProcess form(nullptr, text);
    ConditionPanelManager = previous;
    form.show();
    QVERIFY(activate(&form));
    auto *code = form.Panels()[0]->findChild<QLineEdit *>(QStringLiteral("edtCode"));
    auto *choose = form.Panels()[0]->findChild<QToolButton *>(QStringLiteral("btnChoose"));
    QVERIFY(code && choose);
    code->setFocus(Qt::TabFocusReason);
    QTest::keyClick(code, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), choose);
    // Enter from the code passes over it to the next condition.
    code->setFocus(Qt::TabFocusReason);
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.Panels()[1]->findChild<QLineEdit *>());
}

QTEST_MAIN(tst_wConditionPanel)
#include "tst_wConditionPanel.moc"
