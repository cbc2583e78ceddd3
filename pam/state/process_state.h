#ifndef QZDV_PROCESS_STATE_H
#define QZDV_PROCESS_STATE_H

/* What the product's PAM modules share in one process: the count of the
 * transactions that use the token library, and which transaction holds each
 * token. The stack loads every module with local scope, so state kept inside
 * a module is that module's alone; this small private library is loaded once
 * per process (by its soname) whichever module needs it first, and its state
 * lives as long as any module of the product is loaded, and a forked child
 * gets its own. The interface is plain C, so that modules and library built
 * apart still agree on it. */

#include <p11-kit/pkcs11.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The library is built with hidden symbols; these are its interface. */
#define QZDV_STATE_API __attribute__((visibility("default")))

/* One transaction starts using the token library. The first user in the
 * process initialises it with the standard's flag for operating-system
 * locking; a library that the host process initialised itself is left to
 * it. CKR_OK, or the initialisation's failure (nothing counted then), or
 * CKR_HOST_MEMORY when the library could not arrange to start afresh in a
 * forked child. */
QZDV_STATE_API CK_RV qzdv_library_enter(void);

/* The generation of the state: it changes in every forked child, where the
 * state starts afresh (no users, no holds), so that the child initialises
 * the token library itself, as the standard has it. A use or a hold is
 * given back with the generation read when it began: one begun before a
 * fork (carried into the child on the forking thread's stack) is ignored
 * there. */
QZDV_STATE_API unsigned long qzdv_state_generation(void);

/* One transaction's use, entered in generation, ends. The last one
 * finalises the library, only when a transaction of ours initialised it. */
QZDV_STATE_API void qzdv_library_leave_in(unsigned long generation);

enum { QZDV_HOLD_TAKEN = 0, QZDV_HOLD_BUSY = 1 };

/* Takes the token in the slot for owner, waiting up to timeout_ms while
 * another owner holds it (0: no wait). An owner that holds the token takes
 * it again at once; each take is given back once. QZDV_HOLD_TAKEN or
 * QZDV_HOLD_BUSY (not taken). */
QZDV_STATE_API int qzdv_hold_take(CK_SLOT_ID slot, const void* owner, unsigned long timeout_ms);

/* Gives back one take, made in generation, of the token in the slot. */
QZDV_STATE_API void qzdv_hold_give_in(CK_SLOT_ID slot, unsigned long generation);

/* How many transactions wait now for the token in the slot: a waiter counts
 * from the moment it waits on the hold until it has it or gives up. */
QZDV_STATE_API unsigned long qzdv_hold_waiters(CK_SLOT_ID slot);

#ifdef __cplusplus
}
#endif

#endif
