#!/usr/bin/env python3
"""Writes the large hostile inputs that scripts/hostile_limits runs the CLI on.

Usage: hostile_inputs.py OUT_DIR
       hostile_inputs.py --seeds FUZZ_SEEDS_DIR   (the small regression inputs of the fuzzers)
Each input is built here from a few lines, so no large file is ever stored.
"""
import os
import struct
import sys
import zipfile
import zlib

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
    "</Types>"
)
RELS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" '
    'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
    'Target="word/document.xml"/></Relationships>'
)


def document(body: str) -> str:
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            f'<w:document xmlns:w="{W}"><w:body>{body}</w:body></w:document>')


def write_docx(path: str, body: str) -> None:
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", RELS)
        z.writestr("word/document.xml", document(body))


def para(text: str) -> str:
    return f'<w:p><w:r><w:t xml:space="preserve">{text}</w:t></w:r></w:p>'


def shared_blob(path: str, entries: int = 1000) -> None:
    """A valid package plus `entries` directory records that all point at one 1 MiB blob."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", RELS)
        z.writestr("word/document.xml", document(para("x")))
        z.writestr("word/media/blob.bin", os.urandom(1 << 20), compress_type=zipfile.ZIP_STORED)
    data = bytearray(open(path, "rb").read())
    eocd = data.rfind(b"PK\x05\x06")
    count, cd_size, cd_offset = struct.unpack("<HII", data[eocd + 10:eocd + 20])
    cd = bytes(data[cd_offset:cd_offset + cd_size])
    # The last record is the blob's; copy it under new names.
    last = cd.rfind(b"PK\x01\x02")
    record = cd[last:]
    name_len = struct.unpack("<H", record[28:30])[0]
    extra = b""
    for i in range(entries):
        name = f"word/media/copy{i:05d}.bin".encode()
        rec = bytearray(record[:46]) + name + record[46 + name_len:]
        rec[28:30] = struct.pack("<H", len(name))
        extra += rec
    new_cd = cd + extra
    tail = struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, count + entries, count + entries,
                       len(new_cd), cd_offset, 0)
    open(path, "wb").write(bytes(data[:cd_offset]) + new_cd + tail)


def raw_zip(entries, comment=b""):
    """Stored entries written byte by byte: (name bytes, data, utf8 flag, alias index or -1)."""
    out = bytearray()
    offsets = []
    for name, data, flag, alias in entries:
        if alias >= 0:
            offsets.append(offsets[alias])
            continue
        offsets.append(len(out))
        out += struct.pack("<IHHHIIIIHH", 0x04034B50, 20, 0x800 if flag else 0, 0, 0,
                           zlib.crc32(data), len(data), len(data), len(name), 0) + name + data
    cd_start = len(out)
    for i, (name, data, flag, alias) in enumerate(entries):
        d = entries[alias][1] if alias >= 0 else data
        out += struct.pack("<IHHHHIIIIHHHHHII", 0x02014B50, 20, 20, 0x800 if flag else 0, 0, 0,
                           zlib.crc32(d), len(d), len(d), len(name), 0, 0, 0, 0, 0, offsets[i]) + name
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries),
                       len(out) - cd_start, cd_start, len(comment)) + comment
    return bytes(out)


def seeds(root: str) -> None:
    docx_dir = os.path.join(root, "docx")
    body_dir = os.path.join(root, "body")
    rels = (b"", RELS.encode(), False, -1)
    rels = (b"_rels/.rels",) + rels[1:]

    def main_part(body: str, decl: str = '<?xml version="1.0" encoding="UTF-8"?>') -> bytes:
        return (decl + f'<w:document xmlns:w="{W}"><w:body>{body}</w:body></w:document>').encode()

    text = '<w:p><w:r><w:t>第1条   前&#0;後</w:t></w:r></w:p>'
    samples = {
        "nul_reference.docx": raw_zip([rels, (b"word/document.xml", main_part(text), False, -1)]),
        "shift_jis_part.docx": raw_zip([rels, (b"word/document.xml", main_part(
            "<w:p><w:r><w:t>契約</w:t></w:r></w:p>",
            '<?xml version="1.0" encoding="Shift_JIS"?>').decode().encode("shift_jis"), False, -1)]),
        "duplicate_names.docx": raw_zip([rels, (b"word/document.xml", main_part("<w:p/>"), False, -1),
                                         (b"word/document.xml", main_part("<w:p/>"), False, -1)]),
        "shared_data.docx": raw_zip([rels, (b"word/document.xml", main_part("<w:p/>"), False, -1),
                                     (b"word/media/a.bin", b"z" * 4096, False, -1),
                                     (b"word/media/b.bin", b"", False, 2),
                                     (b"word/media/c.bin", b"", False, 2)]),
        "raw_names_comment.docx": raw_zip([rels, (b"word/document.xml", main_part(
            "<w:p><w:r><w:t>x   y</w:t></w:r></w:p>"), False, -1),
            ("word/media/契約.bin".encode("shift_jis"), b"one", False, -1)],
            "コメント".encode("shift_jis")),
        "utf16_part.docx": raw_zip([rels, (b"word/document.xml", main_part(
            "<w:p><w:r><w:t>第1条   契約</w:t></w:r></w:p>",
            '<?xml version="1.0" encoding="UTF-16"?>').decode().encode("utf-16"), False, -1)]),
    }
    for name, data in samples.items():
        with open(os.path.join(docx_dir, name), "wb") as f:
            f.write(data)
    with open(os.path.join(body_dir, "nul_reference.xml"), "w") as f:
        f.write(text)


def main() -> None:
    if sys.argv[1] == "--seeds":
        seeds(sys.argv[2])
        return
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    # One paragraph of 1 MB and of 2 MB, mostly blanks: a match of the blank rule every four bytes.
    write_docx(os.path.join(out, "blanks_1mb.docx"), para("   x" * 250_000))
    write_docx(os.path.join(out, "blanks_2mb.docx"), para("   x" * 500_000))
    # 200,000 paragraphs, each with a blank candidate and none joinable to the next.
    write_docx(os.path.join(out, "paragraphs_200k.docx"),
               "".join(para(f"第{i}項   値とする。") for i in range(200_000)))
    # 1.7 million empty paragraphs in a file of a few KB.
    write_docx(os.path.join(out, "empty_1700k.docx"), "<w:p/>" * 1_700_000)
    shared_blob(os.path.join(out, "shared_blob.docx"))
    # A settings file nested 150,000 levels deep.
    with open(os.path.join(out, "deep_settings.json"), "w") as f:
        f.write('{"x":' + "[" * 150_000 + "]" * 150_000 + "}")


if __name__ == "__main__":
    main()
