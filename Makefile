# Front door of the build.  Everything goes through CMake into build/ (the
# sanitizer build into build-sanitize/, and so on).  BUILD=dir moves every
# folder the targets make: the sanitizer build into dir-sanitize, the core
# fuzzers into dir-fuzz, make tcl9 into dir-tcl9, make cross into
# dir-ARCH, make windows into dir-windows, make sanitize TCL=9 into
# dir-tcl9-sanitize, make coverage into dir-coverage (and dir-tcl9-coverage),
# make compat into dir/compat and the peer tests into dir/peer.
# ./configure --with-tcl=DIR writes config.mk (not in the tree): the tclsh
# of that Tcl and the CMake settings of the build for it (ZV_CONFIGURE_OPTIONS).
-include config.mk
TCLSH    ?= tclsh
# The module is built for the Tcl that TCLSH runs: TCLSH=tclsh9.0 builds
# the Tcl 9 module (in build9, against that Tcl's headers and stubs).
TCL_MAJOR := $(shell echo 'puts [lindex [split [info tclversion] .] 0]' | $(TCLSH) 2>/dev/null)
BUILD    ?= $(if $(filter 9,$(TCL_MAJOR)),build9,build)
# The stem of the other folders: BUILD when it is given, else build.
ROOT     := $(if $(filter file,$(origin BUILD)),build,$(patsubst %/,%,$(BUILD)))
SANITIZE ?= $(ROOT)-sanitize
CMAKE    ?= cmake
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
# A make variable as one shell word, exactly as given: pass it
# $(value NAME), so that a "$" in a path stays a "$".
shell-word = '$(subst ','\'',$(1))'
# A TCLSH given on the command line or in the environment that names no
# interpreter stops every target that builds (./configure checked its own).
ifneq ($(filter command environment,$(firstword $(origin TCLSH))),)
ifeq ($(shell command -v $(call shell-word,$(TCLSH)) 2>/dev/null),)
ifneq ($(filter-out clean,$(or $(MAKECMDGOALS),all)),)
$(error TCLSH=$(TCLSH): no such Tcl interpreter (neither a file nor a command on PATH))
endif
endif
endif
# A path with a line break cannot be recorded one a line: refused.
define newline


endef
$(foreach v,PREFIX DESTDIR,$(if $(findstring $(newline),$(value $(v))),$(error $(v) holds a line break: a path with one cannot be recorded)))
TCLSH_OPTION := $(if $(filter-out tclsh,$(TCLSH)),-DTCLSH=$(if $(findstring /,$(TCLSH)),$(abspath $(TCLSH)),$(shell command -v $(TCLSH))))
# PREFIX=dir: the install prefix, when the build folder is configured, and
# the one make install and make uninstall use (any characters: it is
# passed on as one word).
PREFIX   ?=
TCLSH_OPTION += $(if $(value PREFIX),-DCMAKE_INSTALL_PREFIX=$(call shell-word,$(value PREFIX)))
# A configured tree: its settings, and the build folder configured again
# when config.mk is newer than the folder's cache.
ifneq ($(ZV_CONFIGURE_OPTIONS),)
TCLSH_OPTION := $(ZV_CONFIGURE_OPTIONS) $(if $(value PREFIX),-DCMAKE_INSTALL_PREFIX=$(call shell-word,$(value PREFIX)))
CONFIG_NEWER = [ ! config.mk -nt $(1)/CMakeCache.txt ] &&
endif

# The module's name, file and version come from the build: CMake writes
# them into module.txt in each build folder; "module" is the target of the
# module alone.
MODULE_INFO = sed -n 's/^$(2)=//p' $(1)/module.txt

.PHONY: all configure configure-sanitize test demo doc dist dist-check test-installed distclean bench bench-both bench-compare install install-layouts uninstall sanitize coverage clean fuzz fuzz-replay fuzz-cores leakcheck compat cross windows peer-tests tcl9

