#pragma once
// The fuzz entry functions: each takes one input of arbitrary bytes, runs it
// through one reader of the program, checks what must hold whatever the
// input, and returns 0. A fault shows as a sanitizer report or an abort.
// The libFuzzer targets and the seed replay test call the same functions.
#include <cstddef>
#include <cstdint>

// Catalogue records decoded and encoded; FindFontEntry, appending and the
// sorted catalogue over the input as FONTLIST.IDX.
int ZorFuzzCatalogue(const std::uint8_t* data, std::size_t size);
// Pattern files in the values and the counts form, any length.
int ZorFuzzPatternFile(const std::uint8_t* data, std::size_t size);
// The settings file reader and writer.
int ZorFuzzIniFile(const std::uint8_t* data, std::size_t size);
// The text table loader.
int ZorFuzzTextTable(const std::uint8_t* data, std::size_t size);
// The decimal texts of the ranking thresholds.
int ZorFuzzDecimalText(const std::uint8_t* data, std::size_t size);
// The picture loader of the command line and the windows.
int ZorFuzzImage(const std::uint8_t* data, std::size_t size);
// zorbalin-cli identify over a small database made from the input.
int ZorFuzzIdentify(const std::uint8_t* data, std::size_t size);
