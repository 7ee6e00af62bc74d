// Articles handed to a patient, on the program's window service: the kept viewer re-bound to each
// hand-out, its print, "更新到最新版本" and the source article's window, and the article picker.
#include "CtrlWheel.h"
#include "FormFixture.h"
#include "TestLayoutHelper.h"
#include "TestModal.h"
#include "uTKnowledge.h"
#include "uTPatientKnowledge.h"
#include "uTReportEngine.h"
#include "uTReportManager.h"
#include "uTSafeTextDocument.h"
#include "wKnowledge.h"
#include "wLocalUIService.h"
#include "wPatientKnowledge.h"
#include "wSelectKnowledge.h"
#include "wTreeUtils.h"
#include "wTvxRichEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <csignal>

namespace {

// Stands in for the report output for the whole test: it keeps every previewed report so a test
// can read its pages and items, and does nothing on a print. init installs it and keeps the output
// it replaced, and cleanup puts that one back.
class TRecordingOutput : public TReportOutput
{
public:
    // Stores a copy of each previewed report in order. The print test expects exactly one entry
    // after one print and reads only the first page of the first entry.
    void Preview(const TPreparedReport &r) override { previews.push_back(r); }
    // A print leaves no trace, so only the preview path can be checked through this output.
    void Print(const TPreparedReport &) override {}
    std::vector<TPreparedReport> previews;
};

} // namespace

// Each slot starts from the fixture, window service, host panel, article and hand-out manager that
// init builds afresh. cleanup tears them down again, so no slot sees another's rows or windows.
class tst_wPatientKnowledge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void keptViewerShowsAndPrintsEachHandOut();
    void bringUpToDate_data();
    void bringUpToDate();
    void bringUpToDateTakesTheLatestFile();
    void sourceArticleWindowGoesWithTheViewer();
    void picker_data();
    void picker();
    void pickerKeepsTheCheckedWidth();
    void checkedViewsKeepTheirScale();
    void articlesCheckedBesideTheWindow();
    void pickerArrowsShowTheArticle();

private:
    // Finds a named child anywhere below the given widget, because findChild searches recursively
    // by default. It yields nullptr when no child has that name, and callers use the result at
    // once.
    template <typename T>
    T *in(QWidget *form, const char *name) const
    {
        return form->findChild<T *>(QLatin1String(name));
    }
    // Writes a file into the temporary directory whose contents are its own name as UTF-8, and
    // returns its path. Opening with WriteOnly truncates, so writing the same name twice leaves
    // one file.
    QString diskFile(const QString &name);
    // The embedded viewer is found under the panel, not kept in a field. It is null before the
    // first embed, and re-embedding must leave exactly one so that this lookup stays meaningful.
    TfmPatientKnowledge *viewer() const { return panel->findChild<TfmPatientKnowledge *>(); }

    // The database fixture; its rights map is what the rights provider installed in init reads.
    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TLocalUIService> service;
    // The host that viewers are embedded into. It is sized so that embedded views get a real
    // width.
    std::unique_ptr<QWidget> panel;
    // The article made in init, with a bold line, a picture and an attached file.
    std::unique_ptr<TKnowledge> article;
    std::unique_ptr<TPatientKnowledgeManager> manager;
    // Key of the patient row inserted in init; it is -1 until then.
    int zhang = -1;
    // Not owning: the recorder belongs to the report output slot once it is installed, and this
    // pointer is only read while it stays installed.
    TRecordingOutput *output = nullptr;
    // What InstallReportOutput handed back in init, held so cleanup can reinstall it.
    std::unique_ptr<TReportOutput> previousOutput;
    // Lives as long as the test object, so files written by diskFile stay on disk across slots.
    QTemporaryDir disk;
};

