#!/usr/bin/env python3
"""What format strings cost a program: object size and compile time of one
translation unit with N distinct format strings, for velk::format and for
{fmt}'s fmt::format, and the code of one call site beside printf.

usage: format_strings.py [--cxx g++] [--runs 5] [--keep DIR] [N ...]

Writes the sources into a scratch directory (or DIR), compiles each the way a
program would (-std=c++20 -fPIC, default visibility, no library flags) at
-O0 and -O2, and prints Markdown tables: compile time (the compiler's
processor time, median of --runs),
the sizes of .text, of the data sections (.data, .data.rel.ro*, .bss) and of
.rodata*, and the object file's size. Not run by CI.
"""

import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile

ROOT = os.environ.get('VELK_ROOT') or os.path.normpath(os.path.join(os.path.dirname(__file__), '..', '..'))

# The shapes the strings cycle through: (format text after the prefix, the
# parameters, the arguments). Each string starts with its own number, so all
# N are distinct; the argument types repeat, as they do in a program.
SHAPES = [
    ("{} items in {}", "unsigned long n, {S} where", "n, where"),
    ("read {} bytes from {} at offset {}",
     "unsigned long n, {S} from, unsigned long at", "n, from, at"),
    ("value {:>8} of {:<6}|", "int v, {S} name", "v, name"),
    ("id {:#x}: {}", "unsigned id, {S} what", "id, what"),
    ("{}: {} of {} done", "{S} job, unsigned long k, unsigned long n",
     "job, k, n"),
    ("flag={} count={}", "bool flag, int count", "flag, count"),
    ("[{:^10}] {}", "{S} tag, long v", "tag, v"),
    ("{:08} {:+}", "unsigned long a, int b", "a, b"),
]

LIBS = {
    "velk": {
        "header": '#include "alloc/src/fmt.h"\n',
        "str": "velk::Str",
        "ret": "velk::String",
        "call": 'velk::format<"{text}">({args})',
    },
    "fmt": {
        "header": "#include <fmt/format.h>\n#include <string>\n",
        "str": "const char *",
        "ret": "std::string",
        "call": 'fmt::format("{text}", {args})',
    },
}


def source(lib, n):
    spec = LIBS[lib]
    out = [spec["header"]]
    for i in range(n):
        text, params, args = SHAPES[i % len(SHAPES)]
        params = params.replace("{S}", spec["str"])
        text = f"job {i}: {text}\\n"
        call = spec["call"].format(text=text, args=args)
        sig = f'{spec["ret"]} f{i}({params})'
        out.append(f"{sig};\n{sig} {{ return {call}; }}\n")
    return "".join(out)


CALL_SITE = {
    "printf": ("#include <cstdio>\n"
               "void call(int a, unsigned b, long c);\n"
               "void call(int a, unsigned b, long c) {\n"
               '  std::printf("%d %u %lx\\n", a, b, c);\n}\n'),
    "velk::format": ('#include "alloc/src/fmt.h"\n'
                     "velk::String call(int a, unsigned b, long c);\n"
                     "velk::String call(int a, unsigned b, long c) {\n"
                     '  return velk::format<"{} {} {:x}\\n">(a, b, c);\n}\n'),
    "velk::write": ('#include "core/src/fmt/format_args.h"\n'
                    "velk::core::fmt::Result call(velk::core::fmt::Write w, "
                    "int a, unsigned b, long c);\n"
                    "velk::core::fmt::Result call(velk::core::fmt::Write w, "
                    "int a, unsigned b, long c) {\n"
                    '  return velk::write<"{} {} {:x}\\n">(w, a, b, c);\n}\n'),
    "fmt::format": ("#include <fmt/format.h>\n#include <string>\n"
                    "std::string call(int a, unsigned b, long c);\n"
                    "std::string call(int a, unsigned b, long c) {\n"
                    '  return fmt::format("{} {} {:x}\\n", a, b, c);\n}\n'),
}


def compile_once(cxx, src, obj, opt):
    """The compiler's processor time (user and system), which a busy machine
    disturbs less than the elapsed time."""
    cmd = [cxx, "-std=c++20", opt, "-fPIC", "-I", ROOT, "-c", src, "-o", obj]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(cmd, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def sections(obj):
    text = data = rodata = 0
    out = subprocess.run(["readelf", "-SW", obj], check=True,
                         capture_output=True, text=True).stdout
    for line in out.splitlines():
        line = line.strip()
        if not line.startswith("[") or "Name" in line:
            continue
        fields = line[line.index("]") + 1:].split()
        if len(fields) < 5:
            continue
        name, size = fields[0], int(fields[4], 16)
        if name == ".text" or name.startswith(".text."):
            text += size
        elif name.startswith(".rodata"):
            rodata += size
        elif name in (".data", ".bss") or name.startswith(".data.") or \
                name.startswith(".bss."):
            data += size
    return text, data, rodata, os.path.getsize(obj)


def call_site_bytes(cxx, work, name, src_text):
    src = os.path.join(work, "call.cpp")
    obj = os.path.join(work, "call.o")
    with open(src, "w") as f:
        f.write(src_text)
    compile_once(cxx, src, obj, "-O2")
    syms = subprocess.run(["nm", "-S", "--defined-only", obj], check=True,
                          capture_output=True, text=True).stdout
    for line in syms.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[3].startswith("_Z4call"):
            size = int(parts[1], 16)
            dis = subprocess.run(
                ["objdump", "-d", "--no-show-raw-insn",
                 f"--disassemble={parts[3]}", obj],
                check=True, capture_output=True, text=True).stdout
            insns = [l for l in dis.splitlines()
                     if l.startswith("  ") and ":\t" in l and
                     "nop" not in l]
            return size, len(insns), dis
    raise RuntimeError(f"no call() in {name}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cxx", default="g++")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--keep")
    ap.add_argument("--show-call-sites", action="store_true")
    ap.add_argument("counts", nargs="*", type=int, default=[40, 200])
    a = ap.parse_args()
    work = a.keep or tempfile.mkdtemp(prefix="velk-fmt-codegen-")
    os.makedirs(work, exist_ok=True)
    print(f"{a.cxx}: " + subprocess.run([a.cxx, "--version"],
          capture_output=True, text=True).stdout.splitlines()[0])
    print()
    print("| strings | level | library | compile time | .text | data |"
          " .rodata | object file |")
    print("|---|---|---|---|---|---|---|---|")
    for n in a.counts:
        for opt in ("-O0", "-O2"):
            for lib in ("velk", "fmt"):
                src = os.path.join(work, f"{lib}{n}.cpp")
                obj = os.path.join(work, f"{lib}{n}{opt}.o")
                with open(src, "w") as f:
                    f.write(source(lib, n))
                times = [compile_once(a.cxx, src, obj, opt)
                         for _ in range(a.runs)]
                t, d, r, size = sections(obj)
                print(f"| {n} | {opt} | {lib} | "
                      f"{statistics.median(times) * 1000:.0f} ms | {t} | {d} |"
                      f" {r} | {size} |")
                sys.stdout.flush()
    print()
    print("| call site (-O2) | bytes | instructions |")
    print("|---|---|---|")
    for name, text in CALL_SITE.items():
        size, insns, dis = call_site_bytes(a.cxx, work, name, text)
        print(f"| {name} | {size} | {insns} |")
        if a.show_call_sites:
            print(dis)


if __name__ == "__main__":
    main()
