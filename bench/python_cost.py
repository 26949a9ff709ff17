"""What compute_many costs per row from Python, on 10^5 rows of the first
worked example's answers varied by frequency: as a list of dicts of
numbers, a list of dicts of strings, and numpy columns.  The least of five
runs of each.  Its check on a known case: the numpy path's time per row is
set against the C library's own array call of the same rows, which it
must not beat.
Run as: VHFRANGE_LIBRARY=build/bench/library/libvhfrange.so.1 PYTHONPATH=python \\
        taskset -c 1 /usr/bin/python3 bench/python_cost.py [ROWS]"""
import ctypes
import sys
import time

import vhfrange
from vhfrange import _native

rows = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
example = dict(antennas="both-higher", higher_ft=100, lower_ft=50, power_w=100, tx_gain_dbi=6,
               tx_line_loss_db=2, tx_extra_loss_db=1, rx_gain_dbi=6, rx_line_loss_db=2,
               rx_extra_loss_db=1, required_uv=0.5)
frequencies = [30 + (i % 970) for i in range(rows)]
numbers = [dict(example, frequency_mhz=f) for f in frequencies]
texts = [{k: (v if k == "antennas" else str(v)) for k, v in row.items()} for row in numbers]


def best(run, times=5):
    least = None
    for _ in range(times):
        start = time.perf_counter()
        out = run()
        spent = time.perf_counter() - start
        least = spent if least is None else min(least, spent)
    return least / rows, out


def show(what, per_row):
    print("%-40s %8.2f us a row" % (what, per_row * 1e6))


per_row, out = best(lambda: vhfrange.compute_many(numbers))
assert all(r.ok for r in out)
show("compute_many, list of dicts of numbers", per_row)
per_row, out = best(lambda: vhfrange.compute_many(texts))
assert all(r.ok for r in out)
show("compute_many, list of dicts of strings", per_row)
try:
    import numpy
except ImportError:
    numpy = None
if numpy is not None:
    columns = {k: numpy.full(rows, v, dtype=float) for k, v in example.items() if k != "antennas"}
    columns["frequency_mhz"] = numpy.array(frequencies, dtype=float)
    columns["antennas"] = numpy.full(rows, "both-higher")
    per_row, out = best(lambda: vhfrange.compute_many(columns))
    assert (out["status"] == 0).all()
    show("compute_many, numpy columns", per_row)
    # The library's own array call on the same records, from ctypes.
    from vhfrange import _arrays
    answers = numpy.zeros(rows, dtype=_arrays._ANSWERS_DTYPE)
    answers["size"] = answers.dtype.itemsize
    answers["antennas"] = 1
    for k, name in enumerate(_native.ANSWERS):
        answers["value"][:, k] = columns[name]
    results = numpy.zeros(rows, dtype=_arrays._RESULT_DTYPE)
    results["size"] = results.dtype.itemsize
    c_per_row, _ = best(lambda: _native.lib.vhf_compute_values_array(answers.ctypes.data, results.ctypes.data,
                                                                     ctypes.c_size_t(rows)))
    show("vhf_compute_values_array alone", c_per_row)
    if per_row < c_per_row:
        print("the numpy path beats the call it makes: the timing is wrong")
        sys.exit(1)
else:
    print("numpy is not installed: its path not timed")
