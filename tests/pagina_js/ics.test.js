'use strict';
// Calendars in and out: the page's mapping between iCalendar and the data document, with the
// vendored reader and writer, on files written by hand and by the desktop's calendar service.
process.env.TZ = 'Europe/Madrid'; // this file runs in a process of its own
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { Anfitrion, pagina, hasta } = require('./entorno.js');

const plano = (x) => JSON.parse(JSON.stringify(x));
const fixture = (n) => fs.readFileSync(path.join(__dirname, 'fixtures', n), 'utf8');
const A_MANO = fixture('a_mano.ics');
const EDS = fixture('eds_calendario.ics');
const EDS_TAREAS = fixture('eds_tareas.ics');
const AHORA = new Date(2027, 2, 1, 10, 0).getTime(); // Monday 1 March 2027, 10:00 in Madrid
const conIcs = (a = null) => pagina(a, ['terceros/ical.js', 'ics.js']);
const { O } = conIcs();
const lee = (t, ahora = AHORA) => plano(O.ics.lee(t, ahora));
const sinId = ({ id, ...resto }) => resto;

// A calendar of the given components, with the zones of the hand-made file where they are named.
function calendario(...componentes) {
  return ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Pruebas//ES', ...componentes.flat(), 'END:VCALENDAR', ''].join('\r\n');
}
const vevento = (...lineas) => ['BEGIN:VEVENT', 'UID:x@pruebas.invalid', 'DTSTAMP:20270101T000000Z', ...lineas, 'END:VEVENT'];

test('un calendario hecho a mano', async (t) => {
  const r = lee(A_MANO);
  const porUid = new Map(r.eventos.map((e) => [e.uid, e]));

  await t.test('eventos sueltos: día entero, hora en su zona, aviso, lo que pasa de medianoche', () => {
    assert.deepEqual(porUid.get('feria@pruebas.invalid'),
      { t: 'Feria del libro', tipo: 'estrella', lugar: 'Retiro, Madrid', fecha: '2027-03-05', todoDia: true, uid: 'feria@pruebas.invalid' });
    assert.deepEqual(porUid.get('rodaje@pruebas.invalid'),
      { t: 'Rodaje en exteriores', tipo: 'estrella', lugar: 'Plaza Mayor', fecha: '2027-03-02', ini: '09:00', fin: '13:30', aviso: 60, uid: 'rodaje@pruebas.invalid' });
    // 10:00 in New York after its clocks went forward (14 March) and before Madrid's (28 March).
    assert.deepEqual(porUid.get('llamada@pruebas.invalid'),
      { t: 'Llamada con Nueva York', tipo: 'estrella', lugar: '', fecha: '2027-03-20', ini: '15:00', fin: '16:00', aviso: 30, uid: 'llamada@pruebas.invalid' });
    // A past event comes in too; ending after midnight, it ends with its day.
    assert.deepEqual(porUid.get('nochevieja@pruebas.invalid'),
      { t: 'Cena de Nochevieja', tipo: 'estrella', lugar: '', fecha: '2026-12-31', ini: '21:00', fin: '23:59', uid: 'nochevieja@pruebas.invalid' });
  });

  await t.test('lo que se repite: desde hoy, sin las fechas quitadas, con las cambiadas', () => {
    const de = (uid) => r.eventos.filter((e) => e.uid.startsWith(uid + '/')).map((e) => [e.fecha, e.ini, e.fin, e.t]);
    // COUNT=6 from 15 February: two are past, 8 March is taken out, 15 March moved to the 16th.
    assert.deepEqual(de('clase@pruebas.invalid'), [
      ['2027-03-01', '19:00', '20:30', 'Clase de guion'],
      ['2027-03-16', '18:00', '19:30', 'Clase de guion (cambiada al martes)'],
      ['2027-03-22', '19:00', '20:30', 'Clase de guion']]);
    // UNTIL, across Madrid's change of the clocks: always 08:30 on its own clock.
    assert.deepEqual(de('repaso@pruebas.invalid').map((x) => x[0] + ' ' + x[1]),
      ['2027-03-05 08:30', '2027-03-12 08:30', '2027-03-19 08:30', '2027-03-26 08:30', '2027-04-02 08:30', '2027-04-09 08:30']);
    assert.equal(porUid.get('clase@pruebas.invalid/20270316T190000'), undefined);
    assert.ok(porUid.get('clase@pruebas.invalid/20270315T190000'), 'the moved one keeps its own date as its name');
    // A series that ended before today brings nothing.
    assert.equal(r.eventos.filter((e) => e.uid.startsWith('pasado@')).length, 0);
    assert.equal(r.eventos.length, 13);
    assert.equal(r.repetidos, 3);
  });

  await t.test('tareas: hecha o no, con su hora convertida, sin fecha, la siguiente de una que se repite', () => {
    const base = { hecha: false, creada: AHORA };
    assert.deepEqual(r.tareas, [
      { ...base, t: 'Enviar el presupuesto', fecha: '2027-03-10', hora: '23:00', uid: 'presupuesto@pruebas.invalid' },
      { ...base, t: 'Comprar cinta americana', fecha: '2027-02-26', hora: '', hecha: true, hechaEn: Date.UTC(2027, 1, 25, 18, 30), uid: 'cinta@pruebas.invalid' },
      { ...base, t: 'Ordenar el disco duro', fecha: '', hora: '', uid: 'disco@pruebas.invalid' },
      { ...base, t: 'Copia de seguridad semanal', fecha: '2027-03-02', hora: '', uid: 'copia@pruebas.invalid' },
    ]);
  });
});

