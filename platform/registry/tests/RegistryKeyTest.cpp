#include "RegistryFixture.h"
#include "vestrel/testing/ScopedVariable.h"

#include <string>
#include <vector>

using namespace orvane::platform::registry;
using Names = std::vector<std::u16string>;

namespace {

class RegistryKey_ : public orvane::platform::registry::testing::RegistryFixture {};

Names subkeys(const RegistryKey& key) {
    Names names;
    std::u16string name;
    for (std::uint32_t i = 0; key.enumKey(i, name) == kErrorSuccess; ++i) {
        names.push_back(name);
    }
    EXPECT_EQ(key.enumKey(static_cast<std::uint32_t>(names.size()), name), kErrorNoMoreItems);
    return names;
}

Names valueNames(const RegistryKey& key) {
    Names names;
    std::u16string name;
    for (std::uint32_t i = 0; key.enumValue(i, name, nullptr) == kErrorSuccess; ++i) {
        names.push_back(name);
    }
    return names;
}

} // namespace

TEST_F(RegistryKey_, SubkeysEnumerateByFoldedNameAndValuesInTheOrderFirstSet) {
    RegistryKey key = userKey(u"Software\\Order");
    for (auto name : {u"b", u"A", u"c", u"B2", u"a1", u"_x", u"\u00c4"}) {
        RegistryKey child;
        ASSERT_EQ(key.create(name, KeyOptions::nonVolatile, kKeyRead, child), kErrorSuccess);
    }
    EXPECT_EQ(subkeys(key), (Names{u"A", u"a1", u"b", u"B2", u"c", u"_x", u"\u00c4"}));

    for (auto name : {u"z", u"a", u"M"}) {
        ASSERT_EQ(key.setDword(name, 1), kErrorSuccess);
    }
    ASSERT_EQ(key.setDword(u"a", 2), kErrorSuccess);
    EXPECT_EQ(valueNames(key), (Names{u"z", u"a", u"M"})) << "a replaced value keeps its place";
    ASSERT_EQ(key.deleteValue(u"z"), kErrorSuccess);
    ASSERT_EQ(key.setDword(u"z", 3), kErrorSuccess);
    EXPECT_EQ(valueNames(key), (Names{u"a", u"M", u"z"}));
}

TEST_F(RegistryKey_, NamesCompareWithoutCaseAndKeepTheirFirstCase) {
    RegistryKey settings = userKey(u"Software\\Vestrel\\Orvane\\Settings");
    ASSERT_EQ(settings.setDword(u"AlwaysOnTop", 1), kErrorSuccess);
    ASSERT_EQ(settings.setDword(u"ALWAYSONTOP", 0), kErrorSuccess);

    struct Case {
        std::u16string path;
        std::u16string value;
    };
    for (const auto& c : {Case{u"SOFTWARE\\vestrel\\ORVANE\\settings", u"alwaysontop"},
                          Case{u"software\\Vestrel\\orvane\\SETTINGS\\", u"AlwaysOnTop"}}) {
        RegistryKey key;
        ASSERT_EQ(currentUser().open(c.path, kKeyRead, key), kErrorSuccess);
        EXPECT_EQ(key.path(), (Names{u"Software", u"Vestrel", u"Orvane", u"Settings"}));
        std::uint32_t value = 7;
        EXPECT_EQ(key.getDword(c.value, value), kErrorSuccess);
        EXPECT_EQ(value, 0u);
        EXPECT_EQ(valueNames(key), Names{u"AlwaysOnTop"});
    }

    RegistryKey again;
    Disposition disposition{};
    ASSERT_EQ(currentUser().create(u"software\\VESTREL", KeyOptions::nonVolatile, kKeyRead, again,
                                   &disposition),
              kErrorSuccess);
    EXPECT_EQ(disposition, Disposition::openedExistingKey);
    EXPECT_EQ(subkeys(userKey(u"Software")), Names{u"Vestrel"});

    // Beyond ASCII too, by a fixed table, so that which names are the same
    // key never changes with the C library or the locale.
    struct Folding {
        const char16_t* created;
        const char16_t* opened;
        bool same;
    };
    const Folding foldings[] = {
        {u"\u00c4rger", u"\u00e4RGER", true},
        {u"\u0178", u"\u00ff", true}, // y with diaeresis, upper case outside Latin-1
        {u"\u03a3\u039f\u03a6", u"\u03c3\u03bf\u03c6", true}, // Greek
        {u"\u0130", u"i", false},      // dotted capital I has no simple upper-case pair
        {u"\u0243", u"\u0180", false}, // a pair that newer Unicode versions added
        {u"\U00010400", u"\U00010428",
         false}, // Deseret: outside 16 bits, units compare as they are
    };
    for (const auto& f : foldings) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(f.created)));
        RegistryKey created = userKey(u"Software\\Folding\\" + std::u16string(f.created));
        RegistryKey opened;
        EXPECT_EQ(
            currentUser().open(u"Software\\Folding\\" + std::u16string(f.opened), kKeyRead, opened),
            f.same ? kErrorSuccess : kErrorFileNotFound);
    }
}

