// The designer dialog on its own controls: objects dragged and resized on the canvas land on the
// grid (and in the band they are dropped over), a double-clicked field goes where the operator
// edits, a mistyped field is shown at its character, the preview and the XML tab follow the
// design, the page setup lays labels out on sheets, every edit can be undone and redone, and
// closing a changed design asks first.
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "wReportDesigner.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

namespace {

TReportTemplate sample()
{
    TReportTemplate t;
    t.name = QStringLiteral("病员名单");
    TReportObject name = TextObject(10, 2, 40, 6, QStringLiteral("[cName]"));
    name.name = QStringLiteral("Memo1");
    t.bands << Band(TBandType::Title, 12, {TextObject(0, 0, 100, 10, QStringLiteral("病员名单"))})
            << Band(TBandType::MasterData, 10, {name});
    return t;
}

void mouse(QWidget *w, QEvent::Type type, const QPointF &pos, Qt::MouseButtons held)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

//! Presses at from, moves to to in a few steps and releases there, as a hand does.
void drag(QWidget *w, const QPointF &from, const QPointF &to)
{
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        mouse(w, QEvent::MouseMove, from + (to - from) * i / 4.0, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

} // namespace

class tst_wReportDesigner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void canvasDragsSnapToTheGrid_data();
    void canvasDragsSnapToTheGrid();
    void droppedOverAnotherBandMovesIntoIt();
    void fieldGoesWhereTheOperatorEdits_data();
    void fieldGoesWhereTheOperatorEdits();
    void mistypedFieldIsShownAtItsCharacter();
    void previewAndXmlFollowTheDesign();
    void closingAChangedDesignAsks_data();
    void closingAChangedDesignAsks();
    void pageSetupLaysLabelsOnSheets();
    void undoingEveryEditGivesBackTheSameBytes();
    void aDragIsOneStep_data();
    void aDragIsOneStep();
    void anObjectPastItsBandGrowsIt_data();
    void anObjectPastItsBandGrowsIt();
    void theCheckNamesAFieldNoOpenDatasetHas_data();
    void theCheckNamesAFieldNoOpenDatasetHas();

private:
    std::unique_ptr<TfmReportDesigner> open();

    TMemorySource rows{{QStringLiteral("cName"), QStringLiteral("cGender")},
                       {{QStringLiteral("张三"), QStringLiteral("男")}, {QStringLiteral("李四"), QStringLiteral("女")}}};
    std::unique_ptr<TReportEngine> engine;
    QList<TReportTemplate> saved;
    TDesignSaveResult saveAnswer = TDesignSaveResult::Database;
};

void tst_wReportDesigner::init()
{
    engine = std::make_unique<TReportEngine>();
    engine->SetTemplate(sample());
    engine->SetDataSource(ReportNames::Master, &rows);
    engine->SetCompanyName(QStringLiteral("市第一人民医院"));
    saved.clear();
    saveAnswer = TDesignSaveResult::Database;
}

std::unique_ptr<TfmReportDesigner> tst_wReportDesigner::open()
{
    auto form = std::make_unique<TfmReportDesigner>(*engine, QStringLiteral("报表设计 - 病员名单"), [this](TReportEngine &e) {
        saved << e.Template();
        return saveAnswer;
    });
    form->show();
    return form;
}

void tst_wReportDesigner::canvasDragsSnapToTheGrid_data()
{
    QTest::addColumn<bool>("snap");
    QTest::addColumn<bool>("handle"); // the bottom-right handle, else the middle
    QTest::addColumn<QPointF>("byMm");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("move, snapped") << true << false << QPointF(10.3, 1.2) << QRectF(20, 3, 40, 6);
    QTest::newRow("move, free") << false << false << QPointF(10.3, 1.2) << QRectF(20.3, 3.2, 40, 6);
    QTest::newRow("resize, snapped") << true << true << QPointF(5.4, 1.6) << QRectF(10, 2, 45, 8);
    QTest::newRow("move left of the margin stops at it") << true << false << QPointF(-30, 0) << QRectF(0, 2, 40, 6);
}

// Would break if a drag did not move or resize the object, ignored the grid (or snapped with it
// switched off), or put an object left of the printable area.
void tst_wReportDesigner::canvasDragsSnapToTheGrid()
{
    QFETCH(bool, snap);
    QFETCH(bool, handle);
    QFETCH(QPointF, byMm);
    QFETCH(QRectF, expected);
    auto form = open();
    TReportDesignCanvas *canvas = form->Canvas();
    canvas->SetSnap(snap);
    form->Select({1, 0});
    const QRectF r = canvas->ObjectRect(1, 0);
    const QPointF from = handle ? r.bottomRight() : r.center();
    drag(canvas, from, from + byMm * canvas->PixelsPerMm());
    QCOMPARE(form->Selection(), (TDesignSelection{1, 0}));
    const QRectF got = form->Template().bands[1].objects[0].rect;
    QVERIFY2(std::abs(got.x() - expected.x()) < 0.01 && std::abs(got.y() - expected.y()) < 0.01
                 && std::abs(got.width() - expected.width()) < 0.01 && std::abs(got.height() - expected.height()) < 0.01,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    QVERIFY(form->IsModified());
}

// Would break if an object dropped over another band stayed in its own, or landed away from
// where it was dropped.
void tst_wReportDesigner::droppedOverAnotherBandMovesIntoIt()
{
    auto form = open();
    TReportDesignCanvas *canvas = form->Canvas();
    const QRectF r = canvas->ObjectRect(1, 0);
    const QPointF target(r.center().x(), canvas->BandTop(0) + 3 * canvas->PixelsPerMm() + r.height() / 2);
    drag(canvas, r.center(), target);
    QCOMPARE(form->Template().bands[1].objects.size(), 0);
    QCOMPARE(form->Template().bands[0].objects.size(), 2);
    QCOMPARE(form->Template().bands[0].objects[1].text, QStringLiteral("[cName]"));
    QCOMPARE(form->Template().bands[0].objects[1].rect.y(), 3.0);
    QCOMPARE(form->Selection(), (TDesignSelection{0, 1}));
}

void tst_wReportDesigner::fieldGoesWhereTheOperatorEdits_data()
{
    QTest::addColumn<int>("object"); // -1: the band is selected
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("objects");
    QTest::newRow("into the text at the caret") << 0 << 0 << "[cGender][cName]" << 1;
    QTest::newRow("a band: a new object") << -1 << 0 << "[cGender]" << 2;
}

// Would break if a double click on a field did nothing, overwrote the text, or put the field
// into another object than the one being edited.
void tst_wReportDesigner::fieldGoesWhereTheOperatorEdits()
{
    QFETCH(int, object);
    QFETCH(int, caret);
    QFETCH(QString, expected);
    QFETCH(int, objects);
    auto form = open();
    form->Select({1, object});
    auto *text = form->findChild<QPlainTextEdit *>(QStringLiteral("edtText"));
    QTextCursor c = text->textCursor();
    c.setPosition(caret);
    text->setTextCursor(c);
    auto *fields = form->findChild<QTreeWidget *>(QStringLiteral("lvFields"));
    const QList<QTreeWidgetItem *> found = fields->findItems(QStringLiteral("cGender"), Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    Q_EMIT fields->itemDoubleClicked(found.first(), 0);
    const auto &band = form->Template().bands[1];
    QCOMPARE(band.objects.size(), objects);
    QCOMPARE(band.objects.last().text, expected);
}

// Would break if the check passed a mistyped field, or left the operator to find the object and
// the character alone.
void tst_wReportDesigner::mistypedFieldIsShownAtItsCharacter()
{
    auto form = open();
    form->Select({1, 0});
    auto *text = form->findChild<QPlainTextEdit *>(QStringLiteral("edtText"));
    text->setPlainText(QStringLiteral("姓名 [cNmae]"));
    form->Select({});
    const QString problem = form->CheckExpressions();
    QVERIFY2(problem.contains(QStringLiteral("对象“Memo1”第 5 个字符处")) && problem.contains(QStringLiteral("cNmae")), qPrintable(problem));
    QCOMPARE(form->Selection(), (TDesignSelection{1, 0}));
    QCOMPARE(text->textCursor().position(), 4);

    // The save is refused before anyone is asked where to keep it.
    TMessageRecorder messages;
    QCOMPARE(form->Save(), TDesignSaveResult::Cancelled);
    QVERIFY(saved.isEmpty());
    QCOMPARE(messages.sink().entries.size(), 1);
    QCOMPARE(messages.sink().entries.first().kind, TMessageSink::Kind::Warning);
}

// Would break if the preview showed another template than the one on the canvas, or the XML
// tab could not carry a change back (landscape paper here).
void tst_wReportDesigner::previewAndXmlFollowTheDesign()
{
    auto form = open();
    form->Select({0, 0});
    form->findChild<QPlainTextEdit *>(QStringLiteral("edtText"))->setPlainText(QStringLiteral("[@REPORT_COMPANYNAME] 病员名单"));
    QVERIFY(form->RefreshPreview().isEmpty());
    QCOMPARE(form->PreviewPageCount(), 1);

    auto *tabs = form->findChild<QTabWidget *>(QStringLiteral("tabMain"));
    tabs->setCurrentIndex(2);
    auto *xml = form->findChild<QPlainTextEdit *>(QStringLiteral("edtXml"));
    QVERIFY(xml->toPlainText().contains(QStringLiteral("[@REPORT_COMPANYNAME] 病员名单")));
    xml->setPlainText(xml->toPlainText().replace(QStringLiteral("width=\"210\" height=\"297\""), QStringLiteral("width=\"297\" height=\"210\"")));
    QVERIFY(form->ApplyXml());
    QCOMPARE(form->Template().page.width, 297.0);
    QCOMPARE(form->Template().bands[0].objects[0].text, QStringLiteral("[@REPORT_COMPANYNAME] 病员名单"));

    TMessageRecorder messages;
    xml->setPlainText(QStringLiteral("<NotATemplate/>"));
    QVERIFY(!form->ApplyXml());
    QCOMPARE(form->Template().page.width, 297.0);
}

void tst_wReportDesigner::closingAChangedDesignAsks_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("saveAnswer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("saves");
    QTest::newRow("cancel stays") << QList<int>{TMessageSink::Cancel} << int(TDesignSaveResult::Database) << false << 0;
    QTest::newRow("no closes unsaved") << QList<int>{TMessageSink::No} << int(TDesignSaveResult::Database) << true << 0;
    QTest::newRow("yes saves and closes") << QList<int>{TMessageSink::Yes} << int(TDesignSaveResult::Database) << true << 1;
    QTest::newRow("yes, save cancelled, stays") << QList<int>{TMessageSink::Yes} << int(TDesignSaveResult::Cancelled) << false << 1;
}

// Would break if a changed design could be closed away without a question, or a cancelled save
// closed it anyway.
void tst_wReportDesigner::closingAChangedDesignAsks()
{
    QFETCH(QList<int>, answers);
    QFETCH(int, saveAnswer);
    QFETCH(bool, closed);
    QFETCH(int, saves);
    this->saveAnswer = TDesignSaveResult(saveAnswer);
    auto form = open();
    form->Select({1, -1});
    form->AddObject(TObjectKind::Line);
    TMessageRecorder messages;
    messages.sink().answers = answers;
    form->close();
    QCOMPARE(form->isVisible(), !closed);
    QCOMPARE(saved.size(), saves);
    QCOMPARE(messages.sink().entries.first().text, QStringLiteral("报表模板已修改，要保存吗？"));
}

// Would break if the page setup could not switch labels on, the preview did not lay the records
// out as labels, or a label stock that does not fit the sheet got into the template.
void tst_wReportDesigner::pageSetupLaysLabelsOnSheets()
{
    auto form = open();
    form->Select({});
    form->findChild<QCheckBox *>(QStringLiteral("chkLabels"))->setChecked(true);
    form->findChild<QDoubleSpinBox *>(QStringLiteral("edtLabelWidth"))->setValue(90);
    form->findChild<QDoubleSpinBox *>(QStringLiteral("edtLabelHeight"))->setValue(30);
    form->findChild<QSpinBox *>(QStringLiteral("edtLabelRows"))->setValue(1);
    const TReportLabelSetup wanted{90, 30, 0, 1, 0, 0, false};
    QVERIFY(form->Template().page.labels == wanted);
    // Title and two records: three labels, two on a sheet of one row.
    QVERIFY(form->RefreshPreview().isEmpty());
    QCOMPARE(form->PreviewPageCount(), 2);

    form->findChild<QSpinBox *>(QStringLiteral("edtLabelColumns"))->setValue(3);
    QVERIFY(form->Template().page.labels == wanted);
    QVERIFY2(form->findChild<QLabel *>(QStringLiteral("lblStatus"))->text().contains(QStringLiteral("横向 3 个 90 毫米的标签")),
             qPrintable(form->findChild<QLabel *>(QStringLiteral("lblStatus"))->text()));
    QCOMPARE(form->findChild<QSpinBox *>(QStringLiteral("edtLabelColumns"))->value(), 0);
}

// Would break if any kind of edit escaped the undo list, undo left a trace in the stored bytes,
// redo did not give back the edit, the XML tab showed a template the undo had left, or the
// status line or the close question took a design undone back to where it was for a changed one.
void tst_wReportDesigner::undoingEveryEditGivesBackTheSameBytes()
{
    auto form = open();
    const QByteArray original = form->Template().ToXml();
    QUndoStack *undo = form->UndoStack();

    form->AddBand(TBandType::Summary);
    form->AddObject(TObjectKind::Text);
    auto *text = form->findChild<QPlainTextEdit *>(QStringLiteral("edtText"));
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("total"));
    const int afterTyping = undo->count();
    form->Select({1, 0});
    drag(form->Canvas(), form->Canvas()->ObjectRect(1, 0).center(), form->Canvas()->ObjectRect(1, 0).center() + QPointF(30, 12));
    form->Select({0, -1});
    form->MoveSelected(1);
    form->Select({});
    form->findChild<QCheckBox *>(QStringLiteral("chkLabels"))->setChecked(true);
    form->Select({0, 0});
    form->DeleteSelected();
    const QByteArray edited = form->Template().ToXml();
    QCOMPARE(afterTyping, 3); // the band, the object, and the five keystrokes as one
    QCOMPARE(undo->count(), 7);

    auto *tabs = form->findChild<QTabWidget *>(QStringLiteral("tabMain"));
    tabs->setCurrentIndex(2);
    while (undo->canUndo())
        undo->undo();
    QCOMPARE(form->Template().ToXml(), original);
    QCOMPARE(form->findChild<QPlainTextEdit *>(QStringLiteral("edtXml"))->toPlainText().toUtf8(), original);
    QVERIFY(!form->IsModified());
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("lblStatus"))->text(), QString());
    while (undo->canRedo())
        undo->redo();
    QCOMPARE(form->Template().ToXml(), edited);

