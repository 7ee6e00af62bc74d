#pragma once

#include "dwDuiWindowBase.h"

#include <QByteArray>
#include <QList>

class QAbstractButton;
class QLabel;

//! One tile of the home window.
struct TIconInfo
{
    QString Title;
    //! The image file of the tile's button.
    QString Icon;
    QString Reserved;
    //! What the tile opens (see TdwHome::OpenApp).
    int AppCode = 0;
};

//! The home window's list of tiles, in the order they are shown.
class TAppsJSONObject
{
public:
    void Add(const QString &title, const QString &icon, int appCode);
    int Count() const { return int(m_items.size()); }
    //! A copy of the tile; an empty one for an index outside the list.
    TIconInfo Get(int index) const { return m_items.value(index); }
    void Delete(int index);
    void Clear();

private:
    QList<TIconInfo> m_items;
};

//! The window shown after a login: the operator's name and roles, a tile for every area of the
//! system the operator may open, the date with the lunar date, and the user and system menus.
class TdwHome : public TqrDuiWindowBase
{
    Q_OBJECT

public:
    static constexpr int kColumns = 4;
    static constexpr int kItemWidth = 140;
    static constexpr int kItemHeight = 200;

    explicit TdwHome(QWidget *parent = nullptr);
    ~TdwHome() override;

    void SetStatusText(const QString &text);
    //! Moves the application to the state of the application code; other codes do nothing.
    void OpenApp(int appCode);
    //! The state an application code opens; 0 for none.
    static int StateOfApp(int appCode);

    void InitWindow() override;
    void Notify(TNotifyUI &msg) override;
    void RegisterEvents() override;
    void ButtonMouseEnter(const QString &name, const QPoint &point) override;

    //! "%s(%s)": the operator's name and roles.
    QString GetUserText() const;
    void LogoutClick();
    //! Asks before the program ends; on Yes closes the window and quits.
    void CloseClick();

    const TAppsJSONObject &AppList() const { return m_apps; }
    //! The tiles, in their order.
    QList<QWidget *> Tiles() const;
    QWidget *IconsList() const { return m_iconsList; }

protected:
    void CloseRequested() override { CloseClick(); }

private:
    void BuildAppList();
    void ShowUserArea();
    void BuildTiles();
    QWidget *buildTile();

    TAppsJSONObject m_apps;
    QByteArray m_tileMarkup;
    bool m_tileMarkupRead = false;
    QAbstractButton *m_userPop = nullptr;
    QLabel *m_userHead = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_date = nullptr;
    QWidget *m_iconsList = nullptr;
};
