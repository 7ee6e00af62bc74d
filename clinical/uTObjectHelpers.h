#pragma once

#include "uTvxBaseObject.h"

#include <memory>

//! A manager of the table family that owns, besides its generated list, a second list of the
//! hand-written list class, connected on the manager's connection; the tag service reads through
//! the second list so that the first stays free for the lists a window shows.
template <typename TManagerBase, typename TSecondList>
class TSecondListManager : public TManagerBase
{
public:
    TSecondListManager() : m_second(std::make_unique<TSecondList>()) {}

    void Connect() override
    {
        TManagerBase::Connect();
        m_second->SetConnection(this->Connection());
        m_second->Connect();
    }

    TSecondList *SecondList() const { return m_second.get(); }

private:
    std::unique_ptr<TSecondList> m_second;
};
