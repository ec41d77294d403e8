'use strict';
// Proyectos: each project's folder on disk, its deliveries, its quote as a PDF; and what is
// still to be collected.
(function (O) {
  const { h, F } = O;
  let elegido = '';

  // The user's text as HTML. "FUENTE" is the host's mark for the typeface: in the user's words
  // its last letter is written as an entity, so it reads the same and is never replaced.
  const esc = (s) => String(s)
    .replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]))
    .replace(/FUENTE/g, 'FUENT&#69;');

  // The quote as a document of its own. FUENTE is where the host puts the typeface's data.
  function presupuestoHtml(p) {
    const lineas = (p.presupuesto && p.presupuesto.lineas) || [];
    const total = lineas.reduce((n, l) => n + (+l.importe || 0), 0);
    const hoy = O.fechaLarga(Date.now());
    return '<!doctype html><html lang="es"><head><meta charset="utf-8"><style>' +
      '@font-face{font-family:"Urbanist";src:url(FUENTE) format("woff2");font-weight:400}' +
      'html,body{margin:0;background:#fff;color:#16171a}' +
      'body{width:794px;padding:64px 72px;box-sizing:border-box;font:15px/1.5 "Urbanist",sans-serif}' +
      'h1{font-size:34px;margin:0 0 4px}p.sub{color:#5d616b;margin:0 0 36px}' +
      'table{width:100%;border-collapse:collapse}td{padding:10px 0;border-bottom:1px solid #e3e5ea}' +
      'td.n{text-align:right;font-variant-numeric:tabular-nums}tr.total td{border:0;font-weight:700;font-size:18px;padding-top:18px}' +
      '</style></head><body>' +
      '<h1>Presupuesto</h1><p class="sub">' + esc(p.nombre) + (p.cliente ? ' · ' + esc(p.cliente) : '') + ' · ' + esc(hoy) + '</p>' +
      '<table>' + lineas.map((l) => '<tr><td>' + esc(l.t || '') + '</td><td class="n">' + esc(O.euros(+l.importe || 0)) + '</td></tr>').join('') +
      '<tr class="total"><td><strong>Total</strong></td><td class="n"><strong>' + esc(O.euros(total)) + '</strong></td></tr></table>' +
      (p.notas ? '<p style="margin-top:32px;white-space:pre-wrap">' + esc(p.notas) + '</p>' : '') +
      '</body></html>';
  }

  async function carpeta(p) {
    const r = await O.pide({ que: 'carpeta', ruta: p.ruta || '', nombre: p.nombre });
    if (typeof r.ruta === 'string' && r.ruta) {
      // Looked up afresh: the document may have been replaced while the panel was open.
      const actual = O.datos.proyectos.find((x) => x && x.id === p.id);
      if (actual && r.ruta !== actual.ruta) O.cambia(() => { actual.ruta = r.ruta; });
    } else if (r.error) O.aviso('No se ha podido abrir la carpeta: ' + r.error, 'error');
  }

  async function pdf(p) {
    const r = await O.pide({ que: 'pdf', html: presupuestoHtml(p), nombre: 'Presupuesto ' + p.nombre, ruta: p.ruta || '' });
    if (r.ok) O.aviso('PDF guardado');
    else if (r.error) O.aviso('No se ha podido hacer el PDF: ' + r.error, 'error');
  }

  function detalle(p) {
    if (!p.presupuesto || !Array.isArray(p.presupuesto.lineas)) p.presupuesto = { lineas: [] };
    if (!Array.isArray(p.entregas)) p.entregas = [];
    const entrega = O.campo('entrega-' + p.id, { placeholder: 'Nueva entrega', 'aria-label': 'Nueva entrega' });
    const fecha = O.campoFecha({ etiqueta: 'Fecha de la entrega nueva', valor: F.sumaDias(F.dia(Date.now()), 7), clave: 'entrega-' + p.id + '-fecha' });
    const total = p.presupuesto.lineas.reduce((n, l) => n + (+l.importe || 0), 0);
    const campoDe = (obj, clave, props) => h('input', Object.assign({ type: 'text', value: obj[clave] || '',
      dataset: { campo: 'p-' + p.id + '-' + clave + '-' + (obj.id || '') },
      oninput: (e) => O.cambia(() => { obj[clave] = e.target.value; }, false) }, props));
    return h('div',
      h('section.tarjeta',
        h('div.fila', campoDe(p, 'nombre', { 'aria-label': 'Nombre del proyecto', className: 'crece' }),
          campoDe(p, 'cliente', { 'aria-label': 'Cliente', placeholder: 'Cliente' })),
        h('div.fila',
          h('button', { type: 'button', onclick: () => carpeta(p) }, (p.ruta ? 'Abrir la carpeta' : 'Crear la carpeta')),
          p.ruta ? h('span.suave', p.ruta) : null,
          h('button.peligro', { type: 'button', 'aria-label': 'Borrar el proyecto ' + (p.nombre || 'sin nombre'), onclick: async () => {
            if (await O.pregunta('¿Borrar el proyecto «' + p.nombre + '»? Su carpeta en el disco no se toca.', 'Borrar')) {
              O.cambia((d) => { d.proyectos = d.proyectos.filter((x) => x !== p); });
            }
          } }, 'Borrar'))),
      O.seccion('Entregas',
        p.entregas.length ? h('ul.lista', p.entregas.map((e) => h('li',
          h('span.crece', e.t), h('span.suave', F.esFecha(e.fecha) ? F.cuandoDias(F.entre(F.dia(Date.now()), e.fecha)) : ''),
          O.campoFecha({ valor: F.esFecha(e.fecha) ? e.fecha : '', etiqueta: 'Fecha de la entrega ' + e.t, clave: 'entrega-' + e.id + '-fecha',
            alCambiar: (v) => O.cambia(() => { e.fecha = v; }) }).caja,
          h('input', { type: 'range', min: 0, max: 100, step: 5, value: Math.round((+e.avance || 0) * 100),
            'aria-label': 'Avance de ' + e.t, onchange: (ev) => O.cambia(() => { e.avance = ev.target.value / 100; }) }),
          h('span.hora', Math.round((+e.avance || 0) * 100) + ' %'),
          h('button.icono', { type: 'button', 'aria-label': 'Borrar la entrega ' + e.t, title: 'Borrar la entrega',
            onclick: () => O.cambia(() => { p.entregas = p.entregas.filter((x) => x !== e); }) }, '✕'))))
          : O.vacia('Sin entregas.'),
        h('form.fila', { onsubmit: (ev) => {
          ev.preventDefault();
          if (fecha.valor === null) { fecha.focus(); return; }
          const f = fecha.valor;
          if (entrega.value.trim()) O.olvida('entrega-' + p.id + '-fecha');
          O.anadeDesde(entrega, (t) => O.cambia(() => p.entregas.push({ id: O.id(), t, fecha: f, avance: 0 })));
        } }, entrega, fecha.caja, h('button', { 'aria-label': 'Añadir la entrega' }, 'Añadir'))),
      O.seccion('Presupuesto',
        h('table.presupuesto', h('tbody', p.presupuesto.lineas.map((l, i) => h('tr',
          h('td', campoDe(l, 't', { 'aria-label': 'Concepto de la línea ' + (i + 1), placeholder: 'Concepto', style: 'width:100%' })),
          h('td', h('input', { type: 'number', step: '0.01', value: l.importe || 0, 'aria-label': 'Importe de la línea ' + (i + 1),
            onchange: (e) => O.cambia(() => { l.importe = +e.target.value || 0; }) })),
          h('td', h('button.icono', { type: 'button', 'aria-label': 'Quitar la línea ' + (i + 1), title: 'Quitar la línea', onclick: () => O.cambia(() => {
            p.presupuesto.lineas = p.presupuesto.lineas.filter((x) => x !== l);
          }) }, '✕')))))),
        h('p', 'Total: ', h('strong', O.euros(total))),
        h('textarea', { rows: 2, placeholder: 'Notas del presupuesto', 'aria-label': 'Notas del presupuesto', value: p.notas || '', dataset: { campo: 'p-notas-' + p.id },
          oninput: (e) => O.cambia(() => { p.notas = e.target.value; }, false) }),
        h('div.fila',
          h('button', { type: 'button', onclick: () => O.cambia(() => p.presupuesto.lineas.push({ id: O.id(), t: '', importe: 0 })) }, 'Añadir una línea'),
          h('button.primario', { type: 'button', onclick: () => pdf(p) }, 'Hacer el PDF'))));
  }

  function cobros() {
    const m = O.datos.dinero;
    const t = O.campo('cobro-t', { placeholder: 'Concepto', 'aria-label': 'Concepto del cobro' });
    const importe = h('input', { type: 'number', step: '0.01', placeholder: 'Importe', 'aria-label': 'Importe del cobro' });
    return O.seccion('Cobros',
      h('div.fila', 'Meta del mes:', h('input', { type: 'number', step: '50', value: m.meta || 0, 'aria-label': 'Meta del mes',
        onchange: (e) => O.cambia(() => { m.meta = +e.target.value || 0; }) })),
      m.cobros.length ? h('ul.lista', m.cobros.map((c) => h('li', { className: c.cobrado ? 'hecha' : '' },
        h('input', { type: 'checkbox', checked: !!c.cobrado, 'aria-label': 'Cobrado: ' + c.t,
          onchange: (e) => O.cambia(() => { c.cobrado = e.target.checked; c.cobradoEl = c.cobrado ? F.dia(Date.now()) : ''; }) }),
        h('span.crece.texto', c.t), h('span.hora', O.euros(+c.importe || 0)),
        h('button.icono', { type: 'button', 'aria-label': 'Borrar el cobro ' + c.t, title: 'Borrar el cobro', onclick: () => O.cambia(() => { m.cobros = m.cobros.filter((x) => x !== c); }) }, '✕'))))
        : O.vacia('Nada por cobrar.'),
      h('form.fila', { onsubmit: (e) => {
        e.preventDefault();
        O.anadeDesde(t, (texto) => O.cambia(() => m.cobros.push({ id: O.id(), t: texto, importe: +importe.value || 0, cobrado: false })));
      } }, t, importe, h('button', { 'aria-label': 'Añadir el cobro' }, 'Añadir')));
  }

  O.vistas.proyectos = {
    titulo: 'Proyectos', icono: '▣',
    pinta(nombre) {
      const proyectos = O.datos.proyectos.filter((p) => p && typeof p === 'object');
      let falta = '';
      if (nombre) {
        const p = proyectos.find((x) => x.nombre === nombre);
        if (p) elegido = p.id; else falta = nombre;
      }
      const actual = proyectos.find((p) => p.id === elegido) || proyectos[0];
      const nuevo = O.campo('proyecto-nuevo', { placeholder: 'Nuevo proyecto', 'aria-label': 'Nuevo proyecto', value: falta || undefined });
      if (falta) nuevo.value = falta;
      return h('div',
        h('h1', { tabIndex: -1 }, 'Proyectos'),
        falta ? h('p.sub', 'No hay ningún proyecto llamado «' + falta + '». Puedes crearlo aquí.') : h('p.sub', 'Carpetas, entregas y presupuestos.'),
        h('div.dos',
          h('div.lado',
            h('form.fila', { onsubmit: (e) => {
              e.preventDefault();
              O.anadeDesde(nuevo, (n) => {
                const p = { id: O.id(), nombre: n, cliente: '', ruta: '', entregas: [], presupuesto: { lineas: [] } };
                elegido = p.id;
                O.cambia((d) => d.proyectos.push(p));
              });
            } }, nuevo, h('button', { 'aria-label': 'Crear el proyecto' }, 'Crear')),
            h('ul.lista', { role: 'listbox', 'aria-label': 'Proyectos' }, proyectos.map((p) => h('li', {
              role: 'option', tabIndex: 0, 'aria-selected': String(p === actual),
              onclick: () => { elegido = p.id; O.dibuja(); },
              onkeydown: (e) => { if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); elegido = p.id; O.dibuja(); } },
            }, h('span.crece', p.nombre || 'Sin nombre'), h('span.suave', String((p.entregas || []).length)))))),
          h('div', actual ? detalle(actual) : O.vacia('Crea tu primer proyecto.'), cobros())));
    },
  };
  O.presupuestoHtml = presupuestoHtml;
})(window.O);
