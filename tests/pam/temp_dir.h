#pragma once

#include <string>

// A fresh directory under $TMPDIR (or /tmp), removed with its files on
// destruction.
class TempDir
{
public:
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};
