#!/usr/bin/env python3
"""Packs a folder into a zip whose bytes depend only on the files' names and contents.

    make_zip.py <folder> <zip> <epoch seconds>

The zip holds <folder>'s own name as its one top folder. Entries are sorted by path,
every entry carries the given time (UTC), directories are 755 and files 644 (755 when
the file is executable by its owner: Marovik.exe), and no extra fields are written (no
owner, no access or change times), so that the same files give the same zip on any
machine, in any folder, at any time. Relative paths are taken from the folder it is
called from. The epoch is whole seconds in ASCII digits.
"""

import os
import stat
import sys
import time
import zipfile

COMPRESS_LEVEL = 9


def entry(name, mode, when):
    info = zipfile.ZipInfo(name, date_time=when)
    info.create_system = 3  # Unix, so that the modes below are read
    info.external_attr = mode << 16
    if stat.S_ISDIR(mode):
        info.external_attr |= 0x10  # the MS-DOS directory bit
        info.compress_type = zipfile.ZIP_STORED
    else:
        info.compress_type = zipfile.ZIP_DEFLATED
    return info


def walk(folder):
    """The folder's directories and files as sorted relative paths, directories first in
    their parent."""
    paths = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        rel = os.path.relpath(root, folder)
        for name in dirs:
            paths.append(os.path.normpath(os.path.join(rel, name)))
        for name in files:
            paths.append(os.path.normpath(os.path.join(rel, name)))
    return sorted(paths, key=lambda p: p.split(os.sep))


def main():
    usage = __doc__.strip().splitlines()[2].strip()
    # str.isdigit() alone would take "²", which int() refuses, and "١٧", which it reads.
    if len(sys.argv) != 4 or not (sys.argv[3].isascii() and sys.argv[3].isdigit()):
        sys.exit("usage: " + usage)
    folder, out, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if not os.path.isdir(folder):
        sys.exit(f"{folder}: no such folder")
    when = time.gmtime(max(epoch, 315532800))[:6]  # the zip format starts in 1980
    top = os.path.basename(os.path.normpath(folder))
    part = out + ".part"
    try:
        write(folder, top, part, when)
    except BaseException:
        if os.path.exists(part):
            os.remove(part)
        raise
    os.replace(part, out)


def write(folder, top, part, when):
    with zipfile.ZipFile(part, "w", compresslevel=COMPRESS_LEVEL) as zf:
        zf.writestr(entry(top + "/", stat.S_IFDIR | 0o755, when), b"")
        for rel in walk(folder):
            path = os.path.join(folder, rel)
            name = top + "/" + rel.replace(os.sep, "/")
            st = os.lstat(path)
            if stat.S_ISDIR(st.st_mode):
                zf.writestr(entry(name + "/", stat.S_IFDIR | 0o755, when), b"")
            elif stat.S_ISREG(st.st_mode):
                mode = 0o755 if st.st_mode & stat.S_IXUSR else 0o644
                with open(path, "rb") as f:
                    zf.writestr(entry(name, stat.S_IFREG | mode, when), f.read())
            else:
                sys.exit(f"{path}: neither a file nor a folder")


if __name__ == "__main__":
    main()
