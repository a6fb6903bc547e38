"""scripts/run.sh's virtual display (scripts/virtual-display.sh) serves only
clients with its cookie, keeps the cookie in a file only the user can read,
and leaves nothing behind when it stops.

    virtual_display_test.py
"""

import os
import pathlib
import subprocess
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "virtual-display.sh"

# Starts the display, asks it for its size as a client with the cookie and as
# one without, and stops it; each answer on a line of its own.
PROBE = """
set -u
. "$1"
start_virtual_display 640x480x24 || { echo "start failed"; exit 1; }
folder=$virtual_display_folder
echo "display $DISPLAY"
echo "modes $(stat -c %a "$XAUTHORITY") $(stat -c %a "$folder")"
if xdotool getdisplaygeometry >/dev/null 2>&1; then echo "with cookie: served"; else echo "with cookie: refused"; fi
if XAUTHORITY=/dev/null xdotool getdisplaygeometry >/dev/null 2>&1; then echo "without cookie: served"; else echo "without cookie: refused"; fi
if XAUTHORITY="$folder/none" xdotool getdisplaygeometry >/dev/null 2>&1; then echo "no file: served"; else echo "no file: refused"; fi
stop_virtual_display
if [ -e "$folder" ]; then echo "left behind"; else echo "cleaned up"; fi
"""


class VirtualDisplayTest(unittest.TestCase):
    def test_only_clients_with_the_cookie_are_served(self):
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
        result = subprocess.run(["bash", "-c", PROBE, "probe", str(SCRIPT)],
                                env=environment, capture_output=True, text=True,
                                timeout=90, check=False)
        lines = result.stdout.splitlines()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertTrue(lines[0].startswith("display :"), lines)
        self.assertEqual(lines[1:], [
            "modes 600 700",
            "with cookie: served",
            "without cookie: refused",
            "no file: refused",
            "cleaned up",
        ])


if __name__ == "__main__":
    unittest.main()
