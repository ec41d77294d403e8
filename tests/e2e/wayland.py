"""A Wayland desktop for the end-to-end tests: a headless Weston compositor, and the desktop's
portal service (xdg-desktop-portal) relaying global shortcuts to a backend of the tests' own
(tests/atajo/fondo_portal.cc), all on an Escritorio's private session bus.

    with Escritorio() as escritorio, Weston() as weston, PortalDeAtajos(escritorio) as portal:
        with Orvesta(escritorio, entorno=weston.entorno()) as orvesta:
            portal.espera("ligado")
            portal.pulsa()
"""

import os
import shutil
import subprocess
import tempfile
import threading

from escritorio import PLAZO, PROGRAMA, espera

FONDO = os.environ.get("ORVESTA_FONDO_PORTAL", os.path.join(
    os.path.dirname(PROGRAMA), "tests", "atajo", "orvesta_fondo_portal"))
SERVICIO = "/usr/libexec/xdg-desktop-portal"
ARCHIVO_PORTAL = """[portal]
DBusName=org.freedesktop.impl.portal.desktop.orvestaprueba
Interfaces=org.freedesktop.impl.portal.GlobalShortcuts;
UseIn=orvestaprueba
"""


def _termina(proceso):
    if proceso.poll() is None:
        proceso.terminate()
        try:
            proceso.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proceso.kill()
            proceso.wait()


class Weston:
    """A headless Wayland compositor with a runtime folder of its own."""

    def __enter__(self):
        self.runtime = tempfile.mkdtemp(prefix="orvesta-wayland-")
        os.chmod(self.runtime, 0o700)
        self.socket = "wayland-orvesta"
        e = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        self.proceso = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=" + self.socket,
             "--idle-time=0", "--no-config"],
            env=e, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        espera(lambda: self.proceso.poll() is not None or
               os.path.exists(os.path.join(self.runtime, self.socket)), que="Weston")
        if self.proceso.poll() is not None:
            raise RuntimeError("Weston no arrancó")
        return self

    def __exit__(self, *_):
        _termina(self.proceso)
        shutil.rmtree(self.runtime, ignore_errors=True)

    def entorno(self):
        """What a program needs to run on this compositor instead of the X display."""
        return {"GDK_BACKEND": "wayland", "WAYLAND_DISPLAY": self.socket,
                "XDG_RUNTIME_DIR": self.runtime}


class PortalDeAtajos:
    """The portal service and the tests' backend behind it, on the desktop's session bus."""

    def __init__(self, escritorio):
        self.escritorio = escritorio
        self.lineas = []
        self._cambio = threading.Condition()

    def __enter__(self):
        self.carpeta = tempfile.mkdtemp(prefix="orvesta-portal-")
        with open(os.path.join(self.carpeta, "orvestaprueba.portal"), "w") as f:
            f.write(ARCHIVO_PORTAL)
        e = self.escritorio.entorno()
        self.fondo = subprocess.Popen([FONDO], env=e, stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self._lee, daemon=True).start()
        self.espera("listo")
        e.update(XDG_DESKTOP_PORTAL_DIR=self.carpeta, XDG_CURRENT_DESKTOP="orvestaprueba")
        self.servicio = subprocess.Popen([SERVICIO, "--replace"], env=e,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        espera(self._hay_portal, que="el servicio de portales")
        return self

    def __exit__(self, *_):
        _termina(self.servicio)
        self.fondo.stdin.close()
        _termina(self.fondo)
        shutil.rmtree(self.carpeta, ignore_errors=True)

    def _lee(self):
        for linea in self.fondo.stdout:
            with self._cambio:
                self.lineas.append(linea.rstrip("\n"))

    def _hay_portal(self):
        r = self.escritorio.x(
            "gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
            "--object-path", "/org/freedesktop/DBus",
            "--method", "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.portal.Desktop")
        return r == "(true,)"

    def espera(self, comienzo, plazo=PLAZO):
        """Waits for a line of the backend that starts with `comienzo`; returns it."""
        def hay():
            with self._cambio:
                return next((l for l in self.lineas if l.startswith(comienzo)), None)
        return espera(hay, plazo, repr(comienzo))

    def pulsa(self):
        """The user presses the shortcut the backend bound."""
        self.fondo.stdin.write("pulsa\n")
        self.fondo.stdin.flush()
