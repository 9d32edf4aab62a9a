#!/usr/bin/env python3
"""Writes the content sources of a large game: about 300 bundles and 200 MB on top of the sample.

    large_content.py SRC [--bundles N] [--mib M] [--seed S]
    large_content.py --summary OUT     (after both builds: what a fresh install does)

SRC/v1 and SRC/v2 become content folders for `bundletool build` (v1 builds on the sample's
version 1, v2 on SRC/v1 with the sample's version 2 copied in). The mix is the sample's: bundles
shipped in the package and unchanged (unpacked at a fresh install), shipped and changed in v2
(unpacked then patched), and bundles only on the content servers (downloaded whole), some of
them new in v2. Assets are generated and compress as real ones do: PNG images (gradients,
shapes and noise), tab-separated data tables, 16-bit PCM sound and Lua modules. The output is
the same for the same arguments.
"""

import argparse
import json
import math
import os
import random
import shutil
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "..", "content", "sample")

SYLLABLES = ["ka", "ri", "zo", "mu", "te", "lan", "dor", "vi", "sha", "pe", "gro", "nix", "ul", "bar", "ke", "thi"]
WORDS = ["sword", "shield", "potion", "zombie", "hero", "dog", "bullet", "gold", "gem", "armor", "boots",
         "quest", "reward", "level", "boss", "wave", "shop", "skin", "pet", "map"]


def png(width, height, rng):
    """A PNG of a gradient with a few bands and low-level noise: deflate shrinks it as it does art."""
    r0, g0, b0 = rng.randrange(40, 200), rng.randrange(40, 200), rng.randrange(40, 200)
    base = bytearray()
    for x in range(width):
        t = x / max(1, width - 1)
        base += bytes((int(r0 + 40 * t) & 0xFF, int(g0 + 30 * math.sin(6.28 * t)) & 0xFF, int(b0 - 30 * t) & 0xFF, 230))
    base = bytes(min(v, 230) for v in base)
    # Sparse small noise (below 256 - 230, so no byte carries into the next): art is mostly smooth.
    noise_table = bytes(0 if v < 170 else v % 6 for v in range(256))
    raw = bytearray()
    stride = width * 4
    band = rng.randrange(4, 32)
    for y in range(height):
        shift = ((y // band) * 4 * rng.randrange(1, 3)) % stride
        row = base[shift:] + base[:shift]
        noise = rng.randbytes(stride).translate(noise_table)
        mixed = (int.from_bytes(row, "little") + int.from_bytes(noise, "little")).to_bytes(stride + 1, "little")[:stride]
        raw += b"\x00" + mixed
    chunks = [b"IHDR" + struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0), b"IDAT" + zlib.compress(bytes(raw), 6), b"IEND"]
    out = bytearray(b"\x89PNG\r\n\x1a\n")
    for c in chunks:
        out += struct.pack(">I", len(c) - 4) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    return bytes(out)


def table(size, rng):
    """A tab-separated data table of about `size` bytes: ids, names, numbers and descriptions."""
    lines = ["id\tname\tkind\tlevel\tcost\tweight\trate\tdescription"]
    total = len(lines[0])
    row = 0
    while total < size:
        row += 1
        name = "".join(rng.choice(SYLLABLES) for _ in range(rng.randrange(2, 4)))
        words = " ".join(rng.choice(WORDS) for _ in range(rng.randrange(3, 9)))
        line = f"{100000 + row}\t{name}\t{rng.choice(WORDS)}\t{rng.randrange(1, 99)}\t{rng.randrange(0, 50000)}\t" \
               f"{rng.random() * 10:.2f}\t{rng.random():.4f}\t{words}"
        lines.append(line)
        total += len(line) + 1
    return ("\n".join(lines) + "\n").encode()


def wav(seconds, rng, rate=22050):
    """16-bit mono PCM: a few tones per quarter second with noise, as effects and music are."""
    section = rate // 4
    bank = []
    for _ in range(12):
        freqs = [rng.choice([220, 247, 262, 294, 330, 349, 392, 440, 494, 523]) * rng.choice([1, 2]) for _ in range(2)]
        amp = rng.randrange(3000, 9000)
        samples = [int(amp * (math.sin(6.2832 * freqs[0] * i / rate) + 0.5 * math.sin(6.2832 * freqs[1] * i / rate))
                       * (1 - i / section)) for i in range(section)]
        bank.append(struct.pack(f"<{section}h", *samples))
    count = max(1, int(seconds * 4))
    pcm = bytearray(b"".join(rng.choice(bank) for _ in range(count)))
    # Small noise in the low bytes, so no two sections repeat exactly.
    noise_table = bytes(v % 24 for v in range(256))
    low = len(pcm) // 2
    noise = rng.randbytes(low).translate(noise_table)
    pcm[0::2] = (int.from_bytes(pcm[0::2], "little") ^ int.from_bytes(noise, "little")).to_bytes(low, "little")
    header = b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) \
        + b"data" + struct.pack("<I", len(pcm))
    return header + bytes(pcm)