test('horas y zonas', async (t) => {
  const casos = [
    ['en UTC', ['DTSTART:20270302T080000Z', 'DTEND:20270302T090000Z'], ['09:00', '10:00']],
    ['sin zona: la hora de aquí', ['DTSTART:20270302T080000', 'DTEND:20270302T090000'], ['08:00', '09:00']],
    ['una zona que el archivo no define pero el sistema conoce', ['DTSTART;TZID=America/New_York:20270302T080000'], ['14:00', '14:00']],
    ['la misma con un prefijo delante', ['DTSTART;TZID=/freeassociation.sourceforge.net/America/New_York:20270302T080000'], ['14:00', '14:00']],
    ['una zona que nadie conoce: la hora tal cual', ['DTSTART;TZID=Marte/Olimpo:20270302T080000'], ['08:00', '08:00']],
    ['con duración en vez de final', ['DTSTART:20270302T080000Z', 'DURATION:PT90M'], ['09:00', '10:30']],
  ];
  for (const [nombre, lineas, [ini, fin]] of casos) {
    await t.test(nombre, () => {
      const [e] = lee(calendario(vevento('SUMMARY:x', ...lineas))).eventos;
      assert.deepEqual([e.fecha, e.ini, e.fin], ['2027-03-02', ini, fin]);
    });
  }
  await t.test('avisos: antes del principio, a una hora dada, y los que no valen', () => {
    const aviso = (...alarma) => lee(calendario(vevento('DTSTART:20270302T080000Z', 'BEGIN:VALARM', 'ACTION:DISPLAY', ...alarma, 'END:VALARM'))).eventos[0].aviso;
    assert.equal(aviso('TRIGGER:-PT15M'), 15);
    assert.equal(aviso('TRIGGER:PT0S'), 0);
    assert.equal(aviso('TRIGGER;VALUE=DATE-TIME:20270302T074000Z'), 20);
    assert.equal(aviso('TRIGGER:PT10M'), undefined); // after the start
    assert.equal(aviso('TRIGGER;RELATED=END:-PT5M'), undefined);
  });
});

