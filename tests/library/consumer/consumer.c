/* A program of someone else's, in C, built against the installed library:
 * the README's first link, whose six ranges must be the ones given on the
 * command line (the batch's texts, read back with strtof). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vhfrange.h>

int main(int argc, char** argv) {
  const char* cells[VHF_ANSWER_COUNT] = {"150", "100", "50", "100", "6", "3", "0", "6", "3", "0", "0.5"};
  vhf_text_answers answers;
  vhf_result result;
  int k;
  if (argc != 1 + VHF_LEVEL_COUNT) {
    fprintf(stderr, "usage: consumer RANGE_50 ... RANGE_99_9\n");
    return 2;
  }
  if (strcmp(vhf_version(), VHFRANGE_VERSION) != 0) {
    fprintf(stderr, "library %s, header %s\n", vhf_version(), VHFRANGE_VERSION);
    return 1;
  }
  memset(&answers, 0, sizeof answers);
  answers.size = sizeof answers;
  answers.antennas = VHF_BOTH_HIGHER;
  for (k = 0; k < VHF_ANSWER_COUNT; ++k) answers.cell[k] = cells[k];
  result.size = sizeof result;
  if (vhf_compute(&answers, &result) != VHF_OK) {
    fprintf(stderr, "status %d: %s\n", result.status, result.message);
    return 1;
  }
  for (k = 0; k < VHF_LEVEL_COUNT; ++k) {
    const float want = strtof(argv[k + 1], NULL);
    if (memcmp(&want, &result.range_mi[k], sizeof want) != 0) {
      fprintf(stderr, "level %d: %.9g, not %s\n", k + 1, (double)result.range_mi[k], argv[k + 1]);
      return 1;
    }
  }
  printf("six ranges as the batch gives them\n");
  return 0;
}
