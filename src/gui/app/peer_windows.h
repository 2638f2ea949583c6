#pragma once
// The windows of the other folders that the shell creates and calls.
#include "gui/database/font_picture_form.h"
#include "gui/database/picture_windows.h"
#include "gui/recognition/one_char_form.h"
#include "gui/recognition/tool_palette.h"
#include "gui/results/char_form.h"
#include "gui/results/result_form.h"
#include "gui/scan/scan_form.h"
#include "gui/scan/tool_cursors.h"