    while (undo->canUndo())
        undo->undo();
    TMessageRecorder messages;
    form->close();
    QVERIFY(!form->isVisible());
    QVERIFY(messages.sink().entries.isEmpty());
}

void tst_wReportDesigner::aDragIsOneStep_data()
{
    QTest::addColumn<QKeySequence>("redoKey");
    QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y);
    QTest::newRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
}

// Would break if each mouse move of a drag became a step of its own (undo would stop halfway),
// or the keys did not reach the undo list.
void tst_wReportDesigner::aDragIsOneStep()
{
    QFETCH(QKeySequence, redoKey);
    auto form = open();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    TReportDesignCanvas *canvas = form->Canvas();
    const QRectF before = form->Template().bands[1].objects[0].rect;
    drag(canvas, canvas->ObjectRect(1, 0).center(), canvas->ObjectRect(1, 0).center() + QPointF(40, 20));
    const QRectF moved = form->Template().bands[1].objects[0].rect;
    QVERIFY(moved != before);
    QCOMPARE(form->UndoStack()->count(), 1);

    canvas->setFocus();
    QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(form->Template().bands[1].objects[0].rect, before);
    QVERIFY(!form->IsModified());
    QTest::keySequence(form.get(), redoKey);
    QCOMPARE(form->Template().bands[1].objects[0].rect, moved);
    QVERIFY(form->IsModified());
}

