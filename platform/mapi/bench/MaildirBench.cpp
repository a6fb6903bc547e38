// Messages listed and parsed per second by the Maildir provider, on a
// generated Maildir++ tree of 10,000 messages (8,000 in the inbox, 2,000 in
// a second folder): the crawler's contents tables alone, and with every
// message opened for its recipients and attachments as well. And the same
// for a tree whose inbox holds one large message with an attachment, where
// what counts is how often the file is read.
//
//   maildir_bench [benchmark flags]         measures on a fresh tree
//   maildir_bench --generate DIR            only writes the tree into DIR
//   maildir_bench --maildir DIR [flags]     measures on an existing tree

#include "orvane/platform/mapi/CrawlColumns.h"
#include "orvane/platform/mapi/IMAPIAdviseSink.h"
#include "orvane/platform/mapi/IMAPIFolder.h"
#include "orvane/platform/mapi/IMAPISession.h"
#include "orvane/platform/mapi/IMAPITable.h"
#include "orvane/platform/mapi/IMessage.h"
#include "orvane/platform/mapi/IMsgStore.h"
#include "orvane/platform/mapi/IUnknown.h"
#include "orvane/platform/mapi/MapiRef.h"
#include "orvane/platform/mapi/PropertyTags.h"
#include "orvane/platform/mapi/maildir/MaildirProvider.h"
#include "orvane/platform/mapi/sample/MaildirGenerator.h"

#include <benchmark/benchmark.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using namespace orvane::platform::mapi;
namespace fs = std::filesystem;

fs::path gMaildir;
// A tree whose inbox holds one message of about 32 MB.
fs::path gLarge;
std::int64_t gLargeBytes = 0;
constexpr std::size_t kLargeAttachment = 24 * 1024 * 1024;

// A short text and a 24 MB attachment in base64, as a large mail arrives.
std::int64_t writeLargeMessageMaildir(const fs::path& root) {
    for (const char* sub : {"tmp", "new", "cur"}) {
        fs::create_directories(root / sub);
    }
    const fs::path file = root / "cur" / "1700000000.M1P1.bench:2,S";
    std::ofstream out(file, std::ios::binary);
    out << "From: Ann <ann@example.com>\nTo: Bob <bob@example.com>\nSubject: The scans\n"
           "Date: Tue, 14 Nov 2023 22:13:20 +0000\nMIME-Version: 1.0\n"
           "Content-Type: multipart/mixed; boundary=\"b\"\n\n"
           "--b\nContent-Type: text/plain\n\nThe scans are attached.\n--b\n"
           "Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
           "Content-Disposition: attachment; filename=\"scans.bin\"\n\n";
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::mt19937 random(23);
    std::string line;
    for (std::size_t i = 0; i < kLargeAttachment; i += 3) {
        const std::uint32_t n = random() & 0xFFFFFF;
        for (int shift : {18, 12, 6, 0}) {
            line += kDigits[(n >> shift) & 63];
        }
        if (line.size() == 76) {
            out << line << '\n';
            line.clear();
        }
    }
    out << line << "\n--b--\n";
    out.close();
    return static_cast<std::int64_t>(fs::file_size(file));
}

struct Session {
    // lookFolder: where the store keeps its folders' looks, as the server
    // keeps them in the user's cache folder; none when empty.
    explicit Session(const fs::path& maildir = gMaildir, const fs::path& lookFolder = {}) {
        maildir::ProfileSetting profile;
        profile.name = "Bench";
        profile.isDefault = true;
        profile.stores.push_back({"Bench", maildir});
        installProvider(std::make_shared<maildir::MaildirProvider>(
            std::vector<maildir::ProfileSetting>{profile}, lookFolder));
        MAPIINIT_0 init{MAPI_INIT_VERSION, MAPI_MULTITHREAD_NOTIFICATIONS};
        MAPIInitialize(&init);
        MAPILogonEx(0, "", nullptr, 0x51, session.out());
        MapiRef<IMAPITable> stores;
        session->GetMsgStoresTable(0, stores.out());
        SRowSet* rows = nullptr;
        const ULONG id[] = {PR_ENTRYID};
        SPropTagArray tags{1, id};
        HrQueryAllRows(stores.get(), &tags, nullptr, nullptr, 0, &rows);
        session->OpenMsgStore(0, rows->aRow[0].lpProps[0].Value.bin.cb,
                              rows->aRow[0].lpProps[0].Value.bin.lpb, nullptr, 0, store.out());
        FreeProws(rows);
    }
    ~Session() {
        store.reset();
        session.reset();
        MAPIUninitialize();
        installProvider(nullptr);
    }

