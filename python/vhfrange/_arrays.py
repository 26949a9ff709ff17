"""compute_many over numpy arrays: one call of the library for the numeric
rows, the records laid out by numpy as the C interface lays them out."""
import ctypes

import numpy

from . import _native
from ._native import ANSWERS, ANSWER_COUNT, LEVEL_COUNT, lib

_ANSWERS_DTYPE = numpy.dtype(_native.Answers)

def _result_dtype():
    # numpy's view of the record, with the message as one byte string.
    fields = numpy.dtype(_native.Result).fields
    names = sorted(fields, key=lambda name: fields[name][1])
    formats = ["S%d" % fields[n][0].itemsize if n == "message" else fields[n][0] for n in names]
    return numpy.dtype({"names": names, "formats": formats, "offsets": [fields[n][1] for n in names],
                        "itemsize": ctypes.sizeof(_native.Result)})


_RESULT_DTYPE = _result_dtype()
assert _ANSWERS_DTYPE.itemsize == ctypes.sizeof(_native.Answers)
assert _RESULT_DTYPE.itemsize == ctypes.sizeof(_native.Result)

_CASES = {"both-higher": 1, "both-lower": 2, "mixed": 3, "": 0}
_CASE_NAMES = numpy.array(["", "both-higher", "both-lower", "mixed"])
_LIMIT_NAMES = numpy.array(["", "fourth-power", "free-space"])
_LEVELS = ("50", "75", "90", "95", "99", "99_9")


def _columns(rows):
    if isinstance(rows, numpy.ndarray):
        return {name: rows[name] for name in rows.dtype.names}
    return {name: numpy.asarray(rows[name]) for name in rows.keys()}


def _is_numeric(column):
    return column.dtype.kind in "biuf"


def compute_arrays(rows):
    from . import compute_many as _compute_many_lists

    columns = _columns(rows)
    lengths = {len(c) for c in columns.values()}
    if len(lengths) > 1:
        raise ValueError("vhfrange: the columns have different lengths: %s" % sorted(lengths))
    n = lengths.pop() if lengths else 0
    answer_columns = [name for name in columns if name != "antennas"]
    numeric = all(_is_numeric(columns[name]) for name in answer_columns)
    known = set(ANSWERS) | {"higher_m", "lower_m", "antennas"}
    for name in columns:
        if name not in known:
            raise TypeError("vhfrange: no answer is named %r" % name)
    present = {_native_index(name) for name in answer_columns}
    if not numeric or len(present) != ANSWER_COUNT or len(answer_columns) != ANSWER_COUNT:
        # Text cells, or answers missing: row by row, as a list of dicts.
        rows_as_dicts = [{name: _item(columns[name][i]) for name in columns} for i in range(n)]
        return _results_from_list(_compute_many_lists(rows_as_dicts), n)

    answers = numpy.zeros(n, dtype=_ANSWERS_DTYPE)
    answers["size"] = _ANSWERS_DTYPE.itemsize
    units = 0
    for name in answer_columns:
        k = _native_index(name)
        answers["value"][:, k] = columns[name]
        if name == "higher_m":
            units |= _native.HIGHER_IN_METRES
        elif name == "lower_m":
            units |= _native.LOWER_IN_METRES
    answers["units"] = units
    bad_case = numpy.zeros(n, dtype=bool)
    if "antennas" in columns:
        cases = columns["antennas"]
        if _is_numeric(cases):
            codes = cases.astype(numpy.int64)
        else:
            codes = numpy.array([_CASES.get(_case_text(c), -1) for c in cases], dtype=numpy.int64)
        bad_case = (codes < 0) | (codes > 3)
        answers["antennas"] = numpy.where(bad_case, 0, codes)
    results = numpy.zeros(n, dtype=_RESULT_DTYPE)
    results["size"] = _RESULT_DTYPE.itemsize
    if n:
        lib.vhf_compute_values_array(answers.ctypes.data, results.ctypes.data, n)
    out = _unpack(results)
    if bad_case.any():
        cases = columns["antennas"]
        for i in numpy.flatnonzero(bad_case):
            _refuse_row(out, i, "not an antenna case in antennas: \"%s\" (both-higher, both-lower or mixed)"
                        % _case_text(cases[i]))
    return out


def _native_index(name):
    if name == "higher_m":
        return 1
    if name == "lower_m":
        return 2
    return ANSWERS.index(name)


def _case_text(c):
    if isinstance(c, bytes):
        c = c.decode("latin-1")
    return str(c).strip(" \t\n")


def _item(value):
    return value.item() if isinstance(value, numpy.generic) else value


def _unpack(results):
    known = results["known"]
    done = results["levels_done"]
    out = {
        "status": results["status"].copy(),
        "fault": results["fault"].copy(),
        "fault_site": results["fault_site"].copy(),
        "antennas": _CASE_NAMES[numpy.clip(results["antennas"], 0, 3)],
        "allowable_loss_db": numpy.where(known & _native.KNOWN_ALLOWABLE_LOSS, results["allowable_loss_db"],
                                         numpy.float32("nan")).astype(numpy.float32),
        "sigma_db": numpy.where(known & _native.KNOWN_SIGMA, results["sigma_db"],
                                numpy.float32("nan")).astype(numpy.float32),
        "levels_done": done.copy(),
    }
    for k, level in enumerate(_LEVELS):
        out["range_mi_" + level] = results["range_mi"][:, k].copy()
        out["limit_" + level] = _LIMIT_NAMES[numpy.where(k < done, results["limit"][:, k], 0)]
        out["level_loss_db_" + level] = results["level_loss_db"][:, k].copy()
    error = numpy.full(len(results), None, dtype=object)
    for i in numpy.flatnonzero(results["status"] != 0):
        error[i] = results["message"][i].decode("utf-8", "replace")
    out["error"] = error
    return out


def _refuse_row(out, i, message):
    out["status"][i] = 2
    out["fault"][i] = 0
    out["fault_site"][i] = 0
    out["levels_done"][i] = 0
    out["antennas"][i] = ""
    for name in ["allowable_loss_db", "sigma_db"] + ["%s_%s" % (p, l) for p in ("range_mi", "level_loss_db")
                                                   for l in _LEVELS]:
        out[name][i] = numpy.nan
    for level in _LEVELS:
        out["limit_" + level][i] = ""
    out["error"][i] = message


def _results_from_list(results, n):
    nan = numpy.float32("nan")

    def floats(name):
        return numpy.array([nan if getattr(r, name) is None else getattr(r, name) for r in results],
                           dtype=numpy.float32)

    out = {
        "status": numpy.array([r.status for r in results], dtype=numpy.int32),
        "fault": numpy.array([r.fault for r in results], dtype=numpy.int32),
        "fault_site": numpy.array([r.fault_site for r in results], dtype=numpy.int32),
        "antennas": numpy.array([r.antennas or "" for r in results], dtype=_CASE_NAMES.dtype),
        "allowable_loss_db": floats("allowable_loss_db"),
        "sigma_db": floats("sigma_db"),
        "levels_done": numpy.array([r.levels_done for r in results], dtype=numpy.int32),
    }
    for level in _LEVELS:
        out["range_mi_" + level] = floats("range_mi_" + level)
        out["limit_" + level] = numpy.array([getattr(r, "limit_" + level) or "" for r in results],
                                            dtype=_LIMIT_NAMES.dtype)
        out["level_loss_db_" + level] = floats("level_loss_db_" + level)
    out["error"] = numpy.array([r.error for r in results] if n else [], dtype=object)
    return out
