// The knowledge base window on the program's window service: the category tree and the embedded
// article editor, articles with pictures saved and printed, attachments added, opened and dropped,
// and the rights on every action.
#include "CtrlWheel.h"
#include "FormFixture.h"
#include "Hand.h"
#include "PaintWatch.h"
#include "RealMessageBoxes.h"
#include "TestLayoutHelper.h"
#include "uTAppController.h"
#include "uTAppPaths.h"
#include "TestModal.h"
#include "TypeText.h"
#include "uTKnowledge.h"
#include "uTLocalService.h"
#include "uTReportEngine.h"
#include "uTReportManager.h"
#include "uTSafeTextDocument.h"
#include "wBaseForm.h"
#include "wBaseInfoTree.h"
#include "wFormEntry.h"
#include "wKnowledge.h"
#include "wKnowledgeManage.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "wLocalUIService.h"
#include "wTreeUtils.h"
#include "wTvxRichEdit.h"

#include <QBuffer>
#include <csignal>
#include <QtEndian>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QUuid>

namespace {

//! The program's window service, with the desktop's viewer replaced by a record of what it got.
class TRecordingWindows : public TLocalUIService
{
public:
    bool OpenDocumentFile(const QString &path) override
    {
        opened << path;
        return true;
    }
    QStringList opened;
};

class TRecordingOutput : public TReportOutput
{
public:
    void Preview(const TPreparedReport &r) override { previews.push_back(r); }
    void Print(const TPreparedReport &) override {}
    std::vector<TPreparedReport> previews;
};

//! The size of the PNG picture whose base64 data starts the text: read from its header, the
//! first 24 bytes, without decoding the rest.
QSize pngSize(QStringView base64)
{
    const QByteArray head = QByteArray::fromBase64(base64.left(32).toLatin1());
    if (head.size() < 24 || !head.startsWith("\x89PNG"))
        return QSize();
    return QSize(int(qFromBigEndian<quint32>(head.constData() + 16)), int(qFromBigEndian<quint32>(head.constData() + 20)));
}

int pictureCount(const QString &html, int *widest = nullptr)
{
    static const QLatin1String source("src=\"data:image/png;base64,");
    int n = 0;
    for (qsizetype at = html.indexOf(source); at >= 0; at = html.indexOf(source, at + source.size()), ++n) {
        if (widest)
            *widest = std::max(*widest, pngSize(QStringView(html).mid(at + source.size())).width());
    }
    return n;
}

//! A camera's photograph: a soft gradient under grain of the strength given (0 to 255), which sets
//! how much data it keeps once stored, and a mark of its own in a corner, so that no two are one
//! picture. Drawn in one pass: nothing of a photograph is copied.
QImage cameraPhoto(const QSize &size, int grain, int mark)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(quint32(size.width() + grain));
    const QRgb colour = QColor::fromHsv(mark * 37 % 360, 200, 220).rgb();
    const int w = size.width();
    const int h = size.height();
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (x < w / 10 && y < h / 10) {
                line[x] = colour;
                continue;
            }
            const quint32 r = grain > 0 ? random.generate() : 0;
            const auto channel = [&](int shift, int base) { return std::min(255, base + int((r >> shift) & 0xff) * grain / 256); };
            line[x] = qRgb(channel(0, 40 + 150 * x / w), channel(8, 60 + 120 * y / h), channel(16, 170 - 90 * x / w));
        }
    }
    return image;
}

//! The pictures a document shows, in order: their source and their size as their data has it.
QList<QPair<QString, QSize>> picturesOf(const QTextDocument *document)
{
    QList<QPair<QString, QSize>> out;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            const QSize size = pngSize(QStringView(name).mid(name.indexOf(QLatin1Char(',')) + 1));
            for (int i = 0; i < it.fragment().length(); ++i)
                out.append({name, size});
        }
    }
    return out;
}

//! The pictures of the document that show blank: the document, asked for them as its painting
//! asks, gives something other than the picture its data holds.
QStringList blankPictures(QTextDocument *document)
{
    QStringList blank;
    const auto pictures = picturesOf(document);
    for (int i = 0; i < pictures.size(); ++i) {
        const QVariant shown = document->resource(QTextDocument::ImageResource, QUrl(pictures.at(i).first));
        if (qvariant_cast<QPixmap>(shown).size() != pictures.at(i).second)
            blank << QString::number(i + 1);
    }
    return blank;
}

} // namespace

class tst_wKnowledge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void articleWithPictureSavedAndPrinted();
    void newArticleNodeAndRename();
    void discardQuestion();
    void arrowsAskOnceAboutUnsavedChanges();
    void enterOnTheQuestionKeepsTheText();
    void creatorShownAfterSave_data();
    void creatorShownAfterSave();
    void attachment();
    void saveRights_data();
    void saveRights();
    void readerKeepsTheBodyAsChecked();
    void enterGoesOnFromABodyOnlyRead();
    void treeEditsNeedTheSpecialRight_data();
    void treeEditsNeedTheSpecialRight();
    void articleOpensInFrontOfTheModalWindowThatAsked();
    void freeStandingFormClosesAtLogout();
    void openedPageShowsOnlyItsOwnPictures_data();
    void openedPageShowsOnlyItsOwnPictures();
    void toolBarFitsANarrowPanel();
    void articleWrittenByHand();
    void bodyGrownByPastesIsNotSaved();
    void pasteFollowsTheClipboard();
    void picturesKeepWithinTheArticle_data();
    void picturesKeepWithinTheArticle();
    void deletedPicturesLeaveTheirRoom();
    void refusedBodyIsKeptBySaves_data();
    void refusedBodyIsKeptBySaves();
    void missingLayoutHelperNamed();
    void openingCheckedBesideTheWindow();
    void editOfTheArrivedWholeIsTheForms();
    void arrivedWholeIsReadyToShow();
    void startShownWhileTheRestIsChecked();
    void saveWaitsForItsCheckPainting();

private:
    template <typename T>
    T *in(QWidget *form, const char *name) const
    {
        return form->findChild<T *>(QLatin1String(name));
    }
    //! The knowledge window embedded in a host (the test's, or the window given), its tree filled.
    TfmKnowledgeManage *openManage(QWidget *window = nullptr);
    int addCategory(const QString &name);
    //! Articles of the titles (each its title as its body) under the category; their keys.
    QList<int> addArticles(int category, const QStringList &titles);
    //! The editor showing the category's first article, reached as a hand does: a click on the
    //! category, Right opens it, Down; its body checked unless told not to wait for it; null when
    //! a step did not take.
    TfmKnowledge *firstArticleByArrows(TfmKnowledgeManage *manage, const QString &category, bool checked = true);
    //! A column of the article as stored.
    QString storedOf(int article, const char *column) const;
    //! Whether the editor's body has been checked and shown (or refused), waiting for it.
    bool bodyChecked(QWidget *editor) const;
    //! Types into the withheld body as a hand does, then appends "（修订）" to the title and saves:
    //! whether the body took nothing, stayed unmodified, and the save succeeded.
    bool withheldBodyTypedAndTitleSaved(TfmKnowledge *editor);
    int saveArticle(TfmKnowledge *editor, const QString &title, const QString &body);
    //! A new article begun as a hand does: 新建 clicked in the knowledge window, the title typed.
    //! Null when a step did not take.
    TfmKnowledge *newArticleByHand(const QString &title);
    QString diskFile(const QString &name, qint64 size = -1);

    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TRecordingWindows> service;
    std::unique_ptr<QWidget> host;
    TRecordingOutput *output = nullptr;
    std::unique_ptr<TReportOutput> previousOutput;
    QTemporaryDir disk;
    //! Small, so that the photographs at the budget are small and quick.
    std::unique_ptr<TPictureBudgetScope> pictureBudget;
};

void tst_wKnowledge::init()
{
    fx = std::make_unique<TFormFixture>();
    pictureBudget = std::make_unique<TPictureBudgetScope>(TPictureLoad{4 * 1024 * 1024, 4'200'000});
    service = std::make_unique<TRecordingWindows>();
    // The service installs the account's rights; the tests set their own.
    Rights::SetProvider([this](int module) { return fx->rights.value(module, 0); });
    fx->rights[smKnowledge] = kAllPrivileges;
    fx->op->role = rlAdministrator;
    host = std::make_unique<QWidget>();
    host->resize(1200, 720);
    auto out = std::make_unique<TRecordingOutput>();
    output = out.get();
    previousOutput = InstallReportOutput(std::move(out));
    ReportPrinting::SetPrinter([this](const QString &key, const QString &sql, QString &message) {
        try {
            auto manager = TReportManager::CreateWithCompanyName(QStringLiteral("市第一人民医院"));
            manager->SetConnection(fx->db->connection());
            manager->Connect();
            manager->PrintByKey(key, TReportQuery(sql));
            return 0;
        } catch (const std::exception &e) {
            message = DescribeError(QString(), e).text;
            return -1;
        }
    });
}

void tst_wKnowledge::cleanup()
{
    VerifyModalsAnswered();
    host.reset();
    service.reset();
    InstallReportOutput(std::move(previousOutput));
    fx.reset();
    pictureBudget.reset();
}

TfmKnowledgeManage *tst_wKnowledge::openManage(QWidget *window)
{
    if (!window)
        window = host.get();
    QWidget *panel = new QWidget(window);
    panel->resize(1200, 700);
    service->EmbedKnowledgeManageForm(window, panel);
    window->show();
    auto *manage = panel->findChild<TfmKnowledgeManage *>();
    // The tree fills in the background; it is done when the root has its caption back.
    if (manage && !QTest::qWaitFor([manage] {
            return manage->Tree()->topLevelItemCount() == 1
                && manage->Tree()->topLevelItem(0)->text(0) == uTKnowledge::TreeRootCaption();
        }))
        qWarning("the knowledge tree was not filled");
    return manage;
}

