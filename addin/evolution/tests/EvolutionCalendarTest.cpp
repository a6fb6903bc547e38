// What a person does in Evolution's event editor makes the appointment or
// meeting active.

#include "EvolutionAddInTest.h"
#include "UpperHex.h"

#include <ctime>

namespace orvane::addin::evolution {
namespace {

// The events of the local "Personal" calendar: an appointment, and a
// meeting that Bob (the account's identity) organises with Ann.
inline constexpr const char* kAppointmentUid = "orvane-review-1@example.com";
inline constexpr const char* kMeetingUid = "orvane-planning-2@example.com";
// An appointment with a file attached.
inline constexpr const char* kAttachedUid = "orvane-budget-3@example.com";

// The event's entry identifier as the module names it: its UID's bytes in
// hexadecimal digits.
std::u16string eventEntryId(const std::string& uid) {
    return upperHexOf(uid);
}

std::string eventUrl(const std::string& uid) {
    return vestrel::toNarrow(vestrel::makeMessageUrl(eventEntryId(uid)), vestrel::kEncodingUtf8);
}

// The UID of the calendar's event with the summary; empty when there is
// none.
std::string uidOf(const std::string& calendar, const std::string& summary) {
    std::size_t begin = 0;
    while ((begin = calendar.find("BEGIN:VEVENT", begin)) != std::string::npos) {
        const auto end = calendar.find("END:VEVENT", begin);
        const std::string event = calendar.substr(begin, end - begin);
        begin = end;
        const auto uid = event.find("\nUID:");
        if (event.find("\nSUMMARY:" + summary + "\r") == std::string::npos ||
            uid == std::string::npos) {
            continue;
        }
        const auto start = uid + 5;
        return event.substr(start, event.find_first_of("\r\n", start) - start);
    }
    return {};
}

class EvolutionCalendarTest : public EvolutionAddInTest {
protected:
    void SetUp() override {
        EvolutionAddInTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Where the data server's local backend keeps the "Personal"
        // calendar (the built-in source "system-calendar"), written before
        // the session starts it.
        fs::create_directories(calendarFile().parent_path());
        // The appointment is on the day the calendar shows as it starts.
        const std::time_t now = std::time(nullptr);
        std::tm day{};
        ::gmtime_r(&now, &day);
        char today[16] = {};
        std::strftime(today, sizeof(today), "%Y%m%d", &day);
        std::ofstream(calendarFile())
            << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orvane tests//EN\r\n"
               "BEGIN:VEVENT\r\nUID:"
            << kAppointmentUid << "\r\nDTSTAMP:20231101T090000Z\r\nDTSTART:" << today
            << "T100000Z\r\nDTEND:" << today
            << "T110000Z\r\nSUMMARY:Quarterly review\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:"
            << kMeetingUid
            << "\r\nDTSTAMP:20231101T090000Z\r\nDTSTART:20231107T100000Z\r\n"
               "DTEND:20231107T110000Z\r\nSUMMARY:Planning meeting\r\n"
               "ORGANIZER;CN=Bob:mailto:bob@example.com\r\n"
               "ATTENDEE;CN=Ann;ROLE=REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION;RSVP=TRUE:"
               "mailto:ann@example.com\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:"
            << kAttachedUid
            << "\r\nDTSTAMP:20231101T090000Z\r\nDTSTART:20231108T100000Z\r\n"
               "DTEND:20231108T110000Z\r\nSUMMARY:Budget\r\nATTACH:file://"
            << attachedFile().string() << "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        std::ofstream(attachedFile()) << "The numbers.\n";
    }

    fs::path attachedFile() const { return home() / kAttachment; }

    fs::path calendarFile() const {
        return layout_.folder().path() / "data" / "evolution" / "calendar" / "system" /
               "calendar.ics";
    }

