#!/usr/bin/env python3
"""Measures a release build of the game as whole processes and prints one table: figure,
value, goal, pass. Exits with 1 when a figure misses its goal or could not be measured.

    bench/measure.py BUILD_DIR [WEB_BUILD_DIR]   (bench/run builds both first and calls this)

The headless rounds run as processes, timed from start to exit; the window build runs under
an X server of its own (Xvfb, 1600 x 1200) with SDL's dummy audio driver, driven by xdotool,
its CPU time read from /proc; the benchmark ratios come from brazzel_bench; the web page's
figures from its browser test in headless Chromium, with BUILD_DIR as its host build."""

import json
import math
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
PAGE_W, PAGE_H = 640, 350


class Table:
    def __init__(self):
        self.rows = []

    def add(self, figure, value, goal, ok):
        """ok: True, False, None when the figure could not be measured, or "info" for a
        figure without a goal."""
        self.rows.append((figure, value, goal,
                          {True: "yes", False: "NO", None: "n/a", "info": "-"}[ok]))

    def missing(self, figure, goal, why):
        self.add(figure, why, goal, None)

    def print(self):
        head = ("figure", "value", "goal", "pass")
        widths = [max(len(r[i]) for r in self.rows + [head]) for i in range(4)]
        line = lambda r: "  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip()
        print(line(head))
        print("  ".join("-" * w for w in widths))
        for r in self.rows:
            print(line(r))

    def passed(self):
        return all(r[3] in ("yes", "-") for r in self.rows)


def note(text):
    print(f"bench: {text}", file=sys.stderr, flush=True)


# ---- the headless rounds ---------------------------------------------------------------------


def clicking_round():
    """A full 60-second round (the demo's game time) with a click every 0.1 s across the
    playfield, the hiscore entry KLICKER, ENDE."""
    lines = ["wait 3", "click 60 40", "wait 6"]
    for i in range(600):
        lines += [f"click {(i * 97) % 600 + 10} {(i * 53) % 250 + 60}", "wait 0.1"]
    lines += ["wait 20", "type KLICKER", "key ENTER", "wait 1", "key x", "wait 1",
              "click 60 290", "wait 1", "key x"]
    return "\n".join(lines) + "\n"


def copy_game(build, into):
    shutil.copytree(build / "game", into,
                    ignore=shutil.ignore_patterns("brazzel", "brazzel-convert"))
    return into


def headless(build, script, entry, runs=11):
    """Median wall time in ms of `runs` runs and the peak memory in MB, or an error text. The
    peak comes from a run under /usr/bin/time: a process that this one started directly would
    count this one's memory as well, which it had until its exec."""
    walls = []
    with tempfile.TemporaryDirectory() as work:
        script_file = Path(work) / "script.txt"
        script_file.write_text(script)
        program = str(build / "game" / "brazzel")
        quiet = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                 (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
        for run in range(runs + 1):
            game = copy_game(build, Path(work) / f"game{run}")
            args = [program, "--headless", "--script", str(script_file), "--dir", str(game),
                    "--seed", "7"]
            if run == runs:
                memory = Path(work) / "memory.txt"
                args = ["/usr/bin/time", "-f", "%M", "-o", str(memory), *args]
            start = time.perf_counter()
            pid = os.posix_spawn(args[0], args, os.environ, file_actions=quiet)
            _, status, _ = os.wait4(pid, 0)
            if run < runs:
                walls.append((time.perf_counter() - start) * 1000)
            if os.waitstatus_to_exitcode(status) != 0:
                return f"exit status {os.waitstatus_to_exitcode(status)}"
            if entry.encode() not in (game / "brazzel.dat").read_bytes():
                return f"no hiscore entry {entry}"
        peak = int(memory.read_text().split()[-1]) / 1024
    return statistics.median(walls), peak


def headless_rows(table, build):
    for figure, script, entry, goal_ms in (
            ("headless 30-s bomb round, hiscore entry, ENDE",
             (HERE / "scenarios" / "bomb.txt").read_text(), "TESTER", 15),
            ("headless 60-s clicking round, hiscore entry, ENDE", clicking_round(), "KLICKER", 25)):
        result = headless(build, script, entry)
        if isinstance(result, str):
            table.missing(f"{figure}: wall (median of 11)", f"< {goal_ms} ms", result)
            table.missing(f"{figure}: peak memory", "< 20 MB", result)
            continue
        wall, peak = result
        table.add(f"{figure}: wall (median of 11)", f"{wall:.1f} ms", f"< {goal_ms} ms",
                  wall < goal_ms)
        table.add(f"{figure}: peak memory", f"{peak:.1f} MB", "< 20 MB", peak < 20)


# ---- the window build ------------------------------------------------------------------------


def start_xvfb(work):
    """An X server of our own at 1600 x 1200; it tells its display number through a pipe."""
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
        stdout=open(work / "xvfb.log", "w"), stderr=subprocess.STDOUT, pass_fds=(write,))
    os.close(write)
    number = b""
    with os.fdopen(read, "rb") as pipe:
        while not number.endswith(b"\n"):
            c = pipe.read(1)
            if not c:
                break
            number += c
    if not number.strip():
        server.kill()
        raise RuntimeError("Xvfb did not start: " + (work / "xvfb.log").read_text())
    return server, ":" + number.decode().strip()


