// Cost of one registry read and one write against hives of growing size:
// every operation locks, reads and parses the whole hive file, and every
// write also writes, syncs and renames it.

#include "orvane/platform/registry/RegistryKey.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>

namespace fs = std::filesystem;
using namespace orvane::platform::registry;

namespace {

// A hive of `keys` keys with ten DWORD values each, in a temporary folder.
// The file is written in one go: building it one change at a time would
// cost as many whole-file rewrites as it has values.
class Hive {
public:
    explicit Hive(int keys) {
        std::string pattern = (fs::temp_directory_path() / "orvane-registry-bench-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        locations_ = {folder_ / "user", folder_ / "machine", folder_ / "runtime"};
        fs::create_directories(locations_.userFolder);
        std::ofstream(locations_.userFolder / "hkcu.json") << hiveText(keys);
        RegistryKey::root(RootKey::currentUser, locations_)
            .open(u"Software\\Bench\\Key0", keyAllAccess, key_);
    }
    ~Hive() { fs::remove_all(folder_); }

    const RegistryKey& key() const { return key_; }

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
    HiveLocations locations_;
    RegistryKey key_;
};

void QueryDword(benchmark::State& state) {
    Hive hive(static_cast<int>(state.range(0)));
    std::uint32_t value = 0;
    for (auto _ : state) {
        if (hive.key().getDword(u"Value5", value) != errorSuccess || value != 5) {
            state.SkipWithError("query failed");
        }
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(QueryDword)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void SetDword(benchmark::State& state) {
    Hive hive(static_cast<int>(state.range(0)));
    std::uint32_t value = 0;
    for (auto _ : state) {
        if (hive.key().setDword(u"Value5", ++value) != errorSuccess) {
            state.SkipWithError("set failed");
        }
    }
}
BENCHMARK(SetDword)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
