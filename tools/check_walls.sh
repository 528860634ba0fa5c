#!/usr/bin/env bash
# Enforces the layer walls.
#   1. Include prefixes: core/src includes only core headers (and reaches the
#      C++ library only through the per-facility headers of core/src/cxx/,
#      each of which includes one allowlisted standard header); alloc/src
#      adds alloc; std/src adds std; only std/src/sys/ includes system
#      headers, and std/src/sys/ includes nothing of std/src/rt, thread,
#      panic, panicking or process.
#   2. Imports: each layer's objects, partially linked, may import only the
#      symbols its wall allows, and none of a higher layer (core none of
#      alloc's or std's, alloc none of std's) beyond the entry points through
#      which a lower layer calls up by design.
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
# construct_at and destroy_at alone from libstdc++'s own header for them (or
# <memory> elsewhere) and is the only file that may.
cxx_allowed='bit|climits|compare|concepts|cstddef|cstdint|initializer_list|limits|new|source_location|type_traits|utility|version'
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

# The platform layer sits beneath the runtime, the thread and panic modules
# and the process module: it includes none of their headers. Where it needs
# something of theirs, the piece moves down or a hook is registered from
# above (the thread handle's release at thread exit, say).
if [ -d "$src/std/src/sys" ]; then
  while IFS= read -r line; do
    complain "${line%%:*} reaches above the platform layer (${line##*include })"
  done < <(grep -rnE '^\s*#\s*include\s*"std/src/(rt|thread|panic|panicking|process)[/.]' \
    "$src/std/src/sys" --include='*.h' --include='*.cpp')
fi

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

# Calls a lower layer makes into a higher one, by name, through entry points
# the higher layer (or the program) defines: core's panic entry reaches the
# panic runtime, and alloc's global allocation functions reach the allocator
# shim. Nothing else of a higher layer may be imported.
upcalls_core='^velk_begin_unwind$'
upcalls_alloc='^__velk_(alloc|alloc_zeroed|dealloc|realloc|alloc_error_handler|alloc_error_handler_should_panic_v2|no_alloc_shim_is_unstable_v2)$'

filt=${nm%nm}c++filt
[ -x "$filt" ] || filt=c++filt

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Partially links a layer's objects into $tmp/NAME.o and lists what it
# imports (NAME.und) and defines for others to use (NAME.def).
link_layer() {
  local name=$1; shift
  : >"$tmp/$name.und"
  : >"$tmp/$name.def"
  [ $# -eq 0 ] && return 0
  "$ld" -r -o "$tmp/$name.o" "$@" || { complain "partial link of $name failed"; return 1; }
  "$nm" -u "$tmp/$name.o" | awk '{print $NF}' | sed 's/@.*//' | sort -u >"$tmp/$name.und"
  "$nm" --defined-only "$tmp/$name.o" | awk '$2 ~ /^[A-Zu]$/ {print $NF}' | sed 's/@.*//' |
    sort -u >"$tmp/$name.def"
}

check_imports() {
  local layer=$1 und=$2
  local bad
  bad=$(grep -vE "$base" "$und" | grep -vE "$own" | sort -u)
  if [ -n "$bad" ]; then
    complain "$layer imports symbols outside its wall:"
    sed 's/^/    /' <<<"$bad"
  fi
}

# A layer imports nothing that a higher layer defines, and nothing named in
# a higher layer's namespace (which catches a symbol no library object
# defines, too), except its declared upcalls.
check_upward() {
  local layer=$1 und=$2 upcalls=$3 higher_ns=$4; shift 4
  local defined bad
  defined=$(cat "$@" | sort -u)
  bad=$( (comm -12 "$und" <(printf '%s\n' "$defined")
          paste "$und" <("$filt" <"$und") | awk -F'\t' -v ns="$higher_ns" '$2 ~ ns {print $1}') |
        grep -vE "$upcalls" | sort -u)
  if [ -n "$bad" ]; then
    complain "$layer imports symbols of a higher layer:"
    "$filt" <<<"$bad" | sed 's/^/    /'
  fi
}

std_outside_sys=()
for o in "${std[@]}"; do
  case $o in */std/src/sys/*) ;; *) std_outside_sys+=("$o") ;; esac
done
link_layer core "${core[@]}"
link_layer alloc "${alloc[@]}"
link_layer std "${std[@]}"
link_layer std_outside_sys "${std_outside_sys[@]}"

check_imports core "$tmp/core.und"
check_imports alloc "$tmp/alloc.und"
check_imports "std (outside sys/)" "$tmp/std_outside_sys.und"
check_upward core "$tmp/core.und" "$upcalls_core" 'velk::(alloc|std)::' \
  "$tmp/alloc.def" "$tmp/std.def"
check_upward alloc "$tmp/alloc.und" "$upcalls_alloc" 'velk::std::' "$tmp/std.def"

[ $fail -eq 0 ] && echo "walls: ok"
exit $fail
