#include "HiveTransaction.h"

#include "HiveCache.h"
#include "orvane/platform/runtime/RuntimeFolder.h"
#include "vestrel/TextEncoding.h"

#include <cerrno>

namespace orvane::platform::registry {
namespace {

const char* persistentFileName(RootKey root) {
    switch (root) {
    case RootKey::currentUser:
        return "hkcu.json";
    case RootKey::localMachine:
        return "hklm.json";
    case RootKey::classesRoot:
        break;
    }
    return "hkcr.json";
}

// The volatile hive's folder: the per-user runtime folder unless the
// locations name another, checked on every transaction so that a folder
// removed or opened up since the last one is noticed.
ErrorCode checkRuntimeFolder(std::filesystem::path& folder) {
    if (folder.empty()) {
        folder = runtimeFolderPath();
    }
    const FolderCheck check = ensurePrivateFolder(folder);
    if (check) {
        return kErrorSuccess;
    }
    if (check.error == EINVAL) {
        return kErrorInvalidParameter;
    }
    if (check.unsafe || check.error == EACCES || check.error == EPERM || check.error == EROFS) {
        return kErrorAccessDenied;
    }
    return kErrorFileNotFound;
}

} // namespace

HiveTransaction::HiveTransaction(RootKey root, const HiveLocations& locations, Mode mode)
    : mode_(mode), lockWait_(locations.lockWait) {
    bool user = root == RootKey::currentUser;
    auto folder = user ? locations.userFolder : locations.machineFolder;
    persistent_.file = std::make_unique<HiveFile>(folder / persistentFileName(root), user);
    if (!user) {
        return;
    }
    std::filesystem::path runtime = locations.runtimeFolder;
    ErrorCode checked = checkRuntimeFolder(runtime);
    volatile_.refused = checked != kErrorSuccess;
    if (!volatile_.refused) {
        volatile_.file = std::make_unique<HiveFile>(runtime / "hkcu-volatile.json", true);
    }
}

ErrorCode HiveTransaction::begin() {
    if (mode_ == Mode::read) {
        return beginRead();
    }
    if (auto error = load(persistent_, root_)) {
        return error;
    }
    if (!volatile_.file) {
        return kErrorSuccess;
    }
    KeyNode volatileRoot;
    if (auto error = load(volatile_, volatileRoot)) {
        return error;
    }
    mergeVolatileKeys(root_, volatileRoot);
    return kErrorSuccess;
}

// The persistent file's lock first, then the files' states: unchanged files
// give the tree already parsed. Otherwise the files are read, from the
// descriptors whose states key the cache, so that a tree is never kept under
// a later state. The volatile file's lock is not needed: every change of the
// hive holds the persistent file's lock from its read to its last rename, so
// the shared one keeps both files still.
ErrorCode HiveTransaction::beginRead() {
    if (auto error = persistent_.file->lock(false, lockWait_)) {
        return error;
    }
    std::string hive = persistent_.file->path().string();
    HiveCache::Files now{fileStateAt(persistent_.file->path()), {}};
    if (volatile_.file) {
        hive += "\n" + volatile_.file->path().string();
        now.volatileKeys = fileStateAt(volatile_.file->path());
    }
    view_ = HiveCache::instance().find(hive, now);
    if (view_) {
        return kErrorSuccess;
    }
    // Unchanged files are the same whole files whatever the lock, but files
    // read now must be read under the lock every writer takes.
    if (auto error = persistent_.file->relockIfReplaced(lockWait_)) {
        return error;
    }
    std::vector<UniqueFd> opened;
    HiveCache::Files read;
    auto tree = std::make_shared<KeyNode>();
    if (auto error = readPart(persistent_, *tree, opened, read.persistent)) {
        return error;
    }
    if (volatile_.file) {
        KeyNode volatileRoot;
        if (auto error = readPart(volatile_, volatileRoot, opened, read.volatileKeys)) {
            return error;
        }
        mergeVolatileKeys(*tree, volatileRoot);
    }
    view_ = tree;
    HiveCache::instance().store(hive, read, std::move(tree), std::move(opened));
    return kErrorSuccess;
}

ErrorCode HiveTransaction::readPart(Part& part, KeyNode& into, std::vector<UniqueFd>& opened,
                                    FileState& state) {
    UniqueFd file;
    if (auto error = part.file->read(part.text, part.exists, &file, &state)) {
        return error;
    }
    if (!part.exists) {
        return kErrorSuccess;
    }
    opened.push_back(std::move(file));
    const ErrorCode error = decodeHive(part.text, part.kind, into);
    part.text = std::string(); // kept only by writes, to compare
    return error;
}

ErrorCode HiveTransaction::load(Part& part, KeyNode& into) {
    if (auto error = part.file->lock(mode_ == Mode::write, lockWait_)) {
        return error;
    }
    ErrorCode error = part.file->read(part.text, part.exists);
    if (!error && part.exists) {
        error = decodeHive(part.text, part.kind, into);
    }
    if (error == kErrorBadDatabase && mode_ == Mode::write) {
        return setAside(part);
    }
    return error;
}

// A damaged file would refuse every change for ever: it goes aside, kept
// whole for whoever wants to look into it, and the hive starts afresh. The
// change that found it is not made; the caller learns of the move.
ErrorCode HiveTransaction::setAside(Part& part) {
    std::filesystem::path where;
    const auto damaged = vestrel::fromNarrow(part.file->path().string(), vestrel::kEncodingUtf8);
    if (part.file->moveAside(where) != kErrorSuccess) {
        detail_ = u"The registry file " + damaged + u" is damaged and could not be moved aside.";
        return kErrorBadDatabase;
    }
    detail_ = u"The registry file " + damaged + u" was damaged; it was moved to " +
              vestrel::fromNarrow(where.string(), vestrel::kEncodingUtf8) +
              u" and a fresh one was started.";
    return kErrorBadDatabase;
}

// The volatile file goes first: should the second write fail, a deleted key
// cannot come back through volatile keys that still name it as their parent.
ErrorCode HiveTransaction::commit() {
    if (volatile_.refused && root_.hasVolatileBelow()) {
        return kErrorAccessDenied;
    }
    if (volatile_.file) {
        if (auto error = store(volatile_)) {
            return error;
        }
    }
    return store(persistent_);
}

ErrorCode HiveTransaction::store(Part& part) {
    std::string text = encodeHive(root_, part.kind);
    if (text == part.text) {
        return kErrorSuccess;
    }
    if (!part.exists && text == encodeHive(KeyNode(), part.kind)) {
        return kErrorSuccess;
    }
    if (auto error = part.file->write(text)) {
        return error;
    }
    part.text = std::move(text);
    part.exists = true;
    return kErrorSuccess;
}

} // namespace orvane::platform::registry
