#include "RegistryFixture.h"

#include <cstdint>
#include <vector>

using namespace orvane::platform::registry;
using orvane::platform::registry::testing::readFile;
using Bytes = std::vector<std::uint8_t>;

namespace {

class RegistryValue_ : public orvane::platform::registry::testing::RegistryFixture {};

Bytes utf16Bytes(std::u16string_view text, bool terminated = true) {
    Bytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    if (terminated) {
        bytes.insert(bytes.end(), {0, 0});
    }
    return bytes;
}

Bytes allBytes() {
    Bytes bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i));
    }
    return bytes;
}

} // namespace

TEST_F(RegistryValue_, EveryTypeComesBackExactlyFromTheFile) {
    struct Case {
        std::u16string name;
        RegistryValue value;
    };
    const Case cases[] = {
        {u"Text", {ValueType::string, utf16Bytes(u"Hello, w\u00f6rld \u2713 \U0001F600")}},
        {u"Empty text", {ValueType::string, utf16Bytes(u"")}},
        {u"Inner zero", {ValueType::string, utf16Bytes(std::u16string(u"a\0b", 3))}},
        // Single-byte text stored unchanged under the string type.
        {u"Noun bytes", {ValueType::string, Bytes{'<', 'n', '/', '>'}}},
        {u"Odd bytes", {ValueType::string, Bytes{'a', 'b', 'c'}}},
        {u"Lone surrogate", {ValueType::string, utf16Bytes(u"x\xD800y")}},
        {u"Unterminated", {ValueType::string, utf16Bytes(u"abc", false)}},
        {u"Binary", {ValueType::binary, allBytes()}},
        {u"Empty binary", {ValueType::binary, {}}},
        {u"Dword", {ValueType::dword, {0x78, 0x56, 0x34, 0x12}}},
        {u"Dword max", {ValueType::dword, {0xff, 0xff, 0xff, 0xff}}},
        {u"Qword", {ValueType::qword, {1, 2, 3, 4, 5, 6, 7, 8}}},
        {u"Qword max", {ValueType::qword, Bytes(8, 0xff)}},
        {u"", {ValueType::string, utf16Bytes(u"the default value")}},
    };
    RegistryKey key = userKey(u"Software\\Types");
    for (const auto& c : cases) {
        ASSERT_EQ(key.setValue(c.name, c.value.type, c.value.data), kErrorSuccess);
    }

    RegistryKey reopened;
    ASSERT_EQ(currentUser().open(u"Software\\Types", kKeyRead, reopened), kErrorSuccess);
    for (const auto& c : cases) {
        RegistryValue value;
        ASSERT_EQ(reopened.queryValue(c.name, value), kErrorSuccess);
        EXPECT_EQ(value, c.value);
    }
    // Strings are stored as readable UTF-8 text.
    EXPECT_NE(readFile(userHive()).find("\"Hello, w\xc3\xb6rld \xe2\x9c\x93 \xf0\x9f\x98\x80\""),
              std::string::npos);
}

TEST_F(RegistryValue_, TypedWritesAndReads) {
    RegistryKey key = userKey(u"Software\\Vestrel\\Orvane\\Settings");
    ASSERT_EQ(key.setDword(u"StatusTransparency", 60), kErrorSuccess);
    ASSERT_EQ(key.setQword(u"Big", 0x0123456789abcdefULL), kErrorSuccess);
    ASSERT_EQ(key.setString(u"DefaultPath", u"/home/u/Projects"), kErrorSuccess);
    ASSERT_EQ(key.setValue(u"Trailing", ValueType::string, utf16Bytes(u"cut\0here")),
              kErrorSuccess);

    std::uint32_t dword = 0;
    std::uint64_t qword = 0;
    std::u16string text;
    EXPECT_EQ(key.getDword(u"StatusTransparency", dword), kErrorSuccess);
    EXPECT_EQ(dword, 60u);
    EXPECT_EQ(key.getQword(u"Big", qword), kErrorSuccess);
    EXPECT_EQ(qword, 0x0123456789abcdefULL);
    EXPECT_EQ(key.getString(u"DefaultPath", text), kErrorSuccess);
    EXPECT_EQ(text, u"/home/u/Projects");
    EXPECT_EQ(key.getString(u"Trailing", text), kErrorSuccess);
    EXPECT_EQ(text, u"cut") << "a string ends at its first zero";

    EXPECT_EQ(key.getDword(u"DefaultPath", dword), kErrorUnsupportedType);
    EXPECT_EQ(key.getString(u"StatusTransparency", text), kErrorUnsupportedType);
    EXPECT_EQ(key.getQword(u"StatusTransparency", qword), kErrorUnsupportedType);
    EXPECT_EQ(key.getDword(u"Missing", dword), kErrorFileNotFound);
}

