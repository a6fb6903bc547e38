#include "orvane/bridge/VovavAroziJNIProxy.h"

#include "BridgeTest.h"
#include "orvane/model/FileInstance.h"
#include "orvane/model/Message.h"
#include "orvane/model/Person.h"
#include "orvane/server/EmailAgent.h"
#include "orvane/server/FilesystemAgent.h"
#include "vestrel/Ref.h"
#include "vestrel/TextEncoding.h"

#include <cstdint>
#include <functional>
#include <map>

namespace orvane {
namespace {

using jnitesting::LocalRef;
using vestrel::BaseError;

// A proxy whose server interface object could not be made.
class ProxyWithoutInterface : public VovavAroziJNIProxy {
public:
    ProxyWithoutInterface() : VovavAroziJNIProxy(WithoutInterface{}) {}
};

// A proxy that hands each message over as Java nouns, as to a server that
// takes no packed ones.
class ProxyOfJavaNouns : public VovavAroziJNIProxy {
public:
    ProxyOfJavaNouns() : VovavAroziJNIProxy(AsJavaNouns{}) {}
};

// What a noun carries, by name, in a form to compare: a Java noun carries
// no doubles.
std::map<std::string, std::string> carried(BaseNoun& noun) {
    std::map<std::string, std::string> shown;
    for (int i = 0; i < noun.getPropertyCount(); ++i) {
        const std::string key = noun.getPropertyKeyAt(i);
        switch (noun.getPropertyTypeAt(i)) {
        case kNounPropertyInteger:
            shown[key] = "integer " + std::to_string(noun.getInt64Property(key.c_str()));
            break;
        case kNounPropertyBoolean:
            shown[key] = noun.getBoolProperty(key.c_str()) ? "true" : "false";
            break;
        case kNounPropertyString:
            shown[key] = "text " + vestrel::toNarrow(noun.getStringProperty(key.c_str()),
                                                     vestrel::kEncodingUtf8);
            break;
        case kNounPropertyDate: {
            const vestrel::DateTime d = noun.getDateProperty(key.c_str());
            for (const int field : {d.year, d.month, d.day, d.hour, d.minute, d.second}) {
                shown[key] += std::to_string(field) + " ";
            }
            break;
        }
        default:
            break;
        }
    }
    return shown;
}

// An error's text with its parameters, for a failure's message.
std::string textOf(BaseError* error) {
    if (error == nullptr) {
        return "no error";
    }
    std::u16string text = error->getDefaultText();
    error->substituteParameters(text);
    return vestrel::toNarrow(text, vestrel::kEncodingUtf8);
}

class VovavAroziJNIProxyTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        server = callStatic("com/vestrel/orvane/vovavarozi/VovavAroziInterface",
                            "getVovavAroziInterfaceSingleton",
                            "()Lcom/vestrel/orvane/vovavarozi/VovavAroziInterface;");
        callVoid(server.get(), "reset", "()V");
        proxy = vestrel::Ref<VovavAroziJNIProxy>::adopt(new VovavAroziJNIProxy);
    }
    void TearDown() override {
        proxy.reset();
        server.reset();
        BridgeTest::TearDown();
    }

    int calls() { return callInt(server.get(), "callCount", "()I"); }
    LocalRef<jobject> argument(int call, int index) {
        jmethodID at = methodOf(server.get(), "argumentAt", "(II)Ljava/lang/Object;");
        LocalRef<jobject> value(env(), env()->CallObjectMethod(server.get(), at, call, index));
        failedCall("argumentAt");
        return value;
    }
    void setFlag(const char* field, bool value) {
        auto type = findClass("com/vestrel/orvane/vovavarozi/VovavAroziInterface");
        env()->SetBooleanField(server.get(), env()->GetFieldID(type.get(), field, "Z"),
                               value ? JNI_TRUE : JNI_FALSE);
    }
    void setField(const char* field, const char* signature, jobject value) {
        auto type = findClass("com/vestrel/orvane/vovavarozi/VovavAroziInterface");
        env()->SetObjectField(server.get(), env()->GetFieldID(type.get(), field, signature), value);
    }

