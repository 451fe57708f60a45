#!/usr/bin/env python3
"""Packs a zip (the Windows build's, the web page's) so that the same files
give the same bytes: entries in the order given, each stamped with the time
given (the last commit's, in UTC), with fixed permissions and nothing of the
machine that packed them. With --dos-text, .txt files get CRLF line ends.

Usage: zip.py [--dos-text] ZIP EPOCH NAME=PATH...
"""
import sys
import time
import zipfile


def main():
    args = sys.argv[1:]
    dos_text = bool(args) and args[0] == "--dos-text"
    if dos_text:
        args = args[1:]
    if len(args) < 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    target, epoch, entries = args[0], int(args[1]), args[2:]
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
            if dos_text and name.endswith(".txt"):
                # Notepad before Windows 10 wants CRLF.
                data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
            archive.writestr(info, data, compresslevel=9)


if __name__ == "__main__":
    main()
