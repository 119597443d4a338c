"""tools/lib/wine-run, what it leaves in the user's cache folder: the
prefix, the runtime folder and the links to long folders, which the
developer guide names, and nothing else: Wine and what it loads (the
fonts' cache of fontconfig) get a cache folder inside the prefix. With
stand-ins for Wine's programs that note the environment they get."""

import os
import unittest

from fixture import Project

NOTE = 'printf "%s %s\\n" "$(basename "$0")" "$XDG_CACHE_HOME" >>"$NOTES"'


class WineRun(unittest.TestCase):
    def test_wine_caches_in_the_prefix_only(self):
        project = Project(self, ["tools/lib/wine-run"], "")
        for name in ("wine", "wineboot", "wineserver"):
            project.stand_in(name, NOTE)
        home = os.path.join(project.top, "home")
        os.makedirs(home)
        notes = os.path.join(project.top, "notes")
        done = project.run("sh", "tools/lib/wine-run", "program.exe",
                           env={"HOME": home, "NOTES": notes, "XDG_CACHE_HOME": "",
                                "XDG_RUNTIME_DIR": "", "WINEPREFIX": ""})
        self.assertEqual(done.returncode, 0, done.stderr)
        prefix = os.path.join(home, ".cache", "localip-wine")
        with open(notes) as file:
            seen = file.read().splitlines()
        self.assertIn("wine " + os.path.join(prefix, "cache"), seen)
        self.assertEqual({line.split(" ", 1)[1] for line in seen},
                         {os.path.join(prefix, "cache")}, seen)
        self.assertLessEqual(set(os.listdir(os.path.join(home, ".cache"))),
                             {"localip-wine", "localip-wine.run", "localip-wine-folders"})


if __name__ == "__main__":
    unittest.main(verbosity=2)
