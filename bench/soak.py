#!/usr/bin/env python3
"""Soak: the real Orvesta driven from outside for a while, as the page, a panel and a sync tool
would, then checked for growth and for lost data. Bounded in count and time; stops by itself.

    bench/soak.py [--corto] [--programa build/orvesta]

What runs (the full run; --corto runs a tenth of it):
- the page stores 10 000 documents in a row through the bridge ("guarda"), each on the revision
  it got back from the one before (its own, or the file's after a refusal);
- meanwhile another process replaces datos.json 100 times a second for a minute (a new file
  renamed over it), and a panel opens the tray's menu 1 000 times (AboutToShow + GetLayout);
- then 1 000 reminders are scheduled and cancelled: stores whose summary carries sets of ten
  reminders, each store replacing the set, every other one with none, each waited for until the
  program has acted on it (asked the notification server, or refreshed with an empty set).

After a warm-up of every kind, and again at the end, it measures the program's resident size
(VmRSS and smaps_rollup) and its open descriptors. It fails when the heap grows by more than
COTA_ANONIMA or resident memory by more than COTA_MEMORIA, when descriptors grow by more than
COTA_DESCRIPTORES, when a store fails, when an accepted store or an outside revision is lost,
when the file is ever seen torn, or when the program, quit from its tray menu, reports leaks (a
build with -DORVESTA_SANITIZE=ON, where the memory bounds are not applied: AddressSanitizer's
quarantine grows by design).
"""

import argparse
import collections
import contextlib
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

try:
    import dbus
except ImportError:  # dbus-python and dbusmock live in Debian's Python
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    raise

AQUI = os.path.dirname(os.path.abspath(__file__))
RAIZ = os.path.join(AQUI, "..")
sys.path.insert(0, os.path.join(RAIZ, "tests", "e2e"))
from escritorio import Escritorio, Orvesta, espera  # noqa: E402

# The tray tests' logic core: its summary carries the document's tasks and reminders.
NUCLEO = os.path.join(RAIZ, "tests", "menubar", "recursos")
NOTIFICACIONES = "org.freedesktop.Notifications"
SUPRESIONES = os.path.join(AQUI, "soak.supp")

# Every document carries this much padding, so that keeping one copy of each stored text would
# grow the program by 40 MB over the full run: five times the memory bound below.
RELLENO = 4000
# After the warm-up the heap (anonymous memory) may move this much: the allocator's and
# JavaScriptCore's heaps settle in steps of a megabyte or so (seen: under 1 MB for each kind
# run alone, where nothing is kept); a copy of every stored or outside text kept would grow it
# by 40 or 24 MB over the full run, a tenth of that over the short one.
COTA_ANONIMA = 8 * 1024  # kB
# The whole resident size also takes in library code and font files paged in on first use by
# the panel's or the page's paths (seen: up to 4 MB over the short run).
COTA_MEMORIA = 16 * 1024  # kB
# Measured with the program at rest, where nothing of a store is still held: a descriptor kept
# per operation shows as thousands; two allow for a late connection of a library.
COTA_DESCRIPTORES = 2

TAREAS = [{"id": f"t{i}", "t": f"Tarea {i}", "hecha": i % 2 == 0} for i in range(5)]


class Cuenta:
    """What one kind of operation did: how many, and what went wrong."""

    def __init__(self):
        self.hechas = 0
        self.fallos = []

    def falla(self, texto):
        if len(self.fallos) < 20:
            self.fallos.append(texto)
        else:
            self.fallos[-1] = f"... y más ({texto})"


# ---------------------------------------------------------------------------------------------
# The page: stores in a row, each on the revision it got.

GUARDAS = """
const relleno = 'x'.repeat(%(relleno)d), tareas = %(tareas)s;
let {base, marca} = window.estadoSoak;
const R = [];
for (let i = %(desde)d; i < %(hasta)d; i++) {
  const m = 'p' + i;
  const texto = JSON.stringify({rev: base + 1, marca: m, previa: marca, tareas, relleno});
  let g;
  try { g = await tovel({que: 'guarda', json: texto, base}); }
  catch (e) { R.push([m, base, -1, String(e && e.message)]); continue; }
  if (g && g.ok) { R.push([m, base, 1, marca]); base += 1; marca = m; }
  else if (g && typeof g.json === 'string') {
    let d = null;
    try { d = JSON.parse(g.json); } catch (e) {}
    R.push([m, base, 0, d && d.marca, d && d.rev]);
    if (d && Number.isInteger(d.rev)) { base = d.rev; marca = d.marca; }
  } else R.push([m, base, -1, JSON.stringify(g)]);
}
window.estadoSoak = {base, marca};
return R;
"""


