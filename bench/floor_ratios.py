#!/usr/bin/env python3
"""The Garage against the floor windows, side by side under one virtual display.

Runs, in turn and in rounds, a window that only clears and swaps, a window that draws one
full-screen textured quad (bench/floor/FloorWindow.cpp) and the game in the Garage, each timing
its own frames and its start (the line `--stats` prints). Prints, per round and as medians, the
Garage's frame work over each floor's and its time to the first frame over the quad window's;
then the same with two rasteriser threads (LP_NUM_THREADS=2) and the Garage's frames per second.

Machines shared with other work give noisy absolute times: read the ratios, which are taken
within a round, and the medians over rounds.

    bench/floor_ratios.py                 # 5 rounds of 600 frames, 10 starts each
    bench/floor_ratios.py --rounds 9 --build build/release
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

SCREEN = "1280x720x24"
LINE = re.compile(r"work median ([0-9.]+) ms.*first frame after ([0-9.]+) ms")


def run(command, env_extra=None):
    env = dict(os.environ)
    env.update(env_extra or {})
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=300)
    match = LINE.search(done.stdout)
    if done.returncode != 0 or not match:
        sys.exit(f"floor_ratios: {' '.join(command)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return float(match.group(1)), float(match.group(2))


def commands(build, frames, data_dir):
    floor = os.path.join(build, "bench", "torqway_floor")
    game = os.path.join(build, "torqway")
    return {
        "clear": [floor, "--mode", "clear", "--frames", str(frames)],
        "quad": [floor, "--mode", "quad", "--frames", str(frames)],
        "garage": [game, "--scene", "Garage", "--frames", str(frames), "--stats", "--data-dir", data_dir],
    }


def rounds(build, frames, count, data_dir, env_extra=None):
    """Per round, the three programs in a rotating order; returns {name: [(work, start), ...]}."""
    names = ["clear", "quad", "garage"]
    out = {n: [] for n in names}
    for r in range(count):
        order = names[r % 3 :] + names[: r % 3]
        cmds = commands(build, frames, data_dir)
        for name in order:
            out[name].append(run(cmds[name], env_extra))
    return out


def spread(values):
    return f"median {statistics.median(values):.2f} (min {min(values):.2f}, max {max(values):.2f})"


def report_frames(title, results):
    print(f"\n{title}")
    work = {n: [w for w, _ in v] for n, v in results.items()}
    for name in ("clear", "quad", "garage"):
        print(f"  {name:7s} frame work ms   {spread(work[name])}")
    over_quad = [g / q for g, q in zip(work["garage"], work["quad"])]
    over_clear = [g / c for g, c in zip(work["garage"], work["clear"])]
    print(f"  garage / quad  frame   {spread(over_quad)}")
    print(f"  garage / clear frame   {spread(over_clear)}")
    fps = [1000.0 / w for w in work["garage"]]
    print(f"  garage frames per second of work   {spread(fps)}")
    return statistics.median(over_quad)


def report_starts(results):
    starts = {n: [s for _, s in v] for n, v in results.items()}
    print("\nstart to the first frame shown")
    for name in ("clear", "quad", "garage"):
        print(f"  {name:7s} ms   {spread(starts[name])}")
    over_quad = [g / q for g, q in zip(starts["garage"], starts["quad"])]
    print(f"  garage / quad  start   {spread(over_quad)}, worst {max(over_quad):.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build", "release"))
    parser.add_argument("--rounds", type=int, default=5, help="rounds of frame timing (default 5)")
    parser.add_argument("--frames", type=int, default=600, help="frames per run (default 600)")
    parser.add_argument("--starts", type=int, default=10, help="rounds of short runs timing the start (default 10)")
    args = parser.parse_args()

    if not os.environ.get("DISPLAY"):
        xvfb = shutil.which("xvfb-run")
        if not xvfb:
            sys.exit("floor_ratios: needs a display or xvfb-run")
        os.execv(xvfb, [xvfb, "-a", "-s", f"-screen 0 {SCREEN}", sys.executable, *sys.argv])

    with tempfile.TemporaryDirectory(prefix="torqway-bench-") as data_dir:
        print(f"display {os.environ['DISPLAY']}, {args.rounds} rounds of {args.frames} frames, {args.starts} starts")
        report_frames("frames, rasteriser threads as the driver chooses",
                      rounds(args.build, args.frames, args.rounds, data_dir))
        report_frames("frames, LP_NUM_THREADS=2",
                      rounds(args.build, args.frames, args.rounds, data_dir, {"LP_NUM_THREADS": "2"}))
        report_starts(rounds(args.build, 3, args.starts, data_dir))


if __name__ == "__main__":
    main()
