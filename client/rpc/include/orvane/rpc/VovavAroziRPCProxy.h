#pragma once

// The server interface over XML-RPC. Every "VovavAroziRPCInterface." method
// answers a struct with "success" (the result) or "fault" (a server error,
// rebuilt here as a localized error of its own package and id). Each
// public operation returns its own error of the package
// "com.vestrel.orvane.vovavarozirpcproxy" (severity 5) with the inner error
// as its cause.
//
// Calls may run on several threads at once: each call has its own
// connection and fault record. The server record is shared, so a detach on
// the owner's thread never pulls it from under a call in flight; the active
// project and the recent-noun list are guarded by the interface's lock.
//
// Text travels exactly, except line ends: a CR goes out as a character
// reference, but xmlrpc-c reads every CR or CR LF of an answer as one LF.

#include "orvane/model/LegendData.h"
#include "orvane/model/Project.h"
#include "orvane/model/XmlRpcValue.h"
#include "orvane/rpc/LegendPrefetch.h"
#include "orvane/rpc/ServerInfo.h"
#include "orvane/server/VovavAroziProxy.h"
#include "vestrel/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane {

struct ProxyOperation;

// The data server's own endpoint on this machine.
inline constexpr const char* kDefaultServerUrl = "http://127.0.0.1:15153/XMLRPC/RPC";
// The number the liveness check sends and expects back.
inline constexpr int kEchoTestInt = 0x4F52564E;
inline constexpr int kDefaultShutdownCode = 0;

class VovavAroziRPCProxy : public VovavAroziProxy {
public:
    // Not attached, no catcher; starts the transport once per process.
    VovavAroziRPCProxy();
    // Detaches (telling the server) and drops the active project.
    ~VovavAroziRPCProxy() override;

    // False, without an error, when the server echoes something else; false
    // with errIsAlive when it cannot be asked.
    vestrel::BaseError* isAlive(bool& alive) override;

