"""Stands in for the desktop's default browser (and mail and phone handlers) in the test home.

Usage: recorder.py RECORD_FILE [ARGUMENT...]

Appends one JSON line per launch to RECORD_FILE: the arguments it was started with, exactly as
it got them. Installed through a .desktop file whose Exec line ends in %u.
"""

import json
import os
import sys


def main():
    record_file = sys.argv[1]
    line = json.dumps({"args": sys.argv[2:], "pid": os.getpid()}) + "\n"
    # One write on a file opened for appending, so that launches close together do not mix.
    fd = os.open(record_file, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
    try:
        os.write(fd, line.encode("utf-8"))
    finally:
        os.close(fd)


if __name__ == "__main__":
    main()
