#!/usr/bin/env python3
"""Copies text files into a folder with Windows line ends (CR LF), for Notepad:
crlf.py [--bom] FOLDER FILE...  With --bom each copy starts with the UTF-8 byte-order mark, by which
every Notepad, the old ones too, reads the file as UTF-8 and shows its accented letters."""
import os
import sys

args = sys.argv[1:]
bom = args[0] == "--bom"
if bom:
    args = args[1:]
folder = args[0]
for name in args[1:]:
    with open(name, "rb") as f:
        text = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    if bom and not text.startswith(b"\xef\xbb\xbf"):
        text = b"\xef\xbb\xbf" + text
    with open(os.path.join(folder, os.path.basename(name)), "wb") as f:
        f.write(text)
