// Identifiers in their registry form, factories and the unload count, and
// registration scripts that are written and taken back without touching what
// other software keeps in the same keys.

#include "orvane/platform/com/ClassFactoryOf.h"
#include "orvane/platform/com/Dispatch.h"
#include "orvane/platform/com/HResult.h"
#include "orvane/platform/com/ModuleCount.h"
#include "orvane/platform/com/ObjectCount.h"
#include "orvane/platform/com/RegistryScript.h"
#include "orvane/platform/com/Unknown.h"
#include "orvane/platform/com/testing/HostEnvironment.h"

#include <gtest/gtest.h>

namespace orvane::platform::com {
namespace {

using registry::RootKey;

TEST(GuidTest, ReadsAndWritesTheRegistryForm) {
    constexpr Guid guid = Guid::parse("{36ab74d1-E547-4B24-9E06-D55A306F384F}");
    EXPECT_EQ(guid.data1, 0x36AB74D1u);
    EXPECT_EQ(guid.data2, 0xE547);
    EXPECT_EQ(guid.data3, 0x4B24);
    EXPECT_EQ(guid.data4[0], 0x9E);
    EXPECT_EQ(guid.data4[7], 0x4F);
    EXPECT_EQ(guid.text(), u"{36AB74D1-E547-4B24-9E06-D55A306F384F}");
    for (const char* bad :
         {"", "36AB74D1-E547-4B24-9E06-D55A306F384F", "{36AB74D1-E547-4B24-9E06-D55A306F384G}",
          "{36AB74D1+E547-4B24-9E06-D55A306F384F}"}) {
        EXPECT_THROW((void)Guid::parse(bad), std::invalid_argument) << bad;
    }
}

class Counted final : public Unknown {
public:
    explicit Counted(ModuleCount& module) : count_(module) {}
    HResult queryInterface(const Guid& iid, void** object) override {
        if (iid != kIidUnknown) {
            *object = nullptr;
            return kNoInterface;
        }
        addRef();
        *object = static_cast<Unknown*>(this);
        return kOk;
    }
    std::uint32_t addRef() override { return count_.add(); }
    std::uint32_t release() override { return count_.release(this); }

private:
    ObjectCount count_;
};

TEST(ClassFactoryTest, TheModuleCanUnloadOnlyWithoutObjectsOrLocks) {
    ModuleCount module;
    ClassFactoryOf<Counted> factory(module);
    EXPECT_TRUE(module.canUnload());

    void* object = nullptr;
    EXPECT_EQ(factory.createInstance(nullptr, kIidDispatch, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(module.canUnload()) << "a refused instance is gone again";
    EXPECT_EQ(factory.createInstance(&factory, kIidUnknown, &object), kNoAggregation);

    ASSERT_EQ(factory.createInstance(nullptr, kIidUnknown, &object), kOk);
    EXPECT_FALSE(module.canUnload());
    static_cast<Unknown*>(object)->release();
    EXPECT_TRUE(module.canUnload());

    EXPECT_EQ(factory.lockServer(true), kOk);
    EXPECT_FALSE(module.canUnload());
    EXPECT_EQ(factory.lockServer(false), kOk);
    EXPECT_TRUE(module.canUnload());
}

class RegistryScriptTest : public ::testing::Test {
protected:
    std::u16string text(RootKey root, std::u16string_view key, std::u16string_view name) const {
        registry::RegistryKey opened;
        std::u16string value;
        if (host.root(root).open(key, registry::kKeyRead, opened) != 0 ||
            opened.getString(name, value) != 0) {
            return u"<none>";
        }
        return value;
    }
    bool exists(RootKey root, std::u16string_view key) const {
        registry::RegistryKey opened;
        return host.root(root).open(key, registry::kKeyRead, opened) == 0;
    }

    testing::HostEnvironment host;
};

TEST_F(RegistryScriptTest, TakingItBackKeepsWhatOthersWroteIntoTheSameKeys) {
    registry::RegistryKey shared;
    ASSERT_EQ(host.root(RootKey::localMachine)
                  .create(u"Software\\Hooks", registry::KeyOptions::nonVolatile,
                          registry::kKeyAllAccess, shared),
              0u);
    ASSERT_EQ(shared.setString(u"other", u"kept"), 0u);

    RegistryScript script;
    script.key(RootKey::localMachine, u"Software", KeyRule::keep)
        .text(RootKey::localMachine, u"Software\\Hooks", u"mine", u"Mine")
        .text(RootKey::classesRoot, u"My.Class", u"", u"My Class")
        .dword(RootKey::classesRoot, u"My.Class\\Load", u"Behavior", 3);
    ASSERT_EQ(script.install(host.locations), 0u);
    EXPECT_EQ(text(RootKey::localMachine, u"Software\\Hooks", u"mine"), u"Mine");
    EXPECT_EQ(text(RootKey::classesRoot, u"My.Class", u""), u"My Class");

    ASSERT_EQ(script.remove(host.locations), 0u);
    EXPECT_EQ(text(RootKey::localMachine, u"Software\\Hooks", u"other"), u"kept");
    EXPECT_EQ(text(RootKey::localMachine, u"Software\\Hooks", u"mine"), u"<none>");
    EXPECT_FALSE(exists(RootKey::classesRoot, u"My.Class"));
    EXPECT_TRUE(exists(RootKey::localMachine, u"Software"));

    EXPECT_EQ(script.remove(host.locations), 0u) << "taking back twice";
}

TEST_F(RegistryScriptTest, AClassKeyIsReplacedAsAWholeAndTheClassesKeyStays) {
    const Guid clsid = Guid::parse("{0517EA6A-AF7A-4D5E-9B75-E65EE49A4D98}");
    const std::u16string classKey = u"CLSID\\" + clsid.text();
    registry::RegistryKey stale;
    ASSERT_EQ(host.root(RootKey::classesRoot)
                  .create(classKey + u"\\Stale", registry::KeyOptions::nonVolatile,
                          registry::kKeyAllAccess, stale),
              0u);
    RegistryScript script;
    addClass(script, {clsid, u"Some Class", u"Some.Class.1", u"Some.Class", "/lib/libSome.so",
                      std::nullopt, true});
    ASSERT_EQ(script.install(host.locations), 0u);
    EXPECT_FALSE(exists(RootKey::classesRoot, classKey + u"\\Stale"));
    EXPECT_TRUE(exists(RootKey::classesRoot, classKey + u"\\Programmable"));
    EXPECT_EQ(text(RootKey::classesRoot, classKey + u"\\InprocServer32", u""), u"/lib/libSome.so");
    EXPECT_EQ(text(RootKey::classesRoot, u"Some.Class\\CurVer", u""), u"Some.Class.1");

    ASSERT_EQ(script.remove(host.locations), 0u);
    EXPECT_FALSE(exists(RootKey::classesRoot, classKey));
    EXPECT_FALSE(exists(RootKey::classesRoot, u"Some.Class"));
    EXPECT_TRUE(exists(RootKey::classesRoot, u"CLSID"));
}

} // namespace
} // namespace orvane::platform::com
