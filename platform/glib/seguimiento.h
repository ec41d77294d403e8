#pragma once

#include <gio/gio.h>

#include "platform/glib/gobjeto.h"

namespace orvesta {

struct QuitaSeguimiento {
  void operator()(guint id) const { g_bus_unwatch_name(id); }
};
// A watch on who owns a name on the bus (g_bus_watch_name_on_connection), ended when the
// handle goes: no callback of it runs after that.
using Seguimiento = Numero<QuitaSeguimiento>;

}  // namespace orvesta