    vestrel::BaseError* registerPlugin(Plugin* plugin) override;
    vestrel::BaseError* updatePluginStatus(Plugin* plugin, std::int32_t status) override;
    vestrel::BaseError* getAgentProperty(std::u16string_view agentUrl, std::u16string_view key,
                                         vestrel::PropertyValue& value) override;
    vestrel::BaseError* setAgentProperty(std::u16string_view agentUrl, std::u16string_view key,
                                         const vestrel::PropertyValue& value) override;
    vestrel::BaseError* getPersistentAgentProperty(std::u16string_view agentUrl,
                                                   std::u16string_view key,
                                                   vestrel::PropertyValue& value) override;
    vestrel::BaseError* setPersistentAgentProperty(std::u16string_view agentUrl,
                                                   std::u16string_view key,
                                                   const vestrel::PropertyValue& value) override;
    // Runs on the caller's thread; every callback does too.
    vestrel::BaseError* getFullLegendData(LegendDataProcessor* processor) override;
    // A project that points at a noun sends that noun and a copy of it is
    // kept as the active project, which the legend shows while the server's
    // active noun is its target.
    vestrel::BaseError* setActiveNoun(BaseNoun* noun, BaseNoun*& result) override;
    vestrel::BaseError* clearActiveNoun(BaseNoun* noun) override;
    vestrel::BaseError* doesNounExist(BaseNoun* noun, bool& exists) override;
    vestrel::BaseError* getStatus(TaskStatusList& statuses) override;
    vestrel::BaseError* setAgentTaskState(std::u16string_view agentUrl,
                                          std::u16string_view taskName,
                                          std::int32_t state) override;
    vestrel::BaseError* getEmailAgents(std::vector<EmailAgent>& agents) override;
    vestrel::BaseError* getFilesystemAgents(std::vector<FilesystemAgent>& agents) override;
    vestrel::BaseError* getEmailFolderForMove(const NounVector& messages,
                                              NounVector& folders) override;
    vestrel::BaseError* autoCompleteActiveNoun(BaseNoun* noun, BaseNoun*& guess) override;
    vestrel::BaseError* calculateLikelyNouns(BaseNoun* noun, NounVector& nouns) override;
    vestrel::BaseError* findNoun(BaseNoun* noun, BaseNoun*& result) override;
    vestrel::BaseError* findNouns(BaseNoun* noun, NounVector& nouns) override;
    vestrel::BaseError* getNoun(BaseNoun* noun, BaseNoun*& result) override;
    vestrel::BaseError* getFullNoun(BaseNoun* noun, BaseNoun*& result) override;
    vestrel::BaseError* getNounProperty(BaseNoun* noun, std::u16string_view key,
                                        vestrel::PropertyValue& value) override;
    vestrel::BaseError* getPlugins(NounVector& plugins) override;
    vestrel::BaseError* addNoun(BaseNoun* noun, bool forceUpdate) override;
    vestrel::BaseError* removeNoun(BaseNoun* noun) override;
    vestrel::BaseError* removeAllNouns() override;
    vestrel::BaseError* modifyNoun(std::u16string_view previousLocation, BaseNoun* noun) override;
    vestrel::BaseError* moveNounToTrash(BaseNoun* noun) override;
    vestrel::BaseError* establishRelationship(BaseRelation* relation) override;
    vestrel::BaseError* establishRelationships(const RelationVector& relations) override;
    vestrel::BaseError* removeRelationship(BaseRelation* relation) override;
    vestrel::BaseError* removeRelationships(const RelationVector& relations) override;
    vestrel::BaseError* syncRelationships(const RelationVector& relations) override;
    vestrel::BaseError* addMailMessage(Message* message, Person* sender,
                                       const NounVector& recipients, const NounVector& attachments,
                                       bool forceUpdate) override;
    vestrel::BaseError* openNoun(BaseNoun* noun) override;
    // A GET of the mail agent's crawl trigger on the attached server's host
    // and port; its answer is not read and a failure is not reported. Not
    // attached: nothing is sent.
    vestrel::BaseError* startMailCrawl() override;
    vestrel::BaseError* createMailTo(const NounVector& people) override;
    vestrel::BaseError* createMailWith(const NounVector& enclosed) override;
    vestrel::BaseError* createMailWithToken(const NounVector& tokenFiles) override;
    vestrel::BaseError* createMailInResponseTo(Message* message) override;
    vestrel::BaseError* moveMailToMailFolder(const NounVector& messages, BaseNoun* folder,
                                             NounVector& moved, NounVector& failed) override;
    vestrel::BaseError* moveMailToMailFolders(const NounVector& messages, const NounVector& folders,
                                              NounVector& moved, NounVector& failed) override;
    vestrel::BaseError* moveFilesToFolder(const NounVector& files, BaseNoun* folder,
                                          NounVector& moved, NounVector& failed) override;
    vestrel::BaseError* moveFilesToFolders(const NounVector& files, const NounVector& folders,
                                           NounVector& moved, NounVector& failed) override;
    vestrel::BaseError* breakLink(BaseNoun* target, std::int32_t value) override;
    vestrel::BaseError* createLink(BaseNoun* target, std::int32_t value) override;
    vestrel::BaseError* createGroup(Group* group, const NounVector& people) override;
    vestrel::BaseError* deleteFiles(const NounVector& files, NounVector& deleted,
                                    NounVector& failed) override;
    vestrel::BaseError* deleteMails(const NounVector& messages, NounVector& deleted,
                                    NounVector& failed) override;
    vestrel::BaseError* copyFileLocally(FileInstance* file, BaseNoun*& result) override;
    vestrel::BaseError* syncNoun(std::span<const std::u16string> urls) override;

    // Detaches first when attached. With a catcher, registers it with the
    // server; without one, asks whether the server is alive (a false answer
    // does not fail the attach). A failed attach leaves the proxy detached
    // and the catcher set.
    virtual vestrel::BaseError* attachToInterface(const char* url);
    virtual vestrel::BaseError* attachToDefaultInterface();
    virtual vestrel::BaseError* detachFromInterface();
    // A successful shutdown detaches without telling the server.
    virtual vestrel::BaseError* shutdownVovavArozi(int code);
    virtual vestrel::BaseError* shutdownVovavAroziDefault();
    // Rebuilds a server fault struct (and its causes) as a localized error.
    virtual vestrel::BaseError* convertFault(xmlrpc_value* faultValue, vestrel::BaseError*& error);

