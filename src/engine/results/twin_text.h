#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/text_table.h"
#include "engine/database/database.h"
#include "engine/database/twin_groups.h"

namespace zor {

// The lines that tell, for fonts shown as a result, the other names of the
// same design ("Same design as Nimbus Roman, STIX") and the family's other
// optical sizes, in the order of the fonts given, each line led by the
// font's title ("Tinos: Same design as ...") when several are given; nothing for a font
// without such a group, and no font named that is shown already.
std::vector<std::string> TwinLines(const TDatabase& db, const TTwinGroups& twins,
                                   const std::vector<std::int32_t>& shown, const TextTable& texts);

}  // namespace zor
