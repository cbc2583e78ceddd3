// A test's hook into the stand-in: called on the caller's thread at the start
// of every token call that names a session or a slot, before the call takes
// the library's lock, so a test can hold one transaction at a chosen call
// while another runs. Not part of the token maker's interface.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*qzemu_call_hook)(const char* function, void* context);

// Also given as the function, without the library's lock held, each time a
// blocking C_WaitForSlotEvent has found no event and goes on waiting.
#define QZEMU_HOOK_WAIT_BLOCKED "C_WaitForSlotEvent (blocked)"

// Sets the hook (null removes it). Set it while no call is running.
void qzemu_set_call_hook(qzemu_call_hook hook, void* context);

#ifdef __cplusplus
}
#endif