    // Removes the catcher from the server (when tellServer), releases and
    // deletes it, and drops the server record.
    vestrel::BaseError* detach(bool tellServer);
    bool isAttached() const;

    // The call primitives: the result is the "success" member of the answer
    // (or the whole answer when it has neither "success" nor "fault"); a
    // "fault" member becomes the converted server error. Not wrapped.
    vestrel::BaseError* callMethodArray(const char* methodName, xmlrpc_value* params,
                                        XmlRpcValue& result);
    // A null param sends no parameter.
    vestrel::BaseError* callMethod(const char* methodName, xmlrpc_value* param,
                                   XmlRpcValue& result);
    // callMethod in two steps: the answer's body as it came, then its result.
    vestrel::BaseError* callMethodUnread(const char* methodName, xmlrpc_value* param,
                                         std::string& body);
    // packedList, when given, names the member of the answer's struct
    // whose nouns may come packed (readServerAnswerPacking).
    vestrel::BaseError* readMethodAnswer(const char* methodName, const std::string& body,
                                         XmlRpcValue& result,
                                         const std::string* packedList = nullptr);

    // One further legend part for the request text; the text becomes the
    // next part's request unless the processor stopped or failed.
    vestrel::BaseError* getMoreLegendData(bool& stop, LegendDataProcessor* processor,
                                          std::u16string& requestText);
    static vestrel::BaseError* readLegendData(LegendData& data, xmlrpc_value* legendStruct);
    static vestrel::BaseError* arrayToNouns(xmlrpc_value* array, LegendNounList& list);
    static vestrel::BaseError* takePackedNouns(std::vector<PackedNoun>& packed,
                                               LegendNounList& list);
    // The agent URLs the method answers, in order; those read before a
    // failure are kept.
    vestrel::BaseError* readAgentUrls(const char* method, std::vector<std::u16string>& urls);

private:
    std::shared_ptr<const ServerInfo> currentServer() const;
    vestrel::BaseError* registerCatcher(VovavAroziSignalCatcher* catcher);
    vestrel::BaseError* unwrapAnswer(XmlRpcValue& result);
    vestrel::BaseError* checkEcho(xmlrpc_value* answer, bool& alive);
    vestrel::BaseError* fetchLegend(LegendDataProcessor* processor, LegendData& first);
    // getMoreLegendData with the answer when it was fetched ahead.
    vestrel::BaseError* moreLegendData(bool& stop, LegendDataProcessor* processor,
                                       std::u16string& requestText, LegendPrefetch::Taken* answer);
    // The body of the answer to a further part's request; false on failure.
    bool fetchMoreLegendData(const std::u16string& requestText, std::string& body);
    // A call's parameter array of the one parameter (none when null), once
    // the client and the method name are there.
    vestrel::BaseError* parameters(const char* methodName, const char16_t* caller,
                                   xmlrpc_value* param, XmlRpcValue& params);
    void resolveActiveProject(LegendData& data);
    // The server call of an operation whose only parameter is a noun.
    vestrel::BaseError* callWithNoun(const char* method, BaseNoun* noun, XmlRpcValue& result);
    vestrel::BaseError* readProperty(const char* method, xmlrpc_value* params,
                                     vestrel::PropertyValue& value);
    vestrel::BaseError* writeProperty(const char* method, const char16_t* arrayName,
                                      std::u16string_view agentUrl, std::u16string_view key,
                                      const vestrel::PropertyValue& value);
    vestrel::BaseError* readAgentProperty(const char* method, const char16_t* arrayName,
                                          std::u16string_view agentUrl, std::u16string_view key,
                                          vestrel::PropertyValue& value);
    // The argument check's error, or the call with the noun's struct; wrapped.
    vestrel::BaseError* sendNoun(vestrel::BaseError* checkError, const ProxyOperation& operation,
                                 BaseNoun* noun);
    // The call with the noun's struct, its answer made a noun; wrapped.
    vestrel::BaseError* fetchNoun(const ProxyOperation& operation, BaseNoun* noun,
                                  BaseNoun*& result);
    vestrel::BaseError* sendActiveNoun(BaseNoun* noun, BaseNoun*& result);

    std::shared_ptr<const ServerInfo> server_;
    vestrel::Ref<Project> activeProject_;
};

} // namespace orvane