    static vestrel::Ref<Message> message(const char16_t* url) {
        auto made = vestrel::Ref<Message>::adopt(new Message);
        made->setURL(url);
        made->setName(u"Plans");
        made->setStringProperty("Topic", u"Plans");
        return made;
    }
    static vestrel::Ref<Person> person(const char16_t* url) {
        auto made = vestrel::Ref<Person>::adopt(new Person);
        made->setURL(url);
        made->setName(u"Ann");
        made->setStringProperty("EmailAddress", u"ann@example.org");
        return made;
    }

    // What the server got as the noun of an argument of a recorded call.
    std::map<std::string, std::string> arrived(jobject noun) {
        BaseNoun* native = toNativeNoun(noun);
        return native != nullptr ? carried(*native) : std::map<std::string, std::string>{};
    }
    LocalRef<jobject> element(jobject vector, int index) {
        jmethodID at = methodOf(vector, "elementAt", "(I)Ljava/lang/Object;");
        LocalRef<jobject> value(env(), env()->CallObjectMethod(vector, at, index));
        failedCall("elementAt");
        return value;
    }

    LocalRef<jobject> server;
    vestrel::Ref<VovavAroziJNIProxy> proxy;
};

TEST_F(VovavAroziJNIProxyTest, AgentPropertiesConvertBothWays) {
    vestrel::PropertyValue value;
    value.setString(u"stale");
    // A property the server lacks (Java null) is a value of no kind.
    EXPECT_EQ(proxy->getAgentProperty(u"agent:outlook", u"TrollProfile", value), nullptr);
    EXPECT_EQ(value.getKind(), vestrel::PropertyValue::kNone);
    auto answer = javaString(std::u16string(u"Orvane;B\u00fcro"));
    setField("answer", "Ljava/lang/Object;", answer.get());
    EXPECT_EQ(proxy->getPersistentAgentProperty(u"agent:outlook", u"Profiles", value), nullptr);
    EXPECT_EQ(value.getString(), u"Orvane;B\u00fcro");
    EXPECT_EQ(stringOf(argument(1, 1).get(), "toString"), u"Profiles");

    vestrel::PropertyValue count;
    count.setInt64(12);
    EXPECT_EQ(proxy->setAgentProperty(u"agent:outlook", u"Count", count), nullptr);
    EXPECT_EQ(className(argument(2, 2).get()), "java.lang.Long");
    BaseError* error =
        proxy->setAgentProperty(u"agent:outlook", u"Nothing", vestrel::PropertyValue());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"Invalid Property");
    EXPECT_EQ(calls(), 3) << "an unconvertible value makes no Java call";
}

TEST_F(VovavAroziJNIProxyTest, NullAnswersWhereANounIsNeededAreErrors) {
    setFlag("answerNull", true);
    auto noun = message(u"outlook:/01");
    using Call = std::function<BaseError*()>;
    BaseNoun* out = nullptr;
    bool exists = false;
    const std::pair<const char*, Call> rows[] = {
        {"getNoun",
         [&] {
             out = nullptr;
             return proxy->getNoun(noun.get(), out);
         }},
        {"getFullNoun",
         [&] {
             out = nullptr;
             return proxy->getFullNoun(noun.get(), out);
         }},
        {"setActiveNoun",
         [&] {
             out = nullptr;
             return proxy->setActiveNoun(noun.get(), out);
         }},
        {"addNoun", [&] { return proxy->addNoun(noun.get(), true); }},
        {"doesNounExist", [&] { return proxy->doesNounExist(noun.get(), exists); }},
    };
    for (const auto& [name, call] : rows) {
        BaseError* error = call();
        ASSERT_NE(error, nullptr) << name;
        EXPECT_EQ(error->getId(), u"JNI_unexpected_return_value") << name;
        EXPECT_EQ(error->getPackage(), u"com.vestrel.orvane.JNI") << name;
        EXPECT_EQ(error->getSeverity(), 5) << name;
    }
    vestrel::PropertyValue value;
    EXPECT_EQ(proxy->getNounProperty(noun.get(), u"Size", value), nullptr);
    EXPECT_EQ(value.getKind(), vestrel::PropertyValue::kNone);
}

