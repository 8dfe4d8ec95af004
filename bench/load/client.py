#!/usr/bin/env python3
"""The member's side of the world's figures, against a dedicated server of the sample world:

  frames    the member's program drawing the world under Mesa's software renderer without a
            screen, at 960 x 544, in third person, with 16 load-test members about it: the
            frame rate, the time from the program's start to the first frame of the world, and
            the time of each pass of a frame from the program's performance probes
  download  a new member without the world's art joining: the time from the program's start to
            entering the world, with the art on disk and with the art downloaded from the server
            at the highest packet rate and size the connection allows

    bench/load/client.py frames|download [--build build/release]
    bench/load/client.py frames --viewer before/Environment --viewer build/bench/Environment --runs 5"""

import argparse
import os
import re
import shutil
import statistics
import sys
import tempfile
import time

import run

BOTS = 16


def member_folder(build, folder, with_art):
    run.copy_world(build, folder)
    if not with_art:
        shutil.rmtree(os.path.join(folder, "common", "art"))


def serve(args, root, bots):
    """The server and, when bots > 0, one load-test member process; (processes, port)."""
    build = os.path.abspath(args.build)
    server_folder = os.path.join(root, "server")
    run.copy_world(build, server_folder)
    shutil.copy(os.path.join(run.HERE, "server.cs"),
                os.path.join(server_folder, "user", "loadServer.cs"))
    port = run.free_udp_port()
    log = os.path.join(root, "server.out")
    processes = []
    try:
        processes.append(run.start(os.path.join(build, "Environment"), server_folder,
                                   ["-dedicated", "-serverPort", str(port), "-exec",
                                    "user/loadServer.cs"],
                                   os.path.join(root, "runtime-server"), {}, log))
        if not run.wait_for_text(log, "load: the server takes", 60):
            raise RuntimeError("the server did not start; see " + log)
        if bots:
            start_bots(args, root, build, port, bots, processes)
    except BaseException:
        # A failed start leaves nothing running.
        for process in processes:
            run.stop(process)
        raise
    return processes, port


def start_bots(args, root, build, port, bots, processes):
    """One load-test member process with bots members, added to processes; returns once they
    all entered the world."""
    folder = os.path.join(root, "bots")
    run.copy_world(build, folder)
    shutil.copy(os.path.join(run.HERE, "members.cs"), os.path.join(folder, "user", "loadMembers.cs"))
    output = os.path.join(root, "figures")
    os.makedirs(output)
    settings = {"LOAD_SERVER": "127.0.0.1:%d" % port, "LOAD_OUTPUT": output,
                "LOAD_FIRST": "0", "LOAD_MEMBERS": str(bots)}
    processes.append(run.start(os.path.join(build, "bench", "load", "loadMembers"), folder,
                               ["-nodisplay", "-exec", "user/loadMembers.cs"],
                               os.path.join(root, "runtime-bots"), settings,
                               os.path.join(root, "bots.out")))
    end = time.monotonic() + args.join_limit
    while run.read_status(output, [0])[0] < bots:
        if time.monotonic() > end:
            raise RuntimeError("the bots did not all enter; see " + root)
        time.sleep(0.5)


def join(args, root, port, name, program, words, settings, done_text, marks=()):
    """Starts the member program in the folder root/name and waits for done_text in its log;
    (start ms, end ms, log text, folder, {mark: the member's processor seconds when the mark
    first showed in its log})."""
    folder = os.path.join(root, name)
    log = os.path.join(root, name + ".out")
    started_ms = time.monotonic() * 1000.0
    member = run.start(program, folder,
                       words + ["-connect", "127.0.0.1:%d" % port], os.path.join(root, "runtime-" + name),
                       settings, log)
    try:
        seen = {}
        end = time.monotonic() + args.join_limit
        while True:
            try:
                with open(log, errors="replace") as output:
                    text = output.read()
            except OSError:
                text = ""
            for mark in marks:
                if mark not in seen and mark in text:
                    seen[mark] = run.processor_seconds(member.pid)
            if done_text in text:
                break
            if time.monotonic() > end:
                raise RuntimeError("the member did not finish; see " + log)
            time.sleep(0.05)
        ended_ms = time.monotonic() * 1000.0
        time.sleep(1.0)
        with open(log, errors="replace") as text:
            return started_ms, ended_ms, text.read(), folder, seen
    finally:
        run.stop(member)


PASSES = ("terrain", "interiors", "shapes", "avatars", "sky", "water", "scene", "gui", "present")


