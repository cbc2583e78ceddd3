/*
 * Takes a snapshot of a file at construction and puts it back at destruction, keeping an absent
 * file apart from an empty one. Both writing calls go through write(), which first makes missing
 * parent directories and notes the topmost one for removal at the end.
 */
#include "scoped_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

ScopedFile::ScopedFile(std::string path)
    : m_path(std::move(path))
{
    std::ifstream in(m_path, std::ios::binary);
    m_existed = in.is_open();
    if (m_existed) {
        m_content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
}

ScopedFile::~ScopedFile()
{
    if (m_existed) {
        std::ofstream(m_path, std::ios::binary | std::ios::trunc) << m_content;
    } else {
        std::remove(m_path.c_str());
    }
    if (!m_createdDirectory.empty()) {
        std::error_code ignored;
        fs::remove_all(m_createdDirectory, ignored);
    }
}

void ScopedFile::createParentDirectories()
{
    fs::path outermost;
    // Climbs from the file's directory to the first existing ancestor, so the last missing one
    // seen is the outermost: for /etc/sssd/sssd.conf with only /etc present, the loop stops at
    // /etc with outermost = /etc/sssd.
    for (fs::path dir = fs::path(m_path).parent_path(); !dir.empty() && !fs::exists(dir); dir = dir.parent_path()) {
        outermost = dir;
    }
    if (outermost.empty()) {
        return;
    }
    std::error_code error;
    if (!fs::create_directories(fs::path(m_path).parent_path(), error)) {
        throw std::runtime_error("cannot create the directory of " + m_path + ": " + error.message());
    }
    if (m_createdDirectory.empty()) {
        m_createdDirectory = outermost.string();
    }
}

void ScopedFile::write(const std::string& content)
{
    createParentDirectories();
    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) {
        throw std::runtime_error("cannot write " + m_path);
    }
}

void ScopedFile::append(const std::string& content)
{
    // The read finishes before write() truncates the file; a missing file reads as empty, so
    // append then creates it.
    write(read() + content);
}

void ScopedFile::remove() const
{
    std::remove(m_path.c_str());
}

std::string ScopedFile::read() const
{
    std::ifstream in(m_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
