// Option scores read from captions, the four-decimal value cut-offs are compared against, and the
// shortest number form of the labels.
#include "uTQuestionnaire.h"

#include <QTest>

class tst_uTQuestionnaire : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionScore_data();
    void captionScore();
    void editValue_data();
    void editValue();
    void scoreText_data();
    void scoreText();
};

// Each row pins one piece of the parsing rule: only ASCII parentheses count, the last '(' in the
// caption decides, the text up to the nearest ')' after it must be a whole integer with blanks
// allowed around the pair, and anything else yields -1.
void tst_uTQuestionnaire::captionScore_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("score");
    QTest::newRow("blank after the closing parenthesis") << QStringLiteral("食量中度减少(1) ") << 1;
    QTest::newRow("blank before the opening parenthesis") << QStringLiteral("体重下降＞3kg (0)") << 0;
    QTest::newRow("two pairs: the last counts") << QStringLiteral("A(1) B(2)") << 2;
    QTest::newRow("two digits at the end") << QStringLiteral("疼痛 (12)") << 12;
    QTest::newRow("full-width parentheses do not count") << QStringLiteral("3个月内（1分）") << -1;
    QTest::newRow("full-width closing parenthesis") << QStringLiteral("x(2）") << -1;
    QTest::newRow("no parentheses") << QStringLiteral("无改变") << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("not an integer") << QStringLiteral("恶心 (a)") << -1;
    QTest::newRow("a fraction") << QStringLiteral("x(1.5)") << -1;
    // Only the last pair decides, so a bad last pair gives -1 even though the earlier A(1) would
    // parse.
    QTest::newRow("last pair not an integer: no fallback") << QStringLiteral("A(1) B(x)") << -1;
    QTest::newRow("last ( has no ) after it") << QStringLiteral("A(3) B(") << -1;
    QTest::newRow(") only before the (") << QStringLiteral("x)3(") << -1;
    // Taking the nearest ')' reads "4"; taking the last one would read "4)5" and fail.
    QTest::newRow("nearest ) after the last (") << QStringLiteral("x(4)5)") << 4;
}

void tst_uTQuestionnaire::captionScore()
{
    QFETCH(QString, caption);
    QFETCH(int, score);
    QCOMPARE(CaptionScore(caption), score);
}

void tst_uTQuestionnaire::editValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("held");
    // A value that floating-point arithmetic lands a hair off a cut-off must be held at the
    // cut-off itself, so the neighbours of both 18.5 and 20 round back onto them.
    QTest::newRow("a hair below 18.5") << 18.499999999999996 << 18.5;
    QTest::newRow("a hair above 20") << 20.000000000000004 << 20.0;
    QTest::newRow("below the fourth decimal's half") << 18.49994 << 18.4999;
    // 65 / 2.89 is 22.49134..., and its fifth decimal 3 rounds down to 22.4913.
    QTest::newRow("BMI 65 kg at 170 cm") << 65 / (1.7 * 1.7) << 22.4913;
    QTest::newRow("negative") << -1.0 << -1.0;
}

// A cut-off compared against the raw double would grade 18.499999999999996 as below 18.5.
void tst_uTQuestionnaire::editValue()
{
    QFETCH(double, value);
    QFETCH(double, held);
    QCOMPARE(EditValue(value), held);
}

void tst_uTQuestionnaire::scoreText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Scores print with no trailing zeros, and the -1 of an unanswered item prints as it is.
    QTest::newRow("whole") << 3.0 << QStringLiteral("3");
    QTest::newRow("half") << 14.5 << QStringLiteral("14.5");
    QTest::newRow("unanswered") << -1.0 << QStringLiteral("-1");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
}

void tst_uTQuestionnaire::scoreText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(ScoreText(value), text);
}

QTEST_GUILESS_MAIN(tst_uTQuestionnaire)
#include "tst_uTQuestionnaire.moc"
