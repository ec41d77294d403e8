'''A panel's StatusNotifierWatcher for the tray tests: records registrations, and reads each
registered item's menu at once, as a panel does to show it: MenusLeidos holds, per
registration, "" when the menu answered or the error's name when it did not.'''

import dbus

BUS_NAME = 'org.kde.StatusNotifierWatcher'
MAIN_OBJ = '/StatusNotifierWatcher'
MAIN_IFACE = 'org.kde.StatusNotifierWatcher'
SYSTEM_BUS = False


def lee_menu(servicio):
    bus = dbus.SessionBus()
    try:
        ruta = bus.call_blocking(servicio, '/StatusNotifierItem', 'org.freedesktop.DBus.Properties',
                                 'Get', 'ss', ('org.kde.StatusNotifierItem', 'Menu'), timeout=10)
        bus.call_blocking(servicio, ruta, 'com.canonical.dbusmenu', 'GetLayout', 'iias',
                          (0, -1, []), timeout=10)
        return ''
    except dbus.DBusException as e:
        return e.get_dbus_name() or str(e)


def registra(self, servicio):
    leido = lee_menu(servicio)
    self.Set(MAIN_IFACE, 'MenusLeidos', self.Get(MAIN_IFACE, 'MenusLeidos') + [leido])
    self.Set(MAIN_IFACE, 'RegisteredStatusNotifierItems',
             self.Get(MAIN_IFACE, 'RegisteredStatusNotifierItems') + [servicio])
    self.EmitSignal(MAIN_IFACE, 'StatusNotifierItemRegistered', 's', [servicio])


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, {
        'RegisteredStatusNotifierItems': dbus.Array([], signature='s'),
        'IsStatusNotifierHostRegistered': dbus.Boolean(True),
        'ProtocolVersion': dbus.Int32(0),
        'MenusLeidos': dbus.Array([], signature='s'),
    })
    mock.AddMethods(MAIN_IFACE, [
        ('RegisterStatusNotifierItem', 's', '', registra),
        ('RegisterStatusNotifierHost', 's', '', ''),
    ])
