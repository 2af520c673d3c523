// Ids of the class library tests' string table (classlib_test.rc).
#pragma once

#define IDS_SHORT_TEXT 100 // "Shutter"
#define IDS_LONG_TEXT 101  // 1000 characters, 'a' to 'z' repeated
#define IDS_EMPTY_TEXT 102 // present, but empty
#define IDS_MISSING_TEXT 103
