#include "orvane/mailweir/MAPIMessage.h"

#include "CrawlInternals.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessageStore.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"

#include <ctime>
#include <orvane/platform/mapi/IAttach.h>
#include <orvane/platform/mapi/IMAPIFolder.h>
#include <orvane/platform/mapi/IMAPIProp.h>
#include <orvane/platform/mapi/IMAPITable.h>
#include <orvane/platform/mapi/IMessage.h>
#include <orvane/platform/mapi/IStream.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <orvane/server/VovavAroziProxy.h>
#include <unistd.h>
#include <vestrel/NounUrl.h>
#include <vestrel/NumberText.h>
#include <vestrel/Ref.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/Utf16.h>

namespace orvane {

using namespace platform::mapi;

std::int32_t emailCount = 0;

namespace {

constexpr std::u16string_view kNoSubject = u"<no subject>";
constexpr std::u16string_view kNoMessageText = u"no message text";
constexpr std::size_t kEmptyBodySize = 15;
constexpr ULONG kStreamChunk = 4096;

vestrel::BaseError* withCode(vestrel::BaseError* error, HRESULT hr) {
    error->addParameter(u"MapiErrorCode", vestrel::wideFromInt64(hr));
    return error;
}

// Keeps every character but blanks, tabs and line ends, at most 255.
std::u16string normalisedTopic(std::u16string_view topic) {
    std::u16string kept;
    for (char16_t c : topic) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            continue;
        }
        kept += c;
        if (kept.size() == MAPIMessage::kTopicLength) {
            break;
        }
    }
    return kept;
}

// The code units of the first `characters` characters of text; a surrogate
// pair is one character and is never split.
std::size_t unitsOfCharacters(std::u16string_view text, std::size_t characters) {
    std::size_t units = 0;
    for (; characters > 0 && units < text.size(); --characters) {
        const bool pair = vestrel::utf16::isHighSurrogate(text[units]) && units + 1 < text.size() &&
                          vestrel::utf16::isLowSurrogate(text[units + 1]);
        units += pair ? 2 : 1;
    }
    return units;
}

long long availableMemoryKb() {
    const long long pages = sysconf(_SC_AVPHYS_PAGES);
    const long long size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? pages * size / 1024 : 0;
}

} // namespace

vestrel::BaseError* fileTimeToLocalDate(const FILETIME& time, vestrel::DateTime& date) {
    // A time with the top bit set is no time at all, as for the system's own
    // conversion; a store may also give one that is a date only in some
    // time zones. Neither has a local date the system can keep.
    if ((time.dwHighDateTime & 0x80000000u) != 0) {
        return new MailweirError(errNoTimeInfo);
    }
    const std::time_t seconds = static_cast<std::time_t>(unixSecondsFromFileTime(time));
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return new MailweirError(errNoTimeInfo);
    }
    const long long year = static_cast<long long>(local.tm_year) + 1900;
    if (year < kFirstLocalYear || year > kLastLocalYear) {
        return new MailweirError(errNoTimeInfo);
    }
    date = vestrel::DateTime(static_cast<std::int32_t>(year), local.tm_mon + 1, local.tm_mday,
                             local.tm_hour, local.tm_min, local.tm_sec);
    return nullptr;
}

FILETIME localDateToFileTime(const vestrel::DateTime& date) {
    std::tm local{};
    local.tm_year = date.year - 1900;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_hour = date.hour;
    local.tm_min = date.minute;
    local.tm_sec = date.second;
    local.tm_isdst = -1;
    return fileTimeFromUnixSeconds(std::mktime(&local));
}

vestrel::DateTime secondBefore(const vestrel::DateTime& date) {
    const std::int64_t seconds = unixSecondsFromFileTime(localDateToFileTime(date));
    vestrel::DateTime earlier;
    // An error belongs to the thread's release pool.
    if (fileTimeToLocalDate(fileTimeFromUnixSeconds(seconds - 1), earlier) != nullptr) {
        return {};
    }
    return earlier;
}

vestrel::DateTime latestFolderTime() {
    vestrel::DateTime now;
    now.setToNow();
    return secondBefore(now);
}

