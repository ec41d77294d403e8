'use strict';
// Agenda: the organizer's own events beside those of the desktop's calendars.
(function (O) {
  const { h, F } = O;
  const DIAS_VISTOS = 21;

  function formulario() {
    const hoy = F.dia(Date.now());
    const t = O.campo('agenda-t', { placeholder: 'Qué', 'aria-label': 'Título del evento', 'data-primero': true });
    const fecha = h('input', { type: 'date', value: hoy, 'aria-label': 'Día', required: true });
    const ini = h('input', { type: 'time', value: '10:00', 'aria-label': 'Empieza' });
    const fin = h('input', { type: 'time', value: '11:00', 'aria-label': 'Acaba' });
    const todoDia = h('input', { type: 'checkbox', 'aria-label': 'Todo el día' });
    const tipo = h('select', { 'aria-label': 'Tipo' }, O.TIPOS.map(([k, n]) => h('option', { value: k }, O.icono(k) + ' ' + n)));
    const lugar = O.campo('agenda-lugar', { placeholder: 'Dónde', 'aria-label': 'Lugar' });
    const aviso = h('select', { 'aria-label': 'Aviso' },
      [['', 'Sin aviso'], ['0', 'Avisar al empezar'], ['5', '5 min antes'], ['15', '15 min antes'],
       ['30', '30 min antes'], ['60', '1 h antes']].map(([v, n]) => h('option', { value: v }, n)));
    aviso.value = '15';
    return h('form.tarjeta', { onsubmit: (e) => {
      e.preventDefault();
      if (!t.value.trim() || !F.esFecha(fecha.value)) { O.aviso('Falta el título o el día.'); return; }
      const donde = lugar.value.trim();
      O.olvida('agenda-lugar');
      lugar.value = '';
      O.anadeDesde(t, (titulo) => {
        const evento = { id: O.id(), t: titulo, fecha: fecha.value, tipo: tipo.value, lugar: donde };
        if (todoDia.checked) evento.todoDia = true;
        else {
          evento.ini = ini.value || '00:00';
          evento.fin = fin.value && fin.value >= evento.ini ? fin.value : evento.ini;
        }
        if (aviso.value !== '' && !todoDia.checked) evento.aviso = +aviso.value;
        O.cambia((d) => d.eventos.push(evento));
      });
      O.aviso('Evento añadido');
    } },
    h('h2', 'Nuevo evento'),
    h('div.fila', t, tipo),
    h('div.fila', fecha, ini, '–', fin, h('label.fila', todoDia, 'Todo el día'), lugar, aviso, h('button.primario', 'Añadir')));
  }

  function borra(id) {
    O.cambia((d) => { d.eventos = d.eventos.filter((e) => !e || e.id !== id); });
  }

  O.vistas.agenda = {
    titulo: 'Agenda', icono: '▦',
    pinta() {
      const hoy = F.dia(Date.now());
      const porDia = new Map();
      const pon = (fecha, item) => { if (!porDia.has(fecha)) porDia.set(fecha, []); porDia.get(fecha).push(item); };
      const hasta = F.sumaDias(hoy, DIAS_VISTOS);
      for (const e of O.datos.eventos) {
        if (e && F.esFecha(e.fecha) && e.fecha >= hoy && e.fecha < hasta) pon(e.fecha, { e, propio: true });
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
          h('ul.lista', porDia.get(f).sort((a, b) => (empieza(a) < empieza(b) ? -1 : 1)).map(({ e, propio }) => h('li',
            h('span', O.icono(propio ? e.tipo : 'apple')),
            h('span.hora', e.todoDia || !F.esHora(e.ini) ? 'Todo el día' : e.ini + '–' + (e.fin || e.ini)),
            h('span.crece', e.t || 'Sin título', e.lugar ? h('span.suave', ' · ' + e.lugar) : null,
              propio && typeof e.aviso === 'number' ? h('span.suave', ' · con aviso') : null),
            propio ? h('button.icono', { type: 'button', title: 'Borrar el evento', onclick: () => borra(e.id) }, '✕')
                   : h('span.marca-apple', 'Calendario del escritorio'))))))
          : O.vacia('Nada en la agenda estas semanas.'));
    },
  };
})(window.O);
