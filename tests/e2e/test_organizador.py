"""The shipped organizer in the real program: the page, the tray and the reminders agree."""

import json
import os
import re
import shutil
import tempfile
import unittest

from escritorio import espera
from organizador import ConOrganizador

AVISOS = "org.freedesktop.Notifications"
RUTA_AVISOS = "/org/freedesktop/Notifications"


class ConBandeja(ConOrganizador):
    """A panel's view of the tray: a watcher on the bus, and the menu read as a panel reads it."""

    def setUp(self):
        super().setUp()
        self.vigia_del_panel()

    def servicio(self):
        return self.escritorio.servicio_de_bandeja()

    def menu(self):
        s = self.servicio()
        self.gdbus(s, "/MenuBar", "com.canonical.dbusmenu.AboutToShow", "0")
        return self.gdbus(s, "/MenuBar", "com.canonical.dbusmenu.GetLayout", "0", "int32 -1", "[]")

    def elemento(self, etiqueta):
        """The menu item's id with that label once the menu shows it."""
        def busca():
            m = re.search(r"\((\d+), \{[^}]*'label': <'" + re.escape(etiqueta) + "'>", self.menu() or "")
            return m and m.group(1)
        return espera(busca, que="«" + etiqueta + "» en el menú")

    def pulsa(self, etiqueta):
        self.gdbus(self.servicio(), "/MenuBar", "com.canonical.dbusmenu.Event",
                   self.elemento(etiqueta), "clicked", "<''>", "0")


