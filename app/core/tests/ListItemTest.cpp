#include "LegendTestSupport.h"
#include "orvane/app/DMUI_CFileData.h"
#include "orvane/app/DMUI_CHotArea.h"
#include "orvane/app/DMUI_CIconCache.h"
#include "orvane/app/DMUI_CMessageData.h"
#include "orvane/app/DMUI_CPeopleData.h"
#include "orvane/app/HeapTrim.h"
#include "orvane/app/ListText.h"
#include "orvane/app/NounPress.h"
#include "orvane/app/RowStore.h"
#include "orvane/model/Folder.h"
#include "vestrel/ReleasePool.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <malloc.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace orvane::app {
namespace {

using testing::CountingIconSource;
using testing::makeFile;
using testing::makeMessage;
using testing::makePerson;

class ListItemTest : public ::testing::Test {
protected:
    ListItemTest() { DMUI_CIconCache::shared().setIconSource(&icons); }
    ~ListItemTest() override { DMUI_CIconCache::shared().setIconSource(nullptr); }

    vestrel::ReleasePool pool;
    CountingIconSource icons;
};

TEST_F(ListItemTest, FileItemReadsItsNounOnce) {
    auto noun = makeFile(u"plan.doc", 1048577, {2020, 5, 6, 7, 8, 9}, u"Attached;Sent");
    DMUI_CFileData item(noun.get());
    EXPECT_EQ(item.getName(), u"plan.doc");
    EXPECT_EQ(item.getRelationship(), u"Attached;Sent");
    EXPECT_EQ(item.getSizeText(), u"1 MB");
    EXPECT_TRUE(item.hasDate);
    EXPECT_EQ(item.lastModified, vestrel::DateTime(2020, 5, 6, 7, 8, 9));
    EXPECT_EQ(item.iconIndex, 3); // after the three built-ins
    EXPECT_EQ(noun->referenceCount(), 2);

    static_cast<FileInstance*>(noun.get())->setName(u"renamed.doc");
    EXPECT_EQ(item.getName(), u"plan.doc");
}

TEST_F(ListItemTest, FileWithoutSizeOrDateShowsUnknown) {
    const struct {
        std::int64_t size;
        std::u16string sizeText;
    } cases[] = {{-2, u"Unknown"}, {0, u"0 KB"}, {1048576, u"1024 KB"}, {1048577, u"1 MB"}};
    for (const auto& c : cases) {
        DMUI_CFileData item(makeFile(u"a.txt", c.size).get());
        EXPECT_EQ(item.getSizeText(), c.sizeText) << c.size;
        EXPECT_EQ(item.getDateText(), u"Unknown");
    }
}

TEST_F(ListItemTest, MessageWithoutDateShowsNothingAndTextsAreCleaned) {
    auto noun = makeMessage(u"Hello", u"ann", {}, u"a\r\n\r\n\r\nb\t\U0001F600", 300);
    static_cast<Message*>(noun.get())->setBodyText(u"\tbody\n");
    DMUI_CMessageData item(noun.get());
    EXPECT_EQ(item.getDateText(), u"");
    EXPECT_EQ(item.getDigest(), u"a\r\n\r\nb    \U0001F600\r\n");
    EXPECT_EQ(item.getBodyText(), u"body\r\n");
    EXPECT_EQ(item.getPreviewSource(), item.getDigest());
    DMUI_CMessageData fromPacked;
    fromPacked.setPackedNoun(*PackedNoun::pack(*noun));
    EXPECT_EQ(fromPacked.getDateText(), u"");
    EXPECT_EQ(fromPacked.getBodyText(), u"body\r\n");
    EXPECT_EQ(fromPacked.getDigest(), item.getDigest());
    // Packed, the noun still gives the digest.
    item.packNoun();
    EXPECT_EQ(item.getPreviewSource(), u"a\r\n\r\nb    \U0001F600\r\n");
    EXPECT_EQ(item.size(), 300);

    item.fullTextLoaded = true;
    item.setPreviewSource(u"x\ty");
    EXPECT_EQ(item.getPreviewSource(), u"x    y\r\n");
}

// A big legend's rows keep their noun packed and pressed, and subject and
// sender beside it, once, and the topic too where the subject gives it:
// each comes back whole, whatever its characters, and the noun made again
// holds every member it held, as it held them.
TEST_F(ListItemTest, APackedMessageGivesBackItsTextsAndItsNoun) {
    const std::u16string longText(700, u'w');
    const struct {
        std::u16string subject;
        std::u16string sender;
        std::u16string digest;
        // None set when empty.
        std::u16string topic;
    } cases[] = {
        {u"RE: plan 5307", u"Person 112", u"plan meeting plan review", u"plan5307"},
        {u"", u"", u"", u""},
        {u"caf\u00e9 \U0001F600", u"J\u00fcrgen \u4e2d", u"Gr\u00fc\u00dfe \U0001F600",
         u"caf\u00e9\U0001F600"},
        {longText, longText, longText, longText},
        // The same text as subject, sender and digest; texts in scripts
        // of two and three bytes a character.
        {u"plan", u"plan", u"plan", u"plan"},
        {u"\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440",
         u"\u0418\u0432\u0430\u043d\u043e\u0432, \u0418\u0432\u0430\u043d <i@example.ru>",
         u"\u65e5\u672c\u8a9e\u306e\u672c\u6587",
         u"\u041f\u0440\u0438\u0432\u0435\u0442,\u043c\u0438\u0440"},
        {u"\u4f1a\u8b70\u306e\u4ef6 " + longText, u"\u7530\u4e2d \u592a\u90ce", u"x",
         u"\u4f1a\u8b70\u306e\u4ef6" + longText},
        // A subject the row cannot keep as it is (a NUL) stays in the noun.
        {std::u16string(u"a\0b", 3), u"ann", u"d", std::u16string(u"a\0b", 3)},
        // The subject's topic is what follows its first colon only.
        {u"AW:  Re: \tBudget  2002\r\n", u"b", u"d", u"Re:Budget2002"},
        // Topics the subject does not give stay in the noun: the mail's own,
        // the message's address for a subject of none, one cut short, and
        // ones with blanks the subject's topic has not, or without some it has.
        {u"plan", u"b", u"d", u"the thread's own topic"},
        {u"", u"b", u"d", u"outlook:/4F5256"},
        {u"Re: plan " + longText, u"b", u"d", (u"plan" + longText).substr(0, 255)},
        {u"plan \v\f x", u"b", u"d", u"plan\v\fx"},
        {u"plan x", u"b", u"d", u"plan x"},
    };
    // The first rows of a kind make its dictionary and stay as they are;
    // the cases are pressed against it.
    std::vector<std::unique_ptr<DMUI_CMessageData>> first;
    for (int i = 0; i < NounPress::kSamples; ++i) {
        first.push_back(std::make_unique<DMUI_CMessageData>(
            makeMessage(u"plan " + longText.substr(0, i), u"Person", {2026, 1, 1, 0, 0, 0},
                        u"plan meeting", 20)
                .get()));
        first.back()->packNoun();
    }
    for (const auto& c : cases) {
        auto noun = makeMessage(c.subject, c.sender, {2026, 11, 25, 22, 45, 0}, c.digest, 250);
        if (!c.topic.empty()) {
            static_cast<Message*>(noun.get())->setTopic(c.topic);
        }
        const std::string members = PackedNoun::pack(*noun)->bytes();
        const std::u16string subject = noun->getName();
        const std::u16string topic = static_cast<Message*>(noun.get())->getTopic();
        DMUI_CMessageData item(noun.get());
        // A row made of the noun packed, as a legend part's rows are made,
        // reads the same as the noun's.
        DMUI_CMessageData fromPacked;
        fromPacked.setPackedNoun(*PackedNoun::pack(*noun));
        item.packNoun();
        noun = {};
        EXPECT_EQ(fromPacked.getSubject(), subject);
        EXPECT_EQ(fromPacked.getSender(), c.sender);
        EXPECT_EQ(fromPacked.getDigest(), cleanPreviewText(c.digest));
        EXPECT_EQ(fromPacked.getDate(), item.getDate());
        EXPECT_EQ(fromPacked.size(), 250);
        ASSERT_NE(fromPacked.noun(), nullptr);
        EXPECT_EQ(fromPacked.noun()->getName(), subject);
        EXPECT_EQ(PackedNoun::pack(*fromPacked.noun())->bytes(), members);
        EXPECT_EQ(PackedNoun::pack(*item.handOutNoun())->bytes(), members);
        EXPECT_EQ(item.getSubject(), subject);
        EXPECT_EQ(item.getSender(), c.sender);
        EXPECT_EQ(item.getDigest(), cleanPreviewText(c.digest));
        const auto copy = item.clone();
        ASSERT_NE(item.noun(), nullptr);
        EXPECT_EQ(item.noun()->getName(), subject);
        EXPECT_EQ(static_cast<Message*>(item.noun())->getSender(), c.sender);
        EXPECT_EQ(static_cast<Message*>(item.noun())->getTopic(), topic);
        EXPECT_EQ(copy->noun(), item.noun()) << "a copy shares the noun made again";
        EXPECT_EQ(static_cast<const DMUI_CMessageData&>(*copy).getSubject(), subject);
        EXPECT_EQ(item.size(), 250);
    }
    for (int i = 0; i < NounPress::kSamples; ++i) {
        EXPECT_EQ(first[i]->noun()->getName(), u"plan " + longText.substr(0, i));
    }
}

// The sender is kept once for every row that has it: rows with the same
// sender and rows with others each read their own, whatever its characters
// and length, packed or not, and so do copies.
TEST_F(ListItemTest, RowsKeepingASenderOnceEachReadTheirOwn) {
    const std::u16string senders[] = {
        u"Person 112", u"Person 113",
        u"",           u"J\u00fcrgen \U0001F600",
        u"person 112", std::u16string(500, u's'),
    };
    const auto subject = [](std::size_t i) {
        return u"subject " + std::u16string(1, static_cast<char16_t>(u'a' + i));
    };
    std::vector<std::unique_ptr<DMUI_CLegendListData>> rows;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < std::size(senders); ++i) {
            auto noun = makeMessage(subject(i), senders[i], {2026, 11, 25, 22, 45, 0}, u"plan", 20);
            auto row = std::make_unique<DMUI_CMessageData>(noun.get());
            if (round > 0) {
                row->packNoun();
            }
            rows.push_back(round == 2 ? row->clone() : std::move(row));
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = static_cast<const DMUI_CMessageData&>(*rows[i]);
        const std::size_t c = i % std::size(senders);
        EXPECT_EQ(row.getSender(), senders[c]) << i;
        EXPECT_EQ(row.getSubject(), subject(c)) << i;
    }
}

