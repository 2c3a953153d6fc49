#!/usr/bin/env python3
"""Checks that ladorix.exe is a real Windows program: check_exe.py LADORIX.EXE ICON.PNG

A 64-bit GUI program (no console window), stripped of its symbols, importing no DLL but the system's
(everything else linked in), with a manifest that names the systems it is made for and asks for long
paths, with the game's icon among its resources as the first icon group, whose 64-pixel picture is ICON.PNG
(the window's icon, drawn by the same atlas tool), and a version resource naming the game."""
import struct
import sys

SYSTEM_DLLS = {"advapi32.dll", "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
               "oleaut32.dll", "setupapi.dll", "shell32.dll", "user32.dll", "version.dll", "winmm.dll"}
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
WINDOWS_10 = b"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
LONG_PATHS = b"longPathAware>true</"


def fail(message):
    print(f"FAIL: ladorix.exe: {message}")
    sys.exit(1)


def main():
    exe = open(sys.argv[1], "rb").read()
    icon_png = open(sys.argv[2], "rb").read()
    pe = struct.unpack_from("<I", exe, 0x3C)[0]
    if exe[pe:pe + 4] != b"PE\0\0":
        fail("not a PE file")
    machine, sections, _, _, symbol_count, optional_size, _ = struct.unpack_from("<HHIIIHH", exe, pe + 4)
    if symbol_count != 0:
        fail(f"not stripped: {symbol_count} symbols in the exe")
    optional = pe + 24
    if machine != 0x8664 or struct.unpack_from("<H", exe, optional)[0] != 0x20B:
        fail("not a 64-bit program")
    subsystem = struct.unpack_from("<H", exe, optional + 68)[0]
    if subsystem != 2:
        fail(f"subsystem {subsystem}, not a GUI program (2): it would open a console window")
    directories = optional + 112
    table = [struct.unpack_from("<II", exe, directories + 8 * i) for i in range(16)]
    section_table = optional + optional_size
    spans = []
    for i in range(sections):
        name, virtual_size, address, raw_size, raw_offset = struct.unpack_from("<8sIIII", exe, section_table + 40 * i)
        if name.startswith(b"/") or name.startswith(b".debug"):
            fail(f"not stripped: a section {name.rstrip(bytes(1))!r}, debugging information")
        spans.append((address, max(virtual_size, raw_size), raw_offset))

    def at(rva):
        for address, size, raw in spans:
            if address <= rva < address + size:
                return raw + rva - address
        fail(f"address {rva:#x} lies in no section")

    def cstring(offset):
        return exe[offset:exe.index(b"\0", offset)].decode("ascii")

    # Imports: the system's DLLs only.
    imports = at(table[1][0])
    dlls = set()
    while True:
        entry = struct.unpack_from("<IIIII", exe, imports)
        if entry[3] == 0:
            break
        dlls.add(cstring(at(entry[3])).lower())
        imports += 20
    if not dlls <= SYSTEM_DLLS:
        fail(f"needs DLLs that are not the system's: {sorted(dlls - SYSTEM_DLLS)}")

    # Resources: type -> id -> the bytes of its first language.
    base = at(table[2][0])

    def directory(offset):
        named, numbered = struct.unpack_from("<HH", exe, offset + 12)
        for i in range(named + numbered):
            name, value = struct.unpack_from("<II", exe, offset + 16 + 8 * i)
            yield name, value

    resources = {}
    for type_id, type_value in directory(base):
        for res_id, res_value in directory(base + (type_value & 0x7FFFFFFF)):
            _, leaf = next(directory(base + (res_value & 0x7FFFFFFF)))
            rva, size = struct.unpack_from("<II", exe, base + leaf)
            resources.setdefault(type_id, {})[res_id] = exe[at(rva):at(rva) + size]
    for kind, name in ((RT_ICON, "icon"), (RT_GROUP_ICON, "icon group"), (RT_VERSION, "version"),
                       (RT_MANIFEST, "manifest")):
        if kind not in resources:
            fail(f"no {name} resource")
    manifest = resources[RT_MANIFEST].get(1, b"")
    if WINDOWS_10 not in manifest or LONG_PATHS not in manifest:
        fail("the manifest does not name Windows 10 or does not ask for long paths")
    group = resources[RT_GROUP_ICON][min(resources[RT_GROUP_ICON])]
    count = struct.unpack_from("<H", group, 4)[0]
    sizes = {}
    for i in range(count):
        width, _, _, _, _, _, _, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        sizes[width or 256] = resources[RT_ICON][icon_id]
    if sorted(sizes) != [16, 24, 32, 48, 64, 128, 256]:
        fail(f"the icon comes in the sizes {sorted(sizes)}")
    if sizes[64] != icon_png:
        fail("the 64-pixel icon is not the window's icon.png")
    version = resources[RT_VERSION][min(resources[RT_VERSION])]
    for text in ("ProductName", "Ladorix", "ladorix.exe"):
        if text.encode("utf-16-le") not in version:
            fail(f"the version resource does not hold {text!r}")
    print(f"ladorix.exe: a 64-bit GUI program, stripped, DLLs {sorted(dlls)}, icon in {len(sizes)} sizes, "
          "a manifest, a version")


main()
