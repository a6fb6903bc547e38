#include "MemberNames.h"

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orvane {
namespace {

struct Names {
    std::mutex mutex;
    std::unordered_map<std::string, XmlRpcValue, KeptNameHash, std::equal_to<>> values;
};

Names& names() {
    // Never destroyed: structs released while the process ends still drop
    // their references to the values.
    static Names* const kept = new Names();
    return *kept;
}

} // namespace

XmlRpcValue memberNameValue(xmlrpc_env* env, std::string_view name) {
    Names& kept = names();
    std::unique_lock guard(kept.mutex);
    if (auto found = kept.values.find(name); found != kept.values.end()) {
        return found->second;
    }
    const bool keep = name.size() <= kMaxKeptNameLength && kept.values.size() < kMaxKeptNames;
    if (!keep) {
        guard.unlock();
    }
    // The library's result is undefined after a fault (its own struct
    // setter drops it all the same, and crashes): only a value made is held.
    xmlrpc_value* made = xmlrpc_string_new_lp(env, name.size(), name.data());
    if (env->fault_occurred) {
        return {};
    }
    XmlRpcValue value = XmlRpcValue::adopt(made);
    if (keep) {
        kept.values.emplace(std::string(name), value);
    }
    return value;
}

} // namespace orvane
