/*
 * Builds windows whose widget tree is loaded at run time from Qt Designer .ui markup in the skin
 * folder. The widgets' signals are turned into TNotifyUI notifications for the virtual Notify. The
 * constructor loads the skin into a zero-margin layout and wires every widget. CreateDuiWindow
 * then titles the window, centres it and calls InitWindow. The skin-folder override and the
 * "skin:" search path are shared by the whole module, so SetSkinFolder affects only windows, menus
 * and loads made after it. Mouse moves caught by the event filter drive hover detection. A close
 * goes through CloseRequested unless CloseWindow started it.
 */
#include "dwDuiWindowBase.h"

#include "uTAppPaths.h"
#include "uTMessages.h"
#include "uTSystemLog.h"
#include "wAltLetters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QUiLoader>
#include <QVBoxLayout>
#include <QXmlStreamReader>

namespace {

// Empty means the resource default. Every SkinFolder call reads it, so one override reaches every
// later window and menu.
QString skinFolderOverride;

//! The loader is made once. Its designer plugins are not wanted (the skins use Qt's own
//! controls) and loading them would pull whole toolkits into the start-up.
QUiLoader &loader()
{
    // The library paths are emptied only while the loader is built and restored right after, so
    // the rest of the application still finds its plugins. The loader is parented to qApp and
    // lives as long as the application.
    static QUiLoader *instance = [] {
        const QStringList saved = QCoreApplication::libraryPaths();
        QCoreApplication::setLibraryPaths({});
        auto *l = new QUiLoader(qApp);
        l->clearPluginPaths();
        QCoreApplication::setLibraryPaths(saved);
        return l;
    }();
    return *instance;
}

void registerSkinSearchPath()
{
    // Images and style sheets of the skin name their files "skin:<file>", resolved here and
    // never through the working directory.
    QDir::setSearchPaths(QStringLiteral("skin"), {TqrDuiWindowBase::SkinFolder()});
}

} // namespace

TqrDuiWindowBase::TqrDuiWindowBase(const QString &skinFile, QWidget *parent) : QWidget(parent), m_skinFile(skinFile)
{
    // Registered before loading, so "skin:" references in the markup point at the current folder.
    registerSkinSearchPath();
    AltLetters::Install();
    m_skinRoot = LoadSkinFile(skinFile, this, &m_skinError);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_skinRoot) {
        layout->addWidget(m_skinRoot);
        // The window takes the size the root has in the markup; CenterWindow later centres using
        // that size.
        resize(m_skinRoot->size());
        WireControls(m_skinRoot);
    } else {
        // On failure the layout stays empty and the reason is kept for SkinError as well as
        // logged.
        LogError(m_skinError);
    }
}

TqrDuiWindowBase::~TqrDuiWindowBase()
{
    // The menu is a child of the skin root or of this window. Deleting it through the QPointer
    // first is harmless if it is already gone.
    delete m_menu.data();
}

QString TqrDuiWindowBase::SkinFolder()
{
    if (!skinFolderOverride.isEmpty())
        return skinFolderOverride;
    return TAppPaths::ResourceDir(QStringLiteral("skin/kvs2016"));
}

void TqrDuiWindowBase::ApplySkinPalette()
{
    QPalette palette = QApplication::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // Only Active and Inactive are set; Disabled keeps the application palette's colours.
        palette.setColor(group, QPalette::Highlight, QColor(0x1f, 0x6f, 0xb2));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::PlaceholderText, QColor(0x66, 0x72, 0x7f));
    }
    QApplication::setPalette(palette);
}

void TqrDuiWindowBase::SetSkinFolder(const QString &folder)
{
    skinFolderOverride = folder;
    registerSkinSearchPath();
}

QWidget *TqrDuiWindowBase::LoadSkinFile(const QString &fileName, QWidget *parent, QString *error)
{
    const QString path = SkinFolder() + QLatin1Char('/') + fileName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("界面文件“%1”不存在或无法读取（%2）。请重新安装程序。").arg(fileName, QDir::toNativeSeparators(path));
        return nullptr;
    }
    // The loader's bare reason is written to error first, then wrapped here with the file name.
    QWidget *w = LoadSkinMarkup(file.readAll(), parent, error);
    if (!w && error)
        *error = QStringLiteral("界面文件“%1”格式错误：%2").arg(fileName, *error);
    return w;
}

