#include "orvane/server/Agent.h"

#include "orvane/server/VovavAroziProxy.h"
#include "vestrel/WideText.h"

namespace orvane {

namespace {

using vestrel::BaseError;

constexpr std::int32_t kTaskStart = 1;

} // namespace

Agent::Agent(VovavAroziProxy* proxy, std::u16string agentUrl)
    : proxy_(vestrel::Ref<VovavAroziProxy>::retain(proxy)), agentUrl_(std::move(agentUrl)) {}

Agent::Agent(const Agent& other) = default;

Agent& Agent::operator=(const Agent& other) = default;

Agent::~Agent() = default;

BaseError* Agent::getAgentProperty(std::u16string_view key, vestrel::PropertyValue& value) {
    return proxy_->getAgentProperty(agentUrl_, key, value);
}

BaseError* Agent::setAgentProperty(std::u16string_view key, const vestrel::PropertyValue& value) {
    return proxy_->setAgentProperty(agentUrl_, key, value);
}

BaseError* Agent::isActiveAgent(bool& active) {
    active = true;
    return nullptr;
}

BaseError* Agent::setActiveAgent(bool) {
    return nullptr;
}

BaseError* Agent::readBool(std::u16string_view key, bool& flag) {
    vestrel::PropertyValue value;
    if (BaseError* error = getAgentProperty(key, value)) {
        return error;
    }
    flag = value.getKind() == vestrel::PropertyValue::kBool && value.getBool();
    return nullptr;
}

BaseError* Agent::writeBool(std::u16string_view key, bool flag) {
    vestrel::PropertyValue value;
    value.setBool(flag);
    return setAgentProperty(key, value);
}

BaseError* Agent::readString(std::u16string_view key, std::u16string& text) {
    vestrel::PropertyValue value;
    if (BaseError* error = getAgentProperty(key, value)) {
        return error;
    }
    text = value.getString();
    return nullptr;
}

BaseError* Agent::writeString(std::u16string_view key, std::u16string_view text) {
    vestrel::PropertyValue value;
    value.setString(std::u16string(text));
    return setAgentProperty(key, value);
}

BaseError* Agent::startTask(std::u16string_view task) {
    return proxy_->setAgentTaskState(agentUrl_, task, kTaskStart);
}

} // namespace orvane
