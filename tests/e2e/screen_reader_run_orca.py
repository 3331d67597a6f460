"""Starts the installed Orca screen reader for one test, as /usr/bin/orca does, with two
differences: its debug file is opened line-buffered (Orca's own opens it in blocks, so a step's
speech would show only later), and it neither looks for nor ends other Orca processes of the
user (its --replace kills every process named orca, a parallel test's too; without it, it
refuses to start beside one). This process keeps the interpreter's name, so no other Orca's
clean-up ends it either.

Usage: screen_reader_run_orca.py DEBUG_FILE PREFERENCES_FOLDER
"""
import sys

from orca import debug

debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1)

from orca import orca  # noqa: E402

manager = orca.getSettingsManager()
manager.activate(sys.argv[2], {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
