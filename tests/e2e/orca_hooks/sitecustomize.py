"""Python's start-up hook for the screen reader under test: its debug file, named by
PALVANE_LINE_BUFFERED, is opened line-buffered instead of in blocks, so that each step's speech
can be read as soon as the step is over."""
import builtins
import os

_open = builtins.open
_target = os.environ.get("PALVANE_LINE_BUFFERED")


def _open_line_buffered(file, mode="r", buffering=-1, *args, **kwargs):
    if _target and isinstance(file, str) and "w" in mode \
            and os.path.abspath(file) == _target:
        buffering = 1
    return _open(file, mode, buffering, *args, **kwargs)


builtins.open = _open_line_buffered
