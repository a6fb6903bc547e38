#include "MemberNames.h"

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orvane {
namespace {

// Names come from outside too (structs the server sends are copied): the
// table stops growing at this size, and longer names are never kept.
constexpr std::size_t kMaxNames = 1024;
constexpr std::size_t kMaxNameLength = 64;

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        return std::hash<std::string_view>{}(name);
    }
};

struct Names {
    std::mutex mutex;
    std::unordered_map<std::string, XmlRpcValue, NameHash, std::equal_to<>> values;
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
    const bool keep = name.size() <= kMaxNameLength && kept.values.size() < kMaxNames;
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
