#!/usr/bin/env python3
"""Writes the golden history files of the tests, straight from the format:
records laid end to end, every integer 4-byte big-endian two's complement,
a length word (36 plus the string lengths), the header words mail_len,
text_len, rtf_len, phone_len, background, flags, dir, id, time, then the
strings e-mail, phone, text, RTF without terminators."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def record(id, time, text=b"", email=b"", phone=b"", rtf=b"", background=-1, flags=0, dir=0,
           length=None, lengths=None):
    mail_len, text_len, rtf_len, phone_len = lengths or (len(email), len(text), len(rtf),
                                                         len(phone))
    if length is None:
        length = 36 + mail_len + text_len + rtf_len + phone_len
    head = struct.pack(">10i", length, mail_len, text_len, rtf_len, phone_len, background,
                       flags, dir, 0, time)
    head = head[:32] + struct.pack(">I", id) + head[36:]
    return head + email + phone + text + rtf


PEER = b"peer@example.org"
HELLO = record(0, 1000000000, text=b"hello")
ALL_FIELDS = [
    record(0, 1234567890, email=b"alice@example.org", phone=b"+15550001", text=b"Hi there",
           rtf=b"{\\rtf1 Hi}", background=0x00FF8040, flags=0x880, dir=1),
    record(1, 1234567900, rtf=b"{\\rtf1 only rich}", flags=0x80),
]
A_TIMES = [(1, b"a1", 0), (10, b"a10", 1), (30, b"a30", 0)]
B_TIMES = [(5, b"b5", 1), (20, b"b20", 0)]


def texts(entries, ids):
    return b"".join(record(i, t, text=x, email=PEER, dir=d) for i, (t, x, d) in zip(ids, entries))


MERGED = sorted(A_TIMES + B_TIMES)

FILES = {
    "hello.vtq": HELLO,
    "all_fields.vtq": b"".join(ALL_FIELDS),
    "three.vtq": texts(A_TIMES, range(3)),
    "two_later.vtq": texts(B_TIMES, range(2)),
    "merged.vtq": texts(MERGED, range(5)),
    "three_without_1.vtq": texts([A_TIMES[0], A_TIMES[2]], range(2)),
    # Damaged files: each begins with the whole record HELLO.
    "cut_record.vtq": HELLO + record(1, 1000000001, text=b"cut short")[:30],
    "cut_length.vtq": HELLO + b"\x00\x00",
    "negative_length.vtq": HELLO + struct.pack(">i", -16) + bytes(60),
    "huge_length.vtq": HELLO + struct.pack(">i", 0x7FFFFFFF) + bytes(36),
    "length_mismatch.vtq": HELLO + record(1, 1000000001, text=b"abc", length=36 + 100) +
    record(2, 1000000002, text=b"after"),
    "negative_string.vtq": HELLO + record(1, 1000000001, text=b"abcdefghij",
                                          lengths=(-5, 15, 0, 0)),
}

if __name__ == "__main__":
    for name, data in FILES.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
