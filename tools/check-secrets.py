#!/usr/bin/env python3
"""No key of a running qv-server lives in the repository or the build.

  check-secrets.py SOURCE_DIR QV_SERVER [BINARY...]

1. The settings file holds none of the server's keys (they are the installation's).
2. No file of the repository and no binary given holds a key an earlier installation used
   (known here only by the SHA-256 of its text, so this file does not carry them either).
3. qv-server without --test-edition refuses to start without its installation's keys, and
   with the source tree's test RSA key under another name; with it, it makes a key file only
   its user can read, and none of those keys is in a binary.
"""
import hashlib
import json
import os
import re
import stat
import subprocess
import sys
import tempfile
import time

RETIRED = {
    "adb02a4bcd359ec505d159af8eea22cc82d161fcc79204e008d233e1a7040fe7",  # seal key
    "420aa598614787a6dfca0c2deb2c2086c8a2f9697aea3cd90e1457a297f2ed84",  # face verdict key
}
HEX_RUN = re.compile(rb"[0-9a-fA-F]{32,128}")

failures = []


def fail(message):
    failures.append(message)
    print("check-secrets: " + message)


def hex_runs(data):
    for match in HEX_RUN.finditer(data):
        yield match.group(0)


def scan(path, data, extra=()):
    for run in hex_runs(data):
        # A key's text may sit inside a longer run of hex digits.
        for size in (48, 64):
            for start in range(0, len(run) - size + 1):
                piece = run[start:start + size].lower()
                if hashlib.sha256(piece).hexdigest() in RETIRED:
                    fail(f"{path} holds a retired key")
                    return
    for secret in extra:
        if secret in data:
            fail(f"{path} holds this installation's key")
            return


def repository_files(source):
    try:
        listed = subprocess.run(["git", "-C", source, "ls-files", "-z"], capture_output=True,
                                check=True).stdout.split(b"\0")
        return [os.path.join(source, name.decode()) for name in listed if name]
    except (OSError, subprocess.CalledProcessError):
        found = []
        for root, dirs, files in os.walk(source):
            dirs[:] = [d for d in dirs if d not in (".git", "build")]
            found += [os.path.join(root, f) for f in files]
        return found


def start(server, args, env):
    process = subprocess.Popen([server] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=env)
    line = process.stdout.readline().decode()
    if line.startswith("listening on "):
        process.terminate()
    out, err = process.communicate(timeout=60)
    return line, err.decode(), process.returncode


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    source, server, binaries = sys.argv[1], sys.argv[2], sys.argv[3:]

    with open(os.path.join(source, "config", "settings.json"), encoding="utf-8") as f:
        settings = json.load(f)
    for member in ("server", "faceVendor"):
        if member in settings:
            fail(f"config/settings.json has a '{member}' member: server keys are the installation's")

    for path in repository_files(source):
        if os.path.isfile(path) and not os.path.islink(path):
            with open(path, "rb") as f:
                scan(os.path.relpath(path, source), f.read())

    for binary in [server] + binaries:
        with open(binary, "rb") as f:
            scan(os.path.basename(binary), f.read())

    with tempfile.TemporaryDirectory() as work:
        env = {k: v for k, v in os.environ.items() if not k.startswith("QV_")}
        env["HOME"] = work
        env.pop("XDG_CONFIG_HOME", None)
        state = os.path.join(work, "state")
        line, err, code = start(server, ["--port", "0", "--state", state,
                                         "--private-key", os.path.join(source, "server", "keys",
                                                                       "private_key.pem")], env)
        if line.startswith("listening on ") or code == 0:
            fail("a release qv-server started without its installation's keys")
        elif "keys" not in err:
            fail("a release qv-server without keys did not say why: " + err.strip())

        # With whole keys, the source tree's test RSA key is still refused, whatever its name.
        copied = os.path.join(work, "installation.pem")
        with open(os.path.join(source, "server", "keys", "private_key.pem"), "rb") as f:
            test_key = f.read()
        with open(copied, "wb") as f:
            f.write(test_key)
        keyed = dict(env, QV_SERVER_SEAL_KEY=os.urandom(32).hex(),
                     QV_SERVER_LOOKUP_KEY=os.urandom(32).hex(),
                     QV_FACE_VERDICT_KEY=os.urandom(32).hex())
        line, err, code = start(server, ["--port", "0", "--state", state, "--private-key", copied],
                                keyed)
        if line.startswith("listening on ") or code == 0:
            fail("a release qv-server started with the source tree's test RSA key")
        elif "test key" not in err:
            fail("a release qv-server refusing the test RSA key did not say why: " + err.strip())

        keys = os.path.join(work, "keys.json")
        line, err, code = start(server, ["--port", "0", "--state", state, "--test-edition",
                                         "--keys", keys], env)
        if not line.startswith("listening on "):
            fail("a test edition did not start: " + err.strip())
        elif not os.path.exists(keys):
            fail("a test edition made no key file")
        else:
            mode = stat.S_IMODE(os.stat(keys).st_mode)
            if mode & 0o077:
                fail(f"the key file is readable by others (mode {mode:o})")
            with open(keys, encoding="utf-8") as f:
                made = json.load(f)
            secrets = [made[m].encode() for m in ("sealKey", "lookupKey", "faceVerdictKey")]
            if len(set(secrets)) != 3:
                fail("the key file's keys are not three apart")
            for binary in [server] + binaries:
                with open(binary, "rb") as f:
                    data = f.read()
                if any(secret in data for secret in secrets):
                    fail(f"{os.path.basename(binary)} holds this installation's key")
            for name in os.listdir(state):
                path = os.path.join(state, name)
                if os.path.isfile(path):
                    with open(path, "rb") as f:
                        scan("the state folder's " + name, f.read(), secrets)

    if failures:
        return 1
    print("check-secrets: no server key in the repository, the build or the state folder")
    return 0


if __name__ == "__main__":
    sys.exit(main())
