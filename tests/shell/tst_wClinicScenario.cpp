// A dietitian's day in the nutrition clinic, on the program's own windows: from the patient
// register to the patient's clinic, a visit record and an assessment with two screenings, each
// saved and previewed; back to the register; then a changed BMI range in the evaluation items,
// which the next new sheet grades with. Then dietary guidance: an article with a picture and a PDF
// written in the knowledge base, handed to a patient in the clinic, printed, and brought up to date
// when its PDF is replaced. With KVS_SHOT_DIR set, each step leaves a picture there.
#include "../clinical/QuestionnaireDriver.h"
#include "ShellFixture.h"
#include "TestModal.h"
#include "uTPatientInfoManager.h"
#include "uTReportPrinting.h"
#include "wBaseInfoTree.h"
#include "wExamineItem.h"
#include "wExamineItemManager.h"
#include "wKnowledge.h"
#include "wKnowledgeManage.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "wModuleKvs.h"
#include "wNutritionalAssessment.h"
#include "wNutritionalAssessmentManager.h"
#include "wPatientKnowledge.h"
#include "wReportPreview.h"
#include "wSelectKnowledge.h"
#include "wTvxCurEdit.h"
#include "wTvxRichEdit.h"
#include "wTvxStringGrid.h"
#include "wfmMNA_SF.h"
#include "wfmNRS2002.h"
#include "wqrFuntionPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>

using namespace Driver;

namespace {
//! Stands in for the desktop's viewer: records the files handed to it.
class TDocumentViewer : public QObject
{
    Q_OBJECT

public:
    QStringList opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened << url.toLocalFile(); }
};

} // namespace

class tst_wClinicScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void clinicDay();
    void guidanceFromTheKnowledgeBase();

private:
    //! Opens the patient register, the first patient's clinic, runs the step on it and leaves.
    void inClinic(const std::function<void(TfmMedicalPatient *, TfmNutritionalAssessmentManager *)> &step);
    //! Opens 营养知识库, runs the step on its tree and editor and leaves.
    void inKnowledgeBase(const std::function<void(TfmModuleKvs *, TfmKnowledgeManage *)> &step);
    std::unique_ptr<TShellFixture> f;
    QStringList previews;
};

void tst_wClinicScenario::init()
{
    f = std::make_unique<TShellFixture>();
    // A desk screen: the clinic embeds its editors.
    TfmNutritionalAssessmentManager::ScreenWidthHook = [] { return 1600; };
    InstallReportPreview();
    InstallReportPrinting();
    f->controller->toState(asStateStart);
    previews.clear();
}

void tst_wClinicScenario::cleanup()
{
    f.reset();
    ReportPrinting::SetPrinter({});
    TfmNutritionalAssessmentManager::ScreenWidthHook = {};
}

void tst_wClinicScenario::inClinic(const std::function<void(TfmMedicalPatient *, TfmNutritionalAssessmentManager *)> &step)
{
    WhenModal<TfmMedicalPatient>([this, step](TfmMedicalPatient *window) {
        window->resize(1400, 900);
        QVERIFY(activate(window));
        clickRow(child<TvxStringGrid>(window, "GrdPatientManager"), 1);
        click(child<QToolButton>(window, "btnNA"));
        step(window, window->findChild<TfmNutritionalAssessmentManager *>());
        click(child<QToolButton>(window, "btnClose"));
    });
    f->controller->toState(asStatePatient);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
}

void tst_wClinicScenario::inKnowledgeBase(const std::function<void(TfmModuleKvs *, TfmKnowledgeManage *)> &step)
{
    WhenModal<TfmModuleKvs>([step](TfmModuleKvs *module) {
        module->resize(1400, 900);
        // The module window opens its first function from the event loop once it is shown.
        TfmKnowledgeManage *manage = nullptr;
        const bool shown =
            QTest::qWaitFor([&] { return (manage = module->RightPanel()->findChild<TfmKnowledgeManage *>()) != nullptr; }, TestModal::kLaterMs);
        if (shown)
            step(module, manage);
        module->close();
        QVERIFY(shown);
    });
    f->controller->toState(asStateKnowledge);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
}

