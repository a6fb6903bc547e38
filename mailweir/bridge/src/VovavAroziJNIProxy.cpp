#include "orvane/bridge/VovavAroziJNIProxy.h"

#include "orvane/bridge/JBaseNoun.h"
#include "orvane/bridge/JEntourageAgentStatus.h"
#include "orvane/bridge/JStringCache.h"
#include "orvane/bridge/PackedMail.h"
#include "orvane/jni/adapters/JVector.h"
#include "orvane/jni/adapters/JavaLocalRef.h"
#include "orvane/jni/adapters/JniErrors.h"
#include "orvane/model/Message.h"
#include "orvane/model/Person.h"
#include "orvane/server/EmailAgent.h"
#include "orvane/server/FilesystemAgent.h"
#include "vestrel/LocalizedError.h"

namespace orvane {
namespace {

using vestrel::BaseError;

JavaLocalRef<jstring> javaText(std::u16string_view text) {
    return JavaLocalRef<jstring>(JavaAdapter::env().NewString(
        reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size())));
}

} // namespace

VovavAroziJNIProxy::VovavAroziJNIProxy() {
    stringCache_ = std::make_unique<JStringCache>();
    env_ = std::make_unique<ThreadsafeJNIEnv>();
    vovavArozi_ = std::make_unique<JVovavAroziInterface>();
}

VovavAroziJNIProxy::VovavAroziJNIProxy(AsJavaNouns) : VovavAroziJNIProxy() {
    packsMail_ = false;
}

VovavAroziJNIProxy::VovavAroziJNIProxy(WithoutInterface) {
    stringCache_ = std::make_unique<JStringCache>();
    env_ = std::make_unique<ThreadsafeJNIEnv>();
}

VovavAroziJNIProxy::~VovavAroziJNIProxy() {
    setAgentObject(nullptr);
    env_.reset();
    vovavArozi_.reset();
    stringCache_.reset();
}

void VovavAroziJNIProxy::clearStringCache() {
    stringCache_->clear();
}

void VovavAroziJNIProxy::setAgentObject(jobject agent) {
    std::lock_guard lock(sharedStateMutex());
    deleteGlobalRef(agentObject_);
    agentObject_ = agent != nullptr ? newGlobalRef(agent) : nullptr;
}

BaseError* VovavAroziJNIProxy::requireInterface() const {
    return vovavArozi_ ? nullptr : makeAdapterNotInitializedError();
}

BaseError* VovavAroziJNIProxy::readProperty(bool persistent, std::u16string_view agentUrl,
                                            std::u16string_view key,
                                            vestrel::PropertyValue& value) {
    if (BaseError* error = requireInterface()) {
        return error;
    }
    auto agent = javaText(agentUrl);
    auto name = javaText(key);
    jobject result = nullptr;
    BaseError* error =
        persistent ? vovavArozi_->getPersistentAgentProperty(agent.get(), name.get(), result)
                   : vovavArozi_->getAgentProperty(agent.get(), name.get(), result);
    if (error != nullptr) {
        return error;
    }
    JavaLocalRef<jobject> answer(result);
    return toPropertyValue(answer.get(), value);
}

BaseError* VovavAroziJNIProxy::writeProperty(bool persistent, std::u16string_view agentUrl,
                                             std::u16string_view key,
                                             const vestrel::PropertyValue& value) {
    if (BaseError* error = requireInterface()) {
        return error;
    }
    jobject converted = nullptr;
    if (BaseError* error = toJavaValue(value, converted)) {
        return error;
    }
    JavaLocalRef<jobject> javaValue(converted);
    auto agent = javaText(agentUrl);
    auto name = javaText(key);
    return persistent
               ? vovavArozi_->setPersistentAgentProperty(agent.get(), name.get(), javaValue.get())
               : vovavArozi_->setAgentProperty(agent.get(), name.get(), javaValue.get());
}

BaseError* VovavAroziJNIProxy::getAgentProperty(std::u16string_view agentUrl,
                                                std::u16string_view key,
                                                vestrel::PropertyValue& value) {
    if (BaseError* error = VovavAroziProxy::getAgentProperty(agentUrl, key, value)) {
        return error;
    }
    return readProperty(false, agentUrl, key, value);
}

