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

#include <mutex>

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
    explicit Session(std::shared_ptr<Profile> profile) : profile_(std::move(profile)) {}

    std::string profileName() override { return profile_->setting.name; }
    std::vector<std::shared_ptr<engine::StoreBackend>> stores() override {
        std::vector<std::shared_ptr<engine::StoreBackend>> out;
        for (const auto& state : profile_->stores) {
            out.push_back(openMaildirStore(state));
        }
        return out;
    }
    std::shared_ptr<engine::AddressBookBackend> addressBook() override {
        return std::make_shared<AddressBook>(profile_->addressBook());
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
};

} // namespace

struct MaildirProvider::State {
    std::vector<std::shared_ptr<Profile>> profiles;
};

MaildirProvider::MaildirProvider(std::vector<ProfileSetting> profiles,
                                 const std::filesystem::path& lookFolder)
    : state_(std::make_shared<State>()) {
    for (auto& setting : profiles) {
        auto profile = std::make_shared<Profile>();
        for (std::size_t i = 0; i < setting.stores.size(); ++i) {
            profile->stores.push_back(makeStoreState(setting.stores[i].displayName,
                                                     setting.stores[i].root, i == 0, lookFolder));
        }
        profile->setting = std::move(setting);
        state_->profiles.push_back(std::move(profile));
    }
}

MaildirProvider::~MaildirProvider() = default;

std::shared_ptr<MaildirProvider>
MaildirProvider::fromFile(const std::filesystem::path& settings,
                          const std::filesystem::path& lookFolder) {
    return std::make_shared<MaildirProvider>(readProfileSettings(settings), lookFolder);
}

HRESULT MaildirProvider::logon(const std::string& profile, ULONG flags, IMAPISession** session) {
    std::shared_ptr<Profile> chosen;
    for (const auto& candidate : state_->profiles) {
        bool wanted = profile.empty() && (flags & MAPI_USE_DEFAULT) != 0
                          ? candidate->setting.isDefault
                          : candidate->setting.name == profile;
        if (wanted) {
            chosen = candidate;
            break;
        }
    }
    if (!chosen && profile.empty() && (flags & MAPI_USE_DEFAULT) != 0 &&
        !state_->profiles.empty()) {
        chosen = state_->profiles.front();
    }
    if (!chosen) {
        return MAPI_E_LOGON_FAILED;
    }
    *session = engine::newSession(std::make_shared<Session>(chosen), nullptr);
    return S_OK;
}

HRESULT MaildirProvider::adminProfiles(IProfAdmin** admin) {
    std::vector<PropertyBag> rows;
    for (const auto& profile : state_->profiles) {
        PropertyBag row;
        row.set(PR_DISPLAY_NAME_A, profile->setting.name)
            .set(PR_DEFAULT_PROFILE, profile->setting.isDefault);
        rows.push_back(std::move(row));
    }
    *admin = engine::newProfAdmin(std::move(rows), nullptr);
    return S_OK;
}

} // namespace orvane::platform::mapi::maildir
