// A private emulator store for one test: a temporary directory that
// QZPKCS11_EMULATOR_STORE points to, set up through the control tool.
#pragma once

#include <string>
#include <vector>

class EmulatorStore {
public:
    EmulatorStore();  // creates the store (qzemu-ctl init)
    ~EmulatorStore(); // removes it and restores the environment
    EmulatorStore(const EmulatorStore&) = delete;
    EmulatorStore& operator=(const EmulatorStore&) = delete;

    const std::string& directory() const { return directory_; }

    // Runs qzemu-ctl with the arguments; returns its standard output and
    // fails the test when it exits non-zero.
    std::string ctl(const std::vector<std::string>& args) const;
    // The exit status only (for commands expected to fail).
    int ctlStatus(const std::vector<std::string>& args) const;

    // add-reader, then add-token with the extra options; returns the slot id.
    unsigned long addToken(const std::vector<std::string>& tokenOptions = {}) const;

    static std::string libraryPath();
    static std::string ctlPath();

private:
    std::string directory_;
    std::string previous_;
    bool hadPrevious_ = false;
};
