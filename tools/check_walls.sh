#!/usr/bin/env bash
# Enforces the layer walls.
#   1. Include prefixes: core/src includes only core headers (and reaches the
#      C++ library only through the per-facility headers of core/src/cxx/,
#      each of which includes one allowlisted standard header); alloc/src
#      adds alloc; std/src adds std; only std/src/sys/ includes system
#      headers.
#   2. Imports: each layer's objects, partially linked, may import only the
#      symbols its wall allows.
# usage: check_walls.sh SOURCE_DIR NM LD -- CORE_OBJS... -- ALLOC_OBJS... -- STD_OBJS...
set -uo pipefail
src=$1 nm=$2 ld=$3
shift 3
[ "$1" = "--" ] && shift
core=() alloc=() std=()
cur=core
for a in "$@"; do
  if [ "$a" = "--" ]; then
    [ $cur = core ] && cur=alloc || cur=std
    continue
  fi
  case $cur in core) core+=("$a") ;; alloc) alloc+=("$a") ;; std) std+=("$a") ;; esac
done

fail=0
complain() { echo "wall: $*"; fail=1; }

# --- include prefixes -------------------------------------------------------
# The C++ library headers that core/src/cxx/ may wrap. construct_at.h takes
# construct_at alone from libstdc++'s own header for it (or <memory>
# elsewhere) and is the only file that may.
cxx_allowed='atomic|bit|climits|compare|concepts|cstddef|cstdint|initializer_list|limits|new|source_location|type_traits|utility|version'
cxx_construct_at='bits/stl_construct\.h|memory'

check_includes() {
  local dir=$1 allowed=$2 angle_ok=$3
  while IFS= read -r line; do
    file=${line%%:*}
    rest=${line#*:}
    inc=$(sed -E 's/^[0-9]+:\s*#\s*include\s*//' <<<"$rest")
    case $inc in
      \"*)
        path=${inc#\"}; path=${path%%\"*}
        if ! grep -qE "^($allowed)/" <<<"$path"; then
          complain "$file includes \"$path\" across its wall"
        fi ;;
      \<*)
        if [ "${file#"$src/core/src/cxx/"}" != "$file" ]; then
          if [ "$file" = "$src/core/src/cxx/construct_at.h" ]; then
            grep -qE "^<($cxx_construct_at)>" <<<"$inc" ||
              complain "$file includes $inc, which does not declare construct_at"
          elif ! grep -qE "^<($cxx_allowed)>" <<<"$inc"; then
            complain "$file includes $inc, which is not an allowlisted C++ header"
          fi
        elif [ "$angle_ok" = no ]; then
          complain "$file includes $inc (only core/src/cxx/ and std/src/sys/ may)"
        fi ;;
    esac
  done < <(grep -rnE '^\s*#\s*include' "$dir" --include='*.h' --include='*.cpp' | sed -E 's/^([^:]+):/\1:/')
}

check_includes "$src/core/src" "core/src" no
check_includes "$src/alloc/src" "core/src|alloc/src" no
for d in "$src"/std/src/*; do
  [ "$d" = "$src/std/src/sys" ] && continue
  [ -e "$d" ] || continue
  check_includes "$d" "core/src|alloc/src|std/src" no
done
[ -d "$src/std/src/sys" ] && check_includes "$src/std/src/sys" "core/src|alloc/src|std/src" yes

# --- imports ----------------------------------------------------------------
# Symbols every layer may import: the memory builtins, the unwinder resume,
# the personality routine that frames with destructors need, and the GOT
# that position-independent code reaches its own data through. On aarch64
# the compiler's out-of-line atomics (libgcc, choosing LSE instructions at
# run time) stand for atomic instructions and are allowed too.
base='^(memcpy|memmove|memset|memcmp|_Unwind_Resume|__gxx_personality_v0|_GLOBAL_OFFSET_TABLE_|__aarch64_(cas|swp|ldadd|ldclr|ldeor|ldset)(1|2|4|8|16)_(relax|acq|rel|acq_rel|sync))$'
# Our own entry points (including the system allocator behind them) and
# namespaced functions.
own='^(velk_|__velk_|__rdl_|_ZN4velk|_ZNK4velk|_ZZN4velk|_ZTHN4velk|_ZTWN4velk)'

imports_of() {
  local out
  out=$(mktemp --suffix=.o)
  if [ $# -eq 0 ]; then rm -f "$out"; return 0; fi
  "$ld" -r -o "$out" "$@" || { complain "partial link failed"; rm -f "$out"; return 1; }
  "$nm" -u "$out" | awk '{print $NF}' | sed 's/@.*//'
  rm -f "$out"
}

check_imports() {
  local layer=$1; shift
  local bad
  bad=$(imports_of "$@" | grep -vE "$base" | grep -vE "$own" | sort -u)
  if [ -n "$bad" ]; then
    complain "$layer imports symbols outside its wall:"
    sed 's/^/    /' <<<"$bad"
  fi
}

check_imports core "${core[@]}"
check_imports alloc "${alloc[@]}"
std_outside_sys=()
for o in "${std[@]}"; do
  case $o in */std/src/sys/*) ;; *) std_outside_sys+=("$o") ;; esac
done
check_imports "std (outside sys/)" "${std_outside_sys[@]}"

[ $fail -eq 0 ] && echo "walls: ok"
exit $fail
