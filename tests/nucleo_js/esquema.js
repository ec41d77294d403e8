'use strict';
// The summary's schema, checked the way the host decodes it: every field present, no null
// but in the two optional ones, integers where the host reads integers.
const tipos = {
  String: (v) => typeof v === 'string',
  Double: (v) => typeof v === 'number' && Number.isFinite(v),
  Int: (v) => Number.isSafeInteger(v),
  Bool: (v) => typeof v === 'boolean',
};
const registros = {
  Evento: { id: 'String', t: 'String', fecha: 'String', ini: 'String', fin: 'String',
            tipo: 'String', sub: 'String', cuando: 'String', ms: 'Double' },
  Aviso: { id: 'String', t: 'String', cuerpo: 'String', ir: 'String', ms: 'Double' },
  Tarea: { id: 'String', t: 'String', hecha: 'Bool', atrasada: 'Bool', hora: 'String' },
  Habito: { id: 'String', t: 'String', icono: 'String', ok: 'Bool', racha: 'Int' },
  Gym: { rutina: 'String', hecho: 'Bool', semana: '[Bool]', plan: '[Bool]', racha: 'Int',
         objetivo: 'Int' },
  Dinero: { porCobrar: 'Double', ingresos: 'Double', meta: 'Double' },
  Entrega: { id: 'String', t: 'String', sub: 'String', cuando: 'String', dias: 'Int',
             avance: 'Double' },
  Crono: { id: 'String', t: 'String', ms: 'Double' },
  Tiempo: { id: 'String', t: 'String', min: 'Int' },
  Resumen: { fecha: 'String', dia: 'String', siguiente: 'Evento?', eventos: '[Evento]',
             tareas: '[Tarea]', habitos: '[Habito]', gym: 'Gym', dinero: 'Dinero',
             entregas: '[Entrega]', dorada: 'String', avisos: '[Aviso]', ocultas: '[String]',
             crono: 'Crono?', cronos: '[Tiempo]' },
};

// The faults found, as paths; none when the value decodes.
function faltas(valor, tipo, ruta = '$') {
  if (tipo.endsWith('?')) {
    return valor === undefined || valor === null ? [] : faltas(valor, tipo.slice(0, -1), ruta);
  }
  if (tipo.startsWith('[')) {
    if (!Array.isArray(valor)) return [ruta + ': no es una lista'];
    return valor.flatMap((v, i) => faltas(v, tipo.slice(1, -1), `${ruta}[${i}]`));
  }
  if (tipos[tipo]) return tipos[tipo](valor) ? [] : [`${ruta}: no es ${tipo} (${JSON.stringify(valor)})`];
  if (!valor || typeof valor !== 'object' || Array.isArray(valor)) return [ruta + ': no es ' + tipo];
  return Object.entries(registros[tipo]).flatMap(([k, t]) => faltas(valor[k], t, ruta + '.' + k));
}

module.exports = { faltas };
