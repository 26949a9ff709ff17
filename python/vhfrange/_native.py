"""The C interface of libvhfrange as ctypes records, and the library itself.

The records mirror vhfrange.h field for field; the library checks each
record's size, so a mismatch here is an error status, never a wrong read.
"""
import ctypes
import ctypes.util
import os

ANSWER_COUNT = 11
LEVEL_COUNT = 6

# In the order of enum vhf_answer: the batch input's column names.
ANSWERS = (
    "frequency_mhz", "higher_ft", "lower_ft", "power_w", "tx_gain_dbi", "tx_line_loss_db",
    "tx_extra_loss_db", "rx_gain_dbi", "rx_line_loss_db", "rx_extra_loss_db", "required_uv",
)
HIGHER_IN_METRES = 1
LOWER_IN_METRES = 2

OK, FAULT, BAD_CELL, BAD_ARGUMENT, NO_MEMORY = range(5)
KNOWN_SIGMA, KNOWN_ALLOWABLE_LOSS, KNOWN_LEVEL_LOSSES = 1, 2, 4


class TextAnswers(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_uint32),
        ("antennas", ctypes.c_int32),
        ("units", ctypes.c_uint32),
        ("reserved0", ctypes.c_uint32),
        ("cell", ctypes.c_char_p * ANSWER_COUNT),
        ("reserved", ctypes.c_void_p * 4),
    ]


class Answers(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_uint32),
        ("antennas", ctypes.c_int32),
        ("units", ctypes.c_uint32),
        ("reserved0", ctypes.c_uint32),
        ("value", ctypes.c_double * ANSWER_COUNT),
        ("reserved", ctypes.c_double * 4),
    ]


class Result(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_uint32),
        ("status", ctypes.c_int32),
        ("fault", ctypes.c_int32),
        ("fault_site", ctypes.c_int32),
        ("antennas", ctypes.c_int32),
        ("levels_done", ctypes.c_int32),
        ("known", ctypes.c_uint32),
        ("bad_cells", ctypes.c_uint32),
        ("sigma_db", ctypes.c_float),
        ("allowable_loss_db", ctypes.c_float),
        ("range_mi", ctypes.c_float * LEVEL_COUNT),
        ("level_loss_db", ctypes.c_float * LEVEL_COUNT),
        ("limit", ctypes.c_int32 * LEVEL_COUNT),
        ("message", ctypes.c_char * 240),
        ("reserved", ctypes.c_uint32 * 16),
    ]


def _load():
    # The build tree's library for tests and development; otherwise the one
    # the package libvhfrange1 installed, found as any program finds it.
    path = os.environ.get("VHFRANGE_LIBRARY") or "libvhfrange.so.1"
    try:
        lib = ctypes.CDLL(path)
    except OSError as e:
        found = ctypes.util.find_library("vhfrange")
        if found is None:
            raise ImportError(
                "vhfrange needs libvhfrange.so.1 (the package libvhfrange1), "
                "or VHFRANGE_LIBRARY naming it: " + str(e)) from e
        lib = ctypes.CDLL(found)
    lib.vhf_version.restype = ctypes.c_char_p
    lib.vhf_version.argtypes = []
    lib.vhf_compute.restype = ctypes.c_int
    lib.vhf_compute.argtypes = [ctypes.POINTER(TextAnswers), ctypes.POINTER(Result)]
    lib.vhf_compute_values.restype = ctypes.c_int
    lib.vhf_compute_values.argtypes = [ctypes.POINTER(Answers), ctypes.POINTER(Result)]
    lib.vhf_compute_values_array.restype = ctypes.c_int
    lib.vhf_compute_values_array.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t]
    lib.vhf_read_cell.restype = ctypes.c_int
    lib.vhf_read_cell.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_double), ctypes.c_char_p,
                                  ctypes.c_size_t]
    version = lib.vhf_version().decode()
    if version.split(".")[0] != "1":
        raise ImportError("vhfrange needs libvhfrange 1.x, not " + version)
    return lib, version


lib, library_version = _load()
lib.vhf_compute_mixed.restype = ctypes.c_int
lib.vhf_compute_mixed.argtypes = [ctypes.POINTER(TextAnswers), ctypes.POINTER(ctypes.c_double),
                                  ctypes.POINTER(Result)]


def numpy_rows(rows):
    """Whether rows are arrays for the numpy path: a structured array, or a
    mapping of column names to arrays.  Without numpy nothing is."""
    try:
        import numpy
    except ImportError:
        return False
    if isinstance(rows, numpy.ndarray):
        return rows.dtype.names is not None
    if hasattr(rows, "keys") and hasattr(rows, "__getitem__"):
        return True
    return False
