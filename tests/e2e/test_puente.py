"""The bridge through the real page: load and store, the frame check, malformed bodies."""

import json
import os
import shutil
import tempfile
import unittest

from escritorio import ConEscritorio, Orvesta, espera


class Puente(ConEscritorio):
    def setUp(self):
        super().setUp()
        self.orvesta = self.arranca()
        self.orvesta.espera_carga()

    def test_carga_y_guarda_con_revision(self):
        o = self.orvesta
        self.assertEqual(o.evalua("return await tovel({que: 'carga'})"), {"json": ""})
        uno = json.dumps({"rev": 1, "nota": "ñandú ✓"}, ensure_ascii=False)
        r = o.evalua(f"return await tovel({{que: 'guarda', json: {json.dumps(uno)}, base: 0}})")
        self.assertEqual(r, {"ok": True})
        self.assertEqual(o.lee_datos(), uno)
        self.assertEqual(o.evalua("return await tovel({que: 'carga'})"), {"json": uno})
        # A store prepared on an older document is refused with the file's own text.
        dos = json.dumps({"rev": 2})
        r = o.evalua(f"return await tovel({{que: 'guarda', json: {json.dumps(dos)}, base: 0}})")
        self.assertEqual(r, {"ok": False, "json": uno})
        self.assertEqual(o.lee_datos(), uno)
        r = o.evalua(f"return await tovel({{que: 'guarda', json: {json.dumps(dos)}, base: 1}})")
        self.assertEqual(r, {"ok": True})
        self.assertEqual(o.lee_datos(), dos)

    def test_documento_grande(self):
        # Long texts travel beside the reply's JSON; they must arrive exactly as stored.
        o = self.orvesta
        r = o.evalua("""
            const notas = [];
            for (let i = 0; i < 4000; i++)
              notas.push({id: 'n' + i, t: 'Línea "' + i + '" con ' + String.fromCharCode(92) + ' barra, ñ, 😀 y ' +
                                       String.fromCharCode(0x2028) + ' fin'});
            const texto = JSON.stringify({rev: 1, notas});
            const g = await tovel({que: 'guarda', json: texto, base: 0});
            const c = await tovel({que: 'carga'});
            return {g, largo: texto.length, igual: c.json === texto, claves: Object.keys(c)};""")
        self.assertEqual(r["g"], {"ok": True})
        self.assertGreater(r["largo"], 200_000)
        self.assertTrue(r["igual"])
        self.assertEqual(r["claves"], ["json"])
        self.assertEqual(json.loads(o.lee_datos())["notas"][7]["t"],
                         'Línea "7" con \\ barra, ñ, 😀 y \u2028 fin')

    def test_sobres_rechazados(self):
        casos = [
            ("undefined", "mensaje raro"),
            ("function () {}", "mensaje raro"),
            ("'carga'", "mensaje raro"),
            ("42", "mensaje raro"),
            ("[1, 2]", "mensaje raro"),
            ("null", "mensaje raro"),
            ("{}", "mensaje raro"),
            ("{que: 7}", "mensaje raro"),
            ("(() => { const a = {}; a.a = a; return a; })()", "mensaje raro"),
            ("{que: 'Carga'}", "no existe Carga"),
            ("{que: 'nada', json: 1}", "no existe nada"),
        ]
        for cuerpo, error in casos:
            with self.subTest(cuerpo=cuerpo):
                r = self.orvesta.evalua(f"return await tovel({cuerpo})")
                self.assertEqual(r, {"error": error})

    def test_mitad_de_un_par_sustituto(self):
        # A text cut in the middle of an emoji still arrives: the lone half becomes U+FFFD.
        o = self.orvesta
        r = o.evalua("""
            const medio = '😀'.slice(0, 1);
            const c = await tovel({que: 'carga', sobra: medio});
            const g = await tovel({que: 'guarda', json: '{"rev": 1, "n": "a' + medio + '"}',
                                   base: 0});
            return {c, g};""")
        self.assertEqual(r, {"c": {"json": ""}, "g": {"ok": True}})
        self.assertEqual(o.lee_datos(), '{"rev": 1, "n": "a\ufffd"}')

    def test_textos_largos_del_mensaje(self):
        # Long texts of the body travel beside its JSON; each must reach the store as the page
        # had it, whatever the body around it looks like. `fin` is the JSON text that ends the
        # document's long member.
        o = self.orvesta
        casos = [
            # A lone half of a surrogate pair has no UTF-8 form: it arrives as U+FFFD.
            ("{que: 'guarda', json: doc('a' + '😀'.slice(0, 1)), base: rev}", "a\ufffd"),
            # An own member named __proto__ is a member like any other.
            ("JSON.parse(JSON.stringify({que: 'guarda', base: rev, json: doc('b')}).replace("
             "'{', '{\"__proto__\": ' + JSON.stringify(largo) + ', '))", "b"),
            # Several long members, one of them not the document; escapes inside it.
            ("{que: 'guarda', otro: largo, json: doc('c ñ ' + String.fromCharCode(92, 34) + ' ✓'),"
             " mas: largo, base: rev}", 'c ñ " ✓'),
            # A long text deeper in the body stays in the JSON.
            ("{que: 'guarda', json: doc('d'), base: rev, dentro: {t: largo}}", "d"),
        ]
        for n, (cuerpo, fin) in enumerate(casos, start=1):
            with self.subTest(cuerpo=cuerpo):
                r = o.evalua(f"""
                    const rev = {n - 1}, largo = 'x'.repeat(70000);
                    const doc = (fin) => '{{"rev": {n}, "t": "' + largo + fin + '"}}';
                    const g = await tovel({cuerpo});
                    const c = await tovel({{que: 'carga'}});
                    return {{g, fin: JSON.parse(c.json).t.slice(70000)}};""")
                self.assertEqual(r, {"g": {"ok": True}, "fin": fin})
                self.assertEqual(json.loads(o.lee_datos())["t"][70000:], fin)

    def test_profundidad_del_limite(self):
        # A message's field, and a data document, may nest objects and arrays 1024 deep (the
        # field or the document counting as one), not deeper: the page's side, the host's
        # reading of the message and the store agree.
        o = self.orvesta
        for n, esperado in ((1024, {"error": "no existe nada"}), (1025, {"error": "mensaje raro"})):
            with self.subTest(campo=n):
                r = o.evalua(f"""
                    let v = 0; for (let i = 0; i < {n}; i++) v = [v];
                    return await tovel({{que: 'nada', campo: v}});""")
                self.assertEqual(r, esperado)
        for n, esperado in ((1025, {"ok": False, "error": "datos no válidos"}), (1024, {"ok": True})):
            with self.subTest(documento=n):
                r = o.evalua(f"""
                    let v = 0; for (let i = 1; i < {n}; i++) v = [v];
                    const texto = JSON.stringify({{rev: 1, x: v}});
                    const g = await tovel({{que: 'guarda', json: texto, base: 0}});
                    const c = await tovel({{que: 'carga'}});
                    return {{g, igual: c.json === texto}};""")
                self.assertEqual(r, {"g": esperado, "igual": esperado["ok"]})

    def test_respuesta_sin_valor_resuelve(self):
        r = self.orvesta.evalua(
            "const v = await tovel({que: 'arrastra', sobra: true}); return {v: v === undefined}")
        self.assertEqual(r, {"v": True})

    def test_mensajes_simultaneos(self):
        r = self.orvesta.evalua("""
            const rs = await Promise.all([tovel({que: 'carga'}), tovel({que: 'x'}).catch(e => e.message),
                                          tovel({que: 'carga'})]);
            return rs;""")
        self.assertEqual(r, [{"json": ""}, "no existe x", {"json": ""}])

    def test_marco_rechazado(self):
        o = self.orvesta
        o.evalua("const f = document.createElement('iframe'); f.src = 'marco.html';"
                 "document.body.append(f);")
        informe = espera(lambda: o.de_tipo("marco"), que="el informe del marco")[0]
        self.assertEqual(informe.get("rechazada"), "solo la ventana")
        # Nor can a frame use the main frame's bridge: it never reaches it.
        o.evalua("const f = document.createElement('iframe'); f.src = 'marco_padre.html';"
                 "document.body.append(f);")
        informe = espera(lambda: o.de_tipo("marco", via="padre"), que="el informe del marco")[0]
        self.assertNotIn("resuelta", informe)
        self.assertIn("cross-origin", informe.get("rechazada", ""))

    def test_el_puente_no_se_puede_reemplazar(self):
        r = self.orvesta.evalua("""
            try { window.webkit = null; } catch (e) {}
            try { delete window.webkit; } catch (e) {}
            try { window.webkit.messageHandlers.tovel.postMessage = null; } catch (e) {}
            return (await tovel({que: 'carga'})).json;""")
        self.assertEqual(r, "")


class SinCarpetaPersonal(ConEscritorio):
    def test_arranca_y_responde(self):
        # A user whose home folder was never made (and cannot be) still gets the page.
        carpeta = tempfile.mkdtemp(prefix="orvesta-casa-")
        self.addCleanup(shutil.rmtree, carpeta, True)
        archivo = os.path.join(carpeta, "un-archivo")
        with open(archivo, "w"):
            pass
        o = self.arranca(entorno={"HOME": os.path.join(archivo, "casa")})
        o.espera_carga()
        r = o.evalua("return await tovel({que: 'guarda', json: '{\"rev\": 1}', base: 0})")
        self.assertEqual(r, {"ok": True})
        self.assertEqual(o.evalua("return await tovel({que: 'carga'})"), {"json": '{"rev": 1}'})


if __name__ == "__main__":
    unittest.main()
