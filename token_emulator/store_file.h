// The store directory shared by every process that loads the library: one
// state file replaced atomically (temporary file, rename) under a lock file,
// both mode 0600. Readers need no lock since a rename is atomic; they re-read
// the file only when its identity (inode, size, modification time) changed.
#pragma once

#include "store_data.h"

#include <sys/types.h>

#include <functional>
#include <string>

namespace qzemu {

class StoreFile {
public:
    explicit StoreFile(std::string directory);

    // The fixed store directory, or the one QZPKCS11_EMULATOR_STORE names
    // (ignored in setuid processes).
    static std::string defaultDirectory();

    const std::string& directory() const { return directory_; }
    bool exists() const;

    // The current content; re-read only when the file changed. No store
    // gives empty data. Throws StoreCorrupt on a damaged file.
    const StoreData& current();

    // Read-modify-write under the lock. Throws StoreCorrupt, or
    // std::system_error when the store is missing or cannot be written.
    void update(const std::function<void(StoreData&)>& mutate);

    // Creates the directory (0700) and an empty state file when missing.
    void create();

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        long long mtimeNs = 0;
        bool operator==(const Identity& o) const
        {
            return device == o.device && inode == o.inode && size == o.size && mtimeNs == o.mtimeNs;
        }
    };

    bool identity(Identity& out) const;
    void load(const Identity& id);
    void write(const StoreData& data);

    std::string directory_;
    std::string statePath_;
    std::string lockPath_;
    StoreData data_;
    Identity loaded_;
    bool haveData_ = false;
};

} // namespace qzemu
