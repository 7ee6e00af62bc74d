#pragma once

#include "wBaseForm.h"

//! What an embedded or modal function shows while its form is not part of this installation:
//! the function's name and a notice, in place of the form. A form that hosts a function still to
//! come (a tab of a larger view) shows it in that function's place.
class TfmNotAvailable : public TBaseForm
{
    Q_OBJECT

public:
    TfmNotAvailable(const QString &function, QWidget *owner = nullptr);
    QString Function() const { return m_function; }
    static QString NoticeText(const QString &function);
    //! "返回(&B)": the notice goes and the window it covered is in front again.
    void btnCloseClick();

private:
    QString m_function;
};
