#pragma once

// One transaction's use of the token library. The library is process-wide
// and a host process may run several logons at once on different threads,
// with any of our modules: it is initialised (with the standard's flag for
// operating-system locking) by the first use in the process and finalised
// when the last one ends, counted across the modules, so that no transaction
// finalises it under another. A library the host process initialised itself
// is left to it. Throws TokenException when the library cannot be
// initialised.
class TokenLibraryUse
{
public:
    TokenLibraryUse();
    ~TokenLibraryUse();
    TokenLibraryUse(const TokenLibraryUse&) = delete;
    TokenLibraryUse& operator=(const TokenLibraryUse&) = delete;

private:
    // The shared state's generation this use was counted in: a forked child
    // that runs on with this object never counted it.
    const unsigned long m_generation;
};
