# Front door of the build.  Everything goes through CMake into build/ (the
# sanitizer build into build-sanitize/).
BUILD    ?= build
SANITIZE ?= build-sanitize
CMAKE    ?= cmake
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
TCLSH    ?= tclsh

.PHONY: all configure test demo bench install sanitize clean fuzz fuzz-cores leakcheck cross windows

all: $(BUILD)/CMakeCache.txt
	$(CMAKE) --build $(BUILD) -j $(JOBS)

$(BUILD)/CMakeCache.txt:
	$(CMAKE) -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release

configure:
	$(CMAKE) -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: all
	$(TCLSH) examples/tour.tcl

bench: all
	$(TCLSH) bench/run.tcl $(BUILD)

install: all
	$(CMAKE) --install $(BUILD)

$(SANITIZE)/CMakeCache.txt:
	$(CMAKE) -S . -B $(SANITIZE) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOVORMEL_SANITIZE=ON

# The whole suite against the AddressSanitizer + UBSan build of the module,
# loaded into the system tclsh with the sanitizer runtime preloaded.
sanitize: $(SANITIZE)/CMakeCache.txt
	$(CMAKE) --build $(SANITIZE) -j $(JOBS)
	cd $(SANITIZE) && ctest --output-on-failure -j $(JOBS)

# A bounded session of the Tcl-level fuzzer against the sanitizer build:
# FUZZ_CALLS calls in all (about a minute on eight cores), spread over
# several processes (FUZZ_JOBS).
FUZZ_CALLS ?= 5000000
fuzz: $(SANITIZE)/CMakeCache.txt
	$(CMAKE) --build $(SANITIZE) -j $(JOBS)
	FUZZ_CALLS=$(FUZZ_CALLS) $(CMAKE) --build $(SANITIZE) --target fuzz

# libFuzzer targets of the plain cores (clang), each run for FUZZ_CORE_TIME
# seconds on its corpus in tests/fuzz/corpus.
FUZZ_CORES    ?= build-fuzz
FUZZ_CORE_TIME ?= 30
CLANGXX       ?= clang++
fuzz-cores:
	$(CMAKE) -S tests/fuzz/cores -B $(FUZZ_CORES) $(GENERATOR) -DCMAKE_CXX_COMPILER=$(CLANGXX) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	$(CMAKE) --build $(FUZZ_CORES) -j $(JOBS)
	FUZZ_CORE_TIME=$(FUZZ_CORE_TIME) $(CMAKE) --build $(FUZZ_CORES) --target run

# Resident memory over a few hundred thousand calls of each command (Release build).
leakcheck: all
	$(CMAKE) --build $(BUILD) --target leakcheck

# Other hosts.  make cross ARCH=s390x (big-endian) or ARCH=arm64: the module
# cross-built for that Debian architecture and its portable case table and
# golden outputs run there under qemu-user (host runtime and Tcl unpacked,
# once, into build-ARCH/sysroot).  make windows: the module as a DLL made
# with MinGW-w64 against a Tcl for Windows built once from Debian's source,
# tested under Wine in build-windows/.
ARCH ?= s390x
cross:
	JOBS=$(JOBS) tools/cross.sh $(ARCH) build-$(ARCH)

windows:
	JOBS=$(JOBS) tools/windows.sh build-windows

clean:
	rm -rf $(BUILD) $(SANITIZE) $(FUZZ_CORES)
