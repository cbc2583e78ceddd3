// The state library's fork handler.

#include "fork_renewal.h"

#include "process_state.h"

#include <pthread.h>

#include <atomic>

namespace {

// Written only in a child's fork handler, before the child has a second
// thread.
std::atomic<unsigned long> g_generation { 0 };

void renewInChild()
{
    renewLibraryUsers();
    renewHeldTokens();
    g_generation.fetch_add(1, std::memory_order_relaxed);
}

// Registered when the library is loaded, before any of its state is used.
const bool g_registered = pthread_atfork(nullptr, nullptr, renewInChild) == 0;

} // namespace

bool renewsInForkedChildren()
{
    return g_registered;
}

unsigned long stateGeneration()
{
    return g_generation.load(std::memory_order_relaxed);
}

extern "C" unsigned long qzdv_state_generation(void)
{
    return stateGeneration();
}
