// No buffer that held a password hash goes back to the allocator without
// being overwritten: this program's operator delete looks into every block
// freed while a password file edit runs and counts those that still hold a
// marked hash.

#include "password_file_editor.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <new>

namespace {

const char kHash[] = "$6$rounds=5000$WIPEMEwipeme$Kq0dV7";
std::atomic<bool> g_watching { false };
std::atomic<int> g_unwiped { 0 };

void inspect(void* block)
{
    if (block == nullptr || !g_watching.load()) {
        return;
    }
    const std::size_t size = malloc_usable_size(block);
    if (memmem(block, size, kHash, sizeof(kHash) - 1) != nullptr) {
        ++g_unwiped;
    }
}

// Counts the blocks freed unwiped while alive.
class FreedBlockWatch
{
public:
    FreedBlockWatch()
    {
        g_unwiped = 0;
        g_watching = true;
    }
    ~FreedBlockWatch() { g_watching = false; }
    FreedBlockWatch(const FreedBlockWatch&) = delete;
    FreedBlockWatch& operator=(const FreedBlockWatch&) = delete;
    int unwiped() const { return g_unwiped.load(); }
};

} // namespace

void* operator new(std::size_t size)
{
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    inspect(block);
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    inspect(block);
    std::free(block);
}

namespace {

// A line exactly as long as its buffer, so any growth must move it.
std::string tightLine(const std::string& text)
{
    std::string line;
    line.reserve(text.size());
    line = text;
    line.shrink_to_fit();
    return line;
}

TEST(HashWipeTest, GrowingLinesLeaveNoHashBehind)
{
    std::vector<std::string> shadow = { tightLine(std::string("ann:") + kHash + ":19000:0::7:::") };
    std::vector<std::string> groupShadow = { tightLine(std::string("qz_local_pin:") + kHash + "::bob") };
    {
        const FreedBlockWatch watch;
        ASSERT_EQ(PasswordFileEditor::setMaxDaysInLines(nullptr, shadow, "ann", "9999", "/etc/shadow"), 1);
        PasswordFileEditor::moveInGroupLines(groupShadow, "ann", false, true);
        EXPECT_EQ(watch.unwiped(), 0);
    }
    EXPECT_EQ(shadow.front(), std::string("ann:") + kHash + ":19000:0:9999:7:::");
    EXPECT_EQ(groupShadow.front(), std::string("qz_local_pin:") + kHash + "::bob,ann");
}

TEST(HashWipeTest, FileEditsLeaveNoHashBehind)
{
    const TempDir dir("dv-wipe");
    PasswordFileEditor::Paths paths { dir.path() + "/shadow", dir.path() + "/group", dir.path() + "/gshadow" };
    std::string shadow;
    for (int i = 0; i < 50; ++i) {
        shadow += "user" + std::to_string(i) + ":" + kHash + ":19000:0::7:::\n";
    }
    std::ofstream(paths.shadow) << shadow << "ann:" << kHash << ":19000:0::7:::\n";
    std::ofstream(paths.group) << "qz_local_pin:x:1001:bob\nqz_local_pass:x:1002:ann\n";
    std::ofstream(paths.groupShadow) << "qz_local_pin:" << kHash << "::bob\nqz_local_pass:!::ann\n";
    const PasswordFileEditor editor(nullptr, paths);

    const FreedBlockWatch watch;
    EXPECT_TRUE(editor.hasShadowEntry("ann"));
    EXPECT_TRUE(editor.setDaysToChangePassword("ann", "9999"));
    EXPECT_TRUE(editor.moveToPinGroup("ann", true, true));
    EXPECT_EQ(watch.unwiped(), 0);
}

} // namespace
