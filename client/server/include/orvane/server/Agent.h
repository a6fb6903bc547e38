#pragma once

// A handle of one of the data server's agents: an agent URL plus the server
// interface through which its properties are read and written and its
// tasks started. Handles are values; each holds a reference on its proxy,
// so a proxy replaced on reconnect stays valid while a handle still uses it.

#include "vestrel/BaseError.h"
#include "vestrel/PropertyValue.h"
#include "vestrel/Ref.h"

#include <string>
#include <string_view>

namespace orvane {

class VovavAroziProxy;

class Agent {
public:
    Agent(VovavAroziProxy* proxy, std::u16string agentUrl);
    Agent(const Agent& other);
    Agent& operator=(const Agent& other);
    virtual ~Agent();

    virtual vestrel::BaseError* getAgentProperty(std::u16string_view key,
                                                 vestrel::PropertyValue& value);
    virtual vestrel::BaseError* setAgentProperty(std::u16string_view key,
                                                 const vestrel::PropertyValue& value);
    // A plain agent is always active and ignores being switched.
    virtual vestrel::BaseError* isActiveAgent(bool& active);
    virtual vestrel::BaseError* setActiveAgent(bool active);
    virtual vestrel::BaseError* startTroll() = 0;
    virtual vestrel::BaseError* isTrollComplete(bool& complete) = 0;
    virtual vestrel::BaseError* setTrollComplete(bool complete) = 0;

    const std::u16string& getAgentUrl() const { return agentUrl_; }
    VovavAroziProxy* getProxy() const { return proxy_.get(); }

protected:
    // What every agent's crawl is called on the wire: its task and the
    // property that tells it is complete.
    static constexpr std::u16string_view kTrollTask = u"troll";
    static constexpr std::u16string_view kTrollComplete = u"TrollComplete";

    // Reads a bool property: false for a value of another kind; on an
    // error the flag is left as it was.
    vestrel::BaseError* readBool(std::u16string_view key, bool& flag);
    vestrel::BaseError* writeBool(std::u16string_view key, bool flag);
    // The string of a property (empty for another kind).
    vestrel::BaseError* readString(std::u16string_view key, std::u16string& text);
    vestrel::BaseError* writeString(std::u16string_view key, std::u16string_view text);
    vestrel::BaseError* startTask(std::u16string_view task);

private:
    vestrel::Ref<VovavAroziProxy> proxy_;
    std::u16string agentUrl_;
};

} // namespace orvane
