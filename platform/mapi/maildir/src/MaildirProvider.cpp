#include "orvane/platform/mapi/maildir/MaildirProvider.h"

#include "ContactCard.h"
#include "Engine.h"
#include "LimitedFile.h"
#include "MaildirStore.h"
#include "MemoryAddressBookBackend.h"
#include "MimeMessage.h"
#include "VCardBook.h"
#include "orvane/platform/mapi/IMAPISession.h"
#include "orvane/platform/mapi/IProfAdmin.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <orvane/platform/runtime/FileState.h>

namespace orvane::platform::mapi::maildir {

namespace {

constexpr std::uintmax_t kLargestAddressBook = 64 * 1024 * 1024;

// Entries met in messages open as directory entries of their own; those of
// the vCard file show their cards.
class AddressBook : public engine::AddressBookBackend {
public:
    explicit AddressBook(std::shared_ptr<const VCardBook> contacts)
        : cards_(std::move(contacts)), contacts_(memory::makeAddressBookBackend(cards_->book)) {}

    HRESULT open(const Bytes& entryId, engine::OpenedAddress& out) override {
        std::string name;
        std::string address;
        if (!parseOneOffEntryId(entryId, name, address)) {
            return contacts_->open(entryId, out);
        }
        out.user.set(PR_ENTRYID, entryId)
            .set(PR_DISPLAY_NAME_A, name.empty() ? address : name)
            .set(PR_ADDRTYPE_A, std::string("SMTP"))
            .set(PR_EMAIL_ADDRESS_A, address)
            .set(PR_SMTP_ADDRESS_A, address)
            .set(PR_EMS_AB_PROXY_ADDRESSES, std::vector<std::string>{"SMTP:" + address})
            .set(PR_DISPLAY_TYPE, LONG{DT_MAILUSER})
            .set(PR_OBJECT_TYPE, LONG{MAPI_MAILUSER});
        return S_OK;
    }
    HRESULT resolve(const std::string& displayName, PropertyBag& out) override {
        return contacts_->resolve(displayName, out);
    }
    // A person met only in mail has no card to show.
    HRESULT details(const Bytes& entryId, std::string& why) override {
        const auto card = cards_->cards.find(entryId);
        return card == cards_->cards.end() ? MAPI_E_NO_SUPPORT : showContactCard(card->second, why);
    }

private:
    std::shared_ptr<const VCardBook> cards_;
    std::shared_ptr<engine::AddressBookBackend> contacts_;
};

struct Profile {
    ProfileSetting setting;
    std::vector<std::shared_ptr<StoreState>> stores;
    std::once_flag bookOnce;
    std::shared_ptr<const VCardBook> book;

    std::shared_ptr<const VCardBook> addressBook() {
        std::call_once(bookOnce, [this] {
            std::string text;
            if (!setting.addressBook.empty() &&
                readLimitedFile(setting.addressBook, kLargestAddressBook, text)) {
                book = std::make_shared<VCardBook>(addressBookFromContacts(parseVCards(text)));
            } else {
                book = std::make_shared<VCardBook>(addressBookFromContacts({}));
            }
        });
        return book;
    }
};

class Session : public engine::SessionBackend {
public:
    // latest gives the profile of the same name as the settings file has it
    // now (null when it is gone): a session keeps its stores, but its
    // address book is the one the settings name at each opening.
    using Latest = std::function<std::shared_ptr<Profile>(const std::string& name)>;

    Session(std::shared_ptr<Profile> profile, Latest latest)
        : profile_(std::move(profile)), latest_(std::move(latest)) {}

    std::string profileName() override { return profile_->setting.name; }
    std::vector<std::shared_ptr<engine::StoreBackend>> stores() override {
        std::vector<std::shared_ptr<engine::StoreBackend>> out;
        for (const auto& state : profile_->stores) {
            out.push_back(openMaildirStore(state));
        }
        return out;
    }
    std::shared_ptr<engine::AddressBookBackend> addressBook() override {
        std::shared_ptr<Profile> latest = latest_ ? latest_(profile_->setting.name) : nullptr;
        return std::make_shared<AddressBook>((latest ? latest : profile_)->addressBook());
    }
    // One row per store; there is no transport that could be offline.
    std::vector<PropertyBag> statusRows() override {
        std::vector<PropertyBag> rows;
        for (const auto& store : profile_->setting.stores) {
            PropertyBag row;
            row.set(PR_DISPLAY_NAME_A, store.displayName)
                .set(PR_RESOURCE_TYPE, LONG{MAPI_STORE_PROVIDER})
                .set(PR_OBJECT_TYPE, LONG{MAPI_STATUS})
                .set(PR_STATUS_CODE, LONG{STATUS_AVAILABLE});
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    std::shared_ptr<Profile> profile_;
    Latest latest_;
};

bool sameSetting(const ProfileSetting& a, const ProfileSetting& b) {
    auto sameStore = [](const StoreSetting& x, const StoreSetting& y) {
        return x.displayName == y.displayName && x.root == y.root;
    };
    return a.name == b.name && a.isDefault == b.isDefault && a.addressBook == b.addressBook &&
           std::equal(a.stores.begin(), a.stores.end(), b.stores.begin(), b.stores.end(),
                      sameStore);
}

} // namespace

struct MaildirProvider::State {
    std::mutex lock;
    std::vector<std::shared_ptr<Profile>> profiles;
    std::filesystem::path lookFolder;
    // Empty for profiles given once.
    std::filesystem::path settings;
    FileState stamp;
    bool readOnce = false;
    ProblemReport report;

