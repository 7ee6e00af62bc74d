// The caption-and-value board: empty values hide their line and the lines below move up, empty
// groups take no space, number and date formats, unknown properties, letter-case changes.
#include "wqrLayouts.h"

#include <QDate>
#include <QTest>
#include <QWidget>

namespace {

//! A record with published properties, as the patient form shows one.
class TSheet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Gender MEMBER gender)
    Q_PROPERTY(double Weight MEMBER weight)
    Q_PROPERTY(QDate Birthday MEMBER birthday)
    Q_PROPERTY(QString Address MEMBER address)

public:
    // These fields are the storage behind the published properties, so the board reads them by
    // property name. Tests change them directly and then refresh. Address starts empty, so its
    // line and any group holding only it stay hidden until a test fills it.
    QString gender = QStringLiteral("男");
    double weight = 65.5;
    QDate birthday = QDate(1980, 5, 17);
    QString address;
};

} // namespace

// Each slot builds its own panel, board and TSheet, so no layout state carries from one test to
// the next.
class tst_wqrLayouts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyValueHidesLine();
    void emptyGroupTakesNoSpace();
    void formats_data();
    void formats();
    void letterCaseChangeKeepsLabel();
};

void tst_wqrLayouts::emptyValueHidesLine()
{
    QWidget panel;
    panel.resize(400, 300);
    TSheet sheet;
    sheet.address = QStringLiteral("北京市");
    TqrLayoutBoard board(&panel);
    TqrLayoutGroup *g = board.Group(board.AddGroup(QStringLiteral("base"), QStringLiteral("基本信息")));
    auto *gender = g->AddProperty(QStringLiteral("性别"), &sheet, QStringLiteral("Gender"), 256);
    auto *weight = g->AddProperty(QStringLiteral("体重"), &sheet, QStringLiteral("Weight"), 5);
    auto *address = g->AddProperty(QStringLiteral("地址"), &sheet, QStringLiteral("Address"), 256);
    panel.show();
    board.RefreshAndLayout();
    // This is the height of one line on the board, measured between two lines that are both shown:
    // the weight line's height plus LineGap.
    const int step = address->ValueLabel()->y() - weight->ValueLabel()->y();
    QCOMPARE(step, weight->GetHeight() + board.LineGap);
    QCOMPARE(gender->ValueLabel()->x(), board.ValueColumn + board.Gap);
    // The caption ends Gap before ValueColumn and the value starts Gap after it. Captions are
    // right-aligned against the value column with 2 * Gap between them.
    QCOMPARE(gender->CaptionLabel()->geometry().right() + 1, board.ValueColumn - board.Gap); // right-aligned

    const int addressY = address->ValueLabel()->y();
    sheet.weight = 0; // a number of 0 shows nothing
    board.RefreshAndLayout();
    QVERIFY(weight->ValueLabel()->isHidden());
    QVERIFY(weight->CaptionLabel()->isHidden());
    // With the weight line hidden, the address line moves up by exactly one step into its place.
    QCOMPARE(address->ValueLabel()->y(), addressY - step);
}

void tst_wqrLayouts::emptyGroupTakesNoSpace()
{
    QWidget panel;
    panel.resize(400, 300);
    TSheet sheet;
    TqrLayoutBoard board(&panel);
    // Group "a" holds only the empty address and a divider, so the whole group should take no
    // space on the first layout.
    TqrLayoutGroup *first = board.Group(board.AddGroup(QStringLiteral("a"), QString()));
    first->AddProperty(QStringLiteral("地址"), &sheet, QStringLiteral("Address"), 256);
    TqrLayoutItemDivider *divider = first->AddDivider();
    TqrLayoutGroup *second = board.Group(board.AddGroup(QStringLiteral("b"), QString()));
    auto *gender = second->AddProperty(QStringLiteral("性别"), &sheet, QStringLiteral("Gender"), 256);
    panel.show();
    board.RefreshAndLayout();
    QVERIFY(!first->Visible());
    QVERIFY(divider->Bevel()->isHidden());
    // With group "a" hidden, group "b" starts where the first group would have started: the
    // board's Origin plus one LineGap.
    QCOMPARE(gender->ValueLabel()->y(), board.Origin.y() + board.LineGap); // as if the first group were not there

    // Once the address has text, group "a" shows again, its divider comes back, and group "b" is
    // pushed below the divider.
    sheet.address = QStringLiteral("上海市");
    board.RefreshAndLayout();
    QVERIFY(divider->Bevel()->isVisible());
    QVERIFY(gender->ValueLabel()->y() > divider->Bevel()->y());
}

void tst_wqrLayouts::formats_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("shown");
    // Each row pairs a property with a format code and the text expected for it. "Nation" is not a
    // property of TSheet, so it shows empty.
    QTest::newRow("number") << "Weight" << 5 << "65.5";
    QTest::newRow("date") << "Birthday" << 7 << "1980-05-17";
    QTest::newRow("text") << "Gender" << 256 << "男";
    QTest::newRow("not published") << "Nation" << 256 << "";
}

void tst_wqrLayouts::formats()
{
    QFETCH(QString, property);
    QFETCH(int, format);
    QFETCH(QString, shown);
    QWidget panel;
    TSheet sheet;
    TqrLayoutBoard board(&panel);
    TqrLayoutGroup *g = board.Group(board.AddGroup(QStringLiteral("g"), QString()));
    auto *item = g->AddProperty(QStringLiteral("项"), &sheet, property, format);
    panel.show();
    board.RefreshAndLayout();
    QCOMPARE(item->ValueLabel()->text(), shown);
    // The item is visible only when its text is not empty.
    QCOMPARE(item->Visible(), !shown.isEmpty());
}

void tst_wqrLayouts::letterCaseChangeKeepsLabel()
{
    QWidget panel;
    QString text = QStringLiteral("Abc");
    TqrLayoutBoard board(&panel);
    TqrLayoutGroup *g = board.Group(board.AddGroup(QStringLiteral("g"), QString()));
    // The callback captures text by reference, so each refresh sees the current value of the local
    // string.
    auto *item = new TqrLayoutItemText_Custom(g, [&](QString &t) { t = text; }, QStringLiteral("自定义"));
    g->AddItem(item);
    board.RefreshAndLayout();
    QCOMPARE(item->ValueLabel()->text(), QStringLiteral("Abc"));
    text = QStringLiteral("ABC");
    // Refresh runs without a layout. A new value that differs only in letter case leaves Changed
    // false, and the label keeps "Abc".
    board.Refresh();
    QVERIFY(!board.Changed);
    QCOMPARE(item->ValueLabel()->text(), QStringLiteral("Abc"));
}

QTEST_MAIN(tst_wqrLayouts)
#include "tst_wqrLayouts.moc"
