#pragma once
// Checks that keep a face out of the catalogue when what it says of itself
// cannot be trusted, and the names of variable fonts' named instances.
#include <string>

#include "platform/fonts/ft_support.h"

namespace zor {

// Whether a face index names a variable font's named instance (the instance
// number sits in bits 16..30, as FreeType and fontconfig number them).
bool IsNamedInstanceIndex(int index);

// The family of a named instance as a user names it: the typographic family
// (name ID 16, else 1, else FreeType's) with the weight and width words of
// the instance's style name ("Karla" + "Light" -> "Karla Light"; a Bold or
// Italic instance keeps the plain family).
std::string NamedInstanceFamily(FT_Face face);

// The OpenType weight (wght axis) of the face's current instance, 0 when the
// font has no weight axis.
int InstanceWeight(FT_Face face);

// Whether a family name is unusable as a name: nothing but blanks and '?'
// (FreeType's mark for what it cannot convert), or holding control
// characters or U+FFFD (a name decoded from broken bytes).
bool IsGarbageName(const std::string& name);

// Empty when every one of 0-9 A-Z a-z can be loaded as an outline; else
// why not ("the outline of 'g' cannot be read"). For faces holding them all.
std::string UnreadableOutlineReason(FT_Face face);

}  // namespace zor