TEST_F(RegistryKey_, CraftedNamesStayNamesInsideTheHiveFile) {
    const Names keyNames = {u"..", u".", u"a/b", u"/etc/passwd", u"C:", u"quote\"\nline", u"~"};
    RegistryKey root = userKey(u"Software\\Crafted");
    for (const auto& name : keyNames) {
        RegistryKey key;
        ASSERT_EQ(root.create(name, KeyOptions::nonVolatile, kKeyAllAccess, key), kErrorSuccess);
        ASSERT_EQ(key.setString(u"../../escaped", name), kErrorSuccess);
    }
    RegistryKey deep;
    ASSERT_EQ(root.create(u"..\\..\\x", KeyOptions::nonVolatile, kKeyAllAccess, deep),
              kErrorSuccess);
    EXPECT_EQ(deep.path(), (Names{u"Software", u"Crafted", u"..", u"..", u"x"}));
    ASSERT_EQ(deep.setDword(u"a/b\\c", 1), kErrorSuccess);

    EXPECT_EQ(filesOnDisk(),
              (std::set<std::string>{"config/orvane/hkcu.json", "config/orvane/hkcu.json.lock",
                                     "runtime/hkcu-volatile.json.lock"}));
    Names names = subkeys(root);
    EXPECT_EQ(names.size(), keyNames.size());
    for (const auto& name : keyNames) {
        RegistryKey key;
        std::u16string text;
        ASSERT_EQ(root.open(name, kKeyRead, key), kErrorSuccess);
        EXPECT_EQ(key.getString(u"../../escaped", text), kErrorSuccess);
        EXPECT_EQ(text, name);
    }
    std::uint32_t value = 0;
    EXPECT_EQ(deep.getDword(u"a/b\\c", value), kErrorSuccess);
}

TEST_F(RegistryKey_, BadKeyPathsAreRefused) {
    RegistryKey root = currentUser();
    const std::u16string cases[] = {
        u"\\Leading",           u"Double\\\\Backslash",
        u"Trailing\\\\",        std::u16string(kMaxKeyNameLength + 1, u'k'),
        u"Lone\xD800Surrogate",
    };
    for (const auto& path : cases) {
        RegistryKey key;
        EXPECT_EQ(root.create(path, KeyOptions::nonVolatile, kKeyAllAccess, key),
                  kErrorInvalidParameter);
        EXPECT_EQ(root.open(path, kKeyRead, key), kErrorInvalidParameter);
    }
    RegistryKey key;
    EXPECT_EQ(root.create(std::u16string(kMaxKeyNameLength, u'k'), KeyOptions::nonVolatile,
                          kKeyRead, key),
              kErrorSuccess);
    std::u16string tooDeep = u"k";
    for (std::size_t i = 1; i <= kMaxKeyDepth; ++i) {
        tooDeep += u"\\k";
    }
    EXPECT_EQ(root.create(tooDeep, KeyOptions::nonVolatile, kKeyRead, key), kErrorInvalidParameter);
    EXPECT_EQ(root.open(u"Missing\\Key", kKeyRead, key), kErrorFileNotFound);
    EXPECT_EQ(RegistryKey().setDword(u"x", 1), kErrorInvalidHandle);
}

TEST_F(RegistryKey_, DeletingKeysAndTrees) {
    RegistryKey software = userKey(u"Software");
    RegistryKey leaf = userKey(u"Software\\Tree\\Branch\\Leaf");
    ASSERT_EQ(leaf.setDword(u"v", 1), kErrorSuccess);
    RegistryKey tree = userKey(u"Software\\Tree");
    ASSERT_EQ(tree.setDword(u"own", 1), kErrorSuccess);

    EXPECT_EQ(software.deleteKey(u"Tree"), kErrorAccessDenied) << "a key with subkeys stays";
    EXPECT_EQ(software.deleteKey(u"Nothing"), kErrorFileNotFound);
    EXPECT_EQ(software.deleteKey(u"tree\\branch\\LEAF"), kErrorSuccess);
    EXPECT_EQ(leaf.setDword(u"v", 2), kErrorKeyDeleted) << "the handle's key is gone";

    EXPECT_EQ(tree.deleteTree(u""), kErrorSuccess);
    EXPECT_TRUE(subkeys(tree).empty());
    EXPECT_TRUE(valueNames(tree).empty());
    userKey(u"Software\\Tree\\Again\\Deeper");
    EXPECT_EQ(software.deleteTree(u"Tree"), kErrorSuccess);
    EXPECT_EQ(software.deleteTree(u"Tree"), kErrorFileNotFound);
    EXPECT_TRUE(subkeys(software).empty());
    EXPECT_EQ(currentUser().deleteKey(u""), kErrorAccessDenied) << "the root itself";
}

