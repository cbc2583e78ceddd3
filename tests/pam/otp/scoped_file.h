#pragma once

#include <string>

// A system file that a test rewrites or removes (inside the sandbox only);
// what it held before, or its absence, comes back on destruction. Writing
// creates missing directories (a fixture may lack /etc/sssd, say); the
// directories it created go again on destruction.
class ScopedFile
{
public:
    explicit ScopedFile(std::string path);
    ~ScopedFile();
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;

    void write(const std::string& content);
    void append(const std::string& content);
    void remove() const;
    std::string read() const;

private:
    void createParentDirectories();

    std::string m_path;
    bool m_existed = false;
    std::string m_content;
    std::string m_createdDirectory; // the outermost directory write() created
};