class Pagina:
    def __init__(self, orvesta, registro):
        self.o = orvesta
        self.registro = registro  # marca -> document facts, shared with the outside writer
        self.siguiente = 0
        self.cuenta = Cuenta()
        self.aceptadas = []  # (marca, previa)
        self.rechazos = 0

    def empieza(self):
        d = json.loads(self.o.evalua("return (await tovel({que: 'carga'})).json"))
        self.o.evalua(f"window.estadoSoak = {{base: {d['rev']}, marca: {json.dumps(d['marca'])}}};"
                      " return null")

    def guarda(self, cuantas, lote=500):
        while cuantas > 0:
            n = min(lote, cuantas)
            script = GUARDAS % {"relleno": RELLENO, "tareas": json.dumps(TAREAS),
                                "desde": self.siguiente, "hasta": self.siguiente + n}
            r = self.o.evalua(script, plazo=600)
            if not isinstance(r, list):
                raise RuntimeError(f"la página no devolvió sus guardados: {r}")
            for fila in r:
                self.cuenta.hechas += 1
                marca, base, estado = fila[0], fila[1], fila[2]
                if estado == 1:
                    self.registro.pon(marca, rev=base + 1, previa=fila[3], fuera=False)
                    self.aceptadas.append(marca)
                elif estado == 0:
                    self.rechazos += 1
                    vista, rev = fila[3], fila[4]
                    if not self.registro.conocida(vista, rev):
                        self.cuenta.falla(f"{marca}: el rechazo trajo un documento desconocido "
                                          f"({vista!r}, rev {rev})")
                else:
                    self.cuenta.falla(f"{marca}: {fila[3]}")
            self.siguiente += n
            cuantas -= n

    def guarda_una(self, extra):
        """One store of a document with `extra` members, on the file's revision if the page's
        is behind (a last outside change it has not stored on yet); True when accepted."""
        marca = f"p{self.siguiente}"
        self.siguiente += 1
        script = (f"const extra = {json.dumps(extra)}, tareas = {json.dumps(TAREAS)};"
                  "for (let intento = 0; intento < 3; intento++) {"
                  "  const {base, marca} = window.estadoSoak;"
                  f"  const d = Object.assign({{rev: base + 1, marca: '{marca}', previa: marca,"
                  "                             tareas}, extra);"
                  "  const g = await tovel({que: 'guarda', json: JSON.stringify(d), base});"
                  "  if (g.ok) { window.estadoSoak = {base: base + 1, marca: d.marca};"
                  "              return [base, marca]; }"
                  "  if (typeof g.json !== 'string') return g;"
                  "  const f = JSON.parse(g.json);"
                  "  window.estadoSoak = {base: f.rev, marca: f.marca};"
                  "}"
                  "return 'rechazado tres veces';")
        r = self.o.evalua(script)
        if not isinstance(r, list):
            self.cuenta.falla(f"{marca}: {r}")
            return False
        self.registro.pon(marca, rev=r[0] + 1, previa=r[1], fuera=False)
        self.aceptadas.append(marca)
        return True


class Registro:
    """Every document that reached the file: by marca, with its revision and its predecessor."""

    def __init__(self):
        self.cerrojo = threading.Lock()
        self.docs = {}
        self.orden = []
        self.revs = {}
        self.repetidas = 0
        self.fuera = 0

    def pon(self, marca, rev, previa, fuera):
        with self.cerrojo:
            self.docs[marca] = {"rev": rev, "previa": previa, "fuera": fuera}
            self.orden.append(marca)
            if rev in self.revs:
                self.repetidas += 1
            self.revs[rev] = marca

    def marca_de_fuera(self):
        with self.cerrojo:
            self.fuera += 1
            return f"f{self.fuera}"

    def por_rev(self, rev):
        with self.cerrojo:
            return self.revs.get(rev)

    def conocida(self, marca, rev):
        with self.cerrojo:
            d = self.docs.get(marca)
            return d is not None and d["rev"] == rev


# ---------------------------------------------------------------------------------------------
# Another process: a sync tool replacing the file.

