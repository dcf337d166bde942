#!/usr/bin/env python3
"""Converts a map with the t3dconv library through its C interface, from
Python's own ctypes and nothing else, and prints it.

    convert_map.py [--library PATH] [--summary] MAP

The converted map goes to standard output as the library hands it over;
with --summary, the summary as JSON and the packages the map needs go to
standard error. What went wrong goes there too, with its kind. The library
is libt3dconv.so.2 (t3dconv.dll on Windows) where the system finds it,
unless --library names it.
"""

import argparse
import ctypes
import json
import sys

T3DCONV_OK = 0

# t3dconv_write_fn: int (void* user_data, const char* bytes, size_t size)
WRITE_FN = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(ctypes.c_char), ctypes.c_size_t)


def load(path):
    """The library, with the types of the functions used here."""
    if path is None:
        path = "t3dconv.dll" if sys.platform == "win32" else "libt3dconv.so.2"
    lib = ctypes.CDLL(path)
    handle = ctypes.c_void_p
    signatures = {
        "t3dconv_version": (ctypes.c_char_p, []),
        "t3dconv_options_new": (handle, []),
        "t3dconv_options_free": (None, [handle]),
        "t3dconv_options_set_summarize": (ctypes.c_int, [handle, ctypes.c_int]),
        "t3dconv_convert_map": (handle, [ctypes.c_char_p, ctypes.c_size_t, handle, WRITE_FN, ctypes.c_void_p]),
        "t3dconv_result_free": (None, [handle]),
        "t3dconv_result_error_kind": (ctypes.c_int, [handle]),
        "t3dconv_error_kind_name": (ctypes.c_char_p, [ctypes.c_int]),
        "t3dconv_result_message": (ctypes.c_char_p, [handle]),
        "t3dconv_result_error_line": (ctypes.c_size_t, [handle]),
        "t3dconv_result_summary_json": (ctypes.c_char_p, [handle]),
        "t3dconv_result_package_count": (ctypes.c_size_t, [handle]),
        "t3dconv_result_package_name": (ctypes.c_char_p, [handle, ctypes.c_size_t]),
        "t3dconv_result_package_is_unreal": (ctypes.c_int, [handle, ctypes.c_size_t]),
    }
    for name, (restype, argtypes) in signatures.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    return lib


def convert(lib, data, summarize, out):
    """Converts the bytes `data`, writing the converted map to `out` (a
    binary stream); returns the result handle, which the caller frees."""

    def write(_user_data, pointer, size):
        out.write(ctypes.string_at(pointer, size))
        return 0

    options = lib.t3dconv_options_new()
    if not options:
        raise MemoryError("no memory for the options")
    try:
        lib.t3dconv_options_set_summarize(options, 1 if summarize else 0)
        # The callback object must live until the call returns.
        callback = WRITE_FN(write)
        return lib.t3dconv_convert_map(data, len(data), options, callback, None)
    finally:
        lib.t3dconv_options_free(options)


def report_summary(lib, result):
    summary = json.loads(lib.t3dconv_result_summary_json(result).decode("utf-8"))
    print(json.dumps(summary, indent=2), file=sys.stderr)
    for index in range(lib.t3dconv_result_package_count(result)):
        name = lib.t3dconv_result_package_name(result, index).decode("utf-8")
        where = "Unreal's own" if lib.t3dconv_result_package_is_unreal(result, index) else "to port"
        print(f"package {name}: {where}", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description="Converts a map through t3dconv's C interface.")
    parser.add_argument("--library", help="the shared library to load")
    parser.add_argument("--summary", action="store_true", help="print the summary on standard error")
    parser.add_argument("map", help="the map to convert")
    args = parser.parse_args()
    lib = load(args.library)
    with open(args.map, "rb") as file:
        data = file.read()
    result = convert(lib, data, args.summary, sys.stdout.buffer)
    try:
        kind = lib.t3dconv_result_error_kind(result)
        if kind != T3DCONV_OK:
            name = lib.t3dconv_error_kind_name(kind).decode()
            message = lib.t3dconv_result_message(result).decode("utf-8", "replace")
            line = lib.t3dconv_result_error_line(result)
            print(f"{args.map}: {name}: line {line}: {message}", file=sys.stderr)
            return 1
        if args.summary:
            report_summary(lib, result)
        return 0
    finally:
        lib.t3dconv_result_free(result)


if __name__ == "__main__":
    sys.exit(main())