int tst_wKnowledge::addCategory(const QString &name)
{
    fx->db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                "VALUES (0, '%1', -1, 1, 7)").arg(name));
    return fx->scalarInt(QStringLiteral("SELECT MAX(cID) FROM BaseInfoTree"));
}

QList<int> tst_wKnowledge::addArticles(int category, const QStringList &titles)
{
    QList<int> keys;
    for (const QString &title : titles) {
        fx->db->exec(QStringLiteral("INSERT INTO TKnowledge (cTitle, cContent) VALUES ('%1', '<p>%1</p>')").arg(title));
        keys << fx->scalarInt(QStringLiteral("SELECT MAX(cID) FROM TKnowledge"));
        fx->db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                    "VALUES (%1, '%2', %3, 2, 7)").arg(category).arg(title).arg(keys.last()));
    }
    return keys;
}

QString tst_wKnowledge::storedOf(int article, const char *column) const
{
    return fx->db->scalar(QStringLiteral("SELECT %1 FROM TKnowledge WHERE cID = %2").arg(QLatin1String(column)).arg(article)).toString();
}

TfmKnowledge *tst_wKnowledge::firstArticleByArrows(TfmKnowledgeManage *manage, const QString &category, bool checked)
{
    if (!manage || !activate(manage->window()))
        return nullptr;
    QTreeWidget *tree = manage->Tree();
    QTreeWidgetItem *node = nodeNamed(tree, category);
    if (!node)
        return nullptr;
    clickNode(tree, node);
    QTest::keyClick(tree, Qt::Key_Right); // opens the category
    QTest::keyClick(tree, Qt::Key_Down);
    return !checked || bodyChecked(manage->Editor()) ? manage->Editor() : nullptr;
}

bool tst_wKnowledge::withheldBodyTypedAndTitleSaved(TfmKnowledge *editor)
{
    auto *body = in<TvxRichEdit>(editor, "mmoContent");
    const QString shown = body->toPlainText();
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::keyClicks(body, QStringLiteral("salt"));
    QTest::keyClick(body, Qt::Key_Return);
    QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(body, Qt::Key_Delete);
    if (body->toPlainText() != shown || body->document()->isModified())
        return false;
    auto *title = in<QLineEdit>(editor, "edtTitle");
    QTest::mouseClick(title, Qt::LeftButton);
    QTest::keyClick(title, Qt::Key_End);
    CommitText(title, QStringLiteral("（修订）"));
    const qsizetype said = fx->messages.texts().size();
    QTest::mouseClick(in<QToolButton>(editor, "btnSave"), Qt::LeftButton);
    return fx->messages.texts().mid(said).contains(QStringLiteral("营养知识信息保存成功！"));
}

bool tst_wKnowledge::bodyChecked(QWidget *editor) const
{
    auto *body = editor ? in<TvxRichEdit>(editor, "mmoContent") : nullptr;
    // A long body takes its helper seconds on a loaded machine. The whole arrives as a document
    // of its own: the body's is asked each time.
    return body && QTest::qWaitFor([body] {
        auto *doc = qobject_cast<TSafeTextDocument *>(body->document());
        return doc && !doc->Checking();
    }, 60000);
}

int tst_wKnowledge::saveArticle(TfmKnowledge *editor, const QString &title, const QString &body)
{
    in<QLineEdit>(editor, "edtTitle")->setText(title);
    in<TvxRichEdit>(editor, "mmoContent")->setHtml(body);
    QString message;
    const int result = editor->SaveRecord(message);
    return result == 0 ? editor->Knowledge()->ID() : -1;
}

TfmKnowledge *tst_wKnowledge::newArticleByHand(const QString &title)
{
    TfmKnowledgeManage *manage = openManage();
    TfmKnowledge *editor = manage ? manage->Editor() : nullptr;
    host->activateWindow();
    if (!editor || !QTest::qWaitForWindowActive(host.get()))
        return nullptr;
    QTest::mouseClick(in<QToolButton>(manage, "btnNew"), Qt::LeftButton);
    auto *edit = in<QLineEdit>(editor, "edtTitle");
    QTest::mouseClick(edit, Qt::LeftButton);
    if (!edit->hasFocus())
        return nullptr;
    CommitText(edit, title);
    return editor;
}

QString tst_wKnowledge::diskFile(const QString &name, qint64 size)
{
    const QString path = disk.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    if (size >= 0)
        f.resize(size);
    else
        f.write("%PDF-1.4 营养");
    return path;
}

// Breaks when a pasted picture or the formatting is lost between the editor, the database and
// the report, when the picture is stored wider than the limit, or when printing does not save.
void tst_wKnowledge::articleWithPictureSavedAndPrinted()
{
    TfmKnowledgeManage *manage = openManage();
    TfmKnowledge *editor = manage->Editor();
    QVERIFY(editor);
    manage->btnNewClick();
    in<QLineEdit>(editor, "edtTitle")->setText(QStringLiteral("糖尿病饮食原则"));
    auto *body = in<TvxRichEdit>(editor, "mmoContent");
    body->setHtml(QStringLiteral("<h2>总原则</h2><p><b>控制总热量</b></p><ul><li>定时定量</li><li>少食多餐</li></ul><p></p>"));
    body->moveCursor(QTextCursor::End);
    QImage screenshot(2000, 1000, QImage::Format_RGB32);
    screenshot.fill(QColor(0, 170, 0));
    QGuiApplication::clipboard()->setImage(screenshot);
    body->paste();

    editor->btnPrintClick();
    const int key = editor->Knowledge()->ID();
    QVERIFY(key > 0);
    QVERIFY(fx->messages.texts().contains(QStringLiteral("营养知识信息保存成功！")));
    const QString stored = fx->db->scalar(QStringLiteral("SELECT cContent FROM TKnowledge WHERE cID = %1").arg(key)).toString();
    int widest = 0;
    QCOMPARE(pictureCount(stored, &widest), 1);
    QCOMPARE(widest, TvxRichEdit::kMaxPictureWidth);
    QVERIFY(stored.contains(QLatin1String("font-weight")) && stored.contains(QLatin1String("<li")));

    QVERIFY(editor->ShowKnowledge(key));
    QVERIFY(bodyChecked(editor));
    QCOMPARE(pictureCount(body->toHtml()), 1);

    QCOMPARE(output->previews.size(), size_t(1));
    const TPreparedReport &page = output->previews.front();
    bool title = false, bodyWithPicture = false;
    for (const TPageItem &item : page.pages.front().items) {
        title = title || item.text == QStringLiteral("糖尿病饮食原则");
        bodyWithPicture = bodyWithPicture
            || (item.kind == TObjectKind::RichText && item.text.contains(QStringLiteral("少食多餐")) && pictureCount(item.text) == 1);
        // The prepared report opens again: its rich text passes the check that shows it.
        if (item.kind == TObjectKind::RichText)
            QCOMPARE(TSafeTextDocument::Check(item.text), QString());
    }
    QVERIFY(title);
    QVERIFY(bodyWithPicture);
}

// Breaks when a new article gets no node or a second node on a second save, or when a retitled
// article keeps its old node caption.
void tst_wKnowledge::newArticleNodeAndRename()
{
    addCategory(QStringLiteral("糖尿病"));
    TfmKnowledgeManage *manage = openManage();
    QTreeWidget *tree = manage->Tree();
    QTreeWidgetItem *category = nodeNamed(tree, QStringLiteral("糖尿病"));
    QVERIFY(category);
    tree->setCurrentItem(category);
    manage->tvBaseInfoClick(category);
    manage->btnNewClick();
    const int key = saveArticle(manage->Editor(), QStringLiteral("糖尿病饮食原则"), QStringLiteral("<p>定时定量</p>"));
    QVERIFY(key > 0);
    saveArticle(manage->Editor(), QStringLiteral("糖尿病饮食原则"), QStringLiteral("<p>定时定量，少食多餐</p>"));
    QCOMPARE(category->childCount(), 1);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM BaseInfoTree WHERE cTypeID = 7 AND cInfoID = %1").arg(key)), 1);
    QCOMPARE(KnowledgeNodeArticle(category->child(0)), key);

    manage->tvBaseInfoClick(category->child(0));
    QVERIFY(!manage->NewArticleMode());
    saveArticle(manage->Editor(), QStringLiteral("糖尿病饮食原则（2024版）"), QStringLiteral("<p>定时定量</p>"));
    QCOMPARE(category->child(0)->text(0), QStringLiteral("糖尿病饮食原则（2024版）"));
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cInfoName FROM BaseInfoTree WHERE cInfoID = %1").arg(key)).toString(),
             QStringLiteral("糖尿病饮食原则（2024版）"));
    QCOMPARE(category->childCount(), 1);

    // Typed into the empty editor without "新建内容", an article still gets its node.
    manage->Editor()->InitForm();
    tree->setCurrentItem(category);
    const int other = saveArticle(manage->Editor(), QStringLiteral("糖尿病运动"), QStringLiteral("<p>饭后散步</p>"));
    QCOMPARE(category->childCount(), 2);
    QCOMPARE(KnowledgeNodeArticle(category->child(1)), other);

    // A category added from the tree menu takes its name from the node-name dialog.
    WhenModal<TfmBaseInfoTree>([](TfmBaseInfoTree *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("edtTreeName"))->setText(QStringLiteral("痛风"));
        dialog->btnOkClick();
    });
    tree->setCurrentItem(tree->topLevelItem(0));
    manage->vPmNewTreeClick();
    QVERIFY(nodeNamed(tree, QStringLiteral("痛风")));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM BaseInfoTree WHERE cTypeID = 7 AND cInfoName = '痛风' AND cParentID = 0")), 1);
}