test('lo que se repite tiene tope', async (t) => {
  await t.test('una serie cada hora sin fin entra como mucho 366 veces, desde hoy', () => {
    const r = lee(calendario(vevento('SUMMARY:Beber agua', 'DTSTART:20270101T080000Z', 'RRULE:FREQ=HOURLY')));
    assert.equal(r.eventos.length, 366);
    assert.equal(r.eventos[0].fecha, '2027-03-01');
    assert.equal(r.eventos[0].ini, '00:00');
  });
  await t.test('una diaria sin fin, el año que viene desde hoy', () => {
    const r = lee(calendario(vevento('SUMMARY:Paseo', 'DTSTART;VALUE=DATE:20200101', 'RRULE:FREQ=DAILY')));
    assert.equal(r.eventos.length, 365);
    assert.equal(r.eventos[0].fecha, '2027-03-01');
    assert.equal(r.eventos.at(-1).fecha, '2028-02-28');
  });
  await t.test('cancelados: ni la serie ni la fecha suelta', () => {
    const r = lee(calendario(
      vevento('SUMMARY:a', 'DTSTART:20270302T080000Z', 'STATUS:CANCELLED'),
      ['BEGIN:VEVENT', 'UID:s@p', 'DTSTART:20270302T080000Z', 'RRULE:FREQ=DAILY;COUNT=3', 'SUMMARY:s', 'END:VEVENT',
       'BEGIN:VEVENT', 'UID:s@p', 'RECURRENCE-ID:20270303T080000Z', 'DTSTART:20270303T080000Z', 'STATUS:CANCELLED', 'END:VEVENT']));
    assert.deepEqual(r.eventos.map((e) => e.fecha), ['2027-03-02', '2027-03-04']);
  });
});

test('lo que no se puede leer se queda fuera y se cuenta; lo demás entra', () => {
  const bueno = vevento('SUMMARY:Bueno', 'DTSTART:20270302T080000Z').map((l) => l.replace('UID:x@', 'UID:bueno@'));
  for (const malo of ['DTSTART:2027-99', 'DTSTART;VALUE=DATE:hola', 'DTEND:mañana', 'BEGIN:VALARM\r\nTRIGGER:pronto\r\nEND:VALARM']) {
    const lineas = malo.startsWith('DTSTART') ? [malo] : ['DTSTART:20270302T080000Z', malo];
    const r = lee(calendario(vevento('SUMMARY:Malo', ...lineas), bueno, ['BEGIN:VTODO', 'UID:t@p', 'DUE:nunca', 'SUMMARY:t', 'END:VTODO']));
    assert.deepEqual([r.eventos.map((e) => e.t), r.tareas.length, r.rotos], [['Bueno'], 0, 2], malo);
  }
  // Two events without a UID are two events.
  const sinUid = ['BEGIN:VEVENT', 'DTSTART:20270302T080000Z', 'SUMMARY:a', 'END:VEVENT', 'BEGIN:VEVENT', 'DTSTART:20270303T080000Z', 'SUMMARY:b', 'END:VEVENT'];
  assert.deepEqual(lee(calendario(sinUid)).eventos.map((e) => e.t), ['a', 'b']);
});

test('lo que no es un calendario', () => {
  for (const t of ['', '{"rev": 3, "eventos": []}', 'hola', 'BEGIN:VCARD\r\nFN:Ana\r\nEND:VCARD\r\n', 'BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n']) {
    assert.equal(O.ics.lee(t, AHORA), null, JSON.stringify(t));
  }
  assert.deepEqual(lee(calendario()), { eventos: [], tareas: [], repetidos: 0, rotos: 0 });
});

