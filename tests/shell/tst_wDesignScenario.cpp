// Report templates designed on the program's own windows: the administrator opens the report
// manager with Ctrl+F8, picks the patient list, presses 设计 and builds a title with the company
// name, column titles and a data band of three fields on A4 landscape, stores it in the database,
// previews it and exports the preview as PDF; then moves the patient's name on the shipped visit
// record, stores it, and a visit record printed by key shows the name where it was moved. With
// KVS_SHOT_DIR set, each step leaves a picture there.
#include "ShellFixture.h"
#include "TestModal.h"
#include "uTMedicalRecord.h"
#include "uTReportExport.h"
#include "uTReportManager.h"
#include "uTReportPrinting.h"
#include "wModuleKvs.h"
#include "wReportDesigner.h"
#include "wReportManageForm.h"
#include "wReportManager.h"
#include "wReportPreview.h"
#include "wReportService.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>

namespace {

//! The report manager's row of the report with that key; 0 when it is not listed.
int rowOfKey(TfmReportManager *manager, const QString &key)
{
    const QList<int> listed = manager->ListedReports();
    for (int i = 0; i < listed.size(); ++i)
        if (manager->Manager()->ReportAt(listed[i])->Key() == key)
            return i + 1;
    return 0;
}

//! Drags with the left button held, in a few steps, as a hand does.
void drag(QWidget *w, const QPointF &from, const QPointF &to)
{
    const auto send = [w](QEvent::Type type, const QPointF &at, Qt::MouseButtons held) {
        QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 5; ++i)
        send(QEvent::MouseMove, from + (to - from) * i / 5.0, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

} // namespace

class tst_wDesignScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void adminDesignsAListAndTheVisitRecord();

private:
    //! Opens the system window, Ctrl+F8, the report of the key in the editor, and runs the step
    //! on the designer its 设计 opens.
    void designReport(const QString &key, const std::function<void(TfmReportDesigner *)> &step);

    std::unique_ptr<TShellFixture> f;
};

void tst_wDesignScenario::init()
{
    f = std::make_unique<TShellFixture>();
    InstallReportPreview();
    InstallReportDesignerWindows();
    InstallReportPrinting();
    f->controller->toState(asStateStart);
}

void tst_wDesignScenario::cleanup()
{
    ReportPrinting::SetPrinter({});
    InstallReportDesigner(nullptr);
    f.reset();
}

void tst_wDesignScenario::designReport(const QString &key, const std::function<void(TfmReportDesigner *)> &step)
{
    bool designed = false;
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
        module->resize(1400, 900);
        QTRY_VERIFY_WITH_TIMEOUT(module->Activated() && QApplication::activeModalWidget() == module, TestModal::kLaterMs);
        QTest::keyRelease(module, Qt::Key_F8, Qt::ControlModifier);
        auto *manager = qobject_cast<TfmReportManager *>(module->ReportService() ? module->ReportService()->ReportDesignerForm() : nullptr);
        QVERIFY(manager && manager->isVisible());
        const int row = rowOfKey(manager, key);
        QVERIFY(row > 0);
        manager->ShowReportOfRow(row);
        TfmReportManageForm *editor = manager->ReportForm();
        QVERIFY(editor);
        WhenModal<TfmReportDesigner>([&](TfmReportDesigner *designer) {
            designer->resize(1360, 860);
            step(designer);
            designed = true;
            designer->close();
        });
        child<QAbstractButton>(editor, "btnDesign")->click();
        // The stored template previews from the editor too.
        WhenModal<TfmReportPreview>([key](TfmReportPreview *preview) {
            preview->resize(1100, 800);
            TShellFixture::shot(preview, key + QStringLiteral("_editor_preview"));
            preview->close();
        });
        child<QAbstractButton>(editor, "btnPreview")->click();
        module->close();
    });
    f->controller->toState(asStateSystem);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
    QVERIFY(designed);
}