class PaginaYBandeja(ConBandeja):
    def test_oculta_no_se_redibuja_y_al_mostrarse_se_pone_al_dia(self):
        # Started at login: the window is hidden, and the page's clock leaves it be.
        o = self.organizador("--inicio-sesion")
        o.espera_carga()
        r = o.evalua("""
            window.dibujos = 0;
            const dibuja = O.dibuja;
            O.dibuja = (...a) => { dibujos++; return dibuja.apply(O, a); };
            O.reloj();
            return {oculta: document.hidden, dibujos};""")
        self.assertEqual(r, {"oculta": True, "dibujos": 0})
        self.pulsa("Abrir Orvesta")
        r = o.evalua("await hasta(() => !document.hidden && dibujos > 0); return dibujos;")
        self.assertGreaterEqual(r, 1)

    def test_una_tarea_de_la_pagina_se_marca_desde_la_bandeja(self):
        o = self.organizador()
        o.espera_carga()
        o.evalua("""
            O.ir('tareas');
            const campo = document.querySelector('[data-campo="tareas-nueva"]');
            campo.value = 'Llamar al banco';
            campo.form.requestSubmit();
            await hasta(() => !O.guardando());""")
        self.assertEqual(json.loads(o.lee_datos())["tareas"][0]["t"], "Llamar al banco")

        self.pulsa("Llamar al banco")
        hecha = o.evalua("""
            await hasta(() => O.datos.tareas[0].hecha);
            O.ir('hoy');
            const fila = [...document.querySelectorAll('#vista li')]
              .find((li) => li.textContent.includes('Llamar al banco'));
            return { marcada: fila.querySelector('input[type=checkbox]').checked, clase: fila.className };""")
        self.assertEqual(hecha, {"marcada": True, "clase": "hecha"})
        # Done: no longer among the tray's pending tasks.
        espera(lambda: "Llamar al banco" not in (self.menu() or ""), que="la tarea fuera del menú")

    def test_el_tiempo_de_la_pagina_lo_para_la_bandeja(self):
        o = self.organizador()
        o.espera_carga()
        o.evalua("""
            O.ir('tiempo');
            const campo = document.querySelector('[data-campo="tiempo-t"]');
            campo.value = 'Edición del corto';
            campo.form.requestSubmit();
            await hasta(() => document.getElementById('parar'));
            await hasta(() => !O.guardando());""")
        self.pulsa("Parar tiempo de Edición del corto")
        r = o.evalua("""
            await hasta(() => O.datos.cronos.length && O.datos.cronos[0].fin != null);
            return { boton: !!document.getElementById('parar'), crono: O.resumen().crono };""")
        self.assertEqual(r, {"boton": False, "crono": None})
        espera(lambda: "Parar tiempo" not in (self.menu() or ""), que="el menú sin tiempo en marcha")

    def test_un_aviso_de_la_pagina_llega_y_su_clic_abre_la_agenda(self):
        self.simulacro("--template", "notification_daemon")
        espera(lambda: self.gdbus(AVISOS, RUTA_AVISOS, "org.freedesktop.DBus.Peer.Ping"),
               que="el servidor de avisos")
        o = self.organizador()
        o.espera_carga()
        # An event two minutes ahead, with its warning one minute before: the next minute to begin.
        o.evalua("""
            let ini = new Date(Math.floor(Date.now() / 60000) * 60000 + 120000);
            if (ini - Date.now() < 65000) ini = new Date(+ini + 60000);
            const dos = (n) => String(n).padStart(2, '0');
            O.ir('agenda');
            O.borradores.set('agenda-t', 'Reunión con Ana');
            O.dibuja();
            const f = document.querySelector('#vista form');
            f.querySelector('[aria-label="Día: evento nuevo"]').value = N.fechas.dia(+ini);
            f.querySelector('[aria-label="Empieza: evento nuevo"]').value = dos(ini.getHours()) + ':' + dos(ini.getMinutes());
            f.querySelector('[aria-label="Acaba: evento nuevo"]').value = dos(ini.getHours()) + ':' + dos(ini.getMinutes());
            f.querySelectorAll('select')[1].value = '5';
            f.querySelectorAll('select')[1].value = '0';
            f.requestSubmit();
            await hasta(() => !O.guardando());
            O.ir('hoy');""")
        # The warning at the event's own start ("Avisar al empezar").
        def notificada():
            r = self.gdbus(AVISOS, RUTA_AVISOS, "org.freedesktop.DBus.Mock.GetCalls")
            return r if r and "'Notify'" in r and "Reunión con Ana" in r else None
        llamada = espera(notificada, plazo=200, que="la notificación")
        self.assertIn("A las ", llamada)
        # Kept until dismissed, whichever way the server keeps one; its action says what it does.
        self.assertIn("['default', 'Abrir']", llamada)
        self.assertIn("'urgency': <byte 0x02>", llamada)
        self.assertIn("'resident': <true>", llamada)
        self.assertRegex(llamada, r"}>, <0>\]")
        self.gdbus(AVISOS, RUTA_AVISOS, "org.freedesktop.DBus.Mock.EmitSignal", AVISOS,
                   "ActionInvoked", "us", "[<uint32 1>, <'default'>]")
        self.assertEqual(o.evalua("await hasta(() => O.vistaActual() === 'agenda'); return O.vistaActual()"),
                         "agenda")