void tst_wKnowledge::creatorShownAfterSave_data()
{
    QTest::addColumn<int>("role");
    QTest::newRow("administrator, 新建内容") << int(rlAdministrator);
    // A dietitian has no tool bar with "新建内容": the article is typed into the empty editor.
    QTest::newRow("dietitian, the empty editor") << int(rlDietitian);
}

// Breaks when a saved article's 创建 comes back without its creator's name.
void tst_wKnowledge::creatorShownAfterSave()
{
    QFETCH(int, role);
    fx->op->role = role;
    TfmKnowledgeManage *manage = openManage();
    TfmKnowledge *editor = manage->Editor();
    if (role == rlAdministrator)
        QTest::mouseClick(in<QToolButton>(manage, "btnNew"), Qt::LeftButton);
    TypeText(in<QLineEdit>(editor, "edtTitle"), QStringLiteral("低盐饮食"));
    TypeText(in<TvxRichEdit>(editor, "mmoContent"), QStringLiteral("每日食盐不超过5克"));
    QTest::mouseClick(in<QToolButton>(editor, "btnSave"), Qt::LeftButton);
    QVERIFY(editor->Knowledge()->ID() > 0);
    QVERIFY2(in<QLineEdit>(editor, "edtCreator")->text().startsWith(QStringLiteral("王营养师 ")),
             qPrintable(in<QLineEdit>(editor, "edtCreator")->text()));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cCreatorID FROM TKnowledge")), fx->op->key);
}

// Breaks when unsaved text is dropped without asking, or when No still starts a new article.
void tst_wKnowledge::discardQuestion()
{
    TfmKnowledgeManage *manage = openManage();
    TfmKnowledge *editor = manage->Editor();
    manage->btnNewClick();
    const int key = saveArticle(editor, QStringLiteral("低盐饮食"), QStringLiteral("<p>每日食盐不超过5克</p>"));
    QTest::keyClicks(in<TvxRichEdit>(editor, "mmoContent"), QStringLiteral(" salt"));
    fx->messages.sink().answers = {TMessageSink::No};
    manage->btnNewClick();
    QVERIFY(fx->messages.texts().contains(QStringLiteral("当前内容已修改还没有保存，要继续么？")));
    QCOMPARE(editor->Knowledge()->ID(), key);
    QVERIFY(in<TvxRichEdit>(editor, "mmoContent")->toPlainText().contains(QStringLiteral(" salt")));

    fx->messages.sink().answers = {TMessageSink::Yes};
    manage->btnNewClick();
    QCOMPARE(editor->Knowledge()->ID(), -1);
    QVERIFY(in<TvxRichEdit>(editor, "mmoContent")->toPlainText().isEmpty());
}

// Would break if the arrows in the tree loaded no article (修改内容 then said nothing was chosen),
// if they asked about unsaved changes at every step after the operator had kept them once, or
// loaded another article over the kept changes.
void tst_wKnowledge::arrowsAskOnceAboutUnsavedChanges()
{
    const QList<int> articles = addArticles(addCategory(QStringLiteral("饮食指导")),
                                            {QStringLiteral("低盐饮食"), QStringLiteral("低脂饮食"), QStringLiteral("高纤维饮食")});
    TfmKnowledgeManage *manage = openManage();
    TfmKnowledge *editor = firstArticleByArrows(manage, QStringLiteral("饮食指导"));
    QVERIFY(editor);
    QTreeWidget *tree = manage->Tree();
    QCOMPARE(editor->Knowledge()->ID(), articles[0]);
    QCOMPARE(in<QLineEdit>(editor, "edtTitle")->text(), QStringLiteral("低盐饮食"));

    auto *body = in<TvxRichEdit>(editor, "mmoContent");
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClicks(body, QStringLiteral(" less salt"));
    QVERIFY(tabTo(tree));
    fx->messages.sink().answers = {TMessageSink::No};
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up})
        QTest::keyClick(tree, key);
    QCOMPARE(fx->messages.texts().count(QStringLiteral("当前内容已修改还没有保存，要继续么？")), 1);
    QCOMPARE(editor->Knowledge()->ID(), articles[0]);
    QVERIFY(body->toPlainText().contains(QStringLiteral(" less salt")));

    // 修改内容 shows the article the arrows rest on, after the question.
    fx->messages.sink().answers = {TMessageSink::Yes};
    QTest::mouseClick(in<QToolButton>(manage, "btnEdit"), Qt::LeftButton);
    QCOMPARE(fx->messages.texts().count(QStringLiteral("当前内容已修改还没有保存，要继续么？")), 2);
    QCOMPARE(editor->Knowledge()->ID(), articles[1]);
    // Nothing unsaved: the arrows show at once.
    QVERIFY(tabTo(tree));
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(editor->Knowledge()->ID(), articles[2]);
    QCOMPARE(fx->messages.texts().count(QStringLiteral("当前内容已修改还没有保存，要继续么？")), 2);
}

// Would break if Enter on the question that an arrow in the tree asks over unsaved text answered
// 是: the article the arrow reached took the place of what the operator had typed.
void tst_wKnowledge::enterOnTheQuestionKeepsTheText()
{
    const QList<int> articles = addArticles(addCategory(QStringLiteral("饮食指导")), {QStringLiteral("低盐饮食"), QStringLiteral("低脂饮食")});
    TfmKnowledgeManage *manage = openManage();
    TfmKnowledge *editor = firstArticleByArrows(manage, QStringLiteral("饮食指导"));
    QVERIFY(editor);
    QCOMPARE(editor->Knowledge()->ID(), articles[0]);
    auto *body = in<TvxRichEdit>(editor, "mmoContent");
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClicks(body, QStringLiteral(" less salt"));
    QTreeWidget *tree = manage->Tree();
    QVERIFY(tabTo(tree));

    TRealMessageBoxes boxes;
    QString asked;
    EnterOnNextBox(nullptr, &asked);
    QTest::keyClick(tree, Qt::Key_Down);
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(asked, QStringLiteral("当前内容已修改还没有保存，要继续么？"));
    QCOMPARE(editor->Knowledge()->ID(), articles[0]);
    QCOMPARE(in<QLineEdit>(editor, "edtTitle")->text(), QStringLiteral("低盐饮食"));
    QVERIFY2(body->toPlainText().contains(QStringLiteral(" less salt")), qPrintable(body->toPlainText()));
}

// Breaks when a file can be attached to an unsaved article, when an attachment is not stored
// and opened through the checked opener from the temp folder, when an oversized file is stored,
// or when removing the attachment deletes the stored file.
void tst_wKnowledge::attachment()
{
    TfmKnowledgeManage *manage = openManage();
    TfmKnowledge *editor = manage->Editor();
    manage->btnNewClick();
    auto *label = in<QLabel>(editor, "lblFile");
    QCOMPARE(label->text(), QStringLiteral("添加文件"));
    editor->lblFileClick();
    QCOMPARE(fx->messages.texts().last(), QStringLiteral("当前知识库并未保存，不能添加附件文件！"));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TFiles")), 0);

    const int key = saveArticle(editor, QStringLiteral("糖尿病饮食原则"), QStringLiteral("<p>定时定量</p>"));
    const QString big = diskFile(QStringLiteral("录像.mp4"), uTKnowledge::kMaxAttachmentBytes + 1);
    const QString pdf = diskFile(QStringLiteral("食物交换份.pdf"));
    QStringList chosen{big, pdf};
    editor->ChooseFileHook = [&chosen] { return chosen.takeFirst(); };
    editor->lblFileClick();
    QCOMPARE(fx->messages.texts().last(), QStringLiteral("营养知识信息保存失败！") + uTKnowledge::TooLargeText(QStringLiteral("录像.mp4")));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TFiles")), 0);

    editor->lblFileClick();
    QCOMPARE(label->text(), QStringLiteral("食物交换份.pdf"));
    const int file = fx->scalarInt(QStringLiteral("SELECT cFileID FROM TKnowledge WHERE cID = %1").arg(key));
    QVERIFY(file > 0);
    QVERIFY(in<QToolButton>(editor, "btnFileDelete")->isVisibleTo(editor));

    editor->lblFileClick();
    QCOMPARE(service->opened.size(), 1);
    QCOMPARE(QFileInfo(service->opened.first()).absolutePath(), QFileInfo(TAppPaths::TempDir()).canonicalFilePath());
    QVERIFY(QFileInfo(service->opened.first()).fileName().startsWith(QStringLiteral("食物交换份(")));

    fx->messages.sink().answers = {TMessageSink::Yes};
    editor->btnFileDeleteClick();
    QVERIFY(fx->messages.texts().contains(QStringLiteral("删除文件。\n确认要删除文件\"食物交换份.pdf\"？")));
    QCOMPARE(editor->Knowledge()->cFileID(), -1);
    QCOMPARE(label->text(), QStringLiteral("添加文件"));
    QVERIFY(!in<QToolButton>(editor, "btnFileDelete")->isVisibleTo(editor));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cFileID FROM TKnowledge WHERE cID = %1").arg(key)), -1);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TFiles")), 1);
}

void tst_wKnowledge::saveRights_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<bool>("prints");
    QTest::newRow("new, add") << int(pvAccess | pvAdd) << false << true << false;
    QTest::newRow("new, modify only") << int(pvAccess | pvModify) << false << false << false;
    QTest::newRow("stored, add only") << int(pvAccess | pvAdd | pvPrint) << true << false << true;
    QTest::newRow("stored, modify") << int(pvAccess | pvModify) << true << true << false;
}

