#!/usr/bin/env python3
"""Plants single faults in the engine and the programs, one at a time, and
shows which tests catch each.

For every entry of the fault list (tools/faults.txt) it makes one small edit
of one source line, builds incrementally in its own build folder, runs CTest,
puts the file back and prints a table: the fault and the first failing tests,
or SURVIVED when every test passed. A fault that stops the build is shown as
such (the compiler caught it, no test did). The edited file is put back
whatever happens: on success, on failure, on Ctrl-C or SIGTERM, and, should
the script itself be killed, at its next start (from the copy it keeps in the
build folder).

  tools/plant-faults.py                  every fault of the list
  tools/plant-faults.py -k crawl         the faults whose area or name holds "crawl"
                                         (-k again: those that hold any of them)
  tools/plant-faults.py --list FILE      another list
  tools/plant-faults.py --out FILE       the table also into FILE (Markdown)

The list: blank-line-separated entries of four lines,

  [area] short-name
  file: path/from/the/top
  from: the original text, found exactly once in the file
  to:   the faulty text

In from/to, "\\n" stands for a line break and "\\\\" for a backslash; the
blanks after the colon are not part of the text. Lines starting with # are
comments.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


class Fault:
    def __init__(self, area, name, file, original, faulty, line):
        self.area, self.name, self.file = area, name, file
        self.original, self.faulty, self.line = original, faulty, line


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text) and text[i + 1] in "n\\":
            out.append("\n" if text[i + 1] == "n" else "\\")
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def read_faults(path):
    faults, entry, start = [], {}, 0

    def finish():
        if not entry:
            return
        missing = {"head", "file", "from", "to"} - entry.keys()
        if missing:
            sys.exit(f"plant-faults: {path}:{start}: entry without {', '.join(sorted(missing))}")
        m = re.fullmatch(r"\[([\w -]+)\]\s+(\S+)", entry["head"])
        if not m:
            sys.exit(f"plant-faults: {path}:{start}: the first line is not '[area] name'")
        faults.append(Fault(m.group(1), m.group(2), entry["file"], unescape(entry["from"]),
                            unescape(entry["to"]), start))
        entry.clear()

    for n, raw in enumerate(Path(path).read_text().splitlines(), 1):
        line = raw.rstrip("\n")
        if line.startswith("#"):
            continue
        if not line.strip():
            finish()
            continue
        if not entry:
            start = n
            entry["head"] = line.strip()
            continue
        m = re.match(r"(file|from|to):\s?\s*(.*)$", line)
        if not m:
            sys.exit(f"plant-faults: {path}:{n}: expected file:, from: or to:")
        entry[m.group(1)] = m.group(2)
    finish()
    names = [f.name for f in faults]
    twice = {x for x in names if names.count(x) > 1}
    if twice:
        sys.exit(f"plant-faults: names used twice: {', '.join(sorted(twice))}")
    return faults


class Planted:
    """The one planted fault: a copy of the file's bytes in the build folder
    until the file is back."""

    def __init__(self, build):
        self.keep = build / "planted-fault"
        self.target = None

    def restore_leftover(self):
        # A run that was killed outright leaves its copy: put it back first.
        if (self.keep / "path").exists():
            target = Path((self.keep / "path").read_text())
            shutil.copyfile(self.keep / "original", target)
            print(f"plant-faults: put back {target} from an earlier run that did not finish")
            self.clear()

    def plant(self, target, text):
        self.keep.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(target, self.keep / "original")
        (self.keep / "path").write_text(str(target))
        self.target = target
        target.write_text(text)

    def restore(self):
        if self.target is None:
            return
        shutil.copyfile(self.keep / "original", self.target)
        now = time.time()
        os.utime(self.target, (now, now))  # newer than the faulty objects: rebuilt next time
        self.target = None
        self.clear()

    def clear(self):
        for name in ("path", "original"):
            (self.keep / name).unlink(missing_ok=True)


def run(cmd, log):
    """The command's exit status; stopped with its whole process group (the
    build's compilers, the tests) when the script is."""
    with open(log, "w") as out:
        child = subprocess.Popen(cmd, stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            return child.wait()
        except BaseException:
            os.killpg(child.pid, signal.SIGTERM)
            child.wait()
            raise


def build(args, log):
    return run(["cmake", "--build", str(args.build), f"-j{args.jobs}"], log) == 0


def build_failure(log):
    """What stopped the build: the compiler, or a check the build runs (the
    demo kit's generator loads back what it wrote with the engine)."""
    text = Path(log).read_text(errors="replace")
    if re.search(r"\berror:", text):
        return "the compiler"
    m = re.search(r"^(make_\w+): (.*)$", text, re.M)
    return f"the build's check ({m.group(1)}: {m.group(2)})" if m else "the build"


def failing_tests(args, log):
    failed_log = args.build / "Testing" / "Temporary" / "LastTestsFailed.log"
    failed_log.unlink(missing_ok=True)
    cmd = ["ctest", "--test-dir", str(args.build), f"-j{args.jobs}", "--timeout", str(args.timeout)]
    if args.exclude:
        cmd += ["-E", args.exclude]
    run(cmd, log)
    if not failed_log.exists():
        return []
    return [line.split(":", 1)[1].strip() for line in failed_log.read_text().splitlines() if ":" in line]


def main():
    p = argparse.ArgumentParser(description="Plant single faults and see which tests catch them.")
    p.add_argument("--list", default=str(ROOT / "tools" / "faults.txt"))
    p.add_argument("--build", default=str(ROOT / "build-faults"))
    p.add_argument("-k", dest="only", action="append", help="only faults whose area or name contains this")
    p.add_argument("-j", "--jobs", type=int, default=4)
    p.add_argument("--timeout", type=int, default=120, help="seconds for one test (a hang fails)")
    p.add_argument("--exclude", default="", help="CTest -E regex of tests not to run")
    p.add_argument("--out", help="write the table to this file as well")
    p.add_argument("--check", action="store_true", help="only check that every entry applies")
    args = p.parse_args()
    args.build = Path(args.build).resolve()

    faults = read_faults(args.list)
    if args.only:
        faults = [f for f in faults if any(k in f.area or k in f.name for k in args.only)]
    bad = []
    for f in faults:
        path = ROOT / f.file
        n = path.read_text().count(f.original) if path.exists() else -1
        if n != 1 or f.original == f.faulty:
            bad.append(f"{args.list}:{f.line}: {f.name}: the text is found {max(n, 0)} times in {f.file}")
    if bad:
        sys.exit("plant-faults: entries that do not apply:\n  " + "\n  ".join(bad))
    if args.check:
        print(f"plant-faults: all {len(faults)} entries apply")
        return 0

    planted = Planted(args.build)
    args.build.mkdir(parents=True, exist_ok=True)
    planted.restore_leftover()

    def stop(signum, _frame):
        raise KeyboardInterrupt(f"signal {signum}")

    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, stop)

    logs = args.build / "fault-logs"
    logs.mkdir(exist_ok=True)
    if run(["cmake", "-S", str(ROOT), "-B", str(args.build), "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
            "-DQZ_BUILD_TESTS=ON", "-DQZ_BUILD_BENCH=OFF"], logs / "configure.log") != 0:
        sys.exit(f"plant-faults: configure failed, see {logs / 'configure.log'}")
    if not build(args, logs / "baseline-build.log"):
        sys.exit(f"plant-faults: the tree as it stands does not build, see {logs / 'baseline-build.log'}")
    baseline = set(failing_tests(args, logs / "baseline-ctest.log"))
    if baseline:
        print(f"plant-faults: failing without a fault (left out of 'caught by'): {', '.join(sorted(baseline))}")

    rows = []
    header = "| area | fault | file | caught by |\n|---|---|---|---|"
    print(header, flush=True)
    try:
        for f in faults:
            path = ROOT / f.file
            planted.plant(path, path.read_text().replace(f.original, f.faulty, 1))
            try:
                if not build(args, logs / f"{f.name}-build.log"):
                    caught = build_failure(logs / f"{f.name}-build.log")
                else:
                    failed = [t for t in failing_tests(args, logs / f"{f.name}-ctest.log") if t not in baseline]
                    caught = ", ".join(failed[:3]) + (f" (+{len(failed) - 3})" if len(failed) > 3 else "")
                    caught = caught or "SURVIVED"
            finally:
                planted.restore()
            row = f"| {f.area} | {f.name} | {f.file} | {caught} |"
            rows.append(row)
            print(row, flush=True)
    except KeyboardInterrupt as e:
        print(f"plant-faults: stopped ({e}); the file is back as it was", file=sys.stderr)
        return 130
    finally:
        planted.restore()
        if args.out:
            Path(args.out).write_text(header + "\n" + "\n".join(rows) + "\n")
    survived = sum("SURVIVED" in r for r in rows)
    print(f"plant-faults: {len(rows)} faults, {survived} survived")
    return 1 if survived else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt as stopped:
        sys.exit(f"plant-faults: stopped ({stopped}) before any fault was planted")