// Order matters here. The rights provider, report output and printer are all set before any form
// is made, and the article is saved before its file is attached.
void tst_wPatientKnowledge::init()
{
    fx = std::make_unique<TFormFixture>();
    service = std::make_unique<TLocalUIService>();
    // The provider reads fx->rights each time it is asked, so a test that changes a module's bits
    // later sees the new value in forms made afterwards. A module missing from the map gets 0,
    // meaning no rights.
    Rights::SetProvider([this](int module) { return fx->rights.value(module, 0); });
    fx->rights[smNutritionClinic] = kAllPrivileges;
    fx->rights[smKnowledge] = kAllPrivileges;
    panel = std::make_unique<QWidget>();
    panel->resize(900, 600);
    auto out = std::make_unique<TRecordingOutput>();
    output = out.get();
    // The recorder replaces the current output for the whole slot.
    previousOutput = InstallReportOutput(std::move(out));
    // Printing goes through a real report manager on the fixture's connection, printing by key.
    // Any std::exception becomes a message and -1, which is how a missing report surfaces as the
    // text checked at the end of the first test.
    ReportPrinting::SetPrinter([this](const QString &key, const QString &sql, QString &message) {
        try {
            auto reports = TReportManager::CreateWithCompanyName(QStringLiteral("市第一人民医院"));
            reports->SetConnection(fx->db->connection());
            reports->Connect();
            reports->PrintByKey(key, TReportQuery(sql));
            return 0;
        } catch (const std::exception &e) {
            // The message is built from the exception with an empty context and handed back
            // through the out parameter; the caller is expected to show it.
            message = DescribeError(QString(), e).text;
            return -1;
        }
    });

    // The patient is inserted with plain SQL and its key is read back by its patient code.
    fx->db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cGender, cCaseNo) VALUES ('0000000001', '张三', '男', 'ZY001')"));
    zhang = fx->scalarInt(QStringLiteral("SELECT cID FROM TPatientInfo WHERE cPatientCode = '0000000001'"));
    // A 400 by 200 solid green image embedded through PictureHtml; the print test looks for a rich
    // text item carrying a PNG data URI that comes from it.
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(QColor(0, 170, 0));
    article = fx->db->engine()->NewObject<TKnowledge>();
    article->SetTitle(QStringLiteral("糖尿病饮食原则"));
    article->SetContent(QStringLiteral("<p><b>定时定量</b></p>") + TvxRichEdit::PictureHtml(picture));
    // Creator and operator are both the fixture's operator key.
    article->SetCreatorID(fx->op->key);
    article->SetOperatorID(fx->op->key);
    article->Save();
    // The attachment's name, 食物交换份.pdf, is what the viewer's file label is expected to show.
    article->AttachFile(diskFile(QStringLiteral("食物交换份.pdf")));
    manager = fx->db->engine()->NewObject<TPatientKnowledgeManager>();
}

// Unanswered modal expectations are checked first. The panel, and with it any embedded viewer,
// goes before the service, manager and article, and the previous report output is reinstalled
// before the fixture goes.
void tst_wPatientKnowledge::cleanup()
{
    VerifyModalsAnswered();
    panel.reset();
    service.reset();
    manager.reset();
    article.reset();
    InstallReportOutput(std::move(previousOutput));
    fx.reset();
}

QString tst_wPatientKnowledge::diskFile(const QString &name)
{
    const QString path = disk.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(name.toUtf8());
    return path;
}

