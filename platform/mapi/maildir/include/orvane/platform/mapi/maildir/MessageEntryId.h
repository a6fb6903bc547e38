#pragma once

// How the Maildir stores name what they hold: the entry identifiers of their
// items and a message's conversation topic. The stores' provider and the
// mail client's add-in (which names the message a person reads by the
// identifier the crawler gathered it under) both use these.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::mapi::maildir {

using EntryIdBytes = std::vector<std::uint8_t>;

inline constexpr char kMessageEntryKind = 'M';

// The store's own number, the same in every run: of its folder's path with
// links resolved.
std::uint64_t storeNumber(const std::filesystem::path& root);

// An identifier of the store numbered store: its kind and what follows it.
EntryIdBytes storeEntryId(std::uint64_t store, char kind, std::string_view payload = {});

// The message whose file's unique name (the file name before ":2,") is
// unique, in the Maildir++ folder dir ("" the inbox, ".Name" another) of the
// store at root.
EntryIdBytes messageEntryId(const std::filesystem::path& root, std::string_view dir,
                            std::string_view unique);

// A message file's unique name: its name before the info Maildir adds
// (":2,RS"), or the whole name when it has none.
std::string_view uniqueNameOf(std::string_view fileName);

// "RE: Plans" -> prefix "RE: ", rest "Plans": a prefix is one to three
// letters, a colon and a blank. The rest is the message's conversation
// topic when it names none of its own.
void splitSubject(const std::string& subject, std::string& prefix, std::string& rest);

} // namespace orvane::platform::mapi::maildir