# Configures a build folder (with Ninja where it is installed) whenever its
# build files are missing, as after a configure that failed half-way: the
# cache alone is not enough.
CMAKE_FOLDER = CMAKE="$(CMAKE)" tools/cmake-folder.sh

all: configure
	$(CMAKE) --build $(BUILD) -j $(JOBS)

configure:
	@ZV_RECONFIGURE=$$($(call CONFIG_NEWER,$(BUILD)) echo 0 || echo 1) \
	  $(CMAKE_FOLDER) $(BUILD) -S . -DCMAKE_BUILD_TYPE=Release $(TCLSH_OPTION)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The tcltest files (tests/all.tcl) against the installed copy that
# [package require zoVormel] finds in TCLSH, no build folder used; with
# INSTALLED=dir that folder first on auto_path (a DESTDIR stage, say).
# TESTFLAGS: tcltest's options (-file hash.test, -match ..., -verbose bpe).
INSTALLED ?=
TESTFLAGS ?=
test-installed:
	$(TCLSH) tests/all.tcl -installed $(if $(INSTALLED),"$(INSTALLED)") $(TESTFLAGS)

# The module alone: the tour needs nothing the tests need.
demo: configure
	$(CMAKE) --build $(BUILD) -j $(JOBS) --target module
	ZOVORMEL_BUILD_DIR=$(BUILD) $(TCLSH) examples/tour.tcl

# The manual in HTML: build/doc/zoVormel.html, made by Tcl 9.0.4's own
# converter from its source archive in TCL_SOURCES (unpacked into the build
# folder, run there by DOC_TCLSH, Tcl 8.6 or later); a warning about the
# page fails it.
DOC_TCLSH ?= $(TCLSH)
doc:
	TCL_SOURCES="$(TCL_SOURCES)" TCLSH="$(DOC_TCLSH)" tools/doc.sh "$(ROOT)/doc"

# The release tarball: build/zoVormel-VERSION.tar.gz, the tracked tree of
# the commit checked out (HEAD) under zoVormel-VERSION/, as git archive
# gives it.  Built, tested and installed from as a packager does by
# tools/dist-check.sh (make dist-check).
VERSION := $(shell awk '/^project.zoVormel / {for (i = 1; i < NF; i++) if ($$i == "VERSION") print $$(i + 1)}' CMakeLists.txt)
DIST     = $(ROOT)/zoVormel-$(VERSION).tar.gz
dist:
	@git rev-parse --verify -q HEAD >/dev/null || { echo "make dist: not a git checkout: the tarball is made from git's tracked tree" >&2; exit 1; }
	@mkdir -p $(ROOT)
	git archive --format=tar.gz --prefix=zoVormel-$(VERSION)/ -o $(DIST) HEAD
	@echo "make dist: $(DIST)"
	@git diff --quiet HEAD || echo "make dist: (changes not committed are not in it)"

# The tarball as a packager takes it: unpacked into a temporary folder,
# ./configure --with-tcl=DIST_TCL, make, make test, make install into a
# DESTDIR stage, and the suite against that installed copy with the build
# folder gone.
DIST_TCL ?= /usr/lib/tcl8.6
dist-check: dist
	JOBS=$(JOBS) tools/dist-check.sh "$(DIST)" "$(DIST_TCL)"

# make bench saves its goals and the whole table's ratios in the build
# folder (bench-goals.txt).  make bench TCL=9 runs the same rows in the
# tclsh9.0 of make tcl9 (built first when missing, with the bench peers),
# Tcl 9's own commands as the peers and tcllib 2.0's Tcl code (unpacked from
# TCL_SOURCES) where the rows use tcllib, and then prints the goals of both
# side by side when the 8.6 run's file is there: each ratio in 9 as a share
# of the one in 8.6.  make bench-both runs both; make bench-compare prints
# the side by side of the two saved runs again.
TCL         ?=
BENCH_GOALS  = bench-goals.txt
BENCH_TCLLIB = tcllib-2.0/modules
ifeq ($(TCL),9)
BENCH_BUILD  = $(TCL9_BUILD)
BENCH_TCLSH  = $(TCL9_BUILD)/tcl/bin/tclsh9.0
bench:
	$(TCL9_SH) module
	$(CMAKE) --build $(TCL9_BUILD) -j $(JOBS)
	$(BENCH_RUN)
