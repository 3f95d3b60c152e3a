// SPDX-License-Identifier: Apache-2.0
// Qt's font database keeps fontconfig patterns for the life of the process
// and the application object is never destroyed, so the leak checker would
// report them at exit. Only fontconfig's own allocations are excused.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
