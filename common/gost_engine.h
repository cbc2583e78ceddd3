#pragma once

// Loads OpenSSL's GOST engine once per process and makes it the default for
// the algorithms it provides. A certificate carrying a GOST key decodes its
// public key only when the engine is already present at parse time, so code
// that parses certificates calls this first. False when the engine is
// unavailable; the failure is logged once.
bool ensureGostEngine();
