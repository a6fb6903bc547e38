#pragma once

// A server interface that records what the crawler hands it: mail messages
// with their people and attachments, synchronised URLs and the mail
// agent's properties, which it also serves back.

#include "orvane/mailweir/CrawlerProxy.h"

#include <map>
#include <mutex>
#include <optional>
#include <orvane/model/FileInstance.h>
#include <orvane/model/Message.h>
#include <orvane/model/Person.h>
#include <orvane/server/EmailAgent.h>
#include <string>
#include <vector>
#include <vestrel/NounUrl.h>
#include <vestrel/Ref.h>

namespace orvane::testing {

inline const std::u16string kMailAgentUrl =
    vestrel::makeAgentUrl(u"com.vestrel.outlook.OutlookAgent");

struct RecordedPerson {
    std::u16string name;
    std::u16string email;
    std::u16string url;
};

struct RecordedMail {
    vestrel::Ref<BaseNoun> message;
    std::optional<RecordedPerson> sender;
    std::vector<RecordedPerson> recipients;
    std::vector<vestrel::Ref<BaseNoun>> attachments;

    std::u16string get(const char* key) const { return message->getStringProperty(key); }
};

class RecordingProxy : public CrawlerProxy {
public:
    vestrel::BaseError* addMailMessage(Message* message, Person* sender,
                                       const NounVector& recipients, const NounVector& attachments,
                                       bool forceUpdate) override {
        if (vestrel::BaseError* error = VovavAroziProxy::addMailMessage(message, sender, recipients,
                                                                        attachments, forceUpdate)) {
            return error;
        }
        std::lock_guard lock(mutex_);
        ++addCalls_;
        if (failAdd_ != nullptr) {
            return failAdd_;
        }
        if (failing_ && message->getStringProperty("Name") == failingName_) {
            return failing_.get();
        }
        RecordedMail mail;
        mail.message = vestrel::Ref<BaseNoun>::adopt(new Message(*message));
        if (sender != nullptr) {
            mail.sender = record(sender);
        }
        for (BaseNoun* recipient : recipients) {
            mail.recipients.push_back(record(static_cast<Person*>(recipient)));
        }
        for (BaseNoun* attachment : attachments) {
            mail.attachments.push_back(vestrel::Ref<BaseNoun>::retain(attachment));
        }
        mails_.push_back(std::move(mail));
        return nullptr;
    }

    vestrel::BaseError* syncNoun(std::span<const std::u16string> urls) override {
        std::lock_guard lock(mutex_);
        synced_.emplace_back(urls.begin(), urls.end());
        return nullptr;
    }

    vestrel::BaseError* getEmailAgents(std::vector<EmailAgent>& agents) override {
        VovavAroziProxy::getEmailAgents(agents);
        std::lock_guard lock(mutex_);
        if (hasAgent_) {
            agents.emplace_back(this, kMailAgentUrl);
        }
        return nullptr;
    }

    vestrel::BaseError* getAgentProperty(std::u16string_view agentUrl, std::u16string_view key,
                                         vestrel::PropertyValue& value) override {
        VovavAroziProxy::getAgentProperty(agentUrl, key, value);
        std::lock_guard lock(mutex_);
        auto it = properties_.find(std::u16string(key));
        if (it != properties_.end()) {
            value = it->second;
        }
        return nullptr;
    }

    vestrel::BaseError* setAgentProperty(std::u16string_view, std::u16string_view key,
                                         const vestrel::PropertyValue& value) override {
        std::lock_guard lock(mutex_);
        properties_[std::u16string(key)] = value;
        ++propertyWrites_;
        return nullptr;
    }

    void clearStringCache() override { ++stringCacheClears; }

    void setProperty(const std::u16string& key, const std::u16string& text) {
        std::lock_guard lock(mutex_);
        properties_[key].setString(text);
    }
    std::u16string property(const std::u16string& key) {
        std::lock_guard lock(mutex_);
        return properties_[key].getString();
    }
    int propertyWrites() {
        std::lock_guard lock(mutex_);
        return propertyWrites_;
    }
    void setHasAgent(bool has) {
        std::lock_guard lock(mutex_);
        hasAgent_ = has;
    }
    // Every later addMailMessage answers this error.
    void failAddWith(vestrel::BaseError* error) {
        std::lock_guard lock(mutex_);
        failAdd_ = error;
    }

    // Every later addMailMessage of a message of this name answers this error.
    void failAddOf(const std::u16string& name, vestrel::BaseError* error) {
        std::lock_guard lock(mutex_);
        failingName_ = name;
        failing_ = vestrel::Ref<vestrel::BaseError>::retain(error);
    }
    int addCalls() {
        std::lock_guard lock(mutex_);
        return addCalls_;
    }
    std::vector<RecordedMail> mails() {
        std::lock_guard lock(mutex_);
        return mails_;
    }
    std::vector<std::vector<std::u16string>> synced() {
        std::lock_guard lock(mutex_);
        return synced_;
    }
    std::vector<std::u16string> subjects() {
        std::vector<std::u16string> names;
        for (const RecordedMail& mail : mails()) {
            names.push_back(mail.get("Name"));
        }
        return names;
    }

    int stringCacheClears = 0;

private:
    static RecordedPerson record(Person* person) {
        return {person->getName(), person->getEmailAddress(), person->getURL()};
    }

    std::mutex mutex_;
    std::vector<RecordedMail> mails_;
    std::vector<std::vector<std::u16string>> synced_;
    std::map<std::u16string, vestrel::PropertyValue> properties_;
    int propertyWrites_ = 0;
    int addCalls_ = 0;
    bool hasAgent_ = true;
    vestrel::BaseError* failAdd_ = nullptr;
    std::u16string failingName_;
    vestrel::Ref<vestrel::BaseError> failing_;
};

} // namespace orvane::testing