TEST_F(VovavAroziJNIProxyTest, AJavaExceptionComesBackAsTheErrorAndLeavesTheOutputAlone) {
    auto id = javaString(std::string("errScripted"));
    setField("throwId", "Ljava/lang/String;", id.get());
    std::vector<EmailAgent> agents{EmailAgent(proxy.get(), u"agent:kept")};
    BaseError* error = proxy->getEmailAgents(agents);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errScripted");
    EXPECT_EQ(error->getPackage(), u"com.vestrel.testing");
    EXPECT_TRUE(agents.empty()) << "the base operation empties the list first";
}

TEST_F(VovavAroziJNIProxyTest, AgentListsBecomeAgentHandles) {
    std::vector<EmailAgent> agents;
    EXPECT_EQ(proxy->getEmailAgents(agents), nullptr);
    EXPECT_TRUE(agents.empty());

    auto vector = newObject("java/util/Vector");
    for (const char* url : {"agent:one", "agent:two"}) {
        callVoid(vector.get(), "addElement", "(Ljava/lang/Object;)V",
                 javaString(std::string(url)).get());
    }
    setField("agents", "Ljava/util/Vector;", vector.get());
    std::vector<FilesystemAgent> files;
    EXPECT_EQ(proxy->getFilesystemAgents(files), nullptr);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].getAgentUrl(), u"agent:two");
}

TEST_F(VovavAroziJNIProxyTest, SetActiveNounAnswersACopyOfTheGivenNoun) {
    auto given = message(u"outlook:/02");
    BaseNoun* out = nullptr;
    ASSERT_EQ(proxy->setActiveNoun(given.get(), out), nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out, given.get());
    EXPECT_EQ(out->getURL(), u"outlook:/02");

    BaseNoun* fetched = nullptr;
    ASSERT_EQ(proxy->getFullNoun(given.get(), fetched), nullptr);
    ASSERT_NE(fetched, nullptr);
    EXPECT_TRUE(fetched->isMessage());
    EXPECT_EQ(fetched->getStringProperty("Topic"), u"Plans");
}

TEST_F(VovavAroziJNIProxyTest, ASenderMetTwiceIsBuiltOnce) {
    auto ann = person(u"smtp:ann%40example.org");
    auto bob = person(u"smtp:bob%40example.org");
    NounVector recipients{bob.get()};
    NounVector attachments;
    ASSERT_EQ(proxy->addMailMessage(message(u"outlook:/03").get(), ann.get(), recipients,
                                    attachments, false),
              nullptr);
    ASSERT_EQ(
        proxy->addMailMessage(message(u"outlook:/04").get(), ann.get(), {}, attachments, true),
        nullptr);
    ASSERT_EQ(proxy->addMailMessage(message(u"outlook:/05").get(), nullptr, {}, attachments, true),
              nullptr);
    ASSERT_EQ(calls(), 3);
    auto firstSender = argument(0, 1);
    auto secondSender = argument(1, 1);
    EXPECT_EQ(className(firstSender.get()), "com.vestrel.orvane.nouns.Person");
    EXPECT_TRUE(env()->IsSameObject(firstSender.get(), secondSender.get()));
    EXPECT_FALSE(argument(2, 1)) << "no sender passes null";
    auto recipientVector = argument(0, 2);
    EXPECT_EQ(callInt(recipientVector.get(), "size", "()I"), 1);
    EXPECT_EQ(className(argument(0, 0).get()), "com.vestrel.orvane.nouns.MailMessage");
}

