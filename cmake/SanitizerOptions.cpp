// Compiled into every executable of a TESSARY_SANITIZE build: the sanitizers' settings, so a plain
// ctest run in that build reports the same as CI. The environment (ASAN_OPTIONS…) still overrides.

extern "C" {

// Leaks are reported: a test that leaks fails.
const char *__asan_default_options() {
    return "detect_leaks=1:check_initialization_order=1";
}

const char *__ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

// Memory that is not ours to free: the PulseAudio client behind Qt Multimedia leaks its context
// (and a D-Bus connection) when no sound server answers; the C library's resolver keeps a thread's
// name-server addresses past the end of a Qt lookup thread that ends as the process does.
const char *__lsan_default_suppressions() {
    return "leak:libpulse.so\n"
           "leak:libdbus-1.so\n"
           "leak:res_context_send\n";
}
}