class Fuera(threading.Thread):
    """Replaces datos.json `por_segundo` times a second for `segundos`: reads what is there and
    renames a new document over it, a revision far ahead so that no store of the page can have
    taken it meanwhile (every revision in the run stays unique)."""

    SALTO = 1000

    def __init__(self, datos, registro, por_segundo, segundos):
        super().__init__(daemon=True)
        self.datos, self.registro = datos, registro
        self.por_segundo, self.segundos = por_segundo, segundos
        self.cuenta = Cuenta()

    def run(self):
        ruta = os.path.join(self.datos, "datos.json")
        temporal = os.path.join(self.datos, "sincroniza.tmp")
        inicio = time.monotonic()
        total = int(self.por_segundo * self.segundos)
        for k in range(total):
            # Paced on the clock, so a slow moment is caught up and the rate holds on average.
            pausa = inicio + k / self.por_segundo - time.monotonic()
            if pausa > 0:
                time.sleep(pausa)
            try:
                with open(ruta, encoding="utf-8") as f:
                    texto = f.read()
                visto = json.loads(texto)
            except (OSError, ValueError) as e:
                self.cuenta.falla(f"datos.json no se pudo leer entero: {e}")
                continue
            marca = self.registro.marca_de_fuera()
            rev = visto["rev"] + self.SALTO
            doc = {"rev": rev, "marca": marca, "previa": visto.get("marca"), "tareas": TAREAS,
                   "relleno": "y" * RELLENO}
            with open(temporal, "w", encoding="utf-8") as f:
                json.dump(doc, f)
            self.registro.pon(marca, rev=rev, previa=visto.get("marca"), fuera=True)
            os.replace(temporal, ruta)
            self.cuenta.hechas += 1


# ---------------------------------------------------------------------------------------------
# A panel: the tray's menu opened.

class Panel(threading.Thread):
    def __init__(self, direccion, servicio, veces):
        super().__init__(daemon=True)
        self.direccion, self.servicio, self.veces = direccion, servicio, veces
        self.cuenta = Cuenta()

    def run(self):
        bus = dbus.bus.BusConnection(self.direccion)
        try:
            menu = dbus.Interface(bus.get_object(self.servicio, "/MenuBar"),
                                  "com.canonical.dbusmenu")
            for _ in range(self.veces):
                try:
                    menu.AboutToShow(dbus.Int32(0))
                    _, raiz = menu.GetLayout(dbus.Int32(0), dbus.Int32(-1),
                                             dbus.Array([], signature="s"))
                    etiquetas = [str(h[1].get("label", "")) for h in raiz[2]]
                    if "Salir de Orvesta" not in etiquetas:
                        self.cuenta.falla(f"un menú sin «Salir de Orvesta»: {etiquetas}")
                except dbus.DBusException as e:
                    self.cuenta.falla(str(e))
                self.cuenta.hechas += 1
        finally:
            bus.close()


def salir_desde_la_bandeja(bus, servicio):
    menu = dbus.Interface(bus.get_object(servicio, "/MenuBar"), "com.canonical.dbusmenu")
    menu.AboutToShow(dbus.Int32(0))
    _, raiz = menu.GetLayout(dbus.Int32(0), dbus.Int32(-1), dbus.Array([], signature="s"))
    for hijo in raiz[2]:
        if str(hijo[1].get("label", "")) == "Salir de Orvesta":
            menu.Event(dbus.Int32(hijo[0]), "clicked", dbus.String("", variant_level=1),
                       dbus.UInt32(0))
            return
    raise RuntimeError("el menú no tiene «Salir de Orvesta»")


# ---------------------------------------------------------------------------------------------
# Reminders: sets scheduled and replaced.

