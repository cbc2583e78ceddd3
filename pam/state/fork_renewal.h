#ifndef QZDV_FORK_RENEWAL_H
#define QZDV_FORK_RENEWAL_H

// Inside the state library: its state in a forked child.
//
// fork() copies only the thread that calls it. In the child a mutex that
// another thread held stays locked for ever, a condition variable still
// counts the parent's waiters (glibc's notify then waits for them to leave),
// and the count of the token library's users and the holds describe
// transactions that do not run there: the child would never initialise the
// token library, which the standard has start uninitialised in a child. So
// a fork handler builds every part of the state anew in the child, before
// fork() returns there, while the child has its one thread.

#include <new>

// Builds a new State in the place of state. The old one is not destroyed:
// destroying a mutex or a condition variable that threads of the parent
// used may block for ever; what it owned on the heap is left behind, once
// per fork.
template <typename State>
void startAfresh(State& state)
{
    ::new (static_cast<void*>(&state)) State();
}

// Each part's state anew; the fork handler's work in the child.
void renewLibraryUsers();
void renewHeldTokens();

// Whether the fork handler is in place: false only when the system had no
// memory to register it, and then no transaction may start, since a child
// would inherit what it counted.
bool renewsInForkedChildren();

// The generation of the state: 0 in the process that loaded the library,
// one more in each forked child than in its parent. A use or a hold begun
// before a fork (by the thread that forked, carried into the child on its
// stack) is given back with the generation it began in, and the child's
// state, which never counted it, ignores it.
unsigned long stateGeneration();

#endif