else
BENCH_BUILD  = $(BUILD)
BENCH_TCLSH  = $(TCLSH)
bench: all
	$(BENCH_RUN)
endif
# tcllib's struct, cmdline and sha1 modules for a Tcl 9 run (Debian's tcllib
# is installed for 8.6 only), once.
BENCH_RUN = \
	@if [ "$$(echo 'puts [package vsatisfies [info tclversion] 9-]' | $(BENCH_TCLSH))" = 1 ]; then \
	  test -f $(BENCH_BUILD)/bench-tcllib/$(BENCH_TCLLIB)/struct/pkgIndex.tcl || { \
	    mkdir -p $(BENCH_BUILD)/bench-tcllib && \
	    tar xJf "$(TCL_SOURCES)/tcllib-2.0-src.tar.xz" -C $(BENCH_BUILD)/bench-tcllib \
	      --wildcards 'tcllib-2.0/modules/struct/*' 'tcllib-2.0/modules/cmdline/*' 'tcllib-2.0/modules/sha1/*'; } || \
	    echo "make bench: tcllib 2.0 not unpacked from TCL_SOURCES=$(TCL_SOURCES): its rows will say the peer is absent"; \
	  export TCLLIBPATH="$(abspath $(BENCH_BUILD))/bench-tcllib/$(BENCH_TCLLIB)"; \
	  $(BENCH_TCLSH) bench/run.tcl -save $(BENCH_BUILD)/$(BENCH_GOALS) $(BENCH_BUILD) || exit 1; \
	  if [ -f $(ROOT)/$(BENCH_GOALS) ]; then \
	    echo; $(BENCH_TCLSH) bench/run.tcl -compare $(ROOT)/$(BENCH_GOALS) $(BENCH_BUILD)/$(BENCH_GOALS); \
	  else echo "(no $(ROOT)/$(BENCH_GOALS) of a Tcl 8.6 run to compare with: make bench first)"; fi; \
	else \
	  $(TCLSH) bench/run.tcl -save $(BENCH_BUILD)/$(BENCH_GOALS) $(BENCH_BUILD); \
	fi

bench-both:
	$(MAKE) bench
	$(MAKE) bench TCL=9

bench-compare:
	$(TCLSH) bench/run.tcl -compare $(ROOT)/$(BENCH_GOALS) $(TCL9_BUILD)/$(BENCH_GOALS)

# Installs the module of BUILD, and beside it the modules that the other
# builds have made (build: Tcl 8; build9 or make tcl9's build-tcl9: Tcl 9),
# into one package folder that tclsh8.6 and tclsh9.0 both load from: the
# one the build's Tcl searches for the prefix given now (tools/install.tcl),
# with the licence beside it and the manual page in the man folder.
# PREFIX=dir installs into that prefix, DESTDIR=dir stages the install
# there, TCLSH=tclsh installs for that interpreter.  Each install keeps a
# record in BUILD/install-records of what it wrote, for its DESTDIR and
# prefix.
DESTDIR  ?=
# (With BUILD=dir given, the other build is make tcl9's dir-tcl9.)
OTHER_BUILDS = $(filter-out $(BUILD),$(if $(filter file,$(origin BUILD)),build build9) $(TCL9_BUILD))
# The builds whose modules go in beside BUILD's (INSTALL_WITH= installs
# BUILD's alone), and those whose installs may share the package folder
# with BUILD's: what one of them still holds there stays until its own
# uninstall.
INSTALL_WITH  ?= $(OTHER_BUILDS)
INSTALL_PEERS ?= $(OTHER_BUILDS)
PEER_RECORDS = nl=$$(printf '\nx'); nl=$${nl%x}; peers=; \
	for b in $(INSTALL_PEERS) $(INSTALL_WITH); do \
	  [ -f $$b/install.txt ] && peers="$$peers$$(sed -n 's/^records=//p' $$b/install.txt)$$nl"; \
	done