// Breaks when the kept viewer is made again for a second hand-out or keeps showing the first,
// when its text can be typed into, or when its print misses the patient, the title, the body or
// the body's picture, or reports a missing report as anything but its own failure.
void tst_wPatientKnowledge::keptViewerShowsAndPrintsEachHandOut()
{
    // The second article is built by hand on the fixture's connection with only a title and no
    // file. That is why its viewer must say 无文件 and disable the file label.
    auto first = manager->HandOut(zhang, *article, fx->op->key);
    TKnowledge other;
    other.SetConnection(fx->db->connection());
    other.Connect();
    other.SetTitle(QStringLiteral("低盐饮食"));
    other.Save();
    auto second = manager->HandOut(zhang, other, fx->op->key);

    service->EmbedPatientKnowledgeForm(first.get(), panel.get(), panel.get());
    // Held through a QPointer so that if the second embed destroyed the viewer and made a new one,
    // the pointer would turn null and the comparison below would fail.
    QPointer<TfmPatientKnowledge> form = viewer();
    QVERIFY(form);
    QCOMPARE(in<QLineEdit>(form, "edtTitle")->text(), QStringLiteral("糖尿病饮食原则"));
    QVERIFY(in<QTextBrowser>(form, "redtContent")->isReadOnly());
    QVERIFY(in<QLineEdit>(form, "edtTitle")->isReadOnly());
    QCOMPARE(in<QLabel>(form, "lblFile")->text(), QStringLiteral("食物交换份.pdf"));

    // Print is called directly, and the result goes to the recorder's preview. Every item on the
    // first page adds its text, and the picture counts only if a rich text item holds a PNG data
    // URI.
    form->btnPrintClick();
    QCOMPARE(output->previews.size(), size_t(1));
    QStringList texts;
    bool picture = false;
    for (const TPageItem &item : output->previews.front().pages.front().items) {
        texts << item.text;
        picture = picture || (item.kind == TObjectKind::RichText && item.text.contains(QLatin1String("data:image/png;base64,")));
    }
    for (const QString &expected : {QStringLiteral("张三"), QStringLiteral("糖尿病饮食原则")})
        QVERIFY2(texts.contains(expected), qPrintable(expected));
    QVERIFY(picture);

    // Same panel, second hand-out: the viewer found must be the very object from before, and there
    // must be only one.
    service->EmbedPatientKnowledgeForm(second.get(), panel.get(), panel.get());
    QCOMPARE(viewer(), form.data());
    QCOMPARE(panel->findChildren<TfmPatientKnowledge *>().size(), 1);
    QCOMPARE(in<QLineEdit>(form, "edtTitle")->text(), QStringLiteral("低盐饮食"));
    QCOMPARE(in<QLabel>(form, "lblFile")->text(), QStringLiteral("无文件"));
    QVERIFY(!in<QLabel>(form, "lblFile")->isEnabled());

    // The report row is only flagged deleted, not removed. The next print must therefore fail
    // inside the printer callback, and its message is appended to the viewer's own failure text.
    fx->db->exec(QStringLiteral("UPDATE SystemReports SET cDeleteFlag = 1 WHERE cKey = 'PatientKnowledge'"));
    form->btnPrintClick();
    QCOMPARE(fx->messages.texts().last(), QStringLiteral("病人相关营养知识打印失败！指定关键字的报表不存在"));
}

void tst_wPatientKnowledge::bringUpToDate_data()
{
    // true replaces the article's file with a new one; false removes the file.
    QTest::addColumn<bool>("replaced"); // otherwise removed
    QTest::addColumn<int>("clinicRights");
    QTest::newRow("replaced, modify right") << true << int(pvAccess | pvModify);
    QTest::newRow("removed, modify right") << false << int(pvAccess | pvModify);
    // This row has every bit but pvModify, so the update must stay refused.
    QTest::newRow("replaced, no modify right") << true << int(pvAccess | pvBrowse | pvAdd | pvPrint);
}

// Breaks when a changed attachment is not offered, when the update works without the nutrition
// clinic's modify right, or when it does not switch the attachment and stamp the operator.
void tst_wPatientKnowledge::bringUpToDate()
{
    QFETCH(bool, replaced);
    QFETCH(int, clinicRights);
    // handed is the file key fixed at hand-out time. The article's file then changes underneath,
    // and Load re-reads the hand-out, which still names the old file in its label.
    auto handOut = manager->HandOut(zhang, *article, fx->op->key);
    const int handed = handOut->cFileID();
    if (replaced)
        article->AttachFile(diskFile(QStringLiteral("食物交换份-2024.pdf")));
    else
        article->RemoveFile();
    handOut->Load();
    fx->rights[smNutritionClinic] = clinicRights;
    // The expected button state comes from the same bit test the rights rows vary: enabled exactly
    // when pvModify is present.
    const bool may = HasPrivilege(clinicRights, pvModify);

    TfmPatientKnowledge form(nullptr, handOut.get());
    auto *update = in<QToolButton>(&form, "btnKnowledgeUpdate");
    QCOMPARE(update->isEnabled(), may);
    QCOMPARE(in<QLabel>(&form, "lblFile")->text(), QStringLiteral("食物交换份.pdf"));

    // The click handler is called directly even when the button is disabled. Without the right,
    // the stored file key must therefore remain handed; with it, a removed file is stored as -1.
    form.btnKnowledgeUpdateClick();
    const int stored = fx->scalarInt(QStringLiteral("SELECT cFileID FROM TPatientKnowledge WHERE cID = %1").arg(handOut->ID()));
    if (!may) {
        QCOMPARE(stored, handed);
        return;
    }
    QCOMPARE(stored, replaced ? article->cFileID() : -1);
    QVERIFY(!update->isEnabled());
    QCOMPARE(in<QLabel>(&form, "lblFile")->text(), replaced ? QStringLiteral("食物交换份-2024.pdf") : QStringLiteral("无文件"));
    QVERIFY(in<QLineEdit>(&form, "edtOperator")->text().startsWith(QStringLiteral("王营养师 ")));
}