// The crawl hands each message over in one packed block; the server must
// get every property, person and attachment it got as Java nouns.
TEST_F(VovavAroziJNIProxyTest, APackedMessageArrivesAsItsJavaNounsWould) {
    auto nouns = vestrel::Ref<VovavAroziJNIProxy>::adopt(new ProxyOfJavaNouns);
    const std::u16string unusual = u"Caf\u00e9 \u65e5\u672c \U0001F600 \uFDD0 line\r\nend\ttab";
    auto file = [](const char16_t* url) {
        auto made = vestrel::Ref<FileInstance>::adopt(new FileInstance);
        made->setURL(url);
        made->setName(u"plan.pdf");
        made->setPath(url);
        made->setSize(5000000000LL);
        made->setCreationDate(vestrel::DateTime(2025, 1, 31, 23, 59, 59));
        return made;
    };
    struct Case {
        const char* name;
        std::function<void(Message&)> fill;
        bool sender;
        NounVector recipients;
        NounVector attachments;
    };
    auto named = person(u"smtp:j%C3%BCrgen%40example.org");
    named->setName(unusual);
    auto bob = person(u"smtp:bob%40example.org");
    auto carol = person(u"smtp:carol%40example.org");
    auto first = file(u"outlook:/10/a");
    auto second = file(u"outlook:/10/b");
    const Case rows[] = {
        {"no people and nothing attached", [](Message&) {}, false, {}, {}},
        {"every kind of value",
         [](Message& m) {
             m.setSize(-5000000000LL);
             m.setInt64Property("Count", 7);
             m.setInt64Property("Zero", 0);
             m.setInt64Property("Least", INT64_MIN);
             m.setBeenRead(true);
             m.setBoolProperty("Flagged", false);
             m.setDate(vestrel::DateTime(2024, 2, 29, 0, 0, 0));
             // Java nouns carry no doubles, packed or not.
             m.setDoubleProperty("Score", 0.25);
         },
         true,
         {},
         {}},
        {"empty texts",
         [](Message& m) {
             m.setName(u"");
             m.setStringProperty("Topic", u"");
         },
         true,
         {},
         {}},
        {"long and unusual texts",
         [&](Message& m) {
             m.setStringProperty("Digest", std::u16string(200000, u'\u00e4'));
             m.setStringProperty("Subject", unusual);
         },
         true,
         {named.get()},
         {}},
        {"several recipients and attachments",
         [](Message&) {},
         true,
         {bob.get(), named.get(), carol.get()},
         {first.get(), second.get()}},
    };
    int sent = 0;
    for (const auto& row : rows) {
        auto made = message(u"outlook:/10");
        row.fill(*made);
        auto from = person(u"smtp:ann%40example.org");
        const NounVector& recipients = row.recipients;
        const NounVector& attachments = row.attachments;
        Person* sender = row.sender ? from.get() : nullptr;
        BaseError* error =
            proxy->addMailMessage(made.get(), sender, recipients, attachments, false);
        ASSERT_EQ(error, nullptr) << row.name << ": " << textOf(error);
        error = nouns->addMailMessage(made.get(), sender, recipients, attachments, false);
        ASSERT_EQ(error, nullptr) << row.name << ": " << textOf(error);
        const int packed = sent++ * 2;
        const int asNouns = packed + 1;
        ASSERT_EQ(calls(), asNouns + 1) << row.name;

        auto expected = carried(*made);
        EXPECT_EQ(expected.count("Score"), 0u);
        EXPECT_EQ(arrived(argument(packed, 0).get()), expected) << row.name;
        EXPECT_EQ(arrived(argument(asNouns, 0).get()), expected) << row.name;
        EXPECT_EQ(className(argument(packed, 0).get()), "com.vestrel.orvane.nouns.MailMessage");
        if (row.sender) {
            EXPECT_EQ(arrived(argument(packed, 1).get()), carried(*from)) << row.name;
            EXPECT_EQ(className(argument(packed, 1).get()), "com.vestrel.orvane.nouns.Person");
        } else {
            EXPECT_FALSE(argument(packed, 1)) << row.name;
        }
        for (int part : {2, 3}) {
            const auto& natives = part == 2 ? row.recipients : row.attachments;
            auto packedVector = argument(packed, part);
            auto nounVector = argument(asNouns, part);
            ASSERT_EQ(callInt(packedVector.get(), "size", "()I"), static_cast<int>(natives.size()))
                << row.name;
            for (std::size_t i = 0; i < natives.size(); ++i) {
                const auto index = static_cast<int>(i);
                auto want = carried(*natives[i]);
                EXPECT_EQ(arrived(element(packedVector.get(), index).get()), want)
                    << row.name << " part " << part << " item " << i;
                EXPECT_EQ(arrived(element(nounVector.get(), index).get()), want)
                    << row.name << " part " << part << " item " << i;
            }
        }
        EXPECT_EQ(boxed(argument(packed, 4).get(), "toString", "()Ljava/lang/String;"), u"false");
    }
    auto type = findClass("com/vestrel/orvane/vovavarozi/VovavAroziInterface");
    EXPECT_EQ(env()->GetIntField(server.get(), env()->GetFieldID(type.get(), "packedCalls", "I")),
              sent)
        << "the proxy packs where the server takes packed messages";
}