    // The inbox and the archive, as the crawler's folder walk finds them.
    std::vector<MapiRef<IMAPIFolder>> folders() {
        std::vector<MapiRef<IMAPIFolder>> out;
        SPropValue* top = nullptr;
        HrGetOneProp(store.get(), PR_IPM_SUBTREE_ENTRYID, &top);
        MapiRef<IMAPIFolder> root;
        ULONG type = 0;
        store->OpenEntry(top->Value.bin.cb, top->Value.bin.lpb, nullptr, 0, &type,
                         root.outAs<IUnknown>());
        MAPIFreeBuffer(top);
        MapiRef<IMAPITable> hierarchy;
        root->GetHierarchyTable(0, hierarchy.out());
        const ULONG id[] = {PR_ENTRYID};
        SPropTagArray tags{1, id};
        SRowSet* rows = nullptr;
        HrQueryAllRows(hierarchy.get(), &tags, nullptr, nullptr, 0, &rows);
        for (ULONG i = 0; i < rows->cRows; ++i) {
            MapiRef<IMAPIFolder> folder;
            const SBinary& bin = rows->aRow[i].lpProps[0].Value.bin;
            store->OpenEntry(bin.cb, bin.lpb, nullptr, 0, &type, folder.outAs<IUnknown>());
            out.push_back(std::move(folder));
        }
        FreeProws(rows);
        return out;
    }

    MapiRef<IMAPISession> session;
    MapiRef<IMsgStore> store;
};

// Reads one folder in batches of 100 rows; with open, every message is
// opened and its recipient and attachment tables read.
std::int64_t crawl(Session& s, IMAPIFolder* folder, bool open) {
    MapiRef<IMAPITable> table;
    folder->GetContentsTable(MAPI_DEFERRED_ERRORS, table.out());
    SPropTagArray columns = contentsColumns();
    table->SetColumns(&columns, TBL_BATCH);
    SSortOrder newest{PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_DESCEND};
    SSortOrderSet sort{1, 0, 0, &newest};
    table->SortTable(&sort, TBL_BATCH);
    std::int64_t count = 0;
    for (;;) {
        SRowSet* rows = nullptr;
        if (FAILED(table->QueryRows(100, 0, &rows)) || rows->cRows == 0) {
            FreeProws(rows);
            return count;
        }
        count += rows->cRows;
        for (ULONG i = 0; open && i < rows->cRows; ++i) {
            const SBinary& id = rows->aRow[i].lpProps[8].Value.bin;
            MapiRef<IMessage> message;
            ULONG type = 0;
            if (FAILED(s.store->OpenEntry(id.cb, id.lpb, nullptr, 0, &type,
                                          message.outAs<IUnknown>()))) {
                continue;
            }
            for (bool recipients : {true, false}) {
                MapiRef<IMAPITable> people;
                HRESULT hr = recipients ? message->GetRecipientTable(0, people.out())
                                        : message->GetAttachmentTable(0, people.out());
                SRowSet* all = nullptr;
                if (SUCCEEDED(hr) &&
                    SUCCEEDED(HrQueryAllRows(people.get(), nullptr, nullptr, nullptr, 0, &all))) {
                    FreeProws(all);
                }
            }
        }
        FreeProws(rows);
    }
}

void BM_ListAndParse(benchmark::State& state) {
    Session s;
    std::int64_t messages = 0;
    for (auto _ : state) {
        for (auto& folder : s.folders()) {
            messages += crawl(s, folder.get(), state.range(0) != 0);
        }
    }
    state.counters["messages/s"] =
        benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ListAndParse)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"open"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Every folder's contents in the crawler's columns, restricted as it says,
// sorted newest first and counted, as the crawler asks for them.
std::int64_t countNewestFirst(Session& s, const std::function<void(IMAPITable*)>& restrict) {
    SSortOrder newest{PR_CREATION_TIME, TABLE_SORT_DESCEND};
    SSortOrderSet sort{1, 0, 0, &newest};
    std::int64_t messages = 0;
    for (auto& folder : s.folders()) {
        MapiRef<IMAPITable> table;
        folder->GetContentsTable(MAPI_DEFERRED_ERRORS, table.out());
        SPropTagArray columns = contentsColumns();
        table->SetColumns(&columns, TBL_BATCH);
        restrict(table.get());
        table->SortTable(&sort, TBL_BATCH);
        ULONG count = 0;
        table->GetRowCount(0, &count);
        messages += count;
    }
    return messages;
}