// Breaks when 更新到最新版本 stores the file the article held when the hand-out was read rather
// than the one it holds when pressed: the file replaced once before the window opened and once
// more through 查看原文, one press must store the latest and leave nothing to update.
void tst_wPatientKnowledge::bringUpToDateTakesTheLatestFile()
{
    // The article's file is replaced before the hand-out is read, so the update is already offered
    // when the window opens.
    auto handOut = manager->HandOut(zhang, *article, fx->op->key);
    article->AttachFile(diskFile(QStringLiteral("食物交换份-2024.pdf")));
    handOut->Load();
    TfmPatientKnowledge form(nullptr, handOut.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *update = in<QToolButton>(&form, "btnKnowledgeUpdate");
    QVERIFY(update->isEnabled());

    // 查看原文 is pressed with a real mouse click, and the window it opens is reached through
    // OriginalForm.
    QTest::mouseClick(in<QToolButton>(&form, "btnOriginalKnowlwdge"), Qt::LeftButton);
    auto *original = qobject_cast<TfmKnowledge *>(form.OriginalForm());
    QVERIFY(original && original->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(original));
    // The next file dialog is answered with the 2025 file. Replacing it through the source window
    // makes the article's stored file newer than the one seen at Load.
    ChooseFileInNextDialog(diskFile(QStringLiteral("食物交换份-2025.pdf")));
    QTest::mouseClick(in<QToolButton>(original, "btnFileUpdate"), Qt::LeftButton);
    QVERIFY(VerifyModalsAnswered());
    // The latest key is read from the database and its file name checked, so the comparison below
    // does not rest on any in-memory copy.
    const int latest = fx->scalarInt(QStringLiteral("SELECT cFileID FROM TKnowledge WHERE cID = %1").arg(article->ID()));
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cFileName FROM TFiles WHERE object_id = %1").arg(latest)).toString(),
             QStringLiteral("食物交换份-2025.pdf"));
    original->close();

    // One press must store the 2025 file, not the 2024 one read at Load, and then disable the
    // button.
    form.activateWindow();
    QVERIFY(update->isEnabled());
    QTest::mouseClick(update, Qt::LeftButton);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cFileID FROM TPatientKnowledge WHERE cID = %1").arg(handOut->ID())), latest);
    QVERIFY(!update->isEnabled());
    QCOMPARE(in<QLabel>(&form, "lblFile")->text(), QStringLiteral("食物交换份-2025.pdf"));
}

// Breaks when "查看原文" opens a second window for the same viewer, or leaves the window open
// after the viewer that opened it is gone.
void tst_wPatientKnowledge::sourceArticleWindowGoesWithTheViewer()
{
    auto handOut = manager->HandOut(zhang, *article, fx->op->key);
    auto form = std::make_unique<TfmPatientKnowledge>(nullptr, handOut.get());
    // Pressing 查看原文 twice must reuse the first window. Destroying the viewer must destroy that
    // window, which the QPointer shows by turning null.
    form->btnOriginalKnowlwdgeClick();
    QPointer<QWidget> original = form->OriginalForm();
    QVERIFY(original && original->isVisible());
    QCOMPARE(qobject_cast<TfmKnowledge *>(original.data())->Knowledge()->ID(), article->ID());
    form->btnOriginalKnowlwdgeClick();
    QCOMPARE(form->OriginalForm(), original.data());
    form.reset();
    QVERIFY(!original);
}

void tst_wPatientKnowledge::picker_data()
{
    // action picks the branch run inside the picker. chosen says whether the result pointer is
    // non-null afterwards, and message, when set, is the last message expected.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("message");
    QTest::newRow("double click on an article") << QStringLiteral("article double click") << true << QString();
    QTest::newRow("double click on a category") << QStringLiteral("category double click") << false << QString();
    QTest::newRow("cancel after a click") << QStringLiteral("click, cancel") << false << QString();
    QTest::newRow("OK without an article") << QStringLiteral("ok") << false << QStringLiteral("请选择营养知识。");
}

