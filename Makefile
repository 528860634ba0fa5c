# The two entry points of the README: `make demo` builds the library and runs
# the demo; `make test` builds and runs every suite (x86_64, aarch64 under
# qemu-user, sanitizers, the thread sanitizer over the concurrency suites),
# builds the Release type without running it, and runs the bounded fuzz
# runs.

# The fuzz step's time: FUZZ_BUDGET seconds shared by all targets, at least
# FUZZ_FLOOR seconds each.
FUZZ_BUDGET ?= 180
FUZZ_FLOOR ?= 10
export FUZZ_BUDGET FUZZ_FLOOR
export QEMU_LD_PREFIX := /usr/aarch64-linux-gnu

.PHONY: demo test test-native test-aarch64 test-asan test-tsan build-release fuzz exhaustive docs setup setup-qemu setup-demo setup-docs install

setup:
	@bash scripts/setup.sh

setup-demo:
	@bash scripts/setup.sh --demo

setup-qemu:
	@bash scripts/setup.sh --with-qemu

setup-docs:
	@bash scripts/setup.sh --docs

demo: setup-demo
	cmake --preset native
	cmake --build --preset native --target velk_demo
	./build/native/examples/velk_demo

test: setup-qemu
	@bash scripts/run_suites.sh native aarch64 asan tsan release fuzz

test-native: setup
	@bash scripts/run_suites.sh native

test-aarch64: setup-qemu
	@bash scripts/run_suites.sh aarch64

test-asan: setup
	@bash scripts/run_suites.sh asan

test-tsan: setup
	@bash scripts/run_suites.sh tsan

build-release: setup
	@bash scripts/run_suites.sh release

fuzz: setup
	@bash scripts/run_suites.sh fuzz

# The API reference of the installed headers, with Doxygen:
# build/native/docs/html/index.html.
docs: setup-docs
	cmake --preset native
	cmake --build --preset native --target docs

# The sweeps too long for CI, labelled `exhaustive` (every f32 pattern
# through shortest formatting and parsing, among others), natively.
exhaustive: setup
	cmake --preset native
	cmake --build --preset native -j 5
	ctest --test-dir build/native -L exhaustive --output-on-failure
