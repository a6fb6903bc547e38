#pragma once

// The data server's own interface object
// (com.vestrel.orvane.vovavarozi.VovavAroziInterface), called directly from
// inside its process. Every operation answers an error instead of throwing.

#include "orvane/bridge/JBaseNoun.h"
#include "orvane/bridge/JCategory.h"
#include "orvane/jni/adapters/JVector.h"
#include "orvane/jni/adapters/JavaAdapter.h"
#include "vestrel/BaseError.h"

#include <memory>

namespace orvane {

class JVovavAroziInterface : public JavaAdapter {
public:
    // Fetches the server's singleton; throws when the class, a method or the
    // singleton method is missing or raises.
    JVovavAroziInterface();
    ~JVovavAroziInterface() override;

    vestrel::BaseError* getAgentProperty(jstring agent, jstring key, jobject& out);
    vestrel::BaseError* setAgentProperty(jstring agent, jstring key, jobject value);
    vestrel::BaseError* getPersistentAgentProperty(jstring agent, jstring key, jobject& out);
    vestrel::BaseError* setPersistentAgentProperty(jstring agent, jstring key, jobject value);
    vestrel::BaseError* openNoun(const JBaseNoun& noun);
    vestrel::BaseError* addNoun(const JBaseNoun& noun, bool forceUpdate);
    vestrel::BaseError* getNoun(const JBaseNoun& noun, JBaseNoun& out);
    vestrel::BaseError* getNounProperty(const JBaseNoun& noun, jstring key, jobject& out);
    vestrel::BaseError* getFullNoun(const JBaseNoun& noun, JBaseNoun& out);
    // sender may be null.
    vestrel::BaseError* addMailMessage(const JBaseNoun& message, const JBaseNoun* sender,
                                       const JVector& recipients, const JVector& attachments,
                                       bool forceUpdate);
    // The same from a block of PackedMail, the people among them handed
    // back from the crawl's StringCache as addMailMessage's are. Only where
    // the server offers it.
    bool offersPackedMail() const { return addPackedMailMessageId != nullptr; }
    vestrel::BaseError* addPackedMailMessage(jbyteArray block, jobject people, bool forceUpdate);
    vestrel::BaseError* setActiveNoun(const JBaseNoun& noun, std::unique_ptr<JBaseNoun>& out);
    vestrel::BaseError* removeNoun(const JBaseNoun& noun);
    vestrel::BaseError* removeAllNouns();
    vestrel::BaseError* syncNoun(const JVector& urls);
    vestrel::BaseError* moveNounToTrash(const JBaseNoun& noun);
    vestrel::BaseError* doesNounExist(const JBaseNoun& noun, bool& exists);
    vestrel::BaseError* getEmailAgents(std::unique_ptr<JVector>& out);
    vestrel::BaseError* getFilesystemAgents(std::unique_ptr<JVector>& out);

protected:
    void init() override;

private:
    // Runs a call; a Java exception it raised becomes the answer.
    template <typename Call> vestrel::BaseError* guarded(Call&& call);
    // The variable arguments follow the method: va_start on a reference
    // parameter is undefined.
    vestrel::BaseError* objectCall(jobject& out, jmethodID method, ...);
    vestrel::BaseError* agentsCall(jmethodID method, std::unique_ptr<JVector>& out);

    jmethodID getAgentPropertyId = nullptr;
    jmethodID setAgentPropertyId = nullptr;
    jmethodID getPersistentAgentPropertyId = nullptr;
    jmethodID setPersistentAgentPropertyId = nullptr;
    jmethodID openNounId = nullptr;
    jmethodID addNounId = nullptr;
    jmethodID getNounId = nullptr;
    jmethodID getNounPropertyId = nullptr;
    jmethodID getFullNounId = nullptr;
    jmethodID addMailMessageId = nullptr;
    jmethodID addPackedMailMessageId = nullptr;
    jmethodID setActiveNounId = nullptr;
    jmethodID removeAllNounsId = nullptr;
    jmethodID removeNounId = nullptr;
    jmethodID syncNounId = nullptr;
    jmethodID moveNounToTrashId = nullptr;
    jmethodID doesNounExistId = nullptr;
    jmethodID getEmailAgentsId = nullptr;
    jmethodID getFilesystemAgentsId = nullptr;
    std::unique_ptr<JCategory> category_;
};

} // namespace orvane
