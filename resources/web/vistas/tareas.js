'use strict';
// Tareas: every task, by when it is due; the text is edited in place, photos attached.
(function (O) {
  const { h, F } = O;
  const TANDA = 200; // rows drawn at once; the rest on request
  let cuantas = TANDA;
  let verHechas = false;
  const fotos = new Map(); // photo id -> data URL, once read

  // `regla` a state of "Se repite"; a repeating task with no day starts today.
  O.nuevaTarea = function (texto, fecha = '', hora = '', regla = null) {
    const t = String(texto || '').trim();
    if (!t) return false;
    const r = O.reglaDe(regla, fecha || F.dia(Date.now()));
    if (r && !fecha) fecha = F.dia(Date.now());
    const tarea = { id: O.id(), t, fecha, hora, hecha: false, creada: Date.now() };
    O.ponRegla(tarea, r, true);
    O.cambia((d) => d.tareas.unshift(tarea));
    return true;
  };
  // A repeating task is marked on one of its days: today's unless `fecha` says which.
  O.marcaTarea = (id, fecha) => O.cambia((d) => N.alternaEn(d, 'tarea', id, Date.now(), fecha));
  let reglaNueva = O.estadoRepite(null);

  function buscaTarea(id) { return O.datos.tareas.find((t) => t && t.id === id); }

  // A photo from the picker, as a JPEG no larger than the screen needs.
  async function ponFoto(tarea, archivo) {
    const url = await new Promise((res, rej) => {
      const lector = new FileReader();
      lector.onload = () => res(lector.result);
      lector.onerror = () => rej(lector.error);
      lector.readAsDataURL(archivo);
    });
    const img = await new Promise((res, rej) => {
      const i = new Image();
      i.onload = () => res(i);
      i.onerror = () => rej(new Error('imagen no válida'));
      i.src = url;
    });
    const escala = Math.min(1, 1600 / Math.max(img.width, img.height));
    const lienzo = document.createElement('canvas');
    lienzo.width = Math.round(img.width * escala);
    lienzo.height = Math.round(img.height * escala);
    lienzo.getContext('2d').drawImage(img, 0, 0, lienzo.width, lienzo.height);
    const data = lienzo.toDataURL('image/jpeg', 0.85);
    const id = 'f' + O.id();
    const r = await O.pide({ que: 'guardaFoto', id, data });
    if (!r.ok) { O.aviso('No se ha podido guardar la foto: ' + (r.error || ''), 'error'); return; }
    fotos.set(id, data);
    // The document may have been replaced meanwhile: the task is looked up afresh.
    const actual = buscaTarea(tarea.id);
    if (!actual) { O.pide({ que: 'borraFoto', id }); return; }
    const viejo = actual.foto;
    O.cambia(() => { actual.foto = id; });
    if (viejo) borraFoto(viejo);
  }

  // A photo's file goes once the document that no longer names it is stored: a quit or a crash
  // before that leaves the stored document with its photo.
  function borraFoto(id) {
    O.trasGuardar(() => { fotos.delete(id); O.pide({ que: 'borraFoto', id }); });
  }

  function quitaFoto(tarea) {
    const id = tarea.foto;
    O.cambia(() => { delete tarea.foto; });
    if (id) borraFoto(id);
  }

  function miniatura(tarea, nombre) {
    const img = h('img.foto', { alt: 'Foto de ' + nombre });
    if (fotos.has(tarea.foto)) img.src = fotos.get(tarea.foto);
    else O.pide({ que: 'foto', id: tarea.foto }).then((r) => {
      if (r.data) { fotos.set(tarea.foto, r.data); img.src = r.data; } else img.alt = 'Foto no disponible';
    });
    return img;
  }

  // The day a row stands for: a repeating task's today, or its next day; '' for a one-off.
  function diaDe(t, hoy) {
    if (!N.repite.regla(t)) return '';
    return N.repite.ocurre(t, hoy) ? hoy : O.siguienteDia(t, hoy);
  }
  const hechaHoy = (t, hoy) => (N.repite.regla(t) ? N.repite.hechaEl(t, diaDe(t, hoy)) : !!t.hecha);

  // The row's own "Se repite": a weekly rule keeps its days, or takes the task's weekday.
  function reglaDeFila(t, nombre) {
    const estado = O.estadoRepite(t);
    const cada = h('select', { 'aria-label': 'Se repite: ' + nombre, onchange: () => O.cambia(() => {
      estado.cada = cada.value;
      if (estado.cada && !F.esFecha(t.fecha)) t.fecha = F.dia(Date.now());
      O.ponRegla(t, O.reglaDe(estado, t.fecha), true);
    }) }, O.CADAS.map(([v, n]) => h('option', { value: v, selected: v === estado.cada }, n)));
    return cada;
  }

  function fila(t, hoy) {
    const selector = h('input', { type: 'file', accept: 'image/*', hidden: true,
      onchange: () => { if (selector.files[0]) ponFoto(t, selector.files[0]).catch((e) => O.aviso(e.message, 'error')); } });
    const repite = !!N.repite.regla(t);
    const hecha = hechaHoy(t, hoy);
    const atrasada = !repite && !t.hecha && t.fecha && t.fecha < hoy;
    // Every control names its task: a list of rows is read one control at a time.
    const nombre = t.t || t.texto || 'sin texto';
    const dia = diaDe(t, hoy);
    return h('li', { className: (hecha ? 'hecha' : '') + (atrasada ? ' atrasada' : '') },
      h('input', { type: 'checkbox', checked: hecha, disabled: repite && !dia,
        'aria-label': 'Hecha: ' + nombre + (repite && dia && dia !== hoy ? ' el ' + O.escribeFecha(dia) : ''),
        onchange: () => O.marcaTarea(t.id, dia || undefined) }),
      O.marcaRegla(t),
      t.foto ? miniatura(t, nombre) : null,
      h('input.texto.crece', { type: 'text', value: t.t || t.texto || '', dataset: { campo: 'tarea-' + t.id },
        'aria-label': 'Texto de la tarea ' + nombre,
        // The model takes every keystroke; only the store is scheduled, nothing is redrawn.
        oninput: (e) => O.cambia(() => { t.t = e.target.value; }, false) }),
      O.campoFecha({ valor: t.fecha || '', etiqueta: 'Fecha de ' + nombre, className: 'fecha', clave: 'tarea-' + t.id + '-fecha',
        alCambiar: (v) => O.cambia(() => { t.fecha = v; }) }).caja,
      O.campoHora({ valor: t.hora || '', 'aria-label': 'Hora de ' + nombre, clave: 'tarea-' + t.id + '-hora',
        alCambiar: (v) => O.cambia(() => { t.hora = v; }) }),
      reglaDeFila(t, nombre),
      selector,
      t.foto ? h('button.icono', { type: 'button', 'aria-label': 'Quitar la foto de ' + nombre, onclick: () => quitaFoto(t) }, 'Quitar la foto')
             : h('button.icono', { type: 'button', 'aria-label': 'Añadir una foto a ' + nombre, title: 'Añadir una foto', onclick: () => selector.click() }, 'Foto'),
      h('button.icono', { type: 'button', 'aria-label': 'Borrar la tarea ' + nombre, title: 'Borrar la tarea', onclick: () => {
        O.cambia((d) => { d.tareas = d.tareas.filter((x) => x !== t); });
        if (t.foto) borraFoto(t.foto);
      } }, '✕'));
  }

  O.vistas.tareas = {
    titulo: 'Tareas', icono: '✓',
    pinta() {
      const hoy = F.dia(Date.now());
      const todas = O.datos.tareas.filter((t) => t && typeof t === 'object');
      const grupos = [['Atrasadas', []], ['Hoy', []], ['Próximas', []], ['Sin fecha', []]];
      const hechas = [];
      const cuando = new Map(); // a repeating task's day in its group
      for (const t of todas) {
        if (N.repite.regla(t)) {
          const dia = diaDe(t, hoy);
          cuando.set(t, dia);
          if (!dia || N.repite.hechaEl(t, dia)) hechas.push(t);
          else grupos[dia === hoy ? 1 : 2][1].push(t);
        } else if (t.hecha) hechas.push(t);
        else if (!t.fecha) grupos[3][1].push(t);
        else if (t.fecha < hoy) grupos[0][1].push(t);
        else if (t.fecha === hoy) grupos[1][1].push(t);
        else grupos[2][1].push(t);
      }
      const fechaDe = (t) => (cuando.has(t) ? cuando.get(t) : t.fecha);
      grupos[2][1].sort((a, b) => (fechaDe(a) < fechaDe(b) ? -1 : fechaDe(a) > fechaDe(b) ? 1 : 0));
      const texto = O.campo('tareas-nueva', { placeholder: 'Qué hay que hacer', 'aria-label': 'Nueva tarea', 'data-primero': true });
      const fecha = O.campoFecha({ etiqueta: 'Fecha de la tarea nueva', clave: 'tareas-nueva-fecha' });
      const hora = O.campoHora({ 'aria-label': 'Hora de la tarea nueva', clave: 'tareas-nueva-hora' });
      const regla = O.camposRegla(reglaNueva, 'tarea nueva', 'tareas-nueva');
      let quedan = cuantas;
      const secciones = grupos.filter(([, l]) => l.length).map(([nombre, l]) => {
        const vistas = l.slice(0, Math.max(0, quedan));
        quedan -= vistas.length;
        return O.seccion(nombre + ' · ' + l.length, h('ul.lista', vistas.map((t) => fila(t, hoy))));
      });
      const pendientes = grupos.reduce((n, [, l]) => n + l.length, 0);
      return h('div',
        h('h1', { tabIndex: -1 }, 'Tareas'),
        h('p.sub', pendientes + (pendientes === 1 ? ' pendiente' : ' pendientes')),
        h('form.fila.tarjeta', { onsubmit: (e) => {
          e.preventDefault();
          const malo = [fecha, hora, regla.hasta].find((c) => c.valor === null);
          if (malo) { malo.focus(); return; }
          const f = fecha.valor, hh = hora.valor;
          if (!texto.value.trim()) return;
          const r = Object.assign({}, reglaNueva, { hasta: regla.hasta.valor });
          O.olvida('tareas-nueva-fecha');
          O.olvida('tareas-nueva-hora');
          O.olvida('tareas-nueva-hasta');
          reglaNueva = O.estadoRepite(null);
          O.anadeDesde(texto, (t) => O.nuevaTarea(t, f, hh, r));
        } }, texto, fecha.caja, hora, h('button.primario', 'Añadir'), regla.cajas),
        secciones.length ? secciones : O.vacia('No hay tareas pendientes.'),
        pendientes > cuantas ? h('button', { type: 'button', onclick: () => { cuantas += TANDA * 5; O.dibuja(); } },
          'Mostrar ' + Math.min(TANDA * 5, pendientes - cuantas) + ' más') : null,
        hechas.length ? O.seccion('Hechas · ' + hechas.length,
          h('button.mini', { type: 'button', 'aria-expanded': String(verHechas), onclick: () => { verHechas = !verHechas; O.dibuja(); } },
            verHechas ? 'Ocultar' : 'Mostrar'),
          verHechas ? h('ul.lista', hechas.slice(0, cuantas).map((t) => fila(t, hoy))) : null) : null);
    },
  };
})(window.O);
