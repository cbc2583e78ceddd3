#pragma once

#include <cstddef>
#include <string>

// Overwrites memory in a way the compiler may not drop as a dead store.
void wipeMemory(void* data, std::size_t size);

// Overwrites and frees a NUL-terminated secret that libpam or the
// conversation handed over on the malloc heap (answers, PAM data).
void wipeAndFree(char* secret);

// A PIN or account password. Every buffer it ever used is overwritten before
// it is released: heap blocks through the allocator, the inline buffer of a
// short string on destruction and after a move. Not copyable, so no stray
// plain copy survives by accident.
class SecretString
{
public:
    SecretString() = default;
    SecretString(const char* data, std::size_t size);
    explicit SecretString(const char* text);
    SecretString(SecretString&& other) noexcept;
    SecretString& operator=(SecretString&& other) noexcept;
    SecretString(const SecretString&) = delete;
    SecretString& operator=(const SecretString&) = delete;
    ~SecretString();

    // A zero-filled secret of the given size, for a library call to fill.
    static SecretString ofSize(std::size_t size);
    char* writableData() { return &m_value[0]; }
    // Keeps the first size bytes and wipes the rest.
    void truncate(std::size_t size);

    const char* c_str() const { return m_value.c_str(); }
    const char* data() const { return m_value.data(); }
    std::size_t size() const { return m_value.size(); }
    bool empty() const { return m_value.empty(); }
    bool operator==(const char* text) const { return m_value == text; }

    // Empties the string, overwriting what it held.
    void clear();

private:
    template <typename T>
    struct WipingAllocator
    {
        using value_type = T;
        WipingAllocator() = default;
        template <typename U>
        WipingAllocator(const WipingAllocator<U>&) noexcept
        {
        }
        T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
        void deallocate(T* p, std::size_t n) noexcept
        {
            wipeMemory(p, n * sizeof(T));
            std::allocator<T>().deallocate(p, n);
        }
        template <typename U>
        bool operator==(const WipingAllocator<U>&) const noexcept
        {
            return true;
        }
        template <typename U>
        bool operator!=(const WipingAllocator<U>&) const noexcept
        {
            return false;
        }
    };

    std::basic_string<char, std::char_traits<char>, WipingAllocator<char>> m_value;
};
