#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvesta::direccion {

// The address of an agenda item's copy: "orvesta://agenda/" and the id, every character that is
// not a letter, mark or digit percent-encoded as UTF-8. Nothing when it is no valid URL.
std::optional<std::string> deSuyo(std::string_view id);

// A copy made by this application, now ("orvesta") or by earlier versions ("tovel"): the
// address's scheme, compared exactly.
bool esCopia(const std::optional<std::string>& url);

}  // namespace orvesta::direccion
