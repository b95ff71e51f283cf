// A library to load with LD_PRELOAD that makes every flush to the disk
// (fsync, fdatasync) wait MOYUN_FLUSH_DELAY_MS milliseconds (fractions
// allowed) before it runs: the build machine's disk made as slow to flush as
// an office PC's. moyun_flush_count() tells how many flushes there were.

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

std::atomic<long> flushes{0};

long delayNanoseconds()
{
    static const long delay = [] {
        const char *text = std::getenv("MOYUN_FLUSH_DELAY_MS");
        return text ? long(std::strtod(text, nullptr) * 1e6) : 0L;
    }();
    return delay;
}

void delayFlush()
{
    ++flushes;
    const long delay = delayNanoseconds();
    if (delay <= 0)
        return;
    timespec left{delay / 1000000000L, delay % 1000000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

using FlushFn = int (*)(int);

FlushFn next(const char *name)
{
    return reinterpret_cast<FlushFn>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int fsync(int fd)
{
    static const FlushFn real = next("fsync");
    delayFlush();
    return real(fd);
}

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    static const FlushFn real = next("fdatasync");
    delayFlush();
    return real(fd);
}

__attribute__((visibility("default"))) long moyun_flush_count()
{
    return flushes.load();
}
}
