"""What localip.exe says of itself to Windows: the oldest Windows it loads
on, its protections, the DLLs it needs, its version resource and its
application manifest, read from the file as Windows reads it."""

import os
import re
import struct
import unittest

from localip_run import PROGRAM, WINDOWS, main

VERSION = os.environ.get("LOCALIP_VERSION", "")
RT_VERSION, RT_MANIFEST = 16, 24
IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE = 0x0040
IMAGE_DLLCHARACTERISTICS_NX_COMPAT = 0x0100
IMAGE_SUBSYSTEM_WINDOWS_CUI = 3
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


class PortableExecutable:
    """The parts of a 32-bit PE file that the tests read."""

    def __init__(self, data):
        self.data = data
        header = struct.unpack_from("<I", data, 0x3C)[0]
        if data[header:header + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        sections, optional_size = struct.unpack_from("<2xH12xH", data, header + 4)
        self.optional = header + 24
        if struct.unpack_from("<H", data, self.optional)[0] != 0x10B:
            raise ValueError("not a 32-bit PE file")
        self.sections = []
        table = self.optional + optional_size
        for index in range(sections):
            size, address, raw_size, raw = struct.unpack_from(
                "<IIII", data, table + 40 * index + 8)
            self.sections.append((address, max(size, raw_size), raw))

    def field(self, offset, form="<H"):
        return struct.unpack_from(form, self.data, self.optional + offset)[0]

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.optional + 96 + 8 * index)

    def offset(self, address):
        for start, size, raw in self.sections:
            if start <= address < start + size:
                return raw + address - start
        raise ValueError("address %#x is in no section" % address)

    def text(self, address):
        start = self.offset(address)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imported_dlls(self):
        names = []
        entry = self.offset(self.directory(1)[0])
        while True:
            fields = struct.unpack_from("<5I", self.data, entry)
            if not any(fields):
                return names
            names.append(self.text(fields[3]))
            entry += 20

    def resources(self):
        """{(type, name): bytes} for every resource with a numeric type."""
        base = self.offset(self.directory(2)[0])
        found = {}

        def entries(directory):
            named, numbered = struct.unpack_from("<12xHH", self.data, base + directory)
            for index in range(named + numbered):
                key, target = struct.unpack_from(
                    "<II", self.data, base + directory + 16 + 8 * index)
                yield key, target

        for kind, names in entries(0):
            for name, languages in entries(names & 0x7FFFFFFF):
                for _, leaf in entries(languages & 0x7FFFFFFF):
                    address, size = struct.unpack_from("<II", self.data, base + leaf)
                    start = self.offset(address)
                    found[(kind, name)] = self.data[start:start + size]
        return found


def version_string(block, key):
    """A value of the version resource's string table, or None."""
    marker = key.encode("utf-16-le") + b"\0\0"
    at = block.find(marker)
    if at < 0:
        return None
    length = struct.unpack_from("<H", block, at - 4)[0]  # in characters
    value = (at + len(marker) + 3) & ~3
    return block[value:value + 2 * length].decode("utf-16-le").rstrip("\0")


@unittest.skipUnless(WINDOWS, "not a Windows program")
class WindowsProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(PROGRAM, "rb") as file:
            cls.image = PortableExecutable(file.read())
        cls.resources = cls.image.resources()

    def test_header_names_vista_and_keeps_the_protections(self):
        image = self.image
        self.assertEqual((image.field(40), image.field(42)), (6, 0))  # operating system
        self.assertEqual((image.field(48), image.field(50)), (6, 0))  # subsystem
        self.assertEqual(image.field(68), IMAGE_SUBSYSTEM_WINDOWS_CUI)
        protections = image.field(70)
        self.assertTrue(protections & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE)
        self.assertTrue(protections & IMAGE_DLLCHARACTERISTICS_NX_COMPAT)

    def test_needs_no_dll_but_the_systems_own(self):
        self.assertEqual(sorted(name.upper() for name in self.image.imported_dlls()),
                         ["KERNEL32.DLL", "MSVCRT.DLL", "WSOCK32.DLL"])

    def test_version_resource(self):
        block = self.resources[(RT_VERSION, 1)]
        fixed = block.index(struct.pack("<I", 0xFEEF04BD))
        numbers = [int(part) for part in VERSION.split(".")] + [0]
        packed = (numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3])
        self.assertEqual(struct.unpack_from("<2I", block, fixed + 8), packed)  # file
        self.assertEqual(struct.unpack_from("<2I", block, fixed + 16), packed)  # product
        expected = {
            "FileVersion": VERSION,
            "ProductVersion": VERSION,
            "ProductName": "localip",
            "OriginalFilename": "localip.exe",
            "LegalCopyright": "Copyright (c) 2026 The localip developers",
        }
        for key, value in expected.items():
            self.assertEqual(version_string(block, key), value, key)
        self.assertTrue(version_string(block, "FileDescription"))

    def test_manifest(self):
        manifest = self.resources[(RT_MANIFEST, 1)].decode("utf-8")
        self.assertRegex(manifest, r'requestedExecutionLevel\s+level="asInvoker"')
        found = set(re.findall(r'supportedOS\s+Id="([^"]+)"', manifest))
        self.assertEqual(found, set(SUPPORTED_OS))
        # The program writes its bytes unconverted: no code page is set.
        self.assertNotIn("activeCodePage", manifest)


if __name__ == "__main__":
    main()
