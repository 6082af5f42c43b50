# Sourced by build.sh and test.sh for sanitized builds: every report stops the program with a
# failing status, leaks included; the suppressions name the one-off leaks of system libraries.
_sanitizer_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:exitcode=86:detect_stack_use_after_return=0:strict_string_checks=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=87${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$_sanitizer_root/scripts/lsan.supp:print_suppressions=0:exitcode=88${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Software GL rasterises on the caller's thread: llvmpipe's worker threads, still winding down as
# a test ends, make the leak check's stop-the-world tracer crash at random under load.
export LP_NUM_THREADS=0
unset _sanitizer_root
