// A small logic core for the small page: tasks only, no agenda yet. The full core replaces it.
var N = (function () {
  'use strict';
  function lee(texto) {
    try { var d = JSON.parse(texto); return d && typeof d === 'object' ? d : {}; }
    catch (e) { return {}; }
  }
  function dos(n) { return (n < 10 ? '0' : '') + n; }
  return {
    resumen: function (datos, ahora) {
      var d = lee(datos);
      var hoy = new Date(ahora);
      var fecha = hoy.getFullYear() + '-' + dos(hoy.getMonth() + 1) + '-' + dos(hoy.getDate());
      var tareas = (Array.isArray(d.tareas) ? d.tareas : []).map(function (t) {
        return { id: String(t.id || ''), t: String(t.texto || ''), hecha: !!t.hecha,
                 atrasada: false, hora: '' };
      });
      return JSON.stringify({
        fecha: fecha, dia: '', siguiente: null, eventos: [], tareas: tareas, habitos: [],
        gym: { rutina: '', hecho: false, semana: [], plan: [], racha: 0, objetivo: 0 },
        dinero: { porCobrar: 0, ingresos: 0, meta: 0 }, entregas: [], dorada: '', avisos: [],
        ocultas: [], crono: null, cronos: []
      });
    },
    alterna: function (datos, tipo, id) {
      var d = lee(datos);
      if (tipo !== 'tarea' || !Array.isArray(d.tareas)) return undefined;
      d.tareas.forEach(function (t) { if (String(t.id) === id) t.hecha = !t.hecha; });
      d.rev = (d.rev | 0) + 1;
      return JSON.stringify(d);
    },
    paraApple: function () { return '[]'; }
  };
})();