// Breaks when an operator with only the add right can change a stored article (or the other
// way round), or when a refused save still writes.
void tst_wKnowledge::saveRights()
{
    QFETCH(int, rights);
    QFETCH(bool, stored);
    QFETCH(bool, saves);
    QFETCH(bool, prints);
    TfmKnowledge editor;
    int key = -1;
    if (stored) {
        key = saveArticle(&editor, QStringLiteral("痛风饮食"), QStringLiteral("<p>低嘌呤</p>"));
        QVERIFY(key > 0);
    }
    fx->rights[smKnowledge] = rights;
    if (stored)
        QVERIFY(editor.ShowKnowledge(key) && bodyChecked(&editor));
    else
        QVERIFY(editor.NewKnowledge());
    QCOMPARE(in<QToolButton>(&editor, "btnSave")->isEnabled(), saves);
    QCOMPARE(in<QToolButton>(&editor, "btnPrint")->isEnabled(), prints);
    QCOMPARE(in<TvxRichEdit>(&editor, "mmoContent")->isReadOnly(), !saves);

    const int before = fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TKnowledge"));
    in<QLineEdit>(&editor, "edtTitle")->setText(QStringLiteral("改过的标题"));
    QString message;
    QCOMPARE(editor.SaveRecord(message) == 0, saves);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TKnowledge WHERE cTitle = '改过的标题'")), saves ? 1 : 0);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TKnowledge")), before + (saves && !stored ? 1 : 0));
}

// Would break if Ctrl+wheel zoomed the body shown to a reader without the save right (Qt zooms a
// read-only text) and laid the article out at a size no check saw.
void tst_wKnowledge::readerKeepsTheBodyAsChecked()
{
    addArticles(addCategory(QStringLiteral("饮食指导")), {QStringLiteral("低盐饮食")});
    fx->rights[smKnowledge] = int(pvAccess | pvBrowse);
    TfmKnowledge *editor = firstArticleByArrows(openManage(), QStringLiteral("饮食指导"));
    QVERIFY(editor);
    auto *body = in<TvxRichEdit>(editor, "mmoContent");
    QVERIFY(body->isReadOnly() && body->toPlainText().contains(QStringLiteral("低盐饮食")));
    const QString checked = LaidOutScale(body);
    TurnCtrlWheel(body);
    QCOMPARE(LaidOutScale(body), checked);
}

// Would break if Enter kept the focus in a body only read (a reader's, or one being checked):
// there it breaks no line, and goes on where Tab goes. The writable body keeps Enter.
void tst_wKnowledge::enterGoesOnFromABodyOnlyRead()
{
    addArticles(addCategory(QStringLiteral("饮食指导")), {QStringLiteral("低盐饮食")});
    fx->rights[smKnowledge] = int(pvAccess | pvBrowse);
    // The module window the program lays the knowledge window in.
    TBaseForm window;
    window.resize(1200, 720);
    TfmKnowledge *editor = firstArticleByArrows(openManage(&window), QStringLiteral("饮食指导"));
    QVERIFY(editor);
    auto *body = in<TvxRichEdit>(editor, "mmoContent");
    QVERIFY(body->isReadOnly());
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(QApplication::focusWidget(), body);
    // Where Tab goes, past the buttons Enter passes over (修改内容),
    QWidget *byTab = press(Qt::Key_Tab);
    while (byTab && byTab != body && PassedOverByEnter(byTab))
        byTab = press(Qt::Key_Tab);
    QVERIFY(byTab != body);
    // Enter goes too.
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(press(Qt::Key_Return), byTab);
    QCOMPARE(body->toPlainText(), QStringLiteral("低盐饮食"));
}

void tst_wKnowledge::treeEditsNeedTheSpecialRight_data()
{
    QTest::addColumn<bool>("special");
    QTest::addColumn<QString>("action");
    QTest::newRow("F2 on a category, with the right") << true << QStringLiteral("rename");
    QTest::newRow("F2 on a category, without") << false << QStringLiteral("rename");
    QTest::newRow("F2 on an article") << true << QStringLiteral("rename article");
    QTest::newRow("drop, with the right") << true << QStringLiteral("drop");
    QTest::newRow("drop, without") << false << QStringLiteral("drop");
    QTest::newRow("drop onto its own child") << true << QStringLiteral("drop into itself");
}

// Breaks when renaming or moving tree nodes bypasses the special right the tree menu needs, when
// an article's node can be renamed apart from its title, or a node can go below itself.
void tst_wKnowledge::treeEditsNeedTheSpecialRight()
{
    QFETCH(bool, special);
    QFETCH(QString, action);
    const int diabetes = addCategory(QStringLiteral("糖尿病"));
    addCategory(QStringLiteral("痛风"));
    fx->db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                "VALUES (%1, '妊娠糖尿病', -1, 1, 7)").arg(diabetes));
    fx->db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                "VALUES (%1, '糖尿病饮食原则', 5, 2, 7)").arg(diabetes));
    fx->rights[smKnowledge] = special ? kAllPrivileges : kAllPrivileges & ~pvSpecial;
    TfmKnowledgeManage *manage = openManage();
    QTreeWidget *tree = manage->Tree();
    QTreeWidgetItem *node = nodeNamed(tree, action == QLatin1String("rename article") ? QStringLiteral("糖尿病饮食原则")
                                                                                       : QStringLiteral("糖尿病"));
    tree->setCurrentItem(node);
    manage->tvBaseInfoClick(node);

    if (action.startsWith(QLatin1String("rename"))) {
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F2);
        auto *edit = tree->findChild<QLineEdit *>();
        const bool editing = edit && edit->isVisible();
        QCOMPARE(editing, special && action == QLatin1String("rename"));
        if (!editing) {
            QCOMPARE(fx->messages.texts().last(), QStringLiteral("不能修改数据。"));
            return;
        }
        edit->setText(QStringLiteral("糖尿病与肥胖"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(fx->db->scalar(QStringLiteral("SELECT cInfoName FROM BaseInfoTree WHERE cID = %1").arg(diabetes)).toString(),
                     QStringLiteral("糖尿病与肥胖"));
        return;
    }
    QTreeWidgetItem *target = action == QLatin1String("drop") ? nodeNamed(tree, QStringLiteral("痛风"))
                                                               : nodeNamed(tree, QStringLiteral("妊娠糖尿病"));
    fx->messages.sink().answers = {TMessageSink::Yes};
    const bool moved = manage->tvBaseInfoDragDrop(target, node);
    QCOMPARE(moved, special && action == QLatin1String("drop"));
    const int parent = fx->scalarInt(QStringLiteral("SELECT cParentID FROM BaseInfoTree WHERE cID = %1").arg(diabetes));
    QCOMPARE(parent, moved ? NodeDataOf(target)->ID : 0);
    QCOMPARE(node->parent(), moved ? target : tree->topLevelItem(0));
}

// Would break if an article asked for from the patient register, a modal window, opened behind
// it: out of the operator's reach until the register closed, and then over the home window.
void tst_wKnowledge::articleOpensInFrontOfTheModalWindowThatAsked()
{
    TfmKnowledge writer;
    const int key = saveArticle(&writer, QStringLiteral("低脂饮食"), QStringLiteral("<p>少油</p>"));
    QPointer<QWidget> article;
    TfmMedicalPatient patients;
    WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *window) {
        article = service->ShowKnowledgeForm(key);
        QVERIFY(article && article->isVisible());
        QVERIFY(!article->isModal());
        QCOMPARE(article->parentWidget(), window);
        QTRY_VERIFY(article->isActiveWindow());
        article->close();
        window->close();
    });
    patients.exec();
    QVERIFY(VerifyModalsAnswered());
}

// Breaks when the article window opened for a hand-out stays open over the login window after a
// logout, or when the kept knowledge window is made twice in one login.
void tst_wKnowledge::freeStandingFormClosesAtLogout()
{
    TfmKnowledge writer;
    const int key = saveArticle(&writer, QStringLiteral("高血压饮食"), QStringLiteral("<p>限盐</p>"));
    QPointer<QWidget> free = service->ShowKnowledgeForm(key);
    QVERIFY(free && free->isVisible());
    QCOMPARE(qobject_cast<TfmKnowledge *>(free.data())->Knowledge()->cTitle(), QStringLiteral("高血压饮食"));

    QWidget panel;
    QPointer<QWidget> first;
    service->EmbedKnowledgeManageForm(host.get(), &panel);
    first = panel.findChild<TfmKnowledgeManage *>();
    service->EmbedKnowledgeManageForm(host.get(), &panel);
    QCOMPARE(panel.findChildren<TfmKnowledgeManage *>().size(), 1);

    service->CloseAllEmbeddedForms();
    QVERIFY(!free || !free->isVisible());
    QTRY_VERIFY(!free);
    QVERIFY(!first || !first->isVisible());
}

void tst_wKnowledge::openedPageShowsOnlyItsOwnPictures_data()
{
    QTest::addColumn<QString>("body"); // %1: a picture file 3000 pixels wide
    QTest::addColumn<QString>("refusal");
    QTest::newRow("picture named by path") << QStringLiteral("<p>甲</p><img src=\"%1\"><p>乙</p>") << QString();
    QTest::newRow("100,000 nested elements") << QStringLiteral("<div>x").repeated(100000) << QStringLiteral("标记嵌套超过64层");
}

