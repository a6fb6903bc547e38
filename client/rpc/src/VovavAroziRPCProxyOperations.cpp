// The operations of the server interface as XML-RPC calls: argument check,
// parameters, call, result, and the operation's own error over any failure.

#include "ProxyCallSupport.h"
#include "orvane/model/FileInstance.h"
#include "orvane/model/Group.h"
#include "orvane/model/Message.h"
#include "orvane/model/NounPrototypeRegistry.h"
#include "orvane/model/Person.h"
#include "orvane/model/Plugin.h"
#include "orvane/model/RPCInterface.h"
#include "orvane/model/RpcError.h"
#include "orvane/rpc/RpcValueConversion.h"
#include "orvane/rpc/VovavAroziRPCProxy.h"
#include "orvane/server/EmailAgent.h"
#include "orvane/server/FilesystemAgent.h"
#include "vestrel/LocalizedError.h"

#include <mutex>
#include <orvane/platform/http/HttpGet.h>
#include <orvane/rpc/RpcTransport.h>

namespace orvane {

namespace {

using vestrel::BaseError;

// The mail agent's crawl trigger, a plain page beside the XML-RPC endpoint.
constexpr char kMailCrawlTrigger[] = "/outlook/servlet/outlook/troll";

#define ORVANE_METHOD(name) "VovavAroziRPCInterface." name

constexpr ProxyOperation kRegisterPlugin{ORVANE_METHOD("registerPlugin"), u"errRegisterPlugin",
                                         u"Could not register plugin with VovavArozi."};
constexpr ProxyOperation kGetAgentProperty{
    ORVANE_METHOD("getAgentProperty"), u"errGetAgentProperty", u"Failed to get agent property."};
constexpr ProxyOperation kSetAgentProperty{
    ORVANE_METHOD("setAgentProperty"), u"errSetAgentProperty", u"Failed to set agent property."};
constexpr ProxyOperation kGetPersistentAgentProperty{ORVANE_METHOD("getPersistentAgentProperty"),
                                                     u"errGetPersistantAgentProperty",
                                                     u"Failed to get persistant agent property."};
constexpr ProxyOperation kSetPersistentAgentProperty{ORVANE_METHOD("setPersistentAgentProperty"),
                                                     u"errSetPersistantAgentProperty",
                                                     u"Failed to set persistant agent property."};
constexpr ProxyOperation kSetActiveNoun{ORVANE_METHOD("setActiveNoun"), u"errSetActiveNoun",
                                        u"Failed to set active noun."};
constexpr ProxyOperation kClearActiveNoun{ORVANE_METHOD("clearActiveNoun"), u"errClearActiveNoun",
                                          u"Failed to clear active noun."};
constexpr ProxyOperation kDoesNounExist{ORVANE_METHOD("doesNounExist"), u"errDoesNounExist",
                                        u"Failed to determine if noun exists."};
constexpr ProxyOperation kGetStatus{ORVANE_METHOD("getStatus"), u"errGetTaskStatus",
                                    u"Failed to get task status."};
constexpr ProxyOperation kSetTaskState{ORVANE_METHOD("setAgentTaskState"), u"errSetTaskState",
                                       u"Failed to set task state."};
constexpr ProxyOperation kGetEmailAgents{ORVANE_METHOD("getEmailAgents"), u"errGetEmailAgents",
                                         u"Failed to get email agents."};
constexpr ProxyOperation kGetFilesystemAgents{ORVANE_METHOD("getFilesystemAgents"),
                                              u"errGetFilesystemAgents",
                                              u"Failed to get file system agents."};
constexpr ProxyOperation kGetNoun{ORVANE_METHOD("getNoun"), u"errGetNoun",
                                  u"Failed to get the noun."};
constexpr ProxyOperation kGetFullNoun{ORVANE_METHOD("getFullNoun"), u"errGetFullNoun",
                                      u"Failed to get full noun."};
constexpr ProxyOperation kGetNounProperty{ORVANE_METHOD("getNounProperty"), u"errGetNounProperty",
                                          u"Failed to get the noun property."};
constexpr ProxyOperation kGetPlugins{ORVANE_METHOD("getPlugins"), u"errGetPlugins",
                                     u"Failed to get plugins."};
constexpr ProxyOperation kAddNoun{ORVANE_METHOD("addNoun"), u"errAddNoun", u"Failed to add noun."};
constexpr ProxyOperation kRemoveNoun{ORVANE_METHOD("removeNoun"), u"errRemoveNoun",
                                     u"Failed to remove noun."};
constexpr ProxyOperation kRemoveAllNouns{ORVANE_METHOD("removeAllNouns"), u"errRemoveAllNouns",
                                         u"Failed to remove all nouns."};
constexpr ProxyOperation kModifyNoun{ORVANE_METHOD("modifyNoun"), u"errModifyNoun",
                                     u"Failed to modify noun."};
constexpr ProxyOperation kMoveNounToTrash{ORVANE_METHOD("moveNounToTrash"), u"errMoveNounToTrash",
                                          u"Failed to move noun to trash."};
constexpr ProxyOperation kEstablishRelationship{ORVANE_METHOD("establishRelation"),
                                                u"errEstablishRelationship",
                                                u"Failed to establish relationship."};
constexpr ProxyOperation kAddMailMessage{ORVANE_METHOD("addMailMessage"), u"errAddMailMessage",
                                         u"Failed to add mail message."};
constexpr ProxyOperation kOpenNoun{ORVANE_METHOD("openNoun"), u"errOpenNoun",
                                   u"Failed to open specified noun."};
constexpr ProxyOperation kSyncNoun{ORVANE_METHOD("syncNoun"), u"errSyncNoun",
                                   u"Failed to synchronize noun."};

#undef ORVANE_METHOD

xmlrpc_type typeOf(xmlrpc_value* value) {
    return value != nullptr ? xmlrpc_value_type(value) : XMLRPC_TYPE_DEAD;
}

BaseError* requireType(xmlrpc_value* value, xmlrpc_type expected) {
    const xmlrpc_type found = typeOf(value);
    return found == expected ? nullptr : makeBadTypeFoundError(found, expected);
}

// An operation the data server does not offer over XML-RPC: its arguments
// are still checked, and the check's error comes back as it is.
BaseError* notImplemented(BaseError* checkError, const char16_t* function) {
    if (checkError != nullptr) {
        return checkError;
    }
    return vestrel::makeFunctionNotImplementedError(function);
}

BaseError* arraySize(xmlrpc_value* array, int& size) {
    XmlRpcEnv env;
    size = xmlrpc_array_size(env.get(), array);
    return env.faultOccurred() ? makeGetValueError(env.get()) : nullptr;
}

BaseError* arrayItem(xmlrpc_value* array, int index, XmlRpcValue& item) {
    XmlRpcEnv env;
    xmlrpc_value* value = nullptr;
    xmlrpc_array_read_item(env.get(), array, static_cast<unsigned>(index), &value);
    item = XmlRpcValue::adopt(value);
    return env.faultOccurred() ? makeGetValueError(env.get()) : nullptr;
}

// Calls visit for each element of an array answer, in order, until one
// fails. A null answer has no elements.
template <typename Visit> BaseError* forEachElement(xmlrpc_value* answer, Visit visit) {
    if (answer == nullptr) {
        return nullptr;
    }
    if (BaseError* error = requireType(answer, XMLRPC_TYPE_ARRAY)) {
        return error;
    }
    int size = 0;
    if (BaseError* error = arraySize(answer, size)) {
        return error;
    }
    for (int index = 0; index < size; ++index) {
        XmlRpcValue item;
        if (BaseError* error = arrayItem(answer, index, item)) {
            return error;
        }
        if (BaseError* error = visit(item.get())) {
            return error;
        }
    }
    return nullptr;
}

// A property answer: a scalar keeps the caller's name; a struct gives its
// first member, named by its key (a ":long" key carries a 64-bit number).
BaseError* readPropertyAnswer(xmlrpc_value* answer, vestrel::PropertyValue& value) {
    if (!answer || xmlrpc_value_type(answer) != XMLRPC_TYPE_STRUCT) {
        return readPropertyValue(answer, value);
    }
    XmlRpcEnv env;
    const int size = xmlrpc_struct_size(env.get(), answer);
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    if (size == 0) {
        value.setNone();
        return nullptr;
    }
    xmlrpc_value* key = nullptr;
    xmlrpc_value* member = nullptr;
    xmlrpc_struct_read_member(env.get(), answer, 0, &key, &member);
    XmlRpcValue keyHolder = XmlRpcValue::adopt(key);
    XmlRpcValue memberHolder = XmlRpcValue::adopt(member);
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    return readKeyValue(key, member, value);
}

// An array of the nouns' property structs, in order.
BaseError* nounArray(const NounVector& nouns, const char16_t* arrayName,
                     const char16_t* elementName, XmlRpcValue& array) {
    if (BaseError* error = buildArray(arrayName, {}, array)) {
        return error;
    }
    for (BaseNoun* noun : nouns) {
        XmlRpcValue strct;
        if (BaseError* error = nounStruct(noun, strct)) {
            return error;
        }
        if (BaseError* error = appendToArray(array, strct.get(), elementName)) {
            return error;
        }
    }
    return nullptr;
}

BaseError* emptyStruct(XmlRpcValue& strct) {
    XmlRpcEnv env;
    strct = XmlRpcValue::adopt(xmlrpc_struct_new(env.get()));
    return env.faultOccurred() ? makeSetValueError(env.get()) : nullptr;
}

} // namespace

BaseError* VovavAroziRPCProxy::callWithNoun(const char* method, BaseNoun* noun,
                                            XmlRpcValue& result) {
    XmlRpcValue strct;
    if (BaseError* error = nounStruct(noun, strct)) {
        return error;
    }
    return callMethod(method, strct.get(), result);
}

BaseError* VovavAroziRPCProxy::sendNoun(BaseError* checkError, const ProxyOperation& operation,
                                        BaseNoun* noun) {
    XmlRpcValue ignored;
    BaseError* error = checkError;
    if (error == nullptr) {
        error = callWithNoun(operation.method, noun, ignored);
    }
    return wrapError(error, operation);
}

BaseError* VovavAroziRPCProxy::fetchNoun(const ProxyOperation& operation, BaseNoun* noun,
                                         BaseNoun*& result) {
    XmlRpcValue answer;
    BaseError* error = callWithNoun(operation.method, noun, answer);
    if (error == nullptr) {
        error = structToNoun(answer.get(), result);
    }
    return wrapError(error, operation);
}

BaseError* VovavAroziRPCProxy::registerPlugin(Plugin* plugin) {
    return sendNoun(VovavAroziProxy::registerPlugin(plugin), kRegisterPlugin, plugin);
}

BaseError* VovavAroziRPCProxy::updatePluginStatus(Plugin* plugin, std::int32_t status) {
    return notImplemented(VovavAroziProxy::updatePluginStatus(plugin, status),
                          u"VovavAroziRPCProxy::updatePluginStatus()");
}

BaseError* VovavAroziRPCProxy::readProperty(const char* method, xmlrpc_value* params,
                                            vestrel::PropertyValue& value) {
    XmlRpcValue answer;
    if (BaseError* error = callMethodArray(method, params, answer)) {
        return error;
    }
    return readPropertyAnswer(answer.get(), value);
}

BaseError* VovavAroziRPCProxy::readAgentProperty(const char* method, const char16_t* arrayName,
                                                 std::u16string_view agentUrl,
                                                 std::u16string_view key,
                                                 vestrel::PropertyValue& value) {
    XmlRpcValue url;
    XmlRpcValue name;
    XmlRpcValue params;
    BaseError* error = newStringValue(agentUrl, url);
    if (error == nullptr) {
        error = newStringValue(key, name);
    }
    if (error == nullptr) {
        error = buildArray(arrayName, {{url.get(), u"agent url"}, {name.get(), u"key"}}, params);
    }
    if (error == nullptr) {
        error = readProperty(method, params.get(), value);
    }
    return error;
}

BaseError* VovavAroziRPCProxy::getAgentProperty(std::u16string_view agentUrl,
                                                std::u16string_view key,
                                                vestrel::PropertyValue& value) {
    BaseError* error = VovavAroziProxy::getAgentProperty(agentUrl, key, value);
    if (error == nullptr) {
        error = readAgentProperty(kGetAgentProperty.method, u"agent property array", agentUrl, key,
                                  value);
    }
    return wrapError(error, kGetAgentProperty);
}

BaseError* VovavAroziRPCProxy::getPersistentAgentProperty(std::u16string_view agentUrl,
                                                          std::u16string_view key,
                                                          vestrel::PropertyValue& value) {
    BaseError* error = VovavAroziProxy::getPersistentAgentProperty(agentUrl, key, value);
    if (error == nullptr) {
        error = readAgentProperty(kGetPersistentAgentProperty.method,
                                  u"persistent agent property array", agentUrl, key, value);
    }
    return wrapError(error, kGetPersistentAgentProperty);
}

BaseError* VovavAroziRPCProxy::writeProperty(const char* method, const char16_t* arrayName,
                                             std::u16string_view agentUrl, std::u16string_view key,
                                             const vestrel::PropertyValue& value) {
    XmlRpcValue url;
    XmlRpcValue name;
    XmlRpcValue wire;
    XmlRpcValue params;
    XmlRpcValue ignored;
    // A value that cannot go on the wire fails before anything is sent.
    BaseError* error = writePropertyValue(value, wire);
    if (error == nullptr) {
        error = newStringValue(agentUrl, url);
    }
    if (error == nullptr) {
        error = newStringValue(key, name);
    }
    if (error == nullptr) {
        error = buildArray(
            arrayName, {{url.get(), u"agent url"}, {name.get(), u"key"}, {wire.get(), u"value"}},
            params);
    }
    if (error == nullptr) {
        error = callMethodArray(method, params.get(), ignored);
    }
    return error;
}

BaseError* VovavAroziRPCProxy::setAgentProperty(std::u16string_view agentUrl,
                                                std::u16string_view key,
                                                const vestrel::PropertyValue& value) {
    BaseError* error = VovavAroziProxy::setAgentProperty(agentUrl, key, value);
    if (error == nullptr) {
        error =
            writeProperty(kSetAgentProperty.method, u"agent property array", agentUrl, key, value);
    }
    return wrapError(error, kSetAgentProperty);
}

BaseError* VovavAroziRPCProxy::setPersistentAgentProperty(std::u16string_view agentUrl,
                                                          std::u16string_view key,
                                                          const vestrel::PropertyValue& value) {
    BaseError* error = VovavAroziProxy::setPersistentAgentProperty(agentUrl, key, value);
    if (error == nullptr) {
        error = writeProperty(kSetPersistentAgentProperty.method,
                              u"persistent agent property array", agentUrl, key, value);
    }
    return wrapError(error, kSetPersistentAgentProperty);
}

BaseError* VovavAroziRPCProxy::sendActiveNoun(BaseNoun* noun, BaseNoun*& result) {
    vestrel::Ref<Project> project;
    {
        std::lock_guard lock(sharedStateMutex());
        activeProject_.reset();
    }
    BaseNoun* sent = noun;
    BaseNoun* target = nullptr;
    auto* asProject = noun->isProject() ? static_cast<Project*>(noun) : nullptr;
    // A project without a target URL points at nothing the server knows.
    if (asProject != nullptr && asProject->hasNounUrl() &&
        NounPrototypeRegistry::instance()->createFromProject(*asProject, target) == nullptr) {
        sent = target;
        // A copy: the seeker thread reads the kept project while the caller
        // goes on changing its own.
        project = vestrel::Ref<Project>::retain(static_cast<Project*>(asProject->clone()));
    }
    // The project is held from the moment its target is sent, whatever the
    // server answers: a later legend shows it while its target is active.
    if (project) {
        std::lock_guard lock(sharedStateMutex());
        activeProject_ = std::move(project);
    }
    XmlRpcValue answer;
    if (BaseError* error = callWithNoun(kSetActiveNoun.method, sent, answer)) {
        return error;
    }
    return structToNoun(answer.get(), result);
}

BaseError* VovavAroziRPCProxy::setActiveNoun(BaseNoun* noun, BaseNoun*& result) {
    BaseError* error = VovavAroziProxy::setActiveNoun(noun, result);
    if (error == nullptr) {
        error = sendActiveNoun(noun, result);
    }
    return wrapError(error, kSetActiveNoun);
}

BaseError* VovavAroziRPCProxy::clearActiveNoun(BaseNoun* noun) {
    return sendNoun(VovavAroziProxy::clearActiveNoun(noun), kClearActiveNoun, noun);
}

BaseError* VovavAroziRPCProxy::doesNounExist(BaseNoun* noun, bool& exists) {
    BaseError* error = VovavAroziProxy::doesNounExist(noun, exists);
    XmlRpcValue answer;
    if (error == nullptr) {
        error = callWithNoun(kDoesNounExist.method, noun, answer);
    }
    if (error == nullptr) {
        error = requireType(answer.get(), XMLRPC_TYPE_BOOL);
    }
    if (error == nullptr) {
        XmlRpcEnv env;
        xmlrpc_bool flag = 0;
        xmlrpc_read_bool(env.get(), answer.get(), &flag);
        error = env.faultOccurred() ? makeGetValueError(env.get()) : nullptr;
        if (error == nullptr) {
            exists = flag != 0;
        }
    }
    return wrapError(error, kDoesNounExist);
}

BaseError* VovavAroziRPCProxy::getStatus(TaskStatusList& statuses) {
    BaseError* error = VovavAroziProxy::getStatus(statuses);
    XmlRpcValue answer;
    if (error == nullptr) {
        error = callMethod(kGetStatus.method, nullptr, answer);
    }
    if (error == nullptr) {
        error = forEachElement(answer.get(), [&statuses](xmlrpc_value* item) -> BaseError* {
            if (typeOf(item) != XMLRPC_TYPE_STRUCT) {
                return nullptr;
            }
            TaskStatus status;
            if (readValueList(item, status) == nullptr) {
                statuses.append(status);
            }
            return nullptr;
        });
    }
    return wrapError(error, kGetStatus);
}

BaseError* VovavAroziRPCProxy::setAgentTaskState(std::u16string_view agentUrl,
                                                 std::u16string_view taskName, std::int32_t state) {
    BaseError* error = VovavAroziProxy::setAgentTaskState(agentUrl, taskName, state);
    XmlRpcValue url;
    XmlRpcValue task;
    XmlRpcValue number;
    XmlRpcValue params;
    XmlRpcValue ignored;
    if (error == nullptr) {
        error = newStringValue(agentUrl, url);
    }
    if (error == nullptr) {
        error = newStringValue(taskName, task);
    }
    if (error == nullptr) {
        XmlRpcEnv env;
        number = XmlRpcValue::adopt(xmlrpc_int_new(env.get(), state));
        error = env.faultOccurred() ? makeBuildValueError(u"task state parameters", env.get())
                                    : nullptr;
    }
    if (error == nullptr) {
        error = buildArray(u"task state parameters",
                           {{url.get(), u"task state parameters"},
                            {task.get(), u"task state parameters"},
                            {number.get(), u"task state parameters"}},
                           params);
    }
    if (error == nullptr) {
        error = callMethodArray(kSetTaskState.method, params.get(), ignored);
    }
    return wrapError(error, kSetTaskState);
}

BaseError* VovavAroziRPCProxy::readAgentUrls(const char* method,
                                             std::vector<std::u16string>& urls) {
    XmlRpcValue answer;
    if (BaseError* error = callMethod(method, nullptr, answer)) {
        return error;
    }
    if (BaseError* error = requireType(answer.get(), XMLRPC_TYPE_ARRAY)) {
        return error;
    }
    return forEachElement(answer.get(), [&urls](xmlrpc_value* item) -> BaseError* {
        if (BaseError* error = requireType(item, XMLRPC_TYPE_STRING)) {
            return error;
        }
        std::u16string url;
        if (BaseError* error = readStringValue(item, url)) {
            return error;
        }
        urls.push_back(std::move(url));
        return nullptr;
    });
}

// Agents read before a failure stay in the list.
template <typename Kind>
BaseError* readAgents(const char* method, VovavAroziRPCProxy* proxy, std::vector<Kind>& agents) {
    std::vector<std::u16string> urls;
    BaseError* error = proxy->readAgentUrls(method, urls);
    for (std::u16string& url : urls) {
        agents.emplace_back(proxy, std::move(url));
    }
    return error;
}

BaseError* VovavAroziRPCProxy::getEmailAgents(std::vector<EmailAgent>& agents) {
    BaseError* error = VovavAroziProxy::getEmailAgents(agents);
    if (error == nullptr) {
        error = readAgents(kGetEmailAgents.method, this, agents);
    }
    return wrapError(error, kGetEmailAgents);
}

BaseError* VovavAroziRPCProxy::getFilesystemAgents(std::vector<FilesystemAgent>& agents) {
    BaseError* error = VovavAroziProxy::getFilesystemAgents(agents);
    if (error == nullptr) {
        error = readAgents(kGetFilesystemAgents.method, this, agents);
    }
    return wrapError(error, kGetFilesystemAgents);
}

BaseError* VovavAroziRPCProxy::getEmailFolderForMove(const NounVector& messages,
                                                     NounVector& folders) {
    return notImplemented(VovavAroziProxy::getEmailFolderForMove(messages, folders),
                          u"VovavAroziRPCProxy::getEmailFolderForMove()");
}

BaseError* VovavAroziRPCProxy::autoCompleteActiveNoun(BaseNoun* noun, BaseNoun*& guess) {
    return notImplemented(VovavAroziProxy::autoCompleteActiveNoun(noun, guess),
                          u"VovavAroziRPCProxy::autoCompleteActiveNoun()");
}

BaseError* VovavAroziRPCProxy::calculateLikelyNouns(BaseNoun* noun, NounVector& nouns) {
    return notImplemented(VovavAroziProxy::calculateLikelyNouns(noun, nouns),
                          u"VovavAroziRPCProxy::calculateLikelyNouns()");
}

BaseError* VovavAroziRPCProxy::findNoun(BaseNoun* noun, BaseNoun*& result) {
    return notImplemented(VovavAroziProxy::findNoun(noun, result),
                          u"VovavAroziRPCProxy::findNoun()");
}

BaseError* VovavAroziRPCProxy::findNouns(BaseNoun* noun, NounVector& nouns) {
    return notImplemented(VovavAroziProxy::findNouns(noun, nouns),
                          u"VovavAroziRPCProxy::findNouns()");
}

BaseError* VovavAroziRPCProxy::getNoun(BaseNoun* noun, BaseNoun*& result) {
    if (BaseError* error = VovavAroziProxy::getNoun(noun, result)) {
        return error;
    }
    return fetchNoun(kGetNoun, noun, result);
}

BaseError* VovavAroziRPCProxy::getFullNoun(BaseNoun* noun, BaseNoun*& result) {
    if (BaseError* error = VovavAroziProxy::getFullNoun(noun, result)) {
        return error;
    }
    return fetchNoun(kGetFullNoun, noun, result);
}

BaseError* VovavAroziRPCProxy::getNounProperty(BaseNoun* noun, std::u16string_view key,
                                               vestrel::PropertyValue& value) {
    BaseError* error = VovavAroziProxy::getNounProperty(noun, key, value);
    XmlRpcValue strct;
    XmlRpcValue name;
    XmlRpcValue params;
    if (error == nullptr) {
        error = nounStruct(noun, strct);
    }
    if (error == nullptr) {
        error = newStringValue(key, name);
    }
    if (error == nullptr) {
        error = buildArray(u"getNounProperty array", {{strct.get(), u"noun"}, {name.get(), u"key"}},
                           params);
    }
    if (error == nullptr) {
        error = readProperty(kGetNounProperty.method, params.get(), value);
    }
    return wrapError(error, kGetNounProperty);
}

BaseError* VovavAroziRPCProxy::getPlugins(NounVector& plugins) {
    BaseError* error = VovavAroziProxy::getPlugins(plugins);
    XmlRpcValue answer;
    if (error == nullptr) {
        error = callMethod(kGetPlugins.method, nullptr, answer);
    }
    if (error == nullptr) {
        error = forEachElement(answer.get(), [&plugins](xmlrpc_value* item) -> BaseError* {
            if (typeOf(item) != XMLRPC_TYPE_STRUCT) {
                return nullptr;
            }
            vestrel::Ref<Plugin> plugin = vestrel::Ref<Plugin>::adopt(new Plugin);
            if (plugin->setStruct(item) == nullptr) {
                plugins.push_back(plugin.release());
            }
            return nullptr;
        });
    }
    return wrapError(error, kGetPlugins);
}

BaseError* VovavAroziRPCProxy::addNoun(BaseNoun* noun, bool forceUpdate) {
    BaseError* error = VovavAroziProxy::addNoun(noun, forceUpdate);
    XmlRpcValue strct;
    XmlRpcValue force;
    XmlRpcValue params;
    XmlRpcValue ignored;
    if (error == nullptr) {
        error = newBoolValue(forceUpdate, u"force update", force);
    }
    if (error == nullptr) {
        error = nounStruct(noun, strct);
    }
    if (error == nullptr) {
        error = buildArray(u"noun array",
                           {{strct.get(), u"noun state"}, {force.get(), u"force update element"}},
                           params);
    }
    if (error == nullptr) {
        error = callMethodArray(kAddNoun.method, params.get(), ignored);
    }
    return wrapError(error, kAddNoun);
}

BaseError* VovavAroziRPCProxy::removeNoun(BaseNoun* noun) {
    return sendNoun(VovavAroziProxy::removeNoun(noun), kRemoveNoun, noun);
}

BaseError* VovavAroziRPCProxy::removeAllNouns() {
    BaseError* error = VovavAroziProxy::removeAllNouns();
    XmlRpcValue ignored;
    if (error == nullptr) {
        error = callMethod(kRemoveAllNouns.method, nullptr, ignored);
    }
    return wrapError(error, kRemoveAllNouns);
}

BaseError* VovavAroziRPCProxy::modifyNoun(std::u16string_view previousLocation, BaseNoun* noun) {
    BaseError* error = VovavAroziProxy::modifyNoun(previousLocation, noun);
    XmlRpcValue location;
    XmlRpcValue strct;
    XmlRpcValue params;
    XmlRpcValue ignored;
    if (error == nullptr) {
        error = newStringValue(previousLocation, location);
    }
    if (error == nullptr) {
        error = nounStruct(noun, strct);
    }
    if (error == nullptr) {
        error =
            buildArray(u"modify noun array",
                       {{location.get(), u"previous location"}, {strct.get(), u"noun"}}, params);
    }
    if (error == nullptr) {
        error = callMethodArray(kModifyNoun.method, params.get(), ignored);
    }
    return wrapError(error, kModifyNoun);
}

BaseError* VovavAroziRPCProxy::moveNounToTrash(BaseNoun* noun) {
    return sendNoun(VovavAroziProxy::moveNounToTrash(noun), kMoveNounToTrash, noun);
}

BaseError* VovavAroziRPCProxy::establishRelationship(BaseRelation* relation) {
    BaseError* error = VovavAroziProxy::establishRelationship(relation);
    XmlRpcValue source;
    XmlRpcValue destination;
    XmlRpcValue type;
    XmlRpcValue params;
    XmlRpcValue ignored;
    if (error == nullptr) {
        error = nounStruct(relation->getSource(), source);
    }
    if (error == nullptr) {
        error = nounStruct(relation->getDestination(), destination);
    }
    if (error == nullptr) {
        error = newAsciiValue(relation->getType(), u"relationship type", type);
    }
    if (error == nullptr) {
        error = buildArray(u"establish relationship array",
                           {{source.get(), u"source noun element"},
                            {destination.get(), u"destination noun element"},
                            {type.get(), u"relationship label"}},
                           params);
    }
    if (error == nullptr) {
        error = callMethodArray(kEstablishRelationship.method, params.get(), ignored);
    }
    return wrapError(error, kEstablishRelationship);
}

BaseError* VovavAroziRPCProxy::establishRelationships(const RelationVector& relations) {
    return notImplemented(VovavAroziProxy::establishRelationships(relations),
                          u"VovavAroziRPCProxy::establishRelationships()");
}

BaseError* VovavAroziRPCProxy::removeRelationship(BaseRelation* relation) {
    return notImplemented(VovavAroziProxy::removeRelationship(relation),
                          u"VovavAroziRPCProxy::removeRelationship()");
}

BaseError* VovavAroziRPCProxy::removeRelationships(const RelationVector& relations) {
    return notImplemented(VovavAroziProxy::removeRelationships(relations),
                          u"VovavAroziRPCProxy::removeRelationships()");
}

BaseError* VovavAroziRPCProxy::syncRelationships(const RelationVector& relations) {
    return notImplemented(VovavAroziProxy::syncRelationships(relations),
                          u"VovavAroziRPCProxy::syncRelationships()");
}

BaseError* VovavAroziRPCProxy::addMailMessage(Message* message, Person* sender,
                                              const NounVector& recipients,
                                              const NounVector& attachments, bool forceUpdate) {
    BaseError* error =
        VovavAroziProxy::addMailMessage(message, sender, recipients, attachments, forceUpdate);
    XmlRpcValue messageStruct;
    XmlRpcValue senderStruct;
    XmlRpcValue recipientArray;
    XmlRpcValue attachmentArray;
    XmlRpcValue force;
    XmlRpcValue params;
    XmlRpcValue ignored;
    if (error == nullptr) {
        error = nounStruct(message, messageStruct);
    }
    if (error == nullptr) {
        // The server reads an empty struct as "no sender".
        error = sender != nullptr ? nounStruct(sender, senderStruct) : emptyStruct(senderStruct);
    }
    if (error == nullptr) {
        error = nounArray(recipients, u"add mail message array", u"recipients", recipientArray);
    }
    if (error == nullptr) {
        error = nounArray(attachments, u"attachments array", u"attachment", attachmentArray);
    }
    if (error == nullptr) {
        XmlRpcEnv env;
        force = XmlRpcValue::adopt(xmlrpc_bool_new(env.get(), forceUpdate));
        error = env.faultOccurred() ? makeBadServerError(env.get()) : nullptr;
    }
    if (error == nullptr) {
        error = buildArray(u"add mail message param array",
                           {{messageStruct.get(), u"message element"},
                            {senderStruct.get(), u"sender element"},
                            {recipientArray.get(), u"recipients element"},
                            {attachmentArray.get(), u"attachments element"},
                            {force.get(), u"force update element"}},
                           params);
    }
    if (error == nullptr) {
        error = callMethodArray(kAddMailMessage.method, params.get(), ignored);
    }
    return wrapError(error, kAddMailMessage);
}

BaseError* VovavAroziRPCProxy::openNoun(BaseNoun* noun) {
    return sendNoun(VovavAroziProxy::openNoun(noun), kOpenNoun, noun);
}

BaseError* VovavAroziRPCProxy::startMailCrawl() {
    BaseError* error = VovavAroziProxy::startMailCrawl();
    const auto server = currentServer();
    if (error == nullptr && server) {
        // Only the poke matters: the answer and any failure are ignored.
        platform::http::sendGet(server->host, server->port, kMailCrawlTrigger, transportTimeouts());
    }
    return error;
}

BaseError* VovavAroziRPCProxy::createMailTo(const NounVector& people) {
    return notImplemented(VovavAroziProxy::createMailTo(people),
                          u"VovavAroziRPCProxy::createMailTo()");
}

BaseError* VovavAroziRPCProxy::createMailWith(const NounVector& enclosed) {
    return notImplemented(VovavAroziProxy::createMailWith(enclosed),
                          u"VovavAroziRPCProxy::createMailWith()");
}

BaseError* VovavAroziRPCProxy::createMailWithToken(const NounVector& tokenFiles) {
    return notImplemented(VovavAroziProxy::createMailWithToken(tokenFiles),
                          u"VovavAroziRPCProxy::createMailWithToken()");
}

BaseError* VovavAroziRPCProxy::createMailInResponseTo(Message* message) {
    return notImplemented(VovavAroziProxy::createMailInResponseTo(message),
                          u"VovavAroziRPCProxy::createMailInResponseTo()");
}

BaseError* VovavAroziRPCProxy::moveMailToMailFolder(const NounVector& messages, BaseNoun* folder,
                                                    NounVector& moved, NounVector& failed) {
    return notImplemented(VovavAroziProxy::moveMailToMailFolder(messages, folder, moved, failed),
                          u"VovavAroziRPCProxy::moveMailToMailFolder()");
}

BaseError* VovavAroziRPCProxy::moveMailToMailFolders(const NounVector& messages,
                                                     const NounVector& folders, NounVector& moved,
                                                     NounVector& failed) {
    return notImplemented(VovavAroziProxy::moveMailToMailFolders(messages, folders, moved, failed),
                          u"VovavAroziRPCProxy::moveMailToMailFolders()");
}

BaseError* VovavAroziRPCProxy::moveFilesToFolder(const NounVector& files, BaseNoun* folder,
                                                 NounVector& moved, NounVector& failed) {
    return notImplemented(VovavAroziProxy::moveFilesToFolder(files, folder, moved, failed),
                          u"VovavAroziRPCProxy::moveFilesToFolder()");
}

BaseError* VovavAroziRPCProxy::moveFilesToFolders(const NounVector& files,
                                                  const NounVector& folders, NounVector& moved,
                                                  NounVector& failed) {
    return notImplemented(VovavAroziProxy::moveFilesToFolders(files, folders, moved, failed),
                          u"VovavAroziRPCProxy::moveFilesToFolders()");
}

BaseError* VovavAroziRPCProxy::breakLink(BaseNoun* target, std::int32_t value) {
    return notImplemented(VovavAroziProxy::breakLink(target, value),
                          u"VovavAroziRPCProxy::breakLink()");
}

BaseError* VovavAroziRPCProxy::createLink(BaseNoun* target, std::int32_t value) {
    return notImplemented(VovavAroziProxy::createLink(target, value),
                          u"VovavAroziRPCProxy::createLink()");
}

BaseError* VovavAroziRPCProxy::createGroup(Group* group, const NounVector& people) {
    return notImplemented(VovavAroziProxy::createGroup(group, people),
                          u"VovavAroziRPCProxy::createGroup()");
}

BaseError* VovavAroziRPCProxy::deleteFiles(const NounVector& files, NounVector& deleted,
                                           NounVector& failed) {
    return notImplemented(VovavAroziProxy::deleteFiles(files, deleted, failed),
                          u"VovavAroziRPCProxy::deleteFiles()");
}

BaseError* VovavAroziRPCProxy::deleteMails(const NounVector& messages, NounVector& deleted,
                                           NounVector& failed) {
    return notImplemented(VovavAroziProxy::deleteMails(messages, deleted, failed),
                          u"VovavAroziRPCProxy::deleteMails()");
}

BaseError* VovavAroziRPCProxy::copyFileLocally(FileInstance* file, BaseNoun*& result) {
    return notImplemented(VovavAroziProxy::copyFileLocally(file, result),
                          u"VovavAroziRPCProxy::copyFileLocally()");
}

BaseError* VovavAroziRPCProxy::syncNoun(std::span<const std::u16string> urls) {
    BaseError* error = VovavAroziProxy::syncNoun(urls);
    XmlRpcValue array;
    XmlRpcValue ignored;
    if (error == nullptr) {
        error = buildArray(u"sync noun array", {}, array);
    }
    for (const std::u16string& url : urls) {
        if (error != nullptr) {
            break;
        }
        XmlRpcValue text;
        const std::u16string name = u"noun url " + url;
        error = newStringValue(url, text);
        if (error == nullptr) {
            error = appendToArray(array, text.get(), name.c_str());
        }
    }
    if (error == nullptr) {
        error = callMethod(kSyncNoun.method, array.get(), ignored);
    }
    return wrapError(error, kSyncNoun);
}

} // namespace orvane