// Would break if 医嘱 led nowhere, a visit record or a sheet could not be saved and previewed
// from the clinic, a screening's result were lost, 返回 left the clinic over the register, or
// a changed evaluation range did not grade the next sheet.
void tst_wClinicScenario::clinicDay()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    auto patients = Engine->NewObject<TPatientInfoManager>();
    auto patient = patients->NewPatientInfo();
    patient->SetName(QStringLiteral("陈明"));
    patient->SetGender(QStringLiteral("男"));
    patient->SetBirth(QDate(1956, 5, 12));
    patient->SetCaseNo(QStringLiteral("ZY20240518"));
    patient->SetHeight(170);
    patient->SetWeight(65);
    patient->Insert();

    QString firstGrade;
    bool backOnTheList = false;
    inClinic([&](TfmMedicalPatient *window, TfmNutritionalAssessmentManager *clinic) {
        QVERIFY(clinic && clinic->isVisible());
        f->shot(window, QStringLiteral("01_clinic"));

        // A visit record, saved and previewed.
        QVERIFY(clickTab(child<QTabWidget>(clinic, "pgc1"), QStringLiteral("就诊记录")));
        click(child<QToolButton>(clinic, "btnNewMedicalRecord"));
        auto *visit = child<QWidget>(clinic, "pnlMedicalRecord")->findChild<TBaseForm *>();
        QVERIFY(visit);
        auto *memo = child<QPlainTextEdit>(visit, "mmoContent");
        click(memo);
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
        CommitText(memo, QStringLiteral("主诉：近三月食欲下降，体重减轻约4kg。"));
        click(child<QToolButton>(visit, "btnSaveAndClose"));
        f->shot(window, QStringLiteral("02_visit_record"));
        WhenModal<TfmReportPreview>([this](TfmReportPreview *preview) {
            previews << QStringLiteral("MedicalRecord");
            preview->resize(1000, 760);
            f->shot(preview, QStringLiteral("03_visit_record_preview"));
            preview->close();
        });
        click(child<QToolButton>(visit, "btnPrint"));

        // An assessment: BMI graded at once, NRS 2002 and MNA-SF, saved and previewed.
        QVERIFY(clickTab(child<QTabWidget>(clinic, "pgc1"), QStringLiteral("生理评价")));
        click(child<QToolButton>(clinic, "btnNew"));
        auto *sheet = child<QWidget>(clinic, "pnlNA")->findChild<TfmNutritionalAssessment *>();
        QVERIFY(sheet);
        QCOMPARE(child<QLineEdit>(sheet, "edtBMI")->text(), QStringLiteral("22.4913"));
        firstGrade = child<QLineEdit>(sheet, "edtBMIResult")->text();
        f->shot(window, QStringLiteral("04_new_sheet"));
        QVERIFY(clickTab(child<QTabWidget>(sheet, "PageControl1"), QStringLiteral("生化检查")));
        f->shot(window, QStringLiteral("04b_biochemistry"));
        QVERIFY(clickTab(child<QTabWidget>(sheet, "PageControl1"), QStringLiteral("综合评价")));
        WhenModal<TfmNRS2002>([this](TfmNRS2002 *form) {
            Tick(form, QStringLiteral("chk5"));
            Choose(form, QStringLiteral("rg2_2"), 1);
            Choose(form, QStringLiteral("rg2_3"), 1);
            form->resize(900, 800);
            f->shot(form, QStringLiteral("05_nrs2002"));
            ClickOK(form);
        });
        click(child<QToolButton>(sheet, "btnNRS2002"));
        WhenModal<TfmMNA_SF>([this](TfmMNA_SF *form) {
            for (const char *group : {"rgA", "rgB", "rgC", "rgD", "rgE", "rgF1"})
                Choose(form, QLatin1String(group), 1);
            form->resize(900, 800);
            f->shot(form, QStringLiteral("06_mna_sf"));
            ClickOK(form);
        });
        click(child<QToolButton>(sheet, "btnMNA_SF"));
        QVERIFY(!child<QLineEdit>(sheet, "edtNRS2002Result")->text().isEmpty());
        QVERIFY(!child<QLineEdit>(sheet, "edtMNA_SFResult")->text().isEmpty());
        typeInto(child<QLineEdit>(sheet, "edtYypjjg"), QStringLiteral("有营养风险，建议营养支持"));
        click(child<QToolButton>(sheet, "btnSaveAndClose"));
        f->shot(window, QStringLiteral("07_sheet_saved"));
        WhenModal<TfmReportPreview>([this](TfmReportPreview *preview) {
            previews << QStringLiteral("NutritionalAssessment");
            preview->resize(1000, 760);
            f->shot(preview, QStringLiteral("08_sheet_preview"));
            preview->close();
        });
        click(child<QToolButton>(sheet, "btnPrint"));

        // Back to the patient list.
        click(child<QToolButton>(clinic, "btnClose"));
        backOnTheList = !clinic->isVisible() && child<TvxStringGrid>(window, "GrdPatientManager")->isVisible();
        f->shot(window, QStringLiteral("09_back_to_the_list"));
    });
    QCOMPARE(previews, (QStringList{QStringLiteral("MedicalRecord"), QStringLiteral("NutritionalAssessment")}));
    QVERIFY(backOnTheList);
    QCOMPARE(firstGrade, QStringLiteral("体重正常"));

    // 基础信息 → 评价项目: the normal BMI range ends at 22, the overweight one starts there.
    WhenModal<TfmModuleKvs>([this](TfmModuleKvs *module) {
        module->resize(1400, 900);
        QVERIFY(activate(module));
        TqrFuntionPanel *panel = module->FunctionPanel();
        for (int i = 0; i < panel->GetButtonCount(); ++i)
            if (panel->GetButton(i)->text().contains(QStringLiteral("评 价 项 目")))
                click(panel->GetButton(i));
        auto *list = module->RightPanel()->findChild<TfmExamineItemManager *>();
        QVERIFY(list);
        auto *items = child<TvxStringGrid>(list, "grdItems");
        for (int row = 1; row < items->RowCount() - 1; ++row)
            if (items->GetCellByKey(QStringLiteral("cItemName"), row).startsWith(QStringLiteral("体质指数")))
                clickRow(items, row);
        click(child<QToolButton>(list, "btnModifie"));
        auto *editor = list->findChild<TfmExamineItem *>();
        QVERIFY(editor);
        auto *ranges = child<TvxStringGrid>(editor, "grdDetails");
        for (int row = 1; row < ranges->RowCount() - 1; ++row) {
            const QString result = ranges->GetCellByKey(QStringLiteral("cResult"), row);
            if (result != QStringLiteral("体重正常") && result != QStringLiteral("超重"))
                continue;
            clickRow(ranges, row);
            click(child<QToolButton>(editor, "btnDetailEdit"));
            typeOver(child<TvxCurEdit>(editor, result == QStringLiteral("超重") ? "edtMin" : "edtMax"), QStringLiteral("22"));
            click(child<QToolButton>(editor, "btnDetailSave"));
        }
        click(child<QToolButton>(editor, "btnSaveAndClose"));
        f->shot(module, QStringLiteral("10_bmi_ranges"));
        module->close();
    });
    f->controller->toState(asStateBaseInfo);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));

    QString secondGrade;
    inClinic([&](TfmMedicalPatient *window, TfmNutritionalAssessmentManager *clinic) {
        QVERIFY(clickTab(child<QTabWidget>(clinic, "pgc1"), QStringLiteral("生理评价")));
        click(child<QToolButton>(clinic, "btnNew"));
        auto *sheet = child<QWidget>(clinic, "pnlNA")->findChild<TfmNutritionalAssessment *>();
        secondGrade = child<QLineEdit>(sheet, "edtBMIResult")->text();
        f->shot(window, QStringLiteral("11_new_grade"));
    });
    QCOMPARE(secondGrade, QStringLiteral("超重"));
}

