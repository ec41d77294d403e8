#pragma once

#include <optional>
#include <string>

#include "bridge/despacho.h"
#include "platform/network/http.h"

namespace orvesta {

// The "v" of a version manifest's body: its text under "v", or the empty text for anything
// else (no body, not JSON, not an object, no "v", not a text).
std::string versionDe(const std::optional<std::string>& cuerpo);

// "version": the latest published version, from the manifest at `sitio` + "/version.json"
// ({"v": ""} at once, with no request, when `sitio` is empty).
void ponVersion(Despacho& despacho, Http& http, std::string sitio);

}  // namespace orvesta
