'use strict';
// Hoy: the day at a glance, from the same summary the tray shows.
(function (O) {
  const { h, F } = O;
  const INICIALES = ['L', 'M', 'X', 'J', 'V', 'S', 'D'];

  function cuentaAtras(r) {
    const s = r.siguiente;
    if (!s) return h('p.cuenta.suave', r.eventos.length ? 'No queda nada más en la agenda de hoy.' : 'Agenda libre hoy.');
    return h('p.cuenta', 'Ahora viene ', h('strong', s.t), ' ' + s.cuando + ' (' + s.ini + ')');
  }

  function agenda(r) {
    return O.seccion('Agenda',
      r.eventos.length ? h('ul.lista', r.eventos.map((e) => h('li',
        h('span', O.icono(e.tipo)),
        h('span.hora', e.ini === '00:00' && e.fin === '23:59' ? 'Todo el día' : e.ini + '–' + e.fin),
        h('span.crece', e.t, e.tipo === 'apple' ? null : O.marcaRegla(O.datos.eventos.find((x) => x && x.id === e.id)),
          e.sub ? h('span.suave', ' · ' + e.sub) : null),
        e.tipo === 'apple' ? h('span.marca-apple', { title: 'De los calendarios del escritorio' }, 'Escritorio') : h('span.suave', e.cuando))))
        : O.vacia('Nada en la agenda.'),
      h('div.fila', h('button.mini', { type: 'button', onclick: () => O.ir('agenda') }, 'Abrir la agenda')));
  }

  function tareas(r) {
    const pendientes = r.tareas.filter((t) => !t.hecha);
    const hechas = r.tareas.filter((t) => t.hecha);
    const muestra = pendientes.slice(0, 10);
    const nueva = O.campo('hoy-tarea', { placeholder: 'Nueva tarea para hoy', 'aria-label': 'Nueva tarea para hoy' });
    return O.seccion('Tareas',
      h('ul.lista', muestra.map((t) => h('li', { className: t.atrasada ? 'atrasada' : '' },
        h('input', { type: 'checkbox', 'aria-label': 'Hecha: ' + t.t, onchange: () => O.marcaTarea(t.id) }),
        h('span.crece.texto', t.t, O.marcaRegla(O.datos.tareas.find((x) => x && x.id === t.id))),
        t.atrasada ? h('span.pastilla.mal', 'Atrasada') : null,
        t.hora ? h('span.hora', t.hora) : null)),
        hechas.map((t) => h('li.hecha',
          h('input', { type: 'checkbox', checked: true, 'aria-label': 'Hecha: ' + t.t, onchange: () => O.marcaTarea(t.id) }),
          h('span.crece.texto', t.t, O.marcaRegla(O.datos.tareas.find((x) => x && x.id === t.id)))))),
      pendientes.length > muestra.length ? h('p.suave', 'y ' + (pendientes.length - muestra.length) + ' más en Tareas') : null,
      !r.tareas.length ? O.vacia('Nada pendiente para hoy.') : null,
      h('form.fila', { onsubmit: (e) => {
        e.preventDefault();
        O.anadeDesde(nueva, (t) => O.nuevaTarea(t, F.dia(Date.now())));
      } }, nueva, h('button', { 'aria-label': 'Añadir la tarea' }, 'Añadir')));
  }

  function habitos(r) {
    const nuevo = O.campo('hoy-habito', { placeholder: 'Nuevo hábito', 'aria-label': 'Nuevo hábito' });
    return O.seccion('Hábitos',
      r.habitos.length ? h('div.habitos', r.habitos.map((x) => h('button', {
        type: 'button', 'aria-pressed': String(x.ok), 'aria-label': 'Hábito ' + x.t, title: 'Racha: ' + x.racha + ' días',
        onclick: () => O.cambia((d) => {
          const hab = d.habitos.find((y) => y.id === x.id);
          if (!hab) return;
          if (!Array.isArray(hab.hechos)) hab.hechos = [];
          const hoy = F.dia(Date.now());
          const i = hab.hechos.indexOf(hoy);
          if (i >= 0) hab.hechos.splice(i, 1); else hab.hechos.push(hoy);
        }),
      }, O.icono(x.icono) + ' ' + x.t + (x.racha ? ' · ' + x.racha + ' ★' : '')))) : O.vacia('Sin hábitos todavía.'),
      h('form.fila', { onsubmit: (e) => {
        e.preventDefault();
        O.anadeDesde(nuevo, (t) => O.cambia((d) => d.habitos.push({ id: O.id(), t, icono: 'estrella', hechos: [] })));
      } }, nuevo, h('button', { 'aria-label': 'Añadir el hábito' }, 'Añadir')),
      h('div.fila', h('button.mini', { type: 'button', onclick: () => O.ir('ajustes') }, 'Cambiar los hábitos')));
  }

  function gym(r) {
    const g = r.gym;
    const hoy = (new Date().getDay() + 6) % 7;
    return O.seccion('Gimnasio',
      h('div.semana', g.semana.map((hecho, i) => h('span', {
        className: [hecho ? 'hecho' : '', g.plan[i] ? 'plan' : '', i === hoy ? 'hoy' : ''].join(' '),
        title: F.DIAS[(i + 1) % 7] + (g.plan[i] ? ' (toca)' : ''),
      }, INICIALES[i]))),
      h('p.suave', (g.rutina ? 'Rutina: ' + g.rutina + ' · ' : '') + 'Objetivo: ' + g.objetivo +
        ' días por semana' + (g.racha ? ' · ' + g.racha + ' semanas seguidas' : '')),
      h('div.fila',
        h('button', { type: 'button', 'aria-pressed': String(g.hecho), onclick: () => O.cambia((d) => {
          const f = F.dia(Date.now());
          const i = d.gym.hechos.indexOf(f);
          if (i >= 0) d.gym.hechos.splice(i, 1); else d.gym.hechos.push(f);
        }) }, 'Gimnasio hecho hoy' + (g.hecho ? ' ✓' : '')),
        h('button.mini', { type: 'button', onclick: () => O.ir('ajustes') }, 'Cambiar el plan')));
  }

  function dinero(r) {
    const m = r.dinero;
    const parte = m.meta > 0 ? Math.min(1, m.ingresos / m.meta) : 0;
    return O.seccion('Dinero',
      h('p', h('span.grande', O.euros(m.ingresos)), m.meta ? h('span.suave', ' de ' + O.euros(m.meta) + ' este mes') : ' este mes'),
      m.meta ? h('div.barra-avance', h('span', { style: 'width:' + Math.round(parte * 100) + '%' })) : null,
      h('p.suave', 'Por cobrar: ' + O.euros(m.porCobrar)),
      h('div.fila', h('button.mini', { type: 'button', onclick: () => O.ir('proyectos') }, 'Ver los cobros')));
  }

  function entregas(r) {
    return O.seccion('Entregas',
      r.entregas.length ? h('ul.lista', r.entregas.slice(0, 6).map((e) => h('li',
        h('div.crece', h('div', e.t, h('span.suave', ' · ' + e.sub)),
          h('div.barra-avance', h('span', { style: 'width:' + Math.round(e.avance * 100) + '%' }))),
        h('span', { className: 'pastilla' + (e.dias < 0 ? ' mal' : '') }, e.cuando))))
        : O.vacia('Ninguna entrega pendiente.'));
  }

  function tiempo(r) {
    const c = r.crono;
    return O.seccion('Tiempo',
      c ? h('div.fila', h('span.crece', '◷ ', h('strong', c.t), ' · ', F.duracion(Math.floor((Date.now() - c.ms) / 60000))),
              h('button', { type: 'button', 'aria-label': 'Parar ' + c.t, onclick: () => O.paraCrono(c.id) }, 'Parar'))
        : O.vacia('Ningún tiempo en marcha.'),
      r.cronos.length ? h('p.suave', 'Hoy: ' + r.cronos.map((x) => x.t + ' ' + F.duracion(x.min)).join(' · ')) : null,
      h('div.fila', h('button.mini', { type: 'button', onclick: () => O.ir('tiempo') }, 'Abrir Tiempo')));
  }

  O.vistas.hoy = {
    titulo: 'Hoy', icono: '☀',
    pinta() {
      const r = O.resumen();
      return h('div',
        h('h1', { tabIndex: -1 }, r.dia.charAt(0).toUpperCase() + r.dia.slice(1)),
        cuentaAtras(r),
        r.dorada ? h('section.tarjeta', h('h2', 'Regla de oro'), h('p.dorada', r.dorada)) : null,
        h('div.hoy', agenda(r), tareas(r), h('div.lado', tiempo(r), habitos(r), gym(r), dinero(r), entregas(r))));
    },
  };
})(window.O);
