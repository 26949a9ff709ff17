"""The range of a VHF terrestrial radio link at six reliability levels.

The calculation of `vhfrange --batch` as a call, through the C library
libvhfrange: the same answers give the same bits as a row of the batch.

    >>> import vhfrange
    >>> r = vhfrange.compute(frequency_mhz=150, antennas="both-higher",
    ...                      higher_ft=100, lower_ft=50, power_w=100,
    ...                      tx_gain_dbi=6, tx_line_loss_db=3, tx_extra_loss_db=0,
    ...                      rx_gain_dbi=6, rx_line_loss_db=3, rx_extra_loss_db=0,
    ...                      required_uv=0.5)
    >>> r.range_mi_50
    115.33000183105469

The keywords are the batch input's columns (higher_m and lower_m for heights
in metres).  A number is taken as the numeric entry takes it (the double,
exactly); a string as the batch reads a cell.  A fault, or an answer that is
not a number, is part of the result, never an exception: compute_many goes
on past it.  See docs/LIBRARY.md.
"""
import ctypes
import numbers

from . import _native
from ._native import ANSWERS, ANSWER_COUNT, LEVEL_COUNT, lib

__all__ = ["compute", "compute_many", "Result", "LEVELS", "library_version", "__version__"]
__version__ = "1.0.0"
library_version = _native.library_version

# The levels as the batch's result columns name them: range_mi_50 ... range_mi_99_9.
LEVELS = ("50", "75", "90", "95", "99", "99_9")
OK, FAULT, BAD_CELL, BAD_ARGUMENT, NO_MEMORY = range(5)

_CASES = {"both-higher": 1, "both-lower": 2, "mixed": 3}
_CASE_NAMES = (None, "both-higher", "both-lower", "mixed")
_LIMIT_NAMES = (None, "fourth-power", "free-space")
_METRES = {"higher_m": (1, _native.HIGHER_IN_METRES), "lower_m": (2, _native.LOWER_IN_METRES)}
_COLUMNS = {name: (k, 0) for k, name in enumerate(ANSWERS)}
_COLUMNS.update(_METRES)
_RANGE = tuple("range_mi_" + level for level in LEVELS)
_LIMIT = tuple("limit_" + level for level in LEVELS)
_LEVEL_LOSS = tuple("level_loss_db_" + level for level in LEVELS)


class Result:
    """One link's outcome, its fields named as the batch output's columns.

    A value the calculation did not reach is None.  `error` is the batch's
    text for the row (None when it computed); `status` is 0 (computed), 1
    (a fault: `fault` is its number, `fault_site` the place that found it)
    or 2 (an answer that is not a number, or no antenna case).
    """

    __slots__ = (("status", "fault", "fault_site", "antennas", "allowable_loss_db", "sigma_db")
                 + _RANGE + _LIMIT + _LEVEL_LOSS + ("levels_done", "error"))

    @property
    def ok(self):
        return self.status == OK

    def as_dict(self):
        return {name: getattr(self, name) for name in self.__slots__}

    def __repr__(self):
        shown = ", ".join("%s=%r" % item for item in self.as_dict().items() if item[1] is not None)
        return "Result(" + shown + ")"


def _from_record(out):
    r = Result()
    r.status = out.status
    r.fault = out.fault
    r.fault_site = out.fault_site
    r.antennas = _CASE_NAMES[out.antennas] if 0 <= out.antennas <= 3 else None
    known = out.known
    r.sigma_db = out.sigma_db if known & _native.KNOWN_SIGMA else None
    r.allowable_loss_db = out.allowable_loss_db if known & _native.KNOWN_ALLOWABLE_LOSS else None
    done = out.levels_done
    r.levels_done = done
    ranges, limits, losses = out.range_mi, out.limit, out.level_loss_db
    with_losses = known & _native.KNOWN_LEVEL_LOSSES
    for k in range(LEVEL_COUNT):
        reached = k < done
        setattr(r, _RANGE[k], ranges[k] if reached else None)
        setattr(r, _LIMIT[k], _LIMIT_NAMES[limits[k]] if reached else None)
        setattr(r, _LEVEL_LOSS[k], losses[k] if with_losses else None)
    r.error = out.message.decode("utf-8", "replace") if out.status != OK else None
    return r


