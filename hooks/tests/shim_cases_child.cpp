// What the preload shim must survive in the program it is loaded into, one
// case per first argument, the file to open second. Exits with 0 when the
// program saw no difference, else with the number of the check that failed.
//   signal       a signal handler opens the file while the main thread is in malloc
//   close-range  the program closes every descriptor, then makes a socket pair
//   threads      250 threads open the file under a limit of 400 descriptors,
//                then the main thread opens it 200 times
//   reused       the program puts its own socket where the shim keeps its
//                socket, then opens the file again
//   vfork        a vfork child closes every descriptor and opens the file;
//                then the parent opens it again

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <pthread.h>
#include <string_view>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char* file = nullptr;
std::atomic<int> handled{0};
// Where the signaller and the main thread share one core, or wait for one on
// a busy machine, each signal costs the main thread a turn of the scheduler
// (several milliseconds), so the count sets how long this case runs: enough
// to land many times inside malloc, few enough to end well within the
// parent's wait on a loaded machine with two cores.
constexpr int kSignalsHandled = 500;

void openAndClose() {
    const int fd = ::open(file, O_RDONLY);
    if (fd >= 0) {
        ::close(fd);
    }
}

void onSignal(int) {
    const int saved = errno;
    openAndClose();
    handled.fetch_add(1);
    errno = saved;
}

int signalCase() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, nullptr);
    const pthread_t main = ::pthread_self();
    std::atomic<bool> done{false};
    pthread_t signaller;
    ::pthread_create(
        &signaller, nullptr,
        [](void* argument) -> void* {
            auto* state = static_cast<std::pair<pthread_t, std::atomic<bool>*>*>(argument);
            while (!state->second->load()) {
                ::pthread_kill(state->first, SIGUSR1);
                ::sched_yield();
            }
            return nullptr;
        },
        new std::pair<pthread_t, std::atomic<bool>*>(main, &done));
    // The main thread lives in malloc and free while the signals arrive.
    while (handled.load() < kSignalsHandled) {
        void* blocks[16];
        for (auto& block : blocks) {
            block = std::malloc(64 + std::rand() % 4096);
        }
        for (auto* block : blocks) {
            std::free(block);
        }
    }
    done = true;
    ::pthread_join(signaller, nullptr);
    return 0;
}

int closeRangeCase() {
    openAndClose();
    ::syscall(SYS_close_range, 3u, ~0u, 0u);
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_DGRAM, 0, pair) != 0) {
        return 10;
    }
    // A message of the program's own waits in its socket while the file is opened.
    const char mark = 'm';
    if (::send(pair[1], &mark, 1, 0) != 1) {
        return 10;
    }
    for (int i = 0; i < 10; ++i) {
        openAndClose();
    }
    char byte = 0;
    if (::recv(pair[0], &byte, 1, MSG_DONTWAIT) != 1 || byte != mark) {
        return 14; // the program's own message was taken from its socket
    }
    if (::recv(pair[1], &byte, 1, MSG_DONTWAIT) >= 0 || errno != EAGAIN) {
        return 11; // something was written into the program's own socket
    }
    if (::fcntl(pair[0], F_GETFD) < 0 || ::fcntl(pair[1], F_GETFD) < 0) {
        return 12; // the program's socket was closed behind its back
    }
    // Nothing else is open: 0, 1, 2 and the pair.
    for (int fd = 3; fd < 64; ++fd) {
        if (fd != pair[0] && fd != pair[1] && ::fcntl(fd, F_GETFD) >= 0) {
            return 13;
        }
    }
    return 0;
}

int threadsCase() {
    const rlimit limit{400, 400};
    ::setrlimit(RLIMIT_NOFILE, &limit);
    constexpr int kThreads = 250;
    static pthread_barrier_t opened;
    ::pthread_barrier_init(&opened, nullptr, kThreads + 1);
    static pthread_barrier_t end;
    ::pthread_barrier_init(&end, nullptr, kThreads + 1);
    std::vector<pthread_t> threads(kThreads);
    for (auto& thread : threads) {
        ::pthread_create(
            &thread, nullptr,
            [](void*) -> void* {
                openAndClose();
                ::pthread_barrier_wait(&opened);
                ::pthread_barrier_wait(&end);
                return nullptr;
            },
            nullptr);
    }
    ::pthread_barrier_wait(&opened);
    int failed = 0;
    std::vector<int> open;
    for (int i = 0; i < 200; ++i) {
        const int fd = ::open(file, O_RDONLY);
        if (fd < 0) {
            ++failed;
        } else {
            open.push_back(fd);
        }
    }
    ::pthread_barrier_wait(&end);
    for (auto& thread : threads) {
        ::pthread_join(thread, nullptr);
    }
    return failed == 0 ? 0 : 20;
}

// The descriptors open in this process, from 3 up to the limit.
std::vector<int> openDescriptors() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    std::vector<int> open;
    for (int fd = 3; fd < static_cast<int>(limit.rlim_cur); ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0) {
            open.push_back(fd);
        }
    }
    return open;
}

int reusedCase() {
    const auto before = openDescriptors();
    openAndClose();
    int kept = -1;
    for (const int fd : openDescriptors()) {
        struct stat status {};
        if (std::find(before.begin(), before.end(), fd) == before.end() &&
            ::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode)) {
            kept = fd;
        }
    }
    if (kept < 0) {
        return 30; // no socket kept: each open pays for a new one
    }
    // A connected pair of the program's own, one end where the socket was.
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_DGRAM, 0, pair) != 0 || ::dup2(pair[0], kept) != kept) {
        return 31;
    }
    openAndClose();
    char byte = 0;
    if (::recv(pair[1], &byte, 1, MSG_DONTWAIT) >= 0 || errno != EAGAIN) {
        return 32; // the report went into the program's own socket
    }
    if (::fcntl(kept, F_GETFD) < 0) {
        return 33; // the program's descriptor was closed behind its back
    }
    return 0;
}

int vforkCase() {
    openAndClose();
    const auto before = openDescriptors();
    const pid_t child = ::vfork();
    if (child == 0) {
        ::syscall(SYS_close_range, 3u, ~0u, 0u);
        openAndClose();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || status != 0) {
        return 40;
    }
    openAndClose();
    if (openDescriptors() != before) {
        return 41; // the child's open left a descriptor open, or closed one, in the parent
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    file = argv[2];
    const std::string_view which = argv[1];
    if (which == "signal") {
        return signalCase();
    }
    if (which == "close-range") {
        return closeRangeCase();
    }
    if (which == "threads") {
        return threadsCase();
    }
    if (which == "reused") {
        return reusedCase();
    }
    if (which == "vfork") {
        return vforkCase();
    }
    return 2;
}
