#include "orvane/platform/shell/ChangeNotifier.h"

#include <algorithm>
#include <map>
#include <orvane/platform/runtime/ReadinessSignal.h>
#include <sys/inotify.h>
#include <unordered_map>

namespace orvane::platform::shell {

namespace fs = std::filesystem;

namespace {

// Deletions are not reported, only kept track of, so that a name made
// again is a new file.
constexpr std::uint32_t kFolderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                      IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
constexpr std::uint32_t kTrashMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW;
// The kernel queues both halves of a rename together, so the second half
// of a move is either already there or follows at once; a move out of the
// watched folders never gets one.
constexpr int kMoveHalfWaitMs = 20;

// Without "." or ".." parts and without a trailing separator, so that paths
// compare as texts.
fs::path normalFolder(const fs::path& folder) {
    fs::path normal = folder.lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

std::string nameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

// A Maildir's cur, new or tmp folder: mail programs deliver into tmp,
// rename into new, and rename again into cur whenever a flag changes. The
// three may be made one after the other while the parent is watched, so a
// folder is known for one only once its siblings are there.
bool isMaildirFolder(const fs::path& folder) {
    const std::string name = folder.filename().string();
    if (name != "cur" && name != "new" && name != "tmp") {
        return false;
    }
    const fs::path maildir = folder.parent_path();
    return isFolder(maildir / "cur") && isFolder(maildir / "new") && isFolder(maildir / "tmp");
}

} // namespace

// Every entry of the folders known, with its path.
std::vector<ChangeNotifier::Found>
ChangeNotifier::entriesOf(const FolderSnapshot& snapshot,
                          const std::map<int, std::string>& folders) {
    std::vector<Found> entries;
    for (const auto& [wd, listing] : snapshot.folders()) {
        const auto folder = folders.find(wd);
        if (folder == folders.end()) {
            continue;
        }
        for (const auto& [name, file] : listing) {
            entries.push_back({folder->second + "/" + name, file.identity, file.isFolder});
        }
    }
    return entries;
}

std::error_code ChangeNotifier::open(const std::vector<fs::path>& roots, const fs::path& trashFiles,
                                     std::unique_ptr<ChangeNotifier>& notifier, FirstWalk walk,
                                     const std::vector<fs::path>& leftOut) {
    std::unique_ptr<InotifyReader> reader;
    if (const auto error = InotifyReader::open(reader)) {
        return error;
    }
    notifier = std::make_unique<ChangeNotifier>(std::move(reader), roots, trashFiles, leftOut);
    if (walk == FirstWalk::beforeOpenReturns) {
        notifier->walkAll();
        return {};
    }
    // Held here, before the thread runs, so that no idle loop signals first.
    ReadinessSignal::ofProcess().hold();
    try {
        notifier->firstWalk_ = std::thread([walker = notifier.get()] {
            walker->walkAll();
            ReadinessSignal::ofProcess().release();
        });
    } catch (const std::system_error&) {
        ReadinessSignal::ofProcess().release();
        notifier->walkAll(); // no thread to be had: walked here after all
    }
    return {};
}

void ChangeNotifier::walkAll() {
    for (const auto& root : roots_) {
        watchTree(root, nullptr);
    }
    watchTrash();
}

void ChangeNotifier::finishFirstWalk() {
    if (firstWalk_.joinable()) {
        firstWalk_.join();
    }
}

std::size_t ChangeNotifier::watchCount() {
    finishFirstWalk();
    return reader_->folders().size();
}

InotifyReader& ChangeNotifier::reader() {
    finishFirstWalk();
    return *reader_;
}

ChangeNotifier::ChangeNotifier(std::unique_ptr<InotifyReader> reader, std::vector<fs::path> roots,
                               const fs::path& trashFiles, std::vector<fs::path> leftOut)
    : reader_(std::move(reader)), roots_(std::move(roots)), trashFiles_(normalFolder(trashFiles)),
      leftOut_(std::move(leftOut)) {
    for (auto& root : roots_) {
        root = normalFolder(root);
    }
    for (auto& folder : leftOut_) {
        folder = normalFolder(folder);
    }
}

ChangeNotifier::~ChangeNotifier() {
    stopping_ = true;
    finishFirstWalk();
}

bool ChangeNotifier::isWatchable(const fs::path& folder) const {
    const std::string text = folder.string();
    if (inTrash(text) || text == trashFiles_.string() || isLeftOut(text)) {
        return false;
    }
    for (const auto& root : roots_) {
        const std::string rootText = root.string();
        if (text == rootText) {
            return true;
        }
        if (!isBelow(text, rootText)) {
            continue;
        }
        for (const auto& part : fs::path(text.substr(rootText.size() + 1))) {
            if (part.string().starts_with('.')) {
                return false;
            }
        }
        return true;
    }
    return false;
}

bool ChangeNotifier::isLeftOut(const std::string& folder) const {
    for (const auto& leftOut : leftOut_) {
        if (folder == leftOut.string() || isBelow(folder, leftOut.string())) {
            return true;
        }
    }
    return isMaildirFolder(folder);
}

// A file's event from a folder watched before it was known to be left out
// (a Maildir whose last folder came after the first): the folder's watches
// end, and the event is not reported.
bool ChangeNotifier::leaveOutFolderOf(const std::string& path) {
    const std::string folder = folderOf(path);
    if (!isLeftOut(folder)) {
        return false;
    }
    forgetTree(folder);
    return true;
}

bool ChangeNotifier::inTrash(const std::string& path) const {
    return !trashFiles_.empty() && isBelow(path, trashFiles_.string());
}

// Watches the folder and every watchable folder below it, each before it is
// read, so that nothing written into it is missed: what was there already
// is read, what comes later is an event. Files not known before are added
// to found when it is given. Links are entries, never followed.
void ChangeNotifier::watchTree(const fs::path& folder, std::vector<ShellChange>* found) {
    std::vector<std::string> todo{folder.string()};
    std::vector<KnownEntry> entries;
    while (!todo.empty() && !stopping_.load(std::memory_order_relaxed)) {
        const std::string current = std::move(todo.back());
        todo.pop_back();
        std::error_code error;
        if (!fs::is_directory(fs::symlink_status(current, error)) || !isWatchable(current)) {
            continue;
        }
        const int wd = reader_->watch(current, kFolderMask);
        if (wd < 0) {
            continue;
        }
        known_.ensure(wd);
        entries.clear();
        readFolder(current, entries);
        for (auto& entry : entries) {
            const std::string path = current + "/" + entry.name;
            const bool isFolder = entry.isFolder;
            const bool isNew = known_.add(wd, std::move(entry));
            if (isFolder) {
                todo.push_back(path);
            } else if (isNew && found != nullptr) {
                found->push_back({ShellEvent::create, path, {}});
            }
        }
    }
}

// The trash folder itself is watched and read, not what lies below it.
void ChangeNotifier::watchTrash() {
    if (trashFiles_.empty()) {
        return;
    }
    const int wd = reader_->watch(trashFiles_.string(), kTrashMask);
    if (wd < 0) {
        return;
    }
    known_.ensure(wd);
    std::vector<KnownEntry> entries;
    readFolder(trashFiles_.string(), entries);
    for (auto& entry : entries) {
        known_.add(wd, std::move(entry));
    }
}

void ChangeNotifier::forgetTree(const std::string& folder) {
    for (const int wd : reader_->unwatchTree(folder)) {
        known_.forget(wd);
    }
}

void ChangeNotifier::reportMove(const std::string& from, const std::string& to, bool isFolder,
                                std::vector<ShellChange>& changes) const {
    if (inTrash(to) && !inTrash(from)) {
        changes.push_back({isFolder ? ShellEvent::removeFolder : ShellEvent::deleteItem, from, to});
    } else {
        changes.push_back({isFolder ? ShellEvent::renameFolder : ShellEvent::renameItem, from, to});
    }
}

// A move that a walk of the folders after an overflow has reported already:
// its old name is gone from what is known and its new one is the same file.
bool ChangeNotifier::alreadyMoved(const FolderEvent& move) const {
    const KnownFile* to = known_.find(move.watch, nameOf(move.path));
    FileIdentity identity;
    bool isFolder = false;
    return known_.find(move.fromWatch, nameOf(move.from)) == nullptr && to != nullptr &&
           identityOf(move.path, identity, isFolder) && to->identity == identity;
}

void ChangeNotifier::moved(const FolderEvent& move, std::vector<ShellChange>& changes) {
    if (alreadyMoved(move)) {
        return;
    }
    // Into a left-out folder it is gone as a move out would be; out of one
    // it is new, as a move in.
    if (isLeftOut(folderOf(move.path))) {
        known_.remove(move.fromWatch, nameOf(move.from));
        if (move.isFolder) {
            forgetTree(move.from);
        }
        leaveOutFolderOf(move.path);
        return;
    }
    if (leaveOutFolderOf(move.from)) {
        appeared(move, changes);
        return;
    }
    KnownEntry entry{nameOf(move.path), {}, move.isFolder};
    if (const KnownFile* before = known_.find(move.fromWatch, nameOf(move.from))) {
        entry.identity = before->identity;
    } else {
        identityOf(move.path, entry.identity, entry.isFolder);
    }
    known_.remove(move.fromWatch, nameOf(move.from));
    known_.add(move.watch, std::move(entry));

    const std::string& from = move.from;
    const std::string& to = move.path;
    reportMove(from, to, move.isFolder, changes);
    if (!move.isFolder) {
        return;
    }
    if (inTrash(to) && !inTrash(from)) {
        forgetTree(from);
    } else if (inTrash(from) || !isWatchable(to)) {
        forgetTree(from);
        watchTree(to, nullptr);
    } else {
        reader_->renameTree(from, to);
    }
}

// A new entry: a file is reported unless a read of its new folder did
// already; a folder is watched and read.
void ChangeNotifier::appeared(const FolderEvent& event, std::vector<ShellChange>& changes) {
    if (leaveOutFolderOf(event.path)) {
        return;
    }
    KnownEntry entry{nameOf(event.path), {}, event.isFolder};
    identityOf(event.path, entry.identity, entry.isFolder);
    const bool isNew = known_.add(event.watch, std::move(entry));
    if (event.isFolder) {
        watchTree(event.path, &changes);
    } else if (isNew && !inTrash(event.path)) {
        changes.push_back({ShellEvent::create, event.path, {}});
    }
}

void ChangeNotifier::handle(const FolderEvent& event, std::vector<ShellChange>& changes) {
    using Kind = FolderEvent::Kind;
    switch (event.kind) {
    case Kind::moved:
        moved(event, changes);
        break;
    case Kind::movedOut:
        known_.remove(event.watch, nameOf(event.path));
        if (event.isFolder) {
            forgetTree(event.path);
        }
        break;
    case Kind::movedIn:
    case Kind::created:
        appeared(event, changes);
        break;
    case Kind::deleted:
        known_.remove(event.watch, nameOf(event.path));
        break;
    case Kind::watchEnded:
        known_.forget(event.watch);
        break;
    case Kind::overflow:
        rescan(changes);
        break;
    }
}

// After the kernel lost events: every folder is read again (a folder met
// again keeps its watch, with its path of now), and what differs from what
// was known is reported.
void ChangeNotifier::rescan(std::vector<ShellChange>& changes) {
    const std::vector<Found> before = entriesOf(known_, reader_->folders());
    const std::map<int, std::string> watchedBefore = reader_->folders();
    FolderSnapshot forgotten;
    known_.swap(forgotten);
    for (const auto& root : roots_) {
        watchTree(root, nullptr);
    }
    watchTrash();
    for (const auto& [wd, path] : watchedBefore) {
        if (!known_.folders().contains(wd)) {
            reader_->unwatch(wd);
        }
    }
    reportDifferences(before, entriesOf(known_, reader_->folders()), changes);
}

// The changes as their events would have told them: files that appeared,
// renames and moves found by the file's identity, moves into and out of the
// trash. What vanished needs no report, as a deletion never has one.
void ChangeNotifier::reportDifferences(const std::vector<Found>& before, std::vector<Found> now,
                                       std::vector<ShellChange>& changes) const {
    std::unordered_map<std::string, FileIdentity> oldByPath;
    std::map<FileIdentity, std::string> oldByIdentity;
    for (const auto& entry : before) {
        oldByPath.emplace(entry.path, entry.identity);
        oldByIdentity.emplace(entry.identity, entry.path);
    }
    // Parents before children, so that a moved folder's files go with it.
    std::sort(now.begin(), now.end(),
              [](const Found& a, const Found& b) { return a.path < b.path; });
    std::vector<std::pair<std::string, std::string>> movedFolders;
    const auto insideMovedFolder = [&](const std::string& from, const std::string& to) {
        return std::any_of(movedFolders.begin(), movedFolders.end(), [&](const auto& folder) {
            return isBelow(from, folder.first) && isBelow(to, folder.second) &&
                   from.substr(folder.first.size()) == to.substr(folder.second.size());
        });
    };
    for (const auto& entry : now) {
        const auto old = oldByPath.find(entry.path);
        if (old != oldByPath.end() && old->second == entry.identity) {
            continue;
        }
        const auto was = oldByIdentity.find(entry.identity);
        if (was == oldByIdentity.end()) {
            if (!entry.isFolder && !inTrash(entry.path)) {
                changes.push_back({ShellEvent::create, entry.path, {}});
            }
        } else if (!insideMovedFolder(was->second, entry.path)) {
            reportMove(was->second, entry.path, entry.isFolder, changes);
            if (entry.isFolder) {
                movedFolders.emplace_back(was->second, entry.path);
            }
        }
    }
}

void ChangeNotifier::readChanges(std::vector<ShellChange>& changes) {
    finishFirstWalk();
    const auto handle = [&](const FolderEvent& event) { this->handle(event, changes); };
    while (reader_->read(handle)) {
    }
    while (reader_->movesPending() && reader_->read(handle, kMoveHalfWaitMs)) {
    }
    reader_->endMoves(std::chrono::milliseconds(0), handle);
}

} // namespace orvane::platform::shell