QWidget *TqrDuiWindowBase::LoadSkinMarkup(const QByteArray &markup, QWidget *parent, QString *error)
{
    // QBuffer needs a non-const byte array; the copy leaves the caller's markup untouched.
    QByteArray copy = markup;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QUiLoader &l = loader();
    // Set on every call because the loader is shared and SetSkinFolder may have changed the folder
    // since it was made. Relative paths in the markup resolve against this directory.
    l.setWorkingDirectory(QDir(SkinFolder()));
    QWidget *w = l.load(&buffer, parent);
    if (!w && error)
        *error = l.errorString();
    return w;
}

void TqrDuiWindowBase::CreateDuiWindow(const QString &title)
{
    setWindowTitle(title);
    CenterWindow();
    InitWindow();
}

void TqrDuiWindowBase::CenterWindow()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Example: an available area of 1920x1040 at the origin has its centre at (959,519). An
    // 800x600 window then moves to (559,219).
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void TqrDuiWindowBase::WireControls(QWidget *root)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // findChildren leaves out the root itself, so it is added to get the filter and its signals
    // too.
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        // Needed so moves arrive without a pressed button, which hover detection relies on.
        w->setMouseTracking(true);
        // The filter handles Enter on buttons and feeds mouse moves to HandleMessage.
        w->installEventFilter(this);
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            connect(button, &QAbstractButton::clicked, this, [this, button] { notify(QStringLiteral("click"), button); });
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] { notify(QStringLiteral("itemselect"), combo); });
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // A combo's own edit belongs to the combo.
            if (qobject_cast<QComboBox *>(edit->parentWidget()))
                continue;
            // textEdited fires only for user typing, not for text set by code.
            connect(edit, &QLineEdit::textEdited, this, [this, edit] { notify(QStringLiteral("textchanged"), edit); });
            connect(edit, &QLineEdit::returnPressed, this, [this, edit] { notify(QStringLiteral("return"), edit); });
        }
    }
}

void TqrDuiWindowBase::notify(const QString &type, QObject *sender)
{
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = sender;
    // The cursor position at the moment the signal arrives, in this window's coordinates.
    msg.ptMouse = mapFromGlobal(QCursor::pos());
    // Every click, selection and key of a skinned window passes here on its way to the window.
    RunGuarded(this, [&] { Notify(msg); });
}

bool TqrDuiWindowBase::RequireControls(const QStringList &names)
{
    // Without a skin it answers false with no message; the constructor already logged why.
    if (!SkinLoaded())
        return false;
    QStringList missing;
    for (const QString &n : names) {
        if (!FindControl(n))
            missing << n;
    }
    if (missing.isEmpty())
        return true;
    // All missing names are shown in one message, not one message per control.
    const QString text = QStringLiteral("界面文件“%1”缺少控件：%2。请重新安装程序。").arg(m_skinFile, missing.join(QStringLiteral("、")));
    LogError(text);
    Messages().Show(TMessageSink::Kind::Error, AppTitle(), text);
    return false;
}

QWidget *TqrDuiWindowBase::FindControl(const QString &name) const
{
    if (!m_skinRoot || name.isEmpty())
        return nullptr;
    // findChild does not test the object it is called on, hence the separate root check.
    if (m_skinRoot->objectName() == name)
        return m_skinRoot;
    return m_skinRoot->findChild<QWidget *>(name);
}

QWidget *TqrDuiWindowBase::FindSubControlByName(QWidget *parent, const QString &name)
{
    if (!parent)
        return nullptr;
    // The search is recursive and returns the first widget with that name.
    return parent->findChild<QWidget *>(name);
}

void TqrDuiWindowBase::HandleMessage(const QPoint &point)
{
    // childAt gives the deepest widget under the point. Without a skin nothing is looked up.
    QWidget *control = m_skinRoot ? childAt(point) : nullptr;
    // A disabled control leaves m_lastHover as it was, so moving back onto the same button plays
    // nothing.
    if (!control || !control->isEnabled())
        return;
    if (!qobject_cast<QAbstractButton *>(control)) {
        // Any non-button clears the name, so re-entering the same button plays the sound again.
        m_lastHover.clear();
        return;
    }
    if (control->objectName().compare(m_lastHover, Qt::CaseInsensitive) == 0)
        return;
    m_lastHover = control->objectName();
    ButtonMouseEnter(m_lastHover, point);
}