def view(args, root, port, viewer, run_index):
    """One viewer run: (frames per second, seconds to the first world frame, {pass: ms})."""
    name = "viewer-%d-%d" % (run_index, viewer)
    build = os.path.abspath(args.build)
    member_folder(build, os.path.join(root, name), True)
    with open(os.path.join(root, name, "user", "prefs.cs"), "w") as prefs:
        prefs.write("$pref::Sample::resolution = \"960 544\";\n")
        prefs.write("$Frames::finishPasses = %d;\n" % (1 if args.finish_passes else 0))
    shutil.copy(os.path.join(run.HERE, "frames.cs"), os.path.join(root, name, "user", "frames.cs"))
    program = os.path.abspath(args.viewer[viewer]) if args.viewer else \
        os.path.join(build, "Environment")
    settings = {"SDL_VIDEODRIVER": "offscreen", "LP_NUM_THREADS": str(args.threads)}
    words = ["-name", "Viewer", "-exec", "user/frames.cs"]
    if args.perf:
        # The profile of the whole run, start-up included, with the driver's threads.
        os.makedirs(args.perf, exist_ok=True)
        words = ["record", "-F", "499", "--call-graph", args.call_graph, "-o",
                 os.path.join(os.path.abspath(args.perf), name + ".data"), "--", program] + words
        program = "perf"
    marks = () if args.perf else ("frames: measuring from", "frames: measured to")
    started_ms, _, log, _, processor = join(args, root, port, name, program, words,
                                            settings, "frames per second", marks)
    first = re.search(r"frames: first world frame at (-?\d+)", log)
    rate = re.search(r"frames per second ([\d.]+)", log)
    passes = {found.group(1): float(found.group(2))
              for found in re.finditer(r"frames: pass (\w+) ([\d.]+) ms", log)}
    first_s = (int(first.group(1)) % 2**32 - started_ms % 2**32) / 1000.0 if first else None
    window = re.search(r"frames: measuring from (-?\d+)", log)
    window_end = re.search(r"frames: measured to (-?\d+)", log)
    if rate and window and window_end and len(processor) == 2:
        # The whole process's processor time (the driver's drawing threads too) a frame.
        frames_drawn = float(rate.group(1)) * (int(window_end.group(1)) - int(window.group(1))) / 1000.0
        seconds = processor["frames: measured to"] - processor["frames: measuring from"]
        passes["processor"] = seconds * 1000.0 / frames_drawn if frames_drawn > 0 else None
    return float(rate.group(1)) if rate else None, first_s, passes


def median_text(values, form):
    values = [v for v in values if v is not None]
    return form % statistics.median(values) if values else "none measured"


def frames(args, root):
    """Every viewer program in turn against one server with its bots, the order alternating
    from run to run so that each pair shares the machine's load alike; medians per viewer."""
    viewers = len(args.viewer) if args.viewer else 1
    processes, port = serve(args, root, BOTS)
    results = [[] for _ in range(viewers)]
    loads = []
    try:
        for run_index in range(args.runs):
            order = range(viewers) if run_index % 2 == 0 else reversed(range(viewers))
            for viewer in order:
                loads.append(os.getloadavg()[0])
                results[viewer].append(view(args, root, port, viewer, run_index))
    finally:
        for process in processes:
            run.stop(process)
    print("load average during the runs: %.1f to %.1f; Mesa threads: %d; runs: %d%s" % (
        min(loads), max(loads), args.threads, args.runs,
        "; every pass waits for its drawing" if args.finish_passes else ""))
    names = args.viewer if args.viewer else [os.path.join(args.build, "Environment")]
    print("| figure | " + " | ".join(names) + " |")
    print("|---|" + "---|" * viewers)
    print("| frames per second, 960 x 544, third person, %d members about | %s |" % (
        BOTS, " | ".join(median_text([r[0] for r in rows], "%.1f") for rows in results)))
    print("| program start to first frame of the world | %s |" % " | ".join(
        median_text([r[1] for r in rows], "%.2f s") for rows in results))
    labels = {"frame": "whole frame", "processor": "processor time of all threads"}
    for name in PASSES + ("frame", "processor"):
        print("| %s, ms a frame | %s |" % (labels.get(name, name), " | ".join(
            median_text([r[2].get(name) for r in rows], "%.2f") for rows in results)))


def download(args, root):
    processes, port = serve(args, root, 0)
    rows = []
    try:
        for with_art in (True, False):
            name = "member-art" if with_art else "member-new"
            member_folder(os.path.abspath(args.build), os.path.join(root, name), with_art)
            started_ms, ended_ms, log, folder, _ = join(
                args, root, port, name, os.path.join(os.path.abspath(args.build), "Environment"),
                ["-nodisplay", "-name", name], {},
                "entered the world; control object")
            cache = os.path.join(folder, "dc", "cache")
            files = [os.path.join(top, f) for top, _, names in os.walk(cache) for f in names]
            rows.append((with_art, (ended_ms - started_ms) / 1000.0, len(files),
                         sum(os.path.getsize(f) for f in files)))
    finally:
        for process in processes:
            run.stop(process)
    for with_art, seconds, count, size in rows:
        print("| %s | %.1f s | %d files, %.0f KiB |" % (
            "art on disk" if with_art else "art downloaded", seconds, count, size / 1024.0))
    if len(rows) == 2 and rows[1][1] > rows[0][1]:
        print("| download alone | %.1f s, %.1f KiB/s |" % (
            rows[1][1] - rows[0][1], rows[1][3] / 1024.0 / (rows[1][1] - rows[0][1])))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("mode", choices=("frames", "download"))
    parser.add_argument("--build", default=os.path.join(run.ROOT, "build", "release"))
    parser.add_argument("--join-limit", type=float, default=300.0)
    parser.add_argument("--keep", action="store_true", help="keep the run folder")
    parser.add_argument("--viewer", action="append",
                        help="frames: a member program to measure (repeat to compare programs "
                             "in paired runs); the build's Environment by default")
    parser.add_argument("--runs", type=int, default=1, help="frames: runs of each viewer")
    parser.add_argument("--threads", type=int, default=8,
                        help="frames: Mesa's drawing threads (LP_NUM_THREADS)")
    parser.add_argument("--perf", metavar="FOLDER",
                        help="frames: record a profile of each viewer run into FOLDER "
                             "(perf record; slows the viewer a little)")
    parser.add_argument("--call-graph", default="fp",
                        help="frames: perf's call-graph method (fp, or dwarf for programs "
                             "built without frame pointers)")
    parser.add_argument("--finish-passes", action="store_true",
                        help="frames: every pass waits for its drawing, so that its time "
                             "includes it (slower frames)")
    args = parser.parse_args()
    root = tempfile.mkdtemp(prefix="worldClient-")
    try:
        (frames if args.mode == "frames" else download)(args, root)
    finally:
        if args.keep:
            print("run folder: " + root, file=sys.stderr)
        else:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