INSTALL_PLACE = DESTDIR=$(call shell-word,$(value DESTDIR))
INSTALL_TCLSH = $(if $(filter command environment,$(firstword $(origin TCLSH))),$(shell command -v $(call shell-word,$(TCLSH))))
install: configure
	$(CMAKE) --build $(BUILD) -j $(JOBS) --target module
	@$(PEER_RECORDS); others=; names=" $$($(call MODULE_INFO,$(BUILD),file)) "; \
	for b in $(INSTALL_WITH); do \
	  [ -f $$b/module.txt ] || continue; \
	  f=$$($(call MODULE_INFO,$$b,path)); n=$$(basename "$$f"); \
	  case "$$names" in *" $$n "*) continue ;; esac; \
	  [ -f "$$f" ] && { others="$$others$$f$$nl"; names="$$names$$n "; }; \
	done; \
	ZOVORMEL_OTHER_MODULES="$$others" ZOVORMEL_PEER_RECORDS="$$peers" ZOVORMEL_TCLSH=$(call shell-word,$(INSTALL_TCLSH)) $(INSTALL_PLACE) \
	  $(CMAKE) --install $(BUILD) $(if $(value PREFIX),--prefix $(call shell-word,$(value PREFIX)))

# The install layouts that need a Tcl built from source: Tcl 8.5 (make
# compat's, in BUILD/compat), Tcl 8.6 from Debian's source package (built
# once into BUILD/install-layouts) and Tcl 9.0.4 (make tcl9's), each
# installed into at its own prefix and loaded by a plain package require,
# and both majors into one folder, uninstalled in either order
# (tests/install/layouts.sh; the quicker layouts are in make test).
install-layouts: configure
	$(CMAKE) --build $(BUILD) -j $(JOBS) --target module
	TCL_SOURCES="$(TCL_SOURCES)" JOBS="$(JOBS)" CMAKE="$(CMAKE)" TCL9_BUILD="$(TCL9_BUILD)" \
	  bash tests/install/layouts.sh $(BUILD) $(BUILD)/install-layouts

# Removes what the install of BUILD into the same DESTDIR and prefix wrote
# (its record), and the folders it made; nothing that another install wrote,
# and nothing that the install of a peer build (INSTALL_PEERS) still holds.
uninstall:
	@test -f $(BUILD)/install.txt || { echo "make uninstall: no install settings in $(BUILD): configure it first" >&2; exit 1; }
	@$(PEER_RECORDS); tclsh=$(call shell-word,$(INSTALL_TCLSH)); [ -n "$$tclsh" ] || tclsh=$$(sed -n 's/^tclsh=//p' $(BUILD)/install.txt); \
	ZOVORMEL_INSTALL_PREFIX=$(call shell-word,$(value PREFIX)) ZOVORMEL_PEER_RECORDS="$$peers" $(INSTALL_PLACE) \
	  "$$tclsh" tools/install.tcl uninstall $(BUILD)/install.txt

# The sanitizer build is for the Tcl that TCLSH runs, as the main build is.
# make sanitize TCL=9 and make fuzz TCL=9 use one for the tclsh9.0 of
# make tcl9 instead (Tcl 9 built first when missing), in TCL9_SANITIZE.
TCL9_SANITIZE ?= $(ROOT)-tcl9-sanitize
TCL9_TCLLIB    = $(abspath $(TCL9_BUILD))/tcllib/tcllib-2.0/modules
ifeq ($(TCL),9)
configure-sanitize:
	$(TCL9_SH) module
	@$(CMAKE_FOLDER) $(TCL9_SANITIZE) -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOVORMEL_SANITIZE=ON \
	    -DTCLSH=$(abspath $(TCL9_BUILD))/tcl/bin/tclsh9.0