TEST_F(VovavAroziJNIProxyTest, APackedMessageTheServerRefusesFailsAlone) {
    auto id = javaString(std::string("errRefused"));
    setField("throwId", "Ljava/lang/String;", id.get());
    auto ann = person(u"smtp:ann%40example.org");
    BaseError* error =
        proxy->addMailMessage(message(u"outlook:/11").get(), ann.get(), {}, {}, false);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errRefused");
    setField("throwId", "Ljava/lang/String;", nullptr);
    ASSERT_EQ(proxy->addMailMessage(message(u"outlook:/12").get(), ann.get(), {}, {}, false),
              nullptr);
    ASSERT_EQ(calls(), 2);
    EXPECT_EQ(arrived(argument(1, 0).get()), carried(*message(u"outlook:/12")));
    // The person met in the refused message is handed back from the cache.
    EXPECT_TRUE(env()->IsSameObject(argument(0, 1).get(), argument(1, 1).get()));
}

TEST_F(VovavAroziJNIProxyTest, SyncNounHandsOverAVectorOfUrls) {
    EXPECT_EQ(proxy->syncNoun({}), nullptr);
    std::u16string urls[] = {u"outlook:/0A", u"outlook:/0B"};
    EXPECT_EQ(proxy->syncNoun(urls), nullptr);
    ASSERT_EQ(calls(), 2);
    EXPECT_EQ(callInt(argument(0, 0).get(), "size", "()I"), 0);
    EXPECT_EQ(stringList(argument(1, 0).get()), (std::vector<std::u16string>{urls[0], urls[1]}));
}

