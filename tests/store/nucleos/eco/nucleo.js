// A logic core for the host's tests: each method shows what the host handed it, or misbehaves
// the way a faulty script would. The data text's "modo" picks the behaviour of resumen and alterna.
var llamadas = { resumen: 0, alterna: 0 };

function resumenVacio() {
  return {
    fecha: "2024-01-01", dia: "lunes", eventos: [], tareas: [], habitos: [],
    gym: { rutina: "", hecho: false, semana: [], plan: [], racha: 0, objetivo: 0 },
    dinero: { porCobrar: 0, ingresos: 0, meta: 0 }, entregas: [], dorada: "", avisos: [],
    ocultas: [], cronos: [],
  };
}

// Each argument as [its type, its string form].
function eco(argumentos) {
  return JSON.stringify(Array.prototype.map.call(argumentos, function (a) {
    return [typeof a, String(a)];
  }));
}

var original;
var N = original = {
  eco: function () { return eco(arguments); },
  objeto: function () { return { a: 1 }; },
  indefinido: function () {},
  numero: function () { return 2.5; },
  conNul: function () { return "a\u0000b"; },
  lanza: function (m) { throw new Error(m); },
  lanzaTexto: function (m) { throw m; },
  sinTexto: function () { return { toString: function () { throw new TypeError("sin texto"); } }; },
  este: function () { return String(this === N); },
  // Replaces the global N until vuelve() puts the original back.
  cambia: function () {
    N = { eco: function () { return "otro N"; }, vuelve: function () { N = original; return "vuelto"; } };
    return "cambiado";
  },
  llamadas: function () { return JSON.stringify(llamadas); },

  resumen: function (datos, ahora, apple) {
    llamadas.resumen++;
    var d = JSON.parse(datos);
    switch (d.modo) {
      case "lanza": throw new Error("resumen roto");
      case "objeto": return { fecha: "2024-01-01" };
      case "indefinido": return undefined;
      case "texto": return d.texto;
    }
    var r = resumenVacio();
    r.dorada = eco(arguments);
    return JSON.stringify(r);
  },

  alterna: function (datos, tipo, id, ahora) {
    llamadas.alterna++;
    var d = JSON.parse(datos);
    switch (d.modo) {
      case "lanza": throw new Error("alterna roto");
      case "indefinido": return undefined;
      case "error": return "Error: no hay tarea";
      case "medio": return '{"rev": 2, "tar';
      case "sinrev": return '{"tareas": []}';
      case "revfrac": return '{"rev": 2.5}';
      case "lista": return '[{"rev": 2}]';
      // Spins until the given time, for a test that changes the file meanwhile.
      case "espera": while (Date.now() < d.hasta) {} break;
    }
    return JSON.stringify({ rev: d.rev + 1, argumentos: JSON.parse(eco(arguments)) });
  },
};
