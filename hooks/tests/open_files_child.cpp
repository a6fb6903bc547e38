// Opens each argument after the first in turn, by open, openat and fopen in
// rotation, and writes what each call answered ("ok" or the errno value),
// one line each, into the file named first (made with creat, which the shim
// leaves alone).

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    const int out = ::creat(argv[1], 0600);
    if (out < 0) {
        return 1;
    }
    for (int n = 2; n < argc; ++n) {
        const char* path = argv[n];
        int error = 0;
        bool opened = false;
        switch (n % 3) {
        case 0: {
            const int fd = ::open(path, O_RDONLY);
            error = errno;
            opened = fd >= 0;
            if (opened) {
                ::close(fd);
            }
            break;
        }
        case 1: {
            const int fd = ::openat(AT_FDCWD, path, O_RDONLY);
            error = errno;
            opened = fd >= 0;
            if (opened) {
                ::close(fd);
            }
            break;
        }
        default: {
            FILE* file = std::fopen(path, "r");
            error = errno;
            opened = file != nullptr;
            if (opened) {
                std::fclose(file);
            }
            break;
        }
        }
        if (opened) {
            ::dprintf(out, "%s ok\n", path);
        } else {
            ::dprintf(out, "%s errno %d\n", path, error);
        }
    }
    ::close(out);
    return 0;
}
