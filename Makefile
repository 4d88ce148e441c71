# Entry points: `make run`, `make test`, `make build`. Each installs what it needs.
BUILD_DIR ?= build
CMAKE_FLAGS ?=

.PHONY: deps build run test clean

deps:
	scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD_DIR)

run: build
	tools/run-demo.sh

test: build
	tests/run-all.sh

clean:
	rm -rf $(BUILD_DIR)
