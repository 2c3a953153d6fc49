#!/usr/bin/env python3
"""Copies text files into a folder with Windows line ends (CR LF), for Notepad: crlf.py FOLDER FILE..."""
import os
import sys

folder = sys.argv[1]
for name in sys.argv[2:]:
    with open(name, "rb") as f:
        text = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    with open(os.path.join(folder, os.path.basename(name)), "wb") as f:
        f.write(text)
