#pragma once
#include <string>
#include <string_view>

namespace zor {

// Names in the catalogue are the platform's 8-bit text, taken here as
// Windows-1252; the generator stores the UTF-8 names fontconfig reports.
// Both come out as UTF-8.

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or code points beyond U+10FFFF).
bool IsUtf8(std::string_view text);

// The text as UTF-8: every well-formed UTF-8 sequence is kept, every other
// byte is read as Windows-1252. The five bytes that code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control characters
// of the same number, as web browsers read them, so no byte is lost.
std::string EightBitToUtf8(std::string_view text);

// UTF-8 text with its control characters (U+0000 to U+001F, U+007F and
// U+0080 to U+009F) written as "\x1B" and the like, so a name holding a
// terminal escape cannot act on the terminal it is printed on.
std::string EscapeControls(std::string_view utf8);

// Text for a person to read: EightBitToUtf8, then EscapeControls.
std::string DisplayText(std::string_view text);

}  // namespace zor
