// An attachment opened from the message's attachment bar, through its menu
// or from a message Evolution found by searching, is the message's
// attachment in the window of the program that shows it.

#include "EvolutionAddInTest.h"

namespace orvane::addin::evolution {
namespace {

// The attachment's icon in the bar below the message, and the bar's arrow
// that opens it, in Evolution's main window at the size the test gives it.
constexpr int kIconLeft = 265;
constexpr int kIconTop = 628;
constexpr int kBarArrowLeft = 219;
constexpr int kBarArrowTop = 669;

class EvolutionAttachmentsTest : public EvolutionAddInTest {
protected:
    // The attachment of the first message, named as the watcher names the
    // document that shows it.
    std::string attachmentUrl() const {
        return vestrel::toNarrow(
            vestrel::makeAttachmentUrl(gatheredEntryId(store(), "1700000001.M1P1.host"),
                                       vestrel::fromNarrow(kAttachment, vestrel::kEncodingUtf8)),
            vestrel::kEncodingUtf8);
    }

    // Evolution, Mousepad the one program for text whatever else is
    // installed (the attachment's menu lists only it), with the message
    // selected by the key (Home the first, End the second).
    ::testing::AssertionResult startsOn(const std::string& combination,
                                        const std::string& message) {
        std::ofstream(config() / "mimeapps.list")
            << "[Default Applications]\ntext/plain=org.xfce.mousepad.desktop\n"
               "[Added Associations]\ntext/plain=org.xfce.mousepad.desktop;\n"
               "[Removed Associations]\ntext/plain=abiword.desktop;featherpad.desktop;"
               "geany.desktop;org.gnome.TextEditor.desktop;org.gnome.gedit.desktop;"
               "pluma.desktop;vim.desktop;\n";
        window_ = startEvolution("orvane-gathered");
        if (window_ == 0) {
            return ::testing::AssertionFailure() << "Evolution showed no Inbox";
        }
        return selects(window_, combination, message);
    }

    void doubleClickTheIcon() {
        xdotool({"mousemove", "--window", std::to_string(window_), std::to_string(kIconLeft),
                 std::to_string(kIconTop), "click", "--repeat", "2", "1"});
        vestrel::testing::Rest{5s}();
    }

