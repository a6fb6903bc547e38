#include "orvane/mailweir/MAPISessionManager.h"

#include "orvane/mailweir/MailweirError.h"

#include <gtest/gtest.h>
#include <orvane/platform/mapi/IMAPISession.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <orvane/platform/mapi/memory/MemoryProvider.h>
#include <vestrel/ReleasePool.h>
#include <vestrel/TextEncoding.h>

namespace orvane {
namespace {

using namespace platform::mapi;
using platform::mapi::memory::MemoryProvider;

class MAPISessionManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        provider_ = std::make_shared<MemoryProvider>();
        installProvider(provider_);
    }
    void TearDown() override {
        MAPISessionManager::uninitialize();
        installProvider(nullptr);
    }

    // The crawl's state is process-wide: nothing started is left over.
    static bool mapiStopped() {
        MapiRef<IMAPISession> session;
        return MAPILogonEx(0, "", nullptr, MAPI_USE_DEFAULT, session.out()) ==
               MAPI_E_NOT_INITIALIZED;
    }

    std::u16string activeProfile() {
        std::u16string name;
        EXPECT_EQ(MAPISessionManager::getActiveProfile(name), nullptr);
        return name;
    }

    vestrel::ReleasePool pool_;
    std::shared_ptr<MemoryProvider> provider_;
};

TEST_F(MAPISessionManagerTest, LogsOnToTheNamedOrTheDefaultProfileOnce) {
    provider_->addProfile("Home");
    provider_->addProfile("Work", true);
    provider_->addProfile("Büro");
    struct Case {
        std::u16string crawlProfile;
        std::u16string active;
    };
    for (const Case& c : {Case{u"", u"Work"}, Case{u"Home", u"Home"}, Case{u"Büro", u"Büro"}}) {
        ASSERT_EQ(MAPISessionManager::initialize(c.crawlProfile), nullptr);
        EXPECT_TRUE(MAPISessionManager::isMAPIInitialized());
        EXPECT_EQ(MAPISessionManager::getProfileName(), c.crawlProfile);
        ASSERT_EQ(MAPISessionManager::logon(), nullptr);
        ASSERT_EQ(MAPISessionManager::logon(), nullptr); // shares the session it has
        EXPECT_EQ(activeProfile(), c.active);
        MAPISessionManager::uninitialize();
        EXPECT_FALSE(MAPISessionManager::isMAPIInitialized());
        EXPECT_TRUE(mapiStopped());
    }
    EXPECT_EQ(provider_->faults()->callCount("MAPILogonEx"), 3);
}

TEST_F(MAPISessionManagerTest, FailuresToStartOrLogOnKeepWhatWasThere) {
    provider_->addProfile("Work", true);
    ASSERT_EQ(MAPISessionManager::initialize(u"Work"), nullptr);
    provider_->faults()->fail("MAPIInitialize", MAPI_E_NOT_ENOUGH_MEMORY);
    vestrel::BaseError* error = MAPISessionManager::initialize(u"Other");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errBadMAPIInit");
    EXPECT_EQ(error->getParameters().findConst(u"MapiObjectName").getString(), u"Other");
    EXPECT_EQ(MAPISessionManager::getProfileName(), u"Work");
    provider_->faults()->clear();

    provider_->faults()->fail("MAPILogonEx", MAPI_E_LOGON_FAILED);
    error = MAPISessionManager::logon();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errBadMAPILogOn");
    EXPECT_EQ(static_cast<MAPIError*>(error)->hresult, MAPI_E_LOGON_FAILED);
    IMAPISession* session = reinterpret_cast<IMAPISession*>(1);
    EXPECT_EQ(MAPISessionManager::getSession(session), nullptr);
    EXPECT_EQ(session, nullptr);
    std::u16string name = u"kept";
    error = MAPISessionManager::getActiveProfile(name);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errBadMAPINoProfile");
    EXPECT_EQ(error->getParameters().findConst(u"MapiObjectName").getString(), u"GetProfileName");
    EXPECT_EQ(error->getParameters().findConst(u"MapiErrorCode").getString(), u"0");
}

