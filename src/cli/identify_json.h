#pragma once
#include <string>
#include <vector>

#include "engine/identify/identification_session.h"

namespace zor::cli {

// The outcome of an identification as one JSON object: the picture, the
// database, every named character with its hits, the conclusion and the
// warnings.
std::string IdentifyJson(const TIdentificationSession& session, const std::string& image,
                         const std::string& dir, const std::vector<std::string>& warnings);

}  // namespace zor::cli