SANITIZED = $(TCL9_SANITIZE)
else
configure-sanitize:
	@$(CMAKE_FOLDER) $(SANITIZE) -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOVORMEL_SANITIZE=ON $(TCLSH_OPTION)
SANITIZED = $(SANITIZE)
endif

# The whole suite against the AddressSanitizer + UBSan build of the module,
# loaded into tclsh with the sanitizer runtime preloaded (in Tcl 9 with
# tcllib 2.0's sha256 for hash.test, as make tcl9 runs it).
sanitize: configure-sanitize
	$(CMAKE) --build $(SANITIZED) -j $(JOBS)
	cd $(SANITIZED) && $(if $(filter 9,$(TCL)),TCLLIBPATH=$(TCL9_TCLLIB)) ctest --output-on-failure -j $(JOBS)

# What the suite runs of source/: the module and the unit tests built with
# gcov's counters (a Debug build in COVERAGE), the whole suite run there
# and, where make tcl9 has built Tcl 9, in such a build for it too
# (TCL9_COVERAGE); then one report of both runs, merged, of the lines and
# branches reached (tools/coverage.sh): COVERAGE/coverage/index.html, with
# each file annotated, and COVERAGE/coverage.txt.  A tool for reading: no
# figure fails the target, only a failing test does (after the report).
# Each run counts from zero.
COVERAGE      ?= $(ROOT)-coverage
TCL9_COVERAGE ?= $(ROOT)-tcl9-coverage
COVERAGE_RUN   = find "$(1)" -name '*.gcda' -exec rm -f {} + && \
                 $(CMAKE) --build "$(1)" -j $(JOBS) && \
                 (cd "$(1)" && $(2) ctest --output-on-failure -j $(JOBS)) || status=1
coverage:
	@status=0; \
	$(CMAKE_FOLDER) "$(COVERAGE)" -S . -DCMAKE_BUILD_TYPE=Debug -DZOVORMEL_COVERAGE=ON $(TCLSH_OPTION) || exit 1; \
	$(call COVERAGE_RUN,$(COVERAGE)); \
	set -- "$(COVERAGE)"; \
	if [ -x "$(TCL9_BUILD)/tcl/bin/tclsh9.0" ]; then \
	  $(CMAKE_FOLDER) "$(TCL9_COVERAGE)" -S . -DCMAKE_BUILD_TYPE=Debug -DZOVORMEL_COVERAGE=ON \
	    -DTCLSH="$$(cd "$(TCL9_BUILD)" && pwd)/tcl/bin/tclsh9.0" || exit 1; \
	  $(call COVERAGE_RUN,$(TCL9_COVERAGE),TCLLIBPATH="$(TCL9_TCLLIB)"); \
	  set -- "$$@" "$(TCL9_COVERAGE)"; \
	else echo "make coverage: no Tcl 9 of make tcl9 in $(TCL9_BUILD): Tcl 8 alone"; fi; \
	JOBS=$(JOBS) tools/coverage.sh "$$@" || status=1; \
	exit $$status

# A bounded session of the Tcl-level fuzzer against the sanitizer build:
# FUZZ_CALLS calls in all (about a minute on eight cores), spread over
# several processes (FUZZ_JOBS).  make fuzz TCL=9: the same in Tcl 9.
FUZZ_CALLS ?= 5000000
FUZZ_SEED  ?=
fuzz: configure-sanitize
	$(CMAKE) --build $(SANITIZED) -j $(JOBS)
	FUZZ_CALLS=$(FUZZ_CALLS) FUZZ_SEED=$(FUZZ_SEED) $(CMAKE) --build $(SANITIZED) --target fuzz