// Would break if 设计 showed a notice instead of the designer, the designer lacked the report's
// fields, a band, field or paper chosen there were not stored, the stored template did not
// preview and export, or a moved field of the visit record did not reach the next print by key.
void tst_wDesignScenario::adminDesignsAListAndTheVisitRecord()
{
    {
        TReport list(Engine->Connection());
        list.SetKey(QStringLiteral("PatientList"));
        list.SetReportName(QStringLiteral("病员名单"));
        list.SetSqlStatement(QStringLiteral("SELECT cPatientCode, cName, cGender FROM TPatientInfo ORDER BY cPatientCode</m></d></s>"));
        list.SetRight(rrAdmin);
        list.Save();
        TClientDataSet ds(Engine->Connection());
        ds.SetCommandText(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cGender) VALUES (:c, :n, :g)"));
        const QList<QStringList> rows{{"P001", "张三丰", "男"}, {"P002", "李四", "女"}};
        for (const QStringList &r : rows) {
            ds.SetParam(QStringLiteral("c"), r[0]);
            ds.SetParam(QStringLiteral("n"), r[1]);
            ds.SetParam(QStringLiteral("g"), r[2]);
            ds.Execute();
        }
        ds.SetCommandText(QStringLiteral("INSERT INTO TMedicalRecord (cPatientID, cTitle, cContent, cCreatDatetime) "
                                         "SELECT cID, '营养门诊复诊', '建议少量多餐。', CURRENT_TIMESTAMP FROM TPatientInfo WHERE cPatientCode = 'P001'"));
        ds.Execute();
    }
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);

    // The patient list: start from an empty page and build it.
    designReport(QStringLiteral("PatientList"), [&](TfmReportDesigner *d) {
        TShellFixture::shot(d, QStringLiteral("01_designer_opened"));
        while (!d->Template().bands.isEmpty()) {
            d->Select({0, -1});
            d->DeleteSelected();
        }
        d->Select({});
        auto *orientation = child<QComboBox>(d, "cboOrientation");
        orientation->setCurrentIndex(1);
        Q_EMIT orientation->activated(1);
        QCOMPARE(d->Template().page.width, 297.0);

        auto *text = child<QPlainTextEdit>(d, "edtText");
        d->AddBand(TBandType::Title);
        d->AddObject(TObjectKind::Text);
        text->setPlainText(QStringLiteral("[@REPORT_COMPANYNAME] 病员名单"));
        child<QDoubleSpinBox>(d, "edtWidth")->setValue(267);
        child<QDoubleSpinBox>(d, "edtHeight")->setValue(10);
        child<QDoubleSpinBox>(d, "edtFontSize")->setValue(16);
        auto *align = child<QComboBox>(d, "cboHAlign");
        align->setCurrentIndex(1);
        Q_EMIT align->activated(1);

        d->AddBand(TBandType::MasterHeader);
        for (const QString &title : {QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("性别")}) {
            d->Select({1, -1});
            d->AddObject(TObjectKind::Text);
            text->setPlainText(title);
            child<QCheckBox>(d, "chkBold")->setChecked(true);
            child<QCheckBox>(d, "chkFrameBottom")->setChecked(true);
        }
        d->AddBand(TBandType::MasterData);
        auto *fields = child<QTreeWidget>(d, "lvFields");
        for (const QString &field : {QStringLiteral("cPatientCode"), QStringLiteral("cName"), QStringLiteral("cGender")}) {
            d->Select({2, -1});
            const QList<QTreeWidgetItem *> found = fields->findItems(field, Qt::MatchFixedString | Qt::MatchRecursive);
            QCOMPARE(found.size(), 1);
            Q_EMIT fields->itemDoubleClicked(found.first(), 0);
        }
        QCOMPARE(d->Template().bands.size(), 3);
        QCOMPARE(d->Template().bands[2].objects.size(), 3);
        d->Select({2, 1});
        TShellFixture::shot(d, QStringLiteral("02_designed_list"));
        // A mistyped field is shown where it is, and nothing is asked or stored.
        text->setPlainText(QStringLiteral("[cNmae]"));
        d->Select({0, -1});
        f->messages->sink().entries.clear();
        d->findChild<QAction *>(QStringLiteral("actCheck"))->trigger();
        QCOMPARE(d->Selection(), (TDesignSelection{2, 1}));
        QVERIFY2(f->messages->texts().value(0).contains(QStringLiteral("第 2 个字符处")), qPrintable(f->messages->texts().join('|')));
        TShellFixture::shot(d, QStringLiteral("02b_mistyped_field"));
        text->setPlainText(QStringLiteral("[cName]"));
        auto *tabs = child<QTabWidget>(d, "tabMain");
        tabs->setCurrentIndex(1);
        TShellFixture::shot(d, QStringLiteral("03_live_preview"));
        QCOMPARE(d->PreviewPageCount(), 1);
        tabs->setCurrentIndex(2);
        TShellFixture::shot(d, QStringLiteral("04_xml"));
        tabs->setCurrentIndex(0);

        f->messages->sink().answers << TMessageSink::Yes;
        d->findChild<QAction *>(QStringLiteral("actSave"))->trigger();
        QVERIFY(!d->IsModified());
    });
    QVERIFY(f->messages->texts().contains(QStringLiteral("要将报表保存回数据库吗？\r\n是：保存回数据库；\r\n否：另存为文件。")));

    // Printing by key shows the stored design at once, and its PDF is written.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("病员名单.pdf"));
    bool previewed = false;
    WhenModal<TfmReportPreview>([&](TfmReportPreview *preview) {
        previewed = true;
        preview->resize(1100, 800);
        TShellFixture::shot(preview, QStringLiteral("05_list_preview"));
        QVERIFY(preview->ExportTo(TReportExportFormat::Pdf, pdf));
        preview->close();
    });
    QString message;
    QCOMPARE(ReportPrinting::Print(QStringLiteral("PatientList"), QStringLiteral("SELECT cPatientCode, cName, cGender FROM TPatientInfo"), message), 0);
    QVERIFY(previewed);
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.read(5) == "%PDF-");

    // The shipped visit record: the patient's name moves 30 mm to the right.
    double movedTo = -1;
    designReport(QStringLiteral("MedicalRecord"), [&](TfmReportDesigner *d) {
        int band = -1, object = -1;
        for (int b = 0; b < d->Template().bands.size(); ++b)
            for (int o = 0; o < d->Template().bands[b].objects.size(); ++o)
                if (d->Template().bands[b].objects[o].text == QStringLiteral("[cName]"))
                    band = b, object = o;
        QVERIFY(band >= 0);
        TReportDesignCanvas *canvas = d->Canvas();
        const QRectF r = canvas->ObjectRect(band, object);
        drag(canvas, r.center(), r.center() + QPointF(30 * canvas->PixelsPerMm(), 0));
        movedTo = d->Template().bands[band].objects[object].rect.x();
        TShellFixture::shot(d, QStringLiteral("06_visit_record_moved"));
        f->messages->sink().answers << TMessageSink::Yes;
        d->findChild<QAction *>(QStringLiteral("actSave"))->trigger();
    });
    QCOMPARE(movedTo, 50.0);

    // A visit record printed by key, as the visit editor prints it, shows the name moved.
    class TKeptOutput : public TReportOutput
    {
    public:
        void Preview(const TPreparedReport &r) override { kept.push_back(r); }
        void Print(const TPreparedReport &r) override { kept.push_back(r); }
        std::vector<TPreparedReport> kept;
    };
    auto kept = std::make_unique<TKeptOutput>();
    TKeptOutput *output = kept.get();
    auto windows = InstallReportOutput(std::move(kept));
    TMedicalRecord record;
    record.SetID(TShellFixture::scalar(QStringLiteral("SELECT MAX(cID) FROM TMedicalRecord")));
    const int printed = ReportPrinting::Print(QStringLiteral("MedicalRecord"), record.GetPrintSQL(), message);
    auto keptBack = InstallReportOutput(std::move(windows));
    QCOMPARE(printed, 0);
    QCOMPARE(output->kept.size(), size_t(1));
    const TPreparedReport &visit = output->kept.front();
    const TPageItem *name = nullptr;
    for (const TPageItem &i : visit.pages[0].items)
        if (i.text == QStringLiteral("张三丰"))
            name = &i;
    QVERIFY(name);
    QCOMPARE(name->rect.x(), 15.0 + 50.0); // the left margin and the moved position
    TfmReportPreview preview(visit);
    preview.resize(1100, 800);
    preview.show();
    TShellFixture::shot(&preview, QStringLiteral("07_visit_record_printed"));
}

QTEST_MAIN(tst_wDesignScenario)
#include "tst_wDesignScenario.moc"
