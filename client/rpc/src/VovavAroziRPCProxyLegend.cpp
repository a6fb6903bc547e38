// The legend of the server's active noun, fetched part by part, each part
// handed to the processor as soon as it is read.

#include "AnswerReader.h"
#include "ProxyCallSupport.h"
#include "orvane/model/LegendDataProcessor.h"
#include "orvane/model/NounPrototypeRegistry.h"
#include "orvane/model/RPCInterface.h"
#include "orvane/model/RpcError.h"
#include "orvane/model/WireText.h"
#include "orvane/rpc/LegendPrefetch.h"
#include "orvane/rpc/RpcTransport.h"
#include "orvane/rpc/RpcValueConversion.h"
#include "orvane/rpc/VovavAroziRPCProxy.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/ReleasePool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

namespace {

using vestrel::BaseError;

constexpr ProxyOperation kGetFullLegendData{"VovavAroziRPCInterface.getFullLegendData",
                                            u"errGetFullLegendData",
                                            u"Failed to get full legend data."};
constexpr ProxyOperation kMoreLegendData{"VovavAroziRPCInterface.getMoreLegendData",
                                         u"errMoreLegendData",
                                         u"Failed to get additional legend data."};

struct ListMember {
    const char* nouns;
    const char* level;
    LegendIndex index;
};

// The order in which the members are read.
constexpr std::array<ListMember, 3> kLists{{
    {"Messages", "MessageSignalBar", kMessageLegend},
    {"Files", "FileSignalBar", kFileLegend},
    {"People", "PeopleSignalBar", kPeopleLegend},
}};
constexpr std::array<LegendIndex, 3> kLevelOrder{kPeopleLegend, kMessageLegend, kFileLegend};

// A level is a share between 0 and 1; anything else from the server is held
// to that range, and NaN counts as 0.
BaseError* readLevel(xmlrpc_value* legend, const char* key, float& level) {
    xmlrpc_value* member = nullptr;
    if (BaseError* error = RPCInterface::getProperty(legend, key, member)) {
        return error;
    }
    XmlRpcEnv env;
    double value = 0.0;
    xmlrpc_read_double(env.get(), member, &value);
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    level = std::isnan(value) ? 0.0f : static_cast<float>(std::clamp(value, 0.0, 1.0));
    return nullptr;
}

const char* levelKey(LegendIndex index) {
    for (const ListMember& list : kLists) {
        if (list.index == index) {
            return list.level;
        }
    }
    return "";
}

bool anyLevelAboveZero(const LegendData& data) {
    for (const LegendNounList& list : data.lists) {
        if (list.level > 0.0f) {
            return true;
        }
    }
    return false;
}

} // namespace

BaseError* VovavAroziRPCProxy::getFullLegendData(LegendDataProcessor* processor) {
    // A fetch keeps the proxy alive even when its owner lets go meanwhile.
    vestrel::Ref<VovavAroziProxy> keep = vestrel::Ref<VovavAroziProxy>::retain(this);
    LegendData first;
    if (processor == nullptr) {
        return wrapError(vestrel::makeNullParameterError(u"processor", u"getFullLegendData"),
                         kGetFullLegendData);
    }
    BaseError* error = VovavAroziProxy::getFullLegendData(processor);
    if (error == nullptr) {
        error = fetchLegend(processor, first);
    }
    if (error != nullptr) {
        processor->legendDataDone(error);
        return wrapError(error, kGetFullLegendData);
    }
    return nullptr;
}

