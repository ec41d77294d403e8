"""What is made can be changed afterwards: an event, a habit, a delivery's date, a task's photo."""

import json
import unittest

from organizador import UnOrganizador


def datos(**partes):
    return """
        O.sustituye(Object.assign(O.vacio(), %s));
        await hasta(() => !O.guardando());""" % json.dumps(partes)


class Cambios(UnOrganizador):
    def ve(self, vista):
        self.o.evalua("O.ir(%r); await espera(100);" % vista)

    def test_un_evento_se_cambia_entero(self):
        hoy = self.o.evalua("return N.fechas.dia(Date.now())")
        self.o.evalua(datos(eventos=[{"id": "e1", "t": "Rodaje", "fecha": hoy, "ini": "10:00", "fin": "11:00",
                                      "tipo": "estrella", "lugar": "Plató", "aviso": 15}]))
        self.ve("agenda")
        self.pulsa('[aria-label="Cambiar el evento Rodaje"]')
        self.assertEqual(self.o.evalua("await espera(100); return document.activeElement.getAttribute('aria-label')"),
                         "Título: Rodaje")
        self.teclas("ctrl+a")
        self.escribe("Rodaje B")
        self.o.evalua("""
            const f = document.querySelector('#vista form.edicion');
            const pon = (nombre, v) => {
              const el = f.querySelector('[aria-label="' + nombre + ': Rodaje"]');
              el.value = v;
              el.dispatchEvent(new Event(el.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));
            };
            pon('Lugar', 'Plató 3'); pon('Día', '31/12/2026'); pon('Empieza', '9:30'); pon('Acaba', '12');
            pon('Tipo', %s); pon('Aviso', '60');""" % json.dumps(self.o.evalua("return O.TIPOS[1][0]")))
        self.pulsa('[aria-label="Título: Rodaje"]')
        self.teclas("Return")
        r = self.o.evalua("""
            await hasta(() => !O.guardando());
            return [O.datos.eventos, document.activeElement.getAttribute('aria-label')];""")
        tipo = self.o.evalua("return O.TIPOS[1][0]")
        self.assertEqual(r, [[{"id": "e1", "t": "Rodaje B", "fecha": "2026-12-31", "ini": "09:30", "fin": "12:00",
                               "tipo": tipo, "lugar": "Plató 3", "aviso": 60}], "Cambiar el evento Rodaje B"])

    def test_escape_deja_el_evento_como_estaba_y_todo_el_dia_quita_las_horas(self):
        self.o.evalua(datos(eventos=[{"id": "e1", "t": "Rodaje", "fecha": "2026-12-31", "ini": "10:00", "fin": "11:00",
                                      "tipo": "estrella", "lugar": "", "aviso": 15}]))
        self.ve("agenda")
        self.pulsa('[aria-label="Cambiar el evento Rodaje"]')
        self.teclas("ctrl+a")
        self.escribe("Otra cosa")
        self.teclas("Escape")
        r = self.o.evalua("""
            await espera(100);
            return [O.datos.eventos[0].t, !!document.querySelector('#vista form.edicion'),
                    document.activeElement.getAttribute('aria-label')];""")
        self.assertEqual(r, ["Rodaje", False, "Cambiar el evento Rodaje"])
        self.pulsa('[aria-label="Cambiar el evento Rodaje"]')
        self.pulsa('[aria-label="Todo el día: Rodaje"]')
        self.pulsa('[aria-label="Guardar el evento Rodaje"]')
        self.assertEqual(self.o.evalua("await hasta(() => !O.guardando()); return O.datos.eventos[0]"),
                         {"id": "e1", "t": "Rodaje", "fecha": "2026-12-31", "todoDia": True, "tipo": "estrella", "lugar": ""})

    def test_un_habito_se_renombra_y_se_borra_con_su_racha(self):
        self.o.evalua(datos(habitos=[{"id": "h1", "t": "Leer", "icono": "estrella", "hechos": ["2026-12-24"]},
                                     {"id": "h2", "t": "Correr", "icono": "estrella", "hechos": []}]))
        self.ve("ajustes")
        self.pulsa('[aria-label="Nombre del hábito Leer"]')
        self.teclas("ctrl+a")
        self.escribe("Leer 20 min")
        r = self.o.evalua("await hasta(() => !O.guardando()); return O.datos.habitos[0]")
        self.assertEqual(r, {"id": "h1", "t": "Leer 20 min", "icono": "estrella", "hechos": ["2026-12-24"]})
        self.pulsa('[aria-label="Borrar el hábito Leer 20 min"]')
        self.assertEqual(self.o.evalua("""
            await hasta(() => document.querySelector('dialog[open]'));
            return document.activeElement.textContent;"""), "Cancelar")
        self.o.evalua("document.querySelector('dialog[open] button.peligro').id = 'si';")
        self.pulsa("#si")
        r = self.o.evalua("""
            await hasta(() => !document.querySelector('dialog'));
            await hasta(() => !O.guardando());
            return O.datos.habitos.map((x) => x.t);""")
        self.assertEqual(r, ["Correr"])

    def test_la_fecha_de_una_entrega_se_cambia_y_una_fecha_que_no_existe_no_se_guarda(self):
        self.o.evalua(datos(proyectos=[{"id": "p1", "nombre": "Casa", "cliente": "", "ruta": "", "presupuesto": {"lineas": []},
                                        "entregas": [{"id": "n1", "t": "Montaje", "fecha": "2027-01-10", "avance": 0}]}]))
        self.ve("proyectos")
        campo = '[aria-label="Fecha de la entrega Montaje"]'
        self.assertEqual(self.o.evalua("return document.querySelector(%r).value" % campo), "10/1/2027")
        for texto, fecha, aviso in (("15/1/2027", "2027-01-15", ""), ("31/2/2027", "2027-01-15", "Esa fecha no se entiende")):
            with self.subTest(texto=texto):
                self.pulsa(campo)
                self.teclas("ctrl+a")
                self.escribe(texto)
                self.teclas("Tab")
                r = self.o.evalua("""
                    await espera(100);
                    await hasta(() => !O.guardando());
                    return [O.datos.proyectos[0].entregas[0].fecha, document.querySelector(%r).value,
                            document.getElementById('aviso').textContent];""" % campo)
                self.assertEqual(r[0], fecha)
                self.assertEqual(r[1], "15/1/2027")
                self.assertTrue(r[2].startswith(aviso), r[2])

    def test_el_boton_que_quita_la_foto_lo_dice(self):
        self.o.evalua(datos(tareas=[{"id": "t1", "t": "Pan", "fecha": "", "hora": "", "hecha": False, "foto": "f1"},
                                    {"id": "t2", "t": "Leche", "fecha": "", "hora": "", "hecha": False}]))
        self.ve("tareas")
        r = self.o.evalua("""
            return [...document.querySelectorAll('#vista li button.icono')].map((b) => [b.textContent, b.getAttribute('aria-label')])
              .filter(([t]) => t !== '✕' && t !== '▾');""")
        self.assertEqual(r, [["Quitar la foto", "Quitar la foto de Pan"], ["Foto", "Añadir una foto a Leche"]])


