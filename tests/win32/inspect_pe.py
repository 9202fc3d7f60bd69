#!/usr/bin/python3
"""Inspects a Windows executable that this machine cannot run (the 32-bit
release build): its headers, its imports and its resources.

  inspect_pe.py EXE [--machine i386|amd64] [--require TYPE/NAME ...]

TYPE and NAME are numbers or strings as the resource compiler wrote them, e.g.
14/MAINICON (icon group), 24/1 (manifest), 16/1 (version), 10/JIGGLETY_CLOCK01.
Prints one line per check and exits 1 when any fails.
"""
import argparse
import re
import struct
import sys

MACHINES = {"i386": 0x14C, "amd64": 0x8664}
SUBSYSTEM_GUI = 2
DYNAMIC_BASE, NX_COMPAT = 0x0040, 0x0100
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24

# DLLs that every supported Windows version ships.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
    "oleaut32.dll", "comctl32.dll", "comdlg32.dll", "uxtheme.dll", "dwmapi.dll",
    "windowscodecs.dll", "msvcrt.dll", "shlwapi.dll", "msimg32.dll", "winmm.dll", "version.dll",
    "wtsapi32.dll", "oleacc.dll",
}
# Functions of Windows 8.1 and 10 that the program reaches for and must load at run
# time, never import: an import of one stops the program from starting on Vista.
NEWER_THAN_VISTA = {
    "GetDpiForWindow", "GetDpiForSystem", "GetDpiForMonitor", "AdjustWindowRectExForDpi",
    "GetSystemMetricsForDpi", "SystemParametersInfoForDpi", "SetProcessDpiAwarenessContext",
    "SetThreadDpiAwarenessContext", "SetProcessDpiAwareness", "EnableNonClientDpiScaling",
    "GetDpiForShellUIComponent", "PowerRegisterSuspendResumeNotification",
}
# ANSI functions that the static MinGW runtime imports on its own: the start-up
# code (it looks up its unwinder by name), winpthreads (unnamed events and
# semaphores, debug output) and std::system_category's messages. Every other
# import must be a wide or neutral one.
RUNTIME_ANSI_IMPORTS = {"GetModuleHandleA", "LoadLibraryA", "CreateEventA", "CreateSemaphoreA",
                        "OutputDebugStringA", "FormatMessageA"}


