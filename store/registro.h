#pragma once

#include <string>

// The system log: one structured GLib record in the domain "Orvesta", which the default writer
// sends to the journal. The whole line is given, its "Orvesta: …" prefix included.
namespace orvesta::registro {

void escribe(const std::string& linea);

}  // namespace orvesta::registro