// Breaks when a page opened into the editor reads a file its "<img>" names (a device such as
// /dev/zero never ends) or lays out a page over a cap instead of refusing it with a message.
void tst_wKnowledge::openedPageShowsOnlyItsOwnPictures()
{
    QFETCH(QString, body);
    QFETCH(QString, refusal);
    const QString picture = WriteWidePicture(disk.filePath(QStringLiteral("wide.png")));
    const QString page = disk.filePath(QStringLiteral("page.html"));
    {
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(body.arg(picture).toUtf8());
    }
    TfmKnowledgeManage *manage = openManage();
    TfmKnowledge *editor = manage->Editor();
    manage->btnNewClick();
    ChooseFileInNextDialog(page);
    QTest::mouseClick(in<QToolButton>(editor, "btnFileOpen"), Qt::LeftButton);
    auto *edit = in<TvxRichEdit>(editor, "mmoContent");
    if (refusal.isEmpty()) {
        QCOMPARE(edit->toPlainText().remove(QChar::ObjectReplacementCharacter).simplified(), QStringLiteral("甲 乙"));
        const QVariant read = edit->document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture));
        QVERIFY(qvariant_cast<QImage>(read).width() <= 1 && read.typeId() != QMetaType::QByteArray);
        QVERIFY2(edit->document()->idealWidth() < 1000, qPrintable(QString::number(edit->document()->idealWidth())));
    } else {
        QVERIFY2(fx->messages.texts().join(QLatin1Char('\n')).contains(refusal), qPrintable(fx->messages.texts().join(QLatin1Char('\n'))));
    }
}

// Would break if the editor's tools stood in one row wider than the module window's right panel,
// which the layout then squeezed until the font box lay under the size box.
void tst_wKnowledge::toolBarFitsANarrowPanel()
{
    auto *form = new TfmKnowledge(nullptr);
    auto *layout = new QVBoxLayout(host.get());
    layout->addWidget(form);
    host->setFixedSize(760, 600); // the right panel of a module window at 1366 x 768, and less
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *tools = form->findChild<QWidget *>(QStringLiteral("ToolBar"));
    QVERIFY(tools->minimumSizeHint().width() <= tools->width());
    const QStringList row{QStringLiteral("FontName"), QStringLiteral("FontSize"), QStringLiteral("FontButton"),
                          QStringLiteral("BgColor")};
    for (int i = 1; i < row.size(); ++i) {
        const QRect before = form->findChild<QWidget *>(row.at(i - 1))->geometry();
        const QRect after = form->findChild<QWidget *>(row.at(i))->geometry();
        QVERIFY2(!before.intersects(after), qPrintable(row.at(i - 1) + QLatin1Char('/') + row.at(i)));
    }
}

// The editor as a hand uses it: 新建 clicked, the title typed after a click into its box, the body
// typed, selected with Ctrl+A and made bold by a click, the size typed into the size box, and 保存
// clicked. Breaks when a typed title, body or format does not reach the stored article.
void tst_wKnowledge::articleWrittenByHand()
{
    TfmKnowledge *editor = newArticleByHand(QStringLiteral("高血压饮食原则"));
    QVERIFY(editor);
    auto *body = in<TvxRichEdit>(editor, "mmoContent");
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(body->hasFocus());
    CommitText(body, QStringLiteral("控制食盐"));
    QTest::keyClick(body->viewport(), Qt::Key_A, Qt::ControlModifier);
    QTest::mouseClick(in<QToolButton>(editor, "BoldButton"), Qt::LeftButton);
    auto *size = in<QSpinBox>(editor, "FontSize");
    QTest::mouseClick(size, Qt::LeftButton);
    QTest::keyClick(size, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(size, QStringLiteral("14"));
    QCOMPARE(size->value(), 14);
    QTest::mouseClick(in<QToolButton>(editor, "btnSave"), Qt::LeftButton);

    QVERIFY(fx->messages.texts().contains(QStringLiteral("营养知识信息保存成功！")));
    const int key = editor->Knowledge()->ID();
    QVERIFY(key > 0);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cTitle FROM TKnowledge WHERE cID = %1").arg(key)).toString(),
             QStringLiteral("高血压饮食原则"));
    const QString stored = fx->db->scalar(QStringLiteral("SELECT cContent FROM TKnowledge WHERE cID = %1").arg(key)).toString();
    QVERIFY(stored.contains(QStringLiteral("控制食盐")));
    QVERIFY(stored.contains(QLatin1String("font-weight:700")) || stored.contains(QLatin1String("font-weight:600")));
    QVERIFY(stored.contains(QLatin1String("font-size:14pt")));
}

// Each paste is checked, and so is the save: pastes together could grow an article past a cap
// that every later opening would refuse. Breaks when a body the check refuses
// reaches the database, when the refusal does not name the cap, or when a body within the caps
// is not saved as the program writes it and opened again.
void tst_wKnowledge::pasteFollowsTheClipboard()
{
    TfmKnowledge writer;
    const int key = saveArticle(&writer, QStringLiteral("奶类"), QStringLiteral("<p>奶及奶制品</p>"));
    // Text on the clipboard before the article opens: 粘贴 is offered once the form is on screen.
    QGuiApplication::clipboard()->setText(QStringLiteral("每天喝奶300毫升。"));
    QPointer<QWidget> article = service->ShowKnowledgeForm(key);
    QVERIFY(article && QTest::qWaitForWindowExposed(article));
    auto *paste = in<QToolButton>(article, "btnPaste");
    QTRY_VERIFY(paste->isEnabled());
    auto *body = in<TvxRichEdit>(article, "mmoContent");
    QTest::mouseClick(paste, Qt::LeftButton);
    QVERIFY(body->toPlainText().contains(QStringLiteral("每天喝奶300毫升。")));
    // Emptied, the clipboard has nothing to paste; filled again, it has.
    QGuiApplication::clipboard()->clear();
    QVERIFY(!paste->isEnabled());
    QGuiApplication::clipboard()->setText(QStringLiteral("再喝一杯"));
    QVERIFY(paste->isEnabled());
    article->setWindowModified(false);
    delete article;
}

void tst_wKnowledge::bodyGrownByPastesIsNotSaved()
{
    TfmKnowledge *editor = newArticleByHand(QStringLiteral("膳食宝塔"));
    QVERIFY(editor);
    auto *body = in<TvxRichEdit>(editor, "mmoContent");
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(body->hasFocus());
    // Each paste keeps within the caps; two together hold more paragraphs than one article may.
    const int half = int(TSafeTextDocument::kMaxElements * 3 / 5);
    auto *pasted = new QMimeData;
    pasted->setHtml(QStringLiteral("<p>谷薯类每天250～400克</p>").repeated(half));
    QGuiApplication::clipboard()->setMimeData(pasted);
    QTest::keyClick(body, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(body->document()->blockCount(), half);
    QTest::mouseClick(in<QToolButton>(editor, "btnSave"), Qt::LeftButton);
    QVERIFY(fx->messages.texts().contains(QStringLiteral("营养知识信息保存成功！")));
    const int key = editor->Knowledge()->ID();
    QVERIFY(key > 0);
    const QString contentSql = QStringLiteral("SELECT cContent FROM TKnowledge WHERE cID = %1").arg(key);
    const QString saved = fx->db->scalar(contentSql).toString();
    QCOMPARE(TSafeTextDocument::Check(saved), QString());
    QVERIFY(editor->ShowKnowledge(key));
    QVERIFY(bodyChecked(editor));
    QCOMPARE(body->document()->blockCount(), half);

    body->moveCursor(QTextCursor::End);
    QTest::keyClick(body, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(body->document()->blockCount(), 2 * half - 1);
    const qsizetype shown = fx->messages.texts().size();
    QTest::mouseClick(in<QToolButton>(editor, "btnSave"), Qt::LeftButton);
    const QString refusal = fx->messages.texts().mid(shown).join(QLatin1Char('\n'));
    QVERIFY2(refusal.contains(QStringLiteral("未保存：标记元素和段落超过%1个").arg(TSafeTextDocument::kMaxElements)), qPrintable(refusal));
    QCOMPARE(fx->db->scalar(contentSql).toString(), saved);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TKnowledge")), 1);
    QVERIFY(body->document()->isModified());
}

void tst_wKnowledge::picturesKeepWithinTheArticle_data()
{
    QTest::addColumn<QString>("way"); // 粘贴 a picture, 粘贴 markup naming two picture files, 插入图片
    QTest::addColumn<QSize>("first"); // the first photo's size
    QTest::addColumn<QSize>("camera"); // the others'
    QTest::addColumn<int>("grain");
    QTest::addColumn<int>("photos");
    QTest::addColumn<int>("whole"); // the photos that go in as the editor makes any picture
    QTest::addColumn<QString>("bound"); // the budget that scales or refuses the rest
    // The budget the test sets (420万像素, 4MB): photographs of a fraction of a camera's size fill
    // it, as camera-sized ones fill the program's.
    const QString pixels = QStringLiteral("420万像素");
    const QString data = QStringLiteral("4MB");
    // The first is a camera's, which the editor scales to its widest picture (1600 x 1200).
    QTest::newRow("landscape photos pasted") << QStringLiteral("picture") << QSize(4000, 3000) << QSize(800, 600) << 0 << 7 << 5 << pixels;
    QTest::newRow("portrait photos by 插入图片") << QStringLiteral("file") << QSize(900, 1200) << QSize(900, 1200) << 0 << 5 << 3 << pixels;
    QTest::newRow("landscape pictures in pasted markup") << QStringLiteral("markup") << QSize(1000, 750) << QSize(1000, 750) << 0 << 8 << 4 << pixels;
    QTest::newRow("grainy photos pasted") << QStringLiteral("picture") << QSize(720, 540) << QSize(720, 540) << 32 << 7 << 5 << data;
}

// Breaks when the editor takes a picture beyond what the article's picture budgets leave (it shows
// blank, and 保存 then refuses the whole article), when it scales or refuses one without saying
// so and naming the budget, or when it refuses one that fits.
void tst_wKnowledge::picturesKeepWithinTheArticle()
{
    QFETCH(QString, way);
    QFETCH(QSize, first);
    QFETCH(QSize, camera);
    QFETCH(int, grain);
    QFETCH(int, photos);
    QFETCH(int, whole);
    QFETCH(QString, bound);
    TfmKnowledge *editor = newArticleByHand(QStringLiteral("住院病人的一日三餐"));
    QVERIFY(editor);
    auto *body = in<TvxRichEdit>(editor, "mmoContent");
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(body->hasFocus());
    const auto photoFile = [&](int i) {
        const QString path = disk.filePath(QStringLiteral("照片%1.jpg").arg(i));
        if (!cameraPhoto(i == 0 ? first : camera, grain, i).save(path, "JPEG", 92))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    };
    const int perStep = way == QLatin1String("markup") ? 2 : 1;
    int refusals = 0;
    for (int offered = 0; offered < photos; offered += perStep) {
        const qsizetype said = fx->messages.texts().size();
        const qsizetype held = picturesOf(body->document()).size();
        if (way == QLatin1String("file")) {
            ChooseFileInNextDialog(photoFile(offered));
            QTest::mouseClick(in<QToolButton>(editor, "btnInsertPicture"), Qt::LeftButton);
        } else {
            auto *clipboard = new QMimeData;
            if (way == QLatin1String("picture"))
                clipboard->setImageData(cameraPhoto(offered == 0 ? first : camera, grain, offered));
            else
                clipboard->setHtml(QStringLiteral("<p>早餐</p><img src=\"%1\"><p>午餐</p><img src=\"%2\">")
                                       .arg(QUrl::fromLocalFile(photoFile(offered)).toString(),
                                            QUrl::fromLocalFile(photoFile(offered + 1)).toString()));
            QGuiApplication::clipboard()->setMimeData(clipboard);
            QTest::keyClick(body, Qt::Key_V, Qt::ControlModifier);
        }
        const QString message = fx->messages.texts().mid(said).join(QLatin1Char('\n'));
        const qsizetype added = picturesOf(body->document()).size() - held;
        if (offered + perStep <= whole) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            QCOMPARE(added, perStep);
        } else {
            // Each picture past the budget is scaled to fit or left out, and the operator told why.
            QVERIFY2(message.contains(bound), qPrintable(QStringLiteral("%1: %2").arg(offered + 1).arg(message)));
            QVERIFY2(added == perStep || message.contains(QStringLiteral("无法插入")), qPrintable(message));
            QVERIFY2(added == 0 || message.contains(QStringLiteral("缩小")), qPrintable(message));
            refusals += added < perStep;
        }
        const QStringList blank = blankPictures(body->document());
        QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("blank: ") + blank.join(QLatin1Char(' '))));
    }
    QVERIFY(refusals > 0);

    QTest::mouseClick(in<QToolButton>(editor, "btnSave"), Qt::LeftButton);
    QVERIFY2(fx->messages.texts().contains(QStringLiteral("营养知识信息保存成功！")), qPrintable(fx->messages.texts().join(QLatin1Char('\n'))));
    const int key = editor->Knowledge()->ID();
    QVERIFY(key > 0);
    const QString stored = fx->db->scalar(QStringLiteral("SELECT cContent FROM TKnowledge WHERE cID = %1").arg(key)).toString();
    QCOMPARE(pictureCount(stored), int(picturesOf(body->document()).size()));
}