// The process's resident memory in KiB.
long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The resident KiB before a legend's rows are made, with the heap as the
// program sets it. The press's dictionary, made of a kind's first rows,
// stays for the process's life: it is made before.
long residentBeforeRows() {
    HeapTrim::joinFreedBlocks();
    for (int i = 0; i <= NounPress::kSamples; ++i) {
        DMUI_CMessageData(makeMessage(u"s", u"a").get()).packNoun();
    }
    ::malloc_trim(0);
    return residentKiB();
}

// A big legend's rows are made on the fetching thread beside the senders
// it meets for the first time, and the senders stay once the rows go: the
// pages the rows took go back to the system all the same, with the heap
// as the program sets it and its free pages given back as the legend flow
// gives them.
TEST_F(ListItemTest, RowsGoneGiveTheirPagesBackWhileTheirSendersStay) {
    constexpr int kRows = 80000;
    constexpr int kRowsASender = 8;
    const long before = residentBeforeRows();
    std::vector<std::unique_ptr<DMUI_CMessageData>> rows;
    rows.reserve(kRows);
    std::thread([&rows] {
        for (int i = 0; i < kRows; ++i) {
            vestrel::ReleasePool each;
            const std::string n = std::to_string(i);
            const std::u16string number(n.begin(), n.end());
            const std::string s = std::to_string(i / kRowsASender);
            auto noun = makeMessage(
                u"subject " + number,
                u"Sender " + std::u16string(s.begin(), s.end()) + u" <sender@example.org>",
                {2026, 11, 25, 22, 45, 0}, u"a digest of the message " + number, 20);
            rows.push_back(std::make_unique<DMUI_CMessageData>(noun.get()));
            rows.back()->packNoun();
        }
    }).join();
    const long grown = residentKiB() - before;
    ASSERT_GT(grown, 4 * 1024) << "the rows took no new pages";
    std::vector<std::unique_ptr<DMUI_CMessageData>>().swap(rows);
    ::malloc_trim(0);
    const long kept = residentKiB() - before;
    EXPECT_LT(kept, grown / 3) << "of " << grown << " KiB the rows took, " << kept << " stayed";
}

