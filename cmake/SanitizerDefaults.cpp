// Run-time options of the sanitizer build, linked into every executable of that build. The
// runtimes call these before main; options given in the environment still take precedence.
//
// Leaks are checked at exit, with the committed suppressions for libraries outside this
// repository only. Undefined behaviour and memory errors end the process with a report, so a
// fault fails its test instead of scrolling past.

#ifndef PALVANE_LSAN_SUPPRESSIONS
#error "PALVANE_LSAN_SUPPRESSIONS must name the suppressions file"
#endif

extern "C" {

const char* __asan_default_options() {
    return "detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:"
           "strict_init_order=1:abort_on_error=0:halt_on_error=1";
}

const char* __lsan_default_options() {
    return "suppressions=" PALVANE_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

} // extern "C"
