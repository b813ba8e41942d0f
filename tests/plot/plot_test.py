#!/usr/bin/python3
"""palpix-plot on recordings of known paths: the picture's size, and its pixels where the
stylus, the proxy, the contact and the force went; refusals of bad recordings.

Environment: PALPIX_PLOT, the palpix-plot command under test; PALPIX_PLOT_SOURCE, the
folder of palpix_plot.py (whose figure gives where each data point lands in the picture);
PALPIX_RECORDING, the simulated device's recording of a frame-clock run along the path
file PALPIX_STROKE_PATH over the sphere (see RealRunTest).
"""

import math
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.environ["PALPIX_PLOT_SOURCE"])
import palpix_plot  # noqa: E402

palpix_plot.pyplot()  # the backend palpix-plot draws with, before the image module loads
import matplotlib.image  # noqa: E402

PLOT = os.environ["PALPIX_PLOT"]
END_LINE = "# end: the recording is whole"
HEADER = ("time_ms,stylus_x,stylus_y,stylus_z,proxy_x,proxy_y,proxy_z,"
          "force_x,force_y,force_z,shape")
SIZE = (1000, 800)
STIFFNESS = 54.0  # [N per view unit]: 0.9 N/mm at 60 mm per view unit
MAX_FORCE = 3.0


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def stroke_over_sphere():
    """A path known by heart: down onto the sphere at (0.2, 0.1) through its surface to
    z = -0.1 in 0.5 s, then right to x = 0.9, out past the edge, in 1.5 s. Contact as a
    god-object proxy would have it: on the surface straight above the stylus."""
    lines = [HEADER]
    for t in range(2001):
        x = 0.2 if t < 500 else 0.2 + 0.7 * (t - 500) / 1500
        y = 0.1
        z = 0.9 - t / 500 if t < 500 else -0.1
        surface = palpix_plot.sphere_height(x, y)
        touching = surface is not None and z < surface
        proxy_z = surface if touching else z
        force = min(MAX_FORCE, STIFFNESS * (proxy_z - z))
        lines.append(f"{t},{x:.6f},{y:.6f},{z:.6f},{x:.6f},{y:.6f},{proxy_z:.6f},"
                     f"0,0,{force:.6f},{1 if touching else 0}")
    lines.append(END_LINE)
    return "\n".join(lines) + "\n"


class Picture:
    """A written PNG and, from the same drawing, where data points land in it."""

    def __init__(self, png, recording_text, name):
        self.pixels = matplotlib.image.imread(png)
        recording = palpix_plot.parse_recording(recording_text.splitlines(), name)
        figure, self.top, self.side, self.force = palpix_plot.draw(recording, SIZE)
        figure.canvas.draw()
        self.height = self.pixels.shape[0]

    def has_colour_near(self, axes, x, y, colour, radius=3, tolerance=0.12):
        """Whether a pixel within `radius` of data point x, y has about `colour`."""
        px, py = axes.transData.transform((x, y))
        column, row = int(round(px)), int(round(self.height - py))
        want = rgb(colour)
        for r in range(row - radius, row + radius + 1):
            for c in range(column - radius, column + radius + 1):
                if 0 <= r < self.height and 0 <= c < self.pixels.shape[1]:
                    got = self.pixels[r, c][:3]
                    if max(abs(g - w) for g, w in zip(got, want)) <= tolerance:
                        return True
        return False


def run_plot(*arguments):
    return subprocess.run([PLOT, *arguments], capture_output=True, text=True, timeout=120)


class PictureTest(unittest.TestCase):
    """A picture made once for the test class, in a folder of its own."""

    @classmethod
    def plot(cls, csv_path, text):
        png = os.path.join(cls.work.name, "picture.png")
        done = run_plot(csv_path, "-o", png, "--size", f"{SIZE[0]}x{SIZE[1]}")
        assert done.returncode == 0, done.stderr
        cls.stderr = done.stderr
        return Picture(png, text, os.path.basename(csv_path))

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()