def lua(size, rng, module):
    """A Lua module of about `size` bytes: data tables and small functions, as game scripts are."""
    parts = [f"-- {module}\nlocal M = {{}}\n"]
    total = len(parts[0])
    n = 0
    while total < size:
        n += 1
        if n % 3:
            fields = ", ".join(f"{rng.choice(WORDS)}{k} = {rng.randrange(0, 10000)}" for k in range(rng.randrange(4, 12)))
            text = f"M.data{n} = {{ id = {n}, name = \"{rng.choice(SYLLABLES)}{rng.choice(SYLLABLES)}\", {fields} }}\n"
        else:
            a, b = rng.choice(WORDS), rng.choice(WORDS)
            text = (f"function M.{a}_{b}_{n}(x, y)\n  local r = (x or 0) * {rng.randrange(1, 9)} + (y or 0)\n"
                    f"  if r > {rng.randrange(10, 999)} then\n    return r - {rng.randrange(1, 99)}\n  end\n"
                    f"  return M.data{max(1, n - 1)} and r or 0\nend\n")
        parts.append(text)
        total += len(text)
    parts.append("return M\n")
    return "".join(parts).encode()


def write(root, rel, data):
    path = os.path.join(root, "hotres", rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def describe(root, name, priority, assets, package, dependencies=()):
    d = {"priority": priority, "assets": assets, "package": package}
    if dependencies:
        d["dependencies"] = list(dependencies)
    os.makedirs(os.path.join(root, "bundles"), exist_ok=True)
    with open(os.path.join(root, "bundles", name + ".json"), "w") as f:
        json.dump(d, f, indent=1)


def files_of(kind, name, budget, rng, version):
    """(relative path, bytes) of one bundle's assets, about `budget` bytes in all."""
    out = []
    left = budget
    i = 0
    while left > 0 or not out:
        i += 1
        if kind == "ui":
            fits = [s for s in (128, 256, 256, 512, 512, 1024) if s * s <= max(left, 128 * 128)]
            side = rng.choice(fits)
            data = png(side, max(64, side // rng.choice([1, 1, 2])), rng)
            rel = f"gen/{name}/{name}_{i}.png"
        elif kind == "tbl":
            data = table(min(left, rng.randrange(200_000, 1_500_000)) + 1000, rng)
            rel = f"gen/{name}/{name}_{i}.txt"
        elif kind == "snd":
            data = wav(min(left, rng.randrange(300_000, 3_000_000)) / 44100 + 0.25, rng)
            rel = f"gen/{name}/{name}_{i}.wav"
        else:  # lua
            data = lua(min(left, rng.randrange(20_000, 120_000)) + 500, rng, f"{name}_{i} v{version}")
            rel = f"lua2/gen/{name}/{name}_{i}.lua"
        out.append((rel, data))
        left -= len(data)
    return out


def records(path):
    """Bundle name -> (priority, hash) of a full manifest file."""
    out = {}
    with open(path) as f:
        for line in f:
            if line.startswith("I:") or "=" not in line:
                continue
            fields = line.rstrip("\n").split("=")
            out[fields[0]] = (int(fields[2] or 0), fields[-1])
    return out


def summary(out):
    """What a fresh install of OUT/v1's package meeting OUT/v2 does, bundle by bundle kind."""
    listed = records(os.path.join(out, "v2", "manifest"))
    package = records(os.path.join(out, "v1", "package", "manifest_in"))
    counts = {"unpacked": [0, 0], "unpacked then patched": [0, 0], "downloaded whole": [0, 0], "optional": [0, 0]}
    for name, (priority, digest) in listed.items():
        size = os.path.getsize(os.path.join(out, "v2", "bundles", name))
        if priority >= 100:
            kind = "optional"
        elif name in package:
            kind = "unpacked" if package[name][1] == digest else "unpacked then patched"
        else:
            kind = "downloaded whole"
        counts[kind][0] += 1
        counts[kind][1] += size
    total = sum(c[1] for c in counts.values())
    parts = ", ".join(f"{c[0]} {k} ({c[1] / 1048576:.0f} MiB)" for k, c in counts.items())
    print(f"large content: {len(listed)} bundles, {total / 1048576:.0f} MiB unpacked: {parts}")


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--summary":
        return summary(sys.argv[2])
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("src")
    ap.add_argument("--bundles", type=int, default=300)
    ap.add_argument("--mib", type=float, default=200)
    ap.add_argument("--seed", type=int, default=17)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    v1 = os.path.join(args.src, "v1")
    v2 = os.path.join(args.src, "v2")
    shutil.rmtree(args.src, ignore_errors=True)
    os.makedirs(v1)
    os.makedirs(v2)
    sample_v1 = os.path.abspath(os.path.join(SAMPLE, "v1"))
    with open(os.path.join(v1, "content.json"), "w") as f:
        json.dump({"version": "1", "base": sample_v1}, f, indent=1)
    with open(os.path.join(v2, "content.json"), "w") as f:
        json.dump({"version": "2", "base": "../v1"}, f, indent=1)
    # The sample's version 2 changes, so the large version 2 holds them too.
    for sub in ("bundles", "hotres"):
        shutil.copytree(os.path.join(SAMPLE, "v2", sub), os.path.join(v2, sub), dirs_exist_ok=True)

    n = max(4, args.bundles - 12)  # the sample brings 12
    budget = args.mib * 1024 * 1024
    # Bundle plans: kind, priority, shipped in the package, changed in v2, new in v2.
    plans = []
    for i in range(n):
        r = rng.random()
        kind = "lua" if i % 25 == 0 else ("ui" if r < 0.45 else "tbl" if r < 0.7 else "snd")
        prefix = {"ui": "ui", "tbl": "tbl", "snd": "snd", "lua": "luagen"}[kind]
        required = i % 5 == 0
        priority = rng.randrange(0, 10) if required else (rng.randrange(100, 130) if i % 31 == 7 else rng.randrange(10, 100))
        fate = i % 3  # 0 unpacked, 1 unpacked then patched, 2 downloaded whole
        if required and fate == 2:
            fate = i % 2  # required bundles ship in the package, as the sample's do
        new = fate == 2 and i % 9 == 8
        plans.append(dict(name=f"{prefix}_{i:03d}", kind=kind, priority=priority, package=fate < 2,
                          changed=fate == 1, new=new, weight=rng.lognormvariate(0, 0.9)))
    scale = budget / sum(p["weight"] for p in plans)
    for p in plans:
        size = max(20_000, int(p["weight"] * scale))
        if p["kind"] == "lua":
            size = min(size, 1_200_000)
        files = files_of(p["kind"], p["name"], size, rng, 1)
        target = v2 if p["new"] else v1
        for rel, data in files:
            write(target, rel, data)
        deps = ["global_p"] if p["kind"] == "ui" else []
        assets = [f"{'lua2/gen' if p['kind'] == 'lua' else 'gen'}/{p['name']}/"]
        describe(target, p["name"], p["priority"], assets, p["package"] and not p["new"], deps)
        if p["changed"]:
            # A new version changes some of the bundle's files, as a content update does.
            for rel, data in rng.sample(files, max(1, len(files) // 4)):
                if rel.endswith(".png"):
                    new_data = png(*struct.unpack(">II", data[16:24]), rng)
                elif rel.endswith(".txt"):
                    new_data = data[: len(data) // 2] + table(len(data) // 10, rng) + data[len(data) // 2:]
                elif rel.endswith(".wav"):
                    new_data = wav(len(data) / 44100, rng)
                else:
                    new_data = data.replace(b"return M\n", lua(4000, rng, "patch").replace(b"local M = {}\n", b"").replace(b"return M\n", b"") + b"return M\n")
                write(v2, rel, new_data)
    total = 0
    for root in (v1, v2):
        for d, _, names in os.walk(os.path.join(root, "hotres")):
            total += sum(os.path.getsize(os.path.join(d, x)) for x in names)
    print(f"large content: {n} generated bundles, {total / 1048576:.0f} MiB of generated files in {args.src}")


if __name__ == "__main__":
    sys.exit(main())
