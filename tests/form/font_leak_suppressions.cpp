// The form measures text through Qt, whose font database keeps fontconfig
// patterns for the life of the process; only those allocations are excused.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