class Recordatorios:
    def __init__(self, orvesta, pagina, bus):
        self.o, self.pagina = orvesta, pagina
        servidor = bus.get_object(NOTIFICACIONES, "/org/freedesktop/Notifications")
        self.servidor = dbus.Interface(servidor, "org.freedesktop.DBus.Mock")
        self.cuenta = Cuenta()
        self.vuelta = 0

    def preguntas(self):
        return sum(1 for c in self.servidor.GetCalls() if str(c[1]) == "GetCapabilities")

    def vueltas(self, cuantas, por_vuelta=10):
        """`cuantas` stores: the even ones with `por_vuelta` new reminders, the odd ones none."""
        for _ in range(cuantas):
            con = self.vuelta % 2 == 0
            ahora = time.time() * 1000
            avisos = [{"id": f"a{self.vuelta}-{j}", "t": f"Aviso {self.vuelta}.{j}",
                       "cuerpo": "Dentro de un rato", "ir": "agenda",
                       "ms": ahora + 2 * 3600_000 + j * 60_000}
                      for j in range(por_vuelta if con else 0)]
            refrescos = len(self.o.lineas_con("refresco"))
            preguntas = self.preguntas()
            if not self.pagina.guarda_una({"avisos": avisos}):
                self.cuenta.falla(f"vuelta {self.vuelta}: el guardado no se aceptó")
            try:
                self.o.espera(lambda: len(self.o.lineas_con("refresco")) > refrescos,
                              que="el refresco tras el guardado")
                if con:
                    espera(lambda: self.preguntas() > preguntas, que="la pregunta al servidor")
                    self.cuenta.hechas += len(avisos)
            except AssertionError as e:
                self.cuenta.falla(f"vuelta {self.vuelta}: {e}")
            self.vuelta += 1


# ---------------------------------------------------------------------------------------------
# Measures.

def medida(pid):
    with open(f"/proc/{pid}/status") as f:
        estado = dict(l.split(":", 1) for l in f if ":" in l)
    rollup = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for l in f:
            partes = l.split()
            if len(partes) == 3 and partes[2] == "kB":
                rollup[partes[0].rstrip(":")] = int(partes[1])
    return {"VmRSS": int(estado["VmRSS"].split()[0]), "Rss": rollup.get("Rss", 0),
            "Pss": rollup.get("Pss", 0), "Anonymous": rollup.get("Anonymous", 0),
            "Private_Dirty": rollup.get("Private_Dirty", 0),
            "fds": len(os.listdir(f"/proc/{pid}/fd"))}


def en_reposo(pid, segundos=3):
    """Measures after the program has had time to finish what it was asked: the smallest of a
    few samples, so that a moment's work in flight does not count as growth. Also the
    descriptors of the sample with fewest, to name what grew."""
    time.sleep(segundos)
    muestras, abiertos = [], None
    for _ in range(5):
        m = medida(pid)
        if not muestras or m["fds"] < min(x["fds"] for x in muestras):
            abiertos = descriptores(pid)
        muestras.append(m)
        time.sleep(0.4)
    return {k: min(m[k] for m in muestras) for k in muestras[0]}, abiertos


def descriptores(pid):
    salida = {}
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            salida[fd] = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            pass
    return salida


def biblioteca_asan(programa):
    """The AddressSanitizer runtime the program links, if it is built with it."""
    r = subprocess.run(["ldd", programa], capture_output=True, text=True)
    m = re.search(r"libasan\.so\S*\s+=>\s+(\S+)", r.stdout)
    return m.group(1) if m else None


# ---------------------------------------------------------------------------------------------
# Data checks.

def perdidas(registro, final):
    """Documents that left the file without anything having seen them.

    An outside revision must be the file at the end, or the base of a later document: the writer
    reads before each replacement, so only a store of the page can have replaced it unseen, and
    the program accepts a store only on the file's revision.
    An accepted store must be the file, or the base of a later document, or have been renamed
    over by the outside writer after it had read an earlier document of the same line (the sync
    tool's own race, which the program cannot see)."""
    docs = registro.docs
    bases = {d["previa"] for d in docs.values()}
    leidas_fuera = {d["previa"] for d in docs.values() if d["fuera"]}
    pisadas_fuera = 0
    perdidas_pagina, perdidas_fuera = [], []
    for marca, d in docs.items():
        if marca == final or marca in bases:
            continue
        if d["fuera"]:
            perdidas_fuera.append(marca)
            continue
        antes, vistos = d["previa"], 0
        while antes is not None and antes not in leidas_fuera and vistos < 1000:
            antes, vistos = docs.get(antes, {}).get("previa"), vistos + 1
        if antes in leidas_fuera:
            pisadas_fuera += 1
        else:
            perdidas_pagina.append(marca)
    return perdidas_pagina, perdidas_fuera, pisadas_fuera


# ---------------------------------------------------------------------------------------------

SALIDA = os.path.join(tempfile.gettempdir(), "soak-salida.txt")


@contextlib.contextmanager
def guarda_salida(o):
    """On the way out of a failed run, keeps what the program said, for its cause."""
    try:
        yield
    except BaseException:
        time.sleep(1)
        with open(SALIDA, "w") as f:
            f.write("\n".join(l for _, l in o.lineas))
        print(f"soak: la salida del programa está en {SALIDA}", file=sys.stderr)
        raise


