# Norvika Door: the two commands a sysop needs are `make local` and `make check`.
BUILD    ?= build
PREFIX   ?= /usr/local
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory
PACKAGES := cmake make g++ pkg-config libncurses-dev libgtest-dev libgmock-dev libvterm-dev

.PHONY: all deps build local check fuzz bench install clean

all: build

# Installs the Debian packages the build and the tests need, when they are missing.
deps:
	@missing=""; \
	if command -v dpkg-query >/dev/null 2>&1; then \
	  for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	  done; \
	  if [ -n "$$missing" ]; then \
	    echo "Installing:$$missing"; \
	    if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO=sudo; fi; \
	    $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	  fi; \
	else \
	  echo "Not a Debian system: make sure these packages (or their equivalents) are installed: $(PACKAGES)"; \
	fi

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

local: build
	@mkdir -p run
	@cd run && ../$(BUILD)/norvika-door LOCAL

SANITIZE_BUILD ?= build-sanitize

check: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@echo "== the same suites under AddressSanitizer and UndefinedBehaviorSanitizer"
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DNORVIKA_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

# Each fuzz target runs for FUZZ_SECONDS on its corpus (fuzz/corpus/<target>); what it finds is left in
# build-fuzz/findings/<target> and the run fails.
fuzz: deps
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang (Debian package clang)"; exit 1; }
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVIKA_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@set -e; for source in fuzz/fuzz_*.cpp; do \
	  name=$$(basename $$source .cpp); \
	  mkdir -p fuzz/corpus/$$name $(FUZZ_BUILD)/findings/$$name $(FUZZ_BUILD)/work/$$name; \
	  echo "== $$name for $(FUZZ_SECONDS) s"; \
	  if (cd $(FUZZ_BUILD)/findings/$$name && ../../$$name -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	     -timeout=10 -print_final_stats=1 ../../work/$$name ../../../fuzz/corpus/$$name > ../../$$name.log 2>&1); \
	  then tail -3 $(FUZZ_BUILD)/$$name.log; \
	  else tail -40 $(FUZZ_BUILD)/$$name.log; echo "$$name found a fault: see $(FUZZ_BUILD)/findings/$$name"; exit 1; fi; \
	done

bench: build
	@$(BUILD)/door_bench

install: build
	install -D -m 755 $(BUILD)/norvika-door $(DESTDIR)$(PREFIX)/bin/norvika-door
	install -D -m 644 doc/norvika-door.1 $(DESTDIR)$(PREFIX)/share/man/man1/norvika-door.1

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
