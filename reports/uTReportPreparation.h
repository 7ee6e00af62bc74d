#pragma once

#include "uTReportPages.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <exception>
#include <memory>

class TReportEngine;

//! A report laid out for its preview while the rich texts it holds are checked. A text with a
//! verdict kept is laid out whole at once; any other is checked beside the window, and the report
//! holds in its place the sentence that says it is being checked, then the start of the text once
//! the check has laid that start out, then the whole once accepted, or its refusal. Each of these
//! lays the report out again. Nothing of a text is laid out here that the check has not laid out
//! first. The checks end with the documents they set, which the preparation owns (and a copy of
//! its report, as long as it is kept).
class TReportPreparation : public QObject
{
    Q_OBJECT

public:
    //! The engine, with its template and datasets, must outlive the preparation.
    explicit TReportPreparation(const TReportEngine &engine, QObject *parent = nullptr);
    ~TReportPreparation() override;

    //! Lays the report out the first time; raises as TReportEngine::PrepareReport does.
    void Start();
    //! The report as laid out last.
    const TPreparedReport &Report() const { return m_report; }
    //! The title every layout of the report is given (the template's name when empty).
    void SetTitle(const QString &title) { m_title = title; }
    //! Whether every text has its verdict: the report holds each whole, or its refusal.
    bool Whole() const;
    //! Why laying the report out again failed; the report is empty then. Null when it did not.
    std::exception_ptr Error() const { return m_error; }

Q_SIGNALS:
    //! The report was laid out again: Report() holds more of a text, or its verdict.
    void Changed();

private:
    struct TText;
    std::shared_ptr<const TLaidRichText> make(const QString &html, const TReportFont &font, double widthMm);
    void layOut(bool raise = false);
    void layOutLater();

    const TReportEngine &m_engine;
    TPreparedReport m_report;
    QString m_title;
    std::exception_ptr m_error;
    QHash<QString, std::shared_ptr<TText>> m_texts;
    //! Answers and starts shown, and how many of them the report was laid out with.
    int m_news = 0;
    int m_laidNews = 0;
    bool m_laying = false;
    bool m_queued = false;
};
