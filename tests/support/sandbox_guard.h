#pragma once

#include <QString>

// True only inside dv-sandbox: its private /etc carries a marker file that
// the real /etc never has, and it exports DV_IN_SANDBOX.
bool insideSandbox();

// The distribution fixture the sandbox was built from ("astra", "redos73"...),
// empty outside.
QString sandboxDistro();

// For tests that write system files: aborts the whole test program (not just
// one test) outside the sandbox, before anything is touched.
void requireSandbox();
