// What a person does in Evolution makes the gathered message active.

#include "EvolutionAddInTest.h"

namespace orvane::addin::evolution {
namespace {

// One message selected is the gathered message; another then is that one;
// two selected are no single item, so the active item is let go and no
// other message is made active.
TEST_F(EvolutionAddInTest, TheSelectedMessageIsTheGatheredOne) {
    const auto window = startEvolution("orvane-gathered");
    ASSERT_NE(window, 0u) << "Evolution showed no Inbox";
    ASSERT_TRUE(selects(window, "Home", first));
    screenshot("evolution-message-selected");
    ASSERT_TRUE(key("End"));
    EXPECT_TRUE(madeActive("URL", second));

    const auto made = activeFields("URL").size();
    const int cleared = calls(kClearActive);
    ASSERT_TRUE(key("shift+Home"));
    EXPECT_TRUE(vestrel::testing::eventually([&] { return calls(kClearActive) > cleared; }))
        << "two selected messages did not let the active item go";
    // Evolution tells of the message it shows more than once as it loads
    // it: only that one may have been made active again meanwhile.
    const auto values = activeFields("URL");
    for (auto value = values.begin() + static_cast<std::ptrdiff_t>(made); value != values.end();
         ++value) {
        EXPECT_EQ(*value, second) << "a message was made active for two selected";
    }
}

// A message opened in its own window is that message again whenever its
// window comes to the front, and the main window, brought back, is the
// message selected there.
TEST_F(EvolutionAddInTest, EachWindowBroughtBackIsItsMessageAgain) {
    const auto main = startEvolution("orvane-gathered");
    ASSERT_NE(main, 0u) << "Evolution showed no Inbox";
    ASSERT_TRUE(selects(main, "Home", first));

    const auto before = activeFields("URL").size();
    ASSERT_TRUE(key("ctrl+o"));
    const std::uint32_t opened = evolutionWindow("Plan number 1");
    ASSERT_NE(opened, 0u) << "the message did not open in its own window";
    // The window shows the message only once Evolution has read it: until
    // then it is a view of no message, which it would show again when
    // brought back.
    EXPECT_TRUE(vestrel::testing::eventually([&] {
        const auto values = activeFields("URL");
        return values.size() > before && values.back() == first;
    })) << "the opened message was not made active";

    ASSERT_TRUE(display_.activate(main));
    ASSERT_TRUE(key("End"));
    EXPECT_TRUE(madeActive("URL", second));
    ASSERT_TRUE(display_.activate(opened));
    EXPECT_TRUE(madeActive("URL", first));
    ASSERT_TRUE(display_.activate(main));
    EXPECT_TRUE(madeActive("URL", second));
}

// A message of an account whose Maildir is none of the profile's stores
// is never made active; the composer then started makes the message being
// written active, named by the subject typed into it.
TEST_F(EvolutionAddInTest, AMessageOutsideTheStoresIsNothingAndTheComposerIsANewMessage) {
    const auto window = startEvolution("orvane-elsewhere");
    ASSERT_NE(window, 0u) << "Evolution showed no Inbox";
    ASSERT_TRUE(xdotool({"mousemove", "--window", std::to_string(window), std::to_string(kListLeft),
                         std::to_string(kBelowTheRows), "click", "1"}));
    ASSERT_TRUE(key("Home"));

    ASSERT_TRUE(key("ctrl+n"));
    const std::uint32_t composer = evolutionWindow("Compose Message");
    ASSERT_NE(composer, 0u) << "no composer";
    EXPECT_TRUE(typedAsName(
        composer, [&] { key("alt+u"); }, "Budget talk"));
    for (const auto& url : activeFields("URL")) {
        EXPECT_EQ(url, "-") << "a message was made active";
    }
}

// An attachment saved from the message shown is announced: named by its
// file name, with the gathered message's entry identifier and the name
// Evolution shows for it.
TEST_F(EvolutionAddInTest, AnAttachmentSavedFromTheMessageIsAnnounced) {
    const auto window = startEvolution("orvane-gathered");
    ASSERT_NE(window, 0u) << "Evolution showed no Inbox";
    ASSERT_TRUE(selects(window, "Home", first));
    // What the watcher would find in the user's registry for the name.
    namespace registry = platform::registry;
    platform::registry::HiveLocations locations;
    locations.userFolder = config() / "orvane";
    locations.machineFolder = layout_.folder().path() / "machine-registry";
    const auto announced = [&]() -> std::optional<std::vector<std::uint8_t>> {
        registry::RegistryKey key;
        registry::RegistryValue value;
        if (registry::RegistryKey::root(registry::RootKey::currentUser, locations)
                    .open(watcher::kAttachmentKeyPath, registry::kKeyRead, key) != 0 ||
            key.queryValue(u"notes.txt", value) != 0) {
            return std::nullopt;
        }
        return value.data;
    };
    EXPECT_FALSE(announced()) << "announced before anything was saved";

    // The attachment bar's button below the message, which asks where to
    // save it: Evolution shows the bar only once it has read the message, so
    // the button is clicked until the attachment is announced.
    const auto clickSave = [&] {
        xdotool({"mousemove", "--window", std::to_string(window), "457", "669", "click", "1"});
        vestrel::testing::Rest{500ms}();
    };
    EXPECT_TRUE(vestrel::testing::eventually([&] { return announced().has_value(); },
                                             kEvolutionStart, clickSave))
        << "saving the attachment announced nothing";
    screenshot("evolution-attachment-saved");
    EXPECT_EQ(announced(),
              announcementData(gatheredEntryId(store(), "1700000001.M1P1.host"), u"notes.txt"));
    key("Escape");
}

// A message opened from a legend, of the store that an account of
// Evolution's shows, is shown by Evolution (asked for it by Orvane as a
// program of the same desktop session would ask): it is the message
// selected in Evolution's search of all accounts, and so the gathered one
// made active again.
TEST_F(EvolutionAddInTest, AMessageOpenedFromALegendShowsInEvolution) {
    const auto window = startEvolution("orvane-gathered");
    ASSERT_NE(window, 0u) << "Evolution showed no Inbox";
    ASSERT_TRUE(selects(window, "End", second));
    ASSERT_TRUE(fs::exists(busFile()));

    using vestrel::testing::ScopedVariable;
    const std::string bus = readFile(busFile());
    const auto folder = layout_.folder().path();
    const ScopedVariable session[] = {
        {"DISPLAY", display_.name().c_str()},
        {"DBUS_SESSION_BUS_ADDRESS", bus.c_str()},
        {"HOME", home().c_str()},
        {"XDG_CONFIG_HOME", config().c_str()},
        {"XDG_DATA_HOME", (folder / "data").c_str()},
        {"XDG_CACHE_HOME", (folder / "cache").c_str()},
        {"GSETTINGS_BACKEND", "keyfile"},
    };
    const auto before = activeFields("URL").size();
    ASSERT_TRUE(platform::shell::showInEvolution(store() / "cur" / "1700000001.M1P1.host:2,S",
                                                 "1700000001.M1P1.host@example.com"))
        << "Evolution was not asked for the message";
    EXPECT_TRUE(vestrel::testing::eventually(
        [&] {
            const auto values = activeFields("URL");
            return values.size() > before && values.back() == first;
        },
        kEvolutionStart))
        << "Evolution did not show the message: made active "
        << ::testing::PrintToString(activeFields("URL"));
    EXPECT_NE(evolutionWindow("All Account Search"), 0u) << "Evolution did not search for it";
    // The picture once the preview shows the message's headers (text where
    // "From:" stands) rather than that it is being read.
    (void)vestrel::testing::eventually([&] { return meanBrightness(250, 636, 40, 12) < 0.97; });
    screenshot("evolution-message-opened");
}

} // namespace
} // namespace orvane::addin::evolution