test('importar añade sin repetir lo que ya estaba', () => {
  const d = O.vacio();
  d.eventos.push({ id: 'propio', t: 'Mío', fecha: '2027-03-03', tipo: 'gym', lugar: '' });
  const primero = O.ics.anade(d, O.ics.lee(A_MANO, AHORA), AHORA);
  assert.equal(primero.eventos.length, 13);
  assert.equal(primero.tareas.length, 4);
  assert.equal(d.eventos.length, 14);
  assert.ok(d.eventos.every((e) => typeof e.id === 'string' && e.id));
  assert.equal(new Set(d.eventos.map((e) => e.id)).size, 14);
  const segundo = O.ics.anade(d, O.ics.lee(A_MANO, AHORA), AHORA);
  assert.deepEqual(plano(segundo), { eventos: [], tareas: [] });
  assert.equal(d.eventos.length, 14);
  assert.equal(d.tareas.length, 4);
  // Four weeks later an endless weekly series brings its four new dates, and only those.
  const semanal = calendario(vevento('SUMMARY:Mercado', 'DTSTART;VALUE=DATE:20270106', 'RRULE:FREQ=WEEKLY'));
  assert.equal(O.ics.anade(d, O.ics.lee(semanal, AHORA), AHORA).eventos.length, 52);
  const luego = O.ics.anade(d, O.ics.lee(semanal, AHORA + 28 * 864e5), AHORA);
  assert.deepEqual(plano(luego.eventos.map((e) => e.fecha)), ['2028-03-01', '2028-03-08', '2028-03-15', '2028-03-22']);
  // Items without a UID always come in (nothing says they are the same).
  const sinUid = calendario(['BEGIN:VTODO', 'SUMMARY:Suelta', 'END:VTODO']);
  assert.equal(O.ics.anade(d, O.ics.lee(sinUid, AHORA), AHORA).tareas.length, 1);
  assert.equal(O.ics.anade(d, O.ics.lee(sinUid, AHORA), AHORA).tareas.length, 1);
});

test('lo importado conserva su UID al marcarse desde la bandeja', () => {
  const d = O.vacio();
  O.ics.anade(d, O.ics.lee(A_MANO, AHORA), AHORA);
  const tarea = d.tareas.find((x) => x.uid === 'presupuesto@pruebas.invalid');
  // The tray marks a task with the logic core on the stored text, apart from the page.
  const nucleo = {};
  vm.createContext(nucleo);
  vm.runInContext(fs.readFileSync(path.join(__dirname, '..', '..', 'resources', 'nucleo.js'), 'utf8'), nucleo);
  const despues = JSON.parse(nucleo.N.alterna(JSON.stringify(d), 'tarea', tarea.id, AHORA));
  const marcada = despues.tareas.find((x) => x.id === tarea.id);
  assert.deepEqual([marcada.hecha, marcada.uid], [true, 'presupuesto@pruebas.invalid']);
  assert.deepEqual(despues.eventos.map((e) => e.uid), plano(d.eventos.map((e) => e.uid)));
});

