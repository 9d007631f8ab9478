"""scripts/check-sources on a copy of the tree: the tree as it is passes, and each fault of the
layers planted in the copy (a link or an include that runs up the README's table of folders or
across a row, a cycle, a folder of two libraries or none in the table, SDL outside its
backend, a source no CMake file names) fails with the file named."""

import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / "scripts" / "check-sources"


class CheckSourcesTest(unittest.TestCase):
    def setUp(self):
        self.tree = pathlib.Path(tempfile.mkdtemp(prefix="vrandolk-layers-"))
        self.addCleanup(shutil.rmtree, self.tree)
        shutil.copytree(ROOT / "src", self.tree / "src")
        shutil.copy(ROOT / "README.md", self.tree / "README.md")
        shutil.copy(ROOT / "CMakeLists.txt", self.tree / "CMakeLists.txt")

    def check(self):
        return subprocess.run([sys.executable, str(CHECK), "--root", str(self.tree)],
                              capture_output=True, text=True)

    def test_the_tree_as_it_is_passes(self):
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def test_each_fault_fails_and_names_its_file(self):
        # Each: the lines appended to files, and what the check must say.
        cases = [
            ("an upward link and its include",
             {"song/CMakeLists.txt": "target_link_libraries(vrandolk_song PUBLIC vrandolk_app)\n",
              "song/song.cpp": '#include "app/app_state.h"\n'},
             ["src/song/CMakeLists.txt: vrandolk_song links vrandolk_app, but app is not below "
              "song", "src/song/song.cpp:", "includes app/app_state.h, but app is not below song"]),
            ("an upward include", {"screen/frame.cpp": '#include "app/views.h"\n'},
             ["src/screen/frame.cpp:", "includes app/views.h, but app is not below screen"]),
            ("a backend included", {"gfx/framebuffer.cpp": '#include "backends/sdl/backend.h"\n'},
             ["src/gfx/framebuffer.cpp:", "backends/sdl is not below gfx"]),
            ("across the backends' row",
             {"backends/headless/png.cpp": '#include "backends/sdl/backend.h"\n'},
             ["src/backends/headless/png.cpp:", "backends/sdl is not below backends/headless"]),
            ("a cycle", {"core/text_file.cpp": '#include "song/song.h"\n'},
             ["src/core/text_file.cpp:", "src/core: on a cycle", "src/song: on a cycle"]),
            ("two libraries in a folder",
             {"song/CMakeLists.txt": "add_library(vrandolk_more STATIC song.cpp)\n"},
             ["src/song: 2 libraries (vrandolk_song, vrandolk_more)"]),
            ("a folder the table lacks",
             {"extra/CMakeLists.txt": "add_library(vrandolk_extra STATIC extra.cpp)\n",
              "extra/extra.cpp": ""},
             ["src/extra: not in the README's table of folders"]),
            ("SDL outside its backend", {"audio/synth.cpp": "#include <SDL.h>\n"},
             ["src/audio/synth.cpp:", "only src/backends/sdl may"]),
            ("a source no CMake file names", {"core/stray.cpp": ""},
             ["src/core/stray.cpp: no CMake file names it"]),
        ]
        for what, appended, said in cases:
            with self.subTest(what):
                before = {}
                for path, line in appended.items():
                    file = self.tree / "src" / path
                    before[file] = file.read_text() if file.exists() else None
                    file.parent.mkdir(exist_ok=True)
                    file.write_text((before[file] or "") + line)
                result = self.check()
                self.assertEqual(result.returncode, 1, result.stderr)
                for words in said:
                    self.assertIn(words, result.stderr)
                for file, text in before.items():
                    if text is None:
                        file.unlink()
                    else:
                        file.write_text(text)
                self.assertEqual(self.check().returncode, 0, "the copy as it was")


if __name__ == "__main__":
    unittest.main()
