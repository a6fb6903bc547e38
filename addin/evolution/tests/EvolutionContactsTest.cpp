// A contact or contact list opened in Evolution's editor makes that person
// Orvane's active item.

#include "EvolutionAddInTest.h"

#include <libedata-book/libedata-book.h>

namespace orvane::addin::evolution {
namespace {

inline constexpr const char* kPerson = "com.vestrel.orvane.nouns.Person";

// The first card of the contacts view (the one contact of its address
// book), in Evolution's window at the size the test gives it.
inline constexpr int kCardLeft = 260;
inline constexpr int kCardTop = 200;
// The editor's Save button, and the work e-mail address's field, in its
// window.
inline constexpr int kSaveLeft = 42;
inline constexpr int kSaveTop = 26;
inline constexpr int kAddressLeft = 327;
inline constexpr int kAddressTop = 286;

class EvolutionContactsTest : public EvolutionAddInTest {
protected:
    // The contacts of Evolution's own address book ("Personal", on this
    // computer), put where its data server keeps them before it starts:
    // written with the data server's own store of that book.
    void writeContacts(const std::vector<std::string>& vcards) {
        const auto book = layout_.folder().path() / "data" / "evolution" / "addressbook" / "system";
        fs::create_directories(book);
        GError* error = nullptr;
        EBookSqlite* store =
            e_book_sqlite_new((book / "contacts.db").c_str(), nullptr, nullptr, &error);
        ASSERT_NE(store, nullptr) << error->message;
        for (const auto& vcard : vcards) {
            EContact* contact = e_contact_new_from_vcard(vcard.c_str());
            const bool added =
                e_book_sqlite_add_contact(store, contact, nullptr, FALSE, nullptr, &error) != 0;
            g_object_unref(contact);
            ASSERT_TRUE(added) << error->message;
        }
        g_object_unref(store);
    }

    // The contact as the address book holds it now, as a vCard; empty when
    // the book cannot be read at the moment.
    std::string storedContact(const std::string& uid) {
        const auto book = layout_.folder().path() / "data" / "evolution" / "addressbook" /
                          "system" / "contacts.db";
        EBookSqlite* store = e_book_sqlite_new(book.c_str(), nullptr, nullptr, nullptr);
        if (store == nullptr) {
            return {};
        }
        gchar* vcard = nullptr;
        std::string text;
        if (e_book_sqlite_get_vcard(store, uid.c_str(), FALSE, &vcard, nullptr) &&
            vcard != nullptr) {
            text = vcard;
        }
        g_free(vcard);
        g_object_unref(store);
        return text;
    }

    // Evolution showing its contacts.
    std::uint32_t startContacts() {
        return startEvolution("orvane-gathered", "contacts", "Contacts");
    }

    // Opens the first card (a click, then Enter) until its editor shows: the
    // view lists the book's contacts only once the data server has read it.
    // A try waits for the editor it may have asked for before the next one:
    // on a busy machine that editor shows late, and the next click and Enter
    // would land in it (Enter being its OK, it saves and closes).
    std::uint32_t openFirstCard(std::uint32_t window, const std::string& title) {
        const auto shown = [&] {
            return windows_.find("Evolution", [&](const std::string& named) {
                return named.find(title) != std::string::npos;
            });
        };
        std::uint32_t editor = 0;
        (void)vestrel::testing::eventually(
            [&] { return (editor = shown()) != 0; }, kEvolutionStart,
            [&] {
                display_.activate(window);
                xdotool({"mousemove", "--window", std::to_string(window), std::to_string(kCardLeft),
                         std::to_string(kCardTop), "click", "1"});
                key("Return");
                (void)vestrel::testing::eventually([&] { return shown() != 0; }, 20s,
                                                   vestrel::testing::Rest{200ms});
            });
        return editor;
    }

    // How many times the name was made active.
    std::size_t timesActive(const std::string& name) {
        const auto names = activeFields("Name");
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
    }

    // Ann, the one contact of the address book, opened from Evolution's
    // contacts view (main_): her editor's window, 0 when none opened.
    std::uint32_t openAnn() {
        writeContacts({vcard("UID:orvane-ann\nFN:Ann Example\nN:Example;Ann;;;\n"
                             "EMAIL;TYPE=WORK:ann@example.com\n")});
        main_ = startContacts();
        return main_ != 0 ? openFirstCard(main_, "Contact Editor") : 0;
    }