TEST_F(RegistryKey_, HandlesAllowOnlyTheirAccess) {
    userKey(u"Software\\Access");
    struct Case {
        Access access;
        bool query, set, create, enumerate;
    };
    const Case cases[] = {
        {kKeyRead, true, false, false, true},        {kKeyWrite, false, true, true, false},
        {kKeyQueryValue, true, false, false, false}, {kKeyAllAccess, true, true, true, true},
        {0x2001F, true, true, true, true},
    };
    for (const auto& c : cases) {
        RegistryKey key;
        ASSERT_EQ(currentUser().open(u"Software\\Access", c.access, key), kErrorSuccess);
        auto expect = [](bool allowed) { return allowed ? kErrorSuccess : kErrorAccessDenied; };
        EXPECT_EQ(key.setDword(u"v", 1), expect(c.set)) << std::hex << c.access;
        std::uint32_t value;
        ErrorCode query = key.getDword(u"v", value);
        EXPECT_EQ(query == kErrorAccessDenied, !c.query) << std::hex << c.access;
        RegistryKey child;
        EXPECT_EQ(key.create(u"Child", KeyOptions::nonVolatile, kKeyRead, child), expect(c.create));
        std::u16string name;
        ErrorCode enumerated = key.enumKey(0, name);
        EXPECT_EQ(enumerated == kErrorAccessDenied, !c.enumerate) << std::hex << c.access;
    }
}

TEST_F(RegistryKey_, MachineHivesAreSeparateFilesInTheMachineFolder) {
    RegistryKey java;
    ASSERT_EQ(localMachine().create(u"SOFTWARE\\JavaSoft\\Java Runtime Environment\\17",
                                    KeyOptions::nonVolatile, kKeyAllAccess, java),
              kErrorSuccess);
    ASSERT_EQ(java.setString(u"JavaHome", u"/usr/lib/jvm/java-17"), kErrorSuccess);
    RegistryKey classes;
    ASSERT_EQ(RegistryKey::root(RootKey::classesRoot, locations)
                  .create(u"OrvShell.Interceptor", KeyOptions::nonVolatile, kKeyAllAccess, classes),
              kErrorSuccess);

    RegistryKey absent;
    EXPECT_EQ(currentUser().open(u"SOFTWARE\\JavaSoft", kKeyRead, absent), kErrorFileNotFound);
    EXPECT_EQ(filesOnDisk(),
              (std::set<std::string>{"machine/hklm.json", "machine/hklm.json.lock",
                                     "machine/hkcr.json", "machine/hkcr.json.lock"}));
}

TEST(HiveLocations, ComeFromTheEnvironment) {
    struct Case {
        const char* config;
        const char* home;
        const char* machine;
        std::filesystem::path user;
        std::filesystem::path machineFolder;
    };
    const Case cases[] = {
        {"/x/config", "/home/u", "/srv/reg", "/x/config/orvane", "/srv/reg"},
        {nullptr, "/home/u", nullptr, "/home/u/.config/orvane", "/etc/orvane/registry"},
        {"relative", "/home/u", "relative", "/home/u/.config/orvane", "/etc/orvane/registry"},
    };
    for (const auto& c : cases) {
        vestrel::testing::ScopedVariable config("XDG_CONFIG_HOME", c.config);
        vestrel::testing::ScopedVariable home("HOME", c.home);
        vestrel::testing::ScopedVariable machine("ORVANE_MACHINE_REGISTRY_DIR", c.machine);
        HiveLocations locations = HiveLocations::fromEnvironment();
        EXPECT_EQ(locations.userFolder, c.user);
        EXPECT_EQ(locations.machineFolder, c.machineFolder);
        EXPECT_TRUE(locations.runtimeFolder.empty());
    }
}

TEST_F(RegistryKey_, AHiveThatCannotBeWrittenReportsTheFailure) {
    orvane::platform::registry::testing::writeFile(temp / "plain", "a file, not a folder");
    locations.machineFolder = temp / "plain" / "machine";
    RegistryKey key;
    EXPECT_EQ(
        localMachine().create(u"SOFTWARE\\Vestrel", KeyOptions::nonVolatile, kKeyAllAccess, key),
        kErrorPathNotFound);
    EXPECT_EQ(localMachine().open(u"SOFTWARE", kKeyRead, key), kErrorFileNotFound)
        << "reads of a hive that was never written find nothing";
}