// Would break if an article's heading, list or pasted picture were lost on the way to the page,
// its PDF could not be attached and opened, the clinic's guidance tab could not hand it out and
// show and print it with the patient's name, or a replaced PDF were not offered to the patient's
// hand-out as "更新到最新版本".
void tst_wClinicScenario::guidanceFromTheKnowledgeBase()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    auto patients = Engine->NewObject<TPatientInfoManager>();
    auto patient = patients->NewPatientInfo();
    patient->SetName(QStringLiteral("张三"));
    patient->SetGender(QStringLiteral("男"));
    patient->SetBirth(QDate(1962, 3, 8));
    patient->SetCaseNo(QStringLiteral("ZY20240601"));
    patient->SetHeight(172);
    patient->SetWeight(80);
    patient->Insert();

    QTemporaryDir disk;
    auto pdf = [&disk](const QString &name) {
        QFile file(disk.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("%PDF-1.4\n% " + name.toUtf8() + "\n%%EOF\n");
        return file.fileName();
    };
    TDocumentViewer viewer;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "open");

    // A screenshot as a user would paste it: a chart of a plate.
    QImage plate(1400, 800, QImage::Format_RGB32);
    plate.fill(Qt::white);
    {
        QPainter p(&plate);
        p.setBrush(QColor(76, 175, 80));
        p.drawPie(QRect(100, 100, 600, 600), 0, 180 * 16);
        p.setBrush(QColor(255, 193, 7));
        p.drawPie(QRect(100, 100, 600, 600), 180 * 16, 90 * 16);
        p.setBrush(QColor(33, 150, 243));
        p.drawPie(QRect(100, 100, 600, 600), 270 * 16, 90 * 16);
        QFont font = p.font();
        font.setPixelSize(48);
        p.setFont(font);
        p.drawText(QRect(760, 200, 600, 400), Qt::AlignLeft | Qt::TextWordWrap, QStringLiteral("蔬菜 1/2\n主食 1/4\n蛋白质 1/4"));
    }

    QString opened;
    inKnowledgeBase([&](TfmModuleKvs *module, TfmKnowledgeManage *manage) {
        QTreeWidget *tree = manage->Tree();
        QVERIFY(activate(module));
        QTreeWidgetItem *category = addKnowledgeCategory(manage, QStringLiteral("糖尿病"));
        QVERIFY(category);
        clickNode(tree, category);
        click(child<QToolButton>(manage, "btnNew"));
        TfmKnowledge *editor = manage->Editor();
        typeInto(child<QLineEdit>(editor, "edtTitle"), QStringLiteral("糖尿病饮食原则"));
        auto *body = child<TvxRichEdit>(editor, "mmoContent");
        body->setHtml(QStringLiteral("<h2>总原则</h2><p><b>控制总热量，均衡膳食。</b></p>"
                                     "<ul><li>定时定量，少食多餐</li><li>主食粗细搭配</li><li>每日食盐不超过5克</li></ul>"
                                     "<p>餐盘搭配：</p><p></p>"));
        body->moveCursor(QTextCursor::End);
        QGuiApplication::clipboard()->setImage(plate);
        body->paste();
        click(child<QToolButton>(editor, "btnSave"));
        QVERIFY(f->messages->texts().contains(QStringLiteral("营养知识信息保存成功！")));
        QCOMPARE(category->childCount(), 1);
        f->shot(module, QStringLiteral("k01_article_saved"));

        editor->ChooseFileHook = [&pdf] { return pdf(QStringLiteral("糖尿病食物交换份.pdf")); };
        editor->lblFileClick();
        QCOMPARE(child<QLabel>(editor, "lblFile")->text(), QStringLiteral("糖尿病食物交换份.pdf"));
        editor->lblFileClick();
        QCOMPARE(viewer.opened.size(), 1);
        opened = QFileInfo(viewer.opened.first()).fileName();
        f->shot(module, QStringLiteral("k02_attachment"));

        WhenModal<TfmReportPreview>([this](TfmReportPreview *preview) {
            previews << QStringLiteral("Knowledge");
            preview->resize(1000, 900);
            f->shot(preview, QStringLiteral("k03_article_preview"));
            preview->close();
        });
        click(child<QToolButton>(editor, "btnPrint"));

        // The category renamed in place with F2.
        // Back from the preview: the module window has the focus again.
        QVERIFY(activate(module));
        clickNode(tree, category);
        QTest::keyClick(tree, Qt::Key_F2);
        auto *name = tree->findChild<QLineEdit *>();
        QVERIFY(name && name->isVisible());
        typeOver(name, QStringLiteral("糖尿病（2型）"));
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_COMPARE(category->text(0), QStringLiteral("糖尿病（2型）"));
        f->shot(module, QStringLiteral("k03b_category_renamed"));
    });
    QVERIFY2(opened.startsWith(QStringLiteral("糖尿病食物交换份(")) && opened.endsWith(QStringLiteral(").pdf")), qPrintable(opened));

    // 病员管理 → 张三 → 医嘱 → 营养膳食指导 → 添加膳食指导.
    inClinic([&](TfmMedicalPatient *window, TfmNutritionalAssessmentManager *clinic) {
        QVERIFY(clickTab(child<QTabWidget>(clinic, "pgc1"), QStringLiteral("营养膳食指导")));
        WhenModal<TfmSelectKnowledge>([this](TfmSelectKnowledge *picker) {
            QTreeWidget *tree = picker->findChild<QTreeWidget *>(QStringLiteral("tvBaseInfo"));
            QTreeWidgetItem *article = nullptr;
            if (!QTest::qWaitFor([&] { return (article = nodeNamed(tree, QStringLiteral("糖尿病饮食原则"))) != nullptr; })) {
                picker->btnCancelClick();
                return;
            }
            picker->resize(1100, 700);
            clickNode(tree, article);
            f->shot(picker, QStringLiteral("k04_picker"));
            click(child<QToolButton>(picker, "btnOK"));
        });
        click(child<QToolButton>(clinic, "btnAddKnowledge"));
        auto *handOut = clinic->KnowledgePage()->findChild<TfmPatientKnowledge *>();
        QVERIFY(handOut && handOut->isVisible());
        QCOMPARE(child<QLineEdit>(handOut, "edtTitle")->text(), QStringLiteral("糖尿病饮食原则"));
        QVERIFY(child<QTextBrowser>(handOut, "redtContent")->toHtml().contains(QStringLiteral("data:image/png;base64,")));
        QCOMPARE(child<QLabel>(handOut, "lblFile")->text(), QStringLiteral("糖尿病食物交换份.pdf"));
        QVERIFY(!child<QToolButton>(handOut, "btnKnowledgeUpdate")->isEnabled());
        f->shot(window, QStringLiteral("k05_handout"));
        WhenModal<TfmReportPreview>([this](TfmReportPreview *preview) {
            previews << QStringLiteral("PatientKnowledge");
            preview->resize(1000, 900);
            f->shot(preview, QStringLiteral("k06_handout_preview"));
            preview->close();
        });
        click(child<QToolButton>(handOut, "btnPrint"));
    });

    // The knowledge base gets a new PDF for the article.
    inKnowledgeBase([&](TfmModuleKvs *module, TfmKnowledgeManage *manage) {
        // The tree fills its article nodes from the event loop after the window is shown.
        QTreeWidgetItem *article = nullptr;
        QTRY_VERIFY((article = nodeNamed(manage->Tree(), QStringLiteral("糖尿病饮食原则"))) != nullptr);
        clickNode(manage->Tree(), article);
        TfmKnowledge *editor = manage->Editor();
        editor->ChooseFileHook = [&pdf] { return pdf(QStringLiteral("糖尿病食物交换份-2024版.pdf")); };
        click(child<QToolButton>(editor, "btnFileUpdate"));
        QCOMPARE(child<QLabel>(editor, "lblFile")->text(), QStringLiteral("糖尿病食物交换份-2024版.pdf"));
        f->shot(module, QStringLiteral("k07_pdf_replaced"));
    });

    inClinic([&](TfmMedicalPatient *window, TfmNutritionalAssessmentManager *clinic) {
        QVERIFY(clickTab(child<QTabWidget>(clinic, "pgc1"), QStringLiteral("营养膳食指导")));
        auto *handOut = clinic->KnowledgePage()->findChild<TfmPatientKnowledge *>();
        QVERIFY(handOut);
        auto *update = child<QToolButton>(handOut, "btnKnowledgeUpdate");
        QVERIFY(update->isEnabled());
        QCOMPARE(child<QLabel>(handOut, "lblFile")->text(), QStringLiteral("糖尿病食物交换份.pdf"));
        f->shot(window, QStringLiteral("k08_update_offered"));
        click(update);
        QVERIFY(!update->isEnabled());
        QCOMPARE(child<QLabel>(handOut, "lblFile")->text(), QStringLiteral("糖尿病食物交换份-2024版.pdf"));
        f->shot(window, QStringLiteral("k09_updated"));
    });
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(previews, (QStringList{QStringLiteral("Knowledge"), QStringLiteral("PatientKnowledge")}));
}

QTEST_MAIN(tst_wClinicScenario)
#include "tst_wClinicScenario.moc"