void tst_wReportDesigner::anObjectPastItsBandGrowsIt_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<bool>("handle"); // the bottom-right handle, else the middle; -1 mm: keyboard
    QTest::addColumn<double>("downMm");
    QTest::addColumn<double>("height");
    QTest::newRow("moved below the last band") << 1 << false << 6.0 << 14.0;
    QTest::newRow("resized past the title's bottom") << 0 << true << 5.0 << 15.0;
    QTest::newRow("resized within the band") << 1 << true << 1.0 << 10.0;
    QTest::newRow("moved down by the arrow key") << 1 << false << -1.0 << 11.0;
}

// Would break if a moved or resized object hung below its band and printed over the next one.
void tst_wReportDesigner::anObjectPastItsBandGrowsIt()
{
    QFETCH(int, band);
    QFETCH(bool, handle);
    QFETCH(double, downMm);
    QFETCH(double, height);
    auto form = open();
    TReportDesignCanvas *canvas = form->Canvas();
    form->Select({band, 0});
    if (downMm < 0) {
        canvas->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(canvas, Qt::Key_Down);
    } else {
        const QRectF r = canvas->ObjectRect(band, 0);
        const QPointF from = handle ? r.bottomRight() : r.center();
        drag(canvas, from, from + QPointF(0, downMm * canvas->PixelsPerMm()));
    }
    QCOMPARE(form->Selection(), (TDesignSelection{band, 0}));
    const TReportBand &b = form->Template().bands[band];
    QVERIFY(b.objects[0].rect.bottom() <= b.height + 1e-9);
    QCOMPARE(b.height, height);
    // The band that follows starts below the grown one on the canvas.
    if (band + 1 < form->Template().bands.size())
        QVERIFY(canvas->BandTop(band + 1) >= canvas->ObjectRect(band, 0).bottom());
}

