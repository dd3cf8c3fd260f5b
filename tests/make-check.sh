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
    cmake -S . -B "$folder" "$@" $DEVELOPER_FLAGS && npm_needs "$folder" && cmake --build "$folder" -j "$JOBS"
}

# The tests' packages of the npm registry (tests/npm/package-lock.json) in the build folder's npm/,
# installed again only when the lock file changed.
npm_needs() {
    [ -f tests/npm/package-lock.json ] || return 0
    if cmp -s tests/npm/package-lock.json "$1/npm/package-lock.json" && [ -d "$1/npm/node_modules" ]; then
        return 0
    fi
    echo "Installing the tests' npm packages into $1/npm"
    mkdir -p "$1/npm" && cp tests/npm/package.json tests/npm/package-lock.json "$1/npm/" &&
        npm ci --prefix "$1/npm" --no-audit --no-fund --loglevel=error >/dev/null ||
        { rm -f "$1/npm/package-lock.json"; echo "npm ci failed: the tests' npm packages are missing"; return 1; }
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
