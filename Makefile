# Front door of the build.  Everything goes through CMake into build/ (the
# sanitizer build into build-sanitize/).
BUILD    ?= build
SANITIZE ?= build-sanitize
CMAKE    ?= cmake
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
TCLSH    ?= tclsh

.PHONY: all configure test demo bench install sanitize clean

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

clean:
	rm -rf $(BUILD) $(SANITIZE)
