#pragma once

#include "uTReport.h"
#include "uTReportExpr.h"

#include <functional>
#include <memory>

class TReportEngine;

//! The caption of a band type as the operator reads it ("主项数据").
QString BandTypeCaption(TBandType type);

//! Where an expression error of a template is, in the operator's words: the band, the object and
//! the character (counted from 1) before the reason.
QString DescribeTemplateError(const TReportTemplate &report, const EReportExprError &error);

//! The report designer. The program installs the one with windows (as it installs the preview);
//! without one a report cannot be designed.
class TReportDesigner
{
public:
    using SaveHandler = std::function<TDesignSaveResult(TReportEngine &)>;

    virtual ~TReportDesigner() = default;
    //! Shows the designer modally on the report component's template over its datasets and
    //! variables; save runs for every save the operator asks for, and raises for a template
    //! that cannot be kept. The component holds the template as last designed afterwards.
    //! queryText is the report's SQL, from which the field list takes the letter case of the
    //! names (PostgreSQL answers them in lower case).
    virtual void Design(TReportEngine &report, const QString &caption, const SaveHandler &save, const QString &queryText) = 0;
    //! Asks where to save a template as a report form file, the name preset; empty when the
    //! operator cancels.
    virtual QString ChooseTemplateFile(const QString &caption, const QString &suggestedName) = 0;
};

TReportDesigner *ReportDesigner();
//! Installs the designer; answers the previous one.
std::unique_ptr<TReportDesigner> InstallReportDesigner(std::unique_ptr<TReportDesigner> designer);
