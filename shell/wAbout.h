#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>

class QLabel;
namespace Ui {
class TfmAbout;
}

//! The about box: the product title, the version of this build and a slowly scrolling text
//! that names the company the program is licensed to.
class TfmAbout : public QDialog
{
    Q_OBJECT

public:
    TfmAbout(QWidget *owner, const QString &company);
    ~TfmAbout() override;
    //! One step of the scrolling text.
    void Timer1Timer();
    QLabel *TextPanel() const { return m_panel2; }
    QTimer *Timer() { return &m_timer; }
    //! "版本:<build text>  内部版本号:<version of this build>".
    static QString VersionText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TfmAbout> ui;
    QLabel *m_panel2 = nullptr;
    QTimer m_timer;
};
