#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads what Explorer and the loader see in a 32-bit Windows binary, without Windows: the COFF
symbol count, the section names and the VERSIONINFO resource. Prints one "key=value" line each:

  symbols=N  sections=.text,.data,...  fixed_file_version=1.1.0.0  fixed_product_version=...
  file_type=app|dll  string.ProductName=...  (every string of the first string table)

  pe_info.py FILE
"""
import struct
import sys

RT_VERSION = 16


def u16(data, off):
    return struct.unpack_from("<H", data, off)[0]


def u32(data, off):
    return struct.unpack_from("<I", data, off)[0]


def align4(off):
    return (off + 3) & ~3


def read_block(data, off):
    """One node of the version resource's tree: (key, value bytes, value type, children, end)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, off)
    end = off + length
    key_end = off + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[off + 6:key_end].decode("utf-16-le")
    value_off = align4(key_end + 2)
    # A text value counts its length in UTF-16 units, a binary one in bytes.
    value_size = value_length * 2 if value_type == 1 else value_length
    value = data[value_off:value_off + value_size]
    children = []
    child = align4(value_off + value_size)
    while child < end:
        node = read_block(data, child)
        children.append(node)
        if node[4] <= child:
            break
        child = align4(node[4])
    return key, value, value_type, children, end


def main(path):
    data = open(path, "rb").read()
    if data[:2] != b"MZ":
        sys.exit(f"{path}: not a Windows binary")
    pe = u32(data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        sys.exit(f"{path}: no PE header")
    coff = pe + 4
    sections_count = u16(data, coff + 2)
    symbols = u32(data, coff + 12)
    optional_size = u16(data, coff + 16)
    characteristics = u16(data, coff + 18)
    optional = coff + 20
    if u16(data, optional) != 0x10B:
        sys.exit(f"{path}: not a 32-bit (PE32) binary")
    resource_rva = u32(data, optional + 96 + 2 * 8)

    sections = []
    table = optional + optional_size
    for i in range(sections_count):
        s = table + 40 * i
        name = data[s:s + 8].rstrip(b"\0").decode("latin-1")
        virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from("<IIII", data, s + 8)
        sections.append((name, virtual_address, max(virtual_size, raw_size), raw_pointer))

    def file_offset(rva):
        for _, address, size, raw in sections:
            if address <= rva < address + size:
                return raw + rva - address
        sys.exit(f"{path}: address {rva:#x} lies in no section")

    print(f"symbols={symbols}")
    print("sections=" + ",".join(name for name, *_ in sections))
    print("file_type=" + ("dll" if characteristics & 0x2000 else "app"))
    if not resource_rva:
        return
    root = file_offset(resource_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", data, directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, directory + 16 + 8 * i)
            yield name, target

    for type_id, type_target in entries(root):
        if type_id != RT_VERSION:
            continue
        names = root + (type_target & 0x7FFFFFFF)
        for _, name_target in entries(names):
            languages = root + (name_target & 0x7FFFFFFF)
            for _, language_target in entries(languages):
                entry = root + language_target
                rva, size = struct.unpack_from("<II", data, entry)
                blob = data[file_offset(rva):file_offset(rva) + size]
                key, value, _, children, _ = read_block(blob, 0)
                if key != "VS_VERSION_INFO" or u32(value, 0) != 0xFEEF04BD:
                    sys.exit(f"{path}: a malformed version resource")
                file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", value, 8)
                print(f"fixed_file_version={file_ms >> 16}.{file_ms & 0xFFFF}.{file_ls >> 16}.{file_ls & 0xFFFF}")
                print(f"fixed_product_version={product_ms >> 16}.{product_ms & 0xFFFF}."
                      f"{product_ls >> 16}.{product_ls & 0xFFFF}")
                for child in children:
                    if child[0] != "StringFileInfo":
                        continue
                    for string_table in child[3][:1]:
                        print(f"string_table={string_table[0]}")
                        for string in string_table[3]:
                            text = string[1].decode("utf-16-le").rstrip("\0")
                            print(f"string.{string[0]}={text}")
                return


if __name__ == "__main__":
    main(sys.argv[1])
