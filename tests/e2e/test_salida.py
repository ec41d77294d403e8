"""Every way out of the organizer keeps what was just typed: the page stores 0.4 s after the
last change (and a failed store waits for its retry), and the program asks it to store what it
holds before it ends, waiting for its answer for about 2 s at most."""

import json
import os
import re
import signal
import time
import unittest

from escritorio import espera
from organizador import ConOrganizador

# A task added as the user adds it, its store still to come when the script returns.
ANADE = """
O.ESPERA = %d;
O.ir('tareas');
const campo = document.querySelector('[data-campo="tareas-nueva"]');
campo.value = %s;
campo.form.requestSubmit();
return O.guardando();"""

SESION = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sesion_gnome.py")


class Salida(ConOrganizador):
    def organizador_con_tarea(self, texto, espera_ms=60000, **kw):
        o = self.organizador(**kw)
        o.espera_carga()
        # A pause long enough that nothing but the way out can store it.
        self.assertTrue(o.evalua(ANADE % (espera_ms, json.dumps(texto))))
        return o

    def tareas(self, o):
        return [t["t"] for t in json.loads(o.lee_datos())["tareas"]]

    def test_ctrl_q_tras_un_enter(self):
        o = self.organizador()
        o.espera_carga()
        ventana = espera(self.escritorio.ventanas_visibles, que="la ventana")[0]
        self.escritorio.x("xdotool", "windowfocus", "--sync", ventana)
        self.escritorio.x("xdotool", "key", "--clearmodifiers", "alt+3", comprueba=True)
        o.evalua("await hasta(() => document.activeElement.dataset.campo === 'tareas-nueva')")
        self.escritorio.x("xdotool", "type", "--delay", "20", "Llamar a Ana", comprueba=True)
        self.escritorio.x("xdotool", "key", "Return", "ctrl+q", comprueba=True)
        self.assertEqual(o.termina(), 0)
        self.assertEqual(self.tareas(o), ["Llamar a Ana"])

    def test_salir_desde_la_bandeja(self):
        self.vigia_del_panel()
        o = self.organizador_con_tarea("Desde la bandeja")
        servicio = self.escritorio.servicio_de_bandeja()

        def salir():
            self.gdbus(servicio, "/MenuBar", "com.canonical.dbusmenu.AboutToShow", "0")
            menu = self.gdbus(servicio, "/MenuBar", "com.canonical.dbusmenu.GetLayout", "0",
                              "int32 -1", "[]") or ""
            m = re.search(r"\((\d+), \{[^}]*'label': <'Salir de Orvesta'>", menu)
            return m and m.group(1)
        item = espera(salir, que="«Salir de Orvesta» en el menú")
        self.gdbus(servicio, "/MenuBar", "com.canonical.dbusmenu.Event", item, "clicked", "<''>",
                   "0")
        self.assertEqual(o.termina(), 0)
        self.assertEqual(self.tareas(o), ["Desde la bandeja"])

    def test_una_senal_de_fin(self):
        for senal in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(senal=senal.name):
                o = self.organizador_con_tarea("Antes de " + senal.name)
                o.proceso.send_signal(senal)
                self.assertEqual(o.termina(), 0)
                self.assertEqual(self.tareas(o), ["Antes de " + senal.name])

    def test_un_guardado_que_espera_su_reintento(self):
        o = self.organizador()
        o.espera_carga()
        # The first store fails as a full disk would; its retry waits a minute.
        o.evalua("""
            O.REINTENTO = 60000;
            const pide = O.pide;
            let falla = true;
            O.pide = async (c) => {
              if (c.que === 'guarda' && falla) { falla = false; return {ok: false, error: 'No queda espacio'}; }
              return pide(c);
            };
            O.nuevaTarea('Tras el fallo');
            await hasta(() => !falla);
            return null;""")
        time.sleep(0.5)
        self.assertFalse(os.path.exists(os.path.join(o.datos, "datos.json")))
        o.proceso.send_signal(signal.SIGTERM)
        self.assertEqual(o.termina(), 0)
        self.assertEqual(self.tareas(o), ["Tras el fallo"])

    def test_una_pagina_que_no_contesta_no_retiene_la_salida(self):
        o = self.organizador()
        o.espera_carga()
        o.evalua("window.guardaTodo = () => new Promise(() => {}); return null;")
        antes = time.monotonic()
        o.proceso.send_signal(signal.SIGTERM)
        self.assertEqual(o.termina(), 0)
        self.assertLess(time.monotonic() - antes, 10)

    def test_el_fin_de_la_sesion(self):
        self.simulacro("--template", SESION)
        espera(lambda: self.gdbus("org.gnome.SessionManager", "/org/gnome/SessionManager",
                                  "org.freedesktop.DBus.Peer.Ping"), que="el gestor de la sesión")
        o = self.organizador_con_tarea("Antes de cerrar la sesión")
        llamadas = lambda ruta: self.gdbus("org.gnome.SessionManager", ruta,
                                           "org.freedesktop.DBus.Mock.GetCalls") or ""
        espera(lambda: "RegisterClient" in llamadas("/org/gnome/SessionManager"),
               que="el registro en la sesión")
        cliente = "/org/gnome/SessionManager/Client1"
        emite = lambda senal: self.gdbus(
            "org.gnome.SessionManager", cliente, "org.freedesktop.DBus.Mock.EmitSignal",
            "org.gnome.SessionManager.ClientPrivate", senal, "u", "[<uint32 0>]")
        # Asked whether it may end: it holds the session while the page stores, then lets go.
        emite("QueryEndSession")
        espera(lambda: "Uninhibit" in llamadas("/org/gnome/SessionManager"),
               que="el fin de la inhibición")
        self.assertIn("'Inhibit'", llamadas("/org/gnome/SessionManager"))
        self.assertEqual(self.tareas(o), ["Antes de cerrar la sesión"])
        self.assertIsNone(o.proceso.poll(), "asking is not ending")
        emite("EndSession")
        self.assertEqual(o.termina(), 0)


if __name__ == "__main__":
    unittest.main()