// Breaks when the picker hands back an article it was not confirmed for, closes on a category,
// or accepts OK without an article.
void tst_wPatientKnowledge::picker()
{
    QFETCH(QString, action);
    QFETCH(bool, chosen);
    QFETCH(QString, message);
    // The category row has cCombinedTypeID 1 and no article key (-1); the article row has
    // cCombinedTypeID 2 and points at init's article. Both rows share cTypeID 7.
    fx->db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                "VALUES (0, '糖尿病', -1, 1, 7)"));
    const int category = fx->scalarInt(QStringLiteral("SELECT MAX(cID) FROM BaseInfoTree"));
    fx->db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                "VALUES (%1, '糖尿病饮食原则', %2, 2, 7)").arg(category).arg(article->ID()));
    bool stillOpen = false;
    // The handler runs when the picker is shown modally by ShowSelectKnowledgeForm below. The tree
    // has one top item whose single child is the category, and the article is under that.
    WhenModal<TfmSelectKnowledge>([&](TfmSelectKnowledge *picker) {
        QTreeWidget *tree = picker->findChild<QTreeWidget *>(QStringLiteral("tvBaseInfo"));
        // The tree may fill after the dialog shows, so its shape is polled for rather than read
        // once.
        QTRY_VERIFY(tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == 1);
        QTreeWidgetItem *categoryNode = tree->topLevelItem(0)->child(0);
        QTreeWidgetItem *articleNode = categoryNode->child(0);
        if (action == QLatin1String("article double click")) {
            picker->tvBaseInfoDblClick(articleNode);
        } else if (action == QLatin1String("category double click")) {
            picker->tvBaseInfoDblClick(categoryNode);
            // Visibility is read before Cancel, because Cancel closes the picker whatever the
            // double click did.
            stillOpen = picker->isVisible();
            picker->btnCancelClick();
        } else if (action == QLatin1String("click, cancel")) {
            picker->tvBaseInfoClick(articleNode);
            QCOMPARE(picker->findChild<QLineEdit *>(QStringLiteral("edtTitle"))->text(), QStringLiteral("糖尿病饮食原则"));
            picker->btnCancelClick();
        } else {
            picker->btnOKClick();
            stillOpen = picker->isVisible();
            picker->btnCancelClick();
        }
    });
    // result starts out pointing at a fresh article. The test expects it null when nothing was
    // confirmed, and holding the chosen article's key otherwise.
    auto knowledge = fx->db->engine()->NewObject<TKnowledge>();
    TKnowledge *result = knowledge.get();
    service->ShowSelectKnowledgeForm(result);
    QCOMPARE(result != nullptr, chosen);
    if (chosen)
        QCOMPARE(result->ID(), article->ID());
    if (action.startsWith(QLatin1String("category")) || action == QLatin1String("ok"))
        QVERIFY(stillOpen);
    if (!message.isEmpty())
        QCOMPARE(fx->messages.texts().last(), message);
}

// An article is checked by its height at the narrowest width it is read at. Would break if the
// picker's view could be dragged or shrunk narrower than that (folded away, it is laid out at no
// width, a letter a line).
void tst_wPatientKnowledge::pickerKeepsTheCheckedWidth()
{
    fx->db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                "VALUES (0, '糖尿病', -1, 1, 7)"));
    const int category = fx->scalarInt(QStringLiteral("SELECT MAX(cID) FROM BaseInfoTree"));
    fx->db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                "VALUES (%1, '糖尿病饮食原则', %2, 2, 7)").arg(category).arg(article->ID()));
    // Starts at -1 so that a handler that never ran fails the final check.
    int narrowest = -1;
    WhenModal<TfmSelectKnowledge>([&](TfmSelectKnowledge *picker) {
        QTreeWidget *tree = picker->findChild<QTreeWidget *>(QStringLiteral("tvBaseInfo"));
        QTRY_VERIFY(tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == 1);
        tree->expandAll();
        QTreeWidgetItem *articleNode = tree->topLevelItem(0)->child(0)->child(0);
        // A real click at the item's centre. expandAll comes first so that the item has a visible
        // rectangle.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(articleNode).center());
        QCOMPARE(picker->findChild<QLineEdit *>(QStringLiteral("edtTitle"))->text(), QStringLiteral("糖尿病饮食原则"));
        auto *view = picker->findChild<QTextBrowser *>(QStringLiteral("redtContent"));
        auto *splitter = picker->findChild<QSplitter *>(QStringLiteral("splitter"));
        QVERIFY(view && splitter && splitter->count() == 2);
        QSplitterHandle *handle = splitter->handle(1);
        const QPoint from = handle->rect().center();
        // The handle dragged to the window's right edge, and past it.
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        // The handle is moved in 40 px steps from its centre to 200 px past the window's width,
        // then released there.
        for (int x = 40; x <= picker->width() + 200; x += 40)
            QTest::mouseMove(handle, from + QPoint(x, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(picker->width() + 200, 0));
        QCoreApplication::processEvents();
        // A view folded out of sight counts as width 0, so hiding it fails the check just as
        // shrinking it would.
        narrowest = view->isVisible() ? view->viewport()->width() : 0;
        // The window made as small as it goes.
        picker->resize(120, 120);
        QCoreApplication::processEvents();
        // The smaller of the width after the drag and the width after the window is shrunk to 120
        // by 120 must still reach kNarrowestViewPx.
        narrowest = std::min(narrowest, view->isVisible() ? view->viewport()->width() : 0);
        QTest::keyClick(picker, Qt::Key_Escape);
    });
    auto knowledge = fx->db->engine()->NewObject<TKnowledge>();
    TKnowledge *result = knowledge.get();
    service->ShowSelectKnowledgeForm(result);
    QVERIFY2(narrowest >= int(TSafeTextDocument::kNarrowestViewPx), qPrintable(QString::number(narrowest)));
}

