"""A letter held down on a real X server: its tone sounds on without a gap once the key repeats,
and stops soon after the key is let go, whether or not the server repeats the key itself."""

import time

import harness
import sound

STOP_INDICATOR = (412, 70)  # a pixel of its glyph, LightGreen when idle
HOLD_SECONDS = 2.0
# The keyboard's repeat starts this long after the press.
REPEAT_DELAY_SECONDS = 0.5
# A pass takes about 0.1 s; the rest is for a slow machine.
STOP_WITHIN_SECONDS = 0.4
# The disk driver paces itself only roughly, and xdotool takes its own time to start.
PACE_TOLERANCE = 0.05
XDOTOOL_SECONDS = 0.1


class HeldKeyTest(harness.WindowTestCase):
    def test_a_held_letter_sounds_on_and_stops_when_let_go(self):
        program = self.start()
        program.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        program.key("1")  # a pitch step of 100 Hz: t sounds 1900 Hz
        time.sleep(0.3)
        self.addCleanup(self.display.run, "xdotool", "keyup", "t", check=False)
        pressed = time.monotonic()
        self.display.run("xdotool", "keydown", "t")
        time.sleep(HOLD_SECONDS)
        released = time.monotonic()
        self.display.run("xdotool", "keyup", "t")
        # Long enough for a tone the buffer still fed to show.
        time.sleep(2.0)
        program.key("Escape")
        self.assertEqual(program.wait(), 0)

        played = sound.tones(program.sound())
        # The press's own tone, a pause until the repeat starts, then one tone without a gap.
        self.assertEqual(len(played), 2, played)
        press, held = played
        for tone in played:
            self.assert_tone(tone, 1900)
        self.assert_tone(press, 1900, 0.100)

        def seconds_after_press(sample):
            return (sample - press.start) / sound.SAMPLE_RATE

        self.assertAlmostEqual(seconds_after_press(held.start), REPEAT_DELAY_SECONDS, delta=0.1,
                               msg=repr(held))
        release = released - pressed
        end = seconds_after_press(held.end)
        self.assertGreater(end, release * (1 - PACE_TOLERANCE) - XDOTOOL_SECONDS, repr(held))
        self.assertLess(end, release * (1 + PACE_TOLERANCE) + STOP_WITHIN_SECONDS,
                        f"{held}: the key was let go {release:.2f} s after its press")
