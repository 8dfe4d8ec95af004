#!/usr/bin/env python3
"""The member's side of the world's figures, against a dedicated server of the sample world:

  frames    the member's program drawing the world under Mesa's software renderer without a
            screen, at 960 x 544, in third person, with 16 load-test members about it: the
            frame rate, and the time from the program's start to the first frame of the world
  download  a new member without the world's art joining: the time from the program's start to
            entering the world, with the art on disk and with the art downloaded from the server
            at the highest packet rate and size the connection allows

    bench/load/client.py frames|download [--build build/release] [--offscreen]"""

import argparse
import os
import re
import shutil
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
    processes = [run.start(os.path.join(build, "Environment"), server_folder,
                           ["-dedicated", "-serverPort", str(port), "-exec", "user/loadServer.cs"],
                           os.path.join(root, "runtime-server"), {}, log)]
    if not run.wait_for_text(log, "load: the server takes", 60):
        raise RuntimeError("the server did not start; see " + log)
    if bots:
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
    return processes, port


def join(args, root, port, name, words, settings, done_text):
    """Starts the member of the folder root/name and waits for done_text in its log; (start
    ms, end ms, log text, folder)."""
    folder = os.path.join(root, name)
    log = os.path.join(root, name + ".out")
    started_ms = time.monotonic() * 1000.0
    member = run.start(os.path.join(os.path.abspath(args.build), "Environment"), folder,
                       words + ["-connect", "127.0.0.1:%d" % port], os.path.join(root, "runtime-" + name),
                       settings, log)
    try:
        if not run.wait_for_text(log, done_text, args.join_limit):
            raise RuntimeError("the member did not finish; see " + log)
        ended_ms = time.monotonic() * 1000.0
        time.sleep(1.0)
        with open(log, errors="replace") as text:
            return started_ms, ended_ms, text.read(), folder
    finally:
        run.stop(member)


def frames(args, root):
    processes, port = serve(args, root, BOTS)
    try:
        name = "viewer"
        member_folder(os.path.abspath(args.build), os.path.join(root, name), True)
        with open(os.path.join(root, name, "user", "prefs.cs"), "w") as prefs:
            prefs.write("$pref::Sample::resolution = \"960 544\";\n")
        shutil.copy(os.path.join(run.HERE, "frames.cs"), os.path.join(root, name, "user", "frames.cs"))
        started_ms, _, log, _ = join(args, root, port, name,
                                     ["-name", "Viewer", "-exec", "user/frames.cs"],
                                     {"SDL_VIDEODRIVER": "offscreen"}, "frames per second")
    finally:
        for process in processes:
            run.stop(process)
    first = re.search(r"frames: first world frame at (-?\d+)", log)
    rate = re.search(r"frames per second ([\d.]+)", log)
    first_ms = (int(first.group(1)) % 2**32 - started_ms % 2**32) if first else None
    print("| frames per second, 960 x 544, third person, %d members about | %s |" %
          (BOTS, rate.group(1) if rate else "none measured"))
    print("| program start to first frame of the world | %s |" %
          ("%.2f s" % (first_ms / 1000.0) if first_ms is not None else "not seen"))


def download(args, root):
    processes, port = serve(args, root, 0)
    rows = []
    try:
        for with_art in (True, False):
            name = "member-art" if with_art else "member-new"
            member_folder(os.path.abspath(args.build), os.path.join(root, name), with_art)
            # Without a display the member's loop rests up to 100 ms between its steps and
            # loads no pictures; with the offscreen driver it steps every frame, as a member's
            # window does, and loads the whole world.
            words, settings = ((["-name", name], {"SDL_VIDEODRIVER": "offscreen"}) if args.offscreen
                               else (["-nodisplay", "-name", name], {}))
            started_ms, ended_ms, log, folder = join(args, root, port, name, words, settings,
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
    parser.add_argument("--offscreen", action="store_true",
                        help="download: members with a window of SDL's offscreen driver")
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