TEST_F(RegistryValue_, BufferReadsAnswerTheSizeAndRefuseTooLittleRoom) {
    RegistryKey key = userKey(u"Software\\Buffers");
    ASSERT_EQ(key.setString(u"Name", u"abc"), kErrorSuccess); // 8 bytes with the zero

    ValueType type{};
    std::uint32_t size = 0;
    EXPECT_EQ(key.queryValue(u"Name", &type, nullptr, &size), kErrorSuccess);
    EXPECT_EQ(type, ValueType::string);
    EXPECT_EQ(size, 8u);

    std::uint8_t buffer[16] = {};
    size = 7;
    EXPECT_EQ(key.queryValue(u"Name", nullptr, buffer, &size), kErrorMoreData);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(key.queryValue(u"Name", nullptr, buffer, &size), kErrorSuccess);
    EXPECT_EQ(Bytes(buffer, buffer + 8), utf16Bytes(u"abc"));
    EXPECT_EQ(key.queryValue(u"Name", nullptr, buffer, nullptr), kErrorInvalidParameter);

    char16_t name[8];
    std::uint32_t nameLength = 4; // "Name" needs 5 with its zero
    size = sizeof buffer;
    EXPECT_EQ(key.enumValue(0, name, &nameLength, &type, buffer, &size), kErrorMoreData);
    nameLength = 5;
    EXPECT_EQ(key.enumValue(0, name, &nameLength, &type, buffer, &size), kErrorSuccess);
    EXPECT_EQ(std::u16string(name), u"Name");
    EXPECT_EQ(nameLength, 4u);
    size = 2;
    nameLength = 8;
    EXPECT_EQ(key.enumValue(0, name, &nameLength, &type, buffer, &size), kErrorMoreData);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(key.enumValue(1, name, &nameLength, &type, buffer, &size), kErrorNoMoreItems);

    // An empty value copies nothing into a buffer and answers size 0.
    ASSERT_EQ(key.setValue(u"Empty", ValueType::binary, Bytes{}), kErrorSuccess);
    size = sizeof buffer;
    EXPECT_EQ(key.queryValue(u"Empty", &type, buffer, &size), kErrorSuccess);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(type, ValueType::binary);
}

TEST_F(RegistryValue_, InvalidValuesAreRefusedAndNothingIsWritten) {
    RegistryKey key = userKey(u"Software\\Invalid");
    std::string before = readFile(userHive());
    struct Case {
        const char* what;
        std::u16string name;
        ValueType type;
        Bytes data;
    };
    const Case cases[] = {
        {"dword of 3 bytes", u"D", ValueType::dword, {1, 2, 3}},
        {"qword of 4 bytes", u"Q", ValueType::qword, {1, 2, 3, 4}},
        {"unknown type", u"T", static_cast<ValueType>(7), {0, 0}},
        {"lone surrogate in the name", u"a\xDC00", ValueType::binary, {}},
        {"name too long", std::u16string(kMaxValueNameLength + 1, u'n'), ValueType::binary, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(key.setValue(c.name, c.type, c.data), kErrorInvalidParameter) << c.what;
    }
    EXPECT_EQ(key.setValue(u"Huge", ValueType::binary, Bytes(kMaxValueSize + 1, 7)),
              kErrorNotEnoughQuota);
    EXPECT_EQ(readFile(userHive()), before);
    EXPECT_EQ(key.setValue(std::u16string(kMaxValueNameLength, u'n'), ValueType::binary, {}),
              kErrorSuccess);
    EXPECT_EQ(key.setValue(u"Largest", ValueType::binary, Bytes(kMaxValueSize, 7)), kErrorSuccess);
    RegistryValue largest;
    EXPECT_EQ(key.queryValue(u"Largest", largest), kErrorSuccess);
    EXPECT_EQ(largest.data.size(), kMaxValueSize);
}
