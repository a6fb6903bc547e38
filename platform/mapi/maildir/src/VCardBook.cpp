#include "VCardBook.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <utility>

namespace orvane::platform::mapi::maildir {

namespace {

constexpr std::size_t kMostContacts = 100000;
constexpr std::size_t kLongestLine = 64 * 1024;
constexpr std::size_t kLongestCard = 1024 * 1024;

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// "\," "\;" "\\" and "\n" as the characters they stand for.
std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out.push_back(next == 'n' || next == 'N' ? '\n' : next);
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Lines with their continuations (a line starting with a blank or tab)
// joined.
std::vector<std::string> unfold(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
            if (lines.back().size() < kLongestLine) {
                lines.back() += line.substr(1);
            }
            continue;
        }
        lines.push_back(line.substr(0, kLongestLine));
    }
    return lines;
}

} // namespace

std::vector<VCardContact> parseVCards(const std::string& text) {
    std::vector<VCardContact> contacts;
    VCardContact card;
    std::string structuredName;
    bool inCard = false;
    for (const std::string& line : unfold(text)) {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string head = upper(line.substr(0, colon));
        std::string value = trim(line.substr(colon + 1));
        // "item1.EMAIL;TYPE=work" -> property "EMAIL", parameters after ";".
        std::string property = head.substr(0, head.find(';'));
        property =
            property.substr(property.rfind('.') == std::string::npos ? 0 : property.rfind('.') + 1);
        if (property == "BEGIN" && upper(value) == "VCARD") {
            card = VCardContact{};
            structuredName.clear();
            inCard = true;
        }
        if (!inCard) {
            continue;
        }
        if (card.card.size() < kLongestCard) {
            card.card += line + "\r\n";
        }
        if (property == "BEGIN") {
            continue;
        }
        if (property == "END") {
            if (card.name.empty()) {
                card.name = structuredName;
            }
            if (!card.addresses.empty() && contacts.size() < kMostContacts) {
                contacts.push_back(std::exchange(card, VCardContact{}));
            }
            inCard = false;
        } else if (property == "FN") {
            card.name = unescape(value);
        } else if (property == "N") {
            // "Family;Given;..." read as "Given Family".
            std::string family = value.substr(0, value.find(';'));
            std::string rest =
                value.find(';') == std::string::npos ? "" : value.substr(value.find(';') + 1);
            std::string given = rest.substr(0, rest.find(';'));
            structuredName = trim(unescape(given) + " " + unescape(family));
        } else if (property == "EMAIL" && !value.empty()) {
            std::string address = unescape(value);
            if (address.rfind("mailto:", 0) == 0) {
                address = address.substr(7);
            }
            bool preferred = head.find("PREF") != std::string::npos;
            if (preferred) {
                card.addresses.insert(card.addresses.begin(), address);
            } else {
                card.addresses.push_back(address);
            }
        }
    }
    return contacts;
}

VCardBook addressBookFromContacts(const std::vector<VCardContact>& contacts) {
    VCardBook made{std::make_shared<memory::MemoryAddressBook>(), {}};
    auto& book = made.book;
    auto& container = book->addContainer(book->root(), "Contacts", DT_NOT_SPECIFIC);
    for (const VCardContact& contact : contacts) {
        std::vector<std::string> proxies;
        for (std::size_t i = 0; i < contact.addresses.size(); ++i) {
            proxies.push_back((i == 0 ? "SMTP:" : "smtp:") + contact.addresses[i]);
        }
        std::string name = contact.name.empty() ? contact.addresses.front() : contact.name;
        const PropertyBag& user =
            book->addUser(container, name, contact.addresses.front(), std::move(proxies),
                          name + " (" + contact.addresses.front() + ")");
        made.cards.emplace(user.binary(PR_ENTRYID), contact.card);
    }
    return made;
}

} // namespace orvane::platform::mapi::maildir