# One process of a fuzzing session again, exactly: make fuzz prints this
# command with the seed and the count of each of its processes.
FUZZ_SEED_CALLS ?= 100000
FUZZ_LOG ?= 0
fuzz-replay: configure-sanitize
	$(CMAKE) --build $(SANITIZED) -j $(JOBS) --target module
	FUZZ_SEED=$(FUZZ_SEED) FUZZ_SEED_CALLS=$(FUZZ_SEED_CALLS) FUZZ_LOG=$(FUZZ_LOG) \
	  $(CMAKE) --build $(SANITIZED) --target fuzz-replay

# libFuzzer targets of the plain cores (clang), each run for FUZZ_CORE_TIME
# seconds on its corpus in tests/fuzz/corpus.
FUZZ_CORES    ?= $(ROOT)-fuzz
FUZZ_CORE_TIME ?= 30
CLANGXX       ?= clang++
fuzz-cores:
	$(CMAKE_FOLDER) $(FUZZ_CORES) -S tests/fuzz/cores -DCMAKE_CXX_COMPILER=$(CLANGXX) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	$(CMAKE) --build $(FUZZ_CORES) -j $(JOBS)
	FUZZ_CORE_TIME=$(FUZZ_CORE_TIME) $(CMAKE) --build $(FUZZ_CORES) --target run

# Resident memory over a few hundred thousand calls of each command (Release build).
leakcheck: all
	$(CMAKE) --build $(BUILD) --target leakcheck

