#pragma once

#include <QList>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QFrame;
class TqrFuntionPanel;

//! One function button of a module window's left panel: flat, with a picture from the panel's
//! image list and a thin line under it.
class TqrFuntionSpeedButton : public QToolButton
{
    Q_OBJECT

public:
    TqrFuntionSpeedButton(TqrFuntionPanel *panel, const QString &caption, int imageIndex, std::function<void()> onClick);
    ~TqrFuntionSpeedButton() override;

    int ImgIndex() const { return m_imgIndex; }
    //! Takes that picture of the panel's image list when the index is not negative.
    void SetImgIndex(int value);
    QFrame *Bevel() const { return m_bevel; }
    void setVisible(bool visible) override;

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    //! The arrow keys go along the panel to the next shown function without taking it (a function
    //! may open a window of its own); Enter or Space takes the function that has the focus.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeBevel();

    TqrFuntionPanel *m_panel;
    QFrame *m_bevel;
    int m_imgIndex = -1;
};

//! The vertical stack of function buttons of a module window: buttons as wide as the panel, in
//! the order added, one above the other with a gap; buttons of a group other than 0 stay
//! pressed one at a time.
class TqrFuntionPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Group READ Group WRITE SetGroup)
    Q_PROPERTY(int ButtonHeight READ ButtonHeight WRITE SetButtonHeight)
    Q_PROPERTY(int VSpace READ VSpace WRITE SetVSpace)

public:
    explicit TqrFuntionPanel(QWidget *parent = nullptr);
    ~TqrFuntionPanel() override;

    TqrFuntionSpeedButton *AddButton(const QString &caption, int imageIndex, std::function<void()> onClick);
    //! Removes every button (a window kept across logins builds them again for the next operator).
    void ClearButtons();
    int GetButtonCount() const { return int(m_buttons.size()); }
    TqrFuntionSpeedButton *GetButton(int index) const { return m_buttons.value(index); }
    //! The pressed button of the group, null when none is.
    TqrFuntionSpeedButton *CheckedButton() const;
    //! Presses the button and releases the others; null releases every button.
    void SetCheckedButton(TqrFuntionSpeedButton *button);

    int Group() const { return m_group; }
    void SetGroup(int value);
    int ButtonHeight() const { return m_buttonHeight; }
    //! Later layouts use the height; the buttons keep the height they were made with.
    void SetButtonHeight(int value);
    int VSpace() const { return m_vSpace; }
    void SetVSpace(int value);
    const QList<QPixmap> &Images() const { return m_images; }
    void SetImages(const QList<QPixmap> &images) { m_images = images; }

    //! Visible buttons only, in list order, the i-th at top i * (ButtonHeight + VSpace).
    void Layout();
    //! Pads shorter captions with blanks on both sides to the longest caption's width, counted
    //! as the old double-byte text (a Chinese character 2, a blank 1).
    void CenterCaptions();
    //! The caption's width as counted by CenterCaptions.
    static int CaptionWidth(const QString &caption);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<TqrFuntionSpeedButton *> m_buttons;
    QList<QPixmap> m_images;
    QButtonGroup *m_buttonGroup;
    int m_group = 0;
    int m_buttonHeight = 50;
    int m_vSpace = 5;
};
