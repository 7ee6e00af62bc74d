#pragma once

#include "uTReportTemplate.h"

#include <QString>
#include <QVariant>
#include <QList>
#include <vector>

//! An expression that cannot be read, and where: the character (0-based) of the text it was read
//! from at which reading failed, and, once a template is read, the band and the object (-1: the
//! band's group condition). The message stays the reason alone; Where() tells the place.
class EReportExprError : public EReportError
{
public:
    EReportExprError(const QString &reason, int position, int band = -1, int object = -1)
        : EReportError(reason), m_position(position), m_band(band), m_object(object)
    {
    }
    int Position() const { return m_position; }
    int Band() const { return m_band; }
    int Object() const { return m_object; }
    //! The same error placed at a band and object of a template.
    EReportExprError At(int band, int object) const { return EReportExprError(Message(), m_position, band, object); }

private:
    int m_position;
    int m_band;
    int m_object;
};

//! What an expression needs from the report while it is laid out.
class TReportExprContext
{
public:
    virtual ~TReportExprContext() = default;
    //! The value of a resolved field in the current row of its dataset.
    virtual QVariant FieldValue(int dataSet, int column) const = 0;
    //! A report variable ("@REPORT_COMPANYNAME", "PAGE#", a condition's value ...).
    virtual QVariant Variable(const QString &name) const = 0;
    //! The running value of an aggregate.
    virtual QVariant AggregateValue(int aggregate) const = 0;
};

//! Turns names into fields while an expression is compiled.
class TReportExprResolver
{
public:
    virtual ~TReportExprResolver() = default;
    //! Resolves "dataset.field" (dataSet given) or a bare field name (dataSet empty); answers
    //! false when the name is not a field, so that it is taken as a variable.
    virtual bool ResolveField(const QString &dataSet, const QString &field, int *dataSetIndex, int *column) = 0;
    //! Registers an aggregate whose argument is node argumentNode of owner (-1: none) and
    //! answers its number.
    virtual int AddAggregate(int function, const class TReportExpr &owner, int argumentNode, int dataSetIndex) = 0;
};

//! A compiled report expression: fields, variables, numbers, 'texts', + - * /, comparisons,
//! AND/OR/NOT, and the functions IF, ROUND, FORMAT, TRIM, ABS, AGE and the aggregates SUM,
//! COUNT, AVG, MIN, MAX. FORMAT(value, format, bounds) prints a number with the format's
//! decimals, or with more where fewer would round it onto or across a number written in the
//! bounds text (a measured result beside its reference range: 0.025 beside "[0.03, 0.06)"
//! prints 0.025, not 0.03).
class TReportExpr
{
public:
    enum Function { FnNone, FnSum, FnCount, FnAvg, FnMin, FnMax, FnIf, FnRound, FnFormat, FnTrim, FnAbs, FnAge };

    TReportExpr() = default;
    //! Raises EReportExprError, with the character where reading failed, for a syntax error or
    //! an unknown name.
    static TReportExpr Parse(const QString &text, TReportExprResolver *resolver);

    QVariant Evaluate(const TReportExprContext &context) const;
    bool IsEmpty() const { return m_nodes.empty(); }
    //! Evaluates the sub-expression that is an aggregate's argument.
    QVariant EvaluateNode(int node, const TReportExprContext &context) const;
    //! The datasets the expression reads fields of (first one found), or -1.
    int FirstDataSet(int node = -1) const;
    bool UsesVariable(const QString &name) const;

    struct Node
    {
        enum Op { Literal, FieldRef, Variable, Aggregate, Neg, Not, Add, Sub, Mul, Div, Eq, Ne, Lt, Gt, Le, Ge, And, Or, Call };
        Op op = Literal;
        QVariant value;   // literal
        QString name;     // variable
        int dataSet = -1; // field
        int column = -1;  // field
        int aggregate = -1;
        int function = FnNone;
        std::vector<int> args;
    };

private:
    friend class TExprParser;
    QVariant eval(int node, const TReportExprContext &c) const;
    std::vector<Node> m_nodes;
    int m_root = -1;
};

//! One object's text: literal parts and [expressions].
class TReportText
{
public:
    TReportText() = default;
    //! Splits "体重 [cWeight] kg" into its parts; "[[" stands for a literal "[". Raises
    //! EReportExprError whose position counts from the start of the whole text.
    static TReportText Parse(const QString &text, TReportExprResolver *resolver);
    //! Compiles a whole text as one expression (field objects).
    static TReportText ParseExpression(const QString &expression, TReportExprResolver *resolver);

    QString Evaluate(const TReportExprContext &context, const QString &format, QVariant *singleValue = nullptr) const;
    bool IsConstant() const;
    bool UsesVariable(const QString &name) const;
    //! The expressions, for finding aggregates and datasets.
    const QList<TReportExpr> &Expressions() const { return m_exprs; }

private:
    QStringList m_literals;    // literal before expression i; the last is the tail
    QList<TReportExpr> m_exprs;
};

//! A value as text: numbers through "0.00"-style patterns ("#,##0.00" groups thousands, text
//! around the pattern is kept), dates and date-times through Qt date patterns; without a format
//! numbers lose floating noise and dates read "yyyy-MM-dd".
QString FormatReportValue(const QVariant &value, const QString &format);
//! The value as a number when it is one (numbers, and texts that read as numbers).
bool ReportValueToNumber(const QVariant &value, double *number);
//! The value as a date-time when it is one (date types, and ISO date texts).
bool ReportValueToDateTime(const QVariant &value, QDateTime *dateTime);