# The portable case table (tests/portable) in real older interpreters:
# Tcl 8.2.3, 8.3.5, 8.4.20 and 8.5.19 built once from the archives in
# TCL_SOURCES (cached in $(BUILD)/compat), the main build in 8.3 to 8.5 and
# $(TCLSH), the older build (8.2 headers) in all of them and 8.2.  Or the main
# build in interpreters named by TCLSH_COMPAT="tclsh8.4 tclsh8.5".
# By default the archives are looked for in ../shared/tcl beside this tree,
# or beside the tree this one was cloned from (a CI clone elsewhere).
TCL_SOURCES  ?= $(firstword $(foreach d,$(CURDIR)/../shared/tcl \
                  $(shell git config --get remote.origin.url 2>/dev/null)/../shared/tcl,\
                  $(if $(wildcard $(d)/*.tar.xz),$(abspath $(d)))))
TCLSH_COMPAT ?=
compat: all
	TCL_SOURCES="$(TCL_SOURCES)" TCLSH_COMPAT="$(TCLSH_COMPAT)" JOBS="$(JOBS)" CMAKE="$(CMAKE)" TCL9_BUILD="$(TCL9_BUILD)" \
	  bash tests/portable/compat.sh $(BUILD) $(BUILD)/compat $(TCLSH)

# The module for Tcl 9 (in build-tcl9) and the whole
# suite in tclsh9.0: Tcl 9.0.4 and Thread 3.0.6 are built once from the
# archives in TCL_SOURCES into build-tcl9/tcl (kept for later runs).
TCL9_BUILD ?= $(ROOT)-tcl9
# Builds Tcl 9 once into TCL9_BUILD/tcl and the module against it ("module":
# only what the module needs).
TCL9_SH     = TCL_SOURCES="$(TCL_SOURCES)" JOBS="$(JOBS)" CMAKE="$(CMAKE)" tools/tcl9.sh $(TCL9_BUILD)
tcl9:
	$(TCL9_SH)

# Other hosts.  make cross ARCH=s390x (big-endian) or ARCH=arm64: the module
# cross-built for that Debian architecture and its portable case table and
# golden outputs run there under qemu-user (host runtime and Tcl unpacked,
# once, into build-ARCH/sysroot).  make windows: the module's two DLLs made
# with MinGW-w64, against Tcl 8.6 for Windows built once from Debian's
# source and against Tcl 9.0.4 for Windows built once from the archive in
# TCL_SOURCES, each tested under Wine in its tclsh, in build-windows/.
ARCH ?= s390x
CROSS_ARCHS := s390x arm64
cross:
	JOBS=$(JOBS) tools/cross.sh $(ARCH) $(ROOT)-$(ARCH)

windows:
	TCL_SOURCES="$(TCL_SOURCES)" JOBS=$(JOBS) tools/windows.sh "$(ROOT)-windows"

# Tcl's and tcllib's own test suites, run with the plain tclsh and with a
# tclsh that loads the module into every interpreter; every test whose
# outcome differs must be listed in tests/peer/expected-differences.txt.
# The Debian sources of both are fetched once into $(PEER)/src.  One job a
# core that this run may use (nproc honours taskset); each file or module
# may use PEER_CPU_LIMIT seconds of CPU time.  PEER_TCLLIB=ci runs the
# tcllib modules that meet the library and a fixed sample of the others
# (tests/peer/ci-sample.txt) instead of every module.
PEER        ?= $(BUILD)/peer
PEER_JOBS   ?= $(shell nproc 2>/dev/null || echo 1)
PEER_MODULE ?= $(BUILD)
PEER_TCLLIB ?= all
PEER_CPU_LIMIT ?= 1800
PEER_ARGS   ?=
#
# Then the same in Tcl 9: Tcl 9.0.4's own suite and tcllib 2.0's, in the
# tclsh9.0 of make tcl9 (built first when missing) with its module, both
# unpacked from the archives in TCL_SOURCES into $(PEER9)/src, against
# tests/peer/expected-differences-9.txt.  PEER_TCL=8 or PEER_TCL=9 runs one
# of the two; both run, and the target fails if either fails.
PEER9       ?= $(TCL9_BUILD)/peer
PEER_TCL    ?= 8 9
PEER_RUN     = $(TCLSH) tests/peer/run.tcl -jobs $(PEER_JOBS) -tcllib $(PEER_TCLLIB) -cpu-limit $(PEER_CPU_LIMIT)
peer-tests: configure
	@status=0; \
	if [ -n "$(filter 8,$(PEER_TCL))" ]; then \
	  $(CMAKE) --build $(BUILD) -j $(JOBS) --target module && \
	  tests/peer/fetch-sources.sh $(PEER) && \
	  $(PEER_RUN) -library "$$($(call MODULE_INFO,$(PEER_MODULE),path))" -src $(PEER)/src -work $(PEER)/run $(PEER_ARGS) || status=1; \
	fi; \
	if [ -n "$(filter 9,$(PEER_TCL))" ]; then \
	  $(TCL9_SH) module && \
	  tests/peer/unpack-sources.sh "$(TCL_SOURCES)" $(PEER9)/src && \
	  $(PEER_RUN) -library "$$($(call MODULE_INFO,$(TCL9_BUILD),path))" -plain $(TCL9_BUILD)/tcl/bin/tclsh9.0 \
	    -src $(PEER9)/src -tcl-src $(PEER9)/src/tcl9.0.4 -tcllib-src $(PEER9)/src/tcllib-2.0 \
	    -expected tests/peer/expected-differences-9.txt -work $(PEER9)/run $(PEER_ARGS) || status=1; \
	fi; \
	exit $$status

# Every folder that the targets make.  None may be the source tree or hold
# it: a BUILD=. or BUILD=.. would otherwise remove the sources.
CLEAN_DIRS = $(sort $(if $(filter file,$(origin BUILD)),build build9,$(BUILD)) $(SANITIZE) $(FUZZ_CORES) \
               $(TCL9_BUILD) $(TCL9_SANITIZE) $(COVERAGE) $(TCL9_COVERAGE) $(foreach a,$(CROSS_ARCHS),$(ROOT)-$(a)) $(ROOT)-windows)
clean:
	@for d in $(abspath $(CLEAN_DIRS)); do \
	  case "$(CURDIR)/" in "$$d"/*) echo "make clean: $$d holds the source tree; not removed" >&2; exit 1 ;; esac; \
	done
	rm -rf $(CLEAN_DIRS)

# Also what ./configure wrote.
distclean: clean
	rm -f config.mk
