#!/bin/sh
# make check, stage by stage: the build and its suites, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, the Debian package. Each stage's output goes to a log in its build
# folder; what is printed is one line a stage, ctest's closing lines, and at the end one line for the
# whole run. A stage that fails prints its log and stops the run.
#   tests/make-check.sh   (BUILD, SANITIZE_BUILD, DEB_BUILD, JOBS, DEVELOPER_FLAGS and MAKE from the Makefile)
set -u
: "${BUILD:=build}" "${SANITIZE_BUILD:=build-sanitize}" "${DEB_BUILD:=build-deb}" "${JOBS:=2}"
: "${DEVELOPER_FLAGS:=-DNORVIKA_WERROR=ON -DNORVIKA_REQUIRE_TESTS=ON}" "${MAKE:=make}"

# stage NAME LOG COMMAND...: runs the command with its output in LOG; on failure prints LOG and ends.
stage() {
    name=$1 log=$2
    shift 2
    mkdir -p "$(dirname "$log")"
    echo "== $name (log: $log)"
    if ! "$@" >"$log" 2>&1; then
        echo "== $name failed; its log, $log:"
        cat "$log"
        echo "make check: $name failed (log: $log)"
        exit 1
    fi
}

# ctest's closing lines (the "100% tests passed, 0 tests failed out of N" line, the time, what did
# not run), for whoever reads them, CI among them.
closing_lines() {
    sed -n '/tests passed, /,$p' "$1"
}

# "730 passed" (", 1 skipped" when ctest skipped some), from ctest's closing lines.
passed() {
    skipped=$(grep -c '(Skipped)$' "$1")
    sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$1" |
        { read -r failed total && echo "$((total - failed - skipped)) passed$([ "$skipped" = 0 ] || echo ", $skipped skipped")"; }
}

# DEVELOPER_FLAGS is a list of options, split on blanks on purpose.
# shellcheck disable=SC2086
configure_and_build() {
    folder=$1
    shift
    cmake -S . -B "$folder" "$@" $DEVELOPER_FLAGS && cmake --build "$folder" -j "$JOBS"
}

suites() {
    (cd "$1" && ctest --output-on-failure -j "$JOBS")
}

sanitized_suites() {
    (cd "$1" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$JOBS")
}

package() {
    $MAKE deb DEB_BUILD="$DEB_BUILD" && packaging/check-deb.sh "$(cat "$DEB_BUILD/package-name")" "$BUILD/door_e2e_tests"
}

stage "build" "$BUILD/check-build.log" configure_and_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
stage "tests" "$BUILD/check-tests.log" suites "$BUILD"
closing_lines "$BUILD/check-tests.log"
stage "build under the sanitizers" "$SANITIZE_BUILD/check-build.log" \
    configure_and_build "$SANITIZE_BUILD" -DCMAKE_BUILD_TYPE=Debug -DNORVIKA_SANITIZE=ON
stage "tests under AddressSanitizer and UndefinedBehaviorSanitizer" "$SANITIZE_BUILD/check-tests.log" \
    sanitized_suites "$SANITIZE_BUILD"
closing_lines "$SANITIZE_BUILD/check-tests.log"
stage "the Debian package, checked by lintian, unpacked, and the door in it run" "$BUILD/check-package.log" package
echo "   $(cat "$DEB_BUILD/package-name")"

echo "make check: tests $(passed "$BUILD/check-tests.log"), sanitizer tests $(passed "$SANITIZE_BUILD/check-tests.log")," \
    "package built and checked"
