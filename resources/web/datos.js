'use strict';
// The data document: the page is its only writer. Every change is drawn at once and stored a
// moment later with the revision it was based on; typing never waits for a store.
(function (O) {
  O.ESPERA = 400;      // ms of quiet before a store
  O.REINTENTO = 5000;  // ms before a failed store is tried again

  O.vacio = function () {
    return {
      rev: 0, version: 1,
      eventos: [], tareas: [], habitos: [], capturas: [], cronos: [], proyectos: [],
      gym: { rutina: '', plan: [false, false, false, false, false, false, false], objetivo: 3, hechos: [] },
      dinero: { meta: 0, cobros: [] },
      doradas: ['Lo primero, lo importante.', 'Termina lo que empiezas.', 'Una cosa cada vez.',
                'Si lleva dos minutos, hazlo ya.', 'Descansar también es trabajo.'],
      chat: { ia: '', modelo: '', mensajes: [], compartirDia: false },
      ocultas: [],
    };
  };

  // Fills in what an older or hand-made document lacks, so the views can rely on it.
  function completa(d) {
    const base = O.vacio();
    for (const k of Object.keys(base)) {
      if (k === 'rev') continue;
      const falta = d[k] === undefined || d[k] === null ||
                    Array.isArray(base[k]) !== Array.isArray(d[k]) || typeof d[k] !== typeof base[k];
      if (falta) d[k] = base[k];
    }
    if (!Number.isInteger(d.rev)) d.rev = 0;
    for (const k of ['gym', 'dinero', 'chat']) {
      for (const [c, v] of Object.entries(base[k])) if (d[k][c] === undefined) d[k][c] = v;
    }
    if (!Array.isArray(d.chat.mensajes)) d.chat.mensajes = [];
    return d;
  }

  O.datos = O.vacio();
  O.apple = [];
  O.cargado = false;
  const oyentes = [];
  O.alCambiar = (f) => oyentes.push(f);
  function avisa() { for (const f of oyentes) f(); }

  let temporizador = 0, enVuelo = null, pendiente = false;
  let cambios = 0;     // changes made to the document so far
  let despues = [];    // [changes it waits for, work]: see trasGuardar

  // Applies a change to the document, draws it, and stores it soon. `dibuja` false: the view
  // already shows it (a keystroke in a field), so only the store is scheduled.
  O.cambia = function (cambio, dibuja = true) {
    cambio(O.datos);
    cambios++;
    pendiente = true;
    programa(O.ESPERA);
    if (dibuja) avisa();
  };

  function programa(ms) {
    clearTimeout(temporizador);
    temporizador = setTimeout(guarda, ms);
  }

  O.guardando = () => pendiente || enVuelo !== null;

  // Work that may only be done once the document as it is now is stored: a photo's file goes
  // only when no stored document can name it any more. Dropped when these changes are lost
  // (another copy won): that copy may still name what the work would remove.
  O.trasGuardar = function (trabajo) {
    if (!O.guardando()) trabajo();
    else despues.push([cambios, trabajo]);
  };

  function hechos(hasta) {
    const listos = despues.filter(([c]) => c <= hasta);
    despues = despues.filter(([c]) => c > hasta);
    for (const [, trabajo] of listos) trabajo();
  }

  // The store in flight, as a promise; another waits for it to end.
  function guarda() {
    if (!enVuelo && pendiente) enVuelo = unGuardado().finally(() => { enVuelo = null; });
    return enVuelo || Promise.resolve();
  }

  async function unGuardado() {
    pendiente = false;
    const base = O.datos.rev;
    const doc = O.datos;
    const incluye = cambios;
    doc.rev = base + 1;
    const json = JSON.stringify(doc);
    const r = await O.pide({ que: 'guarda', json, base });
    if (r.ok) {
      O.estado('Guardado');
      hechos(incluye);
    } else if (typeof r.json === 'string') {
      // Another copy was stored first (the tray, another program): it wins, and the user knows.
      adopta(r.json);
      pendiente = false;
      despues = [];
      O.aviso('Otra copia de tus datos era más reciente y se ha cargado; tu último cambio no se ha guardado.', 'error');
      avisa();
      return;
    } else {
      if (O.datos === doc) doc.rev = base;
      pendiente = true;
      O.estado('Sin guardar');
      O.aviso('No se ha podido guardar: ' + (r.error || 'error desconocido') + '. Se intentará otra vez.', 'error');
      programa(O.REINTENTO);
      return;
    }
    if (pendiente) programa(O.ESPERA);
  }
  O.guardaYa = () => { clearTimeout(temporizador); return guarda(); };

  // Everything the page holds, stored now, whatever waited (the quiet before a store, a retry
  // after a failure): the window is about to go. True when the file holds it all.
  O.guardaTodo = async function () {
    clearTimeout(temporizador);
    await guarda();
    if (pendiente) await O.guardaYa();
    return !O.guardando();
  };

  function adopta(texto) {
    let d;
    try { d = JSON.parse(texto); } catch (e) { return false; }
    if (!d || typeof d !== 'object' || Array.isArray(d)) return false;
    O.datos = completa(d);
    return true;
  }

  O.estado = function (texto) {
    const el = document.getElementById('estado');
    if (el) el.textContent = texto;
  };

  O.carga = async function () {
    performance.mark('orvesta-carga');
    const r = await O.pide({ que: 'carga' });
    performance.mark('orvesta-recibida');
    if (r.falta || r.error) {
      O.aviso('No se han podido cargar tus datos: ' + r.error, 'error');
    } else if (r.json) {
      if (!adopta(r.json)) O.aviso('Tus datos no se pueden leer.', 'error');
    } else {
      O.datos = O.vacio();
    }
    if (typeof r.aviso === 'string' && r.aviso) O.aviso(r.aviso, 'error');
    O.cargado = true;
    avisa();
  };

  // New data from outside: adopted at once. Unsaved changes of the page lose, and the user is told.
  O.externo = function (texto) {
    const habia = pendiente;
    if (!adopta(texto)) return;
    if (habia) {
      pendiente = false;
      despues = [];
      clearTimeout(temporizador);
      O.aviso('Tus datos han cambiado fuera de esta ventana y se ha cargado esa versión.', 'error');
    }
    avisa();
  };

  // Replaces the whole document (import, starting from scratch) and stores it.
  O.sustituye = function (nuevo) {
    const rev = O.datos.rev;
    O.datos = completa(nuevo);
    O.datos.rev = rev;
    O.cambia(() => {});
  };

  O.deApple = function (lista) {
    O.apple = Array.isArray(lista) ? lista : [];
    avisa();
  };

  O.resumen = () => N.resumenDe(O.datos, Date.now(), O.apple);
})(window.O);
