#pragma once

#include <functional>

class QAbstractItemView;
class QModelIndex;

//! The keys that move a view's current item to another row (the arrows, Home, End, the page
//! keys, a typed first letter) show the row they land on as a click on it shows it: show runs
//! with the new current index. A current row set by a click (whose own handler shows it), by the
//! program or by the focus coming into the view does not run it, and neither does a move to
//! another column of the same row.
void ShowCurrentOnKeys(QAbstractItemView *view, std::function<void(const QModelIndex &)> show);

//! Space on a view's current item chooses it as a click on it chooses it (adds a name, switches a
//! right): choose runs with the current index, and the key goes no further.
void ChooseCurrentOnSpace(QAbstractItemView *view, std::function<void(const QModelIndex &)> choose);
