#!/usr/bin/env python3
"""Durability of saved progress: the game is killed (SIGKILL) at random moments while it plays, a few
hundred times on one data folder, as a player's phone might kill it; after each kill the store must open
as the game opens it (not set aside, not in memory) and hold every value the game had written before
the kill.

    tools/kill_store.py [--kills 300] [--seed 1] [--build build] [--max-wait 2.5]

Each run is tools/soak_gameplay (the soak's random finger: menus, levels, play, pauses, panels, reward
videos) on the same data folder with --journal: after every frame it prints the saved values that
changed, each one already committed when printed. The kill comes after a random 0.05 s to --max-wait
of real time, so it falls in the splash, the menus, the loading screen, play, panels and store writes
alike. Then `soak_gameplay --dump-store` opens the store and lists it. Every value printed by the killed
run must be there unchanged, and every value of the store before the run that the run did not change.
A value that differs may have been written by the step the kill cut (the finger's move and the frame
after the last complete frame line): the run is then replayed on a copy of the store as it was before
the run, with the same seed, up to the end of that step (a headless run repeats frame for frame; the
replay must print the same values as the killed run up to the cut), and the store must hold exactly
what the replay wrote by then. Exit status 0 when every kill held, 1 otherwise.
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append({"\\": "\\", "t": "\t", "n": "\n", "r": "\r"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def parse_journal(lines, upto=None):
    """The values written (last value per key) and the number of complete frames; with `upto`, only
    the lines up to the end of that frame."""
    written, frames = {}, 0
    for line in lines:
        if not line.endswith("\n") or (upto is not None and frames >= upto):
            break  # the kill cut this line short, or the frames asked for are done
        parts = line.rstrip("\n").split("\t")
        if parts[0] == "w" and len(parts) == 3:
            written[unescape(parts[1])] = unescape(parts[2])
        elif parts[0] == "f" and len(parts) == 2:
            frames = int(parts[1])
    return written, frames


def replay(soak, before_dir, seed, frames):
    """The values the run with this seed wrote by the end of frame `frames`, played on a copy of the
    store as it was before the run, and the values it wrote by the end of the frame before."""
    work = tempfile.mkdtemp(prefix="kill_store_replay.")
    try:
        shutil.rmtree(work)
        shutil.copytree(before_dir, work)
        run = subprocess.run([soak, "--data-dir", work, "--journal", "--attempts", "1000000", "--seed", str(seed),
                              "--max-seconds", "600", "--frames", str(frames)],
                             capture_output=True, text=True, timeout=600)
        lines = run.stdout.splitlines(keepends=True)
        return parse_journal(lines, frames)[0], parse_journal(lines, frames - 1)[0]
    finally:
        shutil.rmtree(work, ignore_errors=True)


def dump(soak, data):
    run = subprocess.run([soak, "--dump-store", "--data-dir", data], capture_output=True, text=True, timeout=60)
    values, opened, log = {}, None, ""
    for line in run.stdout.splitlines():
        parts = line.split("\t")
        if parts[0] == "w" and len(parts) == 3:
            values[unescape(parts[1])] = unescape(parts[2])
        elif parts[0] == "opened":
            opened = parts[1]
        elif parts[0] == "log":
            log = unescape(parts[1])
    return values, opened, log


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--kills", type=int, default=300)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
    ap.add_argument("--max-wait", type=float, default=2.5, help="latest kill, in real seconds after the start")
    args = ap.parse_args()
    soak = os.path.join(args.build, "tools", "soak_gameplay")
    if not os.access(soak, os.X_OK):
        print(f"kill_store: no {soak}; build the project first", file=sys.stderr)
        return 1
    rng = random.Random(args.seed)
    data = tempfile.mkdtemp(prefix="kill_store.")
    before, opened, log = dump(soak, data)
    held = replayed = failures = 0
    before_dir = data + ".before"
    frames_total = 0
    started = time.monotonic()
    for kill in range(1, args.kills + 1):
        wait = rng.uniform(0.05, args.max_wait)
        seed = args.seed * 100000 + kill
        shutil.rmtree(before_dir, ignore_errors=True)
        shutil.copytree(data, before_dir)
        child = subprocess.Popen([soak, "--data-dir", data, "--journal", "--attempts", "1000000",
                                  "--seed", str(seed), "--max-seconds", "600"],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        lines = []
        reader = threading.Thread(target=lambda: lines.extend(iter(child.stdout.readline, "")))
        reader.start()
        time.sleep(wait)
        alive = child.poll() is None
        child.send_signal(signal.SIGKILL)
        child.wait()
        reader.join()
        written, frames = parse_journal(lines)
        frames_total += frames
        after, opened, log = dump(soak, data)
        problems = []
        if not alive:
            problems.append(f"the game ended by itself before the kill (status {child.returncode})")
        if opened != "file":
            problems.append(f"the store did not open from its file ({opened}): {log.strip()}")
        expected = dict(before)
        expected.update(written)
        differing = [k for k, v in expected.items() if after.get(k) != v]
        missing = [k for k in differing if k not in after]
        if missing:
            problems.append(f"values lost: {', '.join(missing[:5])}")
        changed = [k for k in differing if k in after]
        changed += [k for k in after if k not in expected]  # a key first written in the cut step
        if changed:
            # The step the kill cut may have written these: replay the run up to the end of that step.
            replayed += 1
            by_cut, by_last_frame = replay(soak, before_dir, seed, frames + 1)
            if by_last_frame != parse_journal(lines, frames)[0]:
                problems.append("the replay did not repeat the killed run, so the difference cannot be checked")
            step = dict(before)
            step.update(by_cut)
            wrong = [k for k in changed if after.get(k) != step.get(k)]
            if wrong:
                problems.append("values differ from what the cut step wrote: " +
                                ", ".join(f"{k} reads {after.get(k)!r}, written {step.get(k)!r}" for k in wrong[:5]))
        if problems:
            failures += 1
            print(f"kill {kill} after {wait:.2f} s, {frames} frames: " + "; ".join(problems))
        else:
            held += 1
        before = after
        if kill % 50 == 0:
            print(f"kill_store: {kill} kills, {held} held, {len(after)} keys in the store, "
                  f"{time.monotonic() - started:.0f} s")
            sys.stdout.flush()
    print(f"kill_store: {held} of {args.kills} kills held every value written before the kill "
          f"({frames_total} frames played in all; {replayed} kills cut a step that had written a value the "
          f"journal had not printed yet, each checked against a replay); data folder {data}")
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
