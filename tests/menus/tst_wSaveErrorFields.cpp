// Forms that say their own save failures: a value longer than its column is named as the form
// shows the field, never by the database's column.
#include "FormFixture.h"
#include "Hand.h"
#include "uTBaseDepartment.h"
#include "uTBaseEmployee.h"
#include "uTBaseSystemDictionary.h"
#include "wBaseDepartment.h"
#include "wBaseDictionaryManage.h"
#include "wBaseEmployeeSimple.h"
#include "wTagManage.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <functional>

namespace {

//! Opens the form on the database, types the values by hand and presses its save button; keeps
//! alive what the form needs.
using TTypeAndSave = std::function<std::shared_ptr<void>(TvxEngine *engine)>;

// Finds the line edit by its object name and types the text into it through typeInto.
void typeAt(QWidget *form, const char *edit, const QString &text)
{
    typeInto(child<QLineEdit>(form, edit), text);
}

// Shows and activates the form, then returns the same pointer, so a row can build and show its
// form in one expression.
template <typename TForm>
std::shared_ptr<TForm> shown(std::shared_ptr<TForm> form)
{
    form->show();
    activate(form.get());
    return form;
}

} // namespace

// Lets the std::function be held in a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(TTypeAndSave)

class tst_wSaveErrorFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tooLongValueNamesItsField_data();
    void tooLongValueNamesItsField();
};

void tst_wSaveErrorFields::tooLongValueNamesItsField_data()
{
    // Each row names the table and column to narrow to 4 characters, a lambda that types a longer
    // value and saves it, and the text the failure message must contain.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<TTypeAndSave>("typeAndSave");
    QTest::addColumn<QString>("said");
    QTest::newRow("tag manager") << QStringLiteral("TTagList") << QStringLiteral("cName") << TTypeAndSave([](TvxEngine *) {
        auto form = shown(std::make_shared<TfmTagManage>());
        // 五个字标签 is 5 characters, one more than the narrowed cName allows, hence "有5个字符".
        typeAt(form.get(), "edtValueName", QStringLiteral("五个字标签"));
        click(child<QAbstractButton>(form.get(), "btnSave"));
        return form;
    }) << QStringLiteral("“名称”有5个字符");
    QTest::newRow("dictionary items") << QStringLiteral("BaseSystemDictionary") << QStringLiteral("cName")
                                      << TTypeAndSave([](TvxEngine *engine) {
                                             // The dictionary types, the manager and the form are
                                             // each held by shared_ptr, because the form only gets
                                             // manager.get() and would otherwise point at a freed
                                             // manager.
                                             auto types = std::shared_ptr<TBaseSystemDictionarysManager>(
                                                 engine->NewObject<TBaseSystemDictionarysManager>());
                                             auto manager = std::shared_ptr<TBaseSystemDictionaryManager>(
                                                 types->GetDictionaryManager(QStringLiteral("QA"), QStringLiteral("计量单位"), false));
                                             auto form = std::make_shared<TfmBaseDictionaryManage>();
                                             form->SetManager(manager.get());
                                             shown(form);
                                             typeAt(form.get(), "edtValueCode", QStringLiteral("05"));
                                             typeAt(form.get(), "edtValueName", QStringLiteral("五个字名称"));
                                             click(child<QAbstractButton>(form.get(), "btnSave"));
                                             // Returning all three in one tuple keeps them alive
                                             // as long as the test holds the result.
                                             return std::make_shared<std::tuple<decltype(types), decltype(manager), decltype(form)>>(
                                                 types, manager, form);
                                         })
                                      << QStringLiteral("“名称”有5个字符");
    QTest::newRow("department editor") << QStringLiteral("BaseDepartment") << QStringLiteral("cSurname")
                                       << TTypeAndSave([](TvxEngine *engine) {
                                              auto department = std::shared_ptr<TBaseDepartment>(engine->NewObject<TBaseDepartment>());
                                              auto form = std::make_shared<TfmBaseDepartment>();
                                              form->SetDepartment(department.get());
                                              shown(form);
                                              typeAt(form.get(), "edtCode", QStringLiteral("0001"));
                                              // 临床营养科室 is 6 characters and overflows cSurname,
                                              // while 营养科 has 3 and fits whatever column it goes
                                              // to.
                                              typeAt(form.get(), "edtSurname", QStringLiteral("临床营养科室"));
                                              typeAt(form.get(), "edtShortName", QStringLiteral("营养科"));
                                              click(child<QAbstractButton>(form.get(), "btnSaveAndClose"));
                                              return std::make_shared<std::pair<decltype(department), decltype(form)>>(department, form);
                                          })
                                       << QStringLiteral("“部门名称”有6个字符");
    QTest::newRow("employee editor") << QStringLiteral("BaseLinkMan") << QStringLiteral("cSurname")
                                     << TTypeAndSave([](TvxEngine *engine) {
                                            auto employee = std::shared_ptr<TBaseEmployee>(engine->NewObject<TBaseEmployee>());
                                            auto form = std::make_shared<TfmBaseEmployeeSimple>();
                                            form->SetEmployee(employee.get());
                                            shown(form);
                                            // The 5-character surname 欧阳诸葛氏 overflows; the
                                            // 1-character 伟 does not.
                                            typeAt(form.get(), "edtSurname", QStringLiteral("欧阳诸葛氏"));
                                            typeAt(form.get(), "edtName", QStringLiteral("伟"));
                                            click(child<QAbstractButton>(form.get(), "btnSaveAndClose"));
                                            return std::make_shared<std::pair<decltype(employee), decltype(form)>>(employee, form);
                                        })
                                     << QStringLiteral("“姓”有5个字符");
}

// Breaks when a form that words its own save failure names the database's column (cName) for a
// value too long for it, in place of the field as the form shows it, or stores the value.
void tst_wSaveErrorFields::tooLongValueNamesItsField()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(TTypeAndSave, typeAndSave);
    QFETCH(QString, said);
    TFormFixture fx;
    // Narrowing the column to 4 characters makes each typed value too long for it.
    fx.db->narrowTextColumn(table, column, 4);
    const QString rows = QStringLiteral("SELECT count(*) FROM %1").arg(table);
    // The row count taken before the save, to show afterwards that the failed value was not
    // stored.
    const int before = fx.scalarInt(rows);
    // Held until the test ends, so the form and what it uses stay alive while the messages are
    // read.
    const std::shared_ptr<void> form = typeAndSave(fx.db->engine());
    const QString texts = fx.messages.texts().join(QLatin1Char('\n'));
    // The label the form shows, with its character count, must appear and the raw column name must
    // not; on failure every message is printed.
    QVERIFY2(texts.contains(said) && !texts.contains(column), qPrintable(texts));
    QCOMPARE(fx.scalarInt(rows), before);
}

QTEST_MAIN(tst_wSaveErrorFields)
#include "tst_wSaveErrorFields.moc"
