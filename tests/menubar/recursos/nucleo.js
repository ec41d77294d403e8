// A small logic core for the tray tests: the summary lists the data's events (each starting
// `en` minutes after now), tasks, reminders and running timer; the toggle flips a task or
// stops the timer and bumps "rev".
var N = {
  resumen: function (datos, ahora, apple) {
    var d = JSON.parse(datos);
    var eventos = (d.eventos || []).map(function (e) {
      return {id: e.id, t: e.t, fecha: "", ini: e.ini, fin: e.fin, tipo: e.tipo || "",
              sub: "", cuando: "", ms: ahora + e.en * 60000};
    });
    return JSON.stringify({
      fecha: "", dia: "", siguiente: null, eventos: eventos,
      tareas: (d.tareas || []).map(function (t) {
        return {id: t.id, t: t.t, hecha: !!t.hecha, atrasada: false, hora: ""};
      }),
      habitos: [], gym: {rutina: "", hecho: false, semana: [], plan: [], racha: 0, objetivo: 0},
      dinero: {porCobrar: 0, ingresos: 0, meta: 0}, entregas: [], dorada: "",
      avisos: d.avisos || [], ocultas: [], crono: d.crono || null, cronos: []
    });
  },
  alterna: function (datos, tipo, id, ahora) {
    var d = JSON.parse(datos);
    if (tipo === "tarea")
      (d.tareas || []).forEach(function (t) { if (t.id === id) t.hecha = !t.hecha; });
    if (tipo === "crono" && d.crono && d.crono.id === id) d.crono = null;
    d.rev = d.rev + 1;
    return JSON.stringify(d);
  },
  paraApple: function () { return "[]"; }
};