TEST_F(MAPISessionManagerTest, ListsProfilesInTableOrderAndFindsTheDefault) {
    std::u16string names = u"old";
    ASSERT_EQ(MAPISessionManager::getProfiles(names), nullptr);
    EXPECT_EQ(names, u"");
    std::u16string name = u"old";
    ASSERT_EQ(MAPISessionManager::getDefaultProfile(name), nullptr);
    EXPECT_EQ(name, u"");
    provider_->addProfile("Home");
    provider_->addProfile("Büro");
    ASSERT_EQ(MAPISessionManager::getDefaultProfile(name), nullptr);
    EXPECT_EQ(name, u"");
    // Without a default the table is read again every time.
    EXPECT_EQ(provider_->faults()->callCount("IProfAdmin::GetProfileTable"), 3);
    ASSERT_EQ(MAPISessionManager::getProfiles(names), nullptr);
    EXPECT_EQ(names, u"Home;Büro");
    EXPECT_TRUE(mapiStopped());
}

TEST_F(MAPISessionManagerTest, ProfileReadFailuresNameTheirStepAndStopMapi) {
    provider_->addProfile("Home");
    struct Case {
        std::string call;
        std::optional<ULONG> columns;
        std::u16string id;
        std::u16string object;
    };
    const Case cases[] = {
        {"MAPIInitialize", std::nullopt, u"errBadMAPIInit", u"MAPI"},
        {"MAPIAdminProfiles", std::nullopt, u"errBadAdminProfile", u"MAPIAdminProfiles"},
        {"IProfAdmin::GetProfileTable", std::nullopt, u"errBadMAPINoProfile", u"MAPIAdminProfiles"},
        {"IMAPITable::GetRowCount", std::nullopt, u"errBadMAPIProfileRowCount",
         u"MAPIAdminProfiles"},
        {"IMAPITable::SetColumns", std::nullopt, u"errBadMAPIQueryRows", u"MAPIAdminProfiles"},
        {"IMAPITable::QueryRows", std::nullopt, u"errBadMAPIQueryRows", u"MAPIAdminProfiles"},
    };
    for (const Case& c : cases) {
        provider_->faults()->clear();
        provider_->faults()->fail(c.call, MAPI_E_NETWORK_ERROR);
        std::u16string names;
        vestrel::BaseError* error = MAPISessionManager::getProfiles(names);
        ASSERT_NE(error, nullptr) << c.call;
        EXPECT_EQ(error->getId(), c.id);
        EXPECT_EQ(error->getParameters().findConst(u"MapiObjectName").getString(), c.object);
        EXPECT_EQ(error->getParameters().findConst(u"MapiErrorCode").getString(), u"-2147221227");
        EXPECT_TRUE(mapiStopped()) << c.call;
    }
}

TEST_F(MAPISessionManagerTest, ExchangeIsOnlineUnlessItsTransportSaysOffline) {
    EXPECT_TRUE(MAPISessionManager::isExchangeOnline()); // no session
    struct Case {
        const char* name;
        ULONG resource;
        ULONG status;
        bool withObjectType;
        bool online;
    };
    const Case cases[] = {
        {"Personal Folders", MAPI_STORE_PROVIDER, STATUS_OFFLINE, true, true},
        {"Microsoft Exchange Server", MAPI_TRANSPORT_PROVIDER, STATUS_AVAILABLE, true, true},
        {"Microsoft Exchange Server", MAPI_TRANSPORT_PROVIDER, STATUS_OFFLINE | 1, true, false},
        {"microsoft exchange server", MAPI_TRANSPORT_PROVIDER, STATUS_OFFLINE, true, true},
        {"Microsoft Exchange Server", MAPI_TRANSPORT_PROVIDER, STATUS_OFFLINE, false, true},
    };
    for (const Case& c : cases) {
        auto& profile = provider_->addProfile(c.name + std::to_string(c.status) +
                                              (c.withObjectType ? "" : "-"));
        auto& row = profile.addStatusRow(c.name, c.resource, c.status);
        if (!c.withObjectType) {
            row.remove(PR_OBJECT_TYPE);
        }
        ASSERT_EQ(MAPISessionManager::initialize(
                      vestrel::fromNarrow(profile.name(), vestrel::kEncodingUtf8)),
                  nullptr);
        ASSERT_EQ(MAPISessionManager::logon(), nullptr);
        EXPECT_EQ(MAPISessionManager::isExchangeOnline(), c.online) << c.name << c.status;
        MAPISessionManager::uninitialize();
    }
}

} // namespace
} // namespace orvane