BaseError* VovavAroziJNIProxy::setAgentProperty(std::u16string_view agentUrl,
                                                std::u16string_view key,
                                                const vestrel::PropertyValue& value) {
    if (BaseError* error = VovavAroziProxy::setAgentProperty(agentUrl, key, value)) {
        return error;
    }
    return writeProperty(false, agentUrl, key, value);
}

BaseError* VovavAroziJNIProxy::getPersistentAgentProperty(std::u16string_view agentUrl,
                                                          std::u16string_view key,
                                                          vestrel::PropertyValue& value) {
    if (BaseError* error = VovavAroziProxy::getPersistentAgentProperty(agentUrl, key, value)) {
        return error;
    }
    return readProperty(true, agentUrl, key, value);
}

BaseError* VovavAroziJNIProxy::setPersistentAgentProperty(std::u16string_view agentUrl,
                                                          std::u16string_view key,
                                                          const vestrel::PropertyValue& value) {
    if (BaseError* error = VovavAroziProxy::setPersistentAgentProperty(agentUrl, key, value)) {
        return error;
    }
    return writeProperty(true, agentUrl, key, value);
}

BaseError* VovavAroziJNIProxy::setActiveNoun(BaseNoun* noun, BaseNoun*& result) {
    if (BaseError* error = VovavAroziProxy::setActiveNoun(noun, result)) {
        return error;
    }
    if (BaseError* error = requireInterface()) {
        return error;
    }
    JBaseNoun javaNoun(*noun);
    std::unique_ptr<JBaseNoun> active;
    BaseError* error = vovavArozi_->setActiveNoun(javaNoun, active);
    // The caller gets the noun it gave, not what the server made of it.
    auto* copy = new BaseNoun(*noun);
    copy->autorelease();
    result = copy;
    return error;
}

BaseError* VovavAroziJNIProxy::doesNounExist(BaseNoun* noun, bool& exists) {
    if (BaseError* error = VovavAroziProxy::doesNounExist(noun, exists)) {
        return error;
    }
    if (BaseError* error = requireInterface()) {
        return error;
    }
    return vovavArozi_->doesNounExist(JBaseNoun(*noun), exists);
}

BaseError* VovavAroziJNIProxy::getEmailAgents(std::vector<EmailAgent>& agents) {
    if (BaseError* error = VovavAroziProxy::getEmailAgents(agents)) {
        return error;
    }
    if (BaseError* error = requireInterface()) {
        return error;
    }
    std::unique_ptr<JVector> urls;
    if (BaseError* error = vovavArozi_->getEmailAgents(urls)) {
        return error;
    }
    for (std::int32_t i = 0, count = urls->size(); i < count; ++i) {
        agents.emplace_back(this, urls->stringAt(i));
    }
    return nullptr;
}

BaseError* VovavAroziJNIProxy::getFilesystemAgents(std::vector<FilesystemAgent>& agents) {
    if (BaseError* error = VovavAroziProxy::getFilesystemAgents(agents)) {
        return error;
    }
    if (BaseError* error = requireInterface()) {
        return error;
    }
    std::unique_ptr<JVector> urls;
    if (BaseError* error = vovavArozi_->getFilesystemAgents(urls)) {
        return error;
    }
    for (std::int32_t i = 0, count = urls->size(); i < count; ++i) {
        agents.emplace_back(this, urls->stringAt(i));
    }
    return nullptr;
}

BaseError* VovavAroziJNIProxy::fetchNoun(bool full, BaseNoun* noun, BaseNoun*& result) {
    if (BaseError* error = requireInterface()) {
        return error;
    }
    JBaseNoun javaNoun(*noun);
    JBaseNoun found{ClassOnly{}};
    BaseError* error =
        full ? vovavArozi_->getFullNoun(javaNoun, found) : vovavArozi_->getNoun(javaNoun, found);
    if (error == nullptr) {
        result = toNativeNoun(found.getObject());
    }
    return error;
}

BaseError* VovavAroziJNIProxy::getNoun(BaseNoun* noun, BaseNoun*& result) {
    if (BaseError* error = VovavAroziProxy::getNoun(noun, result)) {
        return error;
    }
    return fetchNoun(false, noun, result);
}

