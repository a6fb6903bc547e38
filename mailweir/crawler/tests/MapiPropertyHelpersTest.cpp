#include "orvane/mailweir/MapiPropertyHelpers.h"

#include <gtest/gtest.h>
#include <vestrel/ReleasePool.h>

namespace orvane {
namespace {

using namespace platform::mapi;

std::u16string idOf(vestrel::BaseError* error) {
    return error == nullptr ? u"" : error->getId();
}

TEST(MapiPropertyHelpersTest, StringPropertiesOfEveryTypeOrAnError) {
    vestrel::ReleasePool pool;
    char narrow[] = "Grüße";
    char16_t wide[] = u"Wide";
    SPropValue ansi{PR_SUBJECT_A, 0, {}};
    ansi.Value.lpszA = narrow;
    SPropValue unicode{PR_DISPLAY_NAME_W, 0, {}};
    unicode.Value.lpszW = wide;
    SPropValue missing{PROP_TAG(PT_ERROR, PROP_ID(PR_SUBJECT_A)), 0, {}};
    missing.Value.err = MAPI_E_NOT_FOUND;
    SPropValue number{PR_MESSAGE_FLAGS, 0, {}};
    struct Case {
        const SPropValue* value;
        std::u16string error;
        std::u16string text;
    };
    for (const Case& c : {Case{&ansi, u"", u"Grüße"}, Case{&unicode, u"", u"Wide"},
                          Case{&missing, u"errGetStrPropError", u"kept"},
                          Case{&number, u"errGetStrPropError", u"kept"}}) {
        std::u16string out = u"kept";
        EXPECT_EQ(idOf(getStringProp(*c.value, out)), c.error);
        EXPECT_EQ(out, c.text);
    }

    std::u16string out = u"kept";
    EXPECT_EQ(idOf(ansiToWide(nullptr, out)), u"errConvertANSIStrLen");
    EXPECT_EQ(out, u"kept");
    std::string longText(20000, 'a');
    longText += "é";
    ASSERT_EQ(ansiToWide(longText.c_str(), out), nullptr);
    EXPECT_EQ(out, std::u16string(20000, u'a') + u"é");
}

TEST(MapiPropertyHelpersTest, MultiValuedStringsByIndex) {
    vestrel::ReleasePool pool;
    char first[] = "SMTP:ann@example.com";
    char second[] = "smtp:ann@home.example";
    char* items[] = {first, second};
    SPropValue proxies{PR_EMS_AB_PROXY_ADDRESSES, 0, {}};
    proxies.Value.MVszA = {2, items};
    char16_t wideItem[] = u"X400:c=de";
    char16_t* wideItems[] = {wideItem};
    SPropValue wideProxies{PR_EMS_AB_PROXY_ADDRESSES_W, 0, {}};
    wideProxies.Value.MVszW = {1, wideItems};
    SPropValue single{PR_SUBJECT_A, 0, {}};
    single.Value.lpszA = first;

    ULONG count = 0;
    ASSERT_EQ(getMVCount(proxies, count), nullptr);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(idOf(getMVCount(single, count)), u"errGetMVCountError");

    struct Case {
        const SPropValue* value;
        ULONG index;
        std::u16string error;
        std::u16string text;
    };
    for (const Case& c : {Case{&proxies, 1, u"", u"smtp:ann@home.example"},
                          Case{&wideProxies, 0, u"", u"X400:c=de"},
                          Case{&proxies, 2, u"errGetMVPropErrorIndex", u"kept"},
                          Case{&single, 0, u"errGetMVCountError", u"kept"}}) {
        std::u16string out = u"kept";
        EXPECT_EQ(idOf(getMVStringProp(*c.value, c.index, out)), c.error) << c.index;
        EXPECT_EQ(out, c.text);
    }
}

TEST(MapiPropertyHelpersTest, EntryIdsAsUpperCaseHex) {
    const BYTE id[] = {0x00, 0x1F, 0xA0, 0xFF};
    EXPECT_EQ(entryIdToHex(4, id), u"001FA0FF");
    EXPECT_EQ(entryIdToHex(0, id), u"");
}

} // namespace
} // namespace orvane
