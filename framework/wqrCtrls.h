#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QToolButton>

//! One tag shown as a small text with a delete button at its right end; the tag's value is
//! the label's Tag. The tag is a Tab stop, and Delete on it is a click on its button.
class TqrCustomTagLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TqrCustomTagLabel(QWidget *parent = nullptr);

    QToolButton *Button() const { return m_button; }
    //! Extra width added to the label.
    int TagSpacing() const { return m_tagSpacing; }
    void SetTagSpacing(int spacing);
    //! The label sizes itself to its text and button.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);

Q_SIGNALS:
    void OnButtonClick(TqrCustomTagLabel *sender);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    //! Delete on the focused tag is a click on its delete button.
    void keyPressEvent(QKeyEvent *event) override;
    //! The focused tag shows a focus frame.
    void paintEvent(QPaintEvent *event) override;
    void AdjustBounds();

private:
    void placeButton();
    QToolButton *m_button;
    int m_tagSpacing = 1;
    bool m_autoSize = true;
};

//! The tag label the tag box makes: its caption is the tag's text.
class TqrTagLabel : public TqrCustomTagLabel
{
    Q_OBJECT

public:
    explicit TqrTagLabel(QWidget *parent = nullptr) : TqrCustomTagLabel(parent) {}
    QString TagCaption() const { return text(); }
    QString GetTagCaption() const { return text(); }
    void SetTagCaption(const QString &caption);
};

enum TTagBoxKind { tbHorizontal = 0, tbVertical = 1 };

//! A frameless box that lays out its tag labels in a row (or a column) after an add button.
//! The form fills it from the record's tags and handles the add and delete buttons.
class TqrCustomTagBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit TqrCustomTagBox(QWidget *parent = nullptr);
    ~TqrCustomTagBox() override;

    //! Adds a tag and answers its index; raises "TagCaption is Existed!" for a caption already
    //! shown (letter case counts).
    int AddTag(const QString &caption, int value);
    //! -1 when no tag has exactly that caption.
    int IndexOfTag(const QString &caption) const;
    //! Raises for an index outside the list.
    TqrTagLabel *GetTag(int index) const;
    int TagCount() const { return int(m_tags.size()); }
    //! Removes and frees the tag; raises for an index outside the list.
    void DeleteTag(int index);
    //! Nothing when no tag has that caption.
    void RemoveTag(const QString &caption);
    void LayoutTags();

    QToolButton *AddButton() const { return m_addButton; }
    bool ShowAddButton() const { return m_showAddButton; }
    void SetShowAddButton(bool show);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    TTagBoxKind BoxKind() const { return m_boxKind; }
    void SetBoxKind(TTagBoxKind kind);
    //! Gap after the add button and between tags; takes effect at the next layout.
    int TagSpacing() const { return m_tagSpacing; }
    void SetTagSpacing(int spacing) { m_tagSpacing = spacing; }

Q_SIGNALS:
    //! A tag's delete button was clicked; the sender is the tag label.
    void OnTagDeleteButtonClick(TqrCustomTagLabel *sender);
    void OnAddButtonClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<TqrTagLabel *> m_tags;
    QToolButton *m_addButton;
    bool m_showAddButton = true;
    bool m_autoSize = true;
    TTagBoxKind m_boxKind = tbHorizontal;
    int m_tagSpacing = 0;
    bool m_laying = false;
};

//! The tag box of the forms.
class TqrTagBox : public TqrCustomTagBox
{
    Q_OBJECT

public:
    explicit TqrTagBox(QWidget *parent = nullptr) : TqrCustomTagBox(parent) {}
};