BaseError* VovavAroziJNIProxy::getFullNoun(BaseNoun* noun, BaseNoun*& result) {
    if (BaseError* error = VovavAroziProxy::getFullNoun(noun, result)) {
        return error;
    }
    return fetchNoun(true, noun, result);
}

BaseError* VovavAroziJNIProxy::getNounProperty(BaseNoun* noun, std::u16string_view key,
                                               vestrel::PropertyValue& value) {
    if (BaseError* error = VovavAroziProxy::getNounProperty(noun, key, value)) {
        return error;
    }
    if (BaseError* error = requireInterface()) {
        return error;
    }
    JBaseNoun javaNoun(*noun);
    auto name = javaText(key);
    jobject result = nullptr;
    if (BaseError* error = vovavArozi_->getNounProperty(javaNoun, name.get(), result)) {
        return error;
    }
    JavaLocalRef<jobject> answer(result);
    return toPropertyValue(answer.get(), value);
}

BaseError* VovavAroziJNIProxy::addNoun(BaseNoun* noun, bool forceUpdate) {
    if (BaseError* error = VovavAroziProxy::addNoun(noun, forceUpdate)) {
        return error;
    }
    if (BaseError* error = requireInterface()) {
        return error;
    }
    return vovavArozi_->addNoun(JBaseNoun(*noun), forceUpdate);
}

BaseError* VovavAroziJNIProxy::removeNoun(BaseNoun* noun) {
    if (BaseError* error = VovavAroziProxy::removeNoun(noun)) {
        return error;
    }
    if (BaseError* error = requireInterface()) {
        return error;
    }
    return vovavArozi_->removeNoun(JBaseNoun(*noun));
}

BaseError* VovavAroziJNIProxy::removeAllNouns() {
    if (BaseError* error = VovavAroziProxy::removeAllNouns()) {
        return error;
    }
    if (BaseError* error = requireInterface()) {
        return error;
    }
    return vovavArozi_->removeAllNouns();
}

BaseError* VovavAroziJNIProxy::moveNounToTrash(BaseNoun* noun) {
    if (BaseError* error = VovavAroziProxy::moveNounToTrash(noun)) {
        return error;
    }
    if (BaseError* error = requireInterface()) {
        return error;
    }
    return vovavArozi_->moveNounToTrash(JBaseNoun(*noun));
}

BaseError* VovavAroziJNIProxy::openNoun(BaseNoun* noun) {
    if (BaseError* error = VovavAroziProxy::openNoun(noun)) {
        return error;
    }
    if (BaseError* error = requireInterface()) {
        return error;
    }
    return vovavArozi_->openNoun(JBaseNoun(*noun));
}

std::unique_ptr<JBaseNoun> VovavAroziJNIProxy::cachedPerson(BaseNoun& person) {
    // The crawl names a person met first by the bare address anew once it sees
    // their own name, and the server must get that name: it is part of the key.
    JavaLocalRef<jstring> key(
        person.hasURL() ? javaText(person.getURL() + u'\n' + person.getName()).release() : nullptr);
    if (auto cached = stringCache_->getValue(key.get())) {
        return cached;
    }
    auto built = std::make_unique<JBaseNoun>(person);
    stringCache_->insertValue(key.get(), *built);
    return built;
}

BaseError* VovavAroziJNIProxy::addMailMessage(Message* message, Person* sender,
                                              const NounVector& recipients,
                                              const NounVector& attachments, bool forceUpdate) {
    if (BaseError* error = VovavAroziProxy::addMailMessage(message, sender, recipients, attachments,
                                                           forceUpdate)) {
        return error;
    }
    if (BaseError* error = requireInterface()) {
        return error;
    }
    if (vovavArozi_->offersPackedMail() && packsMail_) {
        return addPackedMailMessage(*message, sender, recipients, attachments, forceUpdate);
    }
    JBaseNoun javaMessage(*message);
    std::unique_ptr<JBaseNoun> javaSender = sender != nullptr ? cachedPerson(*sender) : nullptr;
    JVector javaRecipients;
    for (BaseNoun* recipient : recipients) {
        javaRecipients.addElement(*cachedPerson(*recipient));
    }
    JVector javaAttachments;
    for (BaseNoun* attachment : attachments) {
        javaAttachments.addElement(JBaseNoun(*attachment));
    }
    BaseError* error = vovavArozi_->addMailMessage(javaMessage, javaSender.get(), javaRecipients,
                                                   javaAttachments, forceUpdate);
    javaSender.reset();
    stringCache_->checkSize();
    return error;
}

