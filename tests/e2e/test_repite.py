"""Repeating items in the window: a weekly event added through Agenda's form is there again next
week, and today's occurrence of a daily task is done while tomorrow's is still to do."""

import json
import unittest

from organizador import UnOrganizador

# Sets a select of the open page by its accessible name, as a user's choice would.
ELIGE = """
    const el = document.querySelector('[aria-label="' + %s + '"]');
    el.value = %s;
    el.dispatchEvent(new Event('change', { bubbles: true }));
    await espera(50);"""


class Repite(UnOrganizador):
    def elige(self, nombre, valor):
        self.o.evalua(ELIGE % (json.dumps(nombre), json.dumps(valor)))

    def test_un_evento_de_cada_semana_sale_la_semana_que_viene(self):
        self.o.evalua("O.ir('agenda'); await espera(100);")
        self.pulsa('[aria-label="Título: evento nuevo"]')
        self.escribe("Clase de piano")
        self.elige("Se repite: evento nuevo", "semana")
        # The weekly rule shows its days; none ticked means the day of the event.
        self.assertFalse(self.o.evalua(
            "return document.querySelector('[aria-label=\"Lunes: evento nuevo\"]').closest('[hidden]') !== null"))
        self.pulsa('[aria-label="Añadir el evento"]')
        r = self.o.evalua("""
            await hasta(() => !O.guardando());
            const F = N.fechas, hoy = F.dia(Date.now());
            const nombres = [...document.querySelectorAll('#vista button')].map((b) => b.getAttribute('aria-label'))
              .filter((n) => n && n.startsWith('Cambiar el evento Clase de piano'));
            const marca = document.querySelector('#vista .repite');
            return { eventos: O.datos.eventos.map((e) => [e.t, e.fecha, e.repite]), hoy, semana: F.sumaDias(hoy, 7),
                     dia: N.repite.diaSemana(hoy), nombres, marca: marca && marca.getAttribute('aria-label'),
                     escribe: [O.escribeFecha(hoy), O.escribeFecha(F.sumaDias(hoy, 7)), O.escribeFecha(F.sumaDias(hoy, 14))] };""")
        self.assertEqual(r["eventos"], [["Clase de piano", r["hoy"], {"cada": "semana", "dias": [r["dia"]]}]])
        # Three weeks on view: today, next week and the one after, each a row of its own.
        self.assertEqual(r["nombres"], ["Cambiar el evento Clase de piano del " + f for f in r["escribe"]])
        self.assertTrue(r["marca"].startswith("Se repite cada semana"), r["marca"])

        # Changed from next week's row: the one event changes, and no longer repeats.
        self.pulsa('[aria-label="Cambiar el evento Clase de piano del %s"]' % r["escribe"][1])
        self.elige("Se repite: Clase de piano", "")
        self.pulsa('[aria-label="Guardar el evento Clase de piano"]')
        r2 = self.o.evalua("""
            await hasta(() => !O.guardando());
            await espera(100);
            return [O.datos.eventos, document.activeElement.getAttribute('aria-label')];""")
        self.assertEqual(len(r2[0]), 1)
        self.assertNotIn("repite", r2[0][0])
        self.assertEqual(r2[1], "Cambiar el evento Clase de piano")

    def test_una_tarea_de_cada_dia_se_hace_hoy_y_manana_sigue_pendiente(self):
        self.o.evalua("O.ir('tareas'); await espera(100);")
        self.pulsa('[data-campo="tareas-nueva"]')
        self.escribe("Regar")
        self.elige("Se repite: tarea nueva", "dia")
        self.pulsa('[data-campo="tareas-nueva"]')
        self.teclas("Return")
        self.o.evalua("await hasta(() => !O.guardando()); await espera(100);")
        self.pulsa('[aria-label="Hecha: Regar"]')
        r = self.o.evalua("""
            await hasta(() => !O.guardando());
            await espera(100);
            const F = N.fechas, hoy = F.dia(Date.now()), manana = F.sumaDias(hoy, 1);
            const t = O.datos.tareas[0];
            const de = (f) => N.resumenDe(O.datos, F.instante(f, '12:00'), []).tareas.map((x) => [x.t, x.hecha]);
            const marcada = document.querySelector('[aria-label="Hecha: Regar"]');
            return { t: [t.fecha, t.repite, t.hechas, t.hecha], hoy, deHoy: de(hoy), deManana: de(manana),
                     pendiente: !!marcada, grupos: [...document.querySelectorAll('#vista h2')].map((h) => h.textContent) };""")
        self.assertEqual(r["t"], [r["hoy"], {"cada": "dia"}, [r["hoy"]], False])
        self.assertEqual(r["deHoy"], [["Regar", True]])
        self.assertEqual(r["deManana"], [["Regar", False]])
        # Done today, it leaves the tasks to do for the folded list of those done.
        self.assertFalse(r["pendiente"])
        self.assertIn("Hechas · 1", r["grupos"])
        # Hoy shows it done, from the same summary the tray reads.
        hoy = self.o.evalua("""
            O.ir('hoy'); await espera(100);
            const c = document.querySelector('#vista [aria-label="Hecha: Regar"]');
            return [c.checked, c.closest('li').querySelector('.repite').getAttribute('aria-label')];""")
        self.assertEqual(hoy, [True, "Se repite cada día"])


if __name__ == "__main__":
    unittest.main()