// The next legend's rows and nouns are made while the big one still shows,
// on a fetching thread that takes up the heap the big legend's fetch left:
// once the big legend goes, its pages go back all the same, rather than
// staying held by the few blocks of the small one made among them.
TEST_F(ListItemTest, ABigLegendReplacedGivesItsPagesBackBesideTheNextOnesRows) {
    constexpr int kBig = 80000;
    constexpr int kSmall = 400;
    const long before = residentBeforeRows();
    // A legend's rows as its fetching thread makes them: each part's nouns
    // read and dropped beside the rows packed of them.
    const auto fetch = [](int count, bool pack) {
        std::vector<std::unique_ptr<DMUI_CMessageData>> rows;
        std::thread([&rows, count, pack] {
            const RowStore::Making making;
            std::vector<vestrel::Ref<BaseNoun>> part;
            for (int i = 0; i < count; ++i) {
                const std::string n = std::to_string(i);
                const std::u16string number(n.begin(), n.end());
                part.push_back(makeMessage(u"subject " + number, u"Sender <sender@example.org>",
                                           {2026, 11, 25, 22, 45, 0},
                                           u"a digest of the message " + number, 20));
                rows.push_back(std::make_unique<DMUI_CMessageData>(part.back().get()));
                if (pack) {
                    rows.back()->packNoun();
                }
                if (part.size() == 250) {
                    part.clear();
                }
            }
        }).join();
        return rows;
    };
    auto big = fetch(kBig, true);
    const long grown = residentKiB() - before;
    ASSERT_GT(grown, 8 * 1024) << "the rows took no new pages";
    const auto small = fetch(kSmall, false);
    big.clear();
    big.shrink_to_fit();
    ::malloc_trim(0);
    const long kept = residentKiB() - before;
    EXPECT_LT(kept, grown / 8) << "of " << grown << " KiB the big legend took, " << kept
                               << " stayed beside " << small.size() << " rows";
    EXPECT_LE(RowStore::heldBytes(), 4 * RowStore::kSlab);
}

