// A logic core whose summary lists the data's own events, for the tray's title.
var N = {
  resumen: function (datos, ahora) {
    var d = JSON.parse(datos);
    return JSON.stringify({
      fecha: '', dia: '', siguiente: null, eventos: d.eventos || [], tareas: [], habitos: [],
      gym: { rutina: '', hecho: false, semana: [], plan: [], racha: 0, objetivo: 0 },
      dinero: { porCobrar: 0, ingresos: 0, meta: 0 }, entregas: [], dorada: '', avisos: [],
      ocultas: [], crono: null, cronos: []
    });
  },
  alterna: function () { return undefined; },
  paraApple: function () { return '[]'; }
};