void TqrDuiWindowBase::DispatchEvent(QObject *control)
{
    if (!control)
        return;
    const QString name = control->objectName();
    // The first entry with a matching name wins. An entry with no handler still ends the search.
    for (const TEventInfo &e : std::as_const(FEvents)) {
        if (e.Name.compare(name, Qt::CaseInsensitive) == 0) {
            if (e.Handler)
                e.Handler(control);
            return;
        }
    }
}

void TqrDuiWindowBase::SetEventInfo(TEventInfo &entry, const QString &name, TEventHandler handler)
{
    entry.Name = name;
    entry.Handler = std::move(handler);
}

QMenu *TqrDuiWindowBase::PopupMenu(const QPoint &point, const QString &menuFile, int dx, int dy)
{
    const QString path = SkinFolder() + QLatin1Char('/') + menuFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Messages().Show(TMessageSink::Kind::Error, AppTitle(), QStringLiteral("菜单文件“%1”不存在或无法读取。请重新安装程序。").arg(menuFile));
        return nullptr;
    }
    // Only one popup exists at a time; the previous one is deleted before a new one is built.
    delete m_menu.data();
    // Parented to the skin, so that the skin's style sheet dresses the menu too.
    auto *menu = new QMenu(m_skinRoot ? m_skinRoot : this);
    // completeBaseName drops only the last suffix: "main.menu.xml" gives "main.menu".
    menu->setObjectName(QFileInfo(menuFile).completeBaseName());
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        // Only start elements count and nesting is ignored, so items inside any element land flat
        // in the one menu.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("item")) {
            const auto attrs = xml.attributes();
            QAction *action = menu->addAction(attrs.value(QLatin1String("text")).toString());
            action->setObjectName(attrs.value(QLatin1String("name")).toString());
            const QString icon = attrs.value(QLatin1String("icon")).toString();
            if (!icon.isEmpty())
                action->setIcon(QIcon(QStringLiteral("skin:") + icon));
            // The action itself is the sender, so DispatchEvent matches on the item's name.
            connect(action, &QAction::triggered, this, [this, action] { notify(QStringLiteral("menuitemclick"), action); });
        } else if (name == QLatin1String("separator")) {
            menu->addSeparator();
        }
    }
    // A parse error discards the whole menu, including items read before the error.
    if (xml.hasError()) {
        delete menu;
        Messages().Show(TMessageSink::Kind::Error, AppTitle(),
                        QStringLiteral("菜单文件“%1”格式错误：%2").arg(menuFile, xml.errorString()));
        return nullptr;
    }
    m_menu = menu;
    // popup does not block; the menu is returned while still open.
    menu->popup(mapToGlobal(point + QPoint(dx, dy)));
    return menu;
}

void TqrDuiWindowBase::CloseWindow()
{
    // Set before close so closeEvent accepts without asking.
    m_closingByProgram = true;
    if (m_menu)
        m_menu->close();
    close();
}

bool TqrDuiWindowBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // A button that Tab stops on does on Enter what its click does (a tile opens its module),
        // as on Space; a skinned window has no default button for Enter to press instead.
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *button = qobject_cast<QAbstractButton *>(watched);
        // Only plain Return or keypad Enter on the focused button counts. A modified Enter passes
        // through.
        if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier
            && button->hasFocus()) {
            if (button->isEnabled())
                button->click();
            // The key is consumed even when the button is disabled, so it goes no further.
            return true;
        }
    }
    if (event->type() == QEvent::MouseMove) {
        auto *w = static_cast<QWidget *>(watched);
        const auto *me = static_cast<QMouseEvent *>(event);
        // The position is mapped from the watched widget to this window, the coordinates
        // HandleMessage expects.
        HandleMessage(mapFromGlobal(w->mapToGlobal(me->position().toPoint())));
    }
    // Mouse moves are only observed, never consumed.
    return QWidget::eventFilter(watched, event);
}

void TqrDuiWindowBase::closeEvent(QCloseEvent *event)
{
    if (m_closingByProgram) {
        event->accept();
        return;
    }
    // The window manager's close box: the window asks as its own close button does. A close
    // it agrees to happens inside this event, where a second close() would be ignored.
    event->ignore();
    CloseRequested();
    // The flag is never cleared, so once set, every later close is accepted without asking.
    if (m_closingByProgram)
        event->accept();
}
