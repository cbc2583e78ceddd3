/*
 * Collects the process's syslog lines in one global list instead of sending them on. Each replaced
 * entry point formats its line in record(), which splits off the module name, appends the result
 * under g_mutex and then wakes waitUntil(). The capture objects hold no state of their own: they
 * read and clear the shared list, so two alive at once would empty each other's records.
 */
#include "pam_syslog_capture.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <mutex>

// <syslog.h> stays out: this file defines the functions it declares.

namespace {

std::mutex g_mutex;
std::vector<PamLogRecord> g_records;
// Wakes waitUntil on every new record and on wake(); a mutex of its own, so
// a waiter's condition may read the records.
std::mutex g_waitMutex;
std::condition_variable g_changed;

void notifyWaiters()
{
    // Taking the waiters' mutex keeps a notification from falling between a waiter's check of its
    // condition and its going to sleep, where it would be lost.
    const std::lock_guard<std::mutex> lock(g_waitMutex);
    g_changed.notify_all();
}

PamLogRecord parseRecord(int priority, const std::string& line)
{
    PamLogRecord record;
    // The low three bits are the level: LOG_AUTHPRIV | LOG_ERR is 83, and 83 & 7 gives 3, LOG_ERR.
    record.priority = priority & 0x07;
    const std::size_t open = line.find('(');
    const std::size_t close = line.find("): ");
    // For "pam_qz_nopki(service:auth): text" open is 12 and close is 25, so the text starts at 28.
    // A line whose first "): " comes before its first "(" is not taken as prefixed.
    if (open != std::string::npos && close != std::string::npos && open < close) {
        record.module = line.substr(0, open);
        record.text = line.substr(close + 3);
    } else if (line.compare(0, 4, "PAM ") == 0) {
        // Logged without a module running (no PAM handle): "PAM text".
        record.module = "PAM";
        record.text = line.substr(4);
    } else {
        record.text = line;
    }
    return record;
}

void record(int priority, const char* format, va_list args)
{
    char* line = nullptr;
    if (vasprintf(&line, format, args) < 0) {
        return;
    }
    PamLogRecord parsed = parseRecord(priority, line);
    std::free(line);
    {
        // g_mutex is released before notifyWaiters() takes g_waitMutex. A waiter locks them the
        // other way round when its condition reads the records, so holding both here could
        // deadlock.
        std::lock_guard<std::mutex> lock(g_mutex);
        g_records.push_back(std::move(parsed));
    }
    notifyWaiters();
}

} // namespace

// The C library's entry points, replaced for the whole test program.
extern "C" {
__attribute__((visibility("default"))) void __syslog_chk(int priority, int, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    record(priority, format, args);
    va_end(args);
}

__attribute__((visibility("default"))) void __vsyslog_chk(int priority, int, const char* format, va_list args)
{
    record(priority, format, args);
}

__attribute__((visibility("default"))) void syslog(int priority, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    record(priority, format, args);
    va_end(args);
}

__attribute__((visibility("default"))) void vsyslog(int priority, const char* format, va_list args)
{
    record(priority, format, args);
}
}

PamSyslogCapture::PamSyslogCapture()
{
    clear();
}

PamSyslogCapture::~PamSyslogCapture()
{
    clear();
}

std::vector<PamLogRecord> PamSyslogCapture::records() const
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_records;
}

std::vector<PamLogRecord> PamSyslogCapture::recordsOf(const std::string& module) const
{
    std::vector<PamLogRecord> result;
    for (const PamLogRecord& r : records()) {
        if (r.module == module) {
            result.push_back(r);
        }
    }
    return result;
}

bool PamSyslogCapture::contains(int priority, const std::string& text) const
{
    for (const PamLogRecord& r : records()) {
        if (r.priority == priority && r.text == text) {
            return true;
        }
    }
    return false;
}

bool PamSyslogCapture::containsFragment(const std::string& fragment) const
{
    for (const PamLogRecord& r : records()) {
        if (r.text.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void PamSyslogCapture::clear()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_records.clear();
}

bool PamSyslogCapture::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) const
{
    // The condition runs with g_waitMutex held, so it must not log or call wake(), which would
    // lock the same mutex again. It is checked once before any sleep and once more when the limit
    // passes.
    std::unique_lock<std::mutex> lock(g_waitMutex);
    return g_changed.wait_for(lock, limit, condition);
}

void PamSyslogCapture::wake()
{
    notifyWaiters();
}
