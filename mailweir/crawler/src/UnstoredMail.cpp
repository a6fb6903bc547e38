#include "orvane/mailweir/UnstoredMail.h"

#include "orvane/mailweir/NewMailSignal.h"

namespace orvane {

UnstoredMail& UnstoredMail::instance() {
    static UnstoredMail list;
    return list;
}

void UnstoredMail::add(const std::u16string& url, const std::u16string& folderPath,
                       const vestrel::DateTime& created) {
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        first = entries_.empty();
        entries_[url] = Entry{folderPath, created};
    }
    // The sync may be asleep until the next change; from now on it offers the
    // kept mail again every few seconds. Only the first wakes it, so a sync
    // that fails again does not wake itself at once.
    if (first) {
        NewMailSignal::instance().raise();
    }
}

void UnstoredMail::remove(const std::u16string& url) {
    std::lock_guard lock(mutex_);
    entries_.erase(url);
}

bool UnstoredMail::contains(const std::u16string& url) const {
    std::lock_guard lock(mutex_);
    return entries_.contains(url);
}

std::vector<std::u16string> UnstoredMail::urls() const {
    std::lock_guard lock(mutex_);
    std::vector<std::u16string> out;
    out.reserve(entries_.size());
    for (const auto& [url, entry] : entries_) {
        out.push_back(url);
    }
    return out;
}

std::size_t UnstoredMail::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

vestrel::DateTime UnstoredMail::earliestOf(const std::u16string& folderPath) const {
    std::lock_guard lock(mutex_);
    vestrel::DateTime earliest;
    for (const auto& [url, entry] : entries_) {
        if (entry.folderPath != folderPath || entry.created == vestrel::DateTime()) {
            continue;
        }
        if (earliest == vestrel::DateTime() || entry.created < earliest) {
            earliest = entry.created;
        }
    }
    return earliest;
}

void UnstoredMail::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace orvane
