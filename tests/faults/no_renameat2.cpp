// Loaded into a program with LD_PRELOAD: renameat2 refuses every flag with EINVAL, as on a file
// system that can neither refuse to replace a name nor exchange two (some network and FUSE file
// systems). Each refusal appends its flags to the file named by TESSARY_RENAMEAT2_LOG, so that a
// test knows the program met the refusal and went on through its other way.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern "C" int renameat2(int, const char *, int, const char *, unsigned int flags) {
    if (const char *log = std::getenv("TESSARY_RENAMEAT2_LOG")) {
        const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            char line[32];
            const int length = std::snprintf(line, sizeof line, "%u\n", flags);
            if (::write(fd, line, std::size_t(length)) < 0) {
                // Nothing to do: the test then finds no record and says so.
            }
            ::close(fd);
        }
    }
    errno = EINVAL;
    return -1;
}
