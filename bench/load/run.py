#!/usr/bin/env python3
"""The world load test: a dedicated server of the sample world and simulated members over UDP
on 127.0.0.1, in a few member processes (loadMembers), at each member count asked for. Prints
a Markdown table of the server's processor time and memory, the members' traffic each way and
the delays a member sees, measured over a window after every member has entered.

    bench/load/run.py [--build build/release] [--counts 16,64,128,256] [--measure 30]

A count of 0 measures the idle server.

The processor figures are the server process's own user and system time (from /proc), not
wall time, so the other programs of a shared machine disturb them less."""

import argparse
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TICKS_PER_SECOND = 1000.0 / 32.0
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def left_by_a_run(name):
    return name in ("console.log", "console.old.log", "prefs.cs") or name.endswith(".dso") \
        or name.startswith("tour-")


def copy_world(build, folder):
    for source in (os.path.join(ROOT, "sample"), os.path.join(build, "sample-content")):
        for top, _, files in os.walk(source):
            target = os.path.join(folder, os.path.relpath(top, source))
            os.makedirs(target, exist_ok=True)
            for name in files:
                if not left_by_a_run(name):
                    shutil.copy2(os.path.join(top, name), os.path.join(target, name))


def free_udp_port():
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def processor_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def memory_kib(pid, key):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def read_status(output, first_indices):
    """Summed over the member processes: in world, packets and bytes sent and received."""
    sums = [0, 0, 0, 0, 0]
    for first in first_indices:
        try:
            with open(os.path.join(output, "members-%d.status" % first)) as status:
                words = [int(word) for word in status.read().split()]
        except (OSError, ValueError):
            continue
        if len(words) == 7:
            for i in range(5):
                sums[i] += words[2 + i]
    return sums


def read_delays(output, first_indices, start_ms, end_ms):
    delays = {"move": [], "chat": []}
    for first in first_indices:
        try:
            with open(os.path.join(output, "members-%d.delays" % first)) as lines:
                for line in lines:
                    kind, at, delay = line.split()
                    if kind in delays and start_ms <= int(at) <= end_ms:
                        delays[kind].append(int(delay))
        except OSError:
            continue
    return delays


def start(program, folder, words, runtime, settings, log):
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    environment = dict(os.environ, XDG_RUNTIME_DIR=runtime, **settings)
    return subprocess.Popen([program] + words, cwd=folder, env=environment,
                            stdout=open(log, "w"), stderr=subprocess.STDOUT,
                            start_new_session=True)


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def wait_for_text(path, text, limit_s):
    end = time.monotonic() + limit_s
    while time.monotonic() < end:
        try:
            with open(path, errors="replace") as log:
                if text in log.read():
                    return True
        except OSError:
            pass
        time.sleep(0.2)
    return False


def quantile(values, q):
    if not values:
        return None
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def wait_for_members(args, output, firsts, count, server, root):
    """Until every member is in the world, or nearly every one and no more came for a while
    (a connection lost among hundreds); the figures are then per member in the world."""
    joined_by = time.monotonic() + args.join_limit
    last_change = time.monotonic()
    entered = 0
    while entered < count:
        now = time.monotonic()
        if read_status(output, firsts)[0] != entered:
            entered = read_status(output, firsts)[0]
            last_change = now
        if entered >= count * 0.98 and now - last_change > args.stall:
            return
        if now > joined_by or server.poll() is not None:
            raise RuntimeError("%d of %d members entered; see %s" % (entered, count, root))
        time.sleep(0.5)


