#pragma once

#include "HiveFile.h"
#include "KeyNode.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvane::platform::registry {

// The hives this process read last, parsed, with the state of their files
// when read: a read whose files are still in that state (compared under
// their shared locks) takes the tree from here instead of reading and
// parsing them again. Writes always read afresh. The files stay open while
// their tree is kept, so that no other file can take over their identity.
class HiveCache {
public:
    // A hive's persistent file and, for the user's hive, its volatile file.
    struct Files {
        FileState persistent;
        FileState volatileKeys;
    };

    static HiveCache& instance();

    // The tree read from files in exactly these states, or null.
    std::shared_ptr<const KeyNode> find(const std::string& hive, const Files& files);
    void store(const std::string& hive, const Files& files, std::shared_ptr<const KeyNode> tree,
               std::vector<UniqueFd> opened);

private:
    // A process uses a few hives; the least recently used goes first.
    static constexpr std::size_t kMaxHives = 4;

    struct Entry {
        std::string hive;
        Files files;
        std::shared_ptr<const KeyNode> tree;
        std::vector<UniqueFd> opened;
    };

    std::mutex lock_;
    std::vector<Entry> entries_; // most recently used last
};

} // namespace orvane::platform::registry
