"""Runs Orca with its debug log written line by line to LOG, so that what
it speaks can be waited for as it happens (Orca's own --debug-file is
written in blocks of a few kilobytes).
Usage: run-orca.py LOG [ORCA-ARGUMENTS...]
"""
import runpy
import sys

from orca import debug

debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1, encoding="utf-8")
sys.argv = ["orca"] + sys.argv[2:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
