#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

#include <QMenu>

//! One notification of a skinned window: its type ("click", "itemselect", "textchanged",
//! "return", "menuitemclick"), the control or menu item that raised it and the mouse position
//! in the window's coordinates.
struct TNotifyUI
{
    QString sType;
    QObject *pSender = nullptr;
    QPoint ptMouse;
};

//! A method of the window that takes the control that raised the event.
using TEventHandler = std::function<void(QObject *sender)>;

//! One entry of a window's event table: a control or menu item name (compared without regard
//! to letter case) and its handler.
struct TEventInfo
{
    QString Name;
    TEventHandler Handler;
};

//! The base of the login and home windows, whose layout comes from skin files loaded at run
//! time: it loads the skin, routes the controls' signals to Notify as notifications, plays the
//! hover sound once when the mouse moves onto an enabled button, dispatches clicks and menu
//! items by name through the event table, and opens the skin's popup menus.
class TqrDuiWindowBase : public QWidget
{
    Q_OBJECT

public:
    //! Loads the skin file of the skin folder as the window's content. A missing or broken file
    //! leaves the window empty; SkinError says why.
    explicit TqrDuiWindowBase(const QString &skinFile, QWidget *parent = nullptr);
    ~TqrDuiWindowBase() override;

    bool SkinLoaded() const { return m_skinRoot != nullptr; }
    QString SkinError() const { return m_skinError; }
    QString SkinFile() const { return m_skinFile; }
    QWidget *SkinRoot() const { return m_skinRoot; }

    //! The folder of the skin files: "skin/kvs2016" of the program's resources.
    static QString SkinFolder();
    //! Another skin folder for the windows made from now on (tests); empty restores the default.
    static void SetSkinFolder(const QString &folder);
    //! The colours of our skin that every window shares: selections and placeholder texts that
    //! meet the 4.5:1 contrast of WCAG AA (the style's own give 3.6:1 and 4:1).
    static void ApplySkinPalette();
    //! Builds a control tree from a skin file; nullptr and the reason when it cannot.
    static QWidget *LoadSkinFile(const QString &fileName, QWidget *parent, QString *error);
    //! The same from the markup of a skin file read before.
    static QWidget *LoadSkinMarkup(const QByteArray &markup, QWidget *parent, QString *error);

    // The callbacks of the window, in their fixed order.
    virtual void InitWindow() {}
    virtual void Notify(TNotifyUI &msg) {}
    virtual void Click(TNotifyUI &msg) {}
    //! Hover detection on a mouse move to the point (window coordinates).
    virtual void HandleMessage(const QPoint &point);
    virtual void RegisterEvents() = 0;
    //! Called when the mouse enters a new button.
    virtual void ButtonMouseEnter(const QString &name, const QPoint &point) = 0;

    //! Runs the handler of the first entry whose name is the control's; no match does nothing.
    void DispatchEvent(QObject *control);
    static void SetEventInfo(TEventInfo &entry, const QString &name, TEventHandler handler);
    //! Opens the popup menu of the menu file at the point moved by (dx, dy); its items come back
    //! as "menuitemclick" notifications. nullptr (after an error message) when the file is bad.
    QMenu *PopupMenu(const QPoint &point, const QString &menuFile, int dx, int dy);

    //! The control of the skin with that name, or nullptr.
    QWidget *FindControl(const QString &name) const;
    template <typename T>
    T *FindControl(const QString &name) const
    {
        return qobject_cast<T *>(FindControl(name));
    }
    static QWidget *FindSubControlByName(QWidget *parent, const QString &name);
    //! The name of the last button the hover sound played for.
    QString LastHoveredButton() const { return m_lastHover; }
    //! Closes the window without asking (a good login, a logout, the program's end).
    void CloseWindow();
    //! The popup menu open now, if any.
    QMenu *CurrentMenu() const { return m_menu; }

protected:
    //! Sets the window title, sizes the window to its skin and centres it; then InitWindow.
    void CreateDuiWindow(const QString &title);
    void CenterWindow();
    //! Routes the signals of the controls under root to Notify and watches their mouse moves.
    void WireControls(QWidget *root);
    //! Reports the controls of the list that the skin lacks, in one error message.
    bool RequireControls(const QStringList &names);
    //! The window's close box was pressed: the window decides whether to close.
    virtual void CloseRequested() { CloseWindow(); }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    QVector<TEventInfo> FEvents;

private:
    void notify(const QString &type, QObject *sender);

    QString m_skinFile;
    QString m_skinError;
    QWidget *m_skinRoot = nullptr;
    QString m_lastHover;
    bool m_closingByProgram = false;
    QPointer<QMenu> m_menu;
};
