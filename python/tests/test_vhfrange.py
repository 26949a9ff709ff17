"""The Python module against the program's --batch on the same seeded rows,
every field bit for bit (the batch's shortest texts read back with the C
library's strtof), and the module's own promises.

VHF_PROGRAM names the program, VHF_BATCH_LINKS the tool that writes the
seeded rows, VHFRANGE_LIBRARY the library of the build tree."""
import csv
import ctypes
import io
import math
import os
import re
import struct
import subprocess
import sys
import unittest

import vhfrange

try:
    import numpy
except ImportError:
    numpy = None

SEED = 20261226
ROWS = 10000
LEVELS = vhfrange.LEVELS

_libc = ctypes.CDLL(None)
_libc.strtof.restype = ctypes.c_float
_libc.strtof.argtypes = [ctypes.c_char_p, ctypes.c_void_p]


def float_bits(value):
    return struct.unpack("<I", struct.pack("<f", value))[0]


def strtof_bits(text):
    return float_bits(_libc.strtof(text.encode(), None))


def run(*argv, stdin=None, statuses=(0,)):
    done = subprocess.run(argv, input=stdin, stdout=subprocess.PIPE)
    if done.returncode not in statuses:
        raise AssertionError("%s: status %d" % (" ".join(argv), done.returncode))
    return done.stdout


def table(data):
    """A CSV as a list of dicts, every byte kept (latin-1)."""
    return list(csv.DictReader(io.StringIO(data.decode("latin-1"), newline="")))


def seeded(binary):
    links = run(os.environ["VHF_BATCH_LINKS"], *(["--binary"] if binary else []), str(SEED), str(ROWS))
    # Status 1: some rows did not compute.
    batch = run(os.environ["VHF_PROGRAM"], "--batch", stdin=links, statuses=(0, 1))
    return table(links), table(batch)


FAULT = re.compile(r"\((\d+)\) at (\d+)")


class BatchBits:
    """Checks one result (a Result, or row i of the arrays) against a batch row."""

    def check(self, test, got, row, where):
        error = row["error"]
        value = got("error")
        if error == "":
            test.assertEqual(got("status"), 0, where)
            test.assertIn(value, (None, ""), where)
        else:
            fault = FAULT.search(error)
            if fault and got("status") == 1:
                test.assertEqual((got("fault"), got("fault_site")), (int(fault[1]), int(fault[2])), where)
            else:
                test.assertEqual(got("status"), 2, where + ": " + error)
            # The library's record holds the first 239 bytes of the text.
            test.assertEqual(value, error[:239], where)
        test.assertEqual(got("antennas") or "", row["antennas"] if got("status") != 2 else "", where)
        for name in ["allowable_loss_db", "sigma_db"] + ["range_mi_" + level for level in LEVELS]:
            text, value = row[name], got(name)
            if text == "":
                test.assertTrue(value is None or math.isnan(value), where + " " + name)
            else:
                test.assertEqual(float_bits(value), strtof_bits(text), "%s %s = %s, got %r" % (where, name, text, value))
        for level in LEVELS:
            test.assertEqual(got("limit_" + level) or "", row["limit_" + level], where)


def answers_of(link, numeric):
    answers = {}
    for name, cell in link.items():
        if name == "_index":
            continue
        if name == "antennas":
            answers[name] = cell
        else:
            answers[name] = float(cell) if numeric else cell.encode("latin-1")
    return answers


class AgainstBatch(unittest.TestCase, BatchBits):
    @classmethod
    def setUpClass(cls):
        cls.text_links, cls.text_batch = seeded(binary=False)
        cls.binary_links, cls.binary_batch = seeded(binary=True)

    def check_list(self, links, batch, numeric):
        self.assertEqual(len(batch), ROWS)
        results = vhfrange.compute_many(answers_of(link, numeric) for link in links)
        self.assertEqual(len(results), ROWS)
        statuses = set()
        for i, (r, row) in enumerate(zip(results, batch)):
            statuses.add(r.status)
            self.check(self, lambda name: getattr(r, name), row, "row %d" % i)
        return statuses

    def test_text_entry_gives_the_batch_bits(self):
        statuses = self.check_list(self.text_links, self.text_batch, numeric=False)
        self.assertEqual(statuses, {0, 1, 2}, "the rows hold computed, faulted and bad rows")

    def test_numeric_entry_on_binary_fractions_gives_the_batch_bits(self):
        statuses = self.check_list(self.binary_links, self.binary_batch, numeric=True)
        self.assertEqual(statuses, {0, 1})

    def check_arrays(self, columns, batch):
        out = vhfrange.compute_many(columns)
        self.assertEqual(out["range_mi_50"].dtype, numpy.float32)
        for i, row in enumerate(batch):
            def got(name, i=i):
                value = out[name][i]
                return value.item() if isinstance(value, numpy.generic) else value
            self.check(self, got, row, "row %d" % i)

    @unittest.skipIf(numpy is None, "numpy is not installed")
    def test_numeric_arrays_on_binary_fractions_give_the_batch_bits(self):
        names = [name for name in self.binary_links[0] if name not in ("_index", "antennas")]
        columns = {name: numpy.array([float(link[name]) for link in self.binary_links]) for name in names}
        columns["antennas"] = numpy.array([link["antennas"] for link in self.binary_links])
        self.check_arrays(columns, self.binary_batch)

    @unittest.skipIf(numpy is None, "numpy is not installed")
    def test_text_arrays_give_the_batch_bits(self):
        rows = 2000
        names = [name for name in self.text_links[0] if name != "_index"]
        columns = {name: numpy.array([link[name].encode("latin-1") for link in self.text_links[:rows]])
                   for name in names}
        self.check_arrays(columns, self.text_batch[:rows])


