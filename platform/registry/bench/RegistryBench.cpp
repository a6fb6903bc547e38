// Cost of one registry read and one write against hives of growing size,
// beside a stat() of the hive file, the least a read must do to notice
// another process's change. Every write locks, re-reads, writes, syncs and
// renames the whole hive file.

#include "orvane/platform/registry/RegistryKey.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace orvane::platform::registry;

namespace {

// A hive of `keys` keys with ten DWORD values each, in a temporary folder.
// The file is written in one go: building it one change at a time would
// cost as many whole-file rewrites as it has values.
class Hive {
public:
    // The user's hive (a persistent and a volatile file), or the machine's
    // (one file).
    explicit Hive(int keys, RootKey root = RootKey::currentUser) {
        std::string pattern = (fs::temp_directory_path() / "orvane-registry-bench-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        locations_ = {folder_ / "user", folder_ / "machine", folder_ / "runtime"};
        const bool user = root == RootKey::currentUser;
        file_ = user ? locations_.userFolder / "hkcu.json" : locations_.machineFolder / "hklm.json";
        fs::create_directories(file_.parent_path());
        std::ofstream(file_) << hiveText(keys);
        RegistryKey::root(root, locations_).open(u"Software\\Bench\\Key0", kKeyAllAccess, key_);
        // One change through the registry, as every hive in use has had:
        // it leaves the lock files beside the hives.
        key_.setDword(u"Value5", 5);
    }
    ~Hive() { fs::remove_all(folder_); }

    const RegistryKey& key() const { return key_; }
    const fs::path& file() const { return file_; }

private:
    static std::string hiveText(int keys) {
        std::string text = R"({"format": "orvane-registry", "version": 1, "keys": [)"
                           R"({"name": "Software", "keys": [{"name": "Bench", "keys": [)";
        for (int k = 0; k < keys; ++k) {
            text += (k ? "," : "") + std::string(R"({"name": "Key)") + std::to_string(k) +
                    R"(", "values": [)";
            for (int v = 0; v < 10; ++v) {
                text += (v ? "," : "") + std::string(R"({"name": "Value)") + std::to_string(v) +
                        R"(", "type": "dword", "data": )" + std::to_string(v) + "}";
            }
            text += "]}";
        }
        return text + "]}]}]}";
    }

    fs::path folder_;
    fs::path file_;
    HiveLocations locations_;
    RegistryKey key_;
};

void QueryDword(benchmark::State& state) {
    Hive hive(static_cast<int>(state.range(0)));
    std::uint32_t value = 0;
    for (auto _ : state) {
        if (hive.key().getDword(u"Value5", value) != kErrorSuccess || value != 5) {
            state.SkipWithError("query failed");
        }
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(QueryDword)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void QueryMachineDword(benchmark::State& state) {
    Hive hive(static_cast<int>(state.range(0)), RootKey::localMachine);
    std::uint32_t value = 0;
    for (auto _ : state) {
        if (hive.key().getDword(u"Value5", value) != kErrorSuccess || value != 5) {
            state.SkipWithError("query failed");
        }
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(QueryMachineDword)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

void StatHive(benchmark::State& state) {
    Hive hive(static_cast<int>(state.range(0)));
    const auto& file = hive.file();
    struct stat info {};
    for (auto _ : state) {
        if (::stat(file.c_str(), &info) != 0) {
            state.SkipWithError("stat failed");
        }
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(StatHive)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

void SetDword(benchmark::State& state) {
    Hive hive(static_cast<int>(state.range(0)));
    std::uint32_t value = 0;
    for (auto _ : state) {
        if (hive.key().setDword(u"Value5", ++value) != kErrorSuccess) {
            state.SkipWithError("set failed");
        }
    }
}
BENCHMARK(SetDword)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