    // Opens the bar (its arrow clicked) until it shows the attachment's
    // icon, which it can only once Evolution has read the message.
    ::testing::AssertionResult showsTheAttachment() {
        const auto iconShown = [&] { return meanBrightness(258, 612, 14, 30) < 0.8; };
        if (vestrel::testing::eventually(iconShown, kEvolutionStart, [&] {
                xdotool({"mousemove", "--window", std::to_string(window_),
                         std::to_string(kBarArrowLeft), std::to_string(kBarArrowTop), "click",
                         "1"});
                vestrel::testing::Rest{1s}();
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the attachment bar showed no attachment";
    }

    // Does what opens the attachment until Mousepad shows it, brings
    // Mousepad's window to the front and tells whether that made the
    // message's attachment active; Mousepad is ended after.
    ::testing::AssertionResult opensAsTheAttachment(const std::function<void()>& open) {
        const std::uint32_t editor = openedInEditor(open);
        if (editor == 0) {
            return ::testing::AssertionFailure() << "the attachment did not open in Mousepad";
        }
        display_.activate(editor);
        auto made = madeActive("URL", attachmentUrl());
        if (made) {
            const auto names = activeFields("Name");
            if (names.empty() || names.back() != kAttachment) {
                made = ::testing::AssertionFailure()
                       << "made active as " << ::testing::PrintToString(names);
            }
        }
        return made;
    }

    void quitEditor() {
        const std::uint32_t editor = editorShowing();
        if (editor != 0) {
            display_.activate(editor);
            key("ctrl+q");
            (void)vestrel::testing::eventually([&] { return editorShowing() == 0; });
        }
    }

    // The attachment's menu (a right click on its icon), its item chosen
    // with the keyboard from the last one up: the last is "Open With Other
    // Application...", the one above it the first program for the type.
    // Keys go only to the menu shown (its white margin over the blue of the
    // icon): pressed in the message list, Return would open the message.
    void chooseFromMenu(int upFromBelow) {
        xdotool({"mousemove", "--window", std::to_string(window_), std::to_string(kIconLeft),
                 std::to_string(kIconTop), "click", "3"});
        if (!vestrel::testing::eventually([&] { return meanBrightness(288, 636, 8, 20) > 0.9; },
                                          10s)) {
            return;
        }
        for (int up = 0; up < upFromBelow; ++up) {
            key("Up");
        }
        key("Return");
    }

    std::uint32_t window_ = 0;
};

// An attachment opened from the message shown (a double click on it in the
// message's attachment bar) goes to the desktop's program for its type,
// Mousepad here; Mousepad's window showing it, in front, is that attachment
// of the gathered message made active.
TEST_F(EvolutionAttachmentsTest,
       AnAttachmentOpenedFromTheMessageIsItsAttachmentInTheProgramsWindow) {
    ASSERT_TRUE(startsOn("Home", first));
    ASSERT_TRUE(showsTheAttachment());
    ASSERT_TRUE(opensAsTheAttachment([&] { doubleClickTheIcon(); }));
    const std::uint32_t editor = editorShowing();
    xdotool({"windowmove", "--sync", std::to_string(editor), "520", "380"});
    xdotool({"windowsize", "--sync", std::to_string(editor), "500", "360"});
    screenshot("evolution-attachment-opened");
}

// "Open With Other Application..." in the attachment's menu, and Mousepad
// chosen in the dialog it shows, opens the attachment in Mousepad, whose
// window in front is the message's attachment; the same for the menu's
// "Open With "Mousepad"".
TEST_F(EvolutionAttachmentsTest, AnAttachmentOpenedFromItsMenuIsItsAttachmentInTheProgramsWindow) {
    ASSERT_TRUE(startsOn("Home", first));
    ASSERT_TRUE(showsTheAttachment());

    // The dialog's search finds Mousepad as it is typed, and its Select
    // button (alt+s) opens the attachment with the program found.
    bool typed = false;
    EXPECT_TRUE(opensAsTheAttachment([&] {
        const auto chooser = windows_.find("Evolution", [](const std::string& title) {
            return title.find("Select Application") != std::string::npos;
        });
        if (chooser == 0) {
            chooseFromMenu(1);
            vestrel::testing::Rest{2s}();
            return;
        }
        display_.activate(chooser);
        if (!typed) {
            xdotool({"type", "--delay", "50", "Mousepad"});
            screenshot("evolution-attachment-open-with");
            typed = true;
        }
        key("alt+s");
        vestrel::testing::Rest{3s}();
    })) << "Open With Other Application";
    quitEditor();

    EXPECT_TRUE(opensAsTheAttachment([&] {
        chooseFromMenu(2);
        vestrel::testing::Rest{3s}();
    })) << "Open With Mousepad";
}

// A message found by its Message-ID (Evolution's search of all accounts,
// as a legend asks for it) shows its attachment; opened from there, it is
// the attachment of the message in its own folder.
TEST_F(EvolutionAttachmentsTest, AnAttachmentOfAMessageFoundBySearchIsItsOwnFoldersMessagesOne) {
    ASSERT_TRUE(startsOn("End", second));
    ASSERT_TRUE(askEvolution("mid:1700000001.M1P1.host@example.com"));
    ASSERT_NE(evolutionWindow("All Account Search"), 0u) << "Evolution did not search for it";
    ASSERT_TRUE(madeActive("URL", first));
    ASSERT_TRUE(showsTheAttachment());
    EXPECT_TRUE(opensAsTheAttachment([&] { doubleClickTheIcon(); }));
}

} // namespace
} // namespace orvane::addin::evolution
