# Top-level commands; the build itself is CMake's.
BUILD    ?= build
TYPE     ?= Release
PREFIX   ?= /usr/local
WERROR   ?= OFF
SANITIZE ?= OFF
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)

CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=$(TYPE) -DGP_WERROR=$(WERROR) -DGP_SANITIZE=$(SANITIZE) \
              -DCMAKE_INSTALL_PREFIX=$(PREFIX)

.PHONY: all build run test bench install clean demo

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	./demo/make_demo_drives.sh $(BUILD)/demo

# Starts gp from inside demo drive C, with demo drive A as the floppy.
run: demo
	cd $(BUILD)/demo/C && GP_DRIVE_C=. GP_DRIVE_A=../A exec $(abspath $(BUILD))/gp

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DGP_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	./bench/run_all.sh $(BUILD)

install: build
	cmake --install $(BUILD)

# The pictures of the README: the real program on fresh demo drives in tmux,
# its tree and directory screens captured and rendered to SVG in doc/.
.PHONY: screenshots
screenshots: build
	./tools/screenshot $(BUILD) doc

clean:
	rm -rf $(BUILD)
