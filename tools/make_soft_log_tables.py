#!/usr/bin/env python3
"""Writes numbers/soft_log_tables.cpp: the constants of the quick path of
the software Extended's logarithms and powers of two, each the nearest
multiple of 2^-112 (the low 64 bits of ln 2 below that go further), from
Python's decimal module at 120 significant digits.

Run from the project root: python3 tools/make_soft_log_tables.py
The unit tests compare every entry with MPFR."""
from decimal import Decimal, getcontext, ROUND_HALF_EVEN

getcontext().prec = 120
FRACTION_BITS = 112
FIRST, LAST = 181, 362          # j = floor(256 m) for m in [sqrt(1/2), sqrt(2))
STEPS = range(-128, 129)        # 2^(k/256)


def reciprocal_of(j):
    # the same integer formula as reciprocal_of() in soft_log_tables.h:
    # 4096 / ((2j + 1) / 512), rounded to the nearest whole number
    return (2 * 4096 * 512 + (2 * j + 1)) // (2 * (2 * j + 1))


def fixed(value, bits=FRACTION_BITS):
    return int((value * (Decimal(2) ** bits)).to_integral_value(rounding=ROUND_HALF_EVEN))


def entry(n):
    n &= (1 << 128) - 1        # two's complement in 128 bits
    return "{0x%016xULL, 0x%016xULL}" % (n >> 64, n & ((1 << 64) - 1))


ln2 = Decimal(2).ln()
lines = [
    "// Written by tools/make_soft_log_tables.py; do not edit.",
    '#include "numbers/soft_log_tables.h"',
    "",
    "namespace vhf::soft {",
    "",
    "const Fixed112 log_of_reciprocal[%d] = {" % (LAST - FIRST + 1),
]
for j in range(FIRST, LAST + 1):
    r = Decimal(reciprocal_of(j)) / 4096
    lines.append("    %s,  // j = %d: -ln(%d / 4096)" % (entry(fixed(-r.ln())), j, reciprocal_of(j)))
lines += ["};", "", "const Fixed112 two_to_the_step[%d] = {" % len(STEPS)]
for k in STEPS:
    lines.append("    %s,  // 2^(%d/256)" % (entry(fixed((ln2 * k / 256).exp())), k))
whole = fixed(ln2, FRACTION_BITS + 64)
lines += [
    "};",
    "",
    "const Fixed112 ln2 = %s;" % entry(whole >> 64),
    "const std::uint64_t ln2_below = 0x%016xULL;" % (whole & ((1 << 64) - 1)),
    "const Fixed112 inverse_ln2 = %s;" % entry(fixed(1 / ln2)),
    "",
    "}  // namespace vhf::soft",
    "",
]
with open("numbers/soft_log_tables.cpp", "w") as out:
    out.write("\n".join(lines))
