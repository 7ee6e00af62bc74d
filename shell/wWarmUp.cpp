#include "wWarmUp.h"

#include "wBaseForm.h"
#include "wKnowledge.h"
#include "wKnowledgeManage.h"
#include "wModuleKvs.h"
#include "wTvxStringGrid.h"
#include "wqrSound.h"
#include "uTSafeTextDocument.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFontComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTextCodec>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

//! The 3,755 characters of the first level of GB 2312, those Chinese text uses most: the GBK
//! rows B0 to D7 of 94 cells from A1 each, the last row ending at F9.
QString commonCharacters()
{
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    if (!gbk)
        return QString();
    QByteArray bytes;
    for (int row = 0xB0; row <= 0xD7; ++row)
        for (int cell = 0xA1; cell <= (row == 0xD7 ? 0xF9 : 0xFE); ++cell)
            bytes.append(char(row)).append(char(cell));
    return gbk->toUnicode(bytes);
}

//! The characters drawn in one step: the first drawing of a character in a font loads its glyph,
//! and of the first one of a script, the fallback font that has it.
constexpr int kSlice = 50;

//! One kind of control of the module windows, made in a dialog in the forms' font, laid out and
//! drawn into an image nobody sees, then dropped: what its first paint on screen would load and
//! cache. Each step does one part of it: the making (in the parts given, when the first making of
//! a kind would make a long step), the laying out, then the drawing of one widget of the dialog
//! (without its children), since the first paint of a control (a grid's cells, its header) loads
//! fonts and style on its own. A step answers whether it is done. The
//! dialog is a plain one, not a form: it lives over several passes, and a form would hear every
//! key of the application meanwhile.
using TMakePart = std::function<void(QDialog *, QVBoxLayout *)>;

//! The part of a sample widget drawn: its first cells, the first rows of a list, the corner of a
//! background load what the whole would. The whole sample dialog would be an image of two
//! megabytes to fill, whose fresh pages alone cost more than the drawing.
constexpr QSize kDrawnPart(320, 240);

QList<TWarmUp::TStep> controlSteps(const QFont &formFont, const QList<TMakePart> &parts)
{
    struct TSample
    {
        std::unique_ptr<QDialog> dialog;
        QList<QPointer<QWidget>> toDraw;
    };
    auto sample = std::make_shared<TSample>();
    QList<TWarmUp::TStep> steps;
    steps << [sample, formFont] {
        sample->dialog = std::make_unique<QDialog>();
        sample->dialog->setFont(formFont);
        new QVBoxLayout(sample->dialog.get());
        return true;
    };
    for (const TMakePart &part : parts)
        steps << [sample, part] {
            part(sample->dialog.get(), static_cast<QVBoxLayout *>(sample->dialog->layout()));
            return true;
        };
    steps << [sample] {
        QWidget *dialog = sample->dialog.get();
        dialog->resize(900, 600);
        dialog->ensurePolished();
        if (dialog->layout())
            dialog->layout()->activate();
        sample->toDraw << dialog;
        for (QWidget *w : dialog->findChildren<QWidget *>())
            sample->toDraw << w;
        return true;
    };
    steps << [sample] {
        if (!sample->toDraw.isEmpty()) {
            QWidget *w = sample->toDraw.takeFirst();
            if (w && w->width() > 0 && w->height() > 0) {
                QImage image(w->size().boundedTo(kDrawnPart), QImage::Format_ARGB32_Premultiplied);
                w->render(&image, QPoint(), QRegion(image.rect()), QWidget::DrawWindowBackground);
            }
        }
        if (!sample->toDraw.isEmpty())
            return false;
        sample->dialog.reset();
        return true;
    };
    return steps;
}

} // namespace