class KnownPathTest(PictureTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        csv_path = os.path.join(cls.work.name, "stroke.csv")
        cls.text = stroke_over_sphere()
        with open(csv_path, "w") as file:
            file.write(cls.text)
        cls.picture = cls.plot(csv_path, cls.text)

    def test_the_picture_has_the_size_asked_for(self):
        self.assertEqual(self.picture.pixels.shape[:2], (SIZE[1], SIZE[0]))

    def test_the_stylus_shows_where_it_went_and_nowhere_else(self):
        p = self.picture
        stylus = palpix_plot.STYLUS_COLOUR
        for axes, x, y in [(p.top, 0.3, 0.1), (p.top, 0.45, 0.1), (p.top, 0.85, 0.1),
                           (p.side, 0.2, 0.7), (p.side, 0.2, 0.0), (p.side, 0.6, -0.1)]:
            with self.subTest(panel=axes.get_title(), x=x, y=y):
                self.assertTrue(p.has_colour_near(axes, x, y, stylus))
        for axes, x, y in [(p.top, -0.6, -0.6), (p.top, 0.5, -0.5), (p.side, -0.5, 0.7),
                           (p.side, 0.7, 0.5)]:
            with self.subTest(panel=axes.get_title(), x=x, y=y, expect="nothing"):
                self.assertFalse(p.has_colour_near(axes, x, y, stylus))

    def test_the_proxy_rides_on_the_surface_while_the_stylus_sinks(self):
        p = self.picture
        on_surface = palpix_plot.sphere_height(0.35, 0.1)
        self.assertTrue(p.has_colour_near(p.side, 0.35, on_surface, palpix_plot.PROXY_COLOUR))
        self.assertFalse(p.has_colour_near(p.side, 0.35, -0.1, palpix_plot.PROXY_COLOUR,
                                           radius=1))

    def test_touch_and_untouch_are_marked_where_they_happened(self):
        p = self.picture
        touch_z = palpix_plot.sphere_height(0.2, 0.1)
        rim_x = math.sqrt(0.25 - 0.01)
        self.assertTrue(p.has_colour_near(p.side, 0.2, touch_z, palpix_plot.TOUCH_COLOUR))
        self.assertTrue(p.has_colour_near(p.top, rim_x, 0.1, palpix_plot.UNTOUCH_COLOUR))
        self.assertFalse(p.has_colour_near(p.top, -rim_x, 0.1, palpix_plot.UNTOUCH_COLOUR))

    def test_the_outline_is_the_sphere_the_proxy_rested_on(self):
        p = self.picture
        outline = palpix_plot.OUTLINE_COLOUR
        self.assertTrue(p.has_colour_near(p.top, -0.5, 0.0, outline))
        self.assertTrue(p.has_colour_near(p.top, 0.0, -0.5, outline))
        self.assertFalse(p.has_colour_near(p.top, -0.5, -0.5, outline))  # no square corner

    def test_the_force_rises_to_the_limit_in_contact_and_is_zero_after(self):
        p = self.picture
        force = palpix_plot.FORCE_COLOUR
        self.assertTrue(p.has_colour_near(p.force, 0.8, MAX_FORCE, force))
        self.assertTrue(p.has_colour_near(p.force, 1.8, 0.0, force))
        self.assertFalse(p.has_colour_near(p.force, 0.8, 0.0, force))


def read_path(file):
    """The points (T, X, Y, Z) of a stylus path file."""
    points = []
    with open(file) as lines:
        for line in lines:
            fields = line.split("#")[0].split()
            if fields:
                points.append(tuple(float(field) for field in fields))
    return points


def path_at(points, t):
    """The path's position at time t [ms], linear between points, the last one held."""
    for (t0, *a), (t1, *b) in zip(points, points[1:]):
        if t <= t1:
            share = (t - t0) / (t1 - t0) if t1 > t0 else 1.0
            return tuple(p + (q - p) * share for p, q in zip(a, b))
    return tuple(points[-1][1:])


class RealRunTest(PictureTest):
    """The picture of what the simulated device recorded along a known path."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        recording_file = os.environ["PALPIX_RECORDING"]
        cls.points = read_path(os.environ["PALPIX_STROKE_PATH"])
        with open(recording_file) as file:
            text = file.read()
        cls.recording = palpix_plot.parse_recording(text.splitlines(), "stroke.csv")
        cls.picture = cls.plot(recording_file, text)

    def test_the_recording_is_whole(self):
        self.assertTrue(self.recording.whole)
        self.assertEqual(self.stderr, "")

    def test_the_recording_touched_and_left_the_sphere_once(self):
        touches, untouches = palpix_plot.contact_changes(self.recording)
        self.assertEqual((len(touches), len(untouches)), (1, 1))
        self.assertEqual(palpix_plot.touched_forms(self.recording), {"sphere"})

    def test_the_stylus_shows_where_the_path_went(self):
        p = self.picture
        self.assertEqual(p.pixels.shape[:2], (SIZE[1], SIZE[0]))
        # The descent is a point from above, under the touch's mark: seen from the side only.
        for t, views in [(300, [p.side]), (500, [p.side]), (900, [p.top, p.side]),
                         (1300, [p.top, p.side]), (1700, [p.top, p.side])]:
            x, y, z = path_at(self.points, t)
            for axes in views:
                with self.subTest(t=t, panel=axes.get_title()):
                    point = (x, y) if axes is p.top else (x, z)
                    self.assertTrue(p.has_colour_near(axes, *point, palpix_plot.STYLUS_COLOUR))
        self.assertFalse(p.has_colour_near(p.top, -0.5, -0.5, palpix_plot.STYLUS_COLOUR))

    def test_touch_and_untouch_are_marked_on_the_sphere(self):
        p = self.picture
        x, y = self.points[1][1], self.points[1][2]
        surface = palpix_plot.sphere_height(x, y)
        rim_x = math.sqrt(0.25 - y * y)
        self.assertTrue(p.has_colour_near(p.side, x, surface, palpix_plot.TOUCH_COLOUR, radius=6))
        self.assertTrue(p.has_colour_near(p.top, rim_x, y, palpix_plot.UNTOUCH_COLOUR, radius=6))

    def test_the_force_shows_while_touching(self):
        touches, untouches = palpix_plot.contact_changes(self.recording)
        middle = (touches[0] + untouches[0]) // 2
        r = self.recording
        force = math.sqrt(r["force_x"][middle] ** 2 + r["force_y"][middle] ** 2 +
                          r["force_z"][middle] ** 2)
        self.assertGreater(force, 0.5)
        self.assertTrue(self.picture.has_colour_near(
            self.picture.force, r["time_ms"][middle] / 1000.0, force, palpix_plot.FORCE_COLOUR))


class ShapeTest(unittest.TestCase):
    def forms(self, proxy_z, x=0.1, y=0.0):
        text = f"{HEADER}\n0,{x},{y},0.9,{x},{y},0.9,0,0,0,0\n" \
               f"1,{x},{y},{proxy_z - 0.01},{x},{y},{proxy_z},0,0,0.5,1\n"
        return palpix_plot.touched_forms(palpix_plot.parse_recording(text.splitlines(), "r"))

    def test_the_proxy_height_tells_sphere_from_square(self):
        self.assertEqual(self.forms(palpix_plot.sphere_height(0.1, 0.0)), {"sphere"})
        self.assertEqual(self.forms(0.0), {"square"})
        self.assertEqual(self.forms(0.0, x=0.45), set())  # near the rim both are flat


class LostStepsTest(unittest.TestCase):
    def test_the_lines_that_say_where_steps_were_lost_are_passed_over(self):
        text = f"{HEADER}\n0,0,0,0.9,0,0,0.9,0,0,0,0\n" \
               "# 612 steps lost here: the recording was not drained in time\n" \
               "613,0,0,0.8,0,0,0.8,0,0,0,0\n" \
               "# 40 lines lost here: nobody read them in time\n" \
               "654,0,0,0.7,0,0,0.7,0,0,0,0\n"
        recording = palpix_plot.parse_recording(text.splitlines(), "r")
        self.assertEqual(len(recording), 3)
        self.assertEqual(recording.columns["time_ms"], [0, 613, 654])


class CutRecordingTest(unittest.TestCase):
    STEPS = f"{HEADER}\n1,0,0,0.9,0,0,0.9,0,0,0,0\n2,0,0,0.8,0,0,0.8,0,0,0,0\n"
    CASES = [
        ("whole", STEPS + END_LINE + "\n", True, ""),
        ("cut after its last step", STEPS, False,
         "palpix-plot: r.csv: cut short after 2 ms (no end line: the process ended before the "
         "device finished the recording); drawn as far as it goes\n"),
        ("cut after a lost-steps line",
         STEPS + "# 612 steps lost here: the recording was not drained in time\n", False,
         "palpix-plot: r.csv: cut short after 2 ms (no end line: the process ended before the "
         "device finished the recording); drawn as far as it goes\n"),
        ("the end line not last", STEPS + END_LINE + "\n3,0,0,0.7,0,0,0.7,0,0,0,0\n", False,
         "palpix-plot: r.csv: cut short after 3 ms (no end line: the process ended before the "
         "device finished the recording); drawn as far as it goes\n"),
    ]

    def test_a_cut_recording_is_told_from_a_whole_one_and_still_drawn(self):
        with tempfile.TemporaryDirectory() as work:
            for name, text, whole, warning in self.CASES:
                with self.subTest(name):
                    self.assertEqual(palpix_plot.parse_recording(text.splitlines(), "r").whole,
                                     whole)
                    with open(os.path.join(work, "r.csv"), "w") as file:
                        file.write(text)
                    png = os.path.join(work, f"{whole}.png")
                    done = subprocess.run([PLOT, "r.csv", "-o", png], cwd=work,
                                          capture_output=True, text=True, timeout=120)
                    self.assertEqual(done.returncode, 0)
                    self.assertEqual(done.stderr, warning)
                    self.assertTrue(os.path.exists(png))


class BadRecordingTest(unittest.TestCase):
    CASES = [
        ("empty file", "", "r.csv:1: expected the header " + HEADER),
        ("another header", HEADER.replace("shape", "id") + "\n0,0,0,0,0,0,0,0,0,0,0\n",
         "r.csv:1: expected the header " + HEADER),
        ("header only", HEADER + "\n", "r.csv: no servo steps recorded"),
        ("a field short", HEADER + "\n0,0,0,0,0,0,0,0,0,0,0\n1,0,0,0,0,0,0,0,0,0\n",
         "r.csv:3: expected 11 fields, found 10"),
        ("not a number", HEADER + "\n0,0,0,zero,0,0,0,0,0,0,0\n",
         "r.csv:2: expected numbers and a shape id"),
        ("a fractional shape id", HEADER + "\n0,0,0,0,0,0,0,0,0,0,1.5\n",
         "r.csv:2: expected numbers and a shape id"),
        ("not finite", HEADER + "\n0,0,0,nan,0,0,0,0,0,0,0\n", "r.csv:2: a value is not finite"),
    ]

    def test_a_bad_recording_gets_one_line_and_no_picture(self):
        with tempfile.TemporaryDirectory() as work:
            for name, text, line in self.CASES:
                with self.subTest(name):
                    csv_path = os.path.join(work, "r.csv")
                    with open(csv_path, "w") as file:
                        file.write(text)
                    png = os.path.join(work, "r.png")
                    done = subprocess.run([PLOT, "r.csv", "-o", png], cwd=work,
                                          capture_output=True, text=True, timeout=120)
                    self.assertEqual(done.returncode, 1)
                    self.assertEqual(done.stderr, f"palpix-plot: {line}\n")
                    self.assertFalse(os.path.exists(png))

    def test_a_missing_recording_is_named(self):
        with tempfile.TemporaryDirectory() as work:
            done = run_plot(os.path.join(work, "none.csv"), "-o", os.path.join(work, "n.png"))
            self.assertEqual(done.returncode, 1)
            self.assertRegex(done.stderr, r"^palpix-plot: .*none\.csv: cannot be read \(.+\)\n$")

    def test_a_size_out_of_range_is_refused(self):
        done = run_plot("r.csv", "-o", "r.png", "--size", "100x100")
        self.assertEqual(done.returncode, 2)
        self.assertIn("the size must be from 600x450 to 10000x10000 pixels", done.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
