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

    def test_epoch_is_ascii_digits(self):
        folder = make_folder(self.path("digits"), list(FILES), 0, 0o777)
        out = self.path("digits.zip")
        # Digits that int() refuses (superscript two) or reads (Arabic-Indic, full-width)
        # are not an epoch either.
        for epoch in ("²", "1700²", "١٧٠٠", "１７００"):
            with self.subTest(epoch=epoch):
                result = run_tool(folder, out, epoch)
                self.assertNotEqual(result.returncode, 0)
                self.assertNotIn("Traceback", result.stderr)
                self.assertIn("usage: make_zip.py", result.stderr)
                self.assertEqual(sorted(os.listdir(self.tmp.name)), ["digits"])


RELEASE = os.path.join(os.path.dirname(os.path.dirname(TOOL)), "scripts", "release.sh")

# Stand-ins for the tools the release command runs, so that it runs in seconds: cmake
# configures into its -B folder (only one inside the caller's folder: a build put anywhere
# else would be in the checkout) and stages one text; dpkg-query finds every package.
STUB_CMAKE = r"""#!/usr/bin/env bash
set -e
case "$1" in
--build) exit 0 ;;
--install) mkdir -p "$4"; printf 'read me\r\n' >"$4/README.txt"; exit 0 ;;
esac
while [ $# -gt 0 ]; do [ "$1" = -B ] && build=$2; shift; done
case "$(realpath -m "$build")" in
"$STUB_HOME"/*) ;;
*) echo "stub cmake: the build folder $build is not in $STUB_HOME" >&2; exit 1 ;;
esac
mkdir -p "$build"
echo Marovik-1.0.0-win64 >"$build/release-name.txt"
echo "MAROVIK_PYTHON:FILEPATH=$STUB_PYTHON" >"$build/CMakeCache.txt"
"""
STUB_DPKG_QUERY = "#!/usr/bin/env bash\necho install ok installed\n"
STUB_PATH_PYTHON = "#!/usr/bin/env bash\necho 'stub python3: the first python3 on the PATH was run' >&2\nexit 1\n"


class ReleaseCommandTest(unittest.TestCase):
    """The release command's paths and packer, with cmake stood in for."""

    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.home = os.path.realpath(tmp.name)
        self.caller = os.path.join(self.home, "caller")
        os.makedirs(self.caller)
        self.bin = os.path.join(self.home, "bin")
        os.makedirs(self.bin)
        self.stub("cmake", STUB_CMAKE)
        self.stub("dpkg-query", STUB_DPKG_QUERY)

    def stub(self, name, text):
        path = os.path.join(self.bin, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o755)

    def release(self, outdir, build):
        env = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"], STUB_HOME=self.home,
                   STUB_PYTHON=sys.executable, SOURCE_DATE_EPOCH=str(EPOCH), MAROVIK_RELEASE_BUILD=build)
        result = subprocess.run(["bash", RELEASE, outdir], cwd=self.caller, env=env, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return result.stdout.splitlines()[-1]

    def assert_released(self, last_line, outdir, build):
        zip_path = os.path.join(outdir, "Marovik-1.0.0-win64.zip")
        self.assertEqual(last_line, zip_path)
        with zipfile.ZipFile(zip_path) as zf:
            self.assertEqual(zf.read("Marovik-1.0.0-win64/README.txt"), b"read me\r\n")
        self.assertTrue(os.path.isfile(os.path.join(build, "release-name.txt")))

    def test_relative_outdir_and_build_are_taken_from_the_callers_folder(self):
        last = self.release("out", "rel-build")
        self.assert_released(last, os.path.join(self.caller, "out"), os.path.join(self.caller, "rel-build"))

    def test_packs_with_the_builds_interpreter(self):
        self.stub("python3", STUB_PATH_PYTHON)
        out, build = os.path.join(self.home, "dist"), os.path.join(self.home, "build")
        self.assert_released(self.release(out, build), out, build)


if __name__ == "__main__":
    unittest.main()
