#pragma once

// The process-wide mail-store state of the crawler: start and stop, the
// one session, the crawl's profile name, the machine's profiles and whether
// an Exchange transport is offline. Errors are MAPIErrors of the crawler's
// catalogue, returned (null for success). Profile names travel to the mail
// store as UTF-8.

#include <orvane/platform/mapi/IMAPISession.h>
#include <string>
#include <vestrel/BaseError.h>

namespace orvane {

struct MAPISessionManager {
    static vestrel::BaseError* initialize(const std::u16string& profileName);
    static void uninitialize();
    static vestrel::BaseError* logon();
    static void logoff();
    // The current session or null, without a reference; never fails.
    static vestrel::BaseError* getSession(platform::mapi::IMAPISession*& session);
    static bool isMAPIInitialized();
    static std::u16string getProfileName();
    // Every profile name, joined by ";".
    static vestrel::BaseError* getProfiles(std::u16string& names);
    static vestrel::BaseError* getDefaultProfile(std::u16string& name);
    static vestrel::BaseError* getActiveProfile(std::u16string& name);
    static bool isExchangeOnline();
};

} // namespace orvane