def ronda(o, pagina, registro, bus, servicio, recordatorios, guardas, por_segundo, segundos,
          aperturas, vueltas):
    """One pass of every kind: the stores with the outside writer and the panel alongside, then
    the reminders. Returns the three concurrent actors for their counts."""
    fuera = Fuera(o.datos, registro, por_segundo, segundos)
    panel = Panel(o.escritorio.bus, servicio, aperturas)
    fuera.start()
    panel.start()
    pagina.guarda(guardas)
    plazo = time.monotonic() + segundos + 60
    for hilo in (fuera, panel):
        hilo.join(max(1, plazo - time.monotonic()))
        if hilo.is_alive():
            raise RuntimeError("un actor de fuera no acabó a tiempo")
    # The page learns of the last outside revision on its next refused store.
    recordatorios.vueltas(vueltas)
    return fuera, panel


def main():
    a = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    a.add_argument("--corto", action="store_true", help="a tenth of the run, for CI")
    a.add_argument("--programa", default=os.path.join(RAIZ, "build", "orvesta"))
    a.add_argument("--reposo", type=float, default=3,
                   help="seconds at rest before each measure")
    a.add_argument("--solo", choices=("guardas", "fuera", "bandeja", "avisos"),
                   help="only this kind of operation, to find what grows")
    args = a.parse_args()
    escala = 10 if args.corto else 1
    guardas, segundos, aperturas = 10_000 // escala, 60 // escala, 1_000 // escala
    vueltas = 200 // escala  # half of them carry ten reminders: 1 000 in all (100 with --corto)
    if args.solo:
        guardas, segundos, aperturas, vueltas = (
            n if args.solo == k else 0 for k, n in
            (("guardas", guardas), ("fuera", segundos), ("bandeja", aperturas),
             ("avisos", vueltas)))
    extra = {"ASAN_OPTIONS": "detect_leaks=1", "UBSAN_OPTIONS": "print_stacktrace=1",
             "LSAN_OPTIONS": "print_suppressions=0:suppressions=" + SUPRESIONES}
    asan = biblioteca_asan(args.programa)
    if asan:
        # The web extension is built with the program and loaded by WebKit's web process, which
        # is not: the runtime has to be there first.
        extra["LD_PRELOAD"] = asan
    comienzo = time.monotonic()
    fallos = []

    with Escritorio() as escritorio:
        actores = [escritorio.vigia_del_panel(),
                   escritorio.simulacro("--template", "notification_daemon")]
        bus = dbus.bus.BusConnection(escritorio.bus)
        try:
            espera(lambda: bus.name_has_owner(NOTIFICACIONES), que=NOTIFICACIONES)
            registro = Registro()
            o = Orvesta(escritorio, programa=args.programa, pagina=NUCLEO, entorno=extra)
            o.escribe_datos(json.dumps({"rev": 1, "marca": "inicio", "previa": None,
                                        "tareas": TAREAS}))
            registro.pon("inicio", rev=1, previa=None, fuera=True)
            with o, guarda_salida(o):
                o.espera_carga(plazo=120)
                cargada = time.monotonic()
                servicio = escritorio.servicio_de_bandeja()
                pagina = Pagina(o, registro)
                pagina.empieza()
                recordatorios = Recordatorios(o, pagina, bus)

                # Warm-up: a little of every kind, so that what is made once is made.
                ronda(o, pagina, registro, bus, servicio, recordatorios, guardas // 20, 100,
                      2 if segundos else 0, aperturas // 20, 4 if vueltas else 0)
                # WebKit's memory pressure monitor opens its /proc and cgroup files (seven
                # descriptors) some seconds after the load.
                time.sleep(max(0.0, cargada + 10 - time.monotonic()))
                antes, fds_antes = en_reposo(o.proceso.pid, args.reposo)

                calientes = (pagina.cuenta.hechas, recordatorios.cuenta.hechas)
                fuera, panel = ronda(o, pagina, registro, bus, servicio, recordatorios,
                                     guardas, 100, segundos, aperturas, vueltas)
                despues, fds_despues = en_reposo(o.proceso.pid, args.reposo)

                final = json.loads(o.lee_datos()).get("marca")
                salir_desde_la_bandeja(bus, servicio)
                estado = o.termina(plazo=120)
                time.sleep(1)  # the last of its output is read
        finally:
            bus.close()
            for p in actores:
                p.terminate()
                p.wait()

    hechas = pagina.cuenta.hechas - calientes[0]
    avisos = recordatorios.cuenta.hechas - calientes[1]
    print(f"soak{' (corto)' if args.corto else ''}: {time.monotonic() - comienzo:.0f} s, "
          f"programa {args.programa}")
    print(f"  guardados seguidos desde la página: {hechas} (rechazados por una revisión de "
          f"fuera, con el calentamiento: {pagina.rechazos})")
    print(f"  reemplazos de fuera: {fuera.cuenta.hechas} en {segundos} s")
    print(f"  aperturas del menú de la bandeja: {panel.cuenta.hechas}")
    print(f"  recordatorios programados y cancelados: {avisos} en {vueltas} guardados")
    for nombre, m in (("inicio", antes), ("final", despues)):
        print(f"  {nombre}: VmRSS {m['VmRSS']} kB, Rss {m['Rss']} kB, Pss {m['Pss']} kB, "
              f"anónima {m['Anonymous']} kB, privada sucia {m['Private_Dirty']} kB, "
              f"descriptores {m['fds']}")

    for c, que in ((pagina.cuenta, "guardado"), (fuera.cuenta, "reemplazo de fuera"),
                   (panel.cuenta, "menú"), (recordatorios.cuenta, "recordatorio")):
        fallos += [f"{que}: {f}" for f in c.fallos]
    crece = despues["VmRSS"] - antes["VmRSS"]
    crece_anonima = despues["Anonymous"] - antes["Anonymous"]
    if asan:
        print(f"  (AddressSanitizer: la memoria residente crece {crece} kB por su cuarentena; "
              "sin cota)")
    else:
        if crece_anonima > COTA_ANONIMA:
            fallos.append(f"la memoria anónima creció {crece_anonima} kB "
                          f"(cota {COTA_ANONIMA} kB)")
        if crece > COTA_MEMORIA:
            fallos.append(f"la memoria residente creció {crece} kB (cota {COTA_MEMORIA} kB)")
    if despues["fds"] - antes["fds"] > COTA_DESCRIPTORES:
        nuevos = sorted((collections.Counter(fds_despues.values())
                         - collections.Counter(fds_antes.values())).elements())
        fallos.append(f"los descriptores crecieron de {antes['fds']} a {despues['fds']} "
                      f"(cota +{COTA_DESCRIPTORES}): {nuevos[:10]}")
    if registro.repetidas:
        fallos.append(f"{registro.repetidas} revisiones repetidas: la comprobación no vale")
    if final not in registro.docs:
        fallos.append(f"el archivo final es un documento desconocido ({final!r})")
    pagina_perdidas, fuera_perdidas, pisadas = perdidas(registro, final)
    print(f"  datos, con el calentamiento: {len(pagina.aceptadas)} guardados aceptados y "
          f"{registro.fuera} revisiones de fuera; perdidos {len(pagina_perdidas)} guardados y "
          f"{len(fuera_perdidas)} revisiones de fuera; {pisadas} guardados pisados por el "
          "sincronizador, que leyó antes de que llegaran")
    if pagina_perdidas or fuera_perdidas:
        ruta = os.path.join(tempfile.gettempdir(), "soak-registro.json")
        with open(ruta, "w") as f:
            json.dump({"final": final, "documentos": registro.docs, "orden": registro.orden}, f)
        print(f"  cada documento, con su base, en orden de llegada: {ruta}")
    if pagina_perdidas:
        fallos.append(f"guardados aceptados y perdidos: {pagina_perdidas[:10]}")
    if fuera_perdidas:
        fallos.append(f"revisiones de fuera pisadas sin verlas: {fuera_perdidas[:10]}")
    # Only the program's own: WebKit's processes, sanitized too by the preload, are not ours.
    fugas = [l for _, l in o.lineas
             if re.match(rf"=={o.proceso.pid}==ERROR: \w+Sanitizer", l) or ": runtime error: " in l]
    if estado != 0:
        fallos.append(f"el programa acabó con {estado}")
    if fugas:
        fallos += fugas
        with open(SALIDA, "w") as f:
            f.write("\n".join(l for _, l in o.lineas))
        print(f"  la salida del programa, con sus fugas: {SALIDA}")
    if fallos:
        print("soak: FALLA")
        for f in fallos:
            print("  - " + f)
        sys.exit(1)
    print("soak: bien")


if __name__ == "__main__":
    main()
