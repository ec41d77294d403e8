"""Reminders of the real program with the shipped logic core, the desktop's notification server
played by python3-dbusmock, and the program's clock moved with libfaketime and a time stamp
file the test rewrites, so the machine's own clock is never touched. A system bus of the test's
own (knowing no services) carries dbusmock's logind, which tells of resumes."""

import calendar
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from escritorio import AQUI, PYTHON_DEL_SISTEMA, SESION, ConEscritorio, espera

LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
NUCLEO = os.path.join(AQUI, "..", "..", "resources", "nucleo.js")
NOTIFICACIONES = ("org.freedesktop.Notifications", "/org/freedesktop/Notifications")
# A zone the program and the logic core's engine read alike.
ZONA = "UTC"


def instante(hora):
    """Seconds since the epoch of a local time in ZONA."""
    return calendar.timegm(time.strptime(hora, "%Y-%m-%d %H:%M:%S"))


@unittest.skipUnless(os.path.exists(LIBFAKETIME), "libfaketime is not installed")
class ConAvisos(ConEscritorio):
    def setUp(self):
        super().setUp()
        carpeta = tempfile.mkdtemp(prefix="orvesta-avisos-")
        self.addCleanup(shutil.rmtree, carpeta, True)
        self.sello = os.path.join(carpeta, "hora")
        # The shipped core: it gives the reminders of the next 24 hours.
        self.pagina = os.path.join(carpeta, "pagina")
        os.makedirs(self.pagina)
        shutil.copy(NUCLEO, os.path.join(self.pagina, "nucleo.js"))
        self.simulacro("--template", "notification_daemon")
        espera(lambda: self.gdbus(*NOTIFICACIONES, "org.freedesktop.DBus.Peer.Ping") is not None,
               que="el servidor de notificaciones")
        self.sistema = self.bus_de_sistema()
        self.logind = subprocess.Popen(
            [PYTHON_DEL_SISTEMA, "-m", "dbusmock", "--system", "--template", "logind"],
            env=dict(self.escritorio.entorno(), DBUS_SYSTEM_BUS_ADDRESS=self.sistema),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.logind.wait)
        self.addCleanup(self.logind.terminate)
        espera(lambda: self.en_sistema("org.freedesktop.login1", "/org/freedesktop/login1",
                                       "org.freedesktop.DBus.Peer.Ping") is not None,
               que="logind")

    def bus_de_sistema(self):
        salida = subprocess.run(
            ["dbus-daemon", "--config-file=" + SESION, "--fork", "--print-address=1",
             "--print-pid=1"], check=True, capture_output=True, text=True).stdout.split()
        direccion, pid = salida[0], int(salida[1])
        self.addCleanup(os.kill, pid, 15)
        return direccion

    def en_sistema(self, destino, ruta, metodo, *args):
        r = subprocess.run(["gdbus", "call", "--address", self.sistema, "--dest", destino,
                            "--object-path", ruta, "--method", metodo, *args],
                           capture_output=True, text=True)
        return r.stdout.strip() if r.returncode == 0 else None

    def despierta(self):
        """logind says the machine is awake again."""
        self.assertIsNotNone(self.en_sistema(
            "org.freedesktop.login1", "/org/freedesktop/login1",
            "org.freedesktop.DBus.Mock.EmitSignal", "org.freedesktop.login1.Manager",
            "PrepareForSleep", "b", "[<false>]"))

    def arranca_a_las(self, hora, datos):
        self.pon_hora(hora)
        o = self.arranca(pagina=self.pagina, entorno={
            "LD_PRELOAD": LIBFAKETIME,
            "FAKETIME_TIMESTAMP_FILE": self.sello,
            "FAKETIME_NO_CACHE": "1",
            # GLib's timeouts and the page's own timers keep the real, steady clock.
            "FAKETIME_DONT_FAKE_MONOTONIC": "1",
            "NO_FAKE_STAT": "1",
            "TZ": ZONA,
            "DBUS_SYSTEM_BUS_ADDRESS": self.sistema,
        })
        o.escribe_datos(datos)
        o.espera_carga()
        # The refresh after the data came has asked for the day's reminders.
        o.espera(lambda: o.lineas_con("refresco"), que="el primer refresco")
        return o

    def pon_hora(self, hora):
        # "@" and a local time: the clock starts there and runs on.
        temporal = self.sello + ".nuevo"
        with open(temporal, "w") as f:
            f.write("@" + hora + "\n")
        os.replace(temporal, self.sello)

    def llamadas(self):
        """What the notification server was asked, in order: (method, notification title)."""
        r = self.gdbus(*NOTIFICACIONES, "org.freedesktop.DBus.Mock.GetCalls") or ""
        return re.findall(r"'(GetCapabilities|Notify)', (?:@av \[\]|\[<'Orvesta'>, <uint32 \d+>, "
                          r"<'[^']*'>, <'([^']*)'>)", r)

    def olvida_llamadas(self):
        self.gdbus(*NOTIFICACIONES, "org.freedesktop.DBus.Mock.ClearCalls")

    def notificadas(self):
        return [t for m, t in self.llamadas() if m == "Notify"]

    def preguntas(self):
        return [m for m, _ in self.llamadas() if m == "GetCapabilities"]