vestrel::BaseError* readMessageBody(IMAPIProp* message, ULONG limit, std::u16string& text,
                                    bool* cut) {
    MapiRef<IStream> stream;
    HRESULT hr = message->OpenProperty(PR_BODY_A, &IID_IStream, 0, 0, stream.outAs<IUnknown>());
    if (FAILED(hr)) {
        return withCode(new MailweirError(errCantOpenMessageBody), hr);
    }
    std::string bytes;
    bool left = false;
    char chunk[kStreamChunk];
    while (bytes.size() < limit) {
        ULONG read = 0;
        if (FAILED(hr = stream->Read(chunk, kStreamChunk, &read))) {
            return withCode(new MailweirError(errCantReadStream), hr);
        }
        const std::size_t kept = std::min<std::size_t>(read, limit - bytes.size());
        bytes.append(chunk, kept);
        left = read > kept;
        if (read < kStreamChunk) {
            break;
        }
    }
    if (cut != nullptr) {
        *cut = left;
    }
    if (left) {
        // The limit may fall inside a character; its first bytes alone would
        // end the text in a replacement character.
        bytes.resize(vestrel::completeUtf8Length(bytes));
    }
    if (vestrel::BaseError* error = ansiToWide(bytes.c_str(), text)) {
        text = u"Error getting the text for this message";
        return error;
    }
    return nullptr;
}

bool looksLikeAddress(std::u16string_view text) {
    bool quoted = false;
    for (char16_t c : text) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'@' && !quoted) {
            return true;
        }
    }
    return false;
}

vestrel::BaseError* MAPIMessage::topicFromSubject(const std::u16string& subject,
                                                  std::u16string& topic) {
    if (subject.empty()) {
        return new MailweirError(errNoMessageSubject);
    }
    std::size_t start = subject.find(u':');
    start = start == std::u16string::npos ? 0 : start + 1;
    start = subject.find_first_not_of(u" \t\n\v\f\r", start);
    if (start != std::u16string::npos) {
        topic = subject.substr(start);
    }
    return nullptr;
}

vestrel::BaseError* MAPIMessage::openFromRow(const SRow* row, IMAPIFolder* folder,
                                             const std::u16string& folderHex) {
    vestrel::BaseError* error = openMessage(row, folder, folderHex);
    if (error == nullptr) {
        ++emailCount;
    }
    return error;
}

vestrel::BaseError* MAPIMessage::openAhead(const SRow* row, IMAPIFolder* folder,
                                           const std::u16string& folderHex) {
    namesLater_ = true;
    return openMessage(row, folder, folderHex);
}

vestrel::BaseError* MAPIMessage::completeOpened() {
    namesLater_ = false;
    for (const Naming& naming : std::exchange(names_, {})) {
        vestrel::BaseError* error = namePerson(naming.person, naming.name, naming.sender);
        if (error != nullptr && naming.sender) {
            return error;
        }
    }
    ++emailCount;
    return nullptr;
}

vestrel::BaseError* MAPIMessage::openMessage(const SRow* row, IMAPIFolder* folder,
                                             const std::u16string& folderHex) {
    emailAddressSenders = mapiIdSenders = emailAddressRecipients = mapiIdRecipients = 0;
    row_ = row;
    if (!detail::holds(row, kEntryIdColumn, PR_ENTRYID)) {
        return new MailweirError(errNoMessageEntryID);
    }
    const SBinary& id = row->lpProps[kEntryIdColumn].Value.bin;
    MapiRef<IMessage> message;
    ULONG type = 0;
    HRESULT hr = folder == nullptr ? MAPI_E_INVALID_OBJECT
                                   : folder->OpenEntry(id.cb, id.lpb, nullptr, MAPI_DEFERRED_ERRORS,
                                                       &type, message.outAs<IUnknown>());
    if (FAILED(hr)) {
        std::u16string subject;
        if (!detail::holds(row, kSubjectColumn, PR_SUBJECT_A) ||
            getStringProp(row->lpProps[kSubjectColumn], subject) != nullptr) {
            subject = u"Message";
        }
        return newMAPIError(hr, errBadMessage, subject);
    }
    return load(row, message.get(), folderHex);
}

