#include "System/linux/AllocatorTuning.h"

#include <malloc.h>

void AllocatorTuning::apply() {
    // Setting the threshold also turns its dynamic raising off.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(largeBlockBytes));
}