class Pagina(ConOrganizador):
    def test_una_captura_por_enlace_llega_a_capturar(self):
        o = self.organizador()
        o.espera_carga()
        o.lanza("orvesta://apunta?texto=Hola%20mundo", esperar=True)
        r = o.evalua("""
            await hasta(() => O.vistaActual() === 'captura' && document.querySelector('#capturas'));
            await hasta(() => !O.guardando());
            return [...document.querySelectorAll('#capturas .texto')].map((e) => e.textContent);""")
        self.assertEqual(r, ["Hola mundo"])
        self.assertEqual([c["t"] for c in json.loads(o.lee_datos())["capturas"]], ["Hola mundo"])

    def test_lo_que_se_escribe_sobrevive_a_datos_de_fuera_y_otra_copia_gana(self):
        o = self.organizador()
        o.espera_carga()
        o.evalua("""
            O.nuevaTarea('Primera');
            await hasta(() => !O.guardando());
            O.ir('captura');
            const campo = document.querySelector('[data-campo="captura-t"]');
            campo.focus();
            campo.value = 'a medio escri';
            campo.dispatchEvent(new Event('input'));
            campo.setSelectionRange(3, 3);""")
        # Another program replaces the file: the page adopts it at once, the typing stays.
        fuera = json.loads(o.lee_datos())
        fuera["rev"] += 1
        fuera["tareas"].append({"id": "fuera1", "t": "De fuera", "hecha": False})
        o.escribe_datos(json.dumps(fuera))
        r = o.evalua("""
            await hasta(() => O.datos.tareas.some((t) => t.id === 'fuera1'));
            const campo = document.activeElement;
            return [campo.dataset.campo, campo.value, campo.selectionStart];""")
        self.assertEqual(r, ["captura-t", "a medio escri", 3])

        # A store prepared on an older copy is refused: the other copy wins and the user is told.
        o.evalua("""
            const viejo = O.datos.rev;
            O.datos.rev = viejo - 1;
            O.nuevaTarea('Perdida');
            await O.guardaYa();""")
        r = o.evalua("""
            await hasta(() => document.getElementById('aviso').textContent.includes('Otra copia'));
            return O.datos.tareas.map((t) => t.t);""")
        self.assertNotIn("Perdida", r)
        self.assertIn("De fuera", r)
        self.assertNotIn("Perdida", o.lee_datos())

    def test_con_el_teclado_solo(self):
        o = self.organizador()
        o.espera_carga()
        ventana = espera(self.escritorio.ventanas_visibles, que="la ventana")[0]
        self.escritorio.x("xdotool", "windowfocus", "--sync", ventana)
        # Alt+3 opens Tareas with its field ready; typing and Enter add the task.
        self.escritorio.x("xdotool", "key", "--clearmodifiers", "alt+3", comprueba=True)
        self.assertEqual(o.evalua("await hasta(() => O.vistaActual() === 'tareas'); "
                                  "return document.activeElement.dataset.campo"), "tareas-nueva")
        self.escritorio.x("xdotool", "type", "--delay", "30", "Pedir cita", comprueba=True)
        self.escritorio.x("xdotool", "key", "Return", comprueba=True)
        self.assertEqual(o.evalua("await hasta(() => O.datos.tareas.length); return O.datos.tareas[0].t"),
                         "Pedir cita")
        # Past the day's and the hour's parts and the button, Tab reaches the new task's box;
        # Space marks it.
        enfocado = None
        for _ in range(20):
            self.escritorio.x("xdotool", "key", "Tab", comprueba=True)
            enfocado = o.evalua("await espera(50); const a = document.activeElement; "
                                "return [a.type, a.closest('li') && a.closest('li').querySelector('.texto').value]")
            if enfocado[0] == "checkbox":
                break
        self.assertEqual(enfocado, ["checkbox", "Pedir cita"])
        self.escritorio.x("xdotool", "key", "space", comprueba=True)
        self.assertTrue(o.evalua("await hasta(() => O.datos.tareas[0].hecha); return O.datos.tareas[0].hecha"))
        # Alt+1 goes back to Hoy, where it shows done.
        self.escritorio.x("xdotool", "key", "--clearmodifiers", "alt+1", comprueba=True)
        self.assertEqual(o.evalua("await hasta(() => O.vistaActual() === 'hoy'); "
                                  "return document.querySelector('#vista li.hecha').textContent"), "Pedir cita")

    def test_el_presupuesto_lleva_la_fuente_y_escapa_lo_escrito(self):
        o = self.organizador()
        o.espera_carga()
        html = o.evalua("""return O.presupuestoHtml({ nombre: 'Casa <nueva>', cliente: 'A & B',
            notas: 'Sin FUENTE de más',
            presupuesto: { lineas: [{ t: '<script>x()</script>', importe: 1200.5 },
                                    { t: 'FUENTE DE ALIMENTACIÓN 12V', importe: 30 }] } });""")
        self.assertIn("src:url(FUENTE)", html)
        # The host replaces every mark: what the user wrote never holds it, and reads the same.
        self.assertEqual(html.count("FUENTE"), 1)
        self.assertIn("FUENT&#69; DE ALIMENTACIÓN 12V", html)
        self.assertIn("Sin FUENT&#69; de más", html)
        self.assertIn("Casa &lt;nueva&gt; · A &amp; B", html)
        self.assertIn("&lt;script&gt;x()&lt;/script&gt;", html)
        self.assertNotIn("<script>", html)
        self.assertIn("1.200,50\u00a0€", html)

    def test_un_destino_que_no_es_una_vista_lleva_a_hoy(self):
        o = self.organizador()
        o.espera_carga()
        o.evalua("O.ir('tareas'); return null;")
        # Names every object has are no views: the page goes to Hoy and keeps drawing.
        for destino in ("constructor", "toString"):
            with self.subTest(destino=destino):
                o.lanza("orvesta://" + destino, esperar=True)
                r = o.evalua("await hasta(() => O.vistaActual() !== 'tareas'); "
                             "const v = O.vistaActual(); O.ir('tareas'); return v;")
                self.assertEqual(r, "hoy")
        r = o.evalua("ir('__proto__'); ir('hasOwnProperty'); O.dibuja(); "
                     "return [O.vistaActual(), errores];")
        self.assertEqual(r, ["hoy", []])
        # Outside changes still show.
        o.escribe_datos(json.dumps({"rev": 50, "tareas": [
            {"id": "f", "t": "Vista de fuera", "hecha": False}]}))
        r = o.evalua("await hasta(() => O.datos.rev === 50); O.ir('tareas'); "
                     "await hasta(() => [...document.querySelectorAll('#vista input.texto')]"
                     ".some((e) => e.value === 'Vista de fuera')); return errores;")
        self.assertEqual(r, [])

    def test_un_aviso_de_recuperacion_se_muestra(self):
        carpeta = tempfile.mkdtemp(prefix="orvesta-recupera-")
        self.addCleanup(shutil.rmtree, carpeta, True)
        os.makedirs(os.path.join(carpeta, "copias"))
        with open(os.path.join(carpeta, "copias", "2024-05-01.json"), "w") as f:
            f.write(json.dumps({"rev": 7, "tareas": [{"id": "r", "t": "Recuperada", "hecha": False}]}))
        with open(os.path.join(carpeta, "datos.json"), "w") as f:
            f.write("{roto")
        o = self.organizador(datos=carpeta)
        o.espera_carga()
        r = o.evalua("""
            await hasta(() => document.getElementById('aviso').textContent);
            return [document.getElementById('aviso').textContent, O.datos.tareas.map((t) => t.t)];""")
        self.assertEqual(r, ["El archivo de datos estaba dañado. Se ha recuperado la copia del 2024-05-01.",
                             ["Recuperada"]])


