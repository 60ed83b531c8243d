#!/usr/bin/env python3
"""Fetches one file of a Hugging Face repository for Parlance.

    parlance_hub_fetch.py REPO PATH_IN_REPO DEST [SIZE]

The file is streamed into DEST through huggingface_hub's own HTTP session, so the HF_* and
HF_HUB_* settings of the environment (endpoint, timeouts, proxy, certificates) apply. A DEST
left by a cut-off run is resumed from its end; one that already has SIZE bytes is only
hashed. Lines on standard output:

    size BYTES       the file's whole size, once known
    got BYTES        bytes in DEST so far, after each block
    md5 HEX          the whole file's MD5, at the end
    error KIND TEXT  why it failed (KIND: network, missing, disk, other); the exit status is 3
"""

import errno
import hashlib
import os
import sys

BLOCK = 8 * 1024


def say(*words):
    sys.stdout.write(" ".join(str(w) for w in words) + "\n")
    sys.stdout.flush()


def fail(kind, text):
    say("error", kind, " ".join(str(text).split()))
    return 3


def md5_of(path):
    digest = hashlib.md5()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest


def fetch(repo, path, dest, size=None):
    if size is not None and os.path.exists(dest) and os.path.getsize(dest) == size:
        say("size", size)
        say("got", size)
        say("md5", md5_of(dest).hexdigest())
        return 0
    from huggingface_hub import constants, hf_hub_url
    from huggingface_hub.utils import build_hf_headers, get_session

    url = hf_hub_url(repo, path)
    digest = hashlib.md5()
    have = os.path.getsize(dest) if os.path.exists(dest) else 0
    headers = build_hf_headers()
    if have:
        headers["Range"] = "bytes=%d-" % have
    timeout = constants.HF_HUB_DOWNLOAD_TIMEOUT
    with get_session().stream("GET", url, headers=headers, follow_redirects=True,
                              timeout=timeout) as reply:
        if reply.status_code == 416 and have:
            # Nothing past the end: the file may be whole already, or it changed; start over.
            os.remove(dest)
            return fetch(repo, path, dest)
        if reply.status_code == 404:
            return fail("missing", "%s is not in %s" % (path, repo))
        if reply.status_code >= 400:
            return fail("network", "the hub answered %d for %s" % (reply.status_code, path))
        resumed = reply.status_code == 206
        if resumed:
            total = int(reply.headers.get("content-range", "/0").rsplit("/", 1)[1] or 0)
            digest = md5_of(dest)
        else:
            have = 0
            total = int(reply.headers.get("content-length") or 0)
        if total:
            say("size", total)
        with open(dest, "ab" if resumed else "wb") as out:
            for block in reply.iter_bytes(BLOCK):
                out.write(block)
                digest.update(block)
                have += len(block)
                say("got", have)
            out.flush()
            os.fsync(out.fileno())
    say("md5", digest.hexdigest())
    return 0


def main():
    if len(sys.argv) not in (4, 5):
        return fail("other", "usage: parlance_hub_fetch.py REPO PATH_IN_REPO DEST [SIZE]")
    repo, path, dest = sys.argv[1:4]
    size = int(sys.argv[4]) if len(sys.argv) == 5 else None
    try:
        return fetch(repo, path, dest, size)
    except OSError as e:
        if e.errno in (errno.ENOSPC, errno.EDQUOT):
            return fail("disk", e.strerror or e)
        if e.errno is not None:
            return fail("other", "%s: %s" % (dest, e.strerror or e))
        return fail("network", e)
    except ImportError as e:
        return fail("other", "huggingface_hub cannot be loaded: %s" % e)
    except Exception as e:  # the HTTP library's errors: connection, timeout, protocol
        name = type(e).__name__
        return fail("network", "%s: %s" % (name, e) if str(e) else name)


if __name__ == "__main__":
    sys.exit(main())