test('exportar', async (t) => {
  const d = O.vacio();
  d.eventos = [
    { id: 'e1', t: 'Rodaje, día 1; "exteriores"', fecha: '2027-03-02', tipo: 'rodaje', lugar: 'Plaza Mayor', ini: '09:00', fin: '13:30', aviso: 15 },
    { id: 'e2', t: 'Vacaciones', fecha: '2027-08-01', tipo: 'personal', lugar: '', todoDia: true },
    { id: 'e3', t: 'Sin final', fecha: '2027-04-01', tipo: 'otro', lugar: '', ini: '10:00' },
    { id: 'e4', t: 'Roto', fecha: 'mañana' },
    null,
  ];
  d.tareas = [
    { id: 't1', t: 'Llamar a Ana', fecha: '2027-03-05', hora: '18:15', hecha: false, creada: AHORA - 1000 },
    { id: 't2', t: 'Pagar el IVA', fecha: '2027-04-20', hora: '', hecha: true, creada: AHORA - 2000, hechaEn: AHORA - 500 },
    { id: 't3', t: 'Algún día', fecha: '', hora: '', hecha: false, creada: AHORA - 3000 },
  ];
  const texto = O.ics.escribe(d, AHORA);

  await t.test('un calendario con su origen, UID estables y horas en UTC', () => {
    assert.match(texto, /^BEGIN:VCALENDAR\r\n/);
    assert.match(texto, /\r\nPRODID:-\/\/Orvesta\/\/Orvesta\/\/ES\r\n/);
    assert.match(texto, /\r\nVERSION:2\.0\r\n/);
    assert.match(texto, /\r\nDTSTART:20270302T080000Z\r\nDTEND:20270302T123000Z\r\n/);
    assert.match(texto, /\r\nDTSTART:20270401T080000Z\r\nEND:VEVENT\r\n/); // no end where it has none
    assert.match(texto, /\r\nDTSTART;VALUE=DATE:20270801\r\nDTEND;VALUE=DATE:20270802\r\n/);
    assert.match(texto, /\r\nDUE:20270305T171500Z\r\n/);
    assert.match(texto, /\r\nDUE;VALUE=DATE:20270420\r\n/);
    assert.deepEqual(texto.match(/^UID:.*$/gm).map((l) => l.trim()),
      ['UID:e1@orvesta', 'UID:e2@orvesta', 'UID:e3@orvesta', 'UID:t1@orvesta', 'UID:t2@orvesta', 'UID:t3@orvesta']);
    assert.equal(O.ics.escribe(d, AHORA + 5000).replace(/DTSTAMP:.*\r\n/g, ''), texto.replace(/DTSTAMP:.*\r\n/g, ''));
    assert.equal(texto.match(/^DTSTAMP:20270301T090000Z\r$/gm).length, 6);
  });

  await t.test('y leído otra vez dice lo mismo', () => {
    const r = lee(texto);
    assert.deepEqual(r.eventos, [
      { t: 'Rodaje, día 1; "exteriores"', tipo: 'rodaje', lugar: 'Plaza Mayor', fecha: '2027-03-02', ini: '09:00', fin: '13:30', aviso: 15, uid: 'e1@orvesta' },
      { t: 'Vacaciones', tipo: 'personal', lugar: '', fecha: '2027-08-01', todoDia: true, uid: 'e2@orvesta' },
      { t: 'Sin final', tipo: 'estrella', lugar: '', fecha: '2027-04-01', ini: '10:00', fin: '10:00', uid: 'e3@orvesta' },
    ]);
    assert.deepEqual(r.tareas.map(({ creada, ...x }) => x), [
      { t: 'Llamar a Ana', fecha: '2027-03-05', hora: '18:15', hecha: false, uid: 't1@orvesta' },
      { t: 'Pagar el IVA', fecha: '2027-04-20', hora: '', hecha: true, hechaEn: AHORA - 500 - ((AHORA - 500) % 1000), uid: 't2@orvesta' },
      { t: 'Algún día', fecha: '', hora: '', hecha: false, uid: 't3@orvesta' },
    ]);
  });

  await t.test('lo exportado e importado otra vez no se duplica', () => {
    assert.deepEqual(plano(O.ics.nuevos(d, O.ics.lee(texto, AHORA))), { eventos: [], tareas: [] });
  });
});

