# Top-level commands; the build itself is CMake's.
BUILD    ?= build
TYPE     ?= Release
PREFIX   ?= /usr/local
WERROR   ?= OFF
SANITIZE ?= OFF
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)

CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=$(TYPE) -DGP_WERROR=$(WERROR) -DGP_SANITIZE=$(SANITIZE)

FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_CXX     ?= $(shell command -v clang++-14 || command -v clang++)
FUZZ_TARGETS  = dos_attrib change_record attrib_store settings key_decoder

.PHONY: all build run test lint format bench fuzz fuzz-run install package clean demo

# clang-tidy and its parallel runner; the Debian package is clang-tidy-14.
RUN_CLANG_TIDY ?= $(shell command -v run-clang-tidy-14 || command -v run-clang-tidy)
CLANG_FORMAT   ?= $(shell command -v clang-format-14 || command -v clang-format)
# (a git pathspec's * also matches slashes: tests/*.cpp takes tests/fuzz/ too)
FORMATTED       = $(shell git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
                          'bench/*.cpp' 'bench/*.h')

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	./demo/make_demo_drives.sh $(BUILD)/demo

# Starts the program (build/gleamypolish, build/gp beside it) from inside
# demo drive C, with demo drive A as the floppy.
run: demo
	cd $(BUILD)/demo/C && GP_DRIVE_C=. GP_DRIVE_A=../A exec $(abspath $(BUILD))/gleamypolish

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The include rules of the layers (tools/check_includes: no include climbs
# out with .., none in src/ reaches a layer above its own), then the checks
# of .clang-tidy over every source file of the build, as its
# compile_commands.json compiles them; the headers of the tree are checked
# where they are included. Any finding fails, and so does a file that is
# not laid out as .clang-format says (make format lays it out).
lint: $(BUILD)/CMakeCache.txt
	./tools/check_includes
	$(CLANG_FORMAT) --dry-run -Werror $(FORMATTED)
	$(RUN_CLANG_TIDY) -p $(BUILD) -quiet -j $(JOBS) -header-filter='^$(CURDIR)/' '^$(CURDIR)/(src|tests)/'

format:
	$(CLANG_FORMAT) -i $(FORMATTED)

bench: $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DGP_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	./bench/run_all.sh $(BUILD)

# The fuzz targets, built with clang (the main build stays with the default
# compiler); fuzz-run runs each for FUZZ_SECONDS on its seed corpus.
fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) \
	      -DGP_FUZZ=ON -DGP_TESTS=OFF -DGP_WERROR=$(WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz-run: fuzz
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t && \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s" && \
	  if ! $(FUZZ_BUILD)/fuzz/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) \
	      -artifact_prefix=$(FUZZ_BUILD)/$$t- $(FUZZ_BUILD)/corpus/$$t tests/fuzz/corpus/$$t \
	      > $(FUZZ_BUILD)/$$t.log 2>&1; then \
	    tail -n 40 $(FUZZ_BUILD)/$$t.log; exit 1; \
	  fi; \
	  tail -n 1 $(FUZZ_BUILD)/$$t.log; \
	done

# The prefix is given on every call, so a later PREFIX wins over the first
# configure's; DESTDIR (a staging root for packagers) is honoured as well.
# The program is installed as gleamypolish; bin/gp (and the manual as gp.1)
# is added as a link to it only where that name is free, or holds a gp that
# an earlier make install of ours left (a file that names GleamyPolish):
# another program's gp stays as it is.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@bin="$(DESTDIR)$(PREFIX)/bin"; man="$(DESTDIR)$(PREFIX)/share/man/man1"; \
	if [ -L "$$bin/gp" ] && [ "$$(readlink "$$bin/gp")" = gleamypolish ]; then :; \
	elif [ -e "$$bin/gp" ] || [ -L "$$bin/gp" ]; then \
	  if [ -f "$$bin/gp" ] && [ ! -L "$$bin/gp" ] && grep -q GleamyPolish "$$bin/gp"; then \
	    ln -sf gleamypolish "$$bin/gp" && ln -sf gleamypolish.1.gz "$$man/gp.1.gz"; \
	  else \
	    echo "-- Kept: $$bin/gp is another program's; run gleamypolish"; \
	  fi; \
	else \
	  ln -s gleamypolish "$$bin/gp" && echo "-- Linked: $$bin/gp -> gleamypolish"; \
	  [ -e "$$man/gp.1.gz" ] || [ -L "$$man/gp.1.gz" ] || ln -s gleamypolish.1.gz "$$man/gp.1.gz"; \
	fi

# The Debian package, $(BUILD)/gleamypolish_VERSION_ARCH.deb. MAINTAINER sets
# the maintainer line (of the control file and the changelog alike), kept in
# the build's cache for later calls.
package: $(BUILD)/CMakeCache.txt
	$(if $(MAINTAINER),cmake -S . -B $(BUILD) "-DGP_MAINTAINER=$(MAINTAINER)")
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack -G DEB

# The pictures of the README: the real program on fresh demo drives in tmux,
# its tree and directory screens captured and rendered to SVG in doc/.
.PHONY: screenshots
screenshots: build
	./tools/screenshot $(BUILD) doc

clean:
	rm -rf $(BUILD)
