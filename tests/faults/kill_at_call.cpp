// Loaded into a program with LD_PRELOAD: kills it with SIGKILL just before its N-th change to a
// folder's names (a rename, a new link, a removal), N from TESSARY_KILL_AT_CALL. A test that kills
// at the first change, then at the second, and so on, sees what every moment in between leaves.
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

long changes = 0;

void change() {
    static const long killAt = [] {
        const char *value = std::getenv("TESSARY_KILL_AT_CALL");
        return value ? std::atol(value) : 0L;
    }();
    if (++changes == killAt)
        ::raise(SIGKILL);
}

template <typename Function> Function next(const char *name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int rename(const char *from, const char *to) {
    static const auto real = next<int (*)(const char *, const char *)>("rename");
    change();
    return real(from, to);
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to) {
    static const auto real = next<int (*)(int, const char *, int, const char *)>("renameat");
    change();
    return real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned flags) {
    static const auto real = next<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
    change();
    return real(fromFolder, from, toFolder, to, flags);
}

int link(const char *from, const char *to) {
    static const auto real = next<int (*)(const char *, const char *)>("link");
    change();
    return real(from, to);
}

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags) {
    static const auto real = next<int (*)(int, const char *, int, const char *, int)>("linkat");
    change();
    return real(fromFolder, from, toFolder, to, flags);
}

int unlink(const char *path) {
    static const auto real = next<int (*)(const char *)>("unlink");
    change();
    return real(path);
}

int unlinkat(int folder, const char *path, int flags) {
    static const auto real = next<int (*)(int, const char *, int)>("unlinkat");
    change();
    return real(folder, path, flags);
}

} // extern "C"