if __name__ == "__main__":
    unittest.main()


DIA_DE_EJEMPLO = r"""
  const F = N.fechas, hoy = F.dia(Date.now()), dia = (n) => F.sumaDias(hoy, n);
  const ahora = Date.now(), hace = (min) => ahora - min * 60000;
  const hm = (ms) => F.hora(ms);
  const pronto = hm(ahora + 25 * 60000), luego = hm(ahora + 85 * 60000);
  const d = O.vacio();
  d.eventos = [
    { id: 'e1', t: 'Rodaje del anuncio', fecha: hoy, ini: pronto, fin: luego, tipo: 'rodaje', lugar: 'Plató 2', aviso: 15 },
    { id: 'e2', t: 'Reunión con Marta', fecha: hoy, ini: '18:30', fin: '19:00', tipo: 'reunion', lugar: 'Café Central' },
    { id: 'e3', t: 'Gimnasio', fecha: dia(1), ini: '08:00', fin: '09:00', tipo: 'gym' },
    { id: 'e4', t: 'Entrega del montaje', fecha: dia(3), ini: '12:00', fin: '13:00', tipo: 'edicion' },
    { id: 'e5', t: 'Clase de inglés', fecha: dia(-7), ini: '20:00', fin: '21:00', tipo: 'personal',
      repite: { cada: 'semana', dias: [2, 4] } },
  ];
  d.tareas = [
    { id: 't1', t: 'Enviar el presupuesto a Marta', fecha: hoy, hora: '12:00', hecha: false },
    { id: 't2', t: 'Renovar el seguro del equipo', fecha: dia(-1), hecha: false },
    { id: 't3', t: 'Comprar tarjetas SD', hecha: false },
    { id: 't4', t: 'Copiar el material de ayer', hecha: true, hechaEn: hace(90) },
    { id: 't5', t: 'Preparar la lista de planos', fecha: dia(2), hecha: false },
    { id: 't6', t: 'Regar las plantas', fecha: dia(-3), hora: '21:00', repite: { cada: 'dia' }, hechas: [dia(-1)] },
  ];
  d.habitos = [
    { id: 'h1', t: 'Leer', icono: 'libro', hechos: [dia(-1), dia(-2), dia(-3), hoy] },
    { id: 'h2', t: 'Agua', icono: 'gota', hechos: [dia(-1)] },
    { id: 'h3', t: 'Dormir 8 h', icono: 'luna', hechos: [] },
  ];
  d.gym = { rutina: 'Pierna y espalda', plan: [true, false, true, false, true, false, false], objetivo: 3,
            hechos: [F.lunes(hoy), dia(-7), dia(-9), dia(-11)] };
  d.dinero = { meta: 3000, cobros: [
    { id: 'd1', t: 'Boda García', importe: 1200, cobrado: false },
    { id: 'd2', t: 'Anuncio de primavera', importe: 850, cobrado: true, cobradoEl: hoy },
  ] };
  d.proyectos = [{ id: 'p1', nombre: 'Casa nueva', cliente: 'Marta López', ruta: '',
    entregas: [{ id: 'n1', t: 'Primer montaje', fecha: dia(3), avance: 0.6 },
               { id: 'n2', t: 'Color y sonido', fecha: dia(10), avance: 0.1 }],
    presupuesto: { lineas: [{ id: 'l1', t: 'Rodaje, dos días', importe: 1400 },
                            { id: 'l2', t: 'Montaje y color', importe: 900 }] } }];
  d.cronos = [{ id: 'c1', t: 'Montaje', ini: hace(200), fin: hace(110) },
              { id: 'c2', t: 'Correo', ini: hace(35), fin: null }];
  d.capturas = [{ id: 'k1', t: 'Idea: plano cenital en la escalera', ms: hace(20) },
                { id: 'k2', t: 'https://ejemplo.org/referencias', ms: hace(300) }];
  d.chat = { ia: 'claude', modelo: 'claude-modelo', mensajes: [
    { rol: 'usuario', texto: '¿Qué tengo hoy por la tarde?', ms: hace(5) },
    { rol: 'ia', texto: 'A las 18:30 la reunión con Marta en el Café Central. Antes, envía el presupuesto.', ms: hace(4) }] };
  O.sustituye(d);
  O.deApple([{ fecha: hoy, fin: '16:00', id: 'apple0', ini: '15:00', lugar: 'Oficina', t: 'Llamada con el banco', todoDia: false }]);
  await hasta(() => !O.guardando());
"""

