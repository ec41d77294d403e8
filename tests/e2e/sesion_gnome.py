'''The desktop's session manager, as GTK applications speak to it: one client, whose end of
the session the test announces, and the inhibitions it is asked for.'''

BUS_NAME = 'org.gnome.SessionManager'
MAIN_OBJ = '/org/gnome/SessionManager'
MAIN_IFACE = 'org.gnome.SessionManager'
SYSTEM_BUS = False

CLIENTE = '/org/gnome/SessionManager/Client1'
CLIENTE_IFACE = 'org.gnome.SessionManager.ClientPrivate'


def load(mock, parameters):
    mock.AddMethods(MAIN_IFACE, [
        ('RegisterClient', 'ss', 'o', 'ret = "%s"' % CLIENTE),
        ('UnregisterClient', 'o', '', ''),
        ('Inhibit', 'susu', 'u', 'ret = 7'),
        ('Uninhibit', 'u', '', ''),
        ('IsInhibited', 'u', 'b', 'ret = False'),
    ])
    mock.AddObject(CLIENTE, CLIENTE_IFACE, {}, [('EndSessionResponse', 'bs', '', '')])
