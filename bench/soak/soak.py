#!/usr/bin/env python3
"""Soak test of the hot update: many updates in a row through a devserver with random faults.

One data folder goes through ROUNDS updates, cycling three content versions (1, 2 and an overlay
3 on 2 that changes scripts, adds a bundle and drops one). Each round serves its version from a
devserver with faults drawn from a seeded generator (a share of failing requests, the first
requests of one file failing, a stalled file, a failing mirror); a third of the runs are killed
with SIGKILL at a random moment (a random line of its log) and started again. After a kill every recorded bundle must still
be the version its record says; after each completed run every bundle the version lists (below
priority 100) must be stored byte for byte as built and recorded at its listed hash, every record
must match its file, and nothing else may be left in the storage folder. Every finding is printed
with the round's log folder, which is kept.

  soak.py --bin build/bin --work DIR [--rounds 100] [--seed 1] [--content sample|large] [--sign]
"""
import argparse
import hashlib
import json
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))

# Files of the client's own in its data folder (the storage folder is the data folder).
OWN_FILES = {"manifest_", "dvid.bin", "uvid.bin", "prefs.json", "tmp/client.lock"}


def md5(path):
    h = hashlib.md5()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest().upper()


def read_list(path):
    """The server bundle list: name -> (priority, hash)."""
    items = {}
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for piece in text.split("="):
        if piece.startswith("P:") or piece.startswith("S:"):
            continue
        fields = piece.split(",")
        if len(fields) < 6:
            continue
        items[fields[0]] = (int(fields[2]), fields[5])
    return items


def read_manifest(path):
    """A full manifest: name -> (hash, dependencies)."""
    records = {}
    if not os.path.exists(path):
        return records
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith("I:") or line.startswith("S:"):
                continue
            fields = line.split("=")
            if len(fields) < 5:
                continue
            records[fields[0]] = (fields[8] if len(fields) >= 9 else "", [d for d in fields[4].split(",") if d])
    return records


def count_lines(path):
    if not os.path.exists(path):
        return 0
    with open(path, "rb") as f:
        return f.read().count(b"\n")