VISTAS = ["hoy", "agenda", "tareas", "proyectos", "tiempo", "captura", "chat", "ajustes"]


class Capturas(ConOrganizador):
    """A screenshot of every view with a day's worth of data, for the user guide: saved in
    ORVESTA_CAPTURAS when it names a folder."""

    def test_cada_vista_con_un_dia_de_ejemplo(self):
        destino = os.environ.get("ORVESTA_CAPTURAS") or tempfile.mkdtemp(prefix="orvesta-capturas-")
        if not os.environ.get("ORVESTA_CAPTURAS"):
            self.addCleanup(shutil.rmtree, destino, True)
        os.makedirs(destino, exist_ok=True)
        o = self.organizador()
        o.espera_carga()
        o.evalua(DIA_DE_EJEMPLO)
        ventana = espera(self.escritorio.ventanas_visibles, que="la ventana")[0]
        for vista in VISTAS:
            titulo = o.evalua("""
                O.ir('%s');
                document.activeElement.blur();
                await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
                return document.querySelector('#vista h1').textContent;""" % vista)
            self.assertTrue(titulo, vista)
            ruta = os.path.join(destino, vista + ".png")
            self.escritorio.x("import", "-window", ventana, ruta, comprueba=True)
            self.assertGreater(os.path.getsize(ruta), 10000, vista)
