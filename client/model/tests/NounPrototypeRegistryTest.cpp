#include "orvane/model/NounPrototypeRegistry.h"

#include "orvane/model/Group.h"
#include "orvane/model/Message.h"
#include "orvane/model/Person.h"
#include "orvane/model/Project.h"
#include "vestrel/Ref.h"
#include "vestrel/ReleasePool.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

const std::u16string kBase = u"com.vestrel.orvane.nouns.BaseNoun";
const std::u16string kPerson = u"com.vestrel.orvane.nouns.Person";
const std::u16string kGroup = u"com.vestrel.orvane.nouns.Group";
const std::u16string kMessage = u"com.vestrel.orvane.nouns.MailMessage";

class Registry : public ::testing::Test {
protected:
    vestrel::ReleasePool pool;
    NounPrototypeRegistry& registry = *NounPrototypeRegistry::instance();
};

TEST_F(Registry, ChainResolvesToItsFirstKnownClass) {
    struct Case {
        const char* name;
        std::u16string typeText;
        std::u16string className;
        std::u16string type;
    };
    const Case cases[] = {
        {"unknown then Person", u"com.example.Unknown;" + kPerson, kPerson, kPerson + u";" + kBase},
        {"empty", u"", kBase, kBase},
        {"nothing known", u"a;b;c", kBase, kBase},
        {"blank before the name", u" " + kPerson, kBase, kBase},
        {"empty tokens skipped", u";;" + kGroup, kGroup, kGroup + u";" + kPerson + u";" + kBase},
        {"MailMessage names the message", kMessage, kMessage, kMessage + u";" + kBase},
        {"short name is unknown", u"Message", kBase, kBase},
        {"trailing separator", kPerson + u";", kPerson, kPerson + u";" + kBase},
        {"name after 80,000 separators", std::u16string(80000, u';') + kPerson, kPerson,
         kPerson + u";" + kBase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseNoun* noun = nullptr;
        ASSERT_EQ(registry.createNoun(c.typeText, noun), nullptr);
        ASSERT_NE(noun, nullptr);
        EXPECT_EQ(noun->getClassName(), c.className);
        EXPECT_EQ(noun->getType(), c.type);
        EXPECT_EQ(noun->getPropertyCount(), 1);
        EXPECT_EQ(noun->getHeldCount(), 0);
    }
}

TEST_F(Registry, SameNounClass) {
    EXPECT_TRUE(registry.isSameNounClass(kGroup + u";" + kPerson + u";" + kBase, kGroup));
    EXPECT_TRUE(registry.isSameNounClass(u"com.example.Unknown", kBase));
    EXPECT_FALSE(registry.isSameNounClass(kGroup + u";" + kPerson, kPerson));
    EXPECT_TRUE(registry.isSameNounClass(std::u16string(80000, u';') + kGroup, kGroup));
}

TEST_F(Registry, ProjectWithoutNounTypeGivesABaseNounWithNameAndUrl) {
    auto project = vestrel::Ref<Project>::adopt(new Project());
    project->setNounName(u"Plan");
    project->setNounUrl(u"file:///plan.txt");
    BaseNoun* noun = nullptr;
    ASSERT_EQ(registry.createFromProject(*project, noun), nullptr);
    EXPECT_EQ(noun->getClassName(), kBase);
    EXPECT_EQ(noun->getName(), u"Plan");
    EXPECT_EQ(noun->getURL(), u"file:///plan.txt");
    EXPECT_FALSE(noun->hasProperty("Path"));

    project->setNounType(u"com.vestrel.orvane.nouns.FileInstance;" + kBase);
    project->setNounPath(u"/plan.txt");
    ASSERT_EQ(registry.createFromProject(*project, noun), nullptr);
    EXPECT_TRUE(noun->isFileInstance());
    EXPECT_EQ(noun->getStringProperty("Path"), u"/plan.txt");
}

TEST_F(Registry, TypeTokens) {
    struct Case {
        std::u16string text;
        int index;
        bool found;
        std::u16string token;
    };
    const Case cases[] = {
        {u"a;b", 0, true, u"a"}, {u"a;b", 1, true, u"b"}, {u"a;b", 2, false, u""},
        {u"", 0, true, u""},     {u"a;", 1, true, u""},   {u" a ", 0, true, u" a "},
        {u"a", -1, false, u""},
    };
    for (const Case& c : cases) {
        std::u16string token = u"stale";
        EXPECT_EQ(getTypeToken(c.text, c.index, token), c.found);
        EXPECT_EQ(token, c.token);
    }
}

// A registry of its own, so the shared one keeps its order for the other
// tests of the process.
TEST_F(Registry, RegisteringAClassAgainMovesItToTheEnd) {
    NounPrototypeRegistry own;
    EXPECT_EQ(own.prototypeCount(), 8);
    auto message = vestrel::Ref<Message>::adopt(new Message());
    message->setTopic(u"from the new prototype");
    ASSERT_EQ(own.registerPrototype(message.get()), nullptr);
    EXPECT_EQ(own.prototypeCount(), 8);
    EXPECT_EQ(own.findPrototype(kMessage), message.get());
    EXPECT_EQ(message->referenceCount(), 2);
    BaseNoun* made = nullptr;
    ASSERT_EQ(own.createNoun(kMessage, made), nullptr);
    EXPECT_EQ(made->getStringProperty("Topic"), u"from the new prototype");
    EXPECT_EQ(own.findPrototype(u"nothing"), nullptr);
}

TEST_F(Registry, InstanceSurvivesDestroyInstance) {
    NounPrototypeRegistry* before = NounPrototypeRegistry::instance();
    NounPrototypeRegistry::destroyInstance();
    EXPECT_EQ(NounPrototypeRegistry::instance(), before);
    BaseNoun* noun = nullptr;
    EXPECT_EQ(before->createNoun(kPerson, noun), nullptr);
    EXPECT_TRUE(noun->isPerson());
}

} // namespace
} // namespace orvane