def xdotool(display, *args, timeout=20):
    return subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": display},
                          capture_output=True, text=True, timeout=timeout, check=True).stdout


def page_rect(width, height):
    """Where the page lies in a window of that size: 4:3, as large as fits, centred."""
    shape_w, shape_h = PAGE_W, PAGE_W * 3 // 4
    if width * shape_h <= height * shape_w:
        w, h = width, (width * shape_h + shape_w // 2) // shape_w
    else:
        w, h = (height * shape_w + shape_h // 2) // shape_h, height
    return (width - w) // 2, (height - h) // 2, w, h


def cpu_seconds(pid):
    """User and system time of all threads of the process so far."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_percent(pid, seconds):
    c0, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return 100 * (cpu_seconds(pid) - c0) / (time.monotonic() - t0)


def peak_kb(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


class Game:
    """The window build in the display, in a game directory of its own."""

    def __init__(self, build, work, display, renderer, latency_log, verbose):
        self.display = display
        game = copy_game(build, work / f"game-{renderer}")
        args = [str(build / "game" / "brazzel"), "--dir", str(game)] + ["--verbose"] * verbose
        if renderer != "default":
            args += ["--renderer", renderer]
        env = {**os.environ, "DISPLAY": display, "SDL_AUDIODRIVER": "dummy",
               "BRAZZEL_LATENCY_LOG": str(latency_log)}
        self.log = work / f"brazzel-{renderer}.log"
        self.process = subprocess.Popen(args, env=env, stdout=open(self.log, "w"),
                                        stderr=subprocess.STDOUT)
        self.pid = self.process.pid
        self.window = xdotool(display, "search", "--sync", "--onlyvisible", "--name",
                              "^brazzel$").split()[0]
        geometry = dict(line.split("=") for line in
                        xdotool(display, "getwindowgeometry", "--shell", self.window).split())
        self.rect = page_rect(int(geometry["WIDTH"]), int(geometry["HEIGHT"]))

    def at(self, px, py):
        """The window point over the page pixel (px, py)."""
        x, y, w, h = self.rect
        return str(int(x + (px + 0.5) * w / PAGE_W)), str(int(y + (py + 0.5) * h / PAGE_H))

    def click(self, px, py):
        xdotool(self.display, "mousemove", "--window", self.window, *self.at(px, py), "click", "1")

    def move_around(self, moves, pause=0.01):
        """The crosshair around the middle of the playfield, a move every `pause` seconds, in
        one xdotool run started in the background."""
        args = ["xdotool"]
        for k in range(moves):
            angle = 2 * math.pi * k / 120
            args += ["mousemove", "--window", self.window,
                     *self.at(320 + 150 * math.cos(angle), 200 + 80 * math.sin(angle)),
                     "sleep", str(pause)]
        return subprocess.Popen(args, env={**os.environ, "DISPLAY": self.display},
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def end(self):
        """Ends the game as closing the window would (and it writes its latency log); its peak
        memory in MB, read before it goes."""
        peak = peak_kb(self.pid)
        self.process.send_signal(signal.SIGTERM)
        self.process.wait()
        return peak / 1024


def latency(log, since):
    """Median and 99th percentile in ms of the lines "event_ns present_ns" (steady clock) of
    the moves from `since` (time.monotonic_ns()) on, and their count."""
    if not log.exists():
        return None
    lines = [line.split() for line in log.read_text().splitlines() if line.strip()]
    spans = sorted((int(p) - int(e)) / 1e6 for e, p in lines if int(e) >= since)
    if not spans:
        return None
    return statistics.median(spans), spans[math.ceil(0.99 * len(spans)) - 1], len(spans)


def window_rows(table, build, work):
    """The goals hold for the default choice, which takes the way that suits the machine; the
    forced renderers are measured beside it for comparison."""
    help_text = subprocess.run([str(build / "game" / "brazzel"), "--help"],
                               capture_output=True, text=True).stdout
    forced = "--renderer" in help_text
    server, display = start_xvfb(work)
    try:
        for renderer in ("default", "surface", "texture"):
            default = renderer == "default"
            label = "default choice" if default else f"--renderer {renderer}, for comparison"
            figures = ((f"CPU, window, main menu at rest ({label})", 1),
                       (f"CPU, window, round, mouse still ({label})", 2),
                       (f"CPU, window, round, mouse moving ({label})", 10),
                       (f"window build, peak memory ({label})", 40))
            if not default and not forced:
                for figure, _ in figures:
                    table.add(figure, "no --renderer in this build", "-", "info")
                continue
            log = work / f"latency-{renderer}.txt"
            note(f"the window build, {label}")
            game = Game(build, work, display, renderer, log, "--verbose" in help_text)
            time.sleep(4)  # the system check, then the main menu
            values = [cpu_percent(game.pid, 8)]
            game.click(60, 40)  # SPIEL
            time.sleep(7)  # the round's set-up and its countdown
            values.append(cpu_percent(game.pid, 8))
            moving = time.monotonic_ns()
            mover = game.move_around(1000)
            time.sleep(1)
            values.append(cpu_percent(game.pid, 6))
            mover.wait()
            values.append(game.end())
            for said in game.log.read_text().splitlines():
                if said.startswith("brazzel: presenting"):
                    note(f"{label}: {said}")
            for (figure, limit), value in zip(figures, values):
                unit = "MB" if "memory" in figure else "%"
                table.add(figure, f"{value:.2f} {unit}", f"< {limit} {unit}" if default else "-",
                          round(value, 2) < limit if default else "info")
            if default:
                latency_rows(table, latency(log, moving))
    finally:
        server.terminate()
        server.wait()


def latency_rows(table, measured):
    goal_median, goal_p99 = "< 10 ms", "< 20 ms"
    if measured is None:
        table.missing("mouse event to presented frame, median", goal_median,
                      "no BRAZZEL_LATENCY_LOG in this build")
        table.missing("mouse event to presented frame, 99th percentile", goal_p99,
                      "no BRAZZEL_LATENCY_LOG in this build")
        return
    median, p99, count = measured
    enough = count >= 500
    table.add(f"mouse event to presented frame, median ({count} moves)", f"{median:.2f} ms",
              goal_median, median < 10 if enough else None)
    table.add(f"mouse event to presented frame, 99th percentile ({count} moves)",
              f"{p99:.2f} ms", goal_p99, p99 < 20 if enough else None)


# ---- the benchmarks --------------------------------------------------------------------------


def benchmark_rows(table, build):
    wanted = ["BM_LoadLargestBitmap", "BM_PageToArgb", "BM_CrosshairMove", "BM_PresentFullPage"]
    run = subprocess.run([str(build / "bench" / "brazzel_bench"),
                          "--benchmark_filter=^(" + "|".join(wanted) + ")(/|$)",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
                          "--benchmark_format=json"], capture_output=True, text=True)
    medians = {}
    for b in json.loads(run.stdout)["benchmarks"] if run.returncode == 0 else []:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"].split("/manual_time")[0]] = b
    unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

    def seconds(b):
        return b["real_time"] * unit[b["time_unit"]]

    def ratio(figure, name, counter, limit):
        b = medians.get(name)
        if b is None or counter not in b:
            table.missing(figure, f"<= {limit} x", f"no {name} in brazzel_bench")
        else:
            table.add(figure, f"{b[counter]:.2f} x", f"<= {limit} x", b[counter] <= limit)

    ratio("loadBitmap 630 x 290 vs fread + nibble unpack", "BM_LoadLargestBitmap",
          "x_fread_unpack", 1.0)
    ratio("page to ARGB vs memcpy of its output", "BM_PageToArgb", "x_memcpy", 2.0)

    def timed(figure, name, limit, shown_in, per_second):
        b = medians.get(name)
        goal = f"< {limit} {shown_in}"
        if b is None:
            table.missing(figure, goal, f"no {name}")
        else:
            value = seconds(b) * per_second
            table.add(figure, f"{value:.2f} {shown_in}", goal, value < limit)

    timed("crosshair move (restore, save, draw)", "BM_CrosshairMove", 2, "us", 1e6)
    timed("full-page present at --scale 4", "BM_PresentFullPage/4", 8, "ms", 1e3)
    sdl = medians.get("BM_LoadLargestBitmap", {}).get("x_sdl_loadbmp")
    if sdl:
        note(f"loadBitmap takes {sdl:.3f} x the time of SDL_LoadBMP + SDL_ConvertSurfaceFormat")


# ---- the web page in headless Chromium ---------------------------------------------------------


def web_rows(table, build, web, work):
    """The browser test's own figures: the frames shown while the crosshair moves, the time to
    the main menu, the gzipped download."""
    goal_fps, goal_kb = ">= 55 /s", "< 400 KB"
    run = subprocess.run(["node", str(HERE.parent / "tests/web/browser_test.mjs"), "--page", str(web),
                          "--host", str(build), "--work", str(work / "browser")],
                         capture_output=True, text=True, timeout=600)
    line = next((l for l in run.stdout.splitlines() if l.startswith("figures-json: ")), None)
    if run.returncode != 0 or line is None:
        why = "the browser test failed" if line else "no figures"
        table.missing("web: frames shown while the crosshair moves", goal_fps, why)
        table.missing("web: download, brazzel.js and brazzel.wasm gzipped", goal_kb, why)
        return
    figures = json.loads(line[len("figures-json: "):])
    fps, kb = figures["framesPerSecond"], figures["downloadBytes"] / 1024
    table.add("web: frames shown while the crosshair moves", f"{fps:.1f} /s", goal_fps, fps >= 55)
    table.add("web: page opened to main menu", f"{figures['menuSeconds']:.2f} s", "", "info")
    table.add("web: download, brazzel.js and brazzel.wasm gzipped", f"{kb:.0f} KB", goal_kb,
              kb < 400)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    build = Path(sys.argv[1]).resolve()
    table = Table()
    note("headless rounds")
    headless_rows(table, build)
    with tempfile.TemporaryDirectory() as work:
        window_rows(table, build, Path(work))
    note("benchmarks")
    benchmark_rows(table, build)
    if len(sys.argv) == 3:
        note("the web page")
        with tempfile.TemporaryDirectory() as work:
            web_rows(table, build, Path(sys.argv[2]).resolve(), Path(work))
    table.print()
    sys.exit(0 if table.passed() else 1)


if __name__ == "__main__":
    main()
