#!/usr/bin/env python3
"""Checks what the shared library exports against the public headers: every
function the C header declares, under its own name, undecorated (no
underscore before it, no @ and byte count after it, no C++ mangling), and
besides them only the C++ interface's functions of namespace t3dconv.

    check_exports.py HEADER --elf LIBRARY --nm NM
    check_exports.py HEADER --pe DLL --objdump OBJDUMP [--def DEF] [--import-library LIB --nm NM]

--elf reads the dynamic symbols of a Linux shared library with nm; --pe the
export table of a Windows DLL with objdump. --def checks the .def of the C
functions, and --import-library the import library made from it, which
must name each function as the DLL exports it.
"""

import argparse
import re
import subprocess
import sys

CPP_PREFIXES = ("_ZN7t3dconv", "_ZNK7t3dconv")


def declared_functions(header):
    text = open(header, encoding="utf-8").read()
    return set(re.findall(r"T3DCONV_C_API\s[^;()]*?\b(t3dconv_\w+)\s*\(", text))


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def elf_exports(library, nm):
    names = []
    for line in run(nm, "-D", "--defined-only", library).splitlines():
        fields = line.split()
        if len(fields) == 3:
            names.append(fields[2])
    return names


def pe_exports(dll, objdump):
    names, in_table = [], False
    for line in run(objdump, "-p", dll).splitlines():
        if "[Ordinal/Name Pointer] Table" in line:
            in_table = True
            continue
        if in_table:
            match = re.match(r"\s*\[\s*\d+\]\s+(\S+)$", line)
            if not match:
                break
            names.append(match.group(1))
    return names


def def_exports(path):
    lines = open(path, encoding="utf-8").read().splitlines()
    start = lines.index("EXPORTS") + 1
    return [line.split()[0] for line in lines[start:] if line.strip()]


def import_library_names(library, nm):
    """The functions an import library lets a program call: each has a
    thunk under the function's name and a pointer named __imp_NAME."""
    symbols = set()
    for line in run(nm, library).splitlines():
        fields = line.split()
        if len(fields) >= 2 and fields[-2] in ("T", "I"):
            symbols.add(fields[-1])
    return {name[len("__imp_"):] for name in symbols if name.startswith("__imp_")}


def check(what, c_names, others, declared):
    problems = []
    for name in sorted(others):
        if not name.startswith(CPP_PREFIXES):
            problems.append(f"{what} exports {name}, of neither interface")
    for name in sorted(declared - c_names):
        problems.append(f"{what} lacks {name}, or has it under a decorated name")
    for name in sorted(c_names - declared):
        problems.append(f"{what} exports {name}, which the C header does not declare")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("header")
    parser.add_argument("--elf")
    parser.add_argument("--pe")
    parser.add_argument("--nm")
    parser.add_argument("--objdump")
    parser.add_argument("--def", dest="def_file")
    parser.add_argument("--import-library")
    args = parser.parse_args()
    declared = declared_functions(args.header)
    if len(declared) < 20:
        sys.exit(f"{args.header}: found only {len(declared)} functions")
    exported = elf_exports(args.elf, args.nm) if args.elf else pe_exports(args.pe, args.objdump)
    c_names = {name for name in exported if name.startswith("t3dconv_")}
    others = [name for name in exported if not name.startswith("t3dconv_")]
    problems = check(args.elf or args.pe, c_names, others, declared)
    if args.def_file:
        problems += check(args.def_file, set(def_exports(args.def_file)), [], declared)
    if args.import_library:
        problems += check(args.import_library, import_library_names(args.import_library, args.nm), [], declared)
    if problems:
        sys.exit("\n".join(problems))
    print(f"{len(declared)} C functions exported undecorated, {len(others)} C++ functions of namespace t3dconv")


if __name__ == "__main__":
    main()