class PE:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, nsections, self.timestamp, _, _, opt_size, self.characteristics) = struct.unpack_from(
            "<HHIIIHH", data, pe + 4)
        opt = pe + 24
        self.magic = struct.unpack_from("<H", data, opt)[0]
        plus = self.magic == 0x20B
        self.subsystem_version = struct.unpack_from("<HH", data, opt + 48)
        self.subsystem, self.dll_characteristics = struct.unpack_from("<HH", data, opt + 68)
        dirs = opt + (112 if plus else 96)
        self.directories = [struct.unpack_from("<II", data, dirs + 8 * i) for i in range(16)]
        self.plus = plus
        self.sections = []
        sec = opt + opt_size
        for i in range(nsections):
            name, vsize, va, rawsize, rawptr = struct.unpack_from("<8sIIII", data, sec + 40 * i)
            self.sections.append((va, max(vsize, rawsize), rawptr))

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError(f"RVA {rva:#x} is in no section")

    def cstring(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imports(self):
        rva, size = self.directories[1]
        result = {}
        if not rva:
            return result
        pos = self.offset(rva)
        while True:
            lookup, _, _, name, thunk = struct.unpack_from("<IIIII", self.data, pos)
            if not name:
                break
            functions = []
            t = self.offset(lookup or thunk)
            fmt, flag = ("<Q", 1 << 63) if self.plus else ("<I", 1 << 31)
            step = struct.calcsize(fmt)
            while True:
                entry = struct.unpack_from(fmt, self.data, t)[0]
                if not entry:
                    break
                if not entry & flag:
                    functions.append(self.cstring((entry & 0x7FFFFFFF) + 2))
                t += step
            result[self.cstring(name)] = functions
            pos += 20
        return result

    def resources(self):
        """{(type, name): [data bytes of each language]} with ids as ints, names as str."""
        rva, _ = self.directories[2]
        if not rva:
            return {}
        base = self.offset(rva)

        def entries(table):
            named, ids = struct.unpack_from("<HH", self.data, base + table + 12)
            for i in range(named + ids):
                key, target = struct.unpack_from("<II", self.data, base + table + 16 + 8 * i)
                if key & 0x80000000:
                    at = base + (key & 0x7FFFFFFF)
                    length = struct.unpack_from("<H", self.data, at)[0]
                    key = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield key, target

        result = {}
        for rtype, t1 in entries(0):
            for rname, t2 in entries(t1 & 0x7FFFFFFF):
                for _, t3 in entries(t2 & 0x7FFFFFFF):
                    drva, dsize = struct.unpack_from("<II", self.data, base + t3)
                    start = self.offset(drva)
                    result.setdefault((rtype, rname), []).append(self.data[start:start + dsize])
        return result


def parse_key(text):
    rtype, name = text.split("/", 1)
    conv = lambda v: int(v) if v.isdigit() else v.upper()
    return conv(rtype), conv(name)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--machine", default="i386", choices=MACHINES)
    ap.add_argument("--require", action="append", default=[])
    ap.add_argument("--max-bytes", type=int, default=0, help="the file's size may not pass this")
    args = ap.parse_args()

    pe = PE(open(args.exe, "rb").read())
    failures = []

    def check(ok, what):
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            failures.append(what)

    check(pe.machine == MACHINES[args.machine], f"machine type {args.machine} (found {pe.machine:#x})")
    check(pe.magic == (0x20B if args.machine == "amd64" else 0x10B), "PE32 optional header" if args.machine == "i386" else "PE32+ optional header")
    check(pe.subsystem == SUBSYSTEM_GUI, f"GUI subsystem (found {pe.subsystem})")
    check(pe.subsystem_version == (6, 0), f"subsystem version 6.0 (found {pe.subsystem_version[0]}.{pe.subsystem_version[1]})")
    check(bool(pe.dll_characteristics & DYNAMIC_BASE), "ASLR: dynamic base")
    check(bool(pe.dll_characteristics & NX_COMPAT), "DEP: NX compatible")
    check(pe.timestamp == 0, f"no time stamp, for builds the same byte for byte (found {pe.timestamp:#x})")
    if args.max_bytes:
        size = len(pe.data)
        check(size <= args.max_bytes, f"at most {args.max_bytes} bytes with its assets (found {size})")

    imports = pe.imports()
    foreign = sorted(d for d in imports if d.lower() not in SYSTEM_DLLS)
    check(not foreign, f"imports only system DLLs (foreign: {', '.join(foreign) or 'none'})")
    ansi = sorted(f for fs in imports.values() for f in fs
                  if f.endswith("A") and f not in RUNTIME_ANSI_IMPORTS and f[:-1] + "W" != f)
    check(not ansi, f"no ANSI API imports (found: {', '.join(ansi) or 'none'})")
    newer = sorted(f for fs in imports.values() for f in fs if f in NEWER_THAN_VISTA)
    check(not newer, f"imports nothing newer than Vista (found: {', '.join(newer) or 'none'})")

    resources = pe.resources()
    for wanted in args.require:
        key = parse_key(wanted)
        check(key in resources, f"resource {wanted} present")

    icon = resources.get((RT_GROUP_ICON, "MAINICON"))
    if icon:
        count = struct.unpack_from("<H", icon[0], 4)[0]
        sizes = sorted({(icon[0][6 + 14 * i] or 256) for i in range(count)})
        depths = {struct.unpack_from("<H", icon[0], 6 + 14 * i + 6)[0] for i in range(count)}
        check(sizes[0] <= 16 and sizes[-1] == 256 and 32 in sizes and 48 in sizes,
              f"icon sizes from 16 to 256 px (found {sizes})")
        check(depths == {32}, f"icon images are 32-bit with alpha (found {sorted(depths)})")
    manifest = resources.get((RT_MANIFEST, 1))
    if manifest:
        text = manifest[0].decode("utf-8", "replace")
        for needle in ("PerMonitorV2", "True/PM", 'version="6.0.0.0"', 'level="asInvoker"',
                       "e2011457-1546-43c5-a5fe-008deee3d3f0", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"):
            check(needle in text, f"manifest declares {needle}")
    version = resources.get((RT_VERSION, 1))
    if version:
        blob = version[0]
        fixed = blob.find(struct.pack("<I", 0xFEEF04BD))
        ms, ls, pms, pls = struct.unpack_from("<IIII", blob, fixed + 8)
        fv = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        pv = (pms >> 16, pms & 0xFFFF, pls >> 16, pls & 0xFFFF)
        check(fv == (11, 8, 0, 0), f"file version 11.8.0.0 (found {'.'.join(map(str, fv))})")
        check(pv == (1, 0, 0, 0), f"product version 1.0.0.0 (found {'.'.join(map(str, pv))})")
        strings = blob.decode("utf-16-le", "replace")
        for key in ("FileDescription", "ProductName"):
            check(re.search(key + "\0+DeskDancer\0", strings) is not None, f"version record: {key} DeskDancer")

    print(f"{len(failures)} failed" if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
