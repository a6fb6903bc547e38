// The sender and the recipients of a message as Person nouns.

#include "CrawlInternals.h"
#include "orvane/mailweir/CrawlClock.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessage.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"
#include "orvane/mailweir/PersonCache.h"

#include <atomic>
#include <orvane/platform/mapi/IAddrBook.h>
#include <orvane/platform/mapi/IMAPITable.h>
#include <orvane/platform/mapi/IMailUser.h>
#include <orvane/platform/mapi/IMessage.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <vestrel/NounUrl.h>
#include <vestrel/NumberText.h>
#include <vestrel/Ref.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/WideText.h>

namespace orvane {

using namespace platform::mapi;

namespace {

// Serials of made-up addresses; the crawl and the new-mail sync may build
// people on two threads at once.
std::atomic<std::int32_t> gNoAddressSerial{-1};
std::atomic<std::int32_t> gSmtpSerial{-1};

// The text of a column, or empty with the warning when it does not convert.
std::u16string columnText(const SPropValue& value, const char16_t* failureLine) {
    std::u16string text;
    if (getStringProp(value, text) != nullptr) {
        outlookAgentLogger().warn(failureLine);
        text.clear();
    }
    return text;
}

std::u16string decimal(std::int64_t value) {
    return vestrel::wideFromInt64(value);
}

std::string narrow(const std::u16string& text) {
    return vestrel::toNarrow(text, vestrel::kEncodingUtf8);
}

void addByMapiId(const SBinary& id, Person* person) {
    if (PersonCache* cache = PersonCache::current()) {
        cache->addByMapiId(id.cb, id.lpb, person);
    }
}

Person* findByMapiId(const SBinary& id) {
    PersonCache* cache = PersonCache::current();
    return cache != nullptr ? cache->findByMapiId(id.cb, id.lpb) : nullptr;
}

// The text without the blanks, quotes and angle brackets that mail puts
// around an address, in lower case.
std::u16string bare(std::u16string_view text) {
    auto wrapping = [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'"' || c == u'\'' || c == u'<' || c == u'>';
    };
    while (!text.empty() && wrapping(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && wrapping(text.back())) {
        text.remove_suffix(1);
    }
    return vestrel::toLowerCopy(text);
}

// Mail names a person written as a bare address by that address; such a
// name tells nothing of the person and never replaces a name of their own,
// which the server holds to as well.
bool namesBetter(const Person& person, const std::u16string& name) {
    const std::u16string address = bare(person.getEmailAddress());
    auto isOwnName = [&](std::u16string_view text) {
        const std::u16string plain = bare(text);
        return !plain.empty() && plain != address;
    };
    return !name.empty() && (isOwnName(name) || !isOwnName(person.getName()));
}

} // namespace

vestrel::BaseError* MAPIMessage::namePerson(Person* person, const std::u16string& name,
                                            bool sender) {
    if (namesLater_) {
        names_.push_back({person, name, sender});
        return nullptr;
    }
    return namesBetter(*person, name) ? person->setName(name) : nullptr;
}

Person* MAPIMessage::smtpPersonCached(const std::u16string& name, const std::u16string& address,
                                      const char16_t* failureLine) {
    PersonCache* cache = PersonCache::current();
    Person* person = nullptr;
    if (!address.empty() && cache != nullptr) {
        person = cache->findByEmail(address);
    }
    if (person == nullptr) {
        if (buildSmtpPerson(name, address, person) != nullptr) {
            outlookAgentLogger().warn(failureLine + name);
            return nullptr;
        }
        if (cache != nullptr) {
            cache->addByEmail(person->getEmailAddress(), person);
        }
    }
    return person;
}

vestrel::BaseError* MAPIMessage::initSender() {
    std::u16string name;
    if (detail::holds(row_, kSenderNameColumn, PR_SENDER_NAME_A)) {
        name = columnText(row_->lpProps[kSenderNameColumn], u"Failed to resolve Sender Name");
        detail::boundHeaderValue(name, "sender's name", messageIdHex_);
    }
    const bool hasEntryId = detail::holds(row_, kSenderEntryIdColumn, PR_SENDER_ENTRYID);
    const SBinary entryId =
        hasEntryId ? row_->lpProps[kSenderEntryIdColumn].Value.bin : SBinary{0, nullptr};
    const bool hasAddress = detail::holds(row_, kSenderAddressColumn, PR_SENDER_EMAIL_ADDRESS_A);
    auto senderAddress = [&] {
        return columnText(row_->lpProps[kSenderAddressColumn], u"Failed to resolve Sender Address");
    };
    Person* person = nullptr;

    if (detail::holds(row_, kSenderAddressTypeColumn, PR_SENDER_ADDRTYPE_A)) {
        const std::u16string type =
            columnText(row_->lpProps[kSenderAddressTypeColumn], u"Failed to resolve Email Type");
        if (type == u"SMTP") {
            if (hasAddress) {
                const std::u16string address = senderAddress();
                ++emailAddressSenders;
                person = smtpPersonCached(name, address, u"Failed to build Sender [1]: ");
            }
        } else if (type == u"EX" || type == u"SYSTEM") {
            if (hasEntryId) {
                ++mapiIdSenders;
                person = findByMapiId(entryId);
                if (person == nullptr) {
                    if (buildPerson(entryId.cb, entryId.lpb, person) != nullptr &&
                        buildResolvedPerson(name, person) != nullptr) {
                        std::u16string address;
                        if (hasAddress && getStringProp(row_->lpProps[kSenderAddressColumn],
                                                        address) != nullptr) {
                            outlookAgentLogger().warn(u"Failed to build Sender [2]: " + name);
                        } else {
                            const bool administrator = name == u"System Administrator" &&
                                                       address.find(u'@') == std::u16string::npos;
                            if (buildPersonWithoutAddress(
                                    name, administrator ? u"unknown address" : u"no valid address",
                                    person) != nullptr) {
                                outlookAgentLogger().warn(u"Failed to build Sender [2]: " + name);
                            }
                        }
                    }
                    if (person != nullptr) {
                        addByMapiId(entryId, person);
                    }
                }
            }
        } else {
            outlookAgentLogger().debugf("Unknown email type in initSender() of %s: email# %d",
                                        narrow(type).c_str(), emailCount);
        }
    } else if (hasEntryId) {
        ++mapiIdSenders;
        person = findByMapiId(entryId);
        if (person == nullptr) {
            vestrel::BaseError* error = buildPerson(entryId.cb, entryId.lpb, person);
            if (error == nullptr) {
                addByMapiId(entryId, person);
            } else {
                --mapiIdSenders;
                if (error->getId() != errNoSMTPAddress.id) {
                    return error;
                }
                if (hasAddress) {
                    const std::u16string address = senderAddress();
                    ++emailAddressSenders;
                    person = smtpPersonCached(name, address, u"Failed to build Sender [3]: ");
                }
            }
        }
    }

    sender_ = person;
    if (person != nullptr) {
        if (vestrel::BaseError* error = namePerson(person, name, true)) {
            return error;
        }
    }
    return message_->setSender(name);
}

vestrel::BaseError* MAPIMessage::initRecipients(IMessage* message) {
    MAPIManager* manager = nullptr;
    IAddrBook* book = nullptr;
    if (vestrel::BaseError* error = MAPIManager::getInstance(manager)) {
        return error;
    }
    if (vestrel::BaseError* error = manager->getAddressBook(book)) {
        return error;
    }
    const std::u16string subject = message_->getSubject();
    MapiRef<IMAPITable> table;
    HRESULT hr = message->GetRecipientTable(MAPI_DEFERRED_ERRORS, table.out());
    if (FAILED(hr)) {
        return newMAPIError(hr, errBadRecpientTable, subject);
    }
    ULONG remaining = 0;
    if (FAILED(hr = table->GetRowCount(0, &remaining))) {
        return newMAPIError(hr, errBadRowCountInRecipientTable, subject);
    }
    if (remaining == 0) {
        return nullptr;
    }
    remaining = detail::keptRows(remaining, kMaxRecipients, "recipients", messageIdHex_);
    const ULONG columns[] = {PR_ENTRYID, PR_DISPLAY_NAME_A, PR_ADDRTYPE_A, PR_EMAIL_ADDRESS_A,
                             PR_SMTP_ADDRESS_A};
    SPropTagArray withSmtp{5, columns};
    SPropTagArray withoutSmtp{4, columns};
    bool smtpColumn = SUCCEEDED(table->SetColumns(&withSmtp, TBL_BATCH));
    if (!smtpColumn && FAILED(hr = table->SetColumns(&withoutSmtp, TBL_BATCH))) {
        return newMAPIError(hr, errBadRecpientTable, subject);
    }
    while (remaining > 0) {
        RowSetHolder rows;
        if (FAILED(table->QueryRows(static_cast<LONG>(remaining), 0, rows.out()))) {
            smtpColumn = false;
            if (FAILED(hr = table->SetColumns(&withoutSmtp, TBL_BATCH))) {
                return newMAPIError(hr, errBadRecpientTable, subject);
            }
            if (FAILED(hr = table->QueryRows(static_cast<LONG>(remaining), 0, rows.out()))) {
                return newMAPIError(hr, errCantQueryRecipients, subject);
            }
        }
        if (rows->cRows == 0) {
            break;
        }
        for (ULONG i = 0; i < rows->cRows; ++i) {
            addRecipient(rows->aRow[i], smtpColumn);
        }
        remaining -= std::min(remaining, rows->cRows);
    }
    return nullptr;
}

vestrel::BaseError* MAPIMessage::addRecipient(const SRow& row, bool smtpColumn) {
    enum { kEntryId, kName, kAddressType, kAddress, kSmtpAddress };
    std::u16string name;
    if (detail::holds(&row, kName, PR_DISPLAY_NAME_A)) {
        name = columnText(row.lpProps[kName], u"Failed to resolve Recipient Name");
    }
    Person* person = nullptr;
    if (detail::holds(&row, kAddressType, PR_ADDRTYPE_A)) {
        const std::u16string type =
            columnText(row.lpProps[kAddressType], u"Failed to resolve Recipient AddressType");
        if (type == u"SMTP") {
            std::u16string address;
            if (detail::holds(&row, kAddress, PR_EMAIL_ADDRESS_A)) {
                address = columnText(row.lpProps[kAddress], u"Failed to resolve Recipient Address");
            }
            if (!address.empty() && !name.empty()) {
                ++emailAddressRecipients;
                person = smtpPersonCached(name, address, u"Failed to add Recipient [1]: ");
            }
        } else if (smtpColumn && detail::holds(&row, kSmtpAddress, PR_SMTP_ADDRESS_A)) {
            std::u16string smtp;
            bool failed = getStringProp(row.lpProps[kSmtpAddress], smtp) != nullptr;
            if (failed) {
                outlookAgentLogger().warn(u"Failed to resolve Recipient Address");
            } else if (looksLikeAddress(smtp) && !name.empty()) {
                failed = personByAddress(name, smtp, person) != nullptr;
            }
            if (failed && type == u"EX") {
                // The directory entry only tells the primary SMTP address.
                Person* entry = nullptr;
                if (buildResolvedPerson(name, entry) == nullptr) {
                    auto held = vestrel::Ref<Person>::adopt(entry);
                    personByAddress(name, held->getEmailAddress(), person);
                }
            }
        }
    }
    if (person == nullptr) {
        if (!detail::holds(&row, kEntryId, PR_ENTRYID)) {
            return nullptr;
        }
        const SBinary& entryId = row.lpProps[kEntryId].Value.bin;
        ++mapiIdRecipients;
        person = findByMapiId(entryId);
        if (person == nullptr && buildPerson(entryId.cb, entryId.lpb, person) != nullptr &&
            buildResolvedPerson(name, person) != nullptr &&
            buildPersonWithoutAddress(name, u"no valid address", person) != nullptr) {
            outlookAgentLogger().warn(u"Failed to add Recipient [2]: " + name);
            return nullptr;
        }
        addByMapiId(entryId, person);
    }
    recipients_.push_back(person);
    namePerson(person, name, false);
    return nullptr;
}

vestrel::BaseError* MAPIMessage::personByAddress(const std::u16string& name,
                                                 const std::u16string& address, Person*& person) {
    ++emailAddressRecipients;
    PersonCache* cache = PersonCache::current();
    person = cache != nullptr ? cache->findByEmail(address) : nullptr;
    if (person != nullptr) {
        return nullptr;
    }
    if (vestrel::BaseError* error = buildSmtpPerson(name, address, person)) {
        outlookAgentLogger().warn(u"Failed to add Recipient [3]: " + name);
        return error;
    }
    if (cache != nullptr) {
        cache->addByEmail(person->getEmailAddress(), person);
    }
    return nullptr;
}

vestrel::BaseError* MAPIMessage::buildPerson(ULONG cbEntryId, const BYTE* entryId,
                                             Person*& person) {
    person = nullptr;
    MAPIManager* manager = nullptr;
    IAddrBook* book = nullptr;
    if (vestrel::BaseError* error = MAPIManager::getInstance(manager)) {
        return error;
    }
    if (vestrel::BaseError* error = manager->getAddressBook(book)) {
        return error;
    }
    const std::u16string subject = message_ != nullptr ? message_->getSubject() : u"";
    ULONG type = 0;
    MapiRef<IMailUser> user;
    HRESULT hr = book->OpenEntry(cbEntryId, entryId, nullptr, MAPI_DEFERRED_ERRORS, &type,
                                 user.outAs<IUnknown>());
    if (FAILED(hr)) {
        return newMAPIError(hr, errCantOpenPersonEntry, subject);
    }
    auto built = vestrel::Ref<Person>::adopt(new Person);
    MAPIBufferHolder<SPropValue> value;
    std::u16string name;
    if (FAILED(HrGetOneProp(user.get(), PR_DISPLAY_NAME_A, value.out()))) {
        outlookAgentLogger().debugf(
            "HrGetOneProp(PR_DISPLAY_NAME) failed in buildPerson(): email# %d", emailCount);
    } else {
        name = columnText(*value.get(), u"Failed to resolve name");
    }
    if (vestrel::BaseError* error = built->setName(name.empty() ? u"blank" : name)) {
        return error;
    }
    if (FAILED(hr = HrGetOneProp(user.get(), PR_EMS_AB_PROXY_ADDRESSES, value.out()))) {
        auto* error = new MailweirError(errNoSMTPAddress);
        error->addParameter(u"MapiErrorCode", decimal(hr));
        return error;
    }
    ULONG count = 0;
    if (vestrel::BaseError* error = getMVCount(*value.get(), count)) {
        return error;
    }
    for (ULONG i = 0; i < count; ++i) {
        std::u16string proxy;
        if (vestrel::BaseError* error = getMVStringProp(*value.get(), i, proxy)) {
            return error;
        }
        if (proxy.starts_with(u"SMTP:")) {
            const std::u16string address = proxy.substr(5);
            vestrel::BaseError* error = built->setEmailAddress(address);
            if (error == nullptr) {
                error = built->setURL(vestrel::makeSmtpUrl(address));
            }
            if (error != nullptr) {
                return error;
            }
            person = built.release();
            return nullptr;
        }
    }
    outlookAgentLogger().debugf("Couldn't find an smtp address in buildPerson(): email# %d",
                                emailCount);
    return new MailweirError(errNoSMTPAddress);
}

vestrel::BaseError* MAPIMessage::resolveName(const std::u16string& name, IAddrBook* book,
                                             ADRLIST*& list) {
    const std::u16string subject = message_ != nullptr ? message_->getSubject() : u"";
    list = nullptr;
    const std::string ansi = narrow(name);
    SPropValue* value = nullptr;
    HRESULT hr = MAPIAllocateBuffer(sizeof(SPropValue), reinterpret_cast<void**>(&value));
    if (FAILED(hr)) {
        return newMAPIError(hr, errMemoryAllocationFailure, subject);
    }
    char* text = nullptr;
    if (FAILED(hr = MAPIAllocateMore(static_cast<ULONG>(ansi.size() + 1), value,
                                     reinterpret_cast<void**>(&text)))) {
        MAPIFreeBuffer(value);
        return newMAPIError(hr, errMemoryAllocationFailure, subject);
    }
    std::copy(ansi.begin(), ansi.end(), text);
    value->ulPropTag = PR_DISPLAY_NAME_A;
    value->Value.lpszA = text;
    AdrListHolder holder;
    if (FAILED(hr = allocateAdrList(1, holder.out()))) {
        MAPIFreeBuffer(value);
        return newMAPIError(hr, errMemoryAllocationFailure, subject);
    }
    holder->aEntries[0].cValues = 1;
    holder->aEntries[0].rgPropVals = value;
    if (FAILED(hr = book->ResolveName(0, 0, nullptr, holder.get()))) {
        return newMAPIError(hr, errCantResolveName, subject);
    }
    list = holder.release();
    return nullptr;
}

vestrel::BaseError* MAPIMessage::resolveEntryId(const std::u16string& name, IAddrBook* book,
                                                EntryIdBuffer& entryId) {
    ADRLIST* resolved = nullptr;
    if (vestrel::BaseError* error = resolveName(name, book, resolved)) {
        return error;
    }
    AdrListHolder list;
    *list.out() = resolved;
    const ADRENTRY& entry = list->aEntries[0];
    const SPropValue* id = PpropFindProp(entry.rgPropVals, entry.cValues, PR_ENTRYID);
    if (id == nullptr || FAILED(entryId.assign(id->Value.bin.cb, id->Value.bin.lpb))) {
        return newMAPIError(MAPI_E_NOT_FOUND, errCantResolveName,
                            message_ != nullptr ? message_->getSubject() : u"");
    }
    return nullptr;
}

vestrel::BaseError* MAPIMessage::buildResolvedPerson(const std::u16string& name, Person*& person) {
    MAPIManager* manager = nullptr;
    IAddrBook* book = nullptr;
    vestrel::BaseError* error = MAPIManager::getInstance(manager);
    if (error == nullptr) {
        error = manager->getAddressBook(book);
    }
    EntryIdBuffer resolved;
    if (error == nullptr) {
        error = resolveEntryId(name, book, resolved);
    }
    if (error == nullptr) {
        error = buildPerson(resolved.cb, resolved.lpb, person);
    }
    return error;
}

vestrel::BaseError* MAPIMessage::buildPersonWithoutAddress(const std::u16string& name,
                                                           const std::u16string& kind,
                                                           Person*& person) {
    auto built = vestrel::Ref<Person>::adopt(new Person);
    const std::int32_t serial = ++gNoAddressSerial;
    const std::u16string text =
        kind + decimal(serial) + u"@" + decimal(static_cast<std::int32_t>(tickCount()));
    vestrel::BaseError* error = built->setName(name);
    if (error == nullptr) {
        error = built->setEmailAddress(text);
    }
    if (error == nullptr) {
        error = built->setURL(text);
    }
    if (error == nullptr) {
        person = built.release();
    }
    return error;
}

vestrel::BaseError* MAPIMessage::buildSmtpPerson(const std::u16string& name,
                                                 const std::u16string& address, Person*& person) {
    auto built = vestrel::Ref<Person>::adopt(new Person);
    const std::int32_t serial = ++gSmtpSerial;
    const std::u16string tick = decimal(static_cast<std::int32_t>(tickCount()));
    vestrel::BaseError* error = nullptr;
    if (!address.empty()) {
        if ((error = built->setEmailAddress(address)) == nullptr) {
            error = built->setURL(vestrel::makeSmtpUrl(address));
        }
    } else {
        const std::u16string text = u"smtp:" + decimal(serial) + u"@" + tick;
        if ((error = built->setEmailAddress(text)) == nullptr) {
            error = built->setURL(text);
        }
    }
    if (error == nullptr) {
        error = built->setName(!name.empty()      ? name
                               : !address.empty() ? address
                                                  : u"No Name:" + decimal(serial) + u"-" + tick);
    }
    if (error == nullptr) {
        person = built.release();
    }
    return error;
}

} // namespace orvane
