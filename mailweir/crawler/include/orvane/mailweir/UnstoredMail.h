#pragma once

// Messages the server could not store (a full disk, a store that refuses
// writes). Each is handed to the server again with every new-mail sync until
// it is stored or gone, and no folder's stored time may pass the earliest of
// its own, so that a catch-up after a restart finds them as well. The first
// one kept raises the new-mail signal. Safe to use from any thread.

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include <vestrel/DateTime.h>

namespace orvane {

class UnstoredMail {
public:
    // The crawler's one list.
    static UnstoredMail& instance();

    // created is the message's creation time (the zero date when unknown).
    void add(const std::u16string& url, const std::u16string& folderPath,
             const vestrel::DateTime& created);
    void remove(const std::u16string& url);
    bool contains(const std::u16string& url) const;
    std::vector<std::u16string> urls() const;
    std::size_t size() const;
    // The earliest known creation time of the folder's unstored messages;
    // the zero date when there is none.
    vestrel::DateTime earliestOf(const std::u16string& folderPath) const;
    void clear();

private:
    struct Entry {
        std::u16string folderPath;
        vestrel::DateTime created;
    };

    mutable std::mutex mutex_;
    std::map<std::u16string, Entry> entries_;
};

} // namespace orvane
