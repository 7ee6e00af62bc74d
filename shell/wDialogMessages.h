#pragma once

#include "uTMessages.h"

//! Shows the program's messages and questions in message boxes captioned with the given title.
class TDialogMessageSink : public TMessageSink
{
public:
    void Show(Kind kind, const QString &caption, const QString &text) override;
    //! The details go under the box's "显示详细信息" button.
    void ShowDetailed(Kind kind, const QString &caption, const QString &text, const QString &details) override;
    //! The default answer's button has the focus, so that Enter gives it.
    int Ask(const QString &caption, const QString &text, bool withCancel, Answer byDefault = Yes) override;
};
