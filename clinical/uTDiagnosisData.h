#pragma once

#include "uTErrors.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

//! Raised when a stored questionnaire document cannot be read back.
class EDiagnosisDataError : public EAppError
{
public:
    using EAppError::EAppError;
};

//! One entry of a THashTable chain.
struct THashItem
{
    std::unique_ptr<THashItem> Next;
    QString Key; // upper-cased
    QVariant Value;
};

//! A map from text keys to values that ignores the letter case of the keys: chained buckets whose
//! count is fixed when the table is made. Keys are stored upper-cased.
class THashTable
{
public:
    explicit THashTable(int bucketCount);
    virtual ~THashTable();
    THashTable(const THashTable &) = delete;
    THashTable &operator=(const THashTable &) = delete;

    //! Removes every item; the bucket count stays.
    void Clear();
    bool ContainsKey(const QString &key) const;
    //! The value of the key, or the integer -1 when the key is absent.
    QVariant GetValue(const QString &key) const;
    //! Replaces the value of a present key; false (and nothing added) when the key is absent.
    bool SetValue(const QString &key, const QVariant &value);
    //! Adds the key at the head of its chain without looking for an existing entry: callers test
    //! ContainsKey first.
    void Add(const QString &key, const QVariant &value);
    int BucketCount() const { return int(Buckets.size()); }

    //! Rotate-left-by-two and exclusive-or over the bytes of the (upper-cased) key.
    virtual std::uint32_t HashOf(const QString &key) const;

private:
    //! The link that points at the item holding the upper-cased key, or the empty link at the end
    //! of its chain.
    std::unique_ptr<THashItem> *FindLink(const QString &upperKey) const;

    mutable std::vector<std::unique_ptr<THashItem>> Buckets;
};

//! The answers of one questionnaire run, its total score and its conclusion, with the JSON document
//! the assessment sheet keeps for it. The base record has no document of its own.
class TDiagnosisData
{
public:
    TDiagnosisData();
    virtual ~TDiagnosisData();
    TDiagnosisData(const TDiagnosisData &) = delete;
    TDiagnosisData &operator=(const TDiagnosisData &) = delete;

    //! Reads the record's document; raises EDiagnosisDataError for text that is not a JSON object
    //! or lacks a required member (the fields read before that keep their new values). Answers set
    //! earlier stay unless the document sets the same key.
    virtual void LoadFromJSON(const QString &text);
    //! Writes the record's document into text; the base record leaves text as it is.
    virtual void SaveToJSON(QString &text) const;

    //! The stored answer, or -1 when the key has none (an answer set to -1 reads as unanswered).
    double GetAnswer(const QString &key) const;
    void SetAnswer(const QString &key, double value);
    //! True when the key holds an answer other than -1.
    bool IsAnswered(const QString &key) const { return GetAnswer(key) != -1; }

    THashTable Answers{256};
    QString Text;     //!< the conclusion, empty until computed
    double Value = 0; //!< the total score, 0 until computed
};

//! Nutritional risk screening 2002. Its answers are not part of its document.
class TNRS2002 : public TDiagnosisData
{
public:
    void LoadFromJSON(const QString &text) override;
    void SaveToJSON(QString &text) const override;

    int Age = 0;       //!< years
    double BMI = 0;    //!< kg/m2
    double Height = 0; //!< cm
    int Weight = 0;    //!< kg
};

//! Mini nutritional assessment, short form. Its answers are not part of its document.
class TMNA_SF : public TDiagnosisData
{
public:
    void LoadFromJSON(const QString &text) override;
    void SaveToJSON(QString &text) const override;

    double BMI = 0; //!< kg/m2; -1 (or any value not above 0) when no BMI is available
};

//! Malnutrition universal screening; the document carries the answers its total is made of.
class TMUST : public TDiagnosisData
{
public:
    void LoadFromJSON(const QString &text) override;
    void SaveToJSON(QString &text) const override;
    //! The answers the document carries under "diagnosis", in their order.
    static const QStringList &DiagnosisKeys();

    double BMI = 0;
    int Weight = 0; //!< kg
};

//! Patient-generated subjective global assessment; the document carries its item scores and the
//! previous weights.
class TPG_SGA : public TDiagnosisData
{
public:
    void LoadFromJSON(const QString &text) override;
    void SaveToJSON(QString &text) const override;
    //! The answers the document carries under "diagnosis", in their order.
    static const QStringList &DiagnosisKeys();

    int Age = 0;
    double BMI = 0;
    double Height = 0; //!< cm
    int Weight = 0;    //!< kg
    QString Advice;    //!< the recommended intervention
};
