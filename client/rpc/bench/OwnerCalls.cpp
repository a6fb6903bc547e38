// The owner's calls as the watcher makes them, for the flood benchmark
// (standin/bench/flood_bench.py): COUNT liveness echoes through the
// system's own client, one every PAUSE milliseconds, on the connections the
// client keeps. Prints one line a call: its milliseconds, or "failed".
//
//   owner_calls URL COUNT PAUSE

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <orvane/rpc/RpcTransport.h>
#include <orvane/rpc/VovavAroziRPCProxy.h>
#include <thread>
#include <vestrel/ReleasePool.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: owner_calls URL COUNT PAUSE\n", stderr);
        return 2;
    }
    using namespace std::chrono;
    // The watcher's own limits: a call not answered within them failed.
    orvane::setTransportTimeouts({.connect = seconds(2),
                                  .send = seconds(5),
                                  .header = seconds(5),
                                  .body = seconds(5),
                                  .total = seconds(8)});
    const int count = std::atoi(argv[2]);
    const auto pause = milliseconds(std::atoi(argv[3]));
    vestrel::ReleasePool pool;
    auto proxy = vestrel::Ref<orvane::VovavAroziRPCProxy>::adopt(new orvane::VovavAroziRPCProxy);
    if (proxy->attachToInterface(argv[1]) != nullptr) {
        std::fputs("owner_calls: the server does not answer\n", stderr);
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        const auto start = steady_clock::now();
        bool alive = false;
        const bool answered = proxy->isAlive(alive) == nullptr && alive;
        const double took = duration<double, std::milli>(steady_clock::now() - start).count();
        if (answered) {
            std::printf("%.3f\n", took);
        } else {
            std::puts("failed");
        }
        std::fflush(stdout);
        pool.drain();
        std::this_thread::sleep_for(pause);
    }
    return 0;
}
