# Norvika Door: the two commands a sysop needs are `make local` and `make check`.
BUILD    ?= build
PREFIX   ?= /usr/local
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory
# What each part needs, by what provides it: a command on the PATH (cmd:NAME:PACKAGE) or a
# pkg-config module (pc:NAME:PACKAGE) or a module of the system's Python (py:NAME:PACKAGE), with
# the Debian package that brings it. The tests' packages of the npm registry are in
# tests/npm/package.json, installed into each build folder by tests/make-check.sh.
BUILD_NEEDS := cmd:cmake:cmake cmd:make:make cmd:g++:g++ cmd:pkg-config:pkg-config pc:ncursesw:libncurses-dev \
               pc:nlohmann_json:nlohmann-json3-dev
# Chromium loads the web page as a visitor's browser does; CHROMIUM=PROGRAM names another than the
# PATH's chromium.
CHROMIUM_NEED := $(if $(CHROMIUM),,cmd:chromium:chromium)
TEST_NEEDS  := pc:gtest:libgtest-dev pc:gmock:libgmock-dev pc:vterm:libvterm-dev py:html5lib:python3-html5lib \
               cmd:node:nodejs cmd:npm:npm $(CHROMIUM_NEED)
FUZZ_NEEDS  := cmd:clang++:clang
# The bench counts the system calls of a keystroke with strace.
BENCH_NEEDS := cmd:strace:strace
# Chromium draws the documentation's pictures too.
PICTURE_NEEDS := $(CHROMIUM_NEED) cmd:pngquant:pngquant
DEB_NEEDS   := cmd:dpkg-deb:dpkg cmd:dpkg-buildflags:dpkg-dev cmd:dpkg-shlibdeps:dpkg-dev cmd:strip:binutils \
               cmd:gzip:gzip cmd:lintian:lintian

.PHONY: all deps test-deps deb-deps build local check deb fuzz bench code-order pictures install clean

all: build

# Installs the Debian packages that provide what is missing (through sudo when not root). With
# NO_DEPS=1, or where there is no apt-get, it prints the install line and stops instead.
define install_needs
	@missing=""; \
	for need in $(1); do \
	  kind=$${need%%:*}; rest=$${need#*:}; name=$${rest%%:*}; package=$${rest#*:}; \
	  case $$kind in \
	    cmd) command -v $$name >/dev/null 2>&1 || missing="$$missing $$package";; \
	    pc) pkg-config --exists $$name 2>/dev/null || missing="$$missing $$package";; \
	    py) /usr/bin/python3 -c "import $$name" 2>/dev/null || missing="$$missing $$package";; \
	  esac; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then sudo=""; else sudo="sudo "; fi; \
	  line="$${sudo}apt-get install -y$$missing"; \
	  if [ "$(NO_DEPS)" = 1 ] || ! command -v apt-get >/dev/null 2>&1; then \
	    echo "Missing:$$missing"; \
	    echo "On Debian or Ubuntu, install them with: $$line"; \
	    exit 1; \
	  fi; \
	  echo "Installing what is missing: $$line"; \
	  $${sudo}apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$line -qq; \
	fi
endef

# The tests' npm packages (tests/npm: the HJSON parser the guide's ENiGMA snippets are read with),
# installed into BUILD/npm as the lock file gives them, again only when the lock file changed.
deps:
	$(call install_needs,$(BUILD_NEEDS))

test-deps: deps
	$(call install_needs,$(TEST_NEEDS))

deb-deps: deps
	$(call install_needs,$(DEB_NEEDS))

# The door alone (build/norvika-door): the tests and the benchmarks are built by make check and
# make bench.
build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target norvika-door

# Developers and CI build with warnings as errors and every suite.
DEVELOPER_FLAGS := -DNORVIKA_WERROR=ON -DNORVIKA_REQUIRE_TESTS=ON

local: build
	@mkdir -p run
	@cd run && ../$(BUILD)/norvika-door LOCAL

SANITIZE_BUILD ?= build-sanitize
DEB_BUILD ?= build-deb
# Who the package names as its maintainer.
MAINTAINER ?= Norvika Door maintainers <maintainers@norvika.example>

# The Debian package, norvika-door_VERSION_ARCH.deb here, from a build of its own with Debian's
# flags; Debian's package checker must find no error in it.
deb: deb-deps
	@packaging/build-deb.sh $(DEB_BUILD) . "$(MAINTAINER)"
	@echo "== $$(cat $(DEB_BUILD)/package-name), checked by lintian"
	@lintian --fail-on error "$$(cat $(DEB_BUILD)/package-name)"

# Every suite, then the same under the sanitizers, then the package: one line a stage, ctest's
# closing lines, and a last line for the whole run; each stage's output is in a log in its build
# folder (check-build.log, check-tests.log, check-package.log), printed when the stage fails.
check: test-deps deb-deps
	@BUILD="$(BUILD)" SANITIZE_BUILD="$(SANITIZE_BUILD)" DEB_BUILD="$(DEB_BUILD)" JOBS="$(JOBS)" \
	  DEVELOPER_FLAGS="$(DEVELOPER_FLAGS)" MAKE="$(MAKE)" CHROMIUM="$(CHROMIUM)" tests/make-check.sh

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

# Each fuzz target runs for FUZZ_SECONDS on its corpus (fuzz/corpus/<target>); what it finds is left in
# build-fuzz/findings/<target> and the run fails.
fuzz: test-deps
	$(call install_needs,$(FUZZ_NEEDS))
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

bench: test-deps build
	$(call install_needs,$(BENCH_NEEDS))
	@cmake --build $(BUILD) -j $(JOBS) --target door_bench
	@$(BUILD)/door_bench

# The order of the door's code in its link (cmake/door_code_order.ld): a call is traced one
# instruction at a time, and what it ran is laid out together. Run it after changes to what a call
# runs, then make bench; the link map comes from the statically linked door.
code-order: test-deps build
	@cmake --build $(BUILD) -j $(JOBS) --target door_bench
	@test -f $(BUILD)/norvika-door.map || { echo "the door is not linked statically here: no code order"; exit 1; }
	@$(BUILD)/door_bench --trace-code $(BUILD)/code-run.txt
	@/usr/bin/python3 bench/code_order/code_order.py $(BUILD)/norvika-door.map $(BUILD)/code-run.txt cmake/door_code_order.ld
	@cmake --build $(BUILD) -j $(JOBS) --target norvika-door

# The documentation's pictures (doc/pictures/*.png): the directory's web page of 3 and of 150 boards
# as headless Chromium draws it 1280 and 390 pixels wide. Not part of make check.
pictures: build
	$(call install_needs,$(PICTURE_NEEDS))
	@CHROMIUM="$(CHROMIUM)" doc/pictures/make-pictures.sh $(BUILD)/norvika-door doc/pictures

install: build
	install -D -m 755 $(BUILD)/norvika-door $(DESTDIR)$(PREFIX)/bin/norvika-door
	install -D -m 644 doc/norvika-door.1 $(DESTDIR)$(PREFIX)/share/man/man1/norvika-door.1
	install -D -m 644 completion/norvika-door.bash $(DESTDIR)$(PREFIX)/share/bash-completion/completions/norvika-door

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) norvika-door_*.deb
