# Two entry points: `make run` builds and starts the program, `make test` builds and runs the tests.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
PACKAGE_DIR ?= build-package
FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# ccache: paths relative to the checkout, so that clones and worktrees share objects.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1
# Precompiled headers are off when ccache is used (see CMakeLists.txt); should one be on,
# ccache caches such compiles only with these.
export CCACHE_SLOPPINESS ?= pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: all bootstrap configure build run test test-asan fuzz package clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/Quorvel_Pactline

# The unit tests, then the same tests and the saved fuzz inputs under AddressSanitizer and UBSan
# (without the window and the benchmarks; line tables are all the sanitizers' reports need).
test: build test-asan
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-asan: bootstrap
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
	  -DPACTLINE_SANITIZE=ON -DPACTLINE_BUILD_UI=OFF -DPACTLINE_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Coverage-guided fuzzing of the seven targets, FUZZ_SECONDS each (clang + libFuzzer): whole
# packages, bodies, the wording scan against the parsed tree, bodies saved with tracked changes,
# the contract checks, the package writer, and the wording check of the saved copy (the last
# three also give each input a time budget by its size, which catches superlinear shapes). The
# targets of whole packages also start from the saved packages and the corpus; the status is
# non-zero when any found something. The per-input timeout is generous because the machine is
# shared: an input counts as a hang only when it takes far longer than any document should.
FUZZ_TIMEOUT ?= 60
FUZZ_RSS_MB ?= 4096
FUZZ_FLAGS = -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT) -rss_limit_mb=$(FUZZ_RSS_MB) \
  -max_len=1048576 -artifact_prefix=$(FUZZ_DIR)/
fuzz: bootstrap
	@CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPACTLINE_FUZZ=ON \
	  -DPACTLINE_BUILD_UI=OFF -DPACTLINE_BUILD_BENCH=OFF -DPACTLINE_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_docx fuzz_body fuzz_wording fuzz_tracked fuzz_check \
	  fuzz_package fuzz_saved_wording
	@mkdir -p $(FUZZ_DIR)/corpus/docx $(FUZZ_DIR)/corpus/body $(FUZZ_DIR)/corpus/wording $(FUZZ_DIR)/corpus/tracked \
	  $(FUZZ_DIR)/corpus/check $(FUZZ_DIR)/corpus/package $(FUZZ_DIR)/corpus/saved_wording
	@status=0; \
	$(FUZZ_DIR)/fuzz/fuzz_docx $(FUZZ_DIR)/corpus/docx fuzz/seeds/docx \
	  $(sort $(dir $(wildcard ../shared/corpus/*/*.docx))) $(FUZZ_FLAGS) || status=1; \
	$(FUZZ_DIR)/fuzz/fuzz_body $(FUZZ_DIR)/corpus/body fuzz/seeds/body $(FUZZ_FLAGS) || status=1; \
	$(FUZZ_DIR)/fuzz/fuzz_wording $(FUZZ_DIR)/corpus/wording fuzz/seeds/wording $(FUZZ_FLAGS) || status=1; \
	$(FUZZ_DIR)/fuzz/fuzz_tracked $(FUZZ_DIR)/corpus/tracked fuzz/seeds/tracked fuzz/seeds/body $(FUZZ_FLAGS) || status=1; \
	for target in check package saved_wording; do \
	  $(FUZZ_DIR)/fuzz/fuzz_$$target $(FUZZ_DIR)/corpus/$$target fuzz/seeds/$$target fuzz/seeds/docx \
	    $(sort $(dir $(wildcard ../shared/corpus/*/*.docx))) $(FUZZ_FLAGS) || status=1; \
	done; \
	exit $$status

# The Debian package, built for the installed paths (user data under the home folder), then
# checked with lintian; manual pages are the one thing it may miss.
package:
	@scripts/bootstrap --package
	@cmake -S . -B $(PACKAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
	  -DPACTLINE_DEV_RUN=OFF -DPACTLINE_PACKAGE=ON -DPACTLINE_BUILD_TESTS=OFF -DPACTLINE_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(PACKAGE_DIR) -j $(JOBS)
	@rm -f $(PACKAGE_DIR)/*.deb
	@cd $(PACKAGE_DIR) && cpack -G DEB >/dev/null
	@lintian --fail-on error,warning --suppress-tags binary-without-manpage $(PACKAGE_DIR)/*.deb
	@ls $(PACKAGE_DIR)/*.deb

clean:
	@rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(PACKAGE_DIR)
