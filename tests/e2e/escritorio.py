"""Runs the real Orvesta under a virtual display and a private session bus, with a test page.

The test page (tests/e2e/pagina, copied into a fresh resources folder for every run) reports to
a small HTTP listener on 127.0.0.1: every load, every page function the host calls, and the
result of any script a test asks it to run. Tests of other subsystems add their checks on top:

    with Escritorio() as escritorio, Orvesta(escritorio) as orvesta:
        orvesta.espera_carga()
        r = orvesta.evalua("return await tovel({que: 'carga'})")
"""

import http.server
import json
import os
import queue
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

AQUI = os.path.dirname(os.path.abspath(__file__))
PROGRAMA = os.environ.get("ORVESTA_PROGRAMA", os.path.join(AQUI, "..", "..", "build", "orvesta"))
ESQUEMAS = os.environ.get("ORVESTA_ESQUEMAS", os.path.join(os.path.dirname(PROGRAMA), "data"))
PLAZO = 20.0  # seconds; generous, the machines that run this may be busy
VIGIA = os.path.join(AQUI, "..", "menubar", "vigia_sni.py")  # a panel's watcher, for dbusmock
# The tests' session bus: it starts none of the services installed on the machine.
SESION = os.path.join(AQUI, "..", "comun", "dbus", "sesion.conf")
PYTHON_DEL_SISTEMA = "/usr/bin/python3"  # dbusmock lives in Debian's Python


class Tarde(AssertionError):
    pass


def espera(condicion, plazo=PLAZO, que="la condición"):
    """Polls `condicion` until it gives something true, or fails after `plazo` seconds."""
    fin = time.monotonic() + plazo
    while True:
        r = condicion()
        if r:
            return r
        if time.monotonic() > fin:
            raise Tarde("no llegó " + que)
        time.sleep(0.05)