def run(args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def build_content(bin_dir, work, kind, key):
    """Builds versions 1, 2 and 3 (signed with `key` when given); returns (builds folder, dropped bundle)."""
    content = os.path.join(work, "content")
    tool = os.path.join(bin_dir, "bundletool")
    if kind == "large":
        run(["bash", os.path.join(ROOT, "scripts/content.sh"), "--large", content, tool])
        base1, base2 = os.path.join(content, "src/v1"), os.path.join(content, "src/v2")
    else:
        run(["bash", os.path.join(ROOT, "scripts/content.sh"), content, tool])
        base1, base2 = os.path.join(ROOT, "content/sample/v1"), os.path.join(ROOT, "content/sample/v2")
    sign = []
    if key:
        # The same versions again, signed, in a folder of their own.
        sign = ["--sign", key]
        content = os.path.join(work, "content-signed")
        run([tool, "build", base1, os.path.join(content, "v1")] + sign)
        run([tool, "build", base2, os.path.join(content, "v2"), "--previous", os.path.join(content, "v1")] + sign)
    manifest2 = read_manifest(os.path.join(content, "v2/manifest"))
    listed2 = read_list(os.path.join(content, "v2/serverlist"))
    # Version 3: three scripts changed, one bundle added, one background bundle nobody needs dropped.
    src3 = os.path.join(work, "src/v3")
    shutil.rmtree(src3, ignore_errors=True)
    os.makedirs(os.path.join(src3, "bundles"))
    layers = [base2]
    while True:
        with open(os.path.join(layers[-1], "content.json")) as f:
            desc = json.load(f)
        if "base" not in desc:
            break
        layers.append(os.path.normpath(os.path.join(layers[-1], desc["base"])))
    scripts = set()
    for layer in layers:
        for top, _, files in os.walk(os.path.join(layer, "hotres")):
            for name in files:
                if name.endswith(".lua"):
                    scripts.add(os.path.relpath(os.path.join(top, name), os.path.join(layer, "hotres")))
    for rel in sorted(scripts)[:3]:
        source = next(os.path.join(l, "hotres", rel) for l in layers if os.path.exists(os.path.join(l, "hotres", rel)))
        target = os.path.join(src3, "hotres", rel)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(source, encoding="utf-8") as f:
            text = f.read()
        with open(target, "w", encoding="utf-8") as f:
            f.write(text + "\n-- soak version 3\n")
    os.makedirs(os.path.join(src3, "hotres/soak"))
    rng = random.Random(3)
    with open(os.path.join(src3, "hotres/soak/table.txt"), "w") as f:
        for i in range(2000):
            f.write("%d\t%d\t%s\n" % (i, rng.randint(0, 10 ** 6), "soak" * rng.randint(1, 8)))
    with open(os.path.join(src3, "bundles/soak_extra.json"), "w") as f:
        f.write('{"priority": 40, "assets": ["soak/"]}\n')
    needed = {d for _, deps in manifest2.values() for d in deps}
    droppable = sorted(n for n, (p, _) in listed2.items() if 10 <= p < 100 and n not in needed and not n.startswith("lua"))
    dropped = droppable[0] if droppable else None
    if dropped:
        with open(os.path.join(src3, "bundles", dropped + ".json"), "w") as f:
            f.write('{"removed": true}\n')
    with open(os.path.join(src3, "content.json"), "w") as f:
        f.write('{"version": "3", "base": "%s"}\n' % base2)
    out = run([tool, "build", src3, os.path.join(content, "v3"), "--previous", os.path.join(content, "v2")] + sign)
    with open(os.path.join(work, "build-v3.log"), "w") as f:
        f.write(out.stdout)
    return content, dropped


class Soak:
    def __init__(self, opts):
        self.opts = opts
        self.bin = os.path.abspath(opts.bin)
        self.work = os.path.abspath(opts.work)
        self.rng = random.Random(opts.seed)
        self.data = os.path.join(self.work, "data")
        self.runs = self.kills = self.completed = 0
        self.kills_missed = 0  # the run had ended before its moment came
        self.findings = []
        self.durations = []
        self.log_lines = {}  # version served -> lines the completed runs wrote
        self.fault_counts = {}
        self.round_findings = []
        self.kill_rounds = set()
        self.public_key = None

    def start_server(self, version, faults, logs):
        out = open(os.path.join(logs, "devserver.out"), "w")
        err = open(os.path.join(logs, "devserver.log"), "w")
        proc = subprocess.Popen([os.path.join(self.bin, "devserver"), "--content", os.path.join(self.content, "v%d" % version),
                                 "--port", "0"] + faults, stdout=out, stderr=err)
        path = os.path.join(logs, "devserver.out")
        for _ in range(400):
            with open(path) as f:
                line = f.readline()
            if line.startswith("listening "):
                return proc, line.split()[1].strip()
            if proc.poll() is not None:
                break
            time.sleep(0.025)
        proc.kill()
        raise RuntimeError("devserver did not start: " + open(os.path.join(logs, "devserver.log")).read())

    def client(self, base, logs, name):
        args = [os.path.join(self.bin, "client"), "--data", self.data,
                "--package", os.path.join(self.content, "v1/package"),
                "--resources", os.path.join(self.content, "v1/resources"),
                "--sso", base + "/sso", "--answer", "2", "--until", "idle",
                "--log", "info", "--log-file", os.path.join(logs, name + ".log")]
        if self.public_key:
            args += ["--set", "update.public_key=" + self.public_key]
        if self.opts.virtual_dt > 0:
            args += ["--virtual-dt", str(self.opts.virtual_dt)]
        out = open(os.path.join(logs, name + ".out"), "w")
        return subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT)

    def draw_faults(self, version):
        listed = sorted(read_list(os.path.join(self.content, "v%d/serverlist" % version)))
        names = listed + ["manifest2"]
        faults = ["--seed", str(self.rng.randrange(1 << 30))]
        kinds = []
        rate = self.rng.choice([0.0, 0.05, 0.15, 0.3])
        if rate:
            faults += ["--fail-rate", str(rate)]
            kinds.append("fail-rate")
        if self.rng.random() < 0.5:
            faults += ["--fail-first", "%d:%s" % (self.rng.randint(1, 4), self.rng.choice(names))]
            kinds.append("fail-first")
        if self.rng.random() < 0.3:
            faults += ["--stall", self.rng.choice(names), "--stall-seconds", "%.2f" % self.rng.uniform(0.1, 1.0)]
            kinds.append("stall")
        if self.rng.random() < 0.2:
            faults += ["--mirrors", "2", "--fail-mirror", "1"]
            kinds.append("fail-mirror")
        if self.rng.random() < 0.2:
            faults += ["--fail-status", str(self.rng.choice([404, 500, 502]))]
        for k in kinds:
            self.fault_counts[k] = self.fault_counts.get(k, 0) + 1
        return faults

    def find(self, round_no, logs, text):
        self.findings.append("round %d (%s): %s" % (round_no, logs, text))
        self.round_findings.append(text)

    def check_records(self, round_no, logs, when):
        """Every recorded bundle is stored as its record says."""
        ok = True
        for name, (hash_, _) in read_manifest(os.path.join(self.data, "manifest_")).items():
            path = os.path.join(self.data, name)
            if not os.path.isfile(path):
                self.find(round_no, logs, "%s: %s is recorded but not stored" % (when, name))
                ok = False
            elif md5(path) != hash_:
                self.find(round_no, logs, "%s: %s is stored at %s but recorded at %s" % (when, name, md5(path), hash_))
                ok = False
        return ok

    def check_complete(self, round_no, version, logs):
        build = os.path.join(self.content, "v%d" % version)
        listed = read_list(os.path.join(build, "serverlist"))
        records = read_manifest(os.path.join(self.data, "manifest_"))
        ok = self.check_records(round_no, logs, "after the run")
        for name, (priority, hash_) in sorted(listed.items()):
            if priority >= 100:
                continue
            path = os.path.join(self.data, name)
            if records.get(name, ("",))[0] != hash_:
                self.find(round_no, logs, "%s is recorded at %s, listed at %s" % (name, records.get(name, ("none",))[0], hash_))
                ok = False
            if not os.path.isfile(path):
                self.find(round_no, logs, "%s is not stored" % name)
                ok = False
                continue
            with open(path, "rb") as a, open(os.path.join(build, "bundles", name), "rb") as b:
                if a.read() != b.read():
                    self.find(round_no, logs, "%s differs from the build" % name)
                    ok = False
        allowed = set(OWN_FILES) | set(records)
        left = []
        for top, _, files in os.walk(self.data):
            for f in files:
                rel = os.path.relpath(os.path.join(top, f), self.data)
                if rel not in allowed:
                    left.append(rel)
        if left:
            self.find(round_no, logs, "left over in the storage folder: " + ", ".join(sorted(left)[:12]) +
                      (" and %d more" % (len(left) - 12) if len(left) > 12 else ""))
            ok = False
        return ok

    def kill_at_line(self, proc, log, line):
        """SIGKILLs the client once its log has `line` lines; false when it ended first."""
        seen = 0
        offset = 0
        deadline = time.monotonic() + self.opts.limit
        while time.monotonic() < deadline:
            if os.path.exists(log):
                with open(log, "rb") as f:
                    f.seek(offset)
                    chunk = f.read()
                offset += len(chunk)
                seen += chunk.count(b"\n")
            if seen >= line:
                proc.send_signal(signal.SIGKILL)
                proc.wait()
                return True
            if proc.poll() is not None:
                return False
            time.sleep(0.001)
        proc.kill()
        proc.wait()
        return True

    def wait(self, proc, limit):
        try:
            return proc.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            return None

    def round(self, round_no):
        version = (round_no - 1) % 3 + 1
        logs = os.path.join(self.work, "rounds", "%03d" % round_no)
        os.makedirs(logs, exist_ok=True)
        faults = self.draw_faults(version)
        kill = round_no in self.kill_rounds
        self.round_findings = []
        # The moment is a point of the run's progress: the line of its log after which it is
        # killed, drawn over most of what a completed run writes (so few kills miss the run).
        same = self.log_lines.get(version) or [n for lines in self.log_lines.values() for n in lines]
        typical = statistics.median(same) if same else 60
        moment = self.rng.randint(1, max(2, int(0.9 * typical)))
        server, base = self.start_server(version, faults, logs)
        ok = True
        try:
            note = ""
            if kill:
                self.runs += 1
                proc = self.client(base, logs, "killed")
                if self.kill_at_line(proc, os.path.join(logs, "killed.log"), moment):
                    self.kills += 1
                    note = " killed after log line %d" % moment
                    ok = self.check_records(round_no, logs, "after the kill") and ok
                else:
                    self.kills_missed += 1
                    note = " (ended before its kill after log line %d)" % moment
            self.runs += 1
            started = time.monotonic()
            proc = self.client(base, logs, "client")
            code = self.wait(proc, self.opts.limit)
            took = time.monotonic() - started
            if code != 0:
                self.find(round_no, logs, "the client %s" % ("did not end within %d s" % self.opts.limit if code is None
                                                             else "exited with %d" % code))
                ok = False
            else:
                self.completed += 1
                self.durations.append(took)
                self.log_lines.setdefault(version, []).append(count_lines(os.path.join(logs, "client.log")))
                ok = self.check_complete(round_no, version, logs) and ok
            print("round %3d: version %d, faults [%s]%s, run %.2f s: %s" %
                  (round_no, version, " ".join(faults), note, took, "ok" if ok else "FINDINGS"), flush=True)
            for text in self.round_findings:
                print("  finding: " + text, flush=True)
        finally:
            server.send_signal(signal.SIGTERM)
            self.wait(server, 10)
        if ok and not self.opts.keep:
            shutil.rmtree(logs, ignore_errors=True)

    def main(self):
        shutil.rmtree(self.data, ignore_errors=True)
        shutil.rmtree(os.path.join(self.work, "rounds"), ignore_errors=True)
        os.makedirs(self.work, exist_ok=True)
        key = None
        if self.opts.sign:
            key = os.path.join(self.work, "key")
            for old in (key, key + ".pub"):
                if os.path.exists(old):
                    os.remove(old)
            run([os.path.join(self.bin, "bundletool"), "keygen", key])
            with open(key + ".pub") as f:
                self.public_key = f.read().strip()
        self.content, dropped = build_content(self.bin, self.work, self.opts.content, key)
        print("soak: %d rounds of versions 1, 2, 3 (3 drops %s, adds soak_extra), seed %d, content %s%s" %
              (self.opts.rounds, dropped, self.opts.seed, self.opts.content,
               ", signed (the client holds the key)" if key else ""), flush=True)
        # A third of the rounds, drawn once: their first run is killed at a random moment.
        self.kill_rounds = set(self.rng.sample(range(1, self.opts.rounds + 1), round(self.opts.rounds / 3)))
        started = time.monotonic()
        for r in range(1, self.opts.rounds + 1):
            self.round(r)
        total = time.monotonic() - started
        print("soak rounds=%d runs=%d kills=%d kills_after_the_end=%d completed=%d findings=%d seconds=%.0f "
              "median_run_seconds=%.2f faults=%s" %
              (self.opts.rounds, self.runs, self.kills, self.kills_missed, self.completed, len(self.findings), total,
               statistics.median(self.durations) if self.durations else 0,
               ",".join("%s:%d" % kv for kv in sorted(self.fault_counts.items()))))
        for f in self.findings:
            print("  " + f)
        return 0 if not self.findings else 1


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--bin", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--rounds", type=int, default=100)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--content", choices=["sample", "large"], default="sample")
    p.add_argument("--virtual-dt", type=float, default=0.1,
                   help="game seconds per frame (0: the real clock at the default frame rate)")
    p.add_argument("--limit", type=int, default=600, help="real seconds a run may take")
    p.add_argument("--keep", action="store_true", help="keep the logs of rounds without findings")
    p.add_argument("--sign", action="store_true", help="sign every version; the client holds the public key")
    sys.exit(Soak(p.parse_args()).main())


if __name__ == "__main__":
    main()
