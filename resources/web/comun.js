'use strict';
// What every view uses: building elements, the bridge, notices, questions inside the page.
window.O = window.O || {};
(function (O) {
  const F = N.fechas;
  O.F = F;
  O.vistas = {};

  // h('li.hecha', {onclick}, 'texto', otroNodo): an element with classes, properties, children.
  O.h = function (etiqueta, props, ...hijos) {
    const [nombre, ...clases] = etiqueta.split('.');
    const el = document.createElement(nombre || 'div');
    if (clases.length) el.className = clases.join(' ');
    if (props && (typeof props !== 'object' || props instanceof Node || Array.isArray(props))) {
      hijos.unshift(props);
      props = null;
    }
    for (const [k, v] of Object.entries(props || {})) {
      if (v === undefined || v === null || v === false) continue;
      if (k.startsWith('on')) el.addEventListener(k.slice(2), v);
      else if (k === 'dataset') Object.assign(el.dataset, v);
      else if (k in el && k !== 'list') el[k] = v;
      else el.setAttribute(k, v === true ? '' : v);
    }
    const pon = (x) => {
      if (x === null || x === undefined || x === false) return;
      if (Array.isArray(x)) x.forEach(pon);
      else el.append(x instanceof Node ? x : String(x));
    };
    hijos.forEach(pon);
    return el;
  };

  O.id = () => N.nuevoId(Date.now());
  // Money as Spanish writes it: "1.200,50 €" (grouped from the thousands on, which the
  // language's own rule leaves out for four digits).
  const DINERO = new Intl.NumberFormat('es-ES', { style: 'currency', currency: 'EUR', useGrouping: 'always' });
  O.euros = (n) => DINERO.format(Number.isFinite(+n) ? +n : 0);
  // A day with its year, as a document dates itself: "25 de diciembre de 2026".
  const FECHA_LARGA = new Intl.DateTimeFormat('es-ES', { day: 'numeric', month: 'long', year: 'numeric' });
  O.fechaLarga = (ms) => FECHA_LARGA.format(new Date(ms));

  // A command of the bridge. Never throws: a command this host does not have yet, or no host at
  // all, comes back as {falta: true, error}, so each view can say so plainly.
  O.pide = async function (cuerpo) {
    const puente = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tovel;
    if (!puente) return { falta: true, error: 'Sin conexión con Orvesta' };
    try {
      const r = await puente.postMessage(cuerpo);
      return r === undefined || r === null ? {} : r;
    } catch (e) {
      const texto = String(e && e.message !== undefined ? e.message : e);
      if (texto.startsWith('no existe ')) {
        return { falta: true, error: 'Esta versión de Orvesta aún no sabe hacerlo' };
      }
      return { error: texto };
    }
  };

  // A short notice at the bottom of the window.
  let temporizador = 0;
  O.aviso = function (texto, tipo) {
    const caja = document.getElementById('aviso');
    caja.textContent = texto;
    caja.className = 'visible' + (tipo ? ' ' + tipo : '');
    clearTimeout(temporizador);
    temporizador = setTimeout(() => { caja.className = ''; }, tipo === 'error' ? 9000 : 4500);
  };

  // A question before something is deleted or replaced, answered inside the page (the window's
  // own dialogs answer "no" at once). The safe answer has the focus: Enter or Escape keeps all.
  O.pregunta = function (texto, si, no = 'Cancelar') {
    return new Promise((resuelve) => {
      const seguro = O.h('button', { type: 'button', onclick: () => d.close('no') }, no);
      const d = O.h('dialog.pregunta', { 'aria-label': texto },
        O.h('p', texto),
        O.h('div.botones', seguro, O.h('button.peligro', { type: 'button', onclick: () => d.close('si') }, si)));
      d.addEventListener('close', () => { d.remove(); resuelve(d.returnValue === 'si'); });
      document.body.append(d);
      d.showModal();
      seguro.focus();
    });
  };

  // Texts being typed, kept apart from the document so that a redraw (new data from outside,
  // a tick of the clock) never loses them. An input with data-campo takes part.
  O.borradores = new Map();
  O.campo = function (clave, props) {
    const el = O.h(props && props.rows ? 'textarea' : 'input',
                   Object.assign({ dataset: { campo: clave }, autocomplete: 'off' }, props));
    if (O.borradores.has(clave)) el.value = O.borradores.get(clave);
    el.addEventListener('input', () => O.borradores.set(clave, el.value));
    return el;
  };
  O.olvida = (clave) => O.borradores.delete(clave);

  // Adds what a field holds: `anade` gets the text, trimmed, and answers false when it added
  // nothing. The draft goes first, since the change redraws the view at once and a draft still
  // kept would come back in the new field; then the view's new field, empty, takes the focus.
  O.anadeDesde = function (campo, anade) {
    const clave = campo.dataset.campo;
    const texto = campo.value;
    if (!texto.trim()) return false;
    O.olvida(clave);
    campo.value = '';
    if (anade(texto.trim()) === false) {
      O.borradores.set(clave, texto);
      campo.value = texto;
      return false;
    }
    const nuevo = document.querySelector('[data-campo="' + CSS.escape(clave) + '"]') || campo;
    nuevo.focus();
    return true;
  };

  // The event kinds, as the tray knows them, with the names the user sees.
  O.TIPOS = [['estrella', 'General'], ['rodaje', 'Rodaje'], ['sesion', 'Sesión de fotos'],
    ['edicion', 'Edición'], ['reunion', 'Reunión'], ['gym', 'Gimnasio'], ['personal', 'Personal'],
    ['micro', 'Grabación'], ['nota', 'Música'], ['mezcla', 'Mezcla'], ['maletin', 'Trabajo'],
    ['reloj', 'Cita'], ['clientes', 'Clientes'], ['lapiz', 'Escritura'], ['gota', 'Salud'],
    ['libro', 'Estudio'], ['luna', 'Descanso'], ['movil', 'Llamada'], ['corazon', 'Pareja']];
  O.ICONOS = { rodaje: '▶', sesion: '◉', edicion: '✂', reunion: '☰', gym: '⚑', personal: '☺',
    apple: '▦', micro: '♫', nota: '♪', mezcla: '≋', maletin: '▤', reloj: '◷', clientes: '☻',
    lapiz: '✎', gota: '◍', libro: '❏', luna: '☾', movil: '☎', corazon: '♥', estrella: '★' };
  O.icono = (tipo) => (Object.hasOwn(O.ICONOS, tipo) ? O.ICONOS[tipo] : O.ICONOS.estrella);

  O.seccion = (titulo, ...hijos) => O.h('section.tarjeta', O.h('h2', titulo), ...hijos);
  O.vacia = (texto) => O.h('p.vacia', texto);
})(window.O);
