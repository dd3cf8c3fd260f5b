#!/bin/sh
# make check's stages (tests/make-check.sh) on stand-ins for cmake, ctest and make: a run that
# passes prints one line a stage, ctest's closing lines and one line for the whole run, and nothing
# of what the stages say; a stage that fails prints its log and stops there.
#   tests/make_check_test.sh SOURCE-DIR
set -u
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}

# The stand-ins: a build that says a lot, and a ctest that says it ran 12 tests, one of them
# skipped, or (with FAILING_SUITE set) that one failed.
mkdir -p "$scratch/bin" "$scratch/tree/packaging"
cat >"$scratch/bin/cmake" <<'EOF'
#!/bin/sh
i=0
while [ $i -lt 500 ]; do echo "[ 50%] Building CXX object $i"; i=$((i + 1)); done
EOF
cat >"$scratch/bin/ctest" <<'EOF'
#!/bin/sh
echo "Test project $(pwd)"
echo "  1/12 Test  #1: Suite.Case ...   Passed    0.01 sec"
if [ -n "${FAILING_SUITE:-}" ] && [ "$(basename "$(pwd)")" = "$FAILING_SUITE" ]; then
    echo "[  FAILED  ] Suite.Broken"
    printf '\n92%% tests passed, 1 tests failed out of 12\n\nTotal Test time (real) =   1.00 sec\n'
    exit 8
fi
printf '\n100%% tests passed, 0 tests failed out of 12\n\nTotal Test time (real) =   1.00 sec\n'
printf '\nThe following tests did not run:\n\t7 - Suite.Skipped (Skipped)\n'
EOF
cat >"$scratch/bin/make" <<'EOF'
#!/bin/sh
i=0
while [ $i -lt 300 ]; do echo "N: running with root privileges is not recommended $i"; i=$((i + 1)); done
mkdir -p build-deb && echo norvika-door_9.9_amd64.deb >build-deb/package-name
EOF
printf '#!/bin/sh\necho "Norvika Door 9.9"\n' >"$scratch/tree/packaging/check-deb.sh"
chmod +x "$scratch/bin/cmake" "$scratch/bin/ctest" "$scratch/bin/make" "$scratch/tree/packaging/check-deb.sh"

run() {
    (cd "$scratch/tree" && PATH="$scratch/bin:$PATH" MAKE=make BUILD=build SANITIZE_BUILD=build-sanitize \
        DEB_BUILD=build-deb JOBS=2 "$source_dir/tests/make-check.sh")
}

said=$(run)
status=$?
[ "$status" = 0 ] || fail "a run that passes ends with status $status"
last=$(printf '%s\n' "$said" | tail -n 1)
expected="make check: tests 11 passed, 1 skipped, sanitizer tests 11 passed, 1 skipped, package built and checked"
[ "$last" = "$expected" ] || fail "the last line is \"$last\", not \"$expected\""
[ "$(printf '%s\n' "$said" | grep -c '^100% tests passed, 0 tests failed out of 12$')" = 2 ] ||
    fail "ctest's closing line is not there for both suites"
printf '%s\n' "$said" | grep -q 'Building CXX\|root privileges' && fail "what the stages say was printed"
[ "$(printf '%s\n' "$said" | wc -l)" -lt 40 ] || fail "a run that passes printed $(printf '%s\n' "$said" | wc -l) lines"
for log in build/check-build.log build/check-tests.log build-sanitize/check-build.log build-sanitize/check-tests.log \
    build/check-package.log; do
    [ -s "$scratch/tree/$log" ] || fail "no $log"
done
rm -rf "$scratch/tree/build" "$scratch/tree/build-sanitize" "$scratch/tree/build-deb"

said=$(FAILING_SUITE=build-sanitize run)
status=$?
[ "$status" != 0 ] || fail "a run whose sanitizer tests fail ends with status 0"
printf '%s\n' "$said" | grep -q 'Suite.Broken' || fail "the failing stage's log was not printed"
printf '%s\n' "$said" | tail -n 1 | grep -q '^make check: tests under .* failed (log: build-sanitize/check-tests.log)$' ||
    fail "the last line does not name the stage that failed: $(printf '%s\n' "$said" | tail -n 1)"
[ -e "$scratch/tree/build/check-package.log" ] && fail "the package was built after a stage failed"

[ "$failures" = 0 ] || exit 1
echo "make check's stages: one line each, ctest's closing lines, one last line; a failing stage's log"
