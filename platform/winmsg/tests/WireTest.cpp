// The pure parts of the layer: datagram frames, what another process may
// deliver, endpoint names, registered message numbers.

#include "Datagram.h"
#include "RegisteredNames.h"
#include "RuntimeLayout.h"

#include <gtest/gtest.h>
#include <map>
#include <orvane/platform/winmsg/RegisteredMessages.h>
#include <string>

namespace orvane::platform::winmsg {
namespace {

std::vector<std::byte> encoded(const DatagramHeader& header, std::size_t payloadSize = 0) {
    return *Datagram::encode(header, std::vector<std::byte>(payloadSize, std::byte{0x5a}));
}

TEST(Datagram, RoundTripKeepsEveryField) {
    DatagramHeader header;
    header.type = DatagramType::send;
    header.sequence = 0xdeadbeef;
    header.target = 0x7fffff01;
    header.message = WM_COPYDATA;
    header.kind = 0x80;
    header.wParam = 0x0123456789abcdefull;
    header.lParam = -2;
    header.nameHash = 0xfedcba9876543210ull;
    const auto bytes = encoded(header, 34);
    ASSERT_EQ(bytes.size(), Datagram::kHeaderSize + 34);
    const auto decoded = Datagram::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->type, header.type);
    EXPECT_EQ(decoded->sequence, header.sequence);
    EXPECT_EQ(decoded->target, header.target);
    EXPECT_EQ(decoded->message, header.message);
    EXPECT_EQ(decoded->kind, header.kind);
    EXPECT_EQ(decoded->wParam, header.wParam);
    EXPECT_EQ(decoded->lParam, header.lParam);
    EXPECT_EQ(decoded->nameHash, header.nameHash);
    EXPECT_EQ(Datagram::payloadOf(bytes).size(), 34u);
}

TEST(Datagram, PayloadIsCappedSoTheDatagramFitsTheLimit) {
    EXPECT_TRUE(Datagram::encode({}, std::vector<std::byte>(Datagram::kMaxPayload)));
    EXPECT_FALSE(Datagram::encode({}, std::vector<std::byte>(Datagram::kMaxPayload + 1)));
}

TEST(Datagram, MalformedFramesAreRejected) {
    const auto good = encoded({DatagramType::post, 1, 0x100, WM_USER + 1}, 4);
    struct Case {
        const char* name;
        std::function<void(std::vector<std::byte>&)> damage;
    };
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"shorter than the header", [](auto& b) { b.resize(Datagram::kHeaderSize - 1); }},
        {"bad magic", [](auto& b) { b[0] = std::byte{0}; }},
        {"unknown version", [](auto& b) { b[4] = std::byte{9}; }},
        {"type 0", [](auto& b) { b[6] = std::byte{0}; }},
        {"type 5", [](auto& b) { b[6] = std::byte{5}; }},
        {"length says more than there is", [](auto& b) { b[48] = std::byte{5}; }},
        {"trailing bytes", [](auto& b) { b.push_back(std::byte{0}); }},
        {"reserved word set", [](auto& b) { b[52] = std::byte{1}; }},
        {"over 64 KiB", [](auto& b) { b.resize(kMaxDatagramSize + 1); }},
    };
    ASSERT_TRUE(Datagram::decode(good));
    for (const auto& c : cases) {
        auto bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(Datagram::decode(bytes)) << c.name;
    }
}

