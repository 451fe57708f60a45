#!/usr/bin/env python3
"""Packs the Windows zip so that the same files give the same bytes: entries
in the order given, each stamped with the time given (the last commit's, in
UTC), with fixed permissions and nothing of the machine that packed them.

Usage: windows_zip.py ZIP EPOCH NAME=PATH...
"""
import sys
import time
import zipfile


def main():
    target, epoch, entries = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    # A zip's time stamps start in 1980 and count in two-second steps.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(target, "w") as archive:
        for entry in entries:
            name, path = entry.split("=", 1)
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS, as Windows' own zips say
            info.external_attr = 0x20  # an ordinary file (FILE_ATTRIBUTE_ARCHIVE)
            with open(path, "rb") as f:
                data = f.read()
            if name.endswith(".txt"):
                # Notepad before Windows 10 wants CRLF.
                data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
            archive.writestr(info, data, compresslevel=9)


if __name__ == "__main__":
    main()
