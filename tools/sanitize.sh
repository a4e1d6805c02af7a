#!/usr/bin/env bash
# Builds the game and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in a build folder
# of their own and runs the whole ctest suite under them. Any report fails its test: undefined
# behaviour stops the process, and a leak fails it at exit. Leaks inside the system's display and GL
# libraries (not ours, and not fixable here) are suppressed by tools/lsan.supp; everything else that
# is reported is ours.
#
#   tools/sanitize.sh [BUILD_DIR]      (default: build-sanitize; JOBS=nproc, CC/CXX pick the compiler)
#
# .ci/run runs it after the README's test command. GCC works as it is; for clang install clang and
# libclang-rt-14-dev and run CC=clang CXX=clang++.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
# Absolute: the preloaded library below must be found from every test's own working folder.
build=$(realpath -m "${1:-$repo/build-sanitize}")
jobs=${JOBS:-$(nproc)}

# -O1 with line tables only (-g1): the reports still name function, file and line, and the build takes
# about two fifths of the CPU time of -O2 -g, which matters on CI's two cores. NDEBUG as in the game.
flags="-O1 -g1 -DNDEBUG"
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DTIPTOE_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$jobs"

# The GL driver (Mesa's swrast_dri.so, loaded by libglvnd) is unloaded at exit, before the leak check:
# what its globals still held then shows as leaks "in <unknown module>", which no suppression can
# name. Libraries that stay loaded keep their globals reachable and their frames named, so every test
# process gets a dlclose that leaves them loaded (Xvfb, started by the render tests, too; harmless).
keep=$build/keep-libraries.so
printf 'int dlclose(void* handle) { (void)handle; return 0; }\n' | cc -shared -fPIC -O2 -x c - -o "$keep"
export LD_PRELOAD=$keep

# verify_asan_link_order=0: the preloaded library comes before the sanitizer runtime.
export ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$repo/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest -j"$jobs" --output-on-failure
