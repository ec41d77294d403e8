// A logic core of realistic size for the benchmarks: it reads the whole data document, the
// calendar mirror and the time, and works out the day the way a real one would. It stands in
// until the reference logic core ships with the page.
"use strict";

var N = (function () {
  var DIA = 86400000;
  var MINUTO = 60000;
  var NOMBRES_DIA = ["domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"];

  function dos(n) { return (n < 10 ? "0" : "") + n; }

  function fechaDe(ms) {
    var d = new Date(ms);
    return d.getFullYear() + "-" + dos(d.getMonth() + 1) + "-" + dos(d.getDate());
  }

  function horaDe(ms) {
    var d = new Date(ms);
    return dos(d.getHours()) + ":" + dos(d.getMinutes());
  }

  function msDe(fecha, hora) {
    var p = fecha.split("-");
    var h = (hora || "00:00").split(":");
    return new Date(+p[0], +p[1] - 1, +p[2], +h[0], +h[1]).getTime();
  }

  function diasEntre(a, b) { return Math.round((msDe(b) - msDe(a)) / DIA); }

  function cuando(ms, ahora) {
    var min = Math.round((ms - ahora) / MINUTO);
    if (min < 0) return "empezó";
    if (min < 60) return "en " + min + " min";
    if (min < 24 * 60) return "en " + Math.floor(min / 60) + " h";
    return "en " + Math.round(min / (24 * 60)) + " d";
  }

  function lista(x) { return Array.isArray(x) ? x : []; }

  function eventosDelDia(d, apple, hoy, ahora) {
    var eventos = [];
    lista(d.agenda).forEach(function (e) {
      if (e.fecha !== hoy || e.borrado) return;
      var ms = msDe(e.fecha, e.ini);
      eventos.push({ id: e.id, t: e.t, fecha: e.fecha, ini: e.ini || "", fin: e.fin || "",
        tipo: e.tipo || "otro", sub: e.sub || "", cuando: cuando(ms, ahora), ms: ms });
    });
    lista(apple).forEach(function (dia) {
      if (dia.fecha !== hoy) return;
      lista(dia.eventos).forEach(function (e) {
        var ms = msDe(hoy, e.ini);
        eventos.push({ id: "apple-" + e.id, t: e.t, fecha: hoy, ini: e.ini || "", fin: e.fin || "",
          tipo: "calendario", sub: e.calendario || "", cuando: cuando(ms, ahora), ms: ms });
      });
    });
    eventos.sort(function (a, b) { return a.ms - b.ms || (a.t < b.t ? -1 : 1); });
    return eventos;
  }

  function tareasDelDia(d, hoy) {
    var tareas = [];
    lista(d.tareas).forEach(function (t) {
      if (t.borrada) return;
      var atrasada = !t.hecha && t.fecha < hoy;
      if (t.fecha !== hoy && !atrasada) return;
      tareas.push({ id: t.id, t: t.t, hecha: !!t.hecha, atrasada: atrasada, hora: t.hora || "" });
    });
    tareas.sort(function (a, b) {
      return (a.hecha - b.hecha) || (b.atrasada - a.atrasada) || (a.hora < b.hora ? -1 : 1);
    });
    return tareas;
  }

  function racha(dias, hoy) {
    var hechos = {};
    lista(dias).forEach(function (f) { hechos[f] = true; });
    var n = 0;
    var ms = msDe(hoy);
    if (!hechos[hoy]) ms -= DIA;
    while (hechos[fechaDe(ms)]) { n++; ms -= DIA; }
    return n;
  }

  function habitosDelDia(d, hoy) {
    return lista(d.habitos).filter(function (h) { return !h.archivado; }).map(function (h) {
      return { id: h.id, t: h.t, icono: h.icono || "•", ok: lista(h.dias).indexOf(hoy) >= 0,
        racha: racha(h.dias, hoy) };
    });
  }

  function gymDelDia(d, hoy, ahora) {
    var g = d.gym || {};
    var hechos = {};
    lista(g.hechos).forEach(function (f) { hechos[f] = true; });
    var dow = new Date(ahora).getDay();
    var lunes = ahora - ((dow + 6) % 7) * DIA;
    var semana = [];
    for (var i = 0; i < 7; i++) semana.push(!!hechos[fechaDe(lunes + i * DIA)]);
    var plan = lista(g.plan).slice(0, 7).map(Boolean);
    while (plan.length < 7) plan.push(false);
    var n = 0, ms = msDe(hoy) - DIA;
    while (n < 400) {
      var f = fechaDe(ms);
      var planeado = plan[(new Date(ms).getDay() + 6) % 7];
      if (hechos[f]) n++;
      else if (planeado) break;
      ms -= DIA;
      if (f < (g.desde || "2000-01-01")) break;
    }
    return { rutina: (lista(g.rutinas)[(dow + 6) % 7] || {}).nombre || "", hecho: !!hechos[hoy],
      semana: semana, plan: plan, racha: n + (hechos[hoy] ? 1 : 0), objetivo: g.objetivo | 0 };
  }

  function dineroDelMes(d, hoy) {
    var mes = hoy.slice(0, 7);
    var r = { porCobrar: 0, ingresos: 0, meta: +((d.dinero || {}).meta || 0) };
    lista((d.dinero || {}).movimientos).forEach(function (m) {
      if (m.tipo !== "ingreso") return;
      if (!m.cobrado) r.porCobrar += +m.importe || 0;
      else if ((m.fecha || "").slice(0, 7) === mes) r.ingresos += +m.importe || 0;
    });
    r.porCobrar = Math.round(r.porCobrar * 100) / 100;
    r.ingresos = Math.round(r.ingresos * 100) / 100;
    return r;
  }

  function entregasProximas(d, hoy) {
    return lista(d.entregas).filter(function (e) { return !e.entregada && e.fecha >= hoy; })
      .map(function (e) {
        var dias = diasEntre(hoy, e.fecha);
        return { id: e.id, t: e.t, sub: e.proyecto || "", dias: dias,
          cuando: dias === 0 ? "hoy" : dias === 1 ? "mañana" : "en " + dias + " días",
          avance: Math.max(0, Math.min(1, +e.avance || 0)) };
      })
      .sort(function (a, b) { return a.dias - b.dias; })
      .slice(0, 5);
  }

  function avisosDelDia(eventos, tareas, ahora) {
    var avisos = [];
    eventos.forEach(function (e) {
      var ms = e.ms - 10 * MINUTO;
      if (ms > ahora) avisos.push({ id: "ev-" + e.id, t: e.t, cuerpo: "A las " + e.ini,
        ir: "agenda", ms: ms });
    });
    tareas.forEach(function (t) {
      if (t.hecha || !t.hora) return;
      var ms = msDe(fechaDe(ahora), t.hora);
      if (ms > ahora) avisos.push({ id: "ta-" + t.id, t: t.t, cuerpo: "Tarea para las " + t.hora,
        ir: "tareas", ms: ms });
    });
    return avisos.sort(function (a, b) { return a.ms - b.ms; });
  }

  function cronosDelDia(d, hoy, ahora) {
    var inicio = msDe(hoy), fin = inicio + DIA;
    return lista(d.cronos).map(function (c) {
      var total = 0;
      lista(c.registros).forEach(function (r) {
        var a = Math.max(r.ini, inicio), b = Math.min(r.fin || ahora, fin);
        if (b > a) total += b - a;
      });
      return { id: c.id, t: c.t, min: Math.round(total / MINUTO) };
    }).filter(function (c) { return c.min > 0; });
  }

  function cronoEnMarcha(d) {
    var activo = d.crono;
    if (!activo) return null;
    var c = lista(d.cronos).find(function (x) { return x.id === activo.id; });
    return c ? { id: c.id, t: c.t, ms: activo.inicio } : null;
  }

  function dorada(tareas) {
    var t = tareas.find(function (x) { return !x.hecha && x.dorada; }) ||
      tareas.find(function (x) { return !x.hecha; });
    return t ? t.t : "";
  }

  function resumen(datos, ahora, apple) {
    var d = JSON.parse(datos);
    var cal = [];
    try { cal = JSON.parse(apple); } catch (e) { cal = []; }
    var hoy = fechaDe(ahora);
    var eventos = eventosDelDia(d, cal, hoy, ahora);
    var tareas = tareasDelDia(d, hoy);
    var siguiente = eventos.find(function (e) { return e.ms > ahora; }) || null;
    return JSON.stringify({
      fecha: hoy, dia: NOMBRES_DIA[new Date(ahora).getDay()], siguiente: siguiente,
      eventos: eventos, tareas: tareas, habitos: habitosDelDia(d, hoy),
      gym: gymDelDia(d, hoy, ahora), dinero: dineroDelMes(d, hoy),
      entregas: entregasProximas(d, hoy), dorada: dorada(tareas),
      avisos: avisosDelDia(eventos, tareas, ahora), ocultas: lista(d.ocultas),
      crono: cronoEnMarcha(d), cronos: cronosDelDia(d, hoy, ahora),
    });
  }

  function alterna(datos, tipo, id, ahora) {
    var d = JSON.parse(datos);
    if (tipo === "tarea") {
      var t = lista(d.tareas).find(function (x) { return x.id === id; });
      if (!t) return datos;
      t.hecha = !t.hecha;
      t.cuando = t.hecha ? ahora : null;
    } else if (tipo === "crono") {
      if (!d.crono) return datos;
      var c = lista(d.cronos).find(function (x) { return x.id === d.crono.id; });
      if (c) c.registros = lista(c.registros).concat([{ ini: d.crono.inicio, fin: ahora }]);
      d.crono = null;
    } else {
      return datos;
    }
    d.rev = (d.rev | 0) + 1;
    return JSON.stringify(d);
  }

  function paraApple(datos, ahora) {
    var d = JSON.parse(datos);
    var hoy = fechaDe(ahora);
    return JSON.stringify(lista(d.agenda).filter(function (e) {
      return !e.borrado && e.fecha >= hoy && e.enCalendario !== false;
    }).map(function (e) {
      return { id: e.id, t: e.t, ini: msDe(e.fecha, e.ini), fin: msDe(e.fecha, e.fin || e.ini),
        notas: e.sub || "" };
    }));
  }

  return { resumen: resumen, alterna: alterna, paraApple: paraApple };
})();
