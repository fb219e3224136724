"""The release zip depends only on the names and contents of the files it packs."""

import hashlib
import os
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_zip.py")
EPOCH = 1766000000  # 2025-12-17 19:33:20 UTC

# path inside the top folder -> (content, executable)
FILES = {
    "Marovik.exe": (b"MZ" + bytes(range(256)) * 300, True),
    "README.txt": (b"line one\r\nline two\r\n", False),
    "LICENSE.txt": (b"MIT\r\n", False),
    "NOTICE.txt": (b"NASA\r\n", False),
    "docs/a.txt": (b"a\r\n", False),
    "docs/sub/b.txt": (b"", False),
}


def make_folder(parent, order, mtime, umask_mode):
    """The FILES under parent/Marovik-1.0.0-win64, written in the given order with the
    given file time and permission bits."""
    top = os.path.join(parent, "Marovik-1.0.0-win64")
    for rel in order:
        content, executable = FILES[rel]
        path = os.path.join(top, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
        os.chmod(path, (0o775 if executable else 0o664) & umask_mode)
        os.utime(path, (mtime, mtime))
    return top


def run_tool(folder, out, epoch=EPOCH):
    return subprocess.run([sys.executable, TOOL, folder, out, str(epoch)], capture_output=True, text=True)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class MakeZipTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def path(self, *parts):
        return os.path.join(self.tmp.name, *parts)

    def zip_of(self, name, order, mtime, mode_mask, epoch=EPOCH):
        folder = make_folder(self.path(name), order, mtime, mode_mask)
        out = self.path(name + ".zip")
        result = run_tool(folder, out, epoch)
        self.assertEqual(result.returncode, 0, result.stderr)
        return out

    def test_same_files_give_the_same_bytes(self):
        forward = list(FILES)
        # name, order of writing, file time, permission mask
        variants = [
            ("other-folder-name-and-order", list(reversed(forward)), 1000000000, 0o777),
            ("other-times", forward, 1900000000, 0o777),
            ("other-permissions", forward, 1500000000, 0o755),
        ]
        first = self.zip_of("first", forward, time.time(), 0o777)
        for name, order, mtime, mask in variants:
            with self.subTest(name):
                self.assertEqual(digest(self.zip_of(name, order, mtime, mask)), digest(first))

    def test_other_content_or_time_gives_other_bytes(self):
        first = self.zip_of("first", list(FILES), 0, 0o777)
        later = self.zip_of("later", list(FILES), 0, 0o777, epoch=EPOCH + 2)
        self.assertNotEqual(digest(later), digest(first))
        folder = make_folder(self.path("changed"), list(FILES), 0, 0o777)
        with open(os.path.join(folder, "NOTICE.txt"), "ab") as f:
            f.write(b"x")
        out = self.path("changed.zip")
        self.assertEqual(run_tool(folder, out).returncode, 0)
        self.assertNotEqual(digest(out), digest(first))

    def test_entries(self):
        out = self.zip_of("entries", list(reversed(list(FILES))), 0, 0o777)
        with zipfile.ZipFile(out) as zf:
            infos = zf.infolist()
            self.assertEqual(zf.testzip(), None)
            for rel, (content, _) in FILES.items():
                self.assertEqual(zf.read("Marovik-1.0.0-win64/" + rel), content, rel)
        top = "Marovik-1.0.0-win64/"
        # The order is by path, a folder's own entry before what it holds.
        self.assertEqual([i.filename for i in infos], [
            top, top + "LICENSE.txt", top + "Marovik.exe", top + "NOTICE.txt", top + "README.txt",
            top + "docs/", top + "docs/a.txt", top + "docs/sub/", top + "docs/sub/b.txt",
        ])
        # entry -> Unix mode
        modes = {top: 0o40755, top + "docs/": 0o40755, top + "docs/sub/": 0o40755, top + "Marovik.exe": 0o100755}
        for info in infos:
            with self.subTest(info.filename):
                self.assertEqual(info.date_time, (2025, 12, 17, 19, 33, 20))
                self.assertEqual(info.extra, b"")
                self.assertEqual(info.create_system, 3)
                self.assertEqual(info.external_attr >> 16, modes.get(info.filename, 0o100644))
                self.assertEqual(bool(info.external_attr & 0x10), info.filename.endswith("/"))
                expected = zipfile.ZIP_STORED if info.filename.endswith("/") else zipfile.ZIP_DEFLATED
                self.assertEqual(info.compress_type, expected)

    def test_times_before_1980_become_1980(self):
        out = self.zip_of("early", list(FILES), 0, 0o777, epoch=0)
        with zipfile.ZipFile(out) as zf:
            self.assertEqual({i.date_time for i in zf.infolist()}, {(1980, 1, 1, 0, 0, 0)})

    def test_refuses_what_it_cannot_pack_and_leaves_no_zip(self):
        folder = make_folder(self.path("link"), list(FILES), 0, 0o777)
        os.symlink("README.txt", os.path.join(folder, "link.txt"))
        out = self.path("link.zip")
        result = run_tool(folder, out)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("link.txt", result.stderr)
        self.assertEqual(sorted(os.listdir(self.tmp.name)), ["link"])
        # arguments -> the usage line
        for args in ([], [folder], [folder, out], [folder, out, "soon"], [folder, out, "-5"],
                     [self.path("missing"), out, "0"]):
            with self.subTest(args=args):
                result = subprocess.run([sys.executable, TOOL] + args, capture_output=True, text=True)
                self.assertNotEqual(result.returncode, 0)
                self.assertNotIn("Traceback", result.stderr)
                self.assertEqual(sorted(os.listdir(self.tmp.name)), ["link"])


if __name__ == "__main__":
    unittest.main()