vestrel::BaseError* MAPIMessage::load(const SRow* row, IMessage* message,
                                      const std::u16string& folderHex) {
    row_ = row;
    if (accountKind_ == kWebMailAccount || accountKind_ == kImapAccount) {
        // A body that is there but too large for the table still counts as
        // downloaded; it is read through its stream below.
        const bool bodyThere = detail::holds(row, kBodyColumn, PR_BODY_A) ||
                               (row != nullptr && kBodyColumn < row->cValues &&
                                PROP_TYPE(row->lpProps[kBodyColumn].ulPropTag) == PT_ERROR &&
                                row->lpProps[kBodyColumn].Value.err != MAPI_E_NOT_FOUND);
        if (!bodyThere) {
            auto* skip =
                new vestrel::BaseError(std::u16string(kOutlookAgentPackage),
                                       u"skipAddMessageDueToMailMessageHasnotbeenDownloaded");
            skip->setSeverity(vestrel::kSeverityNone);
            return skip;
        }
    }
    vestrel::BaseError* error = buildMessageNoun(message, folderHex);
    if (error == nullptr) {
        error = initSender();
    }
    if (error == nullptr) {
        error = initRecipients(message);
    }
    if (error == nullptr && detail::holds(row, kHasAttachColumn, PR_HASATTACH) &&
        row->lpProps[kHasAttachColumn].Value.b != 0) {
        error = initAttachments(message);
    }
    if (error != nullptr) {
        clear();
    }
    return error;
}

vestrel::BaseError* MAPIMessage::buildMessageNoun(IMessage* object,
                                                  const std::u16string& folderHex) {
    message_ = new Message;
    const ULONG idTag[] = {PR_ENTRYID};
    SPropTagArray tags{1, idTag};
    ULONG count = 0;
    MAPIBufferHolder<SPropValue> id;
    HRESULT hr = object->GetProps(&tags, 0, &count, id.out());
    if (FAILED(hr) || count == 0 || id->ulPropTag != PR_ENTRYID) {
        return withCode(new MailweirError(errCantGetLongTermID),
                        FAILED(hr) ? hr : MAPI_E_NOT_FOUND);
    }
    messageIdHex_ = entryIdToHex(id->Value.bin.cb, id->Value.bin.lpb);
    vestrel::BaseError* error = message_->setURL(vestrel::makeMessageUrl(messageIdHex_));
    if (error == nullptr) {
        error = message_->setContainerURL(vestrel::makeMessageUrl(folderHex));
    }
    if (error == nullptr && detail::holds(row_, kDeliveryTimeColumn, PR_MESSAGE_DELIVERY_TIME)) {
        // One message's impossible date must not cost the message, nor the
        // gathering it is part of: it is kept without a date.
        vestrel::DateTime date;
        if (fileTimeToLocalDate(row_->lpProps[kDeliveryTimeColumn].Value.ft, date) != nullptr) {
            outlookAgentLogger().warnf(
                "The date of the message %s lies outside the years %d to %d; it is left empty.",
                vestrel::toNarrow(messageIdHex_, vestrel::kEncodingUtf8).c_str(), kFirstLocalYear,
                kLastLocalYear);
        } else {
            error = message_->setDate(date);
        }
    }
    if (error != nullptr) {
        return error;
    }

    std::u16string body;
    bool cut = false;
    if (row_ != nullptr && kBodyColumn < row_->cValues &&
        PROP_TYPE(row_->lpProps[kBodyColumn].ulPropTag) == PT_ERROR) {
        readMessageBody(object, kBodyReadLimit, body, &cut);
    } else if (detail::holds(row_, kBodyColumn, PR_BODY_A)) {
        if ((error = getStringProp(row_->lpProps[kBodyColumn], body)) != nullptr) {
            return error;
        }
    }
    if (body.empty()) {
        error = message_->setSize(kEmptyBodySize);
        if (error == nullptr) {
            error = message_->setDigest(kNoMessageText);
        }
    } else {
        // A body read in part goes on beyond what was read: its size must
        // make the message list fetch the whole text.
        const std::size_t size =
            cut ? std::max<std::size_t>(body.size(), kWholeTextSize) : body.size();
        error = message_->setSize(static_cast<std::int64_t>(size));
        if (error == nullptr) {
            error = message_->setDigest(
                std::u16string_view(body).substr(0, unitsOfCharacters(body, kDigestLength)));
        }
    }
    if (error != nullptr) {
        return error;
    }

    std::u16string subject;
    if (detail::holds(row_, kSubjectColumn, PR_SUBJECT_A)) {
        if ((error = getStringProp(row_->lpProps[kSubjectColumn], subject)) != nullptr) {
            return error;
        }
        detail::boundHeaderValue(subject, "subject", messageIdHex_);
        if ((error = message_->setSubject(subject)) != nullptr) {
            return error;
        }
    } else if ((error = message_->setSubject(kNoSubject)) != nullptr) {
        return error;
    }

    std::u16string topic;
    if (detail::holds(row_, kTopicColumn, PR_CONVERSATION_TOPIC_A) &&
        (error = getStringProp(row_->lpProps[kTopicColumn], topic)) != nullptr) {
        return error;
    }
    if (!topic.empty()) {
        topic = topic.find(kNoSubject) != std::u16string::npos ? std::u16string()
                                                               : normalisedTopic(topic);
    }
    if (topic.empty()) {
        if (subject.find(kNoSubject) != std::u16string::npos) {
            subject.clear();
        }
        if (!subject.empty()) {
            topicFromSubject(subject, topic);
        }
        topic = normalisedTopic(topic);
    }
    if (topic.empty()) {
        topic = message_->getURL();
    }
    if ((error = message_->setTopic(topic)) != nullptr) {
        return error;
    }
    if (detail::holds(row_, kFlagsColumn, PR_MESSAGE_FLAGS)) {
        error = message_->setBeenRead(
            (static_cast<ULONG>(row_->lpProps[kFlagsColumn].Value.l) & MSGFLAG_READ) != 0);
    }
    return error;
}