TEST(Datagram, OnlyUserCopyDataAndRegisteredMessagesComeFromOutside) {
    struct Case {
        DatagramType type;
        Uint message;
        std::size_t payload;
        bool accepted;
    };
    const Case cases[] = {
        {DatagramType::post, WM_USER + 1, 0, true},
        {DatagramType::post, WM_USER + 7, 0, true},
        {DatagramType::post, 1026, 0, true},
        {DatagramType::post, 0x7e8, 0, true},
        {DatagramType::send, WM_USER, 0, true},
        {DatagramType::post, 0xc123, 0, true},
        {DatagramType::post, kLastRegisteredMessage, 0, true},
        {DatagramType::thread, 1029, 40, true},
        {DatagramType::send, WM_COPYDATA, 100, true},
        {DatagramType::send, WM_COPYDATA, 0, true},
        {DatagramType::post, WM_COPYDATA, 10, false}, // copy-data must be sent
        {DatagramType::post, 0x0010, 0, false},       // WM_CLOSE
        {DatagramType::post, 0x0002, 0, false},       // WM_DESTROY
        {DatagramType::post, WM_TIMER, 0, false},
        {DatagramType::post, WM_USER - 1, 0, false},
        {DatagramType::post, kLastRegisteredMessage + 1, 0, false},
        {DatagramType::post, WM_USER + 1, 4,
         false}, // only copy-data and thread messages carry bytes
        {DatagramType::send, WM_USER + 1, 4, false},
        {DatagramType::reply, WM_USER + 1, 0, false},
    };
    for (const auto& c : cases) {
        DatagramHeader header;
        header.type = c.type;
        header.message = c.message;
        EXPECT_EQ(Datagram::acceptsFromOutside(header, c.payload), c.accepted)
            << "type " << static_cast<int>(c.type) << " message " << c.message;
    }
}

TEST(RuntimeLayout, HandleNamesAreExactlyEightLowercaseHexDigits) {
    EXPECT_EQ(RuntimeLayout::handleName(0x3f0a01), "003f0a01");
    EXPECT_EQ(RuntimeLayout::parseHandle("003f0a01"), Hwnd{0x3f0a01});
    for (const char* bad :
         {"", "3f0a01", "003F0A01", "003f0a011", "0x3f0a01", "00000000", "003f0a0g", ".", ".."}) {
        EXPECT_FALSE(RuntimeLayout::parseHandle(bad)) << bad;
    }
}

TEST(RuntimeLayout, ClassNamesNeverBecomePathComponents) {
    const RuntimeLayout layout("/r");
    EXPECT_EQ(layout.classFolder("Ab"), "/r/c/6162");
    EXPECT_EQ(layout.classFolder("OrvaneOSWatcher"), layout.classFolder("orvaneoswatcher"));
    EXPECT_EQ(layout.classFolder("../x"), "/r/c/2e2e2f78");
    EXPECT_FALSE(layout.classFolder(""));
    EXPECT_TRUE(layout.classFolder(std::string(RuntimeLayout::kMaxClassNameBytes, 'a')));
    EXPECT_FALSE(layout.classFolder(std::string(RuntimeLayout::kMaxClassNameBytes + 1, 'a')));
}

TEST(RegisteredMessages, SameNameSameNumberInTheRegisteredRange) {
    const Uint orvane = registerWindowMessage("orvane");
    EXPECT_GE(orvane, kFirstRegisteredMessage);
    EXPECT_LE(orvane, kLastRegisteredMessage);
    EXPECT_EQ(registerWindowMessage("orvane"), orvane);
    EXPECT_EQ(registerWindowMessage("ORVANE"), orvane);
    // Fixed by the hash alone, so every process and every build agrees.
    EXPECT_EQ(orvane, RegisteredNames::numberOf(RegisteredNames::hash("orvane")));
    EXPECT_EQ(RegisteredNames::hash("orvane"), 0x1c84b0284c7279ccull);
    EXPECT_EQ(orvane, 0xf9ccu);
    EXPECT_EQ(registerWindowMessage(""), 0u);
}

TEST(RegisteredMessages, SecondOfTwoCollidingNamesFailsInOneProcess) {
    // Find two names that fold onto one number.
    std::map<Uint, std::string> seen;
    std::string first;
    std::string second;
    for (int i = 0; second.empty(); ++i) {
        const std::string name = "collide-" + std::to_string(i);
        const Uint number = RegisteredNames::numberOf(RegisteredNames::hash(name));
        const auto [it, inserted] = seen.emplace(number, name);
        if (!inserted) {
            first = it->second;
            second = name;
        }
    }
    const Uint number = registerWindowMessage(first);
    ASSERT_NE(number, 0u);
    EXPECT_EQ(registerWindowMessage(second), 0u);
    EXPECT_EQ(registerWindowMessage(first), number);
    EXPECT_EQ(RegisteredNames::hashOf(number), RegisteredNames::hash(first));
}

} // namespace
} // namespace orvane::platform::winmsg