def _refusal(status, error):
    """A result with nothing computed, for a row the library was not asked."""
    r = Result()
    for name in Result.__slots__:
        setattr(r, name, None)
    r.status, r.fault, r.fault_site, r.levels_done, r.error = status, 0, 0, 0, error
    return r


def _shown(cell):
    return '"' + (cell if len(cell) <= 40 else cell[:40] + "...") + '"'


class _Call:
    """The records of one call, kept for the rows of compute_many."""

    def __init__(self):
        self.text = _native.TextAnswers()
        self.values = (ctypes.c_double * ANSWER_COUNT)()
        self.out = _native.Result()
        self.out.size = ctypes.sizeof(_native.Result)
        self.text.size = ctypes.sizeof(_native.TextAnswers)
        self.text_ref = ctypes.byref(self.text)
        self.out_ref = ctypes.byref(self.out)

    def row(self, answers):
        values = self.values
        case = 0
        units = 0
        seen = 0
        # A missing answer is an empty cell, named in the error as the batch
        # names it.
        cells = [b""] * ANSWER_COUNT
        for name, value in answers.items():
            where = _COLUMNS.get(name)
            if where is None:
                if name != "antennas":
                    raise TypeError("vhfrange: no answer is named %r (the batch input's columns: %s)"
                                    % (name, ", ".join(list(_COLUMNS) + ["antennas"])))
                case = _case_of(value)
                if case < 0:
                    return _refusal(BAD_CELL, "not an antenna case in antennas: " + _shown(_text_of(value))
                                    + " (both-higher, both-lower or mixed)")
                continue
            k, unit = where
            if seen >> k & 1:
                raise TypeError("vhfrange: %s is given twice (in feet and in metres)" % ANSWERS[k])
            seen |= 1 << k
            units |= unit
            kind = type(value)
            if kind is float or kind is int:
                values[k] = value
                cells[k] = None
            elif kind is str:
                cells[k] = value.encode("utf-8")
            elif kind is bytes:
                cells[k] = value
            elif value is None:
                pass
            elif isinstance(value, numbers.Real) and not isinstance(value, bool):
                values[k] = float(value)
                cells[k] = None
            elif isinstance(value, (str, bytes)):
                cells[k] = value.encode("utf-8") if isinstance(value, str) else bytes(value)
            else:
                raise TypeError("vhfrange: %s must be a number or a string, not %s"
                                % (name, type(value).__name__))
        text = self.text
        text.antennas = case
        text.units = units
        text.cell[:] = cells
        lib.vhf_compute_mixed(self.text_ref, values, self.out_ref)
        return _from_record(self.out)


def _text_of(value):
    return value.decode("latin-1") if isinstance(value, bytes) else str(value)


def _case_of(value):
    """The antenna case of an antennas value: 0 (from the heights) for none or
    an empty cell, -1 for one that names no case."""
    if value is None:
        return 0
    name = _text_of(value).strip(" \t\n")
    return _CASES.get(name, -1) if name else 0


def compute(**answers):
    """One link: the answers by the batch columns' names; returns a Result."""
    return _Call().row(answers)


def compute_many(rows):
    """Many links, each as compute takes it; a row's fault stays in its result.

    rows: a list (or any iterable) of dicts, giving a list of Result; or,
    with numpy, a mapping of column names to arrays or a structured array,
    giving a dict of arrays named as the batch output's columns (ranges and
    losses as float32, NaN where not reached).
    """
    if _native.numpy_rows(rows):
        from . import _arrays
        return _arrays.compute_arrays(rows)
    if hasattr(rows, "keys"):
        raise TypeError("vhfrange: columns of arrays need numpy; without it, give a list of dicts")
    call = _Call()
    return [call.row(row) for row in rows]
