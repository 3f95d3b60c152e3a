// SPDX-License-Identifier: Apache-2.0
// Under LeakSanitizer only: fontconfig keeps its caches for the life of the
// process, and the application object that owns them is never destroyed, so
// the checker would report them at exit. Only fontconfig's allocations are excused.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