ULONG detail::keptRows(ULONG count, ULONG limit, const char* what,
                       const std::u16string& messageIdHex) {
    if (count <= limit) {
        return count;
    }
    outlookAgentLogger().warnf("Left out %lu of the %lu %s of the message %s.",
                               static_cast<unsigned long>(count - limit),
                               static_cast<unsigned long>(count), what,
                               vestrel::toNarrow(messageIdHex, vestrel::kEncodingUtf8).c_str());
    return limit;
}

void detail::boundHeaderValue(std::u16string& text, const char* what,
                              const std::u16string& messageIdHex) {
    if (text.size() <= MAPIMessage::kMaxHeaderValue) {
        return;
    }
    std::size_t kept = MAPIMessage::kMaxHeaderValue;
    if (vestrel::utf16::isHighSurrogate(text[kept - 1])) {
        --kept;
    }
    // The store may have cut a long header before it gave the value (the
    // Maildir reader keeps 128 KiB of one): what came is all that is known
    // of its length, and the line says only that.
    outlookAgentLogger().warnf(
        "Cut the %s of the message %s to %zu characters of the %zu its "
        "store gave.",
        what, vestrel::toNarrow(messageIdHex, vestrel::kEncodingUtf8).c_str(), kept, text.size());
    text.resize(kept);
}

