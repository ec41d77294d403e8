'use strict';
// Tiempo: timers. One runs at a time; the tray's stop item stops this same one.
(function (O) {
  const { h, F } = O;

  O.empiezaCrono = function (texto) {
    const t = String(texto || '').trim();
    if (!t) return false;
    const ahora = Date.now();
    O.cambia((d) => {
      for (const c of d.cronos) if (c && c.fin == null) c.fin = ahora;
      d.cronos.push({ id: O.id(), t, ini: ahora, fin: null });
    });
    return true;
  };
  O.paraCrono = (id) => O.cambia((d) => N.alternaEn(d, 'crono', id, Date.now()));

  function reloj(ms) {
    const s = Math.max(0, Math.floor(ms / 1000));
    const dos = (n) => String(n).padStart(2, '0');
    return Math.floor(s / 3600) + ':' + dos(Math.floor(s / 60) % 60) + ':' + dos(s % 60);
  }

  // The running clock moves every second without redrawing the view.
  let tic = 0;
  function late(el, desde) {
    clearInterval(tic);
    tic = setInterval(() => {
      if (!el.isConnected) { clearInterval(tic); return; }
      el.textContent = reloj(Date.now() - desde);
    }, 1000);
  }

  O.vistas.tiempo = {
    titulo: 'Tiempo', icono: '◷',
    pinta() {
      const r = O.resumen();
      const c = r.crono;
      const nombre = O.campo('tiempo-t', { placeholder: '¿En qué vas a trabajar?', 'aria-label': 'En qué trabajas', 'data-primero': !c });
      const cifra = c ? h('div.grande', reloj(Date.now() - c.ms)) : null;
      if (c) late(cifra, c.ms);
      const recientes = O.datos.cronos.filter((x) => x && x.fin != null).slice(-15).reverse();
      const nombres = [...new Set(O.datos.cronos.map((x) => x && x.t).filter(Boolean))].slice(-8);
      return h('div',
        h('h1', { tabIndex: -1 }, 'Tiempo'),
        h('p.sub', 'Cuánto dedicas a cada cosa. La bandeja puede parar el que está en marcha.'),
        c ? h('section.tarjeta', h('h2', 'En marcha'), h('p', h('strong', c.t), h('span.suave', ' desde las ' + F.hora(c.ms))), cifra,
              h('div.fila', h('button.primario', { type: 'button', id: 'parar', 'aria-label': 'Parar ' + c.t, onclick: () => O.paraCrono(c.id) }, 'Parar')))
          : null,
        h('form.fila.tarjeta', { onsubmit: (e) => {
          e.preventDefault();
          O.anadeDesde(nombre, O.empiezaCrono);
        } }, nombre, h('button.primario', c ? 'Cambiar a esto' : 'Empezar')),
        nombres.length ? h('div.fila', h('span.suave', 'Otra vez:'), nombres.map((n) =>
          h('button.mini', { type: 'button', 'aria-label': 'Empezar otra vez ' + n, onclick: () => O.empiezaCrono(n) }, n))) : null,
        O.seccion('Hoy', r.cronos.length ? h('ul.lista', r.cronos.map((x) => h('li',
          h('span.crece', x.t), h('span.hora', F.duracion(x.min))))) : O.vacia('Aún nada medido hoy.')),
        O.seccion('Recientes', recientes.length ? h('ul.lista', recientes.map((x) => h('li',
          h('span.crece', x.t), h('span.suave', F.dia(x.ini) + ' ' + F.hora(x.ini) + '–' + F.hora(x.fin)),
          h('span.hora', F.duracion(Math.round((x.fin - x.ini) / 60000))),
          h('button.icono', { type: 'button', title: 'Borrar el tiempo',
            'aria-label': 'Borrar el tiempo de ' + x.t + ' del ' + F.dia(x.ini) + ' a las ' + F.hora(x.ini), onclick: () => O.cambia((d) => {
            d.cronos = d.cronos.filter((y) => y !== x);
          }) }, '✕')))) : O.vacia('Sin tiempos todavía.')));
    },
  };
})(window.O);
