#pragma once

// Fills the integer YUV-to-RGB lookup tables of the frame conversions once.
void InitYuvTables();
