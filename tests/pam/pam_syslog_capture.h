#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// One line that libpam or a module sent to syslog (pam_syslog included).
struct PamLogRecord
{
    int priority = 0;     // level only, the facility masked off
    std::string module;   // "pam_qz_nopki" for "pam_qz_nopki(service:auth): text"
    std::string text;     // the message after the module prefix
};

// Records every syslog line of the process while alive. The test program
// itself defines the C library's syslog entry points, which libpam and the
// modules it loads bind to; nothing reaches the real syslog.
class PamSyslogCapture
{
public:
    PamSyslogCapture();
    ~PamSyslogCapture();
    PamSyslogCapture(const PamSyslogCapture&) = delete;
    PamSyslogCapture& operator=(const PamSyslogCapture&) = delete;

    std::vector<PamLogRecord> records() const;
    // Records of one module only.
    std::vector<PamLogRecord> recordsOf(const std::string& module) const;
    // True when a record of the given level has exactly this text.
    bool contains(int priority, const std::string& text) const;
    // True when some record's text contains the fragment.
    bool containsFragment(const std::string& fragment) const;
    void clear();

    // Waits until condition holds, looked at again after every new record
    // and every wake(); false when limit passed first.
    bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) const;
    // Makes waitUntil look again (for conditions that are not log lines).
    static void wake();
};