EXAMPLE = dict(frequency_mhz=150, antennas="both-higher", higher_ft=100, lower_ft=50, power_w=100,
               tx_gain_dbi=6, tx_line_loss_db=3, tx_extra_loss_db=0, rx_gain_dbi=6,
               rx_line_loss_db=3, rx_extra_loss_db=0, required_uv=0.5)


class Promises(unittest.TestCase):
    def test_text_and_numbers_name_the_same_link(self):
        as_numbers = vhfrange.compute(**EXAMPLE)
        as_text = vhfrange.compute(**{k: str(v) for k, v in EXAMPLE.items()})
        mixed = vhfrange.compute(**dict(EXAMPLE, power_w="100", required_uv=".5"))
        self.assertTrue(as_numbers.ok)
        self.assertEqual(as_numbers.as_dict(), as_text.as_dict())
        self.assertEqual(as_numbers.as_dict(), mixed.as_dict())
        # The worked example's 99.9 % range, 25.11 miles.
        self.assertEqual(float_bits(as_numbers.range_mi_99_9), strtof_bits("25.11"))

    def test_a_fault_keeps_what_was_reached(self):
        r = vhfrange.compute(**dict(EXAMPLE, tx_gain_dbi=3000))
        self.assertEqual((r.status, r.fault, r.fault_site), (1, 6, 404))
        self.assertIsNotNone(r.sigma_db)
        self.assertIsNotNone(r.allowable_loss_db)
        self.assertIsNone(r.range_mi_50)
        self.assertTrue(r.error.startswith("overflow (6) at 404"))

    def test_bad_answers_are_results_and_bad_calls_raise(self):
        r = vhfrange.compute(**dict(EXAMPLE, power_w="100 W", required_uv=None))
        self.assertEqual(r.status, 2)
        self.assertEqual(r.error, 'not a number in power_w: "100 W"; no number in required_uv: the cell is empty')
        missing = dict(EXAMPLE)
        del missing["lower_ft"]
        self.assertEqual(vhfrange.compute(**missing).error, "no number in lower_ft: the cell is empty")
        self.assertEqual(vhfrange.compute(**dict(EXAMPLE, antennas="up")).error,
                         'not an antenna case in antennas: "up" (both-higher, both-lower or mixed)')
        metres = dict(EXAMPLE, higher_m=30.48)
        del metres["higher_ft"]
        self.assertEqual(vhfrange.compute(**metres).as_dict(), vhfrange.compute(**EXAMPLE).as_dict())
        with self.assertRaises(TypeError):
            vhfrange.compute(**dict(EXAMPLE, frequency=150))
        with self.assertRaises(TypeError):
            vhfrange.compute(**dict(EXAMPLE, higher_m=30))
        with self.assertRaises(TypeError):
            vhfrange.compute(**dict(EXAMPLE, power_w=[100]))

    def test_many_goes_on_past_a_fault(self):
        rows = [EXAMPLE, dict(EXAMPLE, power_w=0), dict(EXAMPLE, power_w="x"), EXAMPLE]
        statuses = [r.status for r in vhfrange.compute_many(rows)]
        self.assertEqual(statuses, [0, 1, 2, 0])

    def test_without_numpy_lists_still_work(self):
        code = ("import sys; sys.modules['numpy'] = None\n"
                "import vhfrange\n"
                "rows = [%r, dict(%r, power_w=0)]\n"
                "print([r.status for r in vhfrange.compute_many(rows)])\n"
                "try:\n"
                "    vhfrange.compute_many({'power_w': [1]})\n"
                "except TypeError as e:\n"
                "    print('TypeError')\n") % (EXAMPLE, EXAMPLE)
        out = subprocess.run([sys.executable, "-c", code], stdout=subprocess.PIPE, check=True, text=True).stdout
        self.assertEqual(out, "[0, 1]\nTypeError\n")


if __name__ == "__main__":
    unittest.main()
