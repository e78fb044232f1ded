// Loads the library given, has many threads use its thread-local storage, and ends while they still
// run, as the program ends with the media backend's threads. In a sanitizer build the leak check
// runs at the end and looks at every thread.
#include <dlfcn.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

int main(int argc, char **argv) {
    void *library = argc > 1 ? dlopen(argv[1], RTLD_NOW) : nullptr;
    const auto touch = library ? reinterpret_cast<char *(*)()>(dlsym(library, "touchBlock")) : nullptr;
    if (!touch) {
        std::fprintf(stderr, "cannot load %s\n", argc > 1 ? argv[1] : "(none)");
        return 2;
    }
    // Enough blocks that some land where the sanitizer runtime misjudged them.
    const int threads = 300;
    std::mutex lock;
    std::condition_variable changed;
    int touched = 0;
    for (int i = 0; i < threads; ++i) {
        std::thread([&] {
            touch()[0] = 1;
            {
                const std::lock_guard<std::mutex> held(lock);
                ++touched;
                changed.notify_all();
            }
            for (;;) // until the process ends
                pause();
        }).detach();
    }
    std::unique_lock<std::mutex> held(lock);
    changed.wait(held, [&] { return touched == threads; });
    return 0;
}
