#!/usr/bin/python3
"""palpix-plot: one picture of a session of the simulated device.

    palpix-plot RECORDING.csv -o session.png [--size WxH] [--shape auto|sphere|square|both]

RECORDING.csv is what PALPIX_SIM_RECORD writes: one line per servo step under the header
time_ms,stylus_x,stylus_y,stylus_z,proxy_x,proxy_y,proxy_z,force_x,force_y,force_z,shape
(time [ms]; positions [view units]; force [N]; the touched shape's id, 0 for none).

The picture: the top view (x, y) of the stylus and proxy paths over the shape's outline,
the side view (x, z) over the surface's profile, touches and untouches marked, and the
force's magnitude over time below. Debian's python3-matplotlib draws it.
"""

import argparse
import csv
import math
import sys

HEADER = ["time_ms", "stylus_x", "stylus_y", "stylus_z", "proxy_x", "proxy_y", "proxy_z",
          "force_x", "force_y", "force_z", "shape"]

DEFAULT_SIZE = (1200, 900)  # [px]
DPI = 100
MIN_SIZE = (600, 450)  # [px] below this the panels' labels overlap

# palpix's scene in view units: a sphere of radius 0.5 on the origin, or a 1 x 1 square
# in the plane z = 0.
SPHERE_RADIUS = 0.5
SQUARE_HALF_SIDE = 0.5
# What the stylus can reach under palpix's mapping (the view box from -1 to 1 fitted into
# the 160 x 120 x 120 mm workspace): the panels show at least this much.
REACH_X = 4.0 / 3.0
REACH_Y = 1.0
REACH_Z = 1.0
MAX_FORCE = 3.0  # [N] the simulated device's limit, drawn for reference

# Contact points this far from the centre tell a sphere from a square by their height;
# nearer the rim both lie close to z = 0.
CLASSIFY_RADIUS = 0.4

STYLUS_COLOUR = "#1f4fd8"
PROXY_COLOUR = "#ff9f1c"
OUTLINE_COLOUR = "#7a7a7a"
TOUCH_COLOUR = "#1a9e3a"
UNTOUCH_COLOUR = "#d62728"
FORCE_COLOUR = "#6a3d9a"

# Panels in fractions of the figure (left, bottom, width, height); the two views'
# boxes are given their data's aspect in draw().
TOP_VIEW_AREA = (0.06, 0.42, 0.42, 0.50)
SIDE_VIEW_AREA = (0.55, 0.42, 0.42, 0.50)
FORCE_AREA = (0.06, 0.07, 0.91, 0.26)


class RecordingError(Exception):
    """A recording that cannot be plotted; the message is the one line to print."""


class Recording:
    """The columns of a recording, one list per column, in servo steps."""

    def __init__(self, name):
        self.name = name
        self.columns = {column: [] for column in HEADER}

    def __len__(self):
        return len(self.columns["time_ms"])

    def __getitem__(self, column):
        return self.columns[column]


def read_recording(path):
    try:
        with open(path, newline="", encoding="ascii") as file:
            return parse_recording(file, path)
    except OSError as error:
        raise RecordingError(f"{path}: cannot be read ({error.strerror})") from error
    except UnicodeDecodeError as error:
        raise RecordingError(f"{path}: not a recording (not ASCII text)") from error


def parse_recording(lines, name):
    recording = Recording(name)
    rows = csv.reader(lines)
    header = next(rows, None)
    if header != HEADER:
        raise RecordingError(f"{name}:1: expected the header {','.join(HEADER)}")
    for number, row in enumerate(rows, start=2):
        # Lines of their own say where steps or lines were lost ("# 612 steps lost here: ...").
        if not row or row[0].startswith("#"):
            continue
        if len(row) != len(HEADER):
            raise RecordingError(f"{name}:{number}: expected {len(HEADER)} fields, found {len(row)}")
        try:
            values = [float(field) for field in row[:-1]] + [int(row[-1])]
        except ValueError as error:
            raise RecordingError(f"{name}:{number}: expected numbers and a shape id") from error
        if not all(math.isfinite(value) for value in values):
            raise RecordingError(f"{name}:{number}: a value is not finite")
        for column, value in zip(HEADER, values):
            recording.columns[column].append(value)
    if len(recording) == 0:
        raise RecordingError(f"{name}: no servo steps recorded")
    return recording


def contact_changes(recording):
    """(touches, untouches): the step indices where the shape column changes."""
    touches, untouches = [], []
    shapes = recording["shape"]
    for i in range(1, len(shapes)):
        if shapes[i] == shapes[i - 1]:
            continue
        if shapes[i - 1] != 0:
            untouches.append(i)
        if shapes[i] != 0:
            touches.append(i)
    if shapes[0] != 0:
        touches.insert(0, 0)
    return touches, untouches