def measure(args, count, root):
    build = os.path.abspath(args.build)
    server_folder = os.path.join(root, "server")
    copy_world(build, server_folder)
    shutil.copy(os.path.join(HERE, "server.cs"), os.path.join(server_folder, "user", "loadServer.cs"))
    port = free_udp_port()
    server_log = os.path.join(root, "server.out")
    server = start(args.server or os.path.join(build, "Environment"), server_folder,
                   ["-dedicated", "-serverPort", str(port), "-exec", "user/loadServer.cs"],
                   os.path.join(root, "runtime-server"), {}, server_log)
    members = []
    try:
        if not wait_for_text(server_log, "load: the server takes", 60):
            raise RuntimeError("the server did not start; see " + server_log)
        output = os.path.join(root, "figures")
        os.makedirs(output)
        firsts = list(range(0, count, args.per_process))
        for first in firsts:
            folder = os.path.join(root, "members-%d" % first)
            copy_world(build, folder)
            shutil.copy(os.path.join(HERE, "members.cs"), os.path.join(folder, "user", "loadMembers.cs"))
            settings = {"LOAD_SERVER": "127.0.0.1:%d" % port, "LOAD_OUTPUT": output,
                        "LOAD_FIRST": str(first),
                        "LOAD_MEMBERS": str(min(args.per_process, count - first))}
            members.append(start(os.path.join(build, "bench", "load", "loadMembers"), folder,
                                 ["-nodisplay", "-exec", "user/loadMembers.cs"],
                                 os.path.join(root, "runtime-%d" % first), settings,
                                 os.path.join(root, "members-%d.out" % first)))
        wait_for_members(args, output, firsts, count, server, root)
        time.sleep(args.settle)
        before = (time.monotonic(), processor_seconds(server.pid), read_status(output, firsts))
        time.sleep(args.measure)
        after = (time.monotonic(), processor_seconds(server.pid), read_status(output, firsts))
        rss = memory_kib(server.pid, "VmRSS")
        delays = read_delays(output, firsts, int(before[0] * 1000), int(after[0] * 1000))
    finally:
        for process in members:
            stop(process)
        stop(server)
    seconds = after[0] - before[0]
    cpu = (after[1] - before[1]) / seconds
    present = after[2][0]
    # With no members (an idle server) there is no traffic to share out.
    traffic = [(after[2][i] - before[2][i]) / seconds / max(present, 1) for i in range(1, 5)]
    return {"members": present, "cpu": cpu, "tickMs": cpu * 1000.0 / TICKS_PER_SECOND,
            "rssMiB": rss / 1024.0, "up": traffic[0:2], "down": traffic[2:4],
            "move": delays["move"], "chat": delays["chat"]}


def delay_text(values):
    if not values:
        return "none seen"
    return "%d / %d ms (%d)" % (statistics.median(values), quantile(values, 0.95), len(values))


def table(rows):
    lines = ["| members | server processor, % of a core | per tick, ms | server memory, MiB "
             "| to server per member: packets/s, bytes/s | to member: packets/s, bytes/s "
             "| move seen, median / 95% (samples) | chat seen, median / 95% (samples) |",
             "|---|---|---|---|---|---|---|---|"]
    for row in rows:
        lines.append("| %d | %.1f | %.2f | %.0f | %.1f, %.0f | %.1f, %.0f | %s | %s |" % (
            row["members"], row["cpu"] * 100.0, row["tickMs"], row["rssMiB"], row["up"][0],
            row["up"][1], row["down"][0], row["down"][1], delay_text(row["move"]),
            delay_text(row["chat"])))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--counts", default="16,64,128,256")
    parser.add_argument("--per-process", type=int, default=32)
    parser.add_argument("--settle", type=float, default=10.0)
    parser.add_argument("--measure", type=float, default=30.0)
    parser.add_argument("--join-limit", type=float, default=600.0)
    parser.add_argument("--stall", type=float, default=30.0,
                        help="seconds without a new member before measuring 98%% of them")
    parser.add_argument("--server", help="the server program (the build's Environment)")
    parser.add_argument("--keep", action="store_true", help="keep the run folders")
    args = parser.parse_args()
    rows = []
    for count in [int(word) for word in args.counts.split(",")]:
        root = tempfile.mkdtemp(prefix="worldLoad-%d-" % count)
        try:
            rows.append(measure(args, count, root))
            print(table(rows[-1:]).splitlines()[-1], file=sys.stderr, flush=True)
        finally:
            if not args.keep:
                shutil.rmtree(root, ignore_errors=True)
            else:
                print("run folder: " + root, file=sys.stderr)
    print(table(rows))


if __name__ == "__main__":
    main()
