# Thin front door: the real work is in scripts/ and CMake.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: run test bench fuzz build bootstrap clean

bootstrap:
	@scripts/bootstrap

build: bootstrap
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/zirvo

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD)/bench/zirvo_bench

fuzz: bootstrap
	@scripts/fuzz

clean:
	rm -rf $(BUILD)
