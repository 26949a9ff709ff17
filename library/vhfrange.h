/* vhfrange: the range of a VHF terrestrial radio link at six reliability
 * levels, as a C library.
 *
 * One call computes one link, exactly as one row of `vhfrange --batch`
 * does: the same answers give the same bits on every machine.  The calls
 * keep no state between them and may run on any number of threads at once.
 *
 * Every record begins with its size: set it to sizeof the record before a
 * call.  A later 1.x release may add fields at the end of a record or in its
 * reserved room, never move or retype one (docs/LIBRARY.md). */
#ifndef VHFRANGE_H
#define VHFRANGE_H

#include <stddef.h>
#include <stdint.h>

#define VHFRANGE_VERSION_MAJOR 1
#define VHFRANGE_VERSION_MINOR 0
#define VHFRANGE_VERSION_PATCH 0
#define VHFRANGE_VERSION "1.0.0"

#if defined(__GNUC__)
#define VHF_API __attribute__((visibility("default")))
#else
#define VHF_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The answers in the order the calculation takes them; named as the batch
 * input's columns. */
enum vhf_answer {
  VHF_FREQUENCY_MHZ = 0,
  VHF_HIGHER_FT = 1, /* or metres, with VHF_HIGHER_IN_METRES */
  VHF_LOWER_FT = 2,  /* or metres, with VHF_LOWER_IN_METRES */
  VHF_POWER_W = 3,
  VHF_TX_GAIN_DBI = 4,
  VHF_TX_LINE_LOSS_DB = 5,
  VHF_TX_EXTRA_LOSS_DB = 6,
  VHF_RX_GAIN_DBI = 7,
  VHF_RX_LINE_LOSS_DB = 8,
  VHF_RX_EXTRA_LOSS_DB = 9,
  VHF_REQUIRED_UV = 10,
  VHF_ANSWER_COUNT = 11
};

/* The antenna case.  VHF_ANTENNAS_DERIVED takes it from the heights as
 * stored, as the batch does for an empty `antennas` cell: both above 30 ft,
 * both below, or one of each. */
enum vhf_antennas {
  VHF_ANTENNAS_DERIVED = 0,
  VHF_BOTH_HIGHER = 1,
  VHF_BOTH_LOWER = 2,
  VHF_MIXED = 3
};

/* vhf_*_answers.units: a height given in metres becomes feet in the
 * calculation's own precision before it is stored, as the batch's
 * higher_m and lower_m columns do. */
#define VHF_HIGHER_IN_METRES 1u
#define VHF_LOWER_IN_METRES 2u

/* What a call returns, and vhf_result.status. */
enum vhf_status {
  VHF_OK = 0,
  VHF_FAULT = 1,        /* a fault ended the calculation: fault, fault_site */
  VHF_BAD_CELL = 2,     /* a text answer is not one number item: bad_cells */
  VHF_BAD_ARGUMENT = 3, /* a null pointer, a size too small, an unknown case */
  VHF_NO_MEMORY = 4
};

/* Which model gave a level's range. */
enum vhf_limit {
  VHF_LIMIT_NOT_REACHED = 0,
  VHF_LIMIT_FOURTH_POWER = 1,
  VHF_LIMIT_FREE_SPACE = 2
};

/* vhf_result.known */
#define VHF_KNOWN_SIGMA 1u
#define VHF_KNOWN_ALLOWABLE_LOSS 2u
#define VHF_KNOWN_LEVEL_LOSSES 4u

/* Each answer as the text of a batch cell: blanks around one number item in
 * any form the batch reads ("150", "1E3", "&H10", ".5").  NUL-terminated. */
typedef struct vhf_text_answers {
  uint32_t size;     /* sizeof(vhf_text_answers) */
  int32_t antennas;  /* enum vhf_antennas */
  uint32_t units;    /* VHF_HIGHER_IN_METRES | VHF_LOWER_IN_METRES */
  uint32_t reserved0;
  const char* cell[VHF_ANSWER_COUNT];
  void* reserved[4];
} vhf_text_answers;

/* Each answer as a double, taken exactly and stored as the answer would be.
 * A double is not always the number its decimal text names: 0.1 and the
 * double nearest it can store differently (docs/LIBRARY.md). */
typedef struct vhf_answers {
  uint32_t size;     /* sizeof(vhf_answers) */
  int32_t antennas;  /* enum vhf_antennas */
  uint32_t units;    /* VHF_HIGHER_IN_METRES | VHF_LOWER_IN_METRES */
  uint32_t reserved0;
  double value[VHF_ANSWER_COUNT];
  double reserved[4];
} vhf_answers;

/* Levels, in this order: 50, 75, 90, 95, 99 and 99.9 percent.  A value the
 * calculation did not reach is a quiet NaN (a limit VHF_LIMIT_NOT_REACHED);
 * after a fault the values reached before it stay, as in a batch row. */
#define VHF_LEVEL_COUNT 6

typedef struct vhf_result {
  uint32_t size;         /* sizeof(vhf_result), set by the caller */
  int32_t status;        /* enum vhf_status, as returned */
  int32_t fault;         /* VHF_FAULT: 5 illegal function call, 6 overflow, 11 division by zero */
  int32_t fault_site;    /* VHF_FAULT: the place that found it */
  int32_t antennas;      /* the case used, 1 to 3; 0 before it is known */
  int32_t levels_done;   /* levels 1 to levels_done have their range */
  uint32_t known;        /* VHF_KNOWN_* */
  uint32_t bad_cells;    /* VHF_BAD_CELL: bit (1u << vhf_answer) per bad answer */
  float sigma_db;        /* location variability */
  float allowable_loss_db;
  float range_mi[VHF_LEVEL_COUNT];
  float level_loss_db[VHF_LEVEL_COUNT]; /* each level's allowable loss */
  int32_t limit[VHF_LEVEL_COUNT];       /* enum vhf_limit */
  char message[240];     /* the batch's error text; empty for VHF_OK */
  uint32_t reserved[16];
} vhf_result;

/* The library's version, "1.0.0": the one it was built as, which may be
 * newer than the header a program was compiled with. */
VHF_API const char* vhf_version(void);

/* One link from text answers. */
VHF_API int vhf_compute(const vhf_text_answers* answers, vhf_result* result);

/* One link from answers of both kinds: answer k from answers->cell[k]
 * where that is not null, from values[k] (VHF_ANSWER_COUNT doubles, taken
 * as vhf_compute_values takes them) where it is. */
VHF_API int vhf_compute_mixed(const vhf_text_answers* answers, const double* values, vhf_result* result);

/* One link from numeric answers. */
VHF_API int vhf_compute_values(const vhf_answers* answers, vhf_result* result);

/* `count` links from numeric answers, each result in its place: the
 * records follow each other at the size of the first of each array. */
VHF_API int vhf_compute_values_array(const vhf_answers* answers, vhf_result* results, size_t count);

/* Reads one cell as the batch reads an answer: VHF_OK with the number item
 * (the nearest double to it) in *value, or VHF_BAD_CELL with the reason in
 * `why` (cut to why_size, NUL-terminated).  `why` may be null. */
VHF_API int vhf_read_cell(const char* cell, double* value, char* why, size_t why_size);

#ifdef __cplusplus
}
#endif

#endif /* VHFRANGE_H */
