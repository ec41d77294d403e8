#!/usr/bin/python3
"""Opens the tray's menu of a running Orvesta as a panel does, and says how long it took.

    panel.py SERVICE [TIMES]

A panel sends AboutToShow and asks for the layout right behind it, without waiting for the
first answer; the time is from sending AboutToShow to having the layout. Each opening is
followed by a read of the item's tooltip, a call the program answers without the logic core,
as a baseline taken in the same run. Prints one JSON object: {"ms": [each opening's
milliseconds], "base_ms": [each read's], "etiquetas": [the top items' labels, last opening]}.
Needs Debian's Python (GObject introspection); the session bus is the environment's."""

import json
import sys
import time

from gi.repository import Gio, GLib

MENU = "com.canonical.dbusmenu"


def abre(bus, servicio):
    inicio = time.monotonic()
    bus.call(servicio, "/MenuBar", MENU, "AboutToShow", GLib.Variant("(i)", (0,)), None,
             Gio.DBusCallFlags.NONE, 60000, None, None, None)
    r = bus.call_sync(servicio, "/MenuBar", MENU, "GetLayout",
                      GLib.Variant("(iias)", (0, -1, [])), None, Gio.DBusCallFlags.NONE, 60000,
                      None)
    ms = (time.monotonic() - inicio) * 1000
    _, (_, _, hijos) = r.unpack()
    return ms, [h[1].get("label", "") for h in hijos]


def lee(bus, servicio):
    inicio = time.monotonic()
    bus.call_sync(servicio, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                  GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "ToolTip")), None,
                  Gio.DBusCallFlags.NONE, 60000, None)
    return (time.monotonic() - inicio) * 1000


def main():
    servicio = sys.argv[1]
    veces = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    tiempos, base, etiquetas = [], [], []
    for _ in range(veces):
        ms, etiquetas = abre(bus, servicio)
        tiempos.append(round(ms, 2))
        base.append(round(lee(bus, servicio), 2))
    print(json.dumps({"ms": tiempos, "base_ms": base, "etiquetas": etiquetas},
                     ensure_ascii=False))


if __name__ == "__main__":
    main()