// Breaks when pictures deleted from the text keep their share of the picture budget (a picture
// inserted afterwards shows blank, though the article holds nothing else), or when the room they
// leave is not given back to them when an undo brings them back.
void tst_wKnowledge::deletedPicturesLeaveTheirRoom()
{
    TfmKnowledge *editor = newArticleByHand(QStringLiteral("病房膳食照片"));
    QVERIFY(editor);
    auto *body = in<TvxRichEdit>(editor, "mmoContent");
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    const QSize camera(800, 600);
    const int full = int(TSafeTextDocument::PictureBudget().pixels / (camera.width() * camera.height()));
    const auto paste = [&](int mark) {
        QGuiApplication::clipboard()->setImage(cameraPhoto(camera, 0, mark));
        QTest::keyClick(body, Qt::Key_V, Qt::ControlModifier);
    };
    for (int i = 0; i < full; ++i)
        paste(i);
    QCOMPARE(picturesOf(body->document()).size(), full);
    QVERIFY(blankPictures(body->document()).isEmpty());
    QTest::keyClick(body, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(body, Qt::Key_Delete);
    QCOMPARE(picturesOf(body->document()).size(), 0);

    paste(full);
    QCOMPARE(picturesOf(body->document()).size(), 1);
    QStringList blank = blankPictures(body->document());
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QLatin1Char(' '))));
    QVERIFY2(fx->messages.texts().isEmpty(), qPrintable(fx->messages.texts().join(QLatin1Char('\n'))));

    // The deleted pictures brought back show again, in the room the new one leaves.
    QTest::keyClick(body, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(body, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(picturesOf(body->document()).size(), full);
    blank = blankPictures(body->document());
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QLatin1Char(' '))));
}

// Would break if a partial install without the layout helper were told as articles too large:
// every stored article shown as content over a cap and every save refused so, where the helper
// is what is missing and the administrator is the one to mend it.
void tst_wKnowledge::missingLayoutHelperNamed()
{
    const auto restore = qScopeGuard([] { TTextMeasure::SetWorker(BuiltLayoutHelper()); });
    TTextMeasure::SetWorker(disk.filePath(TTextMeasure::WorkerName()));
    const QString missing = QStringLiteral("排版程序kvs-textmeasure未找到或不可执行");
    addArticles(addCategory(QStringLiteral("营养宣教")), {QStringLiteral("排版程序缺失时的文章")});
    TfmKnowledgeManage *manage = openManage();
    TfmKnowledge *editor = firstArticleByArrows(manage, QStringLiteral("营养宣教"));
    QVERIFY(editor);
    auto *refusal = in<QLabel>(editor, "lblBodyRefused");
    QVERIFY(refusal->isVisible());
    QCOMPARE(refusal->text(), QStringLiteral("无法检查内容能否安全显示，未予显示：%1，请联系系统管理员。").arg(missing));

    const int articles = fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TKnowledge"));
    QTest::mouseClick(in<QToolButton>(manage, "btnNew"), Qt::LeftButton);
    auto *title = in<QLineEdit>(editor, "edtTitle");
    QTest::mouseClick(title, Qt::LeftButton);
    QVERIFY(title->hasFocus());
    CommitText(title, QStringLiteral("新文章"));
    auto *body = in<TvxRichEdit>(editor, "mmoContent");
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::keyClicks(body, QStringLiteral("salt"));
    QCOMPARE(body->toPlainText(), QStringLiteral("salt"));
    const qsizetype said = fx->messages.texts().size();
    QTest::mouseClick(in<QToolButton>(editor, "btnSave"), Qt::LeftButton);
    QCOMPARE(fx->messages.texts().mid(said).join(QLatin1Char('\n')),
             QStringLiteral("营养知识信息保存失败！无法检查营养知识内容能否安全显示，未保存：%1，请联系系统管理员。").arg(missing));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TKnowledge")), articles);
}

// Would break if opening an article held the window until the helper answered (a slow one froze
// it, or the deadline refused the article while the operator waited), if the body being checked
// took typing, counted as modified or was written over the stored one by a save, if moving on
// left its helper working, or if the article did not show once accepted.
void tst_wKnowledge::openingCheckedBesideTheWindow()
{
    QTemporaryDir helper;
    const auto restore = qScopeGuard([] { TTextMeasure::SetWorker(BuiltLayoutHelper()); });
    TTextMeasure::SetWorker(QCoreApplication::applicationFilePath(), SlowLayoutHelperArguments(helper.path()));
    const QList<int> keys = addArticles(addCategory(QStringLiteral("慢速检查")), {QStringLiteral("慢速检查的甲文章"), QStringLiteral("慢速检查的乙文章")});
    const auto stored = [&](const char *column) { return storedOf(keys.first(), column); };
    TfmKnowledgeManage *manage = openManage();
    TfmKnowledge *editor = firstArticleByArrows(manage, QStringLiteral("慢速检查"), false);
    QVERIFY(editor);
    QTreeWidget *tree = manage->Tree();
    QCOMPARE(editor->Knowledge()->ID(), keys.first());
    auto *body = in<TvxRichEdit>(editor, "mmoContent");
    // The document the body shows: the whole arrives as one of its own.
    const auto doc = [body] { return qobject_cast<TSafeTextDocument *>(body->document()); };
    // The helper is at work (it answers once told to): the window goes on, and says so.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(helper.filePath(QStringLiteral("working"))), 30000);
    QVERIFY(doc()->Checking());
    QCOMPARE(body->placeholderText(), TSafeTextDocument::CheckingText());
    QVERIFY(!in<QLabel>(editor, "lblBodyRefused")->isVisible());
    QVERIFY(withheldBodyTypedAndTitleSaved(editor));
    QCOMPARE(stored("cTitle"), QStringLiteral("慢速检查的甲文章（修订）"));
    QCOMPARE(stored("cContent"), QStringLiteral("<p>慢速检查的甲文章</p>"));
    QVERIFY(doc()->Checking());

    // Moving on asks nothing, and ends the helper of the check left behind.
    const qsizetype said = fx->messages.texts().size();
    QVERIFY(tabTo(tree));
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(fx->messages.texts().mid(said), QStringList());
    QCOMPARE(editor->Knowledge()->ID(), keys.last());
    QFile pids(helper.filePath(QStringLiteral("pids")));
    QVERIFY(pids.open(QIODevice::ReadOnly));
    const pid_t first = pid_t(pids.readLine().trimmed().toLongLong());
    QVERIFY(first > 0);
    QTRY_COMPARE_WITH_TIMEOUT(::kill(first, 0), -1, 30000);

    QFile release(helper.filePath(QStringLiteral("answer")));
    QVERIFY(release.open(QIODevice::WriteOnly));
    release.close();
    QTRY_COMPARE_WITH_TIMEOUT(body->toPlainText(), QStringLiteral("慢速检查的乙文章"), 30000);
    QVERIFY(!doc()->Checking());
    QCOMPARE(body->placeholderText(), QString());
    QVERIFY(!body->isReadOnly());
    QVERIFY(!body->document()->isModified());
}

