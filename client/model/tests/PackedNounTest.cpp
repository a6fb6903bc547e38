#include "orvane/model/PackedNoun.h"

#include "orvane/model/Message.h"
#include "orvane/model/Person.h"
#include "orvane/model/WireText.h"
#include "vestrel/Ref.h"
#include "vestrel/ReleasePool.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace orvane {
namespace {

// The XML the library writes for a value: equal XML, equal values.
std::string serialised(xmlrpc_value* value) {
    XmlRpcEnv env;
    xmlrpc_mem_block* block = xmlrpc_mem_block_new(env.get(), 0);
    xmlrpc_serialize_value(env.get(), block, value);
    EXPECT_FALSE(env.faultOccurred());
    std::string xml(static_cast<const char*>(xmlrpc_mem_block_contents(block)),
                    xmlrpc_mem_block_size(block));
    xmlrpc_mem_block_free(block);
    return xml;
}

std::string structXml(BaseNoun& noun) {
    XmlRpcValue strct;
    EXPECT_EQ(noun.getStruct(strct), nullptr);
    return serialised(strct.get());
}

TEST(PackedNounTest, UnpacksToTheSameClassAndEveryMemberInOrder) {
    vestrel::ReleasePool pool;
    XmlRpcEnv env;
    auto message = vestrel::Ref<BaseNoun>::adopt(new Message());
    auto* m = static_cast<Message*>(message.get());
    m->setURL(u"outlook:/4F52");
    m->setSubject(u"Re: line\rend \U0001F600");
    m->setDigest(std::u16string(300, u'x'));
    m->setSize(-5000000000LL);
    m->setBeenRead(true);
    m->setDate(vestrel::DateTime(1001, 1, 2, 3, 4, 5));
    m->setDoubleProperty("Level", 1.0 / 3.0);
    m->setLongProperty("Count", -7);
    const std::string raw("a\x01\rb\0c", 6);
    m->setProperty(
        "Raw",
        XmlRpcValue::adopt(xmlrpc_string_new_lp_cr(env.get(), raw.size(), raw.data())).get());
    m->setProperty("Bytes", XmlRpcValue::adopt(
                                xmlrpc_base64_new(env.get(), 3,
                                                  reinterpret_cast<const unsigned char*>("\0\1\2")))
                                .get());
    m->setProperty("Nested", XmlRpcValue::adopt(
                                 xmlrpc_build_value(env.get(), "({s:i,s:(b)})", "n", 1, "list", 0))
                                 .get());
    // A name too long for the shared table is written out.
    m->setStringProperty(std::string(100, 'k').c_str(), u"long name");

    const std::optional<PackedNoun> packed = PackedNoun::pack(*message);
    ASSERT_TRUE(packed);
    BaseNoun* unpacked = nullptr;
    ASSERT_EQ(packed->unpack(unpacked), nullptr);
    ASSERT_NE(unpacked, nullptr);
    EXPECT_NE(unpacked, message.get());
    EXPECT_TRUE(unpacked->isMessage());
    EXPECT_EQ(structXml(*unpacked), structXml(*message));
    EXPECT_EQ(static_cast<Message*>(unpacked)->getSubject(), u"Re: line\rend \U0001F600");

    // String members read in place, past members of every kind.
    const struct {
        const char* key;
        std::optional<std::string> bytes;
    } members[] = {
        {"Raw", raw},
        {"Digest", std::string(300, 'x')},
        {"Name", toCarriedUtf8(u"Re: line\rend \U0001F600")},
        {"Level", std::nullopt},
        {"Nested", std::nullopt},
        {"Missing", std::nullopt},
    };
    for (const auto& member : members) {
        EXPECT_EQ(packed->stringMember(member.key), member.bytes) << member.key;
    }
    EXPECT_EQ(packed->stringMember(std::string(100, 'k')), "long name");
}

// Properties read from the packed bytes agree with the noun's own getters,
// whatever form or type the members came in.
TEST(PackedNounTest, PropertiesReadPackedAsTheNounsGettersReadThem) {
    vestrel::ReleasePool pool;
    XmlRpcEnv env;
    const auto text = [&](const std::string& bytes) {
        return XmlRpcValue::adopt(xmlrpc_string_new_lp_cr(env.get(), bytes.size(), bytes.data()));
    };
    const auto integer = [&](int n) { return XmlRpcValue::adopt(xmlrpc_int_new(env.get(), n)); };
    const auto date = [&](unsigned year, unsigned month, unsigned day) {
        const xmlrpc_datetime fields{year, month, day, 10, 20, 30, 0};
        return XmlRpcValue::adopt(xmlrpc_datetime_new(env.get(), fields));
    };
    const struct Case {
        const char* name;
        std::vector<std::pair<std::string, XmlRpcValue>> members;
    } cases[] = {
        {"every member plain",
         {{"Name", text(*toCarriedUtf8(u"Subject \U0001F600"))},
          {"Sender", text("Ann")},
          {"BodyText", text("body")},
          {"Size", integer(-42)},
          {"Date", date(2026, 12, 14)}}},
        {"nothing there", {}},
        {"members of other types",
         {{"Name", integer(1)}, {"Size", text("12")}, {"Date", text("2026-12-14")}}},
        {"a text holding NUL", {{"Sender", text(std::string("a\0b", 3))}}},
        {"the long form beside the plain size",
         {{"Size", integer(1)}, {"Size:long", text("  -5000000000x")}}},
        {"the long form as a number", {{"Size", text("x")}, {"Size:long", integer(7)}}},
        {"the long form of another type", {{"Size", integer(1)}, {"Size:long", date(2026, 1, 1)}}},
        {"the long form alone", {{"Size:long", text("9")}}},
        {"a date that is no calendar date", {{"Date", date(2026, 2, 30)}}},
        {"a date past four digits", {{"Date", date(12026, 1, 1)}}},
    };
    for (const Case& c : cases) {
        auto noun = vestrel::Ref<BaseNoun>::adopt(new Message());
        auto* message = static_cast<Message*>(noun.get());
        for (const auto& [key, value] : c.members) {
            ASSERT_EQ(message->setProperty(key.c_str(), value.get()), nullptr) << c.name;
        }
        const std::optional<PackedNoun> packed = PackedNoun::pack(*noun);
        ASSERT_TRUE(packed) << c.name;
        EXPECT_EQ(packed->stringProperty(kNameKey), message->getSubject()) << c.name;
        EXPECT_EQ(packed->stringProperty(Message::kSenderKey), message->getSender()) << c.name;
        EXPECT_EQ(packed->stringProperty(Message::kBodyTextKey), message->getBodyText()) << c.name;
        EXPECT_EQ(packed->int64Property(kSizeKey), message->getSize()) << c.name;
        EXPECT_EQ(packed->dateProperty(Message::kDateKey), message->getDate()) << c.name;
    }
}

TEST(PackedNounTest, ANounWithoutAStructDoesNotPack) {
    vestrel::ReleasePool pool;
    Person person;
    person.setStruct(nullptr);
    EXPECT_FALSE(PackedNoun::pack(person));
}

} // namespace
} // namespace orvane
