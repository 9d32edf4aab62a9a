#!/usr/bin/env python3
"""Says how each bundle reached the client in one demo run: unpacked from the package, unpacked
and patched, patched (the stored version), or downloaded; with the bytes and when it was ready."""
import argparse
import os
import re
from datetime import datetime

def read_manifest(path):
    """bundle -> hash of a full manifest file; empty when there is none."""
    records = {}
    if not path or not os.path.exists(path):
        return records
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith(("I:", "P:")) or "=" not in line:
                continue
            parts = line.split("=")
            records[parts[0].lower()] = parts[-1]
    return records

def read_server_log(path, platform):
    """(whole downloads: bundle -> bytes, patches: hash -> bytes, other request count)"""
    whole, patches, sso = {}, {}, 0
    pattern = re.compile(r"GET (\S+) -> (\d+), (\d+) bytes")
    prefix = "/cdn/" + platform + "/"
    with open(path, encoding="utf-8", errors="replace") as f:
        for m in pattern.finditer(f.read()):
            url, status, size = m.group(1), int(m.group(2)), int(m.group(3))
            if url.startswith("/sso"):
                sso += 1
                continue
            if status != 200:
                continue
            name = re.sub(r"^/cdn\d*/[^/]+/", "", url)
            if url.startswith(prefix + "Patches/") or "/Patches/" in url:
                patches[name.split("/")[-1]] = patches.get(name.split("/")[-1], 0) + size
            else:
                whole[name.lower()] = whole.get(name.lower(), 0) + size
    return whole, patches, sso

TIME = re.compile(r"(\d\d):(\d\d):(\d\d)\.(\d{3})")

def read_client_log(path):
    """(start seconds, bundle -> seconds when ready, bundle -> patch hash)"""
    start, ready = None, {}
    done = re.compile(r"(?:Finished: |Cache in streamingassets: )(\S+)")
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            t = TIME.search(line)
            if not t:
                continue
            secs = int(t.group(1)) * 3600 + int(t.group(2)) * 60 + int(t.group(3)) + int(t.group(4)) / 1000
            if start is None:
                start = secs
            m = done.search(line)
            if m:
                ready.setdefault(m.group(1).lower(), secs - start)
            if "game-started" in line and "game" not in ready:
                ready["(game started)"] = secs - start
    return start or 0, ready

def main():
    p = argparse.ArgumentParser()
    p.add_argument("--package", required=True, help="the package folder (manifest_in and the packed copies)")
    p.add_argument("--stored-before", help="the data folder's manifest_ before the run")
    p.add_argument("--listed", required=True, help="the full manifest of the version served")
    p.add_argument("--server-log", required=True)
    p.add_argument("--client-log", required=True)
    p.add_argument("--platform", default="android")
    a = p.parse_args()

    inpack = read_manifest(os.path.join(a.package, "manifest_in"))
    stored = read_manifest(a.stored_before)
    listed = read_manifest(a.listed)
    whole, patches, sso = read_server_log(a.server_log, a.platform)
    _, ready = read_client_log(a.client_log)

    rows, fetched = [], 0
    for bundle, new_hash in sorted(listed.items()):
        old = stored.get(bundle)
        patch_bytes = patches.get(old, 0) if old else 0
        if old == new_hash:
            how, size = "already stored", 0
        elif bundle in whole:
            how, size = "downloaded", whole[bundle]
        elif old and old in patches:
            how, size = "patched", patch_bytes
        elif inpack.get(bundle) == new_hash:
            how = "unpacked"
            size = os.path.getsize(os.path.join(a.package, bundle)) if os.path.exists(os.path.join(a.package, bundle)) else 0
        elif bundle in inpack and inpack[bundle] in patches:
            how, size = "unpacked and patched", patches[inpack[bundle]]
        else:
            how, size = "not fetched (optional or pending)", 0
        if how not in ("already stored", "not fetched (optional or pending)"):
            fetched += 1
        when = ready.get(bundle)
        rows.append((bundle, how, size, "" if when is None else "+%.2fs" % when))
    if "manifest2" in whole:
        rows.append(("manifest2", "downloaded", whole["manifest2"], "+%.2fs" % ready["manifest2"] if "manifest2" in ready else ""))
        fetched += 1
    width = max(len(r[0]) for r in rows) if rows else 8
    print("%-*s  %-34s %10s  %s" % (width, "bundle", "how", "bytes", "ready"))
    for bundle, how, size, when in rows:
        print("%-*s  %-34s %10d  %s" % (width, bundle, how, size, when))
    print("sign-on requests: %d; bundles fetched: %d" % (sso, fetched))

if __name__ == "__main__":
    main()
