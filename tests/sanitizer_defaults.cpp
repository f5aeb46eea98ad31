// Linked into every program of the sanitizer build: a fault the sanitizers
// find ends the process with status 99, which no test takes for one of the
// tool's own statuses (1 is the sanitizers' usual one).
extern "C" const char* __asan_default_options()
{
    return "exitcode=99:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "exitcode=99:print_stacktrace=1";
}
