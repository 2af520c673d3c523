// Error message ids that every module raises and shows, and the component
// codes placed in an error's first code. Resource scripts include this file
// too, so code and string tables share the ids.
#pragma once

// Message ids (the texts are in foundation/error_texts.rc).
#define IDS_ERR_GENERAL            46000
#define IDS_ERR_UNKNOWN            46001  // the text for an id that has no string
#define IDS_ERR_INVALID_ARG        46002
#define IDS_ERR_OPERATION_FAILED   46003
#define IDS_ERR_FILE_NOT_FOUND     46011
#define IDS_ERR_CREATE_FILE        46012
#define IDS_ERR_FILE_IO            46014
#define IDS_ERR_FILE_POSITION      46018
#define IDS_ERR_SHORT_WRITE        46022
#define IDS_ERR_END_OF_DATA        46023
#define IDS_ERR_BAD_IMAGE_DATA     46024
#define IDS_ERR_UNSUPPORTED_FORMAT 46025
#define IDS_ERR_NAME_INVALID_CHAR  46030
#define IDS_ERR_NAME_TOO_LONG      46031
#define IDS_ERR_NAME_EMPTY         46032
#define IDS_ERR_OUT_OF_MEMORY      46040
#define IDS_ERR_CREATE_EVENT       46041
#define IDS_ERR_NO_IMAGE           46043

// Component codes (code1); the camera program's own code uses 0.
#define ERRMOD_FILE_NAME           100
#define ERRMOD_DECODER_BASE        30001
#define ERRMOD_IMG_DECODER         38000
#define ERRMOD_BMP_DECODER         38001
#define ERRMOD_JPEG_DECODER        38002
#define ERRMOD_GIF_DECODER         38003
#define ERRMOD_PNG_DECODER         38008
#define ERRMOD_WBMP_DECODER        38019
#define ERRMOD_GIF_WRITER          38023
