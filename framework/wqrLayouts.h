#pragma once

#include <QColor>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QFrame;
class TqrLayoutBoard;
class TqrLayoutGroup;

//! One line of a layout board.
class TqrLayoutItem
{
public:
    explicit TqrLayoutItem(TqrLayoutGroup *group) : m_group(group) {}
    virtual ~TqrLayoutItem() = default;

    virtual int GetHeight() const = 0;
    virtual void UpdateVisible() {}
    virtual void CreateControls(QWidget *parent) = 0;
    virtual void PlaceAt(const QPoint &point) = 0;

    TqrLayoutGroup *Group() const { return m_group; }
    bool Visible() const { return m_visible; }
    bool Changed() const { return m_changed; }

protected:
    TqrLayoutGroup *m_group;
    bool m_visible = false;
    bool m_changed = false;
};

//! A caption and its value; the line is hidden while the value is empty.
class TqrLayoutItemText : public TqrLayoutItem
{
public:
    TqrLayoutItemText(TqrLayoutGroup *group, const QString &caption) : TqrLayoutItem(group), m_captionText(caption) {}
    ~TqrLayoutItemText() override;

    int GetHeight() const override;
    void UpdateVisible() override;
    void CreateControls(QWidget *parent) override;
    void PlaceAt(const QPoint &point) override;
    virtual void GetValueText(QString &text) { text.clear(); }

    QLabel *CaptionLabel() const { return m_caption; }
    QLabel *ValueLabel() const { return m_value; }

private:
    QString m_captionText;
    QPointer<QLabel> m_caption;
    QPointer<QLabel> m_value;
};

//! A line showing a property of an object (a Q_PROPERTY or a dynamic property), formatted by a
//! code: 5 a number (empty when 0), 7 a date, 2049 a date and time, anything else the value as text.
class TqrLayoutItemText_ObjectProperty : public TqrLayoutItemText
{
public:
    TqrLayoutItemText_ObjectProperty(TqrLayoutGroup *group, const QString &caption, const QObject *object,
                                     const QString &propertyName, int formatCode);
    void GetValueText(QString &text) override;

private:
    QPointer<const QObject> m_object;
    QByteArray m_property;
    int m_format;
};

//! A line whose text the form computes.
class TqrLayoutItemText_Custom : public TqrLayoutItemText
{
public:
    using TTextMethod = std::function<void(QString &)>;
    TqrLayoutItemText_Custom(TqrLayoutGroup *group, TTextMethod method, const QString &caption);
    void GetValueText(QString &text) override;

private:
    TTextMethod m_method;
};

//! A thin line that ends a group.
class TqrLayoutItemDivider : public TqrLayoutItem
{
public:
    explicit TqrLayoutItemDivider(TqrLayoutGroup *group) : TqrLayoutItem(group) {}
    ~TqrLayoutItemDivider() override;
    int GetHeight() const override;
    void CreateControls(QWidget *parent) override;
    void PlaceAt(const QPoint &point) override;
    QFrame *Bevel() const { return m_bevel; }

private:
    QPointer<QFrame> m_bevel;
};

//! A group of lines; it is shown while any of its values is.
class TqrLayoutGroup
{
public:
    TqrLayoutGroup(TqrLayoutBoard *board, const QString &name, const QString &caption)
        : m_board(board), m_name(name), m_caption(caption) {}

    TqrLayoutBoard *Board() const { return m_board; }
    QString Name() const { return m_name; }
    QString Caption() const { return m_caption; }
    //! Takes the item over.
    TqrLayoutItem *AddItem(TqrLayoutItem *item);
    TqrLayoutItemDivider *AddDivider();
    TqrLayoutItemText_ObjectProperty *AddProperty(const QString &caption, const QObject *object,
                                                  const QString &propertyName, int formatCode);
    void Refresh(QWidget *panel);
    void Layout(const QPoint &point, QPoint &next);
    void SetDividersVisible(bool visible);
    int Count() const { return int(m_items.size()); }
    TqrLayoutItem *Item(int index) const { return m_items.at(size_t(index)).get(); }
    bool Visible() const { return m_visible; }
    bool Changed() const { return m_changed; }

private:
    TqrLayoutBoard *m_board;
    QString m_name;
    QString m_caption;
    std::vector<std::unique_ptr<TqrLayoutItem>> m_items;
    bool m_visible = false;
    bool m_changed = false;
};

//! A read-only sheet of caption-and-value lines on a panel, in groups ended by thin lines;
//! lines whose value is empty are hidden and the lines below move up.
class TqrLayoutBoard
{
public:
    explicit TqrLayoutBoard(QWidget *panel) : m_panel(panel) {}

    QWidget *Panel() const { return m_panel; }
    int AddGroup(const QString &name, const QString &caption);
    TqrLayoutGroup *Group(int index) const { return m_groups.at(size_t(index)).get(); }
    int GroupCount() const { return int(m_groups.size()); }
    void Refresh();
    void Layout();
    void RefreshAndLayout();

    int Gap = 5;
    int ValueColumn = 120;
    int GroupGap = 10;
    int LineGap = 10;
    QColor CaptionColor = Qt::black;
    bool Changed = false;
    QPoint Origin;

private:
    QWidget *m_panel;
    std::vector<std::unique_ptr<TqrLayoutGroup>> m_groups;
};
