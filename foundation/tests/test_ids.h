// Ids of the foundation tests' own strings.
#pragma once

#define IDS_TEST_CAPTION      100
#define IDS_TEST_LONG_CAPTION 101   // 300 characters
#define IDS_TEST_FORMAT       102   // two arguments: a string and a number
#define IDS_TEST_DETAIL       103   // one argument: a number
#define IDS_TEST_LONG_TEXT    104   // 300 characters, more than a box part holds
#define IDS_TEST_NO_STRING    45999 // an id without a string