// The body checked beside the window arrives whole as a document of its own, which the operator
// then edits. Would break if the form's mark of a modified body followed the document shown
// before, if the arrival were an edit itself (an undo to take back, the body modified), or if a
// save wrote other than the body as edited.
void tst_wKnowledge::editOfTheArrivedWholeIsTheForms()
{
    const QList<int> keys = addArticles(addCategory(QStringLiteral("到达后编辑")), {QStringLiteral("到达后编辑的文章")});
    // A body no check of this run has seen: it is checked beside, and arrives whole.
    const QString stored = QStringLiteral("<p>少盐少油，每日食盐不超过5克。</p><p>%1</p>").arg(QUuid::createUuid().toString());
    fx->db->exec(QStringLiteral("UPDATE TKnowledge SET cContent = '%1' WHERE cID = %2").arg(stored).arg(keys.first()));
    TfmKnowledge *editor = firstArticleByArrows(openManage(), QStringLiteral("到达后编辑"));
    QVERIFY(editor);
    auto *body = in<TvxRichEdit>(editor, "mmoContent");
    auto *modified = in<QLabel>(editor, "StatusModified");
    auto *undo = in<QToolButton>(editor, "btnUndo");
    QVERIFY(!body->isReadOnly());
    const QString shown = body->toPlainText();
    QVERIFY2(shown.startsWith(QStringLiteral("少盐少油")), qPrintable(shown));
    QCOMPARE(modified->text(), QString());
    QVERIFY(!undo->isEnabled());
    // Nothing of the arrival is taken back.
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::keyClick(body, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(body->toPlainText(), shown);
    QCOMPARE(modified->text(), QString());

    QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(body, QStringLiteral(" salt"));
    QCOMPARE(modified->text(), QStringLiteral("Modified"));
    QVERIFY(undo->isEnabled());
    QTest::mouseClick(undo, Qt::LeftButton);
    QCOMPARE(body->toPlainText(), shown);
    QCOMPARE(modified->text(), QString());
    QVERIFY(!undo->isEnabled());

    QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(body, QStringLiteral(" less salt"));
    QCOMPARE(modified->text(), QStringLiteral("Modified"));
    const qsizetype said = fx->messages.texts().size();
    QTest::mouseClick(in<QToolButton>(editor, "btnSave"), Qt::LeftButton);
    QVERIFY(fx->messages.texts().mid(said).contains(QStringLiteral("营养知识信息保存成功！")));
    QCOMPARE(modified->text(), QString());
    const QString saved = storedOf(keys.first(), "cContent");
    QVERIFY2(saved.contains(QStringLiteral("少盐少油")) && saved.contains(QStringLiteral("less salt")), qPrintable(saved));
}

// The whole of a body checked beside the window is handed to the view ready to show. Would break
// if the view parsed it or decoded its pictures on the window's thread, or if it lost, as the view
// took it, the bound of a long unbroken run: wrapping anywhere, where Qt's layout would otherwise
// seek a break through the whole run for every line.
void tst_wKnowledge::arrivedWholeIsReadyToShow()
{
    const QList<int> keys = addArticles(addCategory(QStringLiteral("到达即可显示")), {QStringLiteral("到达即可显示的甲文章"), QStringLiteral("到达即可显示的乙文章")});
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    const QString body = QStringLiteral("<p>编号 %1 已登记</p><p><img src=\"data:image/png;base64,%2\"></p><p>%3</p>")
                             .arg(QString(300, QLatin1Char('7')), QString::fromLatin1(png.toBase64()), QUuid::createUuid().toString());
    fx->db->exec(QStringLiteral("UPDATE TKnowledge SET cContent = '%1' WHERE cID = %2").arg(body).arg(keys.last()));
    TfmKnowledgeManage *manage = openManage();
    TfmKnowledge *editor = firstArticleByArrows(manage, QStringLiteral("到达即可显示"));
    QVERIFY(editor);
    QTreeWidget *tree = manage->Tree();
    QVERIFY(tabTo(tree));
    const quint64 before = TSafeTextDocument::WorkOnProgramThread();
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(editor->Knowledge()->ID(), keys.last());
    QVERIFY(bodyChecked(editor));
    auto *view = in<TvxRichEdit>(editor, "mmoContent");
    QVERIFY(!view->isReadOnly());
    view->viewport()->repaint();
    QCOMPARE(TSafeTextDocument::WorkOnProgramThread(), before);
    QCOMPARE(picturesOf(view->document()).size(), 1);
    QCOMPARE(blankPictures(view->document()), QStringList());
    const QTextBlock code = view->document()->begin();
    view->document()->documentLayout()->blockBoundingRect(code);
    QVERIFY(code.layout()->lineCount() > 1);
    const QTextLine first = code.layout()->lineAt(0);
    const QString firstLine = code.text().mid(first.textStart(), first.textLength());
    QVERIFY2(firstLine.startsWith(QStringLiteral("编号 77")), qPrintable(firstLine));
}

// The start of a long article shows as soon as the helper has laid it out, the rest following
// once the whole is accepted. Would break if the view waited for the whole, if anything past the
// start were in the document before the whole was accepted, if the start could be typed into,
// marked the body modified or were saved over the stored body, or if a whole refused after its
// start showed left the start in place.
void tst_wKnowledge::startShownWhileTheRestIsChecked()
{
    QTemporaryDir helper;
    const auto restore = qScopeGuard([] { TTextMeasure::SetWorker(BuiltLayoutHelper()); });
    TTextMeasure::SetWorker(QCoreApplication::applicationFilePath(), SlowAfterLeadHelperArguments(helper.path()));
    const QList<int> keys = addArticles(addCategory(QStringLiteral("先显示开头")), {QStringLiteral("甲：长文章"), QStringLiteral("乙：尾部过高的文章")});
    QString sections;
    for (int i = 1; i <= 60; ++i)
        sections += QStringLiteral("<h2>第%1节 饮食原则</h2><p>%2</p>").arg(i).arg(QStringLiteral("低盐饮食有助于控制血压，每日食盐不超过5克。").repeated(8));
    const QString longBody = QStringLiteral("<html><body>%1<p>末节：谨遵医嘱。</p></body></html>").arg(sections);
    const QString tooTall = QStringLiteral("<html><body>%1<div style=\"font-size:96px;line-height:1000%\"><p>%2</p></div></body></html>")
                                .arg(sections, QStringLiteral("字").repeated(8000));
    for (const auto &[key, body] : {std::pair{keys.first(), longBody}, std::pair{keys.last(), tooTall}})
        fx->db->exec(QStringLiteral("UPDATE TKnowledge SET cContent = '%1' WHERE cID = %2").arg(body).arg(key));
    const auto stored = [&](const char *column) { return storedOf(keys.first(), column); };
    TfmKnowledgeManage *manage = openManage();
    TfmKnowledge *editor = firstArticleByArrows(manage, QStringLiteral("先显示开头"), false);
    QVERIFY(editor);
    QTreeWidget *tree = manage->Tree();
    QCOMPARE(editor->Knowledge()->ID(), keys.first());
    auto *body = in<TvxRichEdit>(editor, "mmoContent");
    // The document the body shows: the whole arrives as one of its own.
    const auto doc = [body] { return qobject_cast<TSafeTextDocument *>(body->document()); };
    QTRY_VERIFY_WITH_TIMEOUT(doc()->ShowsLead(), 30000);
    QVERIFY(QFile::exists(helper.filePath(QStringLiteral("lead"))));
    QVERIFY(doc()->Checking());
    const QString start = body->toPlainText();
    QVERIFY2(start.startsWith(QStringLiteral("第1节 饮食原则\n低盐饮食")), qPrintable(start.left(40)));
    QVERIFY2(start.endsWith(QStringLiteral("\n") + TSafeTextDocument::LeadText()), qPrintable(start.right(40)));
    QVERIFY(!start.contains(QStringLiteral("第60节")));
    QVERIFY(!start.contains(QStringLiteral("末节")));
    // Shown from the top, and painted so.
    QCOMPARE(body->verticalScrollBar()->value(), 0);
    QVERIFY(!in<QLabel>(editor, "lblBodyRefused")->isVisible());
    QVERIFY(withheldBodyTypedAndTitleSaved(editor));
    QCOMPARE(stored("cTitle"), QStringLiteral("甲：长文章（修订）"));
    QCOMPARE(stored("cContent"), longBody);
    QVERIFY(doc()->ShowsLead());
    // Read down the start meanwhile: the whole shows where the operator has read to.
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::keyClick(body, Qt::Key_PageDown);
    QTest::keyClick(body, Qt::Key_PageDown);
    const int readTo = body->verticalScrollBar()->value();
    QVERIFY(readTo > body->viewport()->height());
    const QString firstShown = body->cursorForPosition(QPoint(0, 0)).block().text();

    QFile release(helper.filePath(QStringLiteral("answer")));
    QVERIFY(release.open(QIODevice::WriteOnly));
    release.close();
    QTRY_VERIFY_WITH_TIMEOUT(!doc()->Checking(), 30000);
    QVERIFY(!doc()->ShowsLead());
    QCOMPARE(body->verticalScrollBar()->value(), readTo);
    QCOMPARE(body->cursorForPosition(QPoint(0, 0)).block().text(), firstShown);
    QVERIFY(body->toPlainText().endsWith(QStringLiteral("末节：谨遵医嘱。")));
    QVERIFY(!body->toPlainText().contains(TSafeTextDocument::LeadText()));
    QVERIFY(!body->isReadOnly());
    QVERIFY(!body->document()->isModified());

    // The next article's start shows, then its whole is refused: the refusal takes its place.
    QVERIFY(tabTo(tree));
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(editor->Knowledge()->ID(), keys.last());
    QTRY_VERIFY_WITH_TIMEOUT(!doc()->Checking(), 30000);
    QFile leads(helper.filePath(QStringLiteral("lead")));
    QVERIFY(leads.open(QIODevice::ReadOnly));
    QCOMPARE(leads.readAll().count('\n'), 2);
    QVERIFY(!doc()->ShowsLead());
    QCOMPARE(body->toPlainText(), QString());
    QVERIFY(in<QLabel>(editor, "lblBodyRefused")->isVisible());
    QVERIFY2(in<QLabel>(editor, "lblBodyRefused")->text().contains(QStringLiteral("排版后的高度")), qPrintable(in<QLabel>(editor, "lblBodyRefused")->text()));
    QVERIFY(!body->document()->isModified());
}

// A save of a changed body waits for its check with the window painting and saying so. Would
// break if the save held the window's thread on the helper (nothing painted meanwhile, no note),
// if a key typed or a second 保存 clicked meanwhile acted, if the idle logout closed the editor
// mid-check, or if the row stored were not the body checked.
void tst_wKnowledge::saveWaitsForItsCheckPainting()
{
    const QList<int> keys = addArticles(addCategory(QStringLiteral("保存检查")), {QStringLiteral("保存检查的文章")});
    TfmKnowledge *editor = firstArticleByArrows(openManage(), QStringLiteral("保存检查"));
    QVERIFY(editor);
    auto *body = in<TvxRichEdit>(editor, "mmoContent");
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(body, QStringLiteral(" low salt"));
    const QString typed = body->toPlainText();
    QCOMPARE(typed, QStringLiteral("保存检查的文章 low salt"));

    // The changed body is checked by a helper at work until it is told to answer.
    QTemporaryDir helper;
    const auto restore = qScopeGuard([] { TTextMeasure::SetWorker(BuiltLayoutHelper()); });
    TTextMeasure::SetWorker(QCoreApplication::applicationFilePath(), SlowLayoutHelperArguments(helper.path()));
    // The idle logout, ticking; the operator goes idle past its limit once the check is under way.
    const quint8 state = std::exchange(CurrentState, quint8(asStateHome));
    const auto restoreState = qScopeGuard([state] {
        CurrentState = state;
        LogoutMessage.clear();
    });
    LogoutMessage.clear();
    qint64 clock = 0;
    TLocalService idle;
    idle.SetClock([&clock] { return clock; });
    idle.SetIdleTimeout(1000);
    idle.SetTickInterval(10);
    idle.StartIdleTimer();

    TPaintWatch painted(body->viewport(), [] {});
    auto *save = in<QToolButton>(editor, "btnSave");
    int paintsWhileChecked = 0;
    bool noted = false;
    bool loggedOutMidCheck = false;
    bool handTried = false;
    QTimer during;
    during.setInterval(20);
    connect(&during, &QTimer::timeout, this, [&] {
        if (!TBusy::Active() || !QFile::exists(helper.filePath(QStringLiteral("pids"))))
            return;
        clock = 60000;
        loggedOutMidCheck = loggedOutMidCheck || !LogoutMessage.isEmpty();
        paintsWhileChecked = painted.paints;
        body->viewport()->update();
        if (!std::exchange(handTried, true)) {
            painted.paints = paintsWhileChecked = 0;
            QTest::keyClicks(body, QStringLiteral("zz"));
            QTest::mouseClick(save, Qt::LeftButton);
        }
        for (const QLabel *label : host->findChildren<QLabel *>())
            noted = noted || (label->isVisible() && label->text() == TSafeTextDocument::CheckingText());
        if (noted && paintsWhileChecked >= 3) {
            QFile release(helper.filePath(QStringLiteral("answer")));
            release.open(QIODevice::WriteOnly);
        }
    });
    during.start();
    const qsizetype said = fx->messages.texts().size();
    QTest::mouseClick(save, Qt::LeftButton);
    during.stop();
    QVERIFY(handTried);
    QVERIFY2(paintsWhileChecked >= 3, qPrintable(QString::number(paintsWhileChecked)));
    QVERIFY(noted);
    QVERIFY(!loggedOutMidCheck);
    QCOMPARE(fx->messages.texts().mid(said), QStringList{QStringLiteral("营养知识信息保存成功！")});
    QCOMPARE(body->toPlainText(), typed);
    QVERIFY(!body->document()->isModified());
    const QString stored = fx->db->scalar(QStringLiteral("SELECT cContent FROM TKnowledge WHERE cID = %1").arg(keys.first())).toString();
    QCOMPARE(TSafeTextDocument::ParsedHtml(stored) == TSafeTextDocument::ParsedHtml(body->toHtml()), true);
    QVERIFY(stored.contains(QStringLiteral("low salt")));
    // The logout waited for the check's end, not for the operator.
    QTRY_VERIFY(!LogoutMessage.isEmpty());
}

void tst_wKnowledge::refusedBodyIsKeptBySaves_data()
{
    QTest::addColumn<bool>("dropped"); // the body replaced by a dropped file, else by 打开
    QTest::newRow("replaced by 打开") << false;
    QTest::newRow("replaced by a dropped file") << true;
}

// Would break if a body the editor refused to show were written back: 保存 with the title edited,
// 打印's save or the attachment's saves storing the refusal's sentence (or anything) over the
// stored article; if the withheld body took typing; or if 打开 or a dropped file could no longer
// replace it.
void tst_wKnowledge::refusedBodyIsKeptBySaves()
{
    QFETCH(bool, dropped);
    // Stored by an earlier version: nested past the depth the editor shows.
    const QString refused = QStringLiteral("<div>").repeated(TSafeTextDocument::kMaxDepth + 1) + QStringLiteral("早餐前测血糖");
    QVERIFY(!TSafeTextDocument::Check(refused).isEmpty());
    const int key = addArticles(addCategory(QStringLiteral("饮食指导")), {QStringLiteral("低盐饮食")}).first();
    fx->db->exec(QStringLiteral("UPDATE TKnowledge SET cContent = '%1' WHERE cID = %2").arg(refused).arg(key));
    const auto stored = [&](const char *column) { return storedOf(key, column); };
    TfmKnowledgeManage *manage = openManage();
    TfmKnowledge *editor = firstArticleByArrows(manage, QStringLiteral("饮食指导"));
    QVERIFY(editor);
    QCOMPARE(editor->Knowledge()->ID(), key);
    auto *body = in<TvxRichEdit>(editor, "mmoContent");
    auto *refusal = in<QLabel>(editor, "lblBodyRefused");
    QVERIFY(refusal->isVisible());
    QVERIFY2(refusal->text().startsWith(QStringLiteral("内容超出可显示的上限，未予显示：")), qPrintable(refusal->text()));
    QCOMPARE(body->toPlainText(), QString());

    QVERIFY(withheldBodyTypedAndTitleSaved(editor));
    QCOMPARE(stored("cTitle"), QStringLiteral("低盐饮食（修订）"));
    QCOMPARE(stored("cContent"), refused);

    const qsizetype said = fx->messages.texts().size();
    QTest::mouseClick(in<QToolButton>(editor, "btnPrint"), Qt::LeftButton);
    QVERIFY(fx->messages.texts().mid(said).contains(QStringLiteral("营养知识信息保存成功！")));
    QCOMPARE(output->previews.size(), size_t(1));
    QCOMPARE(stored("cContent"), refused);

    ChooseFileInNextDialog(diskFile(QStringLiteral("食物交换份.pdf")));
    QTest::mouseClick(in<QLabel>(editor, "lblFile"), Qt::LeftButton);
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(fx->scalarInt(QStringLiteral("SELECT cFileID FROM TKnowledge WHERE cID = %1").arg(key)) > 0);
    QCOMPARE(stored("cContent"), refused);
    {
        TRealMessageBoxes boxes;
        WhenModal<QMessageBox>([](QMessageBox *box) {
            QVERIFY(activate(box));
            for (int i = 0; i < 4 && QApplication::focusWidget() != box->button(QMessageBox::Yes); ++i)
                press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), box->button(QMessageBox::Yes));
            press(Qt::Key_Return);
        });
        QString saved;
        EnterOnNextBox(nullptr, &saved);
        QTest::mouseClick(in<QToolButton>(editor, "btnFileDelete"), Qt::LeftButton);
        QVERIFY(VerifyModalsAnswered());
        QCOMPARE(saved, QStringLiteral("营养知识信息保存成功！"));
    }
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cFileID FROM TKnowledge WHERE cID = %1").arg(key)), -1);
    QCOMPARE(stored("cContent"), refused);
    QVERIFY(refusal->isVisible());

    // A file replaces the withheld body; the next save stores it.
    const QString page = disk.filePath(QStringLiteral("低盐饮食.html"));
    {
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<p>每日食盐不超过5克</p>").toUtf8());
    }
    if (dropped) {
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(page)});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(body->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(body->viewport(), &drop);
    } else {
        ChooseFileInNextDialog(page);
        QTest::mouseClick(in<QToolButton>(editor, "btnFileOpen"), Qt::LeftButton);
        QVERIFY(VerifyModalsAnswered());
    }
    QCOMPARE(body->toPlainText(), QStringLiteral("每日食盐不超过5克"));
    QVERIFY(!refusal->isVisible());
    QVERIFY(!body->isReadOnly());
    QTest::mouseClick(in<QToolButton>(editor, "btnSave"), Qt::LeftButton);
    QVERIFY(stored("cContent").contains(QStringLiteral("每日食盐不超过5克")));
    QCOMPARE(TSafeTextDocument::Check(stored("cContent")), QString());
}

KVS_TEST_MAIN_WITH_SLOW_LAYOUT_HELPER(tst_wKnowledge)
#include "tst_wKnowledge.moc"
