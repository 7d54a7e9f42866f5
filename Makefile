# SPDX-License-Identifier: MIT
# Thin front door: the real work is in scripts/ and CMake.
BUILD ?= build
JOBS  ?= $(shell nproc)

# Configure quietly; when CMake fails, show what it said.
configure = @mkdir -p $(BUILD) && \
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(1) >$(BUILD)/configure.log 2>&1 \
	|| { cat $(BUILD)/configure.log >&2; echo "make: configuring failed (log: $(BUILD)/configure.log)" >&2; exit 1; }

.PHONY: run test bench fuzz clean

run:
	@scripts/bootstrap run
	$(call configure)
	@cmake --build $(BUILD) -j $(JOBS) --target zirvo
	$(BUILD)/zirvo

test:
	@scripts/bootstrap test
	$(call configure,-DZIRVO_BENCH=ON)
	@cmake --build $(BUILD) -j $(JOBS)
	@scripts/run-tests $(BUILD) --test-dir $(BUILD) -j $(JOBS)

bench:
	@scripts/bootstrap bench
	$(call configure,-DZIRVO_BENCH=ON)
	@cmake --build $(BUILD) -j $(JOBS) --target zirvo_bench
	@$(BUILD)/bench/zirvo_bench
	@$(BUILD)/bench/zirvo_bench --one-core

fuzz:
	@scripts/bootstrap fuzz
	@scripts/fuzz

clean:
	rm -rf $(BUILD)
