#pragma once

#include <functional>

class TClientConnection;

// What waits on the end of a connection's transaction. A transaction covers the statements of
// one save and never waits on a person.

//! How many connections of the process have a transaction open now.
int OpenTransactionCount();

//! Runs the step once the connection's outermost transaction has committed (at once when none is
//! open); it is dropped when the transaction rolls back. The audit lines of a save wait here, so
//! that no line records a change that was undone.
void AfterCommit(TClientConnection *connection, std::function<void()> step);
