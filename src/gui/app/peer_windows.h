#pragma once
// The windows of the scan and result folders that the shell creates and
// calls. Each is taken only once its header is there, so the shell builds
// while those windows are being written.
#if __has_include("gui/recognition/tool_palette.h")
#include "gui/recognition/tool_palette.h"
#define ZOR_HAVE_PALETTE 1
#endif
#if __has_include("gui/recognition/one_char_form.h")
#include "gui/recognition/one_char_form.h"
#define ZOR_HAVE_ONE_CHAR 1
#endif
#if __has_include("gui/database/font_picture_form.h")
#include "gui/database/font_picture_form.h"
#define ZOR_HAVE_FONT_PICTURE 1
#endif
#if __has_include("gui/database/picture_windows.h")
#include "gui/database/picture_windows.h"
#define ZOR_HAVE_PICTURE_WINDOWS 1
#endif
#if __has_include("gui/scan/scan_form.h")
#include "gui/scan/scan_form.h"
#define ZOR_HAVE_SCAN_FORM 1
#endif
#if __has_include("gui/results/char_form.h")
#include "gui/results/char_form.h"
#define ZOR_HAVE_CHAR_FORM 1
#endif
#if __has_include("gui/scan/tool_cursors.h")
#include "gui/scan/tool_cursors.h"
#define ZOR_HAVE_TOOL_CURSORS 1
#endif
#if __has_include("gui/results/result_form.h")
#include "gui/results/result_form.h"
#define ZOR_HAVE_RESULT_FORM 1
#endif