TWarmUp::TWarmUp(QWidget *home) : QObject(home), m_home(home)
{
    setObjectName(QStringLiteral("warmUp"));
    const QFont formFont = TBaseForm().font();
    // The layout helper first: it starts in a process of its own while the steps go on, so that
    // the first article opened does not wait for its start-up.
    m_steps << [] {
        TTextMeasure::StartAhead();
        TSafeTextDocument::StartCheckingAhead();
        return true;
    };
    // The button sounds: the first effect made starts the audio backend (its threads, the sound
    // server's connection) and each loads its file, beside the window; the first tile or function
    // clicked, whose handler plays a sound, would otherwise wait for all of it.
    m_steps << [] {
        SoundController().Prepare();
        return true;
    };
    // The controls first: the fonts and styles every module window loads.
    // The grid in parts: the first table view of the process (what its kind loads once), the first
    // model set on a view (the view's and its headers' ties to a model, as long to make the first
    // time as the view), the grid, its columns and cells.
    m_steps << controlSteps(formFont, {[](QDialog *d, QVBoxLayout *l) { l->addWidget(new QTableView(d)); },
                                       [](QDialog *d, QVBoxLayout *) {
        auto *view = d->findChild<QTableView *>();
        view->setModel(new QStandardItemModel(3, 4, view));
    },
                                       [](QDialog *d, QVBoxLayout *l) { l->addWidget(new TvxStringGrid(d)); },
                                       [](QDialog *d, QVBoxLayout *) {
        auto *grid = d->findChild<TvxStringGrid *>();
        grid->SetColCount(4);
        grid->SetColumnSpecs({QStringLiteral("编号=cCode,80"), QStringLiteral("姓名=cName,90"),
                              QStringLiteral("能量(千卡)=#cEnergy,70"), QStringLiteral("ID=@cID,40")});
        grid->ResizeRows(3);
        grid->SetCells(1, 1, QStringLiteral("0000000001"));
        grid->SetCells(2, 1, QStringLiteral("王小明"));
        grid->SetCells(3, 1, QStringLiteral("1234.5"));
    }});
    m_steps << controlSteps(formFont, {[](QDialog *d, QVBoxLayout *l) {
        auto *bar = new QWidget(d);
        auto *row = new QHBoxLayout(bar);
        auto *tool = new QToolButton(bar);
        tool->setText(QStringLiteral("关闭"));
        tool->setIcon(d->style()->standardIcon(QStyle::SP_ArrowBack));
        tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->addWidget(tool);
        row->addWidget(new QPushButton(QStringLiteral("确定"), bar));
        row->addWidget(new QCheckBox(QStringLiteral("最合适列宽"), bar));
        row->addWidget(new QLabel(QStringLiteral("查询条件："), bar));
        auto *edit = new QLineEdit(bar);
        edit->setText(QStringLiteral("张三"));
        row->addWidget(edit);
        l->addWidget(bar);
    }});
    // The font box of the article form on its own: its making reads every font family, and its
    // list the font of its items.
    m_steps << controlSteps(formFont, {[](QDialog *d, QVBoxLayout *l) {
        auto *fonts = new QFontComboBox(d);
        fonts->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        l->addWidget(fonts);
    }, [](QDialog *d, QVBoxLayout *) {
        // Its list measures a row in a font half as large again as the box's.
        auto *fonts = d->findChild<QFontComboBox *>();
        fonts->view()->sizeHintForRow(0);
    }});
    m_steps << controlSteps(formFont, {[](QDialog *d, QVBoxLayout *l) {
        auto *combo = new QComboBox(d);
        combo->addItem(QStringLiteral("汉族"));
        l->addWidget(combo);
        auto *date = new QDateEdit(d);
        date->setCalendarPopup(true);
        l->addWidget(date);
        auto *group = new QGroupBox(QStringLiteral("基本信息"), d);
        l->addWidget(group);
    }});
    m_steps << controlSteps(formFont, {[](QDialog *d, QVBoxLayout *l) {
        auto *splitter = new QSplitter(d);
        auto *tree = new QTreeWidget(splitter);
        tree->setHeaderLabel(QStringLiteral("分类"));
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("食物")}));
        auto *tabs = new QTabWidget(splitter);
        tabs->addTab(new QWidget(tabs), QStringLiteral("营养素"));
        l->addWidget(splitter);
    }});
    // The privilege manager, the system module's first function, is a dialog with a menu bar over
    // trees long enough to scroll: its bar, menus and scroll bars load fonts and style of their own.
    m_steps << controlSteps(formFont, {[](QDialog *d, QVBoxLayout *l) {
        auto *bar = new QMenuBar(d);
        QMenu *operate = bar->addMenu(QStringLiteral("操作"));
        operate->addAction(QStringLiteral("新增操作员"));
        bar->addMenu(QStringLiteral("查看"))->addAction(QStringLiteral("显示模块"));
        l->setMenuBar(bar);
        auto *tree = new QTreeWidget(d);
        tree->setHeaderHidden(true);
        tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto *root = new QTreeWidgetItem(tree, {QStringLiteral("所有模块")});
        root->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("帐号管理")}));
        root->setExpanded(true);
        l->addWidget(tree);
        l->addWidget(new QCheckBox(QStringLiteral("浏览"), d));
    }});
    // The function buttons' images, decoded once for every module window, and the knowledge
    // tree's.
    m_steps << [] {
        TfmModuleKvs::FunctionImages();
        return true;
    };
    m_steps << [] {
        KnowledgeTreeImages();
        return true;
    };
    // The picture of an article form's empty attachment area.
    m_steps << [] {
        QLabel label, image;
        ShowAttachmentArea(&label, &image, QString(), QString(), true);
        return true;
    };
    // The article form's italic button.
    m_steps << [formFont] {
        QFont italic = formFont;
        italic.setItalic(true);
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setFont(italic);
        painter.drawText(QPointF(0, 12), QStringLiteral("I"));
        return true;
    };
    // Then the glyphs of the common characters, a slice a step, in the forms' font, plain and
    // bold, and in the home window's.
    QFont bold = formFont;
    bold.setBold(true);
    const QList<QFont> fonts = {formFont, bold, QApplication::font()};
    const QString text = commonCharacters() + QStringLiteral("0123456789.,:;-+%()ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    for (int at = 0; at < text.size(); at += kSlice)
        for (const QFont &font : fonts)
            m_steps << [slice = text.mid(at, kSlice), font] {
                QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&image);
                painter.setFont(font);
                painter.drawText(QPointF(0, 12), slice);
                return true;
            };
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &TWarmUp::pass);
}