// An article is checked at the size it is shown at. Would break if Ctrl+wheel zoomed the hand-out's
// or the picker's view (two notches at once switch a 12 px font to 1 pt, then each notch adds one,
// without bound) and laid the article out at a size no check saw.
void tst_wPatientKnowledge::checkedViewsKeepTheirScale()
{
    auto handOut = manager->HandOut(zhang, *article, fx->op->key);
    service->EmbedPatientKnowledgeForm(handOut.get(), panel.get(), panel.get());
    panel->show();
    auto *shown = in<QTextBrowser>(viewer(), "redtContent");
    QTRY_VERIFY(shown->toPlainText().contains(QStringLiteral("定时定量")));
    // The laid-out scale is captured as text after the article's text has appeared, and must read
    // the same after Ctrl+wheel.
    const QString checked = LaidOutScale(shown);
    TurnCtrlWheel(shown);
    QCOMPARE(LaidOutScale(shown), checked);

    fx->db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                "VALUES (0, '糖尿病', -1, 1, 7)"));
    const int category = fx->scalarInt(QStringLiteral("SELECT MAX(cID) FROM BaseInfoTree"));
    fx->db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                "VALUES (%1, '糖尿病饮食原则', %2, 2, 7)").arg(category).arg(article->ID()));
    // Both values are filled inside the modal handler and compared once the picker has closed.
    // before must be non-empty, so the comparison cannot pass on two empty strings.
    QString before, after;
    WhenModal<TfmSelectKnowledge>([&](TfmSelectKnowledge *picker) {
        QTreeWidget *tree = picker->findChild<QTreeWidget *>(QStringLiteral("tvBaseInfo"));
        QTRY_VERIFY(tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == 1);
        tree->expandAll();
        QTreeWidgetItem *articleNode = tree->topLevelItem(0)->child(0)->child(0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(articleNode).center());
        auto *view = picker->findChild<QTextBrowser *>(QStringLiteral("redtContent"));
        QTRY_VERIFY(view->toPlainText().contains(QStringLiteral("定时定量")));
        before = LaidOutScale(view);
        TurnCtrlWheel(view);
        after = LaidOutScale(view);
        QTest::keyClick(picker, Qt::Key_Escape);
    });
    auto knowledge = fx->db->engine()->NewObject<TKnowledge>();
    TKnowledge *result = knowledge.get();
    service->ShowSelectKnowledgeForm(result);
    QVERIFY(!before.isEmpty());
    QCOMPARE(after, before);
}

