#include "orvane/platform/mapi/FaultInjector.h"

#include <algorithm>

namespace orvane::platform::mapi {

namespace {

bool namesTag(const CallSite& site, ULONG tag) {
    return std::any_of(site.propTags, site.propTags + site.propTagCount,
                       [tag](ULONG t) { return (t >> 16) == (tag >> 16); });
}

bool matches(const FaultRule& rule, const CallSite& site) {
    if (rule.call != site.call) {
        return false;
    }
    if (rule.object && *rule.object != site.object) {
        return false;
    }
    if (rule.columnCount && site.columnCount != rule.columnCount) {
        return false;
    }
    if (rule.propTag && !namesTag(site, *rule.propTag)) {
        return false;
    }
    return true;
}

} // namespace

void FaultInjector::add(FaultRule rule) {
    std::lock_guard lock(mutex_);
    rules_.push_back(std::move(rule));
}

void FaultInjector::fail(std::string call, HRESULT code, std::optional<std::string> object) {
    FaultRule rule;
    rule.call = std::move(call);
    rule.code = code;
    rule.object = std::move(object);
    add(std::move(rule));
}

void FaultInjector::clear() {
    std::lock_guard lock(mutex_);
    rules_.clear();
}

HRESULT FaultInjector::check(const CallSite& site) {
    std::lock_guard lock(mutex_);
    ++calls_[{std::string(site.call), std::string(site.object)}];
    for (auto& rule : rules_) {
        if (rule.times == 0 || !matches(rule, site)) {
            continue;
        }
        if (rule.skip > 0) {
            --rule.skip;
            continue;
        }
        if (rule.times > 0) {
            --rule.times;
        }
        return rule.code;
    }
    return S_OK;
}

int FaultInjector::callCount(std::string_view call) const {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [key, count] : calls_) {
        if (key.first == call) {
            total += count;
        }
    }
    return total;
}

int FaultInjector::callCount(std::string_view call, std::string_view object) const {
    std::lock_guard lock(mutex_);
    auto it = calls_.find(std::pair{std::string(call), std::string(object)});
    return it == calls_.end() ? 0 : it->second;
}

} // namespace orvane::platform::mapi
