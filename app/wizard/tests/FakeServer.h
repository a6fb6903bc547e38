#pragma once

// A server interface for the wizard's models: agent properties in memory,
// a script of task lists for getStatus, failures by key, and a log of what
// was asked. The host answers the wizard's questions from fields and keeps
// the error codes it was shown.

#include "orvane/server/EmailAgent.h"
#include "orvane/server/FilesystemAgent.h"
#include "orvane/server/VovavAroziProxy.h"
#include "orvane/wizard/WizardHost.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/Ref.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvane::wizard::testing {

inline constexpr const char16_t* kMailUrl = u"agent:outlook";
inline constexpr const char16_t* kFilesUrl = u"agent:files";

class FakeServer : public VovavAroziProxy {
public:
    vestrel::BaseError* getAgentProperty(std::u16string_view url, std::u16string_view key,
                                         vestrel::PropertyValue& value) override {
        VovavAroziProxy::getAgentProperty(url, key, value);
        const std::u16string name = std::u16string(url) + u"|" + std::u16string(key);
        reads.push_back(std::u16string(key));
        if (failing.count(std::u16string(key)) != 0) {
            return new vestrel::LocalizedError(u"test", u"failed");
        }
        auto found = properties.find(name);
        if (found != properties.end()) {
            value = found->second;
        }
        return nullptr;
    }
    vestrel::BaseError* setAgentProperty(std::u16string_view url, std::u16string_view key,
                                         const vestrel::PropertyValue& value) override {
        writes.push_back(std::u16string(key));
        if (setFailure && key == setFailureKey) {
            return setFailure();
        }
        properties[std::u16string(url) + u"|" + std::u16string(key)] = value;
        return nullptr;
    }
    vestrel::BaseError* setAgentTaskState(std::u16string_view url, std::u16string_view task,
                                          std::int32_t state) override {
        taskCalls.push_back(std::u16string(url) + u"/" + std::u16string(task) + u"=" +
                            static_cast<char16_t>(u'0' + state));
        if (failing.count(u"taskstate") != 0) {
            return new vestrel::LocalizedError(u"test", u"failed");
        }
        return nullptr;
    }
    vestrel::BaseError* getStatus(TaskStatusList& list) override {
        ++polls;
        if (statusFails) {
            return new vestrel::LocalizedError(u"test", u"status");
        }
        if (onStatus) {
            onStatus();
        }
        if (!script.empty()) {
            list = script.front();
            if (script.size() > 1) {
                script.pop_front();
            }
        }
        return nullptr;
    }
    vestrel::BaseError* isAlive(bool& isUp) override {
        isUp = alive;
        return nullptr;
    }
    vestrel::BaseError* getEmailAgents(std::vector<EmailAgent>& agents) override {
        if (failing.count(u"agents") != 0) {
            return new vestrel::LocalizedError(u"test", u"agents");
        }
        if (hasMailAgent) {
            agents.emplace_back(this, kMailUrl);
        }
        return nullptr;
    }
    vestrel::BaseError* getFilesystemAgents(std::vector<FilesystemAgent>& agents) override {
        if (hasFilesAgent) {
            agents.emplace_back(this, kFilesUrl);
        }
        return nullptr;
    }

    void setMail(const std::u16string& key, std::u16string text) {
        properties[std::u16string(kMailUrl) + u"|" + key].setString(std::move(text));
    }
    void setFlag(const char16_t* url, const std::u16string& key, bool flag) {
        properties[std::u16string(url) + u"|" + key].setBool(flag);
    }
    std::u16string mailText(const std::u16string& key) {
        return properties[std::u16string(kMailUrl) + u"|" + key].getString();
    }

    std::map<std::u16string, vestrel::PropertyValue> properties;
    std::set<std::u16string> failing;
    std::function<vestrel::BaseError*()> setFailure;
    std::u16string setFailureKey;
    std::vector<std::u16string> reads;
    std::vector<std::u16string> writes;
    std::vector<std::u16string> taskCalls;
    std::deque<TaskStatusList> script;
    std::function<void()> onStatus;
    bool statusFails = false;
    bool alive = true;
    bool hasMailAgent = true;
    bool hasFilesAgent = true;
    int polls = 0;
};

class ScriptedHost : public WizardHost {
public:
    void report(vestrel::BaseError* error) override {
        reports.push_back(error->getId());
        if (onReport) {
            onReport();
        }
    }
    bool askForMailClient(bool) override {
        ++mailClientAsks;
        if (onAsk) {
            onAsk();
        }
        if (clientAnswers.empty()) {
            return false;
        }
        const bool answer = clientAnswers.front();
        clientAnswers.pop_front();
        return answer;
    }
    bool confirmExit() override {
        ++exitAsks;
        return exitAnswer;
    }
    void beep() override { ++beeps; }

    std::vector<std::u16string> reports;
    std::function<void()> onReport;
    std::function<void()> onAsk;
    std::deque<bool> clientAnswers;
    bool exitAnswer = true;
    int mailClientAsks = 0;
    int exitAsks = 0;
    int beeps = 0;
};

// One task record as the server lists it.
struct Task {
    std::u16string url = kMailUrl;
    std::u16string id = u"troll";
    std::int64_t cur = 0;
    std::int64_t max = 100;
    std::int64_t remaining = 0;
    std::u16string errorId;
    int severity = 3;
    std::u16string name = u"Gathering";
    std::u16string label = u"Item: ";
    std::u16string item = u"x";
};

// A folder record with a name (also its path) and an entry id.
inline FolderRecord folder(std::u16string name, std::u16string id) {
    FolderRecord r;
    r.name = std::move(name);
    r.path = r.name;
    r.entryIdHex = std::move(id);
    return r;
}

inline void setCount(TaskStatus& status, const char16_t* name, std::int64_t value) {
    vestrel::PropertyValue v;
    v.setName(name);
    v.setInt64(value);
    status.set(v);
}

inline TaskStatusList statuses(std::initializer_list<Task> tasks) {
    TaskStatusList list;
    for (const Task& t : tasks) {
        TaskStatus s;
        s.setString(u"AgentUrl", t.url);
        s.setString(u"TaskId", t.id);
        s.setString(u"TaskName", t.name);
        setCount(s, u"CurItemCount", t.cur);
        setCount(s, u"MaxItemCount", t.max);
        setCount(s, u"TimeRemaining", t.remaining);
        s.setString(u"ItemLabel", t.label);
        s.setString(u"ItemName", t.item);
        if (!t.errorId.empty()) {
            s.setString(u"ErrorId", t.errorId);
            s.setString(u"ErrorPackage", u"test");
            setCount(s, u"ErrorSeverity", t.severity);
        }
        list.append(s);
    }
    return list;
}

} // namespace orvane::wizard::testing
