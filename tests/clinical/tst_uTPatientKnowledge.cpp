// Articles handed out to patients, on both engines: the joined list per patient, the article's
// current text, the attachment frozen at hand-out time and brought up to date, the print query.
#include "FormFixture.h"
#include "uTKnowledge.h"
#include "uTPatientKnowledge.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class tst_uTPatientKnowledge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void handOutsPerPatient();
    void fileUpToDate_data();
    void fileUpToDate();
    void printQuery();

private:
    int patient(const QString &code, const QString &name);
    QString diskFile(const QString &name);

    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TPatientKnowledgeManager> manager;
    std::unique_ptr<TKnowledge> article;
    QTemporaryDir disk;
};

void tst_uTPatientKnowledge::init()
{
    fx = std::make_unique<TFormFixture>();
    manager = fx->db->engine()->NewObject<TPatientKnowledgeManager>();
    article = fx->db->engine()->NewObject<TKnowledge>();
    article->SetTitle(QStringLiteral("糖尿病饮食原则"));
    article->SetContent(QStringLiteral("<p>定时定量</p>"));
    article->SetCreatorID(fx->op->key);
    article->SetOperatorID(fx->op->key);
    article->Save();
}

void tst_uTPatientKnowledge::cleanup()
{
    article.reset();
    manager.reset();
    fx.reset();
}

int tst_uTPatientKnowledge::patient(const QString &code, const QString &name)
{
    fx->db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cGender, cCaseNo) VALUES ('%1', '%2', '男', 'Z%1')")
                     .arg(code, name));
    return fx->scalarInt(QStringLiteral("SELECT cID FROM TPatientInfo WHERE cPatientCode = '%1'").arg(code));
}

QString tst_uTPatientKnowledge::diskFile(const QString &name)
{
    const QString path = disk.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(name.toUtf8());
    return path;
}

// Breaks when the list mixes patients, when a joined column shadows the hand-out's own key or
// stamps, when a hand-out shows the text as handed out instead of the article's current text,
// or when the end of the list reads as a hand-out.
void tst_uTPatientKnowledge::handOutsPerPatient()
{
    const int zhang = patient(QStringLiteral("0000000001"), QStringLiteral("张三"));
    const int li = patient(QStringLiteral("0000000002"), QStringLiteral("李四"));
    auto first = manager->HandOut(zhang, *article, fx->op->key);
    manager->HandOut(li, *article, fx->op->key);
    auto second = manager->HandOut(zhang, *article, fx->op->key);
    QVERIFY(first->ID() > 0 && second->ID() > first->ID());
    QCOMPARE(first->PatientName(), QStringLiteral("张三"));
    QCOMPARE(first->Creator(), QStringLiteral("王营养师"));

    article->SetContent(QStringLiteral("<p>定时定量，<b>少食多餐</b></p>"));
    article->Save();

    TPatientKnowledges *list = manager->PatientKnowledges();
    QCOMPARE(list->OpenForPatient(zhang), 0);
    QCOMPARE(list->DataSet()->RecordCount(), 2);
    auto read = manager->NewPatientKnowledge();
    QList<int> keys;
    for (list->DataSet()->First(); !list->DataSet()->Eof(); list->DataSet()->Next()) {
        read->LoadFromList(list->DataSet());
        keys << read->ID();
        QCOMPARE(read->cPatientID(), zhang);
        QCOMPARE(read->cKnowledgeID(), article->ID());
        QCOMPARE(read->Title(), QStringLiteral("糖尿病饮食原则"));
        QCOMPARE(read->Content(), QStringLiteral("<p>定时定量，<b>少食多餐</b></p>"));
        QCOMPARE(read->cCreatorID(), fx->op->key);
    }
    QCOMPARE(keys, (QList<int>{first->ID(), second->ID()}));
    read->LoadFromList(list->DataSet());
    QCOMPARE(read->ID(), -1);

    read->SetID(second->ID() + 100);
    read->Load();
    QCOMPARE(read->ID(), -1);
}

void tst_uTPatientKnowledge::fileUpToDate_data()
{
    QTest::addColumn<bool>("replaced"); // otherwise removed
    QTest::newRow("attachment replaced") << true;
    QTest::newRow("attachment removed") << false;
}

// Breaks when a changed attachment of the article is not offered, when bringing it up to date
// does not switch the key, stamp the editor or persist, or when a current one is still offered.
void tst_uTPatientKnowledge::fileUpToDate()
{
    QFETCH(bool, replaced);
    fx->db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow) VALUES ('0002', '李主任')"));
    const int editor = fx->scalarInt(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cCode = '0002'"));
    article->AttachFile(diskFile(QStringLiteral("v1.pdf")));
    const int handedFile = article->cFileID();
    auto handOut = manager->HandOut(patient(QStringLiteral("0000000001"), QStringLiteral("张三")), *article, fx->op->key);
    QCOMPARE(handOut->cFileID(), handedFile);
    QVERIFY(!handOut->FileOutdated());
    fx->db->exec(QStringLiteral("UPDATE TPatientKnowledge SET cOperatorDatetime = '2016-03-15 08:30:00'"));

    if (replaced)
        article->AttachFile(diskFile(QStringLiteral("v2.pdf")));
    else
        article->RemoveFile();
    handOut->Load();
    QVERIFY(handOut->FileOutdated());
    QCOMPARE(handOut->GetFile()->cFileName(), QStringLiteral("v1.pdf"));

    handOut->BringFileUpToDate(editor);
    QVERIFY(!handOut->FileOutdated());
    QCOMPARE(handOut->cFileID(), replaced ? article->cFileID() : -1);
    QCOMPARE(handOut->HasFile(), replaced);
    QCOMPARE(handOut->GetFile()->cFileName(), replaced ? QStringLiteral("v2.pdf") : QString());
    QCOMPARE(handOut->Operator(), QStringLiteral("李主任"));
    QVERIFY(handOut->cOperatorDatetime() > QDateTime(QDate(2016, 3, 15), QTime(8, 30)));
    QCOMPARE(handOut->cCreatorID(), fx->op->key);
}

// Breaks when the print query misses a column the template reads, or names one twice so that the
// report would read the patient's key or stamps in place of the hand-out's.
void tst_uTPatientKnowledge::printQuery()
{
    auto handOut = manager->HandOut(patient(QStringLiteral("0000000001"), QStringLiteral("张三")), *article, fx->op->key);
    TClientDataSet print(fx->db->connection());
    print.SetCommandText(handOut->LoadSQL());
    print.Open();
    QCOMPARE(print.RecordCount(), 1);
    QSet<QString> names;
    for (const QString &name : print.FieldNames()) {
        QVERIFY2(!names.contains(name.toLower()), qPrintable(name));
        names.insert(name.toLower());
    }
    const QList<std::pair<const char *, QVariant>> expected = {
        {"cID", handOut->ID()}, {"cName", QStringLiteral("张三")}, {"cGender", QStringLiteral("男")},
        {"cCaseNo", QStringLiteral("Z0000000001")}, {"cTitle", QStringLiteral("糖尿病饮食原则")},
        {"cContent", QStringLiteral("<p>定时定量</p>")}, {"cCreator", QStringLiteral("王营养师")}};
    for (const auto &[field, value] : expected)
        QCOMPARE(print.FieldByName(QLatin1String(field)).Value().toString(), value.toString());
    QCOMPARE(print.FieldByName(QStringLiteral("cCreatDatetime")).AsDateTime(), handOut->cCreatDatetime());
}

QTEST_GUILESS_MAIN(tst_uTPatientKnowledge)
#include "tst_uTPatientKnowledge.moc"