void tst_wReportDesigner::theCheckNamesAFieldNoOpenDatasetHas_data()
{
    QTest::addColumn<bool>("masterOpen");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field"); // empty: the check passes
    QTest::newRow("a field of the detail, which is not open") << true << "[frDBDataSetDetail.cAmount]" << "cAmount";
    QTest::newRow("a name nothing answers, no dataset open") << false << "姓名 [cName]" << "cName";
    QTest::newRow("a field of the master") << true << "[cName] [frDBDataSetMaster.cGender]" << "";
    QTest::newRow("a variable, no dataset open") << false << "[@REPORT_COMPANYNAME] 第[PAGE#]页" << "";
}

// Would break if a template passed the check with a field that the datasets the designer opened
// do not have (it then broke every print), or the check did not say where.
void tst_wReportDesigner::theCheckNamesAFieldNoOpenDatasetHas()
{
    QFETCH(bool, masterOpen);
    QFETCH(QString, text);
    QFETCH(QString, field);
    if (!masterOpen)
        engine->SetDataSource(ReportNames::Master, nullptr);
    auto form = open();
    form->Select({1, 0});
    form->findChild<QPlainTextEdit *>(QStringLiteral("edtText"))->setPlainText(text);
    form->Select({});
    const QString problem = form->CheckExpressions();
    if (field.isEmpty()) {
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        return;
    }
    QVERIFY2(problem.contains(QStringLiteral("主项数据")) && problem.contains(QStringLiteral("对象“Memo1”")) && problem.contains(field),
             qPrintable(problem));
    TMessageRecorder messages;
    QCOMPARE(form->Save(), TDesignSaveResult::Cancelled);
    QVERIFY(saved.isEmpty());
}

QTEST_MAIN(tst_wReportDesigner)
#include "tst_wReportDesigner.moc"
