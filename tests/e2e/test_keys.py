"""Keys typed on a real X server, as the backend delivers them: the PC BIOS's codes."""

import harness

# (keys typed with xdotool, the lines the key echo prints: one per press, none for a
# modifier or lock key alone)
KEYS = [
    (["F1", "F10", "shift+F1", "shift+F10", "ctrl+F1", "ctrl+F10", "alt+F1", "alt+F10"],
     ["0 59", "0 68", "0 84", "0 93", "0 94", "0 103", "0 104", "0 113"]),
    (["F11", "F12", "shift+F11", "shift+F12", "ctrl+F11", "ctrl+F12", "alt+F11", "alt+F12"],
     ["0 133", "0 134", "0 135", "0 136", "0 137", "0 138", "0 139", "0 140"]),
    (["Home", "Up", "Prior", "Left", "Right", "End", "Down", "Next", "Insert", "Delete"],
     ["0 71", "0 72", "0 73", "0 75", "0 77", "0 79", "0 80", "0 81", "0 82", "0 83"]),
    (["ctrl+Left", "ctrl+Right", "ctrl+End", "ctrl+Next", "ctrl+Home", "ctrl+Prior",
      "ctrl+Print"],
     ["0 115", "0 116", "0 117", "0 118", "0 119", "0 132", "0 114"]),
    (["alt+1", "alt+9", "alt+0", "alt+minus", "alt+equal"],
     ["0 120", "0 128", "0 129", "0 130", "0 131"]),
    (["alt+q", "alt+p", "alt+a", "alt+l", "alt+z", "alt+m"],
     ["0 16", "0 25", "0 30", "0 38", "0 44", "0 50"]),
    (["shift+Tab", "Tab", "Return", "KP_Enter", "BackSpace", "space"],
     ["0 15", "9", "13", "13", "8", "32"]),
    (["ctrl+a", "ctrl+z", "a", "shift+a", "Caps_Lock", "b", "Caps_Lock", "1", "shift+1"],
     ["1", "26", "97", "65", "66", "49", "33"]),
    (["KP_Add", "KP_Subtract", "KP_Multiply", "KP_Divide"], ["43", "45", "42", "47"]),
    (["KP_Home", "KP_Up", "KP_Begin", "KP_Delete", "KP_Insert"],
     ["0 71", "0 72", "0 83", "0 82"]),
    (["Shift_L", "Control_L", "Alt_L", "ctrl+Shift_L", "Num_Lock", "Num_Lock"], []),
    # Code page 437 has e acute (130), not the euro sign.
    (["eacute", "EuroSign", "ssharp"], ["130", "225"]),
]


class KeyTest(harness.WindowTestCase):
    def test_each_press_gives_its_bios_codes(self):
        program = self.start(binary=harness.KEY_ECHO)
        program.wait_for_colour(0, 0, "LightGray")
        typed, expected = [], []
        for keys, lines in KEYS:
            typed += keys
            expected += lines
        program.key(*typed, "Escape")
        self.assertEqual(program.wait(), 0)
        self.assertEqual(program.stdout().splitlines(), expected + ["27"])

    def test_keypad_digits_follow_num_lock(self):
        program = self.start(binary=harness.KEY_ECHO)
        program.wait_for_colour(0, 0, "LightGray")
        # xdotool turns Num Lock on by itself to type a keypad digit.
        program.key("KP_8", "KP_0", "KP_Decimal", "Escape")
        self.assertEqual(program.wait(), 0)
        self.assertEqual(program.stdout().splitlines(), ["56", "48", "46", "27"])