TWarmUp *TWarmUp::Of(QWidget *home)
{
    return home ? home->findChild<TWarmUp *>(QStringLiteral("warmUp"), Qt::FindDirectChildrenOnly) : nullptr;
}

void TWarmUp::Start(QWidget *home)
{
    if (!home)
        return;
    TWarmUp *warm = Of(home);
    if (!warm)
        warm = new TWarmUp(home);
    if (warm->Done())
        return;
    // The steps begin as soon as the home window has painted (eventFilter): the operator sees it
    // without delay, and a module clicked soon after finds the most made ready. The timer is the
    // fallback of a window that does not paint.
    home->installEventFilter(warm);
    warm->m_timer.start(200);
}

bool TWarmUp::eventFilter(QObject *watched, QEvent *event)
{
    // The home window paints itself in its update request: the timer's turn comes after it.
    if (watched == m_home && event->type() == QEvent::UpdateRequest) {
        m_home->removeEventFilter(this);
        if (!Done())
            m_timer.start(0);
    }
    return false;
}

void TWarmUp::pass()
{
    if (Done() || !m_home) {
        m_timer.stop();
        return;
    }
    // Nothing is done while the operator is in another window: the steps would stand in the way
    // of what the operator waits for there.
    if (!m_home->isVisible() || QApplication::activeModalWidget()) {
        m_timer.setInterval(200);
        return;
    }
    m_timer.setInterval(0);
    // One step a turn: the event loop serves what came during it (a click on a tile, a key) before
    // the timer runs the next step, so the operator never waits for more than one step.
    if (m_steps.at(m_next)())
        ++m_next;
    if (Done())
        m_timer.stop();
}