class Escritorio:
    """An Xvfb display and a session bus of its own."""

    def __init__(self, ancho=1600, alto=1000):
        self.ancho, self.alto = ancho, alto
        self.procesos = []

    def __enter__(self):
        # GTK without animations: a revealed field (a file chooser's location) is there as soon
        # as its key is handled, not a few frames later, and keys typed at once reach it. No
        # blinking cursor either: a screen at rest stays the same (espera_quieta).
        self.lugar = tempfile.mkdtemp(prefix="orvesta-escritorio-")
        os.makedirs(os.path.join(self.lugar, "xdg", "gtk-3.0"))
        with open(os.path.join(self.lugar, "xdg", "gtk-3.0", "settings.ini"), "w") as f:
            f.write("[Settings]\ngtk-enable-animations=false\ngtk-cursor-blink=false\n")
        lector, escritor = os.pipe()
        x = subprocess.Popen(
            ["Xvfb", "-displayfd", str(escritor), "-screen", "0", f"{self.ancho}x{self.alto}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(escritor,), stderr=subprocess.DEVNULL)
        os.close(escritor)
        self.procesos.append(x)
        with os.fdopen(lector) as f:
            numero = f.readline().strip()
        if not numero:
            raise RuntimeError("Xvfb no arrancó")
        self.display = ":" + numero
        bus = subprocess.run(
            ["dbus-daemon", "--config-file=" + SESION, "--fork", "--print-address=1",
             "--print-pid=1"],
            check=True, capture_output=True, text=True).stdout.split()
        self.bus, self.pid_bus = bus[0], int(bus[1])
        return self

    def __exit__(self, *_):
        try:
            os.kill(self.pid_bus, signal.SIGTERM)
        except ProcessLookupError:
            pass
        for p in reversed(self.procesos):
            p.terminate()
            p.wait()
        shutil.rmtree(self.lugar, ignore_errors=True)

    def entorno(self):
        e = dict(os.environ)
        e["DISPLAY"] = self.display
        e["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        e.pop("WAYLAND_DISPLAY", None)
        e["GDK_BACKEND"] = "x11"
        e["NO_AT_BRIDGE"] = "1"
        sistema = e.get("XDG_CONFIG_DIRS") or "/etc/xdg"
        e["XDG_CONFIG_DIRS"] = os.path.join(self.lugar, "xdg") + ":" + sistema
        # What the programs on this desktop keep (WebKit's caches and storage, recent files, the
        # window manager's logs) stays with it, not in the home of whoever runs the tests.
        for variable, carpeta in (("XDG_CACHE_HOME", "cache"), ("XDG_DATA_HOME", "datos"),
                                  ("XDG_CONFIG_HOME", "config"), ("XDG_STATE_HOME", "estado")):
            e[variable] = os.path.join(self.lugar, "casa", carpeta)
        return e

    def gdbus(self, destino, ruta, metodo, *args, plazo=None):
        """Calls a method on this session bus; its output, or None when it failed."""
        extra = ["--timeout", str(plazo)] if plazo else []
        r = subprocess.run(["gdbus", "call", "--session", *extra, "--dest", destino,
                            "--object-path", ruta, "--method", metodo, *args],
                           env=self.entorno(), capture_output=True, text=True)
        return r.stdout.strip() if r.returncode == 0 else None

    def simulacro(self, *args):
        """A dbusmock server on this bus (its arguments after --session); the caller ends it."""
        return subprocess.Popen([PYTHON_DEL_SISTEMA, "-m", "dbusmock", "--session", *args],
                                env=self.entorno(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def vigia_del_panel(self):
        """A panel's StatusNotifierWatcher on this bus, answering; the caller ends it."""
        vigia = self.simulacro("--template", VIGIA)
        espera(lambda: self.gdbus("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                  "org.freedesktop.DBus.Peer.Ping"), que="el vigía del panel")
        return vigia

    def elementos_de_bandeja(self):
        """What the watcher has registered: "bus name/object path" of each status item."""
        r = self.gdbus("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                       "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                       "RegisteredStatusNotifierItems")
        return re.findall(r"'([^']+)'", r or "")

    def servicio_de_bandeja(self):
        """The bus name of the first status item to register."""
        return espera(self.elementos_de_bandeja, que="el registro del elemento")[0].split("/")[0]

    def x(self, *args, comprueba=False):
        """Runs an X tool (xdotool, xprop, import) on this display; returns its output."""
        r = subprocess.run(list(args), env=self.entorno(), capture_output=True, text=True)
        if comprueba and r.returncode != 0:
            raise RuntimeError(" ".join(args) + ": " + r.stderr)
        return r.stdout.strip() if r.returncode == 0 else None

    def ventanas_visibles(self, nombre="^Orvesta$"):
        salida = self.x("xdotool", "search", "--onlyvisible", "--name", nombre)
        return salida.split() if salida else []

    def geometria(self, ventana):
        """(x, y, ancho, alto) of a window, as X sees it."""
        salida = self.x("xdotool", "getwindowgeometry", "--shell", ventana, comprueba=True)
        v = dict(l.split("=") for l in salida.splitlines())
        return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])

    def captura(self, ruta):
        self.x("import", "-window", "root", ruta, comprueba=True)

    def emergentes(self):
        """The pop-ups on screen (menus, a field's completions): viewable override-redirect
        windows larger than the 1x1 and 10x10 helpers that toolkits keep."""
        hijas = re.findall(r"^\s+(0x[0-9a-f]+) .*\s(\d+)x(\d+)[+-]",
                           self.x("xwininfo", "-root", "-children") or "", re.M)
        vistas = []
        for ventana, ancho, alto in hijas:
            if int(ancho) <= 10 and int(alto) <= 10:
                continue
            datos = self.x("xwininfo", "-id", ventana, "-stats") or ""
            if "IsViewable" in datos and "Override Redirect State: yes" in datos:
                vistas.append(ventana)
        return vistas

    def espera_quieta(self, plazo=PLAZO, que="la pantalla quieta"):
        """Waits until the programs on this display have handled what they were sent: no pop-up
        open and the screen the same over a second, as a user waits before the next key."""
        ultima, desde = None, None
        fin = time.monotonic() + plazo
        while time.monotonic() < fin:
            r = subprocess.run(["import", "-window", "root", "rgb:-"], env=self.entorno(),
                               capture_output=True)
            ahora = time.monotonic()
            if r.stdout != ultima or self.emergentes():
                ultima, desde = r.stdout, ahora
            elif ahora - desde >= 1.0:
                return
            time.sleep(0.2)
        raise Tarde("no llegó " + que)


class _Servidor(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128  # the page polls while it reports: no connection may be refused


class _Oyente(http.server.BaseHTTPRequestHandler):
    """POST /informe: a report from the page. GET /orden: the next script for the page to run, or null."""

    def log_message(self, *_):
        pass

    def _cabeceras(self, codigo=200):
        self.send_response(codigo)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.end_headers()

    def do_POST(self):
        largo = int(self.headers.get("Content-Length", "0"))
        cuerpo = self.rfile.read(largo).decode("utf-8")
        self.server.dueno._llega(json.loads(cuerpo))
        self._cabeceras()

    def do_GET(self):
        if self.path == "/lento":
            # Holds the page's load until the test lets it go (Orvesta.suelta).
            self.server.dueno.suelto.wait(PLAZO * 3)
            self._cabeceras()
            return
        try:
            orden = self.server.dueno.ordenes.get_nowait()
        except queue.Empty:
            orden = None
        self._cabeceras()
        self.wfile.write(json.dumps(orden).encode("utf-8"))


class Orvesta:
    """One run of the program with the test page, a temp data folder and fresh settings.

    `datos`: a data folder to use (kept between runs); else a fresh one.
    `pagina`: a folder with extra or replacement files for the test page.
    """

    def __init__(self, escritorio, args=(), datos=None, pagina=None, entorno=None,
                 programa=PROGRAMA, retenida=False):
        self.escritorio = escritorio
        self.programa = programa
        self.args = list(args)
        self.temporal = tempfile.mkdtemp(prefix="orvesta-e2e-")
        self.datos = datos or os.path.join(self.temporal, "datos")
        self.recursos = os.path.join(self.temporal, "recursos")
        shutil.copytree(os.path.join(AQUI, "pagina"), self.recursos)
        if pagina:
            shutil.copytree(pagina, self.recursos, dirs_exist_ok=True)
        self.extra = entorno or {}
        self.retenida = retenida  # True: the page's load waits for suelta()
        self.suelto = threading.Event()
        self.informes = []
        self.ordenes = queue.Queue()
        self.lineas = []  # (instant, line) from the program's output
        self._cambio = threading.Condition()
        self._siguiente = 0
        self.proceso = None

    # The page's reports.
    def _llega(self, informe):
        with self._cambio:
            informe["_t"] = time.monotonic()
            self.informes.append(informe)
            self._cambio.notify_all()

    def de_tipo(self, tipo, **campos):
        with self._cambio:
            return [i for i in self.informes if i.get("tipo") == tipo
                    and all(i.get(k) == v for k, v in campos.items())]

    def llamadas(self, funcion):
        """The page functions the host called, in order: the arguments of each call."""
        return [i["args"] for i in self.de_tipo("llamada", funcion=funcion)]

    def espera(self, condicion, plazo=PLAZO, que="la condición"):
        """espera() that, when too late, tells what the program said and whether it still runs."""
        try:
            return espera(condicion, plazo, que)
        except Tarde as e:
            estado = self.proceso.poll() if self.proceso else None
            salida = "\n".join(l for _, l in self.lineas[-40:])
            raise Tarde(f"{e} (programa: {'en marcha' if estado is None else estado})\n"
                        f"{salida}") from None

    def espera_carga(self, cuantas=1, plazo=PLAZO):
        return self.espera(lambda: len(self.de_tipo("cargada")) >= cuantas, plazo,
                           f"la carga n.º {cuantas} de la página")

    def evalua(self, script, plazo=PLAZO):
        """Runs `script` as the body of an async function in the page; returns its JSON result.
        A thrown error comes back as {"error": message}."""
        self._siguiente += 1
        n = self._siguiente
        self.ordenes.put({"n": n, "js": script})
        r = self.espera(lambda: self.de_tipo("resultado", n=n), plazo, "el resultado del script")
        return r[0].get("valor")

    def lineas_con(self, texto):
        return [(t, l) for t, l in list(self.lineas) if texto in l]

    def espera_linea(self, texto, cuantas=1, plazo=PLAZO):
        """Waits until the program's output has `cuantas` lines containing `texto`."""
        return espera(lambda: len(self.lineas_con(texto)) >= cuantas, plazo, repr(texto))

    def suelta(self):
        """Lets a held page load finish."""
        self.suelto.set()

    # The process.
    def entorno(self):
        e = self.escritorio.entorno()
        e["TOVEL_DATOS"] = self.datos
        e["ORVESTA_RECURSOS"] = self.recursos
        e.setdefault("GSETTINGS_BACKEND", "memory")
        e["GSETTINGS_SCHEMA_DIR"] = ESQUEMAS
        e["G_MESSAGES_DEBUG"] = "Orvesta"
        if os.geteuid() == 0:
            e["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1"
        e.update(self.extra)
        return e

    def __enter__(self):
        self.servidor = _Servidor(("127.0.0.1", 0), _Oyente)
        self.servidor.dueno = self
        threading.Thread(target=self.servidor.serve_forever, daemon=True).start()
        with open(os.path.join(self.recursos, "web", "puerto.js"), "w") as f:
            f.write(f"window.PUERTO = {self.servidor.server_address[1]};\n")
            f.write(f"window.RETENIDA = {'true' if self.retenida else 'false'};\n")
        self.proceso = self.lanza(*self.args)
        threading.Thread(target=self._lee_errores, daemon=True).start()
        return self

    def lanza(self, *args, esperar=False):
        """Starts the program (again, for a second launch) in this run's environment."""
        # GLib writes debug messages to stdout, warnings to stderr: both are kept, in order.
        salida = subprocess.DEVNULL if esperar else subprocess.PIPE
        p = subprocess.Popen([self.programa, *args], env=self.entorno(), stdout=salida,
                             stderr=subprocess.STDOUT, text=True)
        if esperar:
            p.wait(timeout=PLAZO)
        return p

    def _lee_errores(self):
        for linea in self.proceso.stdout:
            self.lineas.append((time.monotonic(), linea.rstrip("\n")))

    def termina(self, plazo=PLAZO):
        """Waits for the program to end by itself; returns its exit status."""
        return self.proceso.wait(timeout=plazo)

    def __exit__(self, *_):
        if self.proceso and self.proceso.poll() is None:
            self.proceso.terminate()
            try:
                self.proceso.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proceso.kill()
                self.proceso.wait()
        if self.proceso and self.proceso.stdout:
            self.proceso.stdout.close()
        self.suelto.set()
        self.servidor.shutdown()
        self.servidor.server_close()
        shutil.rmtree(self.temporal, ignore_errors=True)

    def hijos(self, nombre):
        """Process ids of this run's child processes whose command name starts with `nombre`."""
        return [pid for pid, padre, comando in procesos()
                if padre == self.proceso.pid and comando.startswith(nombre[:15])]

    def descendientes(self):
        """The program and every process below it."""
        hijos = {}
        for pid, padre, _ in procesos():
            hijos.setdefault(padre, []).append(pid)
        todos, pendientes = [], [self.proceso.pid]
        while pendientes:
            p = pendientes.pop()
            todos.append(p)
            pendientes.extend(hijos.get(p, []))
        return todos

    def escribe_datos(self, texto):
        """Replaces the data file the way another program would: a new file renamed over it."""
        os.makedirs(self.datos, exist_ok=True)
        temporal = os.path.join(self.datos, "fuera.tmp")
        with open(temporal, "w", encoding="utf-8") as f:
            f.write(texto)
        os.replace(temporal, os.path.join(self.datos, "datos.json"))

    def lee_datos(self):
        with open(os.path.join(self.datos, "datos.json"), encoding="utf-8") as f:
            return f.read()


def procesos():
    """(pid, parent's pid, command name) of every process there is."""
    todos = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                campos = f.read()
        except OSError:
            continue
        comando = campos[campos.index("(") + 1:campos.rindex(")")]
        padre = int(campos[campos.rindex(")") + 2:].split()[1])
        todos.append((int(pid), padre, comando))
    return todos


class ConEscritorio(unittest.TestCase):
    """A test with a display and a bus of its own; arranca() runs Orvesta on them."""

    def setUp(self):
        self.escritorio = Escritorio().__enter__()
        self.addCleanup(self.escritorio.__exit__)

    def arranca(self, *args, **kw):
        o = Orvesta(self.escritorio, args=args, **kw).__enter__()
        self.addCleanup(o.__exit__)
        return o

    def simulacro(self, *args):
        p = self.escritorio.simulacro(*args)
        self.addCleanup(p.wait)
        self.addCleanup(p.terminate)
        return p

    def vigia_del_panel(self):
        p = self.escritorio.vigia_del_panel()
        self.addCleanup(p.wait)
        self.addCleanup(p.terminate)
        return p

    def gdbus(self, *args, **kw):
        return self.escritorio.gdbus(*args, **kw)