// A repeating item goes out as one series with its rule, on the local clock, and comes back as
// the same days at the same times, across Madrid's change of the clocks (28 March 2027).
test('exportar lo que se repite', async (t) => {
  const d = O.vacio();
  d.eventos = [
    { id: 'r1', t: 'Clase', fecha: '2027-03-15', tipo: 'rodaje', lugar: '', ini: '09:00', fin: '10:30',
      repite: { cada: 'semana', dias: [3, 1], hasta: '2027-04-07' } },
    { id: 'r2', t: 'Cumpleaños de Ana', fecha: '2020-03-04', tipo: 'personal', lugar: '', todoDia: true, repite: { cada: 'año' } },
  ];
  d.tareas = [
    { id: 'r3', t: 'Regar', fecha: '2027-03-01', hora: '08:00', hecha: false, hechas: ['2027-03-01'], creada: AHORA - 1000,
      repite: { cada: 'laborables' } },
  ];
  const texto = O.ics.escribe(d, AHORA);

  await t.test('una serie con su regla, no una fecha suelta', () => {
    assert.equal(texto.match(/^BEGIN:VEVENT\r$/gm).length, 2);
    assert.match(texto, /\r\nDTSTART:20270315T090000\r\nDTEND:20270315T103000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20270407T235900\r\n/);
    assert.match(texto, /\r\nDTSTART;VALUE=DATE:20200304\r\nDTEND;VALUE=DATE:20200305\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=4\r\n/);
    assert.match(texto, /\r\nDTSTART:20270301T080000\r\nDUE:20270301T080000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR\r\nSTATUS:NEEDS-ACTION\r\n/);
  });

  await t.test('y leída otra vez, los mismos días a la misma hora', () => {
    const r = lee(texto);
    const clase = r.eventos.filter((e) => e.t === 'Clase').map((e) => e.fecha + ' ' + e.ini + '-' + e.fin);
    assert.deepEqual(clase, ['2027-03-15 09:00-10:30', '2027-03-17 09:00-10:30', '2027-03-22 09:00-10:30',
      '2027-03-24 09:00-10:30', '2027-03-29 09:00-10:30', '2027-03-31 09:00-10:30', '2027-04-05 09:00-10:30',
      '2027-04-07 09:00-10:30']);
    assert.deepEqual(r.eventos.filter((e) => e.t === 'Cumpleaños de Ana').map((e) => e.fecha), ['2027-03-04']);
    assert.deepEqual(r.tareas.map((x) => [x.t, x.fecha, x.hora, x.hecha]), [['Regar', '2027-03-01', '08:00', false]]);
  });
});

// Files written by other programs, read, written by Orvesta and read again: nothing changes.
test('ida y vuelta', async (t) => {
  for (const [nombre, archivo] of [['hecho a mano', A_MANO], ['del servicio de calendarios: eventos', EDS], ['del servicio de calendarios: tareas', EDS_TAREAS]]) {
    await t.test(nombre, () => {
      const d = O.vacio();
      O.ics.anade(d, O.ics.lee(archivo, AHORA), AHORA);
      const vuelta = lee(O.ics.escribe(d, AHORA));
      assert.deepEqual(vuelta.eventos, plano(d.eventos.map(sinId)));
      assert.deepEqual(vuelta.tareas.map(({ creada, ...x }) => x), plano(d.tareas.map(({ id, creada, ...x }) => x)));
    });
  }
});

test('los archivos del servicio de calendarios', () => {
  const r = lee(EDS);
  const eventos = r.eventos.map((e) => [e.t, e.fecha, e.todoDia ? 'todo el día' : e.ini + '-' + e.fin, e.lugar, e.aviso]);
  assert.deepEqual(eventos.slice(0, 6), [
    ['Reunión de producción', '2027-03-03', '10:00-11:30', 'Estudio 2', 10],
    ['Entrevista desde Nueva York', '2027-03-18', '14:00-15:00', '', undefined],
    ['Día de rodaje', '2027-03-12', 'todo el día', 'Toledo', undefined],
    // Every Tuesday and Thursday since December, without end, but 4 March: from today, a year.
    ['Gimnasio', '2027-03-02', '07:30-08:30', '', undefined],
    ['Gimnasio', '2027-03-09', '07:30-08:30', '', undefined],
    ['Gimnasio', '2027-03-11', '07:30-08:30', '', undefined],
  ]);
  const gimnasio = r.eventos.filter((e) => e.t === 'Gimnasio');
  assert.equal(gimnasio.length, 103);
  assert.equal(gimnasio.at(-1).fecha, '2028-02-24');
  assert.ok(gimnasio.every((e) => e.ini === '07:30'), 'on its own clock, summer and winter');
  assert.deepEqual(r.tareas, []);
  assert.deepEqual(lee(EDS_TAREAS).tareas.map((x) => [x.t, x.fecha, x.hora, x.hecha]), [
    ['Mandar la factura', '2027-03-05', '12:00', false],
    ['Revisar el montaje', '2027-03-01', '', true],
  ]);
});