BaseError* VovavAroziRPCProxy::fetchLegend(LegendDataProcessor* processor, LegendData& first) {
    XmlRpcValue answer;
    if (BaseError* error = callMethod(kGetFullLegendData.method, nullptr, answer)) {
        return error;
    }
    if (BaseError* error = readLegendData(first, answer.get())) {
        return error;
    }
    resolveActiveProject(first);
    bool stop = false;
    if (BaseError* error = processor->processLegendData(stop, first)) {
        return error;
    }
    if (stop) {
        return nullptr;
    }
    std::u16string request = first.getActiveNoun() != nullptr ? first.continuation : u"";
    // The server works out each next part while this thread reads the last.
    std::optional<LegendPrefetch> ahead;
    if (!request.empty()) {
        ahead.emplace([this](const std::u16string& next,
                             std::string& body) { return fetchMoreLegendData(next, body); },
                      [this, packed = processor->takesPackedNouns()](const std::string& body,
                                                                     XmlRpcValue& value) {
                          // On a thread of its own, as the fetch.
                          vestrel::ReleasePool pool;
                          static const std::string kPackedList = kLists[0].nouns;
                          return readMethodAnswer(kMoreLegendData.method, body, value,
                                                  packed ? &kPackedList : nullptr) == nullptr;
                      },
                      request);
    }
    while (!request.empty()) {
        stop = false;
        BaseError* error = nullptr;
        {
            // A part's nouns go once the processor has taken what it keeps:
            // a legend of many parts does not hold every noun until its end.
            vestrel::ReleasePool partPool;
            LegendPrefetch::Taken answer = ahead->take(request);
            error = moreLegendData(stop, processor, request, answer.fetched ? &answer : nullptr);
            if (error != nullptr) {
                error->addReference();
            }
        }
        if (error != nullptr) {
            error->autorelease();
            return error;
        }
        if (stop) {
            return nullptr;
        }
    }
    if (BaseError* error = processor->finishLegendData()) {
        return error;
    }
    if (anyLevelAboveZero(first) && first.getActiveNoun() != nullptr) {
        setCurrentNoun(first.getActiveNoun());
    }
    return nullptr;
}

void VovavAroziRPCProxy::resolveActiveProject(LegendData& data) {
    std::lock_guard lock(sharedStateMutex());
    BaseNoun* active = data.getActiveNoun();
    const bool showsProject = activeProject_ && active != nullptr &&
                              NounPrototypeRegistry::instance()->isSameNounClass(
                                  active->getType(), activeProject_->getNounType()) &&
                              active->getURL() == activeProject_->getNounUrl();
    if (showsProject) {
        data.setActiveNoun(activeProject_.get());
        return;
    }
    activeProject_.reset();
}

bool VovavAroziRPCProxy::fetchMoreLegendData(const std::u16string& requestText, std::string& body) {
    // Runs on a thread of its own; what fails here, the reader's own call
    // reports.
    vestrel::ReleasePool pool;
    XmlRpcValue request;
    return newStringValue(requestText, request) == nullptr &&
           callMethodUnread(kMoreLegendData.method, request.get(), body) == nullptr;
}

BaseError* VovavAroziRPCProxy::getMoreLegendData(bool& stop, LegendDataProcessor* processor,
                                                 std::u16string& requestText) {
    return moreLegendData(stop, processor, requestText, nullptr);
}

BaseError* VovavAroziRPCProxy::moreLegendData(bool& stop, LegendDataProcessor* processor,
                                              std::u16string& requestText,
                                              LegendPrefetch::Taken* answer) {
    if (processor == nullptr) {
        return wrapError(vestrel::makeNullParameterError(u"processor", u"getMoreLegendData"),
                         kMoreLegendData);
    }
    if (requestText.empty()) {
        return nullptr;
    }
    XmlRpcValue request;
    XmlRpcValue result;
    LegendData data;
    BaseError* error = newStringValue(requestText, request);
    if (error != nullptr) {
        BaseError* cause = error;
        error = makeBuildValueError(u"legend data request string", nullptr);
        error->setPreviousError(cause);
    }
    if (error == nullptr) {
        if (answer == nullptr) {
            error = callMethod(kMoreLegendData.method, request.get(), result);
        } else if (answer->value) {
            result = std::move(*answer->value);
            error = unwrapAnswer(result);
        } else {
            error = readMethodAnswer(kMoreLegendData.method, answer->body, result);
        }
    }
    if (error == nullptr) {
        error = readLegendData(data, result.get());
    }
    if (error == nullptr) {
        stop = false;
        error = processor->processMoreLegendData(stop, data);
    }
    if (error == nullptr && !stop) {
        requestText = data.continuation;
    }
    return wrapError(error, kMoreLegendData);
}