// A catch-up's listing: every folder's contents with nothing newer than
// the stored time, so no message is read. A catch-up runs as the server
// starts, so each one opens the store anew, as the timed loop does; the
// folders' looks are those of the gathering before it (listed=1), or there
// are none and every folder is read (listed=0).
void BM_CatchUpListing(benchmark::State& state) {
    std::int64_t messages = 0;
    SPropValue since{PR_CREATION_TIME, 0, {}};
    since.Value.ft = fileTimeFromUnixSeconds(4000000000);
    SRestriction newer{};
    newer.rt = RES_PROPERTY;
    newer.res.resProperty = {RELOP_GT, PR_CREATION_TIME, &since};
    const auto restrict = [&](IMAPITable* table) { table->Restrict(&newer, TBL_BATCH); };
    const fs::path looks =
        fs::temp_directory_path() / ("orvane-maildir-looks-" + std::to_string(::getpid()));
    if (state.range(0) != 0) {
        Session gathering(gMaildir, looks);
        countNewestFirst(gathering, restrict);
    }
    for (auto _ : state) {
        Session s(gMaildir, state.range(0) != 0 ? looks : fs::path());
        messages += countNewestFirst(s, restrict);
    }
    state.counters["newer"] = static_cast<double>(messages);
    fs::remove_all(looks);
}
BENCHMARK(BM_CatchUpListing)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"listed"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A sink that only takes the notices in.
class QuietSink : public IMAPIAdviseSink {
public:
    HRESULT QueryInterface(const IID&, void** object) override {
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    ULONG OnNotify(ULONG, NOTIFICATION*) override { return 0; }
};

// The new-mail watch's start, as a catch-up starts it with the server: every
// folder watched (each is listed into the watch's index once a notice or an
// opened message needs it), on a store opened anew each time.
void BM_WatchStart(benchmark::State& state) {
    QuietSink sink;
    for (auto _ : state) {
        Session s;
        ULONG connection = 0;
        s.store->Advise(0, nullptr, fnevObjectCreated | fnevObjectDeleted, &sink, &connection);
        s.store->Unadvise(connection);
    }
}
BENCHMARK(BM_WatchStart)->Unit(benchmark::kMillisecond)->Iterations(3);

// Mail only, as the crawler restricts its tables: classes starting "IPM".
void restrictToMail(IMAPITable* table) {
    static char kIpm[] = "IPM";
    SPropValue ipm{};
    ipm.ulPropTag = PR_MESSAGE_CLASS_A;
    ipm.Value.lpszA = kIpm;
    SRestriction mail{};
    mail.rt = RES_CONTENT;
    mail.res.resContent = {FL_PREFIX, PR_MESSAGE_CLASS_A, &ipm};
    table->Restrict(&mail, TBL_BATCH);
}

// A first gathering's preparing: every folder's contents restricted to
// mail, sorted newest first and counted, as the crawler counts them
// before its first status.
void BM_FirstCount(benchmark::State& state) {
    Session s;
    std::int64_t messages = 0;
    for (auto _ : state) {
        messages += countNewestFirst(s, restrictToMail);
    }
    state.counters["messages"] =
        static_cast<double>(messages) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FirstCount)->Unit(benchmark::kMillisecond)->Iterations(3);

// The one large message listed (its file parsed for the row) and, with
// open, opened with its attachment's size decoded.
void BM_LargeMessage(benchmark::State& state) {
    Session s(gLarge);
    std::int64_t messages = 0;
    for (auto _ : state) {
        for (auto& folder : s.folders()) {
            messages += crawl(s, folder.get(), state.range(0) != 0);
        }
    }
    state.SetBytesProcessed(gLargeBytes * state.iterations());
    state.counters["messages/s"] =
        benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LargeMessage)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"open"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    fs::path generated;
    for (int i = 0; i < argc; ++i) {
        if ((std::strcmp(argv[i], "--generate") == 0 || std::strcmp(argv[i], "--maildir") == 0) &&
            i + 1 < argc) {
            bool only = std::strcmp(argv[i], "--generate") == 0;
            gMaildir = argv[++i];
            if (only) {
                generateBenchMaildir(gMaildir);
                return 0;
            }
            continue;
        }
        rest.push_back(argv[i]);
    }
    if (gMaildir.empty()) {
        generated =
            fs::temp_directory_path() / ("orvane-maildir-bench-" + std::to_string(::getpid()));
        generateBenchMaildir(generated);
        gMaildir = generated;
    }
    gLarge = fs::temp_directory_path() / ("orvane-maildir-large-" + std::to_string(::getpid()));
    gLargeBytes = writeLargeMessageMaildir(gLarge);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!generated.empty()) {
        fs::remove_all(generated);
    }
    fs::remove_all(gLarge);
    return 0;
}
