#!/usr/bin/env python3
"""The Garage against the floor windows, side by side under one virtual display.

Runs, in turn and in rounds, a window that only clears and swaps, a window that draws one
full-screen textured quad (bench/floor/FloorWindow.cpp) and the game in the Garage, each timing
its own frames and its start (the line `--stats` prints). Prints, per round and as medians, the
Garage's frame work over each floor's and its time to the first frame over the quad window's;
then the same with two rasteriser threads (LP_NUM_THREADS=2) and the Garage's frames per second.
The starts are also printed stage by stage for the slowest Garage start (where it lost its time).

Then the budgets of a windowed Garage run as a player has it (paced to the game's frame rate):
frames per second, the 99th percentile of the time between shown frames and of the frame work,
and the peak resident memory (the process's high-water mark, VmHWM), against 60 fps, 16.7 ms and
150 MB. Last, a whole session's memory: the game plays itself in a window from a fresh data folder
through the front end and all ten missions (`--autoplay`, about five minutes), and its peak
resident memory is held against the same 150 MB.

Machines shared with other work give noisy absolute times: read the ratios, which are taken
within a round, and the medians over rounds.

    bench/floor_ratios.py                       # 5 rounds of 600 frames, 15 starts, 3 budget runs
    bench/floor_ratios.py --rounds 9 --build build/release
    bench/floor_ratios.py --only starts --starts 30
    bench/floor_ratios.py --only playthrough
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
BUDGET_LINE = re.compile(r"p99 ([0-9.]+) ms, ([0-9.]+) fps; work median ([0-9.]+) ms, p99 ([0-9.]+) ms")
STAGES = re.compile(r"^start stages.*?: (.*)$", re.M)
PARTS = ("frames", "threads", "starts", "budgets", "playthrough")
SUMMARY_LINE = re.compile(r"autoplay: summary: (.*)$", re.M)
BUDGET_FPS, BUDGET_P99_MS, BUDGET_RSS_MB = 60.0, 16.7, 150.0


def execute(command, env_extra=None):
    """Runs `command`; returns its output and its peak resident set in MB (ru_maxrss, VmHWM)."""
    env = dict(os.environ)
    env.update(env_extra or {})
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        child = subprocess.Popen(command, stdout=out, stderr=err, text=True, env=env)
        # Reaped here rather than by Popen, for the child's own resource use.
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        text, errors = out.read(), err.read()
    if child.returncode != 0:
        sys.exit(f"floor_ratios: {' '.join(command)} failed ({child.returncode}):\n{text}{errors}")
    return text, usage.ru_maxrss / 1024.0


def run(command, env_extra=None):
    out, _ = execute(command, env_extra)
    match = LINE.search(out)
    if not match:
        sys.exit(f"floor_ratios: {' '.join(command)} printed no frame statistics:\n{out}")
    stages = STAGES.search(out)
    return float(match.group(1)), float(match.group(2)), stages.group(1) if stages else ""


def commands(build, frames, data_dir):
    floor = os.path.join(build, "bench", "torqway_floor")
    game = os.path.join(build, "torqway")
    return {
        "clear": [floor, "--mode", "clear", "--frames", str(frames)],
        "quad": [floor, "--mode", "quad", "--frames", str(frames)],
        "garage": [game, "--scene", "Garage", "--frames", str(frames), "--stats", "--data-dir", data_dir],
    }


def rounds(build, frames, count, data_dir, env_extra=None):
    """Per round, the three programs in a rotating order; returns {name: [(work, start, stages), ...]}."""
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
    work = {n: [w for w, _, _ in v] for n, v in results.items()}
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
    starts = {n: [s for _, s, _ in v] for n, v in results.items()}
    print(f"\nstart to the first frame shown, {len(starts['garage'])} starts each")
    for name in ("clear", "quad", "garage"):
        print(f"  {name:7s} ms   {spread(starts[name])}")
    over_quad = [g / q for g, q in zip(starts["garage"], starts["quad"])]
    print(f"  garage / quad  start   {spread(over_quad)}, worst {max(over_quad):.2f}")
    print("  per start (quad ms, garage ms, ratio): " +
          ", ".join(f"{q:.0f} {g:.0f} {g / q:.2f}" for q, g in zip(starts["quad"], starts["garage"])))
    worst = max(range(len(over_quad)), key=lambda i: over_quad[i])
    print(f"  the worst Garage start by stage (ms from the process start): {results['garage'][worst][2]}")


def budgets(build, frames, count, data_dir):
    """A windowed Garage paced as a player has it; prints fps, p99s and the peak resident set."""
    game = os.path.join(build, "torqway")
    command = [game, "--scene", "Garage", "--frames", str(frames), "--stats", "--data-dir", data_dir]
    runs = []
    for _ in range(count):
        out, rss_mb = execute(command)
        match = BUDGET_LINE.search(out)
        if not match:
            sys.exit(f"floor_ratios: {' '.join(command)} printed no frame statistics:\n{out}")
        shown_p99, fps, _, work_p99 = (float(g) for g in match.groups())
        runs.append((fps, shown_p99, work_p99, rss_mb))
    print(f"\nwindowed Garage, {count} runs of {frames} frames at the game's frame rate")
    fps, shown, work, rss = ([r[i] for r in runs] for i in range(4))
    verdict = lambda ok: "holds" if ok else "OVER BUDGET"
    # A paced run shows a frame every 1/60 s; a percent below is timer slack, not a dropped frame.
    print(f"  frames per second       {spread(fps)}   budget {BUDGET_FPS:.0f}: {verdict(min(fps) >= BUDGET_FPS * 0.99)}")
    print(f"  frame work p99 ms       {spread(work)}   budget {BUDGET_P99_MS}: {verdict(max(work) <= BUDGET_P99_MS)}")
    print(f"  shown-frame p99 ms      {spread(shown)}   (time between shown frames, pacing included)")
    print(f"  peak resident MB        {spread(rss)}   budget {BUDGET_RSS_MB:.0f}: {verdict(max(rss) <= BUDGET_RSS_MB)}")


def playthrough(build):
    """The game playing itself through every mission in a window; prints its peak resident set."""
    game = os.path.join(build, "torqway")
    with tempfile.TemporaryDirectory(prefix="torqway-session-") as fresh:
        out, rss_mb = execute([game, "--autoplay", "--stats", "--data-dir", fresh])
    summary = SUMMARY_LINE.search(out)
    frames = LINE.search(out)
    print("\nwindowed session from a fresh data folder (--autoplay through the front end and ten missions)")
    print(f"  {summary.group(1) if summary else 'no autoplay summary'}")
    if frames:
        print(f"  frame work median {frames.group(1)} ms")
    verdict = "holds" if rss_mb <= BUDGET_RSS_MB else "OVER BUDGET"
    print(f"  peak resident MB        {rss_mb:.2f}   budget {BUDGET_RSS_MB:.0f}: {verdict}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build", "release"))
    parser.add_argument("--rounds", type=int, default=5, help="rounds of frame timing (default 5)")
    parser.add_argument("--frames", type=int, default=600, help="frames per run (default 600)")
    parser.add_argument("--starts", type=int, default=15, help="rounds of short runs timing the start (default 15)")
    parser.add_argument("--budget-runs", type=int, default=3, help="windowed Garage runs for the budgets (default 3)")
    parser.add_argument("--only", choices=PARTS, action="append", help="run only this part (repeatable)")
    args = parser.parse_args()
    parts = args.only or PARTS

    if not os.environ.get("DISPLAY"):
        xvfb = shutil.which("xvfb-run")
        if not xvfb:
            sys.exit("floor_ratios: needs a display or xvfb-run")
        os.execv(xvfb, [xvfb, "-a", "-s", f"-screen 0 {SCREEN}", sys.executable, *sys.argv])

    with tempfile.TemporaryDirectory(prefix="torqway-bench-") as data_dir:
        print(f"display {os.environ['DISPLAY']}, {args.rounds} rounds of {args.frames} frames, {args.starts} starts")
        if "frames" in parts:
            report_frames("frames, rasteriser threads as the driver chooses",
                          rounds(args.build, args.frames, args.rounds, data_dir))
        if "threads" in parts:
            report_frames("frames, LP_NUM_THREADS=2",
                          rounds(args.build, args.frames, args.rounds, data_dir, {"LP_NUM_THREADS": "2"}))
        if "starts" in parts:
            report_starts(rounds(args.build, 3, args.starts, data_dir))
        if "budgets" in parts:
            budgets(args.build, args.frames, args.budget_runs, data_dir)
        if "playthrough" in parts:
            playthrough(args.build)


if __name__ == "__main__":
    main()