    // Asks the Evolution running for the event, as a program of its desktop
    // session would: its editor opens.
    bool openEvent(const std::string& uid) {
        return askEvolution("calendar:///?source-uid=system-calendar&comp-uid=" + uid);
    }

    // The editor where its pictures and clicks expect it.
    void place(std::uint32_t editor) {
        xdotool({"windowmove", "--sync", std::to_string(editor), "330", "150"});
        xdotool({"windowsize", "--sync", std::to_string(editor), "660", "520"});
    }

    // Types the summary into the placed editor, all of it anew. Now and
    // then, on a busy machine, Evolution takes the calendar for read only
    // as it starts ("Event cannot be edited, because the selected calendar
    // is read only" in every editor of it, for the rest of the session):
    // the summary then never tells, and Evolution is started again and the
    // editor opened anew with open, once.
    ::testing::AssertionResult summaryTyped(std::uint32_t& editor,
                                            const std::function<std::uint32_t()>& open,
                                            const std::string& summary) {
        const auto typed = [&](std::chrono::steady_clock::duration patience) {
            return typedAsName(
                editor,
                [&] {
                    xdotool({"mousemove", "--window", std::to_string(editor), "400", "216", "click",
                             "1"});
                },
                summary, patience);
        };
        if (typed(30s)) {
            return ::testing::AssertionSuccess();
        }
        stopEvolution();
        if (startEvolution("orvane-gathered", "calendar", "Calendar") == 0) {
            return ::testing::AssertionFailure() << "Evolution showed no calendar again";
        }
        editor = open();
        if (editor == 0) {
            return ::testing::AssertionFailure() << "no editor after Evolution started again";
        }
        place(editor);
        return typed(kEvolutionStart);
    }

