# IPTV Viremo — `make run` and `make test` work on a fresh Debian 12 machine as root.
BUILD ?= build
JOBS  ?= $(shell nproc)
# Optimised without debug info: debug info doubles a clean build, and every CI run is one.
# CMAKE_FLAGS=-DCMAKE_BUILD_TYPE=RelWithDebInfo gives a build to debug.
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"

.PHONY: all deps configure build run test bench fuzz clean

all: build

deps:
	@bash scripts/deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	@# Headers added by a merge are not always seen by automoc on an incremental build: rescan.
	@rm -f $(BUILD)/src/App_autogen/timestamp
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/host/Runner

test: build
	@# A failed test gets one more run and is named ("NEEDED A RETRY"); a real fault fails both.
	bash scripts/run-tests.sh $(BUILD) $(JOBS)

bench: build
	bash bench/run-all.sh $(BUILD)

fuzz:
	@VIREMO_FUZZ_DEPS=1 bash scripts/deps.sh
	bash fuzz/run-all.sh

clean:
	rm -rf $(BUILD) build-fuzz