vestrel::BaseError* MAPIMessage::initAttachments(IMessage* message) {
    const std::u16string subject = message_->getSubject();
    MapiRef<IMAPITable> table;
    HRESULT hr = message->OpenProperty(PR_MESSAGE_ATTACHMENTS, &IID_IMAPITable, 0, 0,
                                       table.outAs<IUnknown>());
    if (FAILED(hr)) {
        return newMAPIError(hr, errBadAttachmentsTable, subject);
    }
    ULONG remaining = 0;
    if (FAILED(hr = table->GetRowCount(0, &remaining))) {
        return newMAPIError(hr, errBadAttachementsTableRowCount, subject);
    }
    remaining = detail::keptRows(remaining, kMaxAttachments, "attachments", messageIdHex_);
    const ULONG columns[] = {PR_DISPLAY_NAME_A, PR_RECORD_KEY,        PR_ATTACH_NUM,
                             PR_ATTACH_SIZE,    PR_ATTACH_FILENAME_A, PR_ATTACH_LONG_FILENAME_A,
                             PR_ATTACH_METHOD};
    SPropTagArray tags{7, columns};
    if (FAILED(hr = table->SetColumns(&tags, TBL_BATCH))) {
        return newMAPIError(hr, errBadAttachementsTable, subject);
    }
    while (remaining > 0) {
        RowSetHolder rows;
        if (FAILED(hr = table->QueryRows(static_cast<LONG>(remaining), 0, rows.out()))) {
            return newMAPIError(hr, errCantQueryAttachements, subject);
        }
        if (rows->cRows == 0) {
            break;
        }
        for (ULONG i = 0; i < rows->cRows; ++i) {
            if (buildAttachment(message, rows->aRow[i]) != nullptr) {
                outlookAgentLogger().warn(u"Failed to add attachment.");
            }
        }
        remaining -= std::min(remaining, rows->cRows);
    }
    return nullptr;
}

vestrel::BaseError* MAPIMessage::buildAttachment(IMessage* message, const SRow& row) {
    enum { kName, kRecordKey, kNumber, kSize, kFileName, kLongFileName, kMethod };
    const std::u16string subject = message_->getSubject();
    auto file = vestrel::Ref<FileInstance>::adopt(new FileInstance);
    const ULONG number = detail::holds(&row, kNumber, PR_ATTACH_NUM)
                             ? static_cast<ULONG>(row.lpProps[kNumber].Value.l)
                             : 0;
    MapiRef<IAttach> attach;
    HRESULT hr = message->OpenAttach(number, nullptr, 0, attach.out());
    if (FAILED(hr)) {
        return newMAPIError(hr, errBadAttachment, subject);
    }
    const LONG method = detail::holds(&row, kMethod, PR_ATTACH_METHOD)
                            ? row.lpProps[kMethod].Value.l
                            : NO_ATTACHMENT;
    std::u16string name;
    vestrel::BaseError* error = nullptr;
    bool named = false;
    if (detail::holds(&row, kName, PR_DISPLAY_NAME_A)) {
        if ((error = getStringProp(row.lpProps[kName], name)) != nullptr) {
            return error;
        }
        if (name.empty() && method == static_cast<LONG>(ATTACH_OLE)) {
            name = u"<< OLE Object >>";
        }
        named = true;
    } else if (detail::holds(&row, kLongFileName, PR_ATTACH_LONG_FILENAME_A) ||
               detail::holds(&row, kFileName, PR_ATTACH_FILENAME_A)) {
        const ULONG column = detail::holds(&row, kLongFileName, PR_ATTACH_LONG_FILENAME_A)
                                 ? kLongFileName
                                 : kFileName;
        if ((error = getStringProp(row.lpProps[column], name)) != nullptr) {
            return error;
        }
        named = true;
    } else if (method == static_cast<LONG>(ATTACH_EMBEDDED_MSG)) {
        MapiRef<IMessage> embedded;
        if (SUCCEEDED(attach->OpenProperty(PR_ATTACH_DATA_OBJ, &IID_IMessage, 0, 0,
                                           embedded.outAs<IUnknown>()))) {
            const ULONG subjectTags[] = {PR_SUBJECT_A, PR_SUBJECT_PREFIX_A,
                                         PR_NORMALIZED_SUBJECT_A};
            SPropTagArray subjectArray{3, subjectTags};
            ULONG count = 0;
            MAPIBufferHolder<SPropValue> values;
            if (SUCCEEDED(embedded->GetProps(&subjectArray, 0, &count, values.out())) &&
                count == 3) {
                const SPropValue* v = values.get();
                std::u16string prefix;
                std::u16string normalised;
                if (v[0].ulPropTag == PR_SUBJECT_A) {
                    error = getStringProp(v[0], name);
                    named = true;
                } else if (v[1].ulPropTag == PR_SUBJECT_PREFIX_A &&
                           v[2].ulPropTag == PR_NORMALIZED_SUBJECT_A) {
                    if ((error = getStringProp(v[1], prefix)) == nullptr &&
                        (error = getStringProp(v[2], normalised)) == nullptr) {
                        name = prefix + normalised;
                    }
                    named = true;
                } else if (v[2].ulPropTag == PR_NORMALIZED_SUBJECT_A) {
                    error = getStringProp(v[2], name);
                    named = true;
                }
                if (error != nullptr) {
                    return error;
                }
            }
        }
    }
    if (!named) {
        name = u"Untitled Attachment";
    }
    const std::u16string url = vestrel::makeAttachmentUrl(messageIdHex_, name);
    const LONG size = detail::holds(&row, kSize, PR_ATTACH_SIZE) ? row.lpProps[kSize].Value.l : 0;
    if ((error = file->setName(name)) != nullptr || (error = file->setURL(url)) != nullptr ||
        (error = file->setPath(url)) != nullptr || (error = file->setSize(size)) != nullptr) {
        return error;
    }
    const ULONG dateTags[] = {PR_CREATION_TIME, PR_ATTACH_LONG_FILENAME_A, PR_ATTACH_METHOD};
    SPropTagArray dateArray{3, dateTags};
    ULONG count = 0;
    MAPIBufferHolder<SPropValue> values;
    if (FAILED(hr = attach->GetProps(&dateArray, 0, &count, values.out())) || count < 3) {
        return newMAPIError(FAILED(hr) ? hr : MAPI_E_CALL_FAILED, errBadAttachmentCreationDate,
                            subject);
    }
    if (values.get()[0].ulPropTag == PR_CREATION_TIME) {
        vestrel::DateTime date;
        if (fileTimeToLocalDate(values.get()[0].Value.ft, date) != nullptr) {
            outlookAgentLogger().warn(u"Failed to add attachment creation/modified date.");
        } else if (file->setCreationDate(date) != nullptr) {
            outlookAgentLogger().warn(u"Failed to add attachment creation date.");
        } else if (file->setLastModified(date) != nullptr) {
            outlookAgentLogger().warn(u"Failed to add attachment modified date.");
        }
    }
    const SPropValue& storedMethod = values.get()[2];
    if (storedMethod.ulPropTag == PR_ATTACH_METHOD &&
        storedMethod.Value.l == static_cast<LONG>(ATTACH_OLE)) {
        return nullptr;
    }
    // The vector holds a reference of its own.
    attachments_.push_back(file.release());
    return nullptr;
}

