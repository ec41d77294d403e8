'use strict';
// Agenda: the organizer's own events beside those of the desktop's calendars.
(function (O) {
  const { h, F } = O;
  const DIAS_VISTOS = 21;
  const AVISOS = [['', 'Sin aviso'], ['0', 'Avisar al empezar'], ['5', '5 min antes'], ['15', '15 min antes'],
    ['30', '30 min antes'], ['60', '1 h antes']];

  // The fields of the form being filled in, kept apart from the view as the drafts are, so that
  // a redraw (the clock's, new data) leaves them as the user set them. The title and the place
  // are drafts of their own.
  const nuevoVacio = () => ({ fecha: F.dia(Date.now()), ini: '10:00', fin: '11:00', todoDia: false, tipo: 'estrella', aviso: '15',
                               regla: O.estadoRepite(null) });
  let nuevo = null;
  let editado = null; // the event being changed: { id, en: the day of the row opened, ...its fields }

  function deEvento(e) {
    const todoDia = !!e.todoDia || !F.esHora(e.ini);
    return { id: e.id, fecha: e.fecha, ini: todoDia ? '' : e.ini, fin: todoDia ? '' : (F.esHora(e.fin) ? e.fin : e.ini),
             todoDia, tipo: Object.hasOwn(O.ICONOS, e.tipo) ? e.tipo : 'estrella',
             aviso: typeof e.aviso === 'number' && !todoDia ? String(e.aviso) : '', regla: O.estadoRepite(e) };
  }

  // The form's controls, each bound to `estado`; `cual` names them ("evento nuevo" or the
  // event's title) and `clave` keys the title's and the place's drafts.
  function campos(estado, cual, clave) {
    const t = O.campo(clave + '-t', { placeholder: 'Qué', 'aria-label': 'Título: ' + cual });
    const lugar = O.campo(clave + '-lugar', { placeholder: 'Dónde', 'aria-label': 'Lugar: ' + cual });
    const fecha = O.campoFecha({ valor: estado.fecha, etiqueta: 'Día: ' + cual, clave: clave + '-fecha', alCambiar: (v) => { estado.fecha = v; } });
    const ini = O.campoHora({ valor: estado.ini, 'aria-label': 'Empieza: ' + cual, clave: clave + '-ini', alCambiar: (v) => { estado.ini = v; } });
    const fin = O.campoHora({ valor: estado.fin, 'aria-label': 'Acaba: ' + cual, clave: clave + '-fin', alCambiar: (v) => { estado.fin = v; } });
    const todoDia = h('input', { type: 'checkbox', checked: estado.todoDia, 'aria-label': 'Todo el día: ' + cual,
      onchange: () => { estado.todoDia = todoDia.checked; } });
    const tipo = h('select', { 'aria-label': 'Tipo: ' + cual, onchange: () => { estado.tipo = tipo.value; } },
      O.TIPOS.map(([k, n]) => h('option', { value: k, selected: k === estado.tipo }, O.icono(k) + ' ' + n)));
    const aviso = h('select', { 'aria-label': 'Aviso: ' + cual, onchange: () => { estado.aviso = aviso.value; } },
      AVISOS.map(([v, n]) => h('option', { value: v, selected: v === estado.aviso }, n)));
    const regla = O.camposRegla(estado.regla, cual, clave);
    return { t, lugar, fecha, ini, fin, todoDia, tipo, aviso, regla, estado };
  }

  // What the form says, as an event's fields; null (and the user told) when it says too little.
  function lee(c) {
    if (!c.t.value.trim() || !F.esFecha(c.fecha.valor)) { O.aviso('Falta el título o el día.'); return null; }
    if (c.ini.valor === null || c.fin.valor === null) { O.aviso('Esa hora no se entiende: escríbela como 9:30 o 21:05.'); return null; }
    const e = { fecha: c.fecha.valor, tipo: c.tipo.value, lugar: c.lugar.value.trim() };
    if (c.todoDia.checked) e.todoDia = true;
    else {
      e.ini = c.ini.valor || '00:00';
      e.fin = c.fin.valor && c.fin.valor >= e.ini ? c.fin.valor : e.ini;
      if (c.aviso.value !== '') e.aviso = +c.aviso.value;
    }
    const hasta = c.regla.hasta.valor;
    if (hasta === null) { O.aviso('Esa fecha no se entiende: escríbela como 25/12/2026.'); return null; }
    c.estado.regla.hasta = hasta;
    O.ponRegla(e, O.reglaDe(c.estado.regla, e.fecha));
    return e;
  }

  // The drafts of a form's day and hours, gone with the form.
  const olvidaDia = (clave) => ['-fecha', '-ini', '-fin', '-hasta'].forEach((x) => O.olvida(clave + x));

  function formulario() {
    if (!nuevo) nuevo = nuevoVacio();
    const c = campos(nuevo, 'evento nuevo', 'agenda');
    c.t.dataset.primero = '';
    return h('form.tarjeta', { onsubmit: (ev) => {
      ev.preventDefault();
      const e = lee(c);
      if (!e) return;
      O.olvida('agenda-lugar');
      olvidaDia('agenda');
      c.lugar.value = '';
      nuevo = null;
      O.anadeDesde(c.t, (titulo) => O.cambia((d) => d.eventos.push(Object.assign({ id: O.id(), t: titulo }, e))));
      O.aviso('Evento añadido');
    } },
    h('h2', 'Nuevo evento'),
    h('div.fila', c.t, c.tipo),
    h('div.fila', c.fecha.caja, c.ini, '–', c.fin, h('label.fila', c.todoDia, 'Todo el día'), c.lugar, c.aviso),
    h('div.fila', c.regla.cajas, h('button.primario', { 'aria-label': 'Añadir el evento' }, 'Añadir')));
  }

  function olvidaEdicion() {
    if (!editado) return;
    O.olvida('evento-' + editado.id + '-t');
    O.olvida('evento-' + editado.id + '-lugar');
    olvidaDia('evento-' + editado.id);
    editado = null;
  }

  function edita(e, en) {
    olvidaEdicion();
    editado = Object.assign(deEvento(e), { en });
    O.borradores.set('evento-' + e.id + '-t', e.t || '');
    O.borradores.set('evento-' + e.id + '-lugar', e.lugar || '');
    O.dibuja();
    const t = document.querySelector('[data-campo="evento-' + CSS.escape(e.id) + '-t"]');
    if (t) t.focus();
  }

  // A row's name: a repeating event's carries its day, since the event is on many rows.
  const nombreFila = (e, fecha) => (e.t || 'Sin título') + (N.repite.regla(e) ? ' del ' + O.escribeFecha(fecha) : '');

  // Back to the event's row, its button to change it focused: the row opened, or the event's
  // first one when that day is no longer one of its days.
  function vuelve(titulo, en) {
    olvidaEdicion();
    O.dibuja();
    const boton = (nombre, empieza = false) => document.querySelector(
      '#vista button[aria-label' + (empieza ? '^=' : '=') + '"' + CSS.escape('Cambiar el evento ' + nombre) + '"]');
    const b = (en && boton(titulo + ' del ' + O.escribeFecha(en))) || boton(titulo) || boton(titulo + ' del ', true);
    if (b) b.focus();
  }

  function edicion(e) {
    const cual = e.t || 'Sin título';
    const c = campos(editado, cual, 'evento-' + e.id);
    const en = editado.en;
    const cancela = () => vuelve(cual, en);
    return h('form.edicion', {
      onkeydown: (ev) => { if (ev.key === 'Escape') { ev.preventDefault(); cancela(); } },
      onsubmit: (ev) => {
        ev.preventDefault();
        const nuevoE = lee(c);
        if (!nuevoE) return;
        const titulo = c.t.value.trim();
        O.cambia((d) => {
          // Looked up afresh: the document may have been replaced meanwhile.
          const x = d.eventos.find((y) => y && y.id === e.id);
          if (!x) return;
          delete x.todoDia; delete x.ini; delete x.fin; delete x.aviso; delete x.repite;
          Object.assign(x, { t: titulo }, nuevoE);
        }, false);
        vuelve(titulo, en);
        O.aviso('Evento guardado');
      },
    },
    h('div.fila', c.t, c.tipo),
    h('div.fila', c.fecha.caja, c.ini, '–', c.fin, h('label.fila', c.todoDia, 'Todo el día'), c.lugar, c.aviso),
    h('div.fila', c.regla.cajas),
    h('div.fila',
      h('button.primario', { 'aria-label': 'Guardar el evento ' + cual }, 'Guardar'),
      h('button', { type: 'button', 'aria-label': 'No cambiar el evento ' + cual, onclick: cancela }, 'Cancelar')));
  }

  function borra(id) {
    if (editado && editado.id === id) olvidaEdicion();
    O.cambia((d) => { d.eventos = d.eventos.filter((e) => !e || e.id !== id); });
  }

  // A repeating event is one item on each of its days; the form opens on the row chosen.
  function fila({ e, propio, fecha }) {
    if (propio && editado && editado.id === e.id && editado.en === fecha) return h('li.editando', edicion(e));
    const cual = propio ? nombreFila(e, fecha) : e.t || 'Sin título';
    return h('li',
      h('span', O.icono(propio ? e.tipo : 'apple')),
      h('span.hora', e.todoDia || !F.esHora(e.ini) ? 'Todo el día' : e.ini + '–' + (e.fin || e.ini)),
      h('span.crece', e.t || 'Sin título', propio ? O.marcaRegla(e) : null, e.lugar ? h('span.suave', ' · ' + e.lugar) : null,
        propio && typeof e.aviso === 'number' ? h('span.suave', ' · con aviso') : null),
      propio ? [h('button.mini', { type: 'button', 'aria-label': 'Cambiar el evento ' + cual, onclick: () => edita(e, fecha) }, 'Cambiar'),
                h('button.icono', { type: 'button', 'aria-label': 'Borrar el evento ' + cual, title: 'Borrar el evento', onclick: () => borra(e.id) }, '✕')]
             : h('span.marca-apple', 'Calendario del escritorio'));
  }

  O.vistas.agenda = {
    titulo: 'Agenda', icono: '▦',
    alEntrar() { olvidaEdicion(); olvidaDia('agenda'); nuevo = null; },
    pinta() {
      const hoy = F.dia(Date.now());
      const porDia = new Map();
      const pon = (fecha, item) => { if (!porDia.has(fecha)) porDia.set(fecha, []); porDia.get(fecha).push(item); };
      const hasta = F.sumaDias(hoy, DIAS_VISTOS);
      for (const { item, fecha } of O.ocurrenciasDe(O.datos.eventos, hoy, F.sumaDias(hasta, -1))) {
        pon(fecha, { e: item, propio: true, fecha });
      }
      for (const a of O.apple) {
        if (a && F.esFecha(a.fecha) && a.fecha >= hoy && a.fecha < hasta) pon(a.fecha, { e: a, propio: false });
      }
      const dias = [...porDia.keys()].sort();
      const empieza = (x) => (x.e.todoDia || !F.esHora(x.e.ini) ? '00:00' : x.e.ini);
      return h('div',
        h('h1', { tabIndex: -1 }, 'Agenda'),
        h('p.sub', 'Tus eventos y los de los calendarios del escritorio, las próximas tres semanas.'),
        formulario(),
        h('div.fila',
          h('button', { type: 'button', onclick: async () => {
            const r = await O.pide({ que: 'abreCalendario' });
            if (r.falta) O.aviso(r.error);
          } }, 'Abrir el calendario del escritorio'),
          O.apple.length ? null : h('span.suave', 'Para ver aquí tus otros calendarios, actívalos en Ajustes.')),
        dias.length ? dias.map((f) => O.seccion(
          (f === hoy ? 'Hoy · ' : f === F.sumaDias(hoy, 1) ? 'Mañana · ' : '') + F.diaLargo(F.instante(f, '12:00')),
          h('ul.lista', porDia.get(f).sort((a, b) => (empieza(a) < empieza(b) ? -1 : 1)).map(fila))))
          : O.vacia('Nada en la agenda estas semanas.'));
    },
  };
})(window.O);
