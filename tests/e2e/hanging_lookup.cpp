// Preloaded into the program, it makes every name lookup hang the way one does when the configured
// DNS server cannot be reached: the system gives up only after many seconds.
#include <netdb.h>
#include <unistd.h>

extern "C" int getaddrinfo(const char *, const char *, const addrinfo *, addrinfo **) {
    sleep(60);
    return EAI_AGAIN;
}