    // Waits until the server was asked to make an item active more often
    // than before, the last time the one at the address.
    ::testing::AssertionResult madeActiveAgain(std::size_t before, const std::string& url) {
        if (vestrel::testing::eventually([&] {
                const auto values = activeFields("URL");
                return values.size() > before && values.back() == url;
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "made active: " << ::testing::PrintToString(activeFields("URL"));
    }
};

// An appointment opened in its editor is that appointment, named by its
// summary; again whenever its window comes back to the front, and again
// with the summary typed anew. A meeting opened then is the meeting.
TEST_F(EvolutionCalendarTest, AnEventOpenedInItsEditorIsActiveAgainWhenBackAndWhenRenamed) {
    const auto main = startEvolution("orvane-gathered", "calendar", "Calendar");
    ASSERT_NE(main, 0u) << "Evolution showed no calendar";
    const auto open = [&]() -> std::uint32_t {
        return openEvent(kAppointmentUid) ? evolutionWindow("Quarterly review") : 0;
    };
    std::uint32_t editor = open();
    ASSERT_NE(editor, 0u) << "the appointment did not open in its editor";
    const auto appointment = eventUrl(kAppointmentUid);
    EXPECT_TRUE(madeActive("URL", appointment));
    EXPECT_TRUE(madeActive("Name", "Quarterly review"));
    // The picture beside the day it is on, once the editor has drawn
    // itself where it was moved to.
    place(editor);
    (void)vestrel::testing::eventually([&] { return meanBrightness(360, 260, 600, 360) > 0.7; });
    screenshot("evolution-appointment-opened");

    ASSERT_TRUE(display_.activate(main));
    const auto before = activeFields("URL").size();
    ASSERT_TRUE(display_.activate(editor));
    EXPECT_TRUE(madeActiveAgain(before, appointment)) << "the editor brought back";

    EXPECT_TRUE(summaryTyped(editor, open, "Quarterly review moved"));
    EXPECT_TRUE(madeActive("URL", appointment));

    ASSERT_TRUE(openEvent(kMeetingUid));
    ASSERT_NE(evolutionWindow("Planning meeting"), 0u) << "the meeting did not open";
    EXPECT_TRUE(madeActive("URL", eventUrl(kMeetingUid)));
    EXPECT_TRUE(madeActive("Name", "Planning meeting"));
}

// A new appointment is a new item named by the summary typed into it;
// saved, it is the appointment now in the calendar, named by its UID.
TEST_F(EvolutionCalendarTest, ANewAppointmentIsNamedByItsSummaryAndOnceSavedByItsUid) {
    ASSERT_NE(startEvolution("orvane-gathered", "calendar", "Calendar"), 0u)
        << "Evolution showed no calendar";
    const auto open = [&]() -> std::uint32_t {
        return key("ctrl+n") ? evolutionWindow("Appointment") : 0;
    };
    std::uint32_t editor = open();
    ASSERT_NE(editor, 0u) << "no editor of a new appointment";
    place(editor);
    EXPECT_TRUE(summaryTyped(editor, open, "Dentist visit"));
    // Nothing but the new appointment: the mail views behind the calendar,
    // loading the inbox, are no view the person looks at.
    for (const auto& url : activeFields("URL")) {
        EXPECT_EQ(url, "-") << "a saved item was made active";
    }

    const auto save = [&] {
        display_.activate(editor);
        key("ctrl+s");
        vestrel::testing::Rest{3s}();
    };
    EXPECT_TRUE(vestrel::testing::eventually(
        [&] {
            const auto values = activeFields("URL");
            return !values.empty() && values.back() != "-";
        },
        kEvolutionStart, save))
        << "the saved appointment was not made active";
    const auto saved = activeFields("URL");
    const std::string url = saved.empty() ? "-" : saved.back();
    EXPECT_TRUE(madeActive("Name", "Dentist visit"));
    // The UID it is named by is the one the calendar keeps.
    std::string uid;
    EXPECT_TRUE(vestrel::testing::eventually([&] {
        uid = uidOf(readFile(calendarFile()), "Dentist visit");
        return !uid.empty();
    })) << "the calendar does not hold the new appointment";
    EXPECT_EQ(url, eventUrl(uid));
}

// An attachment opened from the event's attachments page (a double click
// on its icon) goes to the desktop's program for its type, Mousepad here;
// Mousepad's window showing it, in front, is that attachment of the event
// made active.
TEST_F(EvolutionCalendarTest, AnAttachmentOpenedFromTheEventIsItsAttachmentInTheProgramsWindow) {
    std::ofstream(config() / "mimeapps.list")
        << "[Default Applications]\ntext/plain=org.xfce.mousepad.desktop\n";
    const auto main = startEvolution("orvane-gathered", "calendar", "Calendar");
    ASSERT_NE(main, 0u) << "Evolution showed no calendar";
    ASSERT_TRUE(openEvent(kAttachedUid));
    const std::uint32_t editor = evolutionWindow("Budget");
    ASSERT_NE(editor, 0u) << "the appointment did not open in its editor";
    EXPECT_TRUE(madeActive("URL", eventUrl(kAttachedUid)));
    place(editor);
    display_.activate(editor);

    // The page's tab, then the attachment's icon double-clicked until
    // Mousepad shows it (the page fills its view as it is first shown).
    ASSERT_TRUE(
        xdotool({"mousemove", "--window", std::to_string(editor), "350", "136", "click", "1"}));
    const std::uint32_t shown = openedInEditor([&] {
        xdotool({"mousemove", "--window", std::to_string(editor), "67", "240", "click", "--repeat",
                 "2", "1"});
        vestrel::testing::Rest{5s}();
    });
    ASSERT_NE(shown, 0u) << "the attachment did not open in Mousepad";
    display_.activate(shown);
    EXPECT_TRUE(madeActive("URL", vestrel::toNarrow(vestrel::makeAttachmentUrl(
                                                        eventEntryId(kAttachedUid), u"notes.txt"),
                                                    vestrel::kEncodingUtf8)));
    EXPECT_TRUE(madeActive("Name", kAttachment));
}

} // namespace
} // namespace orvane::addin::evolution
