#pragma once

#include "uTvxBaseObject.h"

#include <memory>
#include <utility>
#include <vector>

// Helpers the clinical records share.

// A record that owns child records writes them in the transaction of its own save. When that
// transaction rolls back, the children must be written again at the next save: the keys the
// rolled back inserts handed out are forgotten and whatever was pending stays pending.

using TChildStates = std::vector<std::pair<int, bool>>;

//! Key and modified flag of each child, before a save.
template <typename T>
TChildStates SaveChildStates(const std::vector<std::unique_ptr<T>> &children)
{
    TChildStates states;
    states.reserve(children.size());
    for (const auto &c : children)
        states.emplace_back(c->ID(), c->Modified());
    return states;
}

//! Gives each child back the key it had before the failed save and keeps it pending.
template <typename T>
void RestoreChildStates(const std::vector<std::unique_ptr<T>> &children, const TChildStates &states)
{
    for (size_t i = 0; i < states.size() && i < children.size(); ++i) {
        children[i]->SetID(states[i].first);
        children[i]->SetModified(states[i].second || children[i]->Modified());
    }
}
