#!/usr/bin/env python3
"""The peer of the records benchmark: the CSV of an operation file written with Python's csv
module, the same text the monitor writes. Prints the seconds the export took.

    csv_peer.py <operation file> <csv file>
"""
import csv
import datetime
import struct
import sys
import time

RECORDS_OFFSET = 16 + 256 * 256
RECORD_SIZE = 1036
EPOCH_ORDINAL = datetime.date(1899, 12, 30).toordinal()  # day 693,594
FORMATS = {0: "u", 1: "i8", 2: "i16", 3: "i32", 4: "u8", 5: "u16", 6: "u", 7: "f"}


def channels(data):
    count = struct.unpack_from("<I", data, 4)[0]
    table = []
    for i in range(min(count, 256)):
        entry = 16 + 256 * i
        ident, val_type = struct.unpack_from("<ii", data, entry)
        name = data[entry + 8:entry + 240].decode("utf-16-le").split("\0", 1)[0]
        unit = data[entry + 240:entry + 256].decode("utf-16-le").split("\0", 1)[0]
        table.append((name + ("," + unit if unit else ""), val_type))
    return table


def value_text(val_type, raw):
    kind = FORMATS.get(val_type)
    if kind == "f":
        return "%.2f" % struct.unpack("<f", struct.pack("<I", raw))[0]
    if kind == "u":
        return str(int(raw != 0)) if val_type == 0 else str(raw)
    if kind == "u8":
        return str(raw & 0xFF)
    if kind == "u16":
        return str(raw & 0xFFFF)
    if kind in ("i8", "i16", "i32"):
        bits = {"i8": 8, "i16": 16, "i32": 32}[kind]
        v = raw & ((1 << bits) - 1)
        return str(v - (1 << bits) if v >> (bits - 1) else v)
    return ""


def main():
    source, target = sys.argv[1], sys.argv[2]
    started = time.perf_counter()
    with open(source, "rb") as f:
        data = f.read()
    table = channels(data)
    count = struct.unpack_from("<I", data, 12)[0]
    n = len(table)
    record = struct.Struct("<HII%dI" % n)
    with open(target, "w", encoding="cp1251", newline="") as out:
        writer = csv.writer(out, delimiter=";", quoting=csv.QUOTE_ALL, lineterminator="\r\n")
        writer.writerow(["Дата", "Время"] + [title for title, _ in table])
        types = [val_type for _, val_type in table]
        for r in range(count):
            at = RECORDS_OFFSET + r * RECORD_SIZE
            if at + RECORD_SIZE > len(data):
                break
            _, ms, day, *values = record.unpack_from(data, at)
            date = datetime.date.fromordinal(day - 693594 + EPOCH_ORDINAL)
            seconds = ms // 1000
            row = ["%02d.%02d.%04d" % (date.day, date.month, date.year),
                   "%d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)]
            row += [value_text(t, v) for t, v in zip(types, values)]
            writer.writerow(row)
    print("%.3f" % (time.perf_counter() - started))


if __name__ == "__main__":
    main()