class Campos(UnOrganizador):
    def test_una_tarea_sin_dia_lo_parece_y_la_fecha_es_una_parada_del_tabulador(self):
        self.o.evalua(datos(tareas=[{"id": "t1", "t": "Sin día", "fecha": "", "hora": "", "hecha": False},
                                    {"id": "t2", "t": "Con día", "fecha": "2026-12-31", "hora": "09:30", "hecha": False}]))
        self.o.evalua("O.ir('tareas'); await espera(100);")
        r = self.o.evalua("""
            const v = (n) => document.querySelector('[aria-label="' + n + '"]').value;
            return [v('Fecha de Sin día'), v('Hora de Sin día'), v('Fecha de Con día'), v('Hora de Con día')];""")
        self.assertEqual(r, ["", "", "31/12/2026", "9:30"])
        self.pulsa('[data-campo="tareas-nueva"]')
        self.escribe("Llamar")
        paradas = []
        for texto in ("31/12", "17:05"):
            self.teclas("Tab")
            paradas.append(self.o.evalua("return document.activeElement.getAttribute('aria-label')"))
            self.escribe(texto)
        self.teclas("Tab")
        paradas.append(self.o.evalua("return document.activeElement.textContent"))
        self.assertEqual(paradas, ["Fecha de la tarea nueva", "Hora de la tarea nueva", "Añadir"])
        self.teclas("Return")
        r = self.o.evalua("""
            await hasta(() => !O.guardando());
            return O.datos.tareas.filter((t) => t.t === 'Llamar').map((t) => [t.fecha, t.hora]);""")
        self.assertEqual(r, [["2026-12-31", "17:05"]])

    def test_lo_escrito_en_una_fecha_sobrevive_a_un_redibujado(self):
        self.o.evalua(datos(tareas=[{"id": "t1", "t": "Pan", "fecha": "", "hora": "", "hecha": False}]))
        self.o.evalua("O.ir('tareas'); await espera(100);")
        for campo, texto in (("Fecha de la tarea nueva", "31/12"), ("Hora de Pan", "18:3")):
            with self.subTest(campo=campo):
                self.pulsa('[aria-label="%s"]' % campo)
                self.escribe(texto)
                # New data from outside, the clock: the view is drawn again while the user types.
                r = self.o.evalua("""
                    O.dibuja();
                    const el = document.querySelector('[aria-label="%s"]');
                    return [el.value, document.activeElement === el];""" % campo)
                self.assertEqual(r, [texto, True])
        # A task added with it takes the date, and the new field is empty again.
        self.pulsa('[data-campo="tareas-nueva"]')
        self.escribe("Leche")
        self.teclas("Return")
        r = self.o.evalua("""
            await hasta(() => !O.guardando());
            return [O.datos.tareas.find((t) => t.t === 'Leche').fecha.slice(5),
                    document.querySelector('[aria-label="Fecha de la tarea nueva"]').value];""")
        self.assertEqual(r, ["12-31", ""])


if __name__ == "__main__":
    unittest.main()
