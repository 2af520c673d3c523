#include "camera/app/yuv_tables.h"

// Pending: the frame conversions and their tables come with the preview.
void InitYuvTables() {}