test('los botones de Ajustes', async (t) => {
  const montaje = (respuesta) => {
    const a = new Anfitrion(JSON.stringify({ rev: 1, eventos: [], tareas: [] }));
    a.ordenes.importa = (m) => { a.pedido = m; return respuesta; };
    a.ordenes.exporta = (m) => { a.exportado = m; return { ok: true }; };
    const p = conIcs(a);
    p.preguntas = [];
    p.responde = true;
    p.O.pregunta = async (texto, si) => { p.preguntas.push([texto, si]); return p.responde; };
    return { a, p };
  };

  await t.test('importar pregunta cuántos, los añade y lo dice', async () => {
    const { a, p } = montaje({ json: A_MANO });
    await p.O.carga();
    const esperado = p.O.ics.lee(A_MANO, Date.now());
    await p.O.ics.importa();
    assert.deepEqual(plano(a.pedido), { que: 'importa', tipo: 'calendario' });
    const n = esperado.eventos.length;
    assert.deepEqual(p.preguntas, [['¿Importar ' + n + ' eventos y 4 tareas? De lo que se repite, entran las fechas del próximo año.', 'Importar']]);
    assert.equal(p.O.datos.eventos.length, n);
    assert.equal(p.O.datos.tareas.length, 4);
    assert.equal(p.aviso(), 'Importado: ' + n + ' eventos y 4 tareas.');
    await hasta(() => !p.O.guardando());
    assert.equal(JSON.parse(a.archivo).eventos.length, n);
    // The same file again: nothing to ask.
    p.preguntas.length = 0;
    await p.O.ics.importa();
    assert.deepEqual(p.preguntas, []);
    assert.equal(p.aviso(), 'Todo lo de ese calendario ya está en Orvesta.');
  });

  await t.test('la pregunta dice lo que se queda fuera', async () => {
    const { p } = montaje({ json: calendario(vevento('SUMMARY:Bueno', 'DTSTART:20270302T080000Z'),
      ['BEGIN:VTODO', 'UID:t@p', 'DUE:nunca', 'SUMMARY:t', 'END:VTODO']) });
    await p.O.carga();
    p.responde = false;
    await p.O.ics.importa();
    assert.deepEqual(p.preguntas.map((x) => x[0]), ['¿Importar 1 evento? 1 elemento no se puede leer y se queda fuera.']);
  });

  await t.test('sin el sí no cambia nada', async () => {
    const { a, p } = montaje({ json: EDS });
    await p.O.carga();
    p.responde = false;
    await p.O.ics.importa();
    assert.equal(p.preguntas.length, 1);
    assert.equal(p.O.datos.eventos.length, 0);
    assert.equal(a.guardas().length, 0);
  });

  for (const [nombre, respuesta, aviso] of [
    ['lo que no es un calendario', { json: '{"rev":2}' }, 'Ese archivo no se puede leer como calendario (.ics).'],
    ['un archivo que no se puede leer', { json: 'no' }, 'Ese archivo no se puede leer como calendario (.ics).'],
    ['un calendario vacío', { json: calendario() }, 'Ese calendario no tiene eventos ni tareas que importar.'],
    ['cancelado', { json: '' }, ''],
  ]) {
    await t.test(nombre + ': un aviso y nada cambia', async () => {
      const { a, p } = montaje(respuesta);
      await p.O.carga();
      await p.O.ics.importa();
      assert.equal(p.aviso(), aviso);
      assert.deepEqual(p.preguntas, []);
      assert.equal(a.guardas().length, 0);
    });
  }

  await t.test('exportar manda el calendario con su nombre', async () => {
    const { a, p } = montaje({ json: '' });
    await p.O.carga();
    p.O.cambia((d) => d.eventos.push({ id: 'e', t: 'Uno', fecha: '2027-03-02', tipo: 'estrella', lugar: '', todoDia: true }));
    await p.O.ics.exporta();
    assert.match(a.exportado.nombre, /^orvesta-\d{4}-\d\d-\d\d\.ics$/);
    assert.deepEqual(lee(a.exportado.json).eventos.map((e) => e.uid), ['e@orvesta']);
    assert.equal(p.aviso(), 'Calendario exportado');
  });
});