TEST_F(VovavAroziJNIProxyTest, OperationsTheCrawlerNeverCallsAreNotImplemented) {
    auto noun = message(u"outlook:/06");
    NounVector none, out1, out2;
    RelationVector relations;
    BaseNoun* result = nullptr;
    using Call = std::function<BaseError*()>;
    const std::pair<const char16_t*, Call> rows[] = {
        {u"registerPlugin", [&] { return proxy->registerPlugin(nullptr); }},
        {u"updatePluginStatus", [&] { return proxy->updatePluginStatus(nullptr, 1); }},
        {u"getFullLegendData", [&] { return proxy->getFullLegendData(nullptr); }},
        {u"clearActiveNoun", [&] { return proxy->clearActiveNoun(noun.get()); }},
        {u"getRecentNouns", [&] { return proxy->getRecentNouns(out1); }},
        {u"getEmailFoldersForMove", [&] { return proxy->getEmailFolderForMove(none, out1); }},
        {u"autoCompleteActiveNoun",
         [&] {
             result = nullptr;
             return proxy->autoCompleteActiveNoun(noun.get(), result);
         }},
        {u"calculateLikelyNouns", [&] { return proxy->calculateLikelyNouns(noun.get(), out1); }},
        {u"findNoun",
         [&] {
             result = nullptr;
             return proxy->findNoun(noun.get(), result);
         }},
        {u"findNouns", [&] { return proxy->findNouns(noun.get(), out1); }},
        {u"getPlugins", [&] { return proxy->getPlugins(out1); }},
        {u"modifyNoun", [&] { return proxy->modifyNoun(u"outlook:/00", noun.get()); }},
        {u"establishRelationship", [&] { return proxy->establishRelationship(nullptr); }},
        {u"establishRelationships", [&] { return proxy->establishRelationships(relations); }},
        {u"removeRelationship", [&] { return proxy->removeRelationship(nullptr); }},
        {u"removeRelationships", [&] { return proxy->removeRelationships(relations); }},
        {u"syncRelationships", [&] { return proxy->syncRelationships(relations); }},
        {u"createMailTo", [&] { return proxy->createMailTo(none); }},
        {u"createMailWith", [&] { return proxy->createMailWith(none); }},
        {u"createMailWithToken", [&] { return proxy->createMailWithToken(none); }},
        {u"createMailInResponseTo",
         [&] { return proxy->createMailInResponseTo(message(u"outlook:/07").get()); }},
        {u"moveMailToMailFolder",
         [&] { return proxy->moveMailToMailFolder(none, noun.get(), out1, out2); }},
        {u"moveMailToMailFolders",
         [&] { return proxy->moveMailToMailFolders(none, none, out1, out2); }},
        {u"moveFilesToFolder",
         [&] { return proxy->moveFilesToFolder(none, noun.get(), out1, out2); }},
        {u"moveFilesToFolders", [&] { return proxy->moveFilesToFolders(none, none, out1, out2); }},
        {u"breakLink", [&] { return proxy->breakLink(noun.get(), 1); }},
        {u"createLink", [&] { return proxy->createLink(noun.get(), 1); }},
        {u"createGroup", [&] { return proxy->createGroup(nullptr, none); }},
        {u"deleteFiles", [&] { return proxy->deleteFiles(none, out1, out2); }},
        {u"deleteMails", [&] { return proxy->deleteMails(none, out1, out2); }},
        {u"copyFileLocally",
         [&] {
             result = nullptr;
             return proxy->copyFileLocally(nullptr, result);
         }},
    };
    for (const auto& [name, call] : rows) {
        BaseError* error = call();
        ASSERT_NE(error, nullptr) << std::string(name,
                                                 name + std::char_traits<char16_t>::length(name));
        // A failing argument check answers before "not implemented".
        if (error->getId() != u"notImplemented") {
            EXPECT_EQ(error->getPackage(), u"com.vestrel.orvane.vovavaroziproxy");
            continue;
        }
        EXPECT_EQ(error->getParameters().findConst(u"name").getString(),
                  u"VovavAroziJNIProxy::" + std::u16string(name) + u"()");
    }
    EXPECT_EQ(calls(), 0);
}

TEST_F(VovavAroziJNIProxyTest, WithoutTheInterfaceObjectOperationsSaySo) {
    auto bare = vestrel::Ref<ProxyWithoutInterface>::adopt(new ProxyWithoutInterface);
    vestrel::PropertyValue value;
    BaseError* error = bare->getAgentProperty(u"agent:outlook", u"Profiles", value);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"JNI_Adapter_object_not_initialized");
    EXPECT_EQ(error->getMessageWithSolution(), u"JNI adapter object was not initialized.");
    BaseNoun* out = nullptr;
    error = bare->getNoun(nullptr, out);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getPackage(), u"com.vestrel.orvane.vovavaroziproxy")
        << "the argument check first";
}

TEST_F(VovavAroziJNIProxyTest, StatusOperationsNeedAnAgent) {
    TaskStatus status;
    status.setString(u"TaskId", u"troll");
    EXPECT_EQ(proxy->addStatus(status), 0);
    EXPECT_EQ(proxy->updateStatus(status), -1);
    EXPECT_EQ(proxy->deleteStatus(status), 0);

    auto agent = newObject("com/vestrel/testing/StatusAgent");
    setIntField(agent.get(), "answer", 7);
    proxy->setAgentObject(agent.get());
    EXPECT_EQ(proxy->addStatus(status), 0);
    EXPECT_EQ(proxy->updateStatus(status), 7);
    EXPECT_EQ(proxy->deleteStatus(status), 0);
    auto methods = callObject(agent.get(), "toString", "()Ljava/lang/String;");
    jfieldID field = env()->GetFieldID(findClass("com/vestrel/testing/StatusAgent").get(),
                                       "methods", "Ljava/util/List;");
    LocalRef<jobject> list(env(), env()->GetObjectField(agent.get(), field));
    EXPECT_EQ(stringList(list.get()),
              (std::vector<std::u16string>{u"addStatus", u"updateStatus", u"deleteStatus"}));
}

} // namespace
} // namespace orvane