BaseError* VovavAroziRPCProxy::readLegendData(LegendData& data, xmlrpc_value* legendStruct) {
    if (legendStruct == nullptr || xmlrpc_value_type(legendStruct) != XMLRPC_TYPE_STRUCT) {
        return makeBadTypeFoundError(
            legendStruct ? xmlrpc_value_type(legendStruct) : XMLRPC_TYPE_DEAD, XMLRPC_TYPE_STRUCT);
    }
    xmlrpc_value* member = nullptr;
    if (RPCInterface::getProperty(legendStruct, "ActiveNoun", member) != nullptr) {
        // A part without an active noun is an empty legend, not a failure.
        return nullptr;
    }
    BaseNoun* active = nullptr;
    if (BaseError* error = structToNoun(member, active)) {
        return error;
    }
    data.setActiveNoun(active);
    std::array<xmlrpc_value*, 3> arrays{};
    for (std::size_t i = 0; i < kLists.size(); ++i) {
        if (BaseError* error =
                RPCInterface::getProperty(legendStruct, kLists[i].nouns, arrays[i])) {
            return error;
        }
    }
    for (std::size_t i = 0; i < kLists.size(); ++i) {
        if (BaseError* error = arrayToNouns(arrays[i], data.lists[kLists[i].index])) {
            return error;
        }
    }
    for (LegendIndex index : kLevelOrder) {
        if (BaseError* error = readLevel(legendStruct, levelKey(index), data.lists[index].level)) {
            return error;
        }
    }
    if (BaseError* error = RPCInterface::getProperty(legendStruct, "HasMoreData", member)) {
        return error;
    }
    std::u16string continuation;
    if (BaseError* error = readStringValue(member, continuation)) {
        return error;
    }
    data.continuation = std::move(continuation);
    return nullptr;
}

BaseError* VovavAroziRPCProxy::arrayToNouns(xmlrpc_value* array, LegendNounList& list) {
    if (PackedNouns* packed = packedNounsIn(array)) {
        return takePackedNouns(*packed, list);
    }
    if (array == nullptr || xmlrpc_value_type(array) != XMLRPC_TYPE_ARRAY) {
        return makeBadTypeFoundError(array ? xmlrpc_value_type(array) : XMLRPC_TYPE_DEAD,
                                     XMLRPC_TYPE_ARRAY);
    }
    BaseNoun::releaseAll(list.nouns());
    XmlRpcEnv env;
    const int size = xmlrpc_array_size(env.get(), array);
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    BaseError* error = nullptr;
    for (int index = 0; index < size && error == nullptr; ++index) {
        xmlrpc_value* item = nullptr;
        xmlrpc_array_read_item(env.get(), array, static_cast<unsigned>(index), &item);
        XmlRpcValue holder = XmlRpcValue::adopt(item);
        if (env.faultOccurred()) {
            error = makeGetValueError(env.get());
            break;
        }
        BaseNoun* noun = nullptr;
        error = structToNoun(item, noun);
        if (error == nullptr && noun != nullptr) {
            noun->addReference();
            list.nouns().push_back(noun);
        }
    }
    list.count = size;
    return error;
}

BaseError* VovavAroziRPCProxy::takePackedNouns(PackedNouns& packed, LegendNounList& list) {
    // Each noun's class is known, as a noun made of it would find: a class
    // the registry does not know fails the part as it would.
    std::vector<std::u16string> known;
    for (const PackedNoun& noun : packed) {
        std::u16string type = fromCarriedUtf8(noun.stringMember(kTypeKey).value_or(std::string()));
        if (std::find(known.begin(), known.end(), type) != known.end()) {
            continue;
        }
        BaseNoun* made = nullptr;
        if (BaseError* error = NounPrototypeRegistry::instance()->createNoun(type, made)) {
            return error;
        }
        known.push_back(std::move(type));
    }
    BaseNoun::releaseAll(list.nouns());
    list.count = static_cast<std::int32_t>(packed.size());
    list.packed = std::make_shared<const PackedNouns>(std::move(packed));
    return nullptr;
}

} // namespace orvane
