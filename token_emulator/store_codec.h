// Text form of the store file: a snapshot (one record per line, strings in
// hexadecimal so that any byte survives, closed by "end"), then a journal of
// transactions appended since the snapshot was written. A transaction is a
// header line "txn LENGTH CHECKSUM" and LENGTH bytes of records that change
// one reader at a time. Decoding is strict: anything unexpected, and a
// transaction whose checksum does not match, is a corrupt store. Only a last
// transaction that is not all there yet (being appended, or cut short by a
// crash before its call returned) is left out: it never took effect.
#pragma once

#include "store_data.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qzemu {

class StoreCorrupt : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StoreCodec {
public:
    // The whole store as a snapshot without journal.
    static std::string encode(const StoreData& data);

    // Snapshot and journal; throws StoreCorrupt. snapshot: the length of the
    // snapshot; committed: the length of the text that took effect (up to the
    // last complete transaction).
    static StoreData decode(std::string_view text, size_t& snapshot, size_t& committed);
    static StoreData decode(std::string_view text);

    // Applies the complete transactions at the start of text (journal that
    // follows what data already holds); returns the length they take.
    static size_t applyJournal(std::string_view text, StoreData& data);

    // What a change can leave out of its transaction: each reader's and
    // token's line and the fault lines before the change.
    struct Outline {
        std::vector<CK_SLOT_ID> slots;
        std::vector<std::string> readerLines;
        std::vector<std::string> tokenLines; // empty: no token
        std::string faultLines;
    };
    static Outline outline(const StoreData& data);

    // The transaction (header included) that turns the store the outline was
    // taken of into data, from the outline and the object tables' change
    // lists, which it empties. Empty when the change added or removed
    // readers or tokens, which only a new snapshot records.
    static std::string transaction(StoreData& data, const Outline& before);
    // Whether data is still what the outline was taken of (the object
    // tables' change lists are emptied).
    static bool unchanged(StoreData& data, const Outline& before);
};

std::string toHex(const Bytes& bytes);
Bytes fromHex(std::string_view hex); // throws StoreCorrupt

} // namespace qzemu
