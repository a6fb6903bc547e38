#include "vestrel/ErrorLoaderRegistry.h"
#include "vestrel/FileErrorLoader.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/testing/TempFolder.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace vestrel {
namespace {

// One thread keeps asking for texts while another registers loaders and
// destroys the registry, as the main program does when it reconnects.
TEST(ErrorLoaderRegistryThreads, LookupsSurviveRegistrationAndDestruction) {
    testing::TempFolder folder;
    const auto path =
        folder
            .write("p.usenglish.txt", "Package p\nId kept\nCritical t\nNoParamKey kept text\n"
                                      "Id read\nNoParamKey read text\n")
            .u16string();
    std::atomic<bool> done{false};
    std::atomic<int> lookups{0};
    // How often each id was answered from the file rather than by default.
    std::atomic<int> foundKept{0};
    std::atomic<int> foundRead{0};
    std::thread reader([&] {
        ReleasePool pool;
        const struct {
            const char16_t* id;
            const char16_t* text;
            std::atomic<int>& found;
        } ids[] = {{u"kept", u"kept text", foundKept}, {u"read", u"read text", foundRead}};
        while (!done.load()) {
            for (const auto& id : ids) {
                auto* error = new LocalizedError(u"p", id.id);
                error->setDefaultText(u"default");
                const auto text = error->getMessageWithSolution();
                // A registry without the loader yet answers by default;
                // with it, only the entry's own text will do.
                if (text != u"default") {
                    EXPECT_EQ(text, id.text);
                    id.found.fetch_add(1);
                }
            }
            pool.drain();
            lookups.fetch_add(1);
        }
    });
    {
        ReleasePool pool;
        auto enough = [&] {
            return lookups.load() >= 50 && foundKept.load() > 0 && foundRead.load() > 0;
        };
        for (int round = 0; round < 200 || (!enough() && round < 1000000); ++round) {
            auto loader = std::make_unique<FileErrorLoader>();
            EXPECT_EQ(loader->load(path), nullptr);
            EXPECT_EQ(ErrorLoaderRegistry::instance()->registerLoader(std::move(loader)), nullptr);
            if (round % 3 == 0) {
                ErrorLoaderRegistry::destroyInstance();
            }
            pool.drain();
        }
    }
    done.store(true);
    reader.join();
    EXPECT_GT(foundKept.load(), 0);
    EXPECT_GT(foundRead.load(), 0);
    ErrorLoaderRegistry::destroyInstance();
}

} // namespace
} // namespace vestrel
