#!/usr/bin/env python3
"""Downloads Piper voices from rhasspy/piper-voices as a user would, checks each file's MD5
against the catalogue and prints sizes and times.

    fetch_voices.py DEST NAME...
"""

import hashlib
import json
import os
import shutil
import sys
import time

from huggingface_hub import hf_hub_download

REPO = "rhasspy/piper-voices"


def md5_of(path):
    digest = hashlib.md5()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def fetch(name, dest):
    start = time.monotonic()
    cached = hf_hub_download(REPO, name)
    took = time.monotonic() - start
    out = os.path.join(dest, os.path.basename(name))
    shutil.copyfile(cached, out)
    return out, took


def main():
    dest, names = sys.argv[1], sys.argv[2:]
    os.makedirs(dest, exist_ok=True)
    catalogue_path, took = fetch("voices.json", dest)
    with open(catalogue_path, encoding="utf-8") as f:
        catalogue = json.load(f)
    print("voices.json: %d voices, %d bytes, %.2f s" % (len(catalogue),
          os.path.getsize(catalogue_path), took))
    bad = 0
    for name in names:
        entry = catalogue[name]
        print("%s: licence in catalogue entry keys %s" % (name, sorted(entry)))
        for path, info in entry["files"].items():
            if not path.endswith((".onnx", ".onnx.json")):
                continue
            local, took = fetch(path, dest)
            got = md5_of(local)
            ok = got == info["md5_digest"] and os.path.getsize(local) == info["size_bytes"]
            bad += not ok
            print("  %s: %d bytes, %.2f s, md5 %s %s" % (path, info["size_bytes"], took, got,
                                                      "matches" if ok else "MISMATCH"))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
