// Compiled into every executable of a TESSARY_SANITIZE build: the sanitizers' settings, so a plain
// ctest run in that build reports the same as CI. The environment (ASAN_OPTIONS…) still overrides.

extern "C" {

// Leaks are reported: a test that leaks fails.
// The leak check leaves the thread-local storage of libraries loaded at run time (Qt's plugins, the
// media backend's GStreamer elements) out of what it looks through: this sanitizer runtime guesses
// where such a block lies from the C library of 2014, and with today's, a block that happens to
// start 16 bytes past a page boundary yields a made-up address, whose reading crashes the check as
// the program ends.
const char *__asan_default_options() {
    return "detect_leaks=1:check_initialization_order=1:intercept_tls_get_addr=0";
}

const char *__ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

// Memory that is not ours to free, each named by a third-party frame; nothing of the program's own.
const char *__lsan_default_suppressions() {
    return
        // The PulseAudio client behind Qt Multimedia leaks its context when no sound server answers,
        "leak:libpulse.so\n"
        // and with it the D-Bus connection it opened to look for one.
        "leak:libdbus-1.so\n"
        // The C library's resolver keeps a thread's name-server addresses past the end of a Qt lookup
        // thread that ends as the process does.
        "leak:res_context_send\n";
}
}