// Would break if the picker or the patient's hand-out held the window while the helper checked the
// article (a slow helper froze it), showed anything of the article before it was accepted, left
// the helper of an article the operator moved away from working, or did not show the article
// once accepted.
void tst_wPatientKnowledge::articlesCheckedBesideTheWindow()
{
    // Whatever happens, the built layout helper is put back when this slot ends, including on a
    // failed check.
    const auto restore = qScopeGuard([] { TTextMeasure::SetWorker(BuiltLayoutHelper()); });
    QTemporaryDir slow;
    // This test program is run as a slow helper whose files live in the temporary directory. The
    // test reads the first helper's process id from "pids", waits for "working", and creates
    // "answer" to let a waiting helper reply.
    TTextMeasure::SetWorker(QCoreApplication::applicationFilePath(), SlowLayoutHelperArguments(slow.path()));
    // The process id makes each article's text unique to this run, so shown text can only come
    // from these rows.
    const QString tag = QString::number(QCoreApplication::applicationPid());
    fx->db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                "VALUES (0, '高血压', -1, 1, 7)"));
    const int category = fx->scalarInt(QStringLiteral("SELECT MAX(cID) FROM BaseInfoTree"));
    QList<int> keys;
    for (const QString &title : {QStringLiteral("限盐"), QStringLiteral("限酒")}) {
        fx->db->exec(QStringLiteral("INSERT INTO TKnowledge (cTitle, cContent) VALUES ('%1', '<p>%1的原则 %2</p>')").arg(title, tag));
        keys << fx->scalarInt(QStringLiteral("SELECT MAX(cID) FROM TKnowledge"));
        fx->db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                    "VALUES (%1, '%2', %3, 2, 7)").arg(category).arg(title).arg(keys.last()));
    }
    // Yields 0 while the pids file is missing, which the polling treats as no helper started yet.
    const auto firstHelper = [&] {
        QFile pids(slow.filePath(QStringLiteral("pids")));
        return pids.open(QIODevice::ReadOnly) ? pid_t(pids.readLine().trimmed().toLongLong()) : pid_t(0);
    };
    // Creates an empty answer file and reports whether it could be opened.
    const auto answer = [](const QTemporaryDir &dir) {
        QFile release(dir.filePath(QStringLiteral("answer")));
        return release.open(QIODevice::WriteOnly);
    };
    WhenModal<TfmSelectKnowledge>([&](TfmSelectKnowledge *picker) {
        QTreeWidget *tree = picker->findChild<QTreeWidget *>(QStringLiteral("tvBaseInfo"));
        QTRY_VERIFY(tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == 1);
        tree->expandAll();
        QTreeWidgetItem *categoryNode = tree->topLevelItem(0)->child(0);
        auto *view = picker->findChild<QTextBrowser *>(QStringLiteral("redtContent"));
        // An unknown title yields the category node itself.
        const auto node = [&](const QString &title) {
            for (int i = 0; i < categoryNode->childCount(); ++i)
                if (categoryNode->child(i)->text(0) == title)
                    return categoryNode->child(i);
            return categoryNode;
        };
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node(QStringLiteral("限盐"))).center());
        QCOMPARE(picker->findChild<QLineEdit *>(QStringLiteral("edtTitle"))->text(), QStringLiteral("限盐"));
        QTRY_VERIFY(firstHelper() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(slow.filePath(QStringLiteral("working"))), 30000);
        // While the check runs, the view shows only the checking placeholder and no article text.
        QCOMPARE(view->placeholderText(), TSafeTextDocument::CheckingText());
        QCOMPARE(view->toPlainText(), QString());
        // Moving on ends the first check's helper; the second article shows once accepted.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node(QStringLiteral("限酒"))).center());
        QCOMPARE(picker->findChild<QLineEdit *>(QStringLiteral("edtTitle"))->text(), QStringLiteral("限酒"));
        // kill with signal 0 only probes the process; it returns -1 once the first helper has
        // ended. This is polled for up to 30 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(::kill(firstHelper(), 0), -1, 30000);
        QCOMPARE(view->toPlainText(), QString());
        // Only after the answer may the second article's text appear, and then the placeholder
        // must be cleared.
        QVERIFY(answer(slow));
        QTRY_COMPARE_WITH_TIMEOUT(view->toPlainText(), QStringLiteral("限酒的原则 %1").arg(tag), 30000);
        QCOMPARE(view->placeholderText(), QString());
        QTest::keyClick(picker, Qt::Key_Escape);
    });
    auto knowledge = fx->db->engine()->NewObject<TKnowledge>();
    TKnowledge *result = knowledge.get();
    service->ShowSelectKnowledgeForm(result);
    QVERIFY(VerifyModalsAnswered());

    // The patient's hand-out of the first article, checked by a helper that has not answered yet.
    QTemporaryDir slower;
    // A second slow helper directory is used for the embedded hand-out, so its check waits for its
    // own answer.
    TTextMeasure::SetWorker(QCoreApplication::applicationFilePath(), SlowLayoutHelperArguments(slower.path()));
    TKnowledge first;
    first.SetConnection(fx->db->connection());
    first.Connect();
    // The hand-out is made from the first article read back by key, so its check is the one that
    // has not answered.
    first.SetID(keys.first());
    first.Load();
    auto handOut = manager->HandOut(zhang, first, fx->op->key);
    service->EmbedPatientKnowledgeForm(handOut.get(), panel.get(), panel.get());
    auto *shown = in<QTextBrowser>(viewer(), "redtContent");
    QCOMPARE(in<QLineEdit>(viewer(), "edtTitle")->text(), QStringLiteral("限盐"));
    QCOMPARE(shown->placeholderText(), TSafeTextDocument::CheckingText());
    QCOMPARE(shown->toPlainText(), QString());
    QVERIFY(answer(slower));
    QTRY_COMPARE_WITH_TIMEOUT(shown->toPlainText(), QStringLiteral("限盐的原则 %1").arg(tag), 30000);
}

