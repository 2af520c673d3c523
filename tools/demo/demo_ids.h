// String ids of the demonstration program and its library.
#pragma once

// The program's.
#define IDS_DEMO_CAPTION       1
#define IDS_DEMO_GREETING      2
#define IDS_DEMO_OPEN_FAILED   3   // one argument: the picture's name

// The library's (the program has no string of this id).
#define IDS_DEMO_LIBRARY_ERROR 10
