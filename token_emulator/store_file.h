// The store directory shared by every process that loads the library: one
// state file under a lock file, both mode 0600. Writers hold the lock and
// append each change as a journal transaction (synced before the call
// returns); when the journal outgrows the snapshot before it, or readers or
// tokens come and go, they write a new snapshot to a temporary file and
// rename it over the state file. Readers need no lock: a rename is atomic
// and an unfinished append is left out. They look at the file once per call
// and read it again only when its identity (inode, size, modification time)
// changed; when it only grew they read just the new transactions.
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
    // The content as the last current() or update() left it.
    const StoreData& cached() const { return data_; }

    // Read-modify-write under the lock: mutate changes the latest content in
    // place and answers whether to write it. When it answers false it must
    // have changed nothing. Throws StoreCorrupt, or std::system_error when
    // the store is missing or cannot be written; the cached content is then
    // dropped, so the next call reads the file again.
    void update(const std::function<bool(StoreData&)>& mutate);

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
    // Brings data_ up to the file with that identity.
    void refresh(const Identity& id);
    void loadAll(const Identity& id);
    bool loadAppended(const Identity& id);
    void writeSnapshot(const StoreData& data);
    void append(const std::string& transaction, const Identity& id);
    void forget();

    std::string directory_;
    std::string statePath_;
    std::string lockPath_;
    StoreData data_;
    Identity loaded_;
    bool haveData_ = false;
    size_t snapshot_ = 0;  // length of the snapshot at the start of the file
    size_t committed_ = 0; // length of the text data_ holds (the rest is unfinished)
    std::string head_;     // the first lines of the snapshot, which tell it from any other
};

} // namespace qzemu