// The arrows in the picker's tree do what a click that shows does. Would break if Down moved the
// current row without showing its article, or showed it unchecked (it goes through the same
// check beside the window a click does, and moving on abandons the pending one).
void tst_wPatientKnowledge::pickerArrowsShowTheArticle()
{
    fx->db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                "VALUES (0, '高血压', -1, 1, 7)"));
    const int category = fx->scalarInt(QStringLiteral("SELECT MAX(cID) FROM BaseInfoTree"));
    const QString tag = QString::number(QCoreApplication::applicationPid());
    // Three articles under one category, each with text made from its title and the run's tag.
    for (const QString &title : {QStringLiteral("限盐"), QStringLiteral("限酒"), QStringLiteral("运动")}) {
        fx->db->exec(QStringLiteral("INSERT INTO TKnowledge (cTitle, cContent) VALUES ('%1', '<p>%1的原则 %2</p>')").arg(title, tag));
        fx->db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                    "VALUES (%1, '%2', %3, 2, 7)")
                         .arg(category)
                         .arg(title)
                         .arg(fx->scalarInt(QStringLiteral("SELECT MAX(cID) FROM TKnowledge"))));
    }
    WhenModal<TfmSelectKnowledge>([&](TfmSelectKnowledge *picker) {
        QTreeWidget *tree = in<QTreeWidget>(picker, "tvBaseInfo");
        QTRY_VERIFY(tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == 1);
        tree->expandAll();
        QTreeWidgetItem *categoryNode = tree->topLevelItem(0)->child(0);
        QCOMPARE(categoryNode->childCount(), 3);
        auto *title = in<QLineEdit>(picker, "edtTitle");
        auto *view = in<QTextBrowser>(picker, "redtContent");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(categoryNode->child(0)).center());
        // The expected text is built from the node's own label, so the test does not depend on the
        // order the tree lists the articles in.
        QTRY_COMPARE_WITH_TIMEOUT(view->toPlainText(), QStringLiteral("%1的原则 %2").arg(categoryNode->child(0)->text(0), tag), 30000);
        QVERIFY(tree->hasFocus());
        // Down twice at once: the second article's check is abandoned, the third shows.
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentItem(), categoryNode->child(1));
        QCOMPARE(title->text(), categoryNode->child(1)->text(0));
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(title->text(), categoryNode->child(2)->text(0));
        QTRY_COMPARE_WITH_TIMEOUT(view->toPlainText(), QStringLiteral("%1的原则 %2").arg(categoryNode->child(2)->text(0), tag), 30000);
        // Up returns to the middle article, whose check now runs afresh and must show its text.
        QTest::keyClick(tree, Qt::Key_Up);
        QCOMPARE(title->text(), categoryNode->child(1)->text(0));
        QTRY_COMPARE_WITH_TIMEOUT(view->toPlainText(), QStringLiteral("%1的原则 %2").arg(categoryNode->child(1)->text(0), tag), 30000);
        QTest::keyClick(picker, Qt::Key_Escape);
    });
    auto knowledge = fx->db->engine()->NewObject<TKnowledge>();
    TKnowledge *result = knowledge.get();
    service->ShowSelectKnowledgeForm(result);
    QVERIFY(VerifyModalsAnswered());
}

KVS_TEST_MAIN_WITH_SLOW_LAYOUT_HELPER(tst_wPatientKnowledge)
#include "tst_wPatientKnowledge.moc"
