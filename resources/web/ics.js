'use strict';
// Calendars as iCalendar files (.ics): an import adds a file's events and tasks to the data, an
// export writes the agenda and the tasks. The vendored ical.js (terceros/) reads and writes the
// format; this file maps it to the data document and back.
(function (O) {
  const F = O.F;
  const TIPO = O.TIPOS[0][0];    // imported events take the default kind, or the one their category names
  const DIAS_VENTANA = 365;      // a repeating item comes in for the year from today...
  const MAX_REPETICIONES = 366;  // ...and never more times than this (a daily one fits)
  const MAX_PASOS = 100000;      // steps through one rule before it is given up
  const MINUTO = 60000;

  // --- Times ----------------------------------------------------------------------------------

  // A zone the system knows by the name a TZID ends in ("/…/Europe/Madrid" too), or null.
  function zonaDelSistema(tzid) {
    const partes = String(tzid || '').split('/').filter(Boolean);
    for (let n = Math.min(3, partes.length); n > 0; n--) {
      try {
        return new Intl.DateTimeFormat('en-US', { timeZone: partes.slice(-n).join('/'), hourCycle: 'h23',
          year: 'numeric', month: 'numeric', day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric' });
      } catch (e) {
        // not a zone by that name: a shorter one
      }
    }
    return null;
  }

  // How far a zone's wall clock is ahead of UTC at an instant, in ms.
  function desfase(formato, ms) {
    const p = {};
    for (const { type, value } of formato.formatToParts(new Date(ms))) p[type] = +value;
    return Date.UTC(p.year, p.month - 1, p.day, p.hour, p.minute, p.second) - Math.floor(ms / 1000) * 1000;
  }

  // The instant of a date-time: by its zone when the file defines it, by the zone its TZID
  // names when only the system knows it, on the local clock when it names none (floating).
  function instante(t, tzid) {
    if (t.zone && t.zone.tzid !== 'floating') return t.toUnixTime() * 1000;
    const pared = Date.UTC(t.year, t.month - 1, t.day, t.hour, t.minute, t.second);
    const zona = tzid ? zonaDelSistema(tzid) : null;
    if (!zona) return new Date(t.year, t.month - 1, t.day, t.hour, t.minute, t.second).getTime();
    let ms = pared - desfase(zona, pared);
    ms = pared - desfase(zona, ms);  // again, across a change of the clocks
    return ms;
  }

  const dos = (n) => String(n).padStart(2, '0');
  const fechaDe = (t) => t.year + '-' + dos(t.month) + '-' + dos(t.day);
  const tzidDe = (comp, nombre) => {
    const p = comp.getFirstProperty(nombre);
    return p ? p.getParameter('tzid') : null;
  };

  // --- Reading --------------------------------------------------------------------------------

  const texto = (comp, nombre) => {
    const v = comp.getFirstPropertyValue(nombre);
    return v === null || v === undefined ? '' : String(v).trim();
  };

  // Minutes before the start that the first alarm rings, if it rings before it starts.
  function avisoDe(comp, inicio) {
    for (const alarma of comp.getAllSubcomponents('valarm')) {
      const p = alarma.getFirstProperty('trigger');
      const v = p && p.getFirstValue();
      let antes = NaN;
      if (v instanceof ICAL.Duration) {
        if (String(p.getParameter('related') || 'START').toUpperCase() === 'START') antes = -v.toSeconds() / 60;
      } else if (v instanceof ICAL.Time) {
        antes = (inicio - instante(v, p.getParameter('tzid'))) / MINUTO;
      }
      if (antes >= 0) return Math.round(antes);
    }
    return undefined;
  }

  // The kind an event's categories name (an export writes it so), or the default one.
  function tipoDe(comp) {
    for (const p of comp.getAllProperties('categories')) {
      for (const v of p.getValues()) {
        const k = O.TIPOS.find(([, n]) => n.toLowerCase() === String(v).trim().toLowerCase());
        if (k) return k[0];
      }
    }
    return TIPO;
  }

  // One event of the data from one occurrence (its start, its end, the component it comes from).
  function evento(comp, inicio, fin, tzid, uid) {
    const e = { t: texto(comp, 'summary'), tipo: tipoDe(comp), lugar: texto(comp, 'location') };
    if (inicio.isDate) {
      e.fecha = fechaDe(inicio);
      e.todoDia = true;
    } else {
      const ms = instante(inicio, tzid);
      const hasta = fin ? instante(fin, tzidDe(comp, 'dtend') || tzid) : ms;
      e.fecha = F.dia(ms);
      e.ini = F.hora(ms);
      // The data holds a day: an event that goes on past midnight ends with that day.
      e.fin = hasta <= ms ? e.ini : F.dia(hasta) !== e.fecha ? '23:59' : F.hora(hasta);
      const aviso = avisoDe(comp, ms);
      if (aviso !== undefined) e.aviso = aviso;
    }
    if (uid) e.uid = uid;
    return e;
  }

  const cancelado = (comp) => texto(comp, 'status').toUpperCase() === 'CANCELLED';

  // The occurrences of a repeating event from the start of today, for the window's days.
  function repeticiones(ev, desde, hasta) {
    const salida = [];
    const tzid = tzidDe(ev.component, 'dtstart');
    const cuando = (x) => (x.isDate ? F.instante(fechaDe(x)) : instante(x, tzid));
    const it = ev.iterator();
    for (let pasos = 0, t; pasos < MAX_PASOS && salida.length < MAX_REPETICIONES && (t = it.next()); pasos++) {
      if (cuando(t) >= hasta) break;  // the rule goes in order of its own dates
      const o = ev.getOccurrenceDetails(t);
      const zona = tzidDe(o.item.component, 'dtstart') || tzid;  // a moved one may name its own
      const inicio = o.startDate.isDate ? F.instante(fechaDe(o.startDate)) : instante(o.startDate, zona);
      const acaba = o.endDate && !o.endDate.isDate ? instante(o.endDate, zona) : inicio;
      if (inicio >= hasta || Math.max(inicio, acaba) < desde || cancelado(o.item.component)) continue;
      salida.push(evento(o.item.component, o.startDate, o.endDate, zona,
        ev.uid ? ev.uid + '/' + o.recurrenceId.toICALString() : ''));
    }
    return salida;
  }

  // The first due date of a repeating task from today on; its own when the rule has ended.
  function proximaEntrega(todo, due, desde) {
    const dtstart = todo.getFirstPropertyValue('dtstart');
    if (!dtstart) return due;
    const tzid = tzidDe(todo, 'due');
    const plazo = due.subtractDate(dtstart);
    const it = new ICAL.Event(todo).iterator();
    for (let pasos = 0, t; pasos < MAX_PASOS && (t = it.next()); pasos++) {
      const d = t.clone();
      d.addDuration(plazo);
      if ((d.isDate ? F.instante(fechaDe(d), '23:59') : instante(d, tzid)) >= desde) return d;
    }
    return due;
  }

  function tarea(todo, desde, ahora) {
    const t = { t: texto(todo, 'summary'), fecha: '', hora: '', hecha: false, creada: ahora };
    let due = todo.getFirstPropertyValue('due');
    if (due && todo.getFirstPropertyValue('rrule')) due = proximaEntrega(todo, due, desde);
    if (due && due.isDate) t.fecha = fechaDe(due);
    else if (due) {
      const ms = instante(due, tzidDe(todo, 'due'));
      t.fecha = F.dia(ms);
      t.hora = F.hora(ms);
    }
    const hecha = todo.getFirstPropertyValue('completed');
    if (texto(todo, 'status').toUpperCase() === 'COMPLETED' || hecha) {
      t.hecha = true;
      if (hecha) t.hechaEn = instante(hecha, null);
    }
    const uid = texto(todo, 'uid');
    if (uid) t.uid = uid;
    return t;
  }

  // The events and tasks a calendar text holds, as the data holds them, or null when the text
  // is not iCalendar. Repeating events come in for the year from today (`ahora`), at most
  // MAX_REPETICIONES times; a repeating task once, with its next due date.
  function lee(textoIcs, ahora) {
    let raices;
    try {
      const jcal = ICAL.parse(String(textoIcs));
      raices = (typeof jcal[0] === 'string' ? [jcal] : jcal).map((j) => new ICAL.Component(j));
    } catch (e) {
      return null;
    }
    if (!raices.length || raices.some((c) => c.name !== 'vcalendar')) return null;
    const desde = F.instante(F.dia(ahora));
    const hasta = F.instante(F.sumaDias(F.dia(ahora), DIAS_VENTANA));
    const eventos = [], tareas = [];
    let repetidos = 0, rotos = 0;
    // A component whose values do not read (a date that is no date) stays out, and is counted.
    const intenta = (trabajo) => { try { trabajo(); } catch (e) { rotos++; } };
    for (const cal of raices) {
      const todos = cal.getAllSubcomponents('vevent');
      const principales = new Map();
      for (const c of todos) {
        if (!c.hasProperty('recurrence-id')) principales.set(texto(c, 'uid') || Symbol('sin UID'), new ICAL.Event(c));
      }
      for (const c of todos) {
        if (!c.hasProperty('recurrence-id')) continue;
        const ev = principales.get(texto(c, 'uid'));
        intenta(() => {
          if (ev) ev.relateException(c);
          else if (!cancelado(c)) eventos.push(soloUno(new ICAL.Event(c)));
        });
      }
      for (const ev of principales.values()) {
        intenta(() => {
          if (cancelado(ev.component) || !ev.startDate) return;
          if (ev.isRecurring()) {
            const estas = repeticiones(ev, desde, hasta);
            repetidos++;
            eventos.push(...estas);
          } else {
            eventos.push(soloUno(ev));
          }
        });
      }
      for (const c of cal.getAllSubcomponents('vtodo')) {
        if (c.hasProperty('recurrence-id') || cancelado(c)) continue;
        intenta(() => tareas.push(tarea(c, desde, ahora)));
      }
    }
    return { eventos, tareas, repetidos, rotos };
  }

  function soloUno(ev) {
    const c = ev.component;
    const uid = texto(c, 'uid');
    const otra = c.getFirstPropertyValue('recurrence-id');
    return evento(c, ev.startDate, ev.endDate, tzidDe(c, 'dtstart'), uid && otra ? uid + '/' + otra.toICALString() : uid);
  }

  // What of a reading the data does not hold yet: an item whose UID it already has stays out,
  // and so does one that an export of this data named.
  function nuevos(d, leido) {
    const filtra = (lista, tienen) => {
      const vistos = new Set();
      for (const x of tienen) {
        if (x && typeof x.uid === 'string') vistos.add(x.uid);
        if (x && x.id) vistos.add(String(x.id) + '@orvesta');
      }
      return lista.filter((x) => {
        if (!x.uid) return true;
        if (vistos.has(x.uid)) return false;
        vistos.add(x.uid);
        return true;
      });
    };
    return { eventos: filtra(leido.eventos, d.eventos), tareas: filtra(leido.tareas, d.tareas) };
  }

  // Adds to the document what it does not hold yet; what was added.
  function anade(d, leido, ahora) {
    const n = nuevos(d, leido);
    for (const e of n.eventos) d.eventos.push(Object.assign({ id: N.nuevoId(ahora) }, e));
    for (const t of n.tareas) d.tareas.unshift(Object.assign({ id: N.nuevoId(ahora) }, t));
    return n;
  }

  // --- Writing --------------------------------------------------------------------------------

  const utc = (ms) => ICAL.Time.fromJSDate(new Date(ms), true);
  function dia(fecha) {
    const [y, m, d] = fecha.split('-').map(Number);
    return ICAL.Time.fromData({ year: y, month: m, day: d, isDate: true });
  }
  const uidDe = (x, clase, i) => (typeof x.uid === 'string' && x.uid ? x.uid
    : (x.id ? String(x.id) : clase + '-' + i) + '@orvesta');

  // A repeating item's times are written on the local clock (floating), so that its rule's days
  // are the user's days and a 09:00 stays 09:00 across the changes of the clocks.
  function pared(fecha, hora) {
    const [y, m, d] = fecha.split('-').map(Number);
    const [h, min] = hora.split(':').map(Number);
    return ICAL.Time.fromData({ year: y, month: m, day: d, hour: h, minute: min, second: 0, isDate: false });
  }
  // The item's rule as RFC 5545 writes it, from its day `fecha`; the end, its last day whole.
  const BYDAY = ['MO', 'TU', 'WE', 'TH', 'FR', 'SA', 'SU'];
  function reglaIcs(fecha, r, conHora) {
    const semana = (dias) => 'FREQ=WEEKLY;BYDAY=' + dias.slice().sort().map((n) => BYDAY[n - 1]).join(',');
    let s = r.cada === 'dia' ? 'FREQ=DAILY'
      : r.cada === 'laborables' ? semana([1, 2, 3, 4, 5])
      : r.cada === 'semana' ? semana(r.dias.length ? r.dias : [N.repite.diaSemana(fecha)])
      : r.cada === 'mes' ? 'FREQ=MONTHLY;BYMONTHDAY=' + Number(fecha.slice(8))
      : 'FREQ=YEARLY;BYMONTH=' + Number(fecha.slice(5, 7)) + ';BYMONTHDAY=' + Number(fecha.slice(8));
    if (r.hasta) s += ';UNTIL=' + r.hasta.replace(/-/g, '') + (conHora ? 'T235900' : '');
    return ICAL.Recur.fromString(s);
  }

  // The agenda's events and the tasks as one calendar text. Times are written in UTC, so any
  // reader places them where the user does; an all-day event is a date.
  function escribe(d, ahora) {
    const cal = new ICAL.Component(['vcalendar', [], []]);
    cal.addPropertyWithValue('prodid', '-//Orvesta//Orvesta//ES');
    cal.addPropertyWithValue('version', '2.0');
    cal.addPropertyWithValue('calscale', 'GREGORIAN');
    const sello = utc(ahora);
    (Array.isArray(d.eventos) ? d.eventos : []).forEach((e, i) => {
      if (!e || typeof e !== 'object' || !F.esFecha(e.fecha)) return;
      const v = new ICAL.Component('vevent');
      v.addPropertyWithValue('uid', uidDe(e, 'evento', i));
      v.addPropertyWithValue('dtstamp', sello);
      v.addPropertyWithValue('summary', String(e.t || ''));
      if (e.lugar) v.addPropertyWithValue('location', String(e.lugar));
      const tipo = O.TIPOS.find(([k]) => k === e.tipo);
      if (tipo) v.addPropertyWithValue('categories', tipo[1]);
      const regla = N.repite.regla(e);
      if (e.todoDia || !F.esHora(e.ini)) {
        v.addPropertyWithValue('dtstart', dia(e.fecha));
        v.addPropertyWithValue('dtend', dia(F.sumaDias(e.fecha, 1)));
        if (regla) v.addPropertyWithValue('rrule', reglaIcs(e.fecha, regla, false));
      } else {
        const ini = F.instante(e.fecha, e.ini);
        const fin = F.esHora(e.fin) && e.fin >= e.ini ? F.instante(e.fecha, e.fin) : ini;
        v.addPropertyWithValue('dtstart', regla ? pared(e.fecha, e.ini) : utc(ini));
        // an end must come after the start
        if (fin > ini) v.addPropertyWithValue('dtend', regla ? pared(e.fecha, e.fin) : utc(fin));
        if (regla) v.addPropertyWithValue('rrule', reglaIcs(e.fecha, regla, true));
        if (typeof e.aviso === 'number' && e.aviso >= 0) {
          const a = new ICAL.Component('valarm');
          a.addPropertyWithValue('action', 'DISPLAY');
          a.addPropertyWithValue('description', String(e.t || 'Aviso'));
          a.addPropertyWithValue('trigger', ICAL.Duration.fromSeconds(-Math.round(e.aviso) * 60));
          v.addSubcomponent(a);
        }
      }
      cal.addSubcomponent(v);
    });
    (Array.isArray(d.tareas) ? d.tareas : []).forEach((t, i) => {
      if (!t || typeof t !== 'object') return;
      const v = new ICAL.Component('vtodo');
      v.addPropertyWithValue('uid', uidDe(t, 'tarea', i));
      v.addPropertyWithValue('dtstamp', sello);
      if (Number.isFinite(t.creada)) v.addPropertyWithValue('created', utc(t.creada));
      v.addPropertyWithValue('summary', String(t.t || t.texto || ''));
      const regla = F.esFecha(t.fecha) ? N.repite.regla(t) : null;
      if (regla) {
        // A repeating task is a series from its first day; it is never done as a whole.
        const cuando = F.esHora(t.hora) ? pared(t.fecha, t.hora) : dia(t.fecha);
        v.addPropertyWithValue('dtstart', cuando);
        v.addPropertyWithValue('due', cuando);
        v.addPropertyWithValue('rrule', reglaIcs(t.fecha, regla, F.esHora(t.hora)));
        v.addPropertyWithValue('status', 'NEEDS-ACTION');
      } else {
        if (F.esFecha(t.fecha)) v.addPropertyWithValue('due', F.esHora(t.hora) ? utc(F.instante(t.fecha, t.hora)) : dia(t.fecha));
        v.addPropertyWithValue('status', t.hecha ? 'COMPLETED' : 'NEEDS-ACTION');
        if (t.hecha && Number.isFinite(t.hechaEn)) v.addPropertyWithValue('completed', utc(t.hechaEn));
      }
      cal.addSubcomponent(v);
    });
    return cal.toString() + '\r\n';
  }

  // --- The commands of Ajustes ----------------------------------------------------------------

  const cuenta = (n, uno, varios) => n + ' ' + (n === 1 ? uno : varios);
  function frase(n) {
    const partes = [];
    if (n.eventos.length) partes.push(cuenta(n.eventos.length, 'evento', 'eventos'));
    if (n.tareas.length) partes.push(cuenta(n.tareas.length, 'tarea', 'tareas'));
    return partes.join(' y ');
  }

  async function importa() {
    const r = await O.pide({ que: 'importa', tipo: 'calendario' });
    if (r.falta) { O.aviso(r.error, 'error'); return; }
    if (r.json === '' || r.json === undefined) return; // cancelled
    const leido = r.json === 'no' ? null : lee(r.json, Date.now());
    if (!leido) { O.aviso('Ese archivo no se puede leer como calendario (.ics).', 'error'); return; }
    const n = nuevos(O.datos, leido);
    if (!n.eventos.length && !n.tareas.length) {
      O.aviso(leido.eventos.length || leido.tareas.length ? 'Todo lo de ese calendario ya está en Orvesta.'
        : 'Ese calendario no tiene eventos ni tareas que importar.');
      return;
    }
    let nota = leido.repetidos ? ' De lo que se repite, entran las fechas del próximo año.' : '';
    if (leido.rotos) nota += ' ' + cuenta(leido.rotos, 'elemento no se puede leer y se queda fuera.', 'elementos no se pueden leer y se quedan fuera.');
    if (!(await O.pregunta('¿Importar ' + frase(n) + '?' + nota, 'Importar'))) return;
    let hecho = null;
    O.cambia((d) => { hecho = anade(d, leido, Date.now()); });
    O.aviso(hecho.eventos.length || hecho.tareas.length ? 'Importado: ' + frase(hecho) + '.'
      : 'Todo lo de ese calendario ya está en Orvesta.');
  }

  async function exporta() {
    const r = await O.pide({ que: 'exporta', json: escribe(O.datos, Date.now()), nombre: 'orvesta-' + F.dia(Date.now()) + '.ics' });
    if (r.ok) O.aviso('Calendario exportado');
    else if (r.error) O.aviso('No se ha podido exportar: ' + r.error, 'error');
  }

  O.ics = { lee, nuevos, anade, escribe, importa, exporta };
})(window.O);