    static std::string vcard(const std::string& fields) {
        return "BEGIN:VCARD\nVERSION:3.0\n" + fields + "END:VCARD";
    }

    std::uint32_t main_ = 0;
};

// A saved contact opened in its editor is that person; a new contact, its
// full name typed, is a new person named by it; the first editor brought
// to the front again is its person again.
TEST_F(EvolutionContactsTest, AnOpenedContactIsThePersonAndANewOneIsNamedByWhatIsTyped) {
    const auto editor = openAnn();
    ASSERT_NE(editor, 0u) << "Ann did not open in her editor";
    EXPECT_TRUE(madeActive("Name", "Ann Example"));
    const auto types = activeFields("Type");
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.back(), kPerson);

    ASSERT_TRUE(display_.activate(main_));
    ASSERT_TRUE(key("ctrl+n"));
    std::uint32_t created = 0;
    ASSERT_TRUE(vestrel::testing::eventually([&] {
        created = windows_.find("Evolution",
                                [](const std::string& title) { return title == "Contact Editor"; });
        return created != 0 && created != editor;
    })) << "no editor of a new contact";
    // The full name's field has the focus as the editor opens.
    EXPECT_TRUE(typedAsName(
        created, [] {}, "Cleo New"));

    ASSERT_TRUE(display_.activate(editor));
    EXPECT_TRUE(madeActive("Name", "Ann Example"));
    // The picture: the contacts view, the new contact and, in front, the
    // contact made active again.
    xdotool({"windowsize", "--sync", std::to_string(created), "560", "420"});
    xdotool({"windowmove", "--sync", std::to_string(created), "10", "330"});
    xdotool({"windowsize", "--sync", std::to_string(editor), "600", "560"});
    xdotool({"windowmove", "--sync", std::to_string(editor), "410", "190"});
    display_.activate(editor);
    screenshot("evolution-contact-opened");
}

// An e-mail address of the contact changed in its editor is the contact
// again; saved, the contact is what was typed, nothing of it lost to the
// module's reading of the editor.
TEST_F(EvolutionContactsTest, AnAddressChangedIsTheContactAgainAndSavedAsTyped) {
    const auto editor = openAnn();
    ASSERT_NE(editor, 0u) << "Ann did not open in her editor";
    ASSERT_TRUE(madeActive("Name", "Ann Example"));

    // The work address's field, clicked: the window stays in front from
    // then on, so a record after it is the change's.
    display_.activate(editor);
    ASSERT_TRUE(xdotool({"mousemove", "--window", std::to_string(editor),
                         std::to_string(kAddressLeft), std::to_string(kAddressTop), "click", "1"}));
    ASSERT_TRUE(key("End"));
    const auto before = timesActive("Ann Example");
    ASSERT_TRUE(xdotool({"type", "--delay", "30", ".org"}));
    EXPECT_TRUE(vestrel::testing::eventually([&] { return timesActive("Ann Example") > before; }))
        << "typing the address did not tell the contact again";

    ASSERT_TRUE(xdotool({"mousemove", "--window", std::to_string(editor), std::to_string(kSaveLeft),
                         std::to_string(kSaveTop), "click", "1"}));
    std::string saved;
    EXPECT_TRUE(vestrel::testing::eventually([&] {
        saved = storedContact("orvane-ann");
        return saved.find("ann@example.com.org") != std::string::npos;
    })) << "the address typed was not saved: "
        << saved;
    EXPECT_NE(saved.find("N:Example;Ann;;;"), std::string::npos) << saved;
    EXPECT_NE(saved.find("FN:Ann Example"), std::string::npos) << saved;
}

// A contact list opened in its editor is the list, named by its name.
TEST_F(EvolutionContactsTest, AnOpenedContactListIsItsName) {
    writeContacts(
        {vcard("UID:orvane-team\nFN:Budget team\nX-EVOLUTION-FILE-AS:Budget team\n"
               "X-EVOLUTION-LIST:TRUE\nEMAIL;X-EVOLUTION-DEST-NAME=Ann Example;"
               "X-EVOLUTION-DEST-EMAIL=ann@example.com:Ann Example <ann@example.com>\n")});
    const auto main = startContacts();
    ASSERT_NE(main, 0u) << "Evolution showed no contacts";
    ASSERT_NE(openFirstCard(main, "Budget team"), 0u) << "the list did not open in its editor";
    EXPECT_TRUE(madeActive("Name", "Budget team"));
}

} // namespace
} // namespace orvane::addin::evolution
