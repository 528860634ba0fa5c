#!/usr/bin/env bash
# Makes sure this machine has what the build and the tests need: Debian
# packages, and qemu registered with binfmt_misc so aarch64 programs (and the
# child programs tests start) run directly.
# As root it installs what is missing; otherwise it prints what is missing and
# fails.
# usage: setup.sh            everything but the qemu registration
#        setup.sh --with-qemu everything, qemu registered for the aarch64 suite
#        setup.sh --demo      only what the native build of the demo needs
#        setup.sh --docs      what the demo needs, and doxygen for `make docs`
set -euo pipefail

mode=${1:-}
case $mode in
  "" | --with-qemu | --demo | --docs) ;;
  *) echo "setup: unknown option $mode (expected --with-qemu, --demo or --docs)" >&2; exit 2 ;;
esac

# The native configure and the demo: no test framework, benchmark library,
# cross toolchain or emulator (the native configure skips the tests and the
# benchmarks when their libraries are missing).
demo_packages=(cmake ninja-build g++ make binutils)
packages=(
  "${demo_packages[@]}" pkg-config
  g++-aarch64-linux-gnu binutils-aarch64-linux-gnu
  qemu-user-static binfmt-support
  googletest libbenchmark-dev libfmt-dev libboost-dev libabsl-dev
  libglib2.0-dev libsimdjson-dev
  libdouble-conversion-dev libfast-float-dev
  clang-19 libclang-rt-19-dev clang-format
)
if [ "$mode" = --demo ]; then packages=("${demo_packages[@]}"); fi
# The API reference alone needs doxygen; the test suites never do.
if [ "$mode" = --docs ]; then packages=("${demo_packages[@]}" doxygen); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

is_root=0
[ "$(id -u)" -eq 0 ] && is_root=1

if [ ${#missing[@]} -gt 0 ]; then
  if [ $is_root -eq 1 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "setup: missing Debian packages: ${missing[*]}" >&2
    echo "setup: run as root, or: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

# Only the aarch64 suite needs emulation.
if [ "$mode" = --with-qemu ]; then
  binfmt=/proc/sys/fs/binfmt_misc
  if [ ! -e "$binfmt/status" ]; then
    if [ $is_root -eq 1 ]; then
      mount -t binfmt_misc binfmt_misc "$binfmt"
    else
      echo "setup: binfmt_misc is not mounted at $binfmt (as root: mount -t binfmt_misc binfmt_misc $binfmt)" >&2
      exit 1
    fi
  fi
  if ! grep -q '^enabled' "$binfmt/qemu-aarch64" 2>/dev/null; then
    if [ $is_root -eq 1 ]; then
      update-binfmts --enable qemu-aarch64 || update-binfmts --import qemu-aarch64
      grep -q '^enabled' "$binfmt/qemu-aarch64"
    else
      echo "setup: qemu-aarch64 is not registered with binfmt_misc (as root: update-binfmts --enable qemu-aarch64)" >&2
      exit 1
    fi
  fi
fi