    // A profile whose setting did not change keeps its stores, and with
    // them what they know of their folders.
    void take(std::vector<ProfileSetting> settingsRead) {
        std::vector<std::shared_ptr<Profile>> made;
        for (auto& setting : settingsRead) {
            auto kept = std::find_if(profiles.begin(), profiles.end(), [&](const auto& p) {
                return sameSetting(p->setting, setting);
            });
            if (kept != profiles.end()) {
                made.push_back(*kept);
                continue;
            }
            auto profile = std::make_shared<Profile>();
            for (std::size_t i = 0; i < setting.stores.size(); ++i) {
                profile->stores.push_back(makeStoreState(
                    setting.stores[i].displayName, setting.stores[i].root, i == 0, lookFolder));
            }
            profile->setting = std::move(setting);
            made.push_back(std::move(profile));
        }
        profiles = std::move(made);
    }

    void readAgain() {
        const FileState now = fileStateAt(settings);
        if (readOnce && now == stamp) {
            return;
        }
        stamp = now;
        std::vector<std::string> problems;
        std::vector<ProfileSetting> read = readProfileSettings(settings, &problems);
        const bool first = !readOnce;
        readOnce = true;
        if (report) {
            for (const std::string& problem : problems) {
                report(settings.string() + ", " + problem +
                       (first ? "" : "; the profiles read before stay as they were"));
            }
        }
        if (problems.empty() || first) {
            take(std::move(read));
        }
    }

    std::vector<std::shared_ptr<Profile>> now() {
        std::lock_guard guard(lock);
        if (!settings.empty()) {
            readAgain();
        }
        return profiles;
    }
};

MaildirProvider::MaildirProvider(std::vector<ProfileSetting> profiles,
                                 const std::filesystem::path& lookFolder)
    : state_(std::make_shared<State>()) {
    state_->lookFolder = lookFolder;
    state_->take(std::move(profiles));
}

MaildirProvider::~MaildirProvider() = default;

std::shared_ptr<MaildirProvider> MaildirProvider::fromFile(const std::filesystem::path& settings,
                                                           const std::filesystem::path& lookFolder,
                                                           ProblemReport report) {
    auto provider = std::make_shared<MaildirProvider>(std::vector<ProfileSetting>{}, lookFolder);
    provider->state_->settings = settings;
    provider->state_->report = std::move(report);
    provider->state_->now();
    return provider;
}

HRESULT MaildirProvider::logon(const std::string& profile, ULONG flags, IMAPISession** session) {
    std::shared_ptr<Profile> chosen;
    const std::vector<std::shared_ptr<Profile>> profiles = state_->now();
    for (const auto& candidate : profiles) {
        bool wanted = profile.empty() && (flags & MAPI_USE_DEFAULT) != 0
                          ? candidate->setting.isDefault
                          : candidate->setting.name == profile;
        if (wanted) {
            chosen = candidate;
            break;
        }
    }
    if (!chosen && profile.empty() && (flags & MAPI_USE_DEFAULT) != 0 && !profiles.empty()) {
        chosen = profiles.front();
    }
    if (!chosen) {
        return MAPI_E_LOGON_FAILED;
    }
    std::weak_ptr<State> provider = state_;
    auto latest = [provider](const std::string& name) -> std::shared_ptr<Profile> {
        std::shared_ptr<State> state = provider.lock();
        if (!state) {
            return nullptr;
        }
        for (const auto& profile : state->now()) {
            if (profile->setting.name == name) {
                return profile;
            }
        }
        return nullptr;
    };
    *session = engine::newSession(std::make_shared<Session>(chosen, latest), nullptr);
    return S_OK;
}

HRESULT MaildirProvider::adminProfiles(IProfAdmin** admin) {
    const std::vector<std::shared_ptr<Profile>> profiles = state_->now();
    std::vector<PropertyBag> rows;
    for (const auto& profile : profiles) {
        PropertyBag row;
        row.set(PR_DISPLAY_NAME_A, profile->setting.name)
            .set(PR_DEFAULT_PROFILE, profile->setting.isDefault);
        rows.push_back(std::move(row));
    }
    *admin = engine::newProfAdmin(std::move(rows), nullptr);
    return S_OK;
}

} // namespace orvane::platform::mapi::maildir
