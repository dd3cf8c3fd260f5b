# Norvika Door: the two commands a sysop needs are `make local` and `make check`.
BUILD    ?= build
PREFIX   ?= /usr/local
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := cmake make g++ pkg-config libncurses-dev libgtest-dev libgmock-dev libvterm-dev

.PHONY: all deps build local check bench install clean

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

bench: build
	@$(BUILD)/door_bench

install: build
	install -D -m 755 $(BUILD)/norvika-door $(DESTDIR)$(PREFIX)/bin/norvika-door
	@if [ -f doc/norvika-door.1 ]; then install -D -m 644 doc/norvika-door.1 $(DESTDIR)$(PREFIX)/share/man/man1/norvika-door.1; fi

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