// The i-th of a deterministic run of varied texts of count words.
std::u16string variedText(std::size_t i, std::size_t count) {
    static const std::u16string words[] = {u"plan",     u"Termin", u"\u0441\u0447\u0451\u0442",
                                           u"draft",    u"budget", u"\u4f1a\u8b70",
                                           u"Entwurf",  u"review", u"facture",
                                           u"deadline", u"notes",  u"\u00e9quipe"};
    std::u16string made;
    for (std::size_t w = 0; w < count; ++w) {
        made += words[(i * 7 + w * w * 3 + i / 5) % std::size(words)];
        made += u' ';
    }
    return made + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
}

// The i-th of a run of packed messages as varied as a mailbox's.
std::string variedRow(std::size_t i) {
    return PackedNoun::pack(*makeMessage(variedText(i, 3 + i % 5), variedText(i + 1, 2),
                                         {2026, 1 + static_cast<int>(i % 12), 1, 0, 0, 0},
                                         variedText(i * 3, 20 + i % 30), static_cast<int>(i)))
        ->bytes();
}

// The heap's blocks in use, its own and those the C library mapped apart.
std::size_t heapInUse() {
    const struct mallinfo2 heap = ::mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

// The tables a kind's dictionary presses with (ten times its size) are the
// thread's that makes rows and go when it ends: once the fetching thread
// that trained the dictionary ended, the process keeps of the press only
// the dictionary and what reads rows back.
TEST_F(ListItemTest, ThePressingTablesGoWithTheThreadThatMadeRows) {
    NounPress press;
    const std::size_t before = heapInUse();
    std::thread([&press] {
        std::string pressed;
        for (std::size_t i = 0; i <= NounPress::kSamples; ++i) {
            pressed.clear();
            press.press(variedRow(i), pressed);
        }
    }).join();
    const std::size_t kept = heapInUse() - before;
    EXPECT_LT(kept, 200u * 1024) << kept << " bytes stayed";
    // Another thread presses against the same dictionary with tables of
    // its own.
    std::string pressed;
    press.press(variedRow(NounPress::kSamples + 1), pressed);
    EXPECT_LT(pressed.size() * 3, variedRow(NounPress::kSamples + 1).size());
    EXPECT_EQ(press.unpress(pressed), variedRow(NounPress::kSamples + 1));
}

// Legends fetched side by side (the next one asked while the last one's
// fetch ends, the toolkit's own threads beside them) make and free blocks
// on several threads at once: once those threads ended and the heap was
// trimmed as the legend flow trims it, what they made goes back, rather
// than each thread leaving a heap of its own with its free end.
TEST_F(ListItemTest, ThreadsThatMadeBlocksSideBySideLeaveNoHeapsBehind) {
    HeapTrim::joinFreedBlocks();
    const long before = residentKiB();
    constexpr int kThreads = 8;
    std::latch allMade(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&allMade] {
            std::vector<std::unique_ptr<std::string>> passing;
            for (int i = 0; i < 5000; ++i) {
                passing.push_back(std::make_unique<std::string>(100, 'x'));
            }
            allMade.arrive_and_wait();
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    HeapTrim::owe();
    HeapTrim::settle();
    const long kept = residentKiB() - before;
    EXPECT_LT(kept, 640) << kept << " KiB stayed";
}

// Rows are pressed against a dictionary trained on a kind's first rows,
// or, when those train none (too alike), against the rows themselves:
// either way every row comes back exactly, pressed to a fraction of its
// packed size.
TEST_F(ListItemTest, PressedRowsComeBackExactlyWhateverTheirDictionary) {
    const auto varied = [](std::size_t i) { return variedRow(i); };
    const auto alike = [](std::size_t) {
        return PackedNoun::pack(*makeMessage(u"s", u"a"))->bytes();
    };
    const struct {
        const char* name;
        std::function<std::string(std::size_t)> row;
    } cases[] = {{"varied", varied}, {"alike", alike}};
    for (const auto& c : cases) {
        NounPress press;
        std::vector<std::string> pressed;
        std::size_t packedSize = 0;
        std::size_t pressedSize = 0;
        for (std::size_t i = 0; i < NounPress::kSamples + 200; ++i) {
            pressed.emplace_back();
            press.press(c.row(i), pressed.back());
            if (i >= NounPress::kSamples) {
                packedSize += c.row(i).size();
                pressedSize += pressed.back().size();
            }
        }
        for (std::size_t i = 0; i < pressed.size(); ++i) {
            EXPECT_EQ(press.unpress(pressed[i]), c.row(i)) << c.name << " " << i;
        }
        EXPECT_LT(pressedSize * 3, packedSize) << c.name;
    }
}

TEST_F(ListItemTest, AMessageGivesBackTheDateItsNounHolds) {
    const vestrel::DateTime cases[] = {
        {2026, 11, 25, 22, 45, 59}, {},
        {1, 1, 1, 0, 0, 0},         {9999, 12, 31, 23, 59, 59},
        {1048576, 1, 1, 0, 0, 0},   {2026, 300, 1, 0, 0, 0},
    };
    for (const vestrel::DateTime& date : cases) {
        auto noun = makeMessage(u"s", u"a", date);
        const vestrel::DateTime held = static_cast<Message*>(noun.get())->getDate();
        DMUI_CMessageData item(noun.get());
        EXPECT_EQ(item.getDate(), held) << date.format();
        DMUI_CMessageData fromPacked;
        fromPacked.setPackedNoun(*PackedNoun::pack(*noun));
        EXPECT_EQ(fromPacked.getDate(), held) << date.format();
        EXPECT_EQ(static_cast<const DMUI_CMessageData&>(*item.clone()).getDate(), held);
    }
}

// The size is read from the noun, held or packed, until a fetched text's
// length replaces it; a copy keeps that.
TEST_F(ListItemTest, MessageWithoutSizeHasSizeMinusOne) {
    auto* message = new Message();
    vestrel::Ref<BaseNoun> noun = vestrel::Ref<BaseNoun>::adopt(message);
    DMUI_CMessageData held(noun.get());
    DMUI_CMessageData fromPacked;
    fromPacked.setPackedNoun(*PackedNoun::pack(*noun));
    DMUI_CMessageData packedLater(noun.get());
    packedLater.packNoun();
    for (DMUI_CMessageData* item : {&held, &fromPacked, &packedLater}) {
        EXPECT_EQ(item->size(), -1);
        item->setFetchedSize(12);
        EXPECT_EQ(item->size(), 12);
        EXPECT_EQ(static_cast<const DMUI_CMessageData&>(*item->clone()).size(), 12);
    }
    EXPECT_EQ(DMUI_CMessageData().size(), 0) << "no noun";
}

TEST_F(ListItemTest, FileWithEmptyNameGetsNoIcon) {
    DMUI_CFileData item(makeFile(u"").get());
    EXPECT_EQ(item.iconIndex, -1);
    EXPECT_TRUE(icons.asked.empty());
}

TEST_F(ListItemTest, CopyKeepsEveryFieldAndSharesTheNoun) {
    auto noun = makeFile(u"a.txt", 5, {2021, 1, 2, 3, 4, 5});
    auto item = std::make_unique<DMUI_CFileData>(noun.get());
    item->needsMeasure = false;
    item->nameWidth = 40;
    auto copy = item->clone();
    auto* file = static_cast<DMUI_CFileData*>(copy.get());
    EXPECT_FALSE(file->needsMeasure);
    EXPECT_EQ(file->nameWidth, 40);
    EXPECT_TRUE(file->hasSize);
    EXPECT_TRUE(file->hasDate);
    EXPECT_EQ(file->noun(), noun.get());
    EXPECT_EQ(noun->referenceCount(), 2);
    // The copy keeps the noun once the original has gone.
    item.reset();
    EXPECT_EQ(file->noun(), noun.get());
    copy.reset();
    EXPECT_EQ(noun->referenceCount(), 1);
}

TEST_F(ListItemTest, PeopleItemReadsNameAndAddress) {
    DMUI_CPeopleData item(makePerson(u"Ann Lee", u"Ann@Example.org").get());
    EXPECT_EQ(item.getName(), u"Ann Lee");
    EXPECT_EQ(item.getEmailAddress(), u"ann@example.org");
}

TEST_F(ListItemTest, HotAreaExcludesItsRightAndBottomEdges) {
    const DMUI_CHotArea area(Rect{10, 20, 30, 40}, Rect{}, Point{}, 7);
    const struct {
        Point p;
        bool inside;
    } cases[] = {{{10, 20}, true},  {{29, 39}, true}, {{30, 25}, false},
                 {{15, 40}, false}, {{9, 25}, false}, {{15, 19}, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(area.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
}

TEST_F(ListItemTest, IconCacheAsksTheDesktopOncePerExtension) {
    DMUI_CIconCache& cache = DMUI_CIconCache::shared();
    const int doc = cache.iconIndexForExtension(u"a.doc");
    EXPECT_EQ(cache.iconIndexForExtension(u"B.DOC"), doc);
    EXPECT_EQ(icons.asked, std::vector<std::u16string>{u"doc"});
    EXPECT_EQ(icons.builtIns.size(), 3u);

    // Names without a dot share the icon of the empty extension.
    const int none = cache.iconIndexForExtension(u"README");
    EXPECT_EQ(cache.iconIndexForExtension(u"Makefile"), none);
    EXPECT_EQ(icons.asked.size(), 2u);
    EXPECT_EQ(icons.asked.back(), u"");

    // A built-in name wins over the desktop, in any case.
    EXPECT_EQ(cache.iconIndexForExtension(u"card.PERSON"), 1);
    EXPECT_EQ(cache.iconIndexForExtension(u""), -1);
    EXPECT_EQ(icons.asked.size(), 2u);

    icons.answer = false;
    EXPECT_EQ(cache.iconIndexForExtension(u"x.unknown"), -1);
}

TEST_F(ListItemTest, IconCacheByNounKind) {
    DMUI_CIconCache& cache = DMUI_CIconCache::shared();
    auto* project = new Project();
    auto* group = new Group();
    auto* folder = new Folder();
    vestrel::Ref<BaseNoun> nouns[] = {vestrel::Ref<BaseNoun>::adopt(project),
                                      vestrel::Ref<BaseNoun>::adopt(group),
                                      vestrel::Ref<BaseNoun>::adopt(folder)};
    // A project shows the desktop's icon of project documents, not the
    // built-in picture.
    EXPECT_EQ(cache.iconIndexForNoun(project), 3);
    EXPECT_EQ(icons.asked, std::vector<std::u16string>{u"ovn"});
    EXPECT_EQ(cache.iconIndexForNoun(group), 1);
    EXPECT_EQ(cache.iconIndexForNoun(makeMessage(u"m").get()), 0);
    EXPECT_EQ(cache.iconIndexForNoun(folder), -1);
    EXPECT_EQ(cache.iconIndexForNoun(makePerson(u"p").get()), 1);
}

} // namespace
} // namespace orvane::app