BaseError* VovavAroziJNIProxy::addPackedMailMessage(Message& message, Person* sender,
                                                    const NounVector& recipients,
                                                    const NounVector& attachments,
                                                    bool forceUpdate) {
    // One buffer for the crawl thread's life: a message's block is a few
    // hundred bytes to a few kilobytes, and one that grew past this is let go.
    constexpr std::size_t kKeptBuffer = 64 * 1024;
    thread_local std::string buffer;
    PackedMail::pack(message, sender, recipients, attachments, buffer);
    auto& env = JavaAdapter::env();
    const auto size = static_cast<jsize>(buffer.size());
    JavaLocalRef<jbyteArray> block(env.NewByteArray(size));
    env.SetByteArrayRegion(block.get(), 0, size, reinterpret_cast<const jbyte*>(buffer.data()));
    if (buffer.capacity() > kKeptBuffer) {
        std::string().swap(buffer);
    }
    return vovavArozi_->addPackedMailMessage(block.get(), stringCache_->getObject(), forceUpdate);
}

BaseError* VovavAroziJNIProxy::syncNoun(std::span<const std::u16string> urls) {
    if (BaseError* error = VovavAroziProxy::syncNoun(urls)) {
        return error;
    }
    if (BaseError* error = requireInterface()) {
        return error;
    }
    JVector vector;
    for (const auto& url : urls) {
        vector.addElement(javaText(url).get());
    }
    return vovavArozi_->syncNoun(vector);
}

std::int32_t VovavAroziJNIProxy::reportStatus(const TaskStatus& status, const char* method,
                                              const char* signature, StatusProfile profile,
                                              std::int32_t withoutAgent) {
    jobject agent = nullptr;
    {
        std::lock_guard lock(sharedStateMutex());
        if (agentObject_ == nullptr) {
            return withoutAgent;
        }
        agent = env_->NewLocalRef(agentObject_);
    }
    JavaLocalRef<jobject> agentRef(agent);
    JavaLocalRef<jclass> type(env_->GetObjectClass(agent));
    jmethodID getAgentUrl = env_->GetMethodID(type.get(), "getAgentUrl", "()Ljava/lang/String;");
    if (getAgentUrl == nullptr) {
        return withoutAgent;
    }
    JavaLocalRef<jstring> url(static_cast<jstring>(env_->CallObjectMethod(agent, getAgentUrl)));
    jmethodID report = env_->GetMethodID(type.get(), method, signature);
    if (report == nullptr) {
        return withoutAgent;
    }
    JEntourageAgentStatus javaStatus;
    fillStatus(javaStatus, url.get(), status, profile);
    if (profile == StatusProfile::update) {
        return env_->CallIntMethod(agent, report, javaStatus.getObject());
    }
    env_->CallVoidMethod(agent, report, javaStatus.getObject());
    return 0;
}

std::int32_t VovavAroziJNIProxy::addStatus(const TaskStatus& status) {
    return reportStatus(status, "addStatus", "(Lcom/vestrel/agent/Status;)V", StatusProfile::add,
                        0);
}

std::int32_t VovavAroziJNIProxy::updateStatus(const TaskStatus& status) {
    return reportStatus(status, "updateStatus", "(Lcom/vestrel/agent/Status;)I",
                        StatusProfile::update, -1);
}

std::int32_t VovavAroziJNIProxy::deleteStatus(const TaskStatus& status) {
    return reportStatus(status, "deleteStatus", "(Lcom/vestrel/agent/Status;)V",
                        StatusProfile::remove, 0);
}

// The operations the crawler never calls: the base checks, then "not
// implemented" naming the operation.
#define ORVANE_NOT_IMPLEMENTED(name, text, params, args)                                           \
    BaseError* VovavAroziJNIProxy::name params {                                                   \
        if (BaseError* error = VovavAroziProxy::name args) {                                       \
            return error;                                                                          \
        }                                                                                          \
        return vestrel::makeFunctionNotImplementedError(u"VovavAroziJNIProxy::" text "()");        \
    }
#include "NotImplementedOperations.inc"
#undef ORVANE_NOT_IMPLEMENTED

} // namespace orvane
