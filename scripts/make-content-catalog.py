#!/usr/bin/env python3
"""Writes content/catalog.json from content/manifest.json.

The manifest lists every asset without its size and hash:
  {"formatVersion": 1, "contentVersion": "1",
   "assets": [{"key": "...", "type": "...", "labels": ["..."], "file": "relative/path"}, ...]}
Templates ("type": "Prefab") have no file. The catalogue adds each file's size in bytes and its
SHA-256. With --check nothing is written: the exit status says whether catalog.json is current.
"""
import argparse
import hashlib
import json
import os
import sys
import tempfile


def fail(message):
    print(f"make-content-catalog: {message}", file=sys.stderr)
    sys.exit(2)


def safe_relative(path):
    if not path or path.startswith("/") or "\\" in path or ":" in path:
        return False
    if any(ord(c) < 0x20 or ord(c) == 0x7F for c in path):
        return False
    return all(part not in ("", ".", "..") for part in path.split("/"))


def build(root):
    with open(os.path.join(root, "manifest.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    real_root = os.path.realpath(root)
    seen = set()
    assets = []
    for item in manifest["assets"]:
        key, kind = item.get("key"), item.get("type")
        if not key or not kind:
            fail(f"an entry has no key or type: {item}")
        if key in seen:
            fail(f"the key {key} repeats")
        seen.add(key)
        entry = {"key": key, "type": kind, "labels": list(item.get("labels", []))}
        if kind == "Prefab":
            if "file" in item:
                fail(f"the template {key} has a file")
            assets.append(entry)
            continue
        file = item.get("file", "")
        if not safe_relative(file):
            fail(f"the file of {key} is not a plain relative path: {file!r}")
        path = os.path.join(root, file)
        if not os.path.realpath(path).startswith(real_root + os.sep):
            fail(f"the file of {key} lies outside the content folder")
        with open(path, "rb") as f:
            data = f.read()
        entry["file"] = file
        entry["size"] = len(data)
        entry["hash"] = hashlib.sha256(data).hexdigest()
        assets.append(entry)
    catalog = {
        "formatVersion": 1,
        "contentVersion": manifest.get("contentVersion", "1"),
        "assets": assets,
    }
    return json.dumps(catalog, indent=2) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", default=os.path.normpath(os.path.join(here, "..", "content")))
    parser.add_argument("--check", action="store_true", help="only compare with catalog.json")
    args = parser.parse_args()
    text = build(args.folder)
    target = os.path.join(args.folder, "catalog.json")
    if args.check:
        try:
            with open(target, encoding="utf-8") as f:
                current = f.read()
        except FileNotFoundError:
            current = None
        if current != text:
            print("make-content-catalog: catalog.json is out of date", file=sys.stderr)
            sys.exit(1)
        return
    fd, temporary = tempfile.mkstemp(dir=args.folder, prefix=".catalog-")
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write(text)
        f.flush()
        os.fsync(f.fileno())
    os.replace(temporary, target)
    print(f"make-content-catalog: wrote {target}")


if __name__ == "__main__":
    main()