vestrel::BaseError* MAPIMessage::commit() {
    MAPIManager* manager = nullptr;
    if (vestrel::BaseError* error = MAPIManager::getInstance(manager)) {
        return error;
    }
    if (vestrel::BaseError* error = addToVovavArozi()) {
        return error;
    }
    if (emailCount > 0 && emailCount % 100 == 0) {
        outlookAgentLogger().infof("%d Emails trolled", emailCount);
        outlookAgentLogger().infof("Memory Available: %lldK", availableMemoryKb());
    }
    return nullptr;
}

vestrel::BaseError* MAPIMessage::addToVovavArozi() {
    VovavAroziProxy* proxy = MAPIManager::sVovavAroziProxy;
    if (proxy == nullptr) {
        return new MailweirError(errCannotGetVovavAroziProxy);
    }
    return proxy->addMailMessage(message_, sender_, recipients_, attachments_, false);
}

void MAPIMessage::clear() {
    if (message_ != nullptr) {
        std::exchange(message_, nullptr)->dropReference();
    }
    if (sender_ != nullptr) {
        std::exchange(sender_, nullptr)->dropReference();
    }
    BaseNoun::releaseAll(recipients_);
    BaseNoun::releaseAll(attachments_);
    recipients_.clear();
    attachments_.clear();
    names_.clear();
    namesLater_ = false;
}

} // namespace orvane
