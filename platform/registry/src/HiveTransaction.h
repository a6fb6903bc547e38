#pragma once

#include "HiveCodec.h"
#include "HiveFile.h"
#include "KeyNode.h"
#include "orvane/platform/registry/HiveLocations.h"
#include "orvane/platform/registry/RegistryTypes.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace orvane::platform::registry {

// One operation on a hive: lock its files, read them into one tree, and for
// a change write back the files whose text changed. A change locks both
// files in a fixed order (persistent file, then volatile file); a read takes
// the persistent file's lock alone. Locks are held until the transaction
// ends.
class HiveTransaction {
public:
    enum class Mode { read, write };

    HiveTransaction(RootKey root, const HiveLocations& locations, Mode mode);

    // Locks and reads; kErrorBadDatabase for a damaged file, which is never
    // written over: a write moves it aside first (see detail()). A read
    // takes the tree from the cache when the files have not changed since.
    ErrorCode begin();
    // The tree to change; only for a write.
    KeyNode& tree() { return root_; }
    // The tree as read.
    const KeyNode& view() const { return view_ ? *view_ : root_; }
    ErrorCode commit();
    // Says more about a failure of begin(): where a damaged file went.
    const std::u16string& detail() const { return detail_; }

private:
    struct Part {
        explicit Part(HivePart kind) : kind(kind) {}
        HivePart kind;
        std::unique_ptr<HiveFile> file; // null: this hive has no such part
        bool refused = false;           // the folder failed its checks
        bool exists = false;
        std::string text; // as read
    };

    ErrorCode beginRead();
    ErrorCode readPart(Part& part, KeyNode& into, std::vector<UniqueFd>& opened, FileState& state);
    ErrorCode load(Part& part, KeyNode& into);
    ErrorCode store(Part& part);
    ErrorCode setAside(Part& part);

    Mode mode_;
    std::chrono::milliseconds lockWait_;
    std::u16string detail_;
    Part persistent_{HivePart::persistent};
    Part volatile_{HivePart::volatileKeys};
    KeyNode root_;
    std::shared_ptr<const KeyNode> view_; // a read's tree
};

} // namespace orvane::platform::registry
