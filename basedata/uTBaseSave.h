#pragma once

#include "uTvxBaseObject.h"

#include <functional>

//! The base-data editors' save protocol: the writes of a record and its child records run as one
//! unit inside the connection's (nesting) transaction. On success the unit is committed; on any
//! failure it is rolled back, the record gets back the key it had before (an insert that was
//! rolled back leaves no key behind) and the error text is returned in message.
bool RunBaseSave(TClientConnection *connection, TRecordState &record, const std::function<void()> &writes,
                 QString &message);