def sphere_height(x, y):
    """The sphere's front z above x, y, or None outside its outline."""
    left = SPHERE_RADIUS ** 2 - x * x - y * y
    return math.sqrt(left) if left >= 0 else None


def touched_forms(recording):
    """Which of palpix's shapes the proxy rested on: {"sphere", "square"}, told apart by
    the proxy's height where the two surfaces differ enough."""
    forms = set()
    for px, py, pz, shape in zip(recording["proxy_x"], recording["proxy_y"],
                                 recording["proxy_z"], recording["shape"]):
        if shape == 0 or math.hypot(px, py) > CLASSIFY_RADIUS:
            continue
        on_sphere = abs(pz - sphere_height(px, py))
        on_square = abs(pz)
        forms.add("sphere" if on_sphere < on_square else "square")
    return forms


def contact_y(recording):
    """The y where the side view cuts the surface: the stylus's median y in contact, 0
    when nothing was touched."""
    ys = sorted(y for y, shape in zip(recording["stylus_y"], recording["shape"]) if shape != 0)
    return ys[len(ys) // 2] if ys else 0.0


def span(values, reach):
    """Axis limits that show -reach..reach and every value, with a small margin."""
    low = min(min(values), -reach)
    high = max(max(values), reach)
    margin = 0.04 * (high - low)
    return low - margin, high + margin


def fitted_area(area, figure_size, x_limits, y_limits):
    """`area` shrunk about its centre so that one data unit is as long on both axes."""
    left, bottom, width, height = area
    width_px, height_px = width * figure_size[0], height * figure_size[1]
    data_aspect = (y_limits[1] - y_limits[0]) / (x_limits[1] - x_limits[0])
    if height_px > width_px * data_aspect:
        new_height = width_px * data_aspect / figure_size[1]
        return left, bottom + (height - new_height) / 2, width, new_height
    new_width = height_px / data_aspect / figure_size[0]
    return left + (width - new_width) / 2, bottom, new_width, height


def draw_outline(axes, forms, y_cut, side):
    """The shapes' outline (top view) or profile at y = y_cut (side view)."""
    dashed = len(forms) > 1
    style = dict(color=OUTLINE_COLOUR, linewidth=1.2, linestyle="--" if dashed else "-",
                 zorder=1)
    if "sphere" in forms:
        if side:
            half = math.sqrt(max(SPHERE_RADIUS ** 2 - y_cut * y_cut, 0.0))
            xs = [-half + 2 * half * i / 200 for i in range(201)]
            if half > 0:
                axes.plot(xs, [sphere_height(x, y_cut) or 0.0 for x in xs], label="sphere",
                          **style)
        else:
            turns = [2 * math.pi * i / 360 for i in range(361)]
            axes.plot([SPHERE_RADIUS * math.cos(t) for t in turns],
                      [SPHERE_RADIUS * math.sin(t) for t in turns], label="sphere", **style)
    if "square" in forms:
        h = SQUARE_HALF_SIDE
        if side:
            if abs(y_cut) <= h:
                axes.plot([-h, h], [0, 0], label="square", **style)
        else:
            axes.plot([-h, h, h, -h, -h], [-h, -h, h, h, -h], label="square", **style)


def draw_paths(axes, recording, second, touches, untouches):
    """The paths over x and `second`, "y" or "z"."""
    stylus_x, stylus_y = recording["stylus_x"], recording["stylus_" + second]
    proxy_x, proxy_y = recording["proxy_x"], recording["proxy_" + second]
    # The proxy below and wider: where it follows the stylus, the stylus line stays seen.
    axes.plot(proxy_x, proxy_y, color=PROXY_COLOUR, linewidth=3.5, label="proxy", zorder=2)
    axes.plot(stylus_x, stylus_y, color=STYLUS_COLOUR, linewidth=1.2, label="stylus", zorder=3)
    axes.scatter([proxy_x[i] for i in touches], [proxy_y[i] for i in touches], marker="o",
                 s=40, color=TOUCH_COLOUR, label="touch", zorder=4)
    axes.scatter([proxy_x[i] for i in untouches], [proxy_y[i] for i in untouches], marker="x",
                 s=50, color=UNTOUCH_COLOUR, label="untouch", zorder=4)


def pyplot():
    """matplotlib's pyplot drawing into files only; loaded once a recording has been read,
    so that a bad one is refused without the wait."""
    import matplotlib

    matplotlib.use("Agg")  # no display needed
    import matplotlib.pyplot

    return matplotlib.pyplot


def draw(recording, size=DEFAULT_SIZE, shape="auto"):
    """The figure and its three panels' axes (top view, side view, force)."""
    plt = pyplot()
    touches, untouches = contact_changes(recording)
    forms = {"sphere", "square"} if shape == "both" else {shape}
    if shape == "auto":
        forms = touched_forms(recording) or {"sphere", "square"}
    y_cut = contact_y(recording)

    figure = plt.figure(figsize=(size[0] / DPI, size[1] / DPI), dpi=DPI)
    seconds = [t / 1000.0 for t in recording["time_ms"]]
    figure.suptitle(f"{recording.name}: {seconds[-1] - seconds[0]:.3f} s, {len(recording)} "
                    f"servo steps, {len(touches)} touches, {len(untouches)} untouches")

    x_limits = span(recording["stylus_x"] + recording["proxy_x"], REACH_X)
    y_limits = span(recording["stylus_y"] + recording["proxy_y"], REACH_Y)
    z_limits = span(recording["stylus_z"] + recording["proxy_z"], REACH_Z)

    def view(area, second, second_limits, title, second_label, side):
        """One view panel: x across, `second` up."""
        axes = figure.add_axes(fitted_area(area, size, x_limits, second_limits))
        axes.set_xlim(*x_limits)
        axes.set_ylim(*second_limits)
        axes.set_title(title)
        axes.set_xlabel("x [view units]")
        axes.set_ylabel(second_label)
        draw_outline(axes, forms, y_cut, side)
        draw_paths(axes, recording, second, touches, untouches)
        return axes

    top = view(TOP_VIEW_AREA, "y", y_limits, "top view", "y [view units]", side=False)
    top.legend(loc="upper left", fontsize="small")
    side = view(SIDE_VIEW_AREA, "z", z_limits, f"side view, surface at y = {y_cut:.2f}",
                "z [view units] (towards the viewer)", side=True)

    force = figure.add_axes(FORCE_AREA)
    magnitude = [math.sqrt(fx * fx + fy * fy + fz * fz) for fx, fy, fz in
                 zip(recording["force_x"], recording["force_y"], recording["force_z"])]
    force.plot(seconds, magnitude, color=FORCE_COLOUR, linewidth=1.2, label="|force|")
    force.axhline(MAX_FORCE, color=OUTLINE_COLOUR, linestyle=":", linewidth=1,
                  label=f"device limit {MAX_FORCE:g} N")
    for i in touches:
        force.axvline(seconds[i], color=TOUCH_COLOUR, linewidth=0.8)
    for i in untouches:
        force.axvline(seconds[i], color=UNTOUCH_COLOUR, linewidth=0.8, linestyle="--")
    force.set_xlim(seconds[0], max(seconds[-1], seconds[0] + 0.001))
    force.set_ylim(0, max(MAX_FORCE, max(magnitude)) * 1.1)
    force.set_xlabel("time [s]")
    force.set_ylabel("force [N]")
    force.legend(loc="upper right", fontsize="small")
    return figure, top, side, force


def parse_size(text):
    try:
        width, height = (int(part) for part in text.lower().split("x"))
    except ValueError:
        raise argparse.ArgumentTypeError(f"expected WIDTHxHEIGHT in pixels, not {text!r}")
    if width < MIN_SIZE[0] or height < MIN_SIZE[1] or width > 10000 or height > 10000:
        raise argparse.ArgumentTypeError(
            f"{text}: the size must be from {MIN_SIZE[0]}x{MIN_SIZE[1]} to 10000x10000 pixels")
    return width, height


def main(arguments=None):
    parser = argparse.ArgumentParser(
        prog="palpix-plot",
        description="One PNG of a recorded session of the simulated device (PALPIX_SIM_RECORD).")
    parser.add_argument("recording", help="the CSV written by PALPIX_SIM_RECORD")
    parser.add_argument("-o", "--output", required=True, help="the PNG to write")
    parser.add_argument("--size", type=parse_size, default=DEFAULT_SIZE,
                        help="WIDTHxHEIGHT of the picture in pixels (default %(default)s)")
    parser.add_argument("--shape", choices=["auto", "sphere", "square", "both"], default="auto",
                        help="the outline to draw; auto: the shapes the proxy rested on")
    options = parser.parse_args(arguments)
    try:
        recording = read_recording(options.recording)
    except RecordingError as error:
        print(f"palpix-plot: {error}", file=sys.stderr)
        return 1
    figure = draw(recording, options.size, options.shape)[0]
    try:
        figure.savefig(options.output, dpi=DPI, format="png")
    except OSError as error:
        print(f"palpix-plot: {options.output}: cannot be written ({error.strerror})",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
