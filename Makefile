# Front door: make deps | build | test | demo | gui | bench | fuzz
SHELL := /bin/bash
BUILD_RELEASE := build/release
BUILD_TEST := build/test
BUILD_FUZZ := build/fuzz
JOBS ?= $(shell nproc)

DEB_PACKAGES := cmake ninja-build g++ pkg-config make \
  qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libgl-dev \
  libopencv-dev zlib1g-dev libjpeg62-turbo-dev \
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev \
  libpng-dev libtiff-tools pngcheck ffmpeg python3 libraw-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  fitsverify python3-astropy

# The fuzzers: clang with libFuzzer (make fuzz).
FUZZ_DEB_PACKAGES := clang clang-14 libclang-rt-14-dev
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=

.PHONY: deps build test demo gui bench bench-peers fuzz fuzz-deps clean

deps:
	@missing=$$(for p in $(DEB_PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -z "$$missing" ]; then echo "deps: all packages installed"; exit 0; fi; \
	echo "deps: installing $$missing"; \
	if [ "$$(id -u)" -eq 0 ]; then \
	  export DEBIAN_FRONTEND=noninteractive; \
	  apt-get update && apt-get install -y --no-install-recommends $$missing; \
	else \
	  echo "Run as root:  sudo apt-get update && sudo apt-get install -y --no-install-recommends $$missing"; exit 1; \
	fi

fuzz-deps:
	@missing=$$(for p in $(FUZZ_DEB_PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -z "$$missing" ]; then echo "fuzz-deps: all packages installed"; exit 0; fi; \
	echo "fuzz-deps: installing $$missing"; \
	if [ "$$(id -u)" -eq 0 ]; then \
	  export DEBIAN_FRONTEND=noninteractive; \
	  apt-get update && apt-get install -y --no-install-recommends $$missing; \
	else \
	  echo "Run as root:  sudo apt-get update && sudo apt-get install -y --no-install-recommends $$missing"; exit 1; \
	fi

$(BUILD_RELEASE)/build.ninja:
	cmake -S . -B $(BUILD_RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMIVANE_BUILD_TESTS=OFF -DLUMIVANE_BUILD_BENCH=ON

$(BUILD_TEST)/build.ninja:
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMIVANE_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"

build: deps $(BUILD_RELEASE)/build.ninja
	cmake --build $(BUILD_RELEASE) -j $(JOBS)

test: deps $(BUILD_TEST)/build.ninja
	cmake --build $(BUILD_TEST) -j $(JOBS)
	rm -rf $(BUILD_TEST)/test-home && mkdir -p $(BUILD_TEST)/test-home
	cd $(BUILD_TEST) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	  XDG_CONFIG_HOME=$(CURDIR)/$(BUILD_TEST)/test-home/config XDG_CACHE_HOME=$(CURDIR)/$(BUILD_TEST)/test-home/cache \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

$(BUILD_FUZZ)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	  -DLUMIVANE_BUILD_FUZZ=ON -DLUMIVANE_BUILD_GUI=OFF -DLUMIVANE_BUILD_TESTS=OFF

# Each fuzz target for FUZZ_SECONDS seconds, one after the other (FUZZ_TARGETS="ser fits"
# picks some); a crash, leak or timeout found is copied into tests/fuzz/<name>/ as a
# regression input (see fuzz/run_fuzz.sh). The corpora are replayed by make test.
fuzz: deps fuzz-deps $(BUILD_FUZZ)/build.ninja
	cmake --build $(BUILD_FUZZ) --target fuzzers -j $(JOBS)
	bash fuzz/run_fuzz.sh $(BUILD_FUZZ) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

demo: build
	@bash tools/demo.sh $(BUILD_RELEASE)

gui: build
	$(BUILD_RELEASE)/src/app/lumivane

bench: build
	@bash bench/run.sh $(BUILD_RELEASE)

# The side-by-side comparison with an open peer program (installs its Debian package).
bench-peers: build
	@command -v PlanetarySystemStacker >/dev/null || { \
	  if [ "$$(id -u)" -eq 0 ]; then DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends planetary-system-stacker; \
	  else echo "Run as root:  sudo apt-get install -y --no-install-recommends planetary-system-stacker"; exit 1; fi; }
	@python3 bench/peers.py $(BUILD_RELEASE)

clean:
	rm -rf build
