#pragma once

#include <gio/gio.h>

#include "platform/glib/gobjeto.h"

namespace orvesta {

// The user's settings, schema com.kavrel.Orvesta. Found where GLib looks for installed
// schemas, else in the build tree (runs without installing). Nothing when neither has it:
// callers then keep their defaults and store nothing.
Objeto<GSettings> ajustes();

}  // namespace orvesta
