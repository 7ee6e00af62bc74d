/*
 * Adds key handling to item views through event filters that are children of their view, so each
 * lives as long as the view. One tracks key presses and releases and, through the view's selection
 * model, runs its callback when the current row changes while a key is down. The other takes a
 * bare Space on the current item and runs its callback.
 */
#include "wItemViewKeys.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPointer>

namespace {

//! Follows the keys the view receives: a current row that changes while a key is down was moved
//! by that key.
class TShowOnKeys : public QObject
{
public:
    TShowOnKeys(QAbstractItemView *view, std::function<void(const QModelIndex &)> show)
        : QObject(view), m_view(view), m_show(std::move(show))
    {
        view->installEventFilter(this);
        watchSelectionModel();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_view)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            // The filter sees the press before the view handles it, so the currentChanged that the
            // view's key handling emits finds the flag set.
            m_keyDown = true;
            // A view may be given a new selection model with a new list.
            watchSelectionModel();
            break;
        case QEvent::KeyRelease:
        // The flag is also cleared when the view loses focus, because the key release may go to
        // another widget; otherwise a later change made by the program would run show.
        case QEvent::FocusOut:
            m_keyDown = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watchSelectionModel()
    {
        QItemSelectionModel *model = m_view->selectionModel();
        if (!model || model == m_watched)
            return;
        // The previous model stops calling this filter, so only the view's present model can run
        // show.
        if (m_watched)
            disconnect(m_watched, nullptr, this, nullptr);
        m_watched = model;
        connect(model, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &now, const QModelIndex &before) {
            if (!m_keyDown || !now.isValid())
                return;
            if (now.row() == before.row() && now.parent() == before.parent() && before.model() == now.model())
                return;
            m_show(now);
        });
    }

    QAbstractItemView *m_view;
    std::function<void(const QModelIndex &)> m_show;
    // This becomes null if the watched model is deleted, so a deleted model is never disconnected
    // or matched against the view's new one.
    QPointer<QItemSelectionModel> m_watched;
    bool m_keyDown = false;
};

//! Space on the view's current item.
class TChooseOnSpace : public QObject
{
public:
    TChooseOnSpace(QAbstractItemView *view, std::function<void(const QModelIndex &)> choose)
        : QObject(view), m_view(view), m_choose(std::move(choose))
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_view || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier)
            return false;
        const QModelIndex current = m_view->currentIndex();
        // With no current item, Space passes on to the view.
        if (!current.isValid())
            return false;
        m_choose(current);
        return true;
    }

private:
    QAbstractItemView *m_view;
    std::function<void(const QModelIndex &)> m_choose;
};

} // namespace

void ShowCurrentOnKeys(QAbstractItemView *view, std::function<void(const QModelIndex &)> show)
{
    if (view)
        new TShowOnKeys(view, std::move(show));
}

void ChooseCurrentOnSpace(QAbstractItemView *view, std::function<void(const QModelIndex &)> choose)
{
    if (view)
        new TChooseOnSpace(view, std::move(choose));
}
