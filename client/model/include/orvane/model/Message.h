#pragma once

#include "orvane/model/NounKind.h"

namespace orvane {

class Message : public NounKind<Message, BaseNoun> {
public:
    static constexpr const char16_t* kClassName = u"com.vestrel.orvane.nouns.MailMessage";
    static constexpr const char16_t* kDumpTitle = u"Message {\n";

    static constexpr const char* kSenderKey = "Sender";
    static constexpr const char* kBodyTextKey = "BodyText";
    static constexpr const char* kDateKey = "Date";
    static constexpr const char* kTopicKey = "Topic";

    bool isMessage() const override { return true; }

    bool hasContainerURL() const { return hasProperty("ContainerURL"); }
    std::u16string getContainerURL() const { return getStringProperty("ContainerURL"); }
    vestrel::BaseError* setContainerURL(std::u16string_view url) {
        return setStringProperty("ContainerURL", url);
    }
    bool hasSender() const { return hasProperty(kSenderKey); }
    std::u16string getSender() const { return getStringProperty(kSenderKey); }
    vestrel::BaseError* setSender(std::u16string_view sender) {
        return setStringProperty(kSenderKey, sender);
    }
    bool hasBodyText() const { return hasProperty(kBodyTextKey); }
    std::u16string getBodyText() const { return getStringProperty(kBodyTextKey); }
    vestrel::BaseError* setBodyText(std::u16string_view text) {
        return setStringProperty(kBodyTextKey, text);
    }
    bool hasDigest() const { return hasProperty("Digest"); }
    std::u16string getDigest() const { return getStringProperty("Digest"); }
    vestrel::BaseError* setDigest(std::u16string_view digest) {
        return setStringProperty("Digest", digest);
    }
    // The same "Size" as a file's.
    bool hasSize() const { return hasProperty(kSizeKey); }
    std::int64_t getSize() const { return getInt64Property(kSizeKey); }
    vestrel::BaseError* setSize(std::int64_t size) { return setInt64Property(kSizeKey, size); }
    bool hasDate() const { return hasProperty(kDateKey); }
    vestrel::DateTime getDate() const { return getDateProperty(kDateKey); }
    vestrel::BaseError* setDate(const vestrel::DateTime& date) {
        return setDateProperty(kDateKey, date);
    }
    // A message keeps its subject as its name.
    bool hasSubject() const { return hasName(); }
    std::u16string getSubject() const { return getName(); }
    vestrel::BaseError* setSubject(std::u16string_view subject) { return setName(subject); }
    bool hasTopic() const { return hasProperty(kTopicKey); }
    std::u16string getTopic() const { return getStringProperty(kTopicKey); }
    vestrel::BaseError* setTopic(std::u16string_view topic) {
        return setStringProperty(kTopicKey, topic);
    }
    bool hasBeenRead() const { return hasProperty("BeenRead"); }
    bool getBeenRead() const { return getBoolProperty("BeenRead"); }
    vestrel::BaseError* setBeenRead(bool read) { return setBoolProperty("BeenRead", read); }
    bool hasStatus() const { return hasProperty("Status"); }
    std::u16string getStatus() const { return getStringProperty("Status"); }
    vestrel::BaseError* setStatus(std::u16string_view status) {
        return setStringProperty("Status", status);
    }
};

} // namespace orvane
