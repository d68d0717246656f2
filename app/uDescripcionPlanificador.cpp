/*
 * Holds the data that describes the planificador command line: the global options and a list of
 * twelve orders, each with its options. Every TDescOpcion is written as an aggregate in field
 * order: name, short name, value placeholder, meaning, default, choices. Small helpers build the
 * entries that repeat: help, file options and the per-order --obrador. Ordenes builds the list of
 * orders. OrdenesPlanificador keeps that list in a function-local static, so the pointers
 * BuscarOrden returns stay valid for the whole run.
 */
#include "uDescripcionPlanificador.h"

#ifndef PASTELERIAS_VERSION
// A build without the version macro still compiles and reports the version "0".
#define PASTELERIAS_VERSION "0"
#endif

namespace {

TDescOpcion Ayuda(const QString& deQue)
{
    // Shared by the program and every order. deQue finishes the sentence: "de la orden" gives
    // "Muestra la ayuda de la orden y termina."
    return {QStringLiteral("--help"), QStringLiteral("-h"), {}, QStringLiteral("Muestra la ayuda %1 y termina.").arg(deQue), {}, {}};
}

TDescOpcion Fichero(const QString& nombre, const QString& significado)
{
    // Its placeholder "FICHERO" makes EsFichero true for these options.
    return {nombre, {}, QStringLiteral("FICHERO"), significado, {}, {}};
}

TDescOpcion ObradorDeLaOrden(const QString& que)
{
    // The default text sends the reader to the global --obrador first and, without it, to all
    // obradores.
    return {QStringLiteral("--obrador"), {}, QStringLiteral("ID"), QStringLiteral("Solo %1 de ese obrador.").arg(que),
            QStringLiteral("el --obrador global; sin él, todos los obradores"), {}};
}

TDescOrden Orden(TDescOrden orden)
{
    // Appended after the order's own options, so every order built through Orden ends with
    // -h/--help.
    orden.Opciones.push_back(Ayuda(QStringLiteral("de la orden")));
    return orden;
}

std::vector<TDescOrden> Ordenes()
{
    std::vector<TDescOrden> o;
    // Each TDescOrden aggregate is in field order: Nombre, Sinopsis, Resumen, Descripcion,
    // Opciones, Ejemplo. recetas has an empty synopsis and no options of its own, so its list
    // holds only the help entry.
    o.push_back(Orden({
        QStringLiteral("recetas"), {},
        QStringLiteral("Lista las recetas."),
        QStringLiteral("Escribe una línea por receta, el id y el nombre separados por un tabulador, en el orden de la "
                       "lista de recetas de la pantalla de planificación."),
        {},
        QStringLiteral("planificador recetas"),
    }));
    // RECETA has no leading dash, so EsPosicional is true for it. --plantilla lists its four
    // choices in Valores, matching the synopsis. The default of --extra is a sentence, not a
    // value.
    o.push_back(Orden({
        QStringLiteral("plan"),
        QStringLiteral("RECETA [--masas N] [--manana N] [--extra KG] [--plantilla 100|5050|7525|4x25] [--sabores ID,ID,...] "
                       "[--guardar] [--informe FICHERO] [--pdf FICHERO]"),
        QStringLiteral("Planifica una receta y escribe su árbol de producción."),
        QStringLiteral("Planifica la receta como la pantalla de planificación por receta y escribe el árbol de producción "
                       "y sus cifras. Después, y en este orden: --guardar guarda el plan (órdenes, lotes y stock PENDIENTE, "
                       "en una transacción), --informe escribe la hoja de producción como texto y --pdf la imprime a PDF. "
                       "Una masa que no está repartida al 100 % o un guardado fallido terminan con 1 sin escribir ningún "
                       "fichero."),
        {
            {QStringLiteral("RECETA"), {}, {}, QStringLiteral("Id de la receta (los da «planificador recetas»)."), {}, {}},
            {QStringLiteral("--masas"), {}, QStringLiteral("N"), QStringLiteral("Masas de hoy, hasta 1000."), QStringLiteral("1"), {}},
            {QStringLiteral("--manana"), {}, QStringLiteral("N"),
             QStringLiteral("Masas base de mañana, para la reserva de masa madre; hasta 1000."), QStringLiteral("0"), {}},
            {QStringLiteral("--extra"), {}, QStringLiteral("KG"),
             QStringLiteral("Kilos de masa madre extra, con coma o punto decimal; hasta 10000."),
             QStringLiteral("lo que calcula la pantalla"), {}},
            {QStringLiteral("--plantilla"), {}, QStringLiteral("100|5050|7525|4x25"),
             QStringLiteral("Reparte cada masa entre sus sabores: 100 %, 50/50, 75/25 o cuatro de 25 %."),
             QStringLiteral("el reparto que propone la pantalla"),
             {QStringLiteral("100"), QStringLiteral("5050"), QStringLiteral("7525"), QStringLiteral("4x25")}},
            {QStringLiteral("--sabores"), {}, QStringLiteral("ID,ID,..."),
             QStringLiteral("Sabores de cada masa: ids de artículo, o rID para una receta sin producto; cuatro en total "
                            "aunque la opción se repita. Sin --plantilla, con los porcentajes que tengan las casillas."),
             QStringLiteral("los que propone la pantalla"), {}},
            {QStringLiteral("--guardar"), {}, {}, QStringLiteral("Guarda el plan como el botón de guardar de la pantalla."), {}, {}},
            Fichero(QStringLiteral("--informe"), QStringLiteral("Escribe la hoja de producción como texto.")),
            Fichero(QStringLiteral("--pdf"), QStringLiteral("Imprime la hoja de producción a PDF.")),
        },
        QStringLiteral("planificador --fecha 2026-03-10 plan 5 --masas 2 --plantilla 5050 --guardar --pdf hoja.pdf"),
    }));
    // Both options are optional. --todas has a default text for when it is left out.
    o.push_back(Orden({
        QStringLiteral("deficit"), QStringLiteral("[--todas] [--csv FICHERO]"),
        QStringLiteral("Calcula el déficit de los pedidos pendientes."),
        QStringLiteral("Calcula el déficit de los pedidos pendientes como la pestaña de cálculo por pedidos y escribe sus "
                       "dos tablas, por recetas y por artículos, separadas por tabuladores y por una línea en blanco."),
        {
            {QStringLiteral("--todas"), {}, {}, QStringLiteral("Todas las recetas, también las que no tienen déficit."),
             QStringLiteral("solo las recetas con déficit"), {}},
            Fichero(QStringLiteral("--csv"), QStringLiteral("Exporta además el CSV de la pantalla.")),
        },
        QStringLiteral("planificador deficit --todas --csv deficit.csv"),
    }));
    // The synopsis makes RECETA and --todas alternatives; this description only states it and does
    // not check it.
    o.push_back(Orden({
        QStringLiteral("generar-lotes"), QStringLiteral("(RECETA | --todas)"),
        QStringLiteral("Crea los lotes del déficit de los pedidos."),
        QStringLiteral("Crea los lotes y el stock envasado PENDIENTE que cubren el déficit de una receta o de todas, como "
                       "los botones de crear lotes de la pantalla, y escribe los códigos de los lotes creados."),
        {
            {QStringLiteral("RECETA"), {}, {}, QStringLiteral("Id de una receta con déficit."), {}, {}},
            {QStringLiteral("--todas"), {}, {}, QStringLiteral("Todas las recetas con déficit."), {}, {}},
        },
        QStringLiteral("planificador --obrador 1 generar-lotes --todas"),
    }));
    // Uses ObradorDeLaOrden, so its --obrador default points back to the global option.
    o.push_back(Orden({
        QStringLiteral("ordenes"), QStringLiteral("[--buscar TEXTO] [--obrador ID] [--xlsx FICHERO]"),
        QStringLiteral("Lista las órdenes de fabricación."),
        QStringLiteral("Escribe la lista de órdenes de fabricación de la pantalla de órdenes, separada por tabuladores: "
                       "fechas AAAA-MM-DD, horas HH:MM:SS, números con punto."),
        {
            {QStringLiteral("--buscar"), {}, QStringLiteral("TEXTO"),
             QStringLiteral("Busca el texto en las órdenes, sus repartos, sus lotes y los artículos de la receta."),
             QStringLiteral("todas las órdenes"), {}},
            ObradorDeLaOrden(QStringLiteral("las órdenes")),
            Fichero(QStringLiteral("--xlsx"), QStringLiteral("Escribe la lista también como hoja de cálculo.")),
        },
        QStringLiteral("planificador ordenes --buscar \"EN AMASADO\" --xlsx ordenes.xlsx"),
    }));
    // Shared by orden and anular-orden; "ID" has no dash, so it is a positional argument.
    const TDescOpcion numeroDeOrden = {QStringLiteral("ID"), {}, {}, QStringLiteral("Número de la orden de fabricación."), {}, {}};
    o.push_back(Orden({
        QStringLiteral("orden"), QStringLiteral("ID"),
        QStringLiteral("Escribe el árbol de una orden de fabricación."),
        QStringLiteral("Escribe el árbol de artículos que producirá la orden, como la vista previa de la pantalla de órdenes."),
        {numeroDeOrden},
        QStringLiteral("planificador orden 2"),
    }));
    // The description text tells that a refused deletion ends with status 1.
    o.push_back(Orden({
        QStringLiteral("anular-orden"), QStringLiteral("ID"),
        QStringLiteral("Borra una orden de fabricación no finalizada."),
        QStringLiteral("Borra la orden como el botón de borrar de la pantalla de órdenes. Una orden finalizada no se borra: "
                       "el motivo sale por la salida de errores y la ejecución termina con 1."),
        {numeroDeOrden},
        QStringLiteral("planificador anular-orden 5"),
    }));
    // Only the per-order --obrador besides help; the day comes from the global --fecha.
    o.push_back(Orden({
        QStringLiteral("monitor"), QStringLiteral("[--obrador ID]"),
        QStringLiteral("Escribe el monitor de fabricación de un día."),
        QStringLiteral("Escribe los contadores y las filas del monitor de fabricación del día de --fecha (hoy sin ella)."),
        {ObradorDeLaOrden(QStringLiteral("las órdenes"))},
        QStringLiteral("planificador --fecha 2026-03-10 monitor --obrador 1"),
    }));
    // Shared by enviar and probar-smtp. That it is required is said only in its meaning;
    // PorDefecto stays empty.
    const TDescOpcion perfil = {QStringLiteral("--perfil"), {}, QStringLiteral("ID"),
                                QStringLiteral("Perfil de envío (una fila de ge_config_envio). Obligatoria."), {}, {}};
    // "FICHERO..." is positional with an empty placeholder, so EsFichero is false for it, while
    // --cuerpo-archivo, built by Fichero, is a file option. Required options are marked only in
    // their text.
    o.push_back(Orden({
        QStringLiteral("enviar"),
        QStringLiteral("--perfil ID --para DIRECCIONES [--cc DIRECCIONES] --asunto TEXTO "
                       "(--cuerpo TEXTO | --cuerpo-archivo FICHERO) FICHERO..."),
        QStringLiteral("Envía ficheros por correo electrónico."),
        QStringLiteral("Envía los ficheros con un perfil de envío, como el diálogo de envío de documentos, y escribe "
                       "«Email enviado correctamente.». Un fichero que no existe o un acceso rechazado terminan con 1."),
        {
            perfil,
            {QStringLiteral("--para"), {}, QStringLiteral("DIRECCIONES"),
             QStringLiteral("Destinatarios, separados por comas. Obligatoria."), {}, {}},
            {QStringLiteral("--cc"), {}, QStringLiteral("DIRECCIONES"), QStringLiteral("Destinatarios en copia."),
             QStringLiteral("ninguno"), {}},
            {QStringLiteral("--asunto"), {}, QStringLiteral("TEXTO"), QStringLiteral("Asunto del mensaje. Obligatoria."), {}, {}},
            {QStringLiteral("--cuerpo"), {}, QStringLiteral("TEXTO"),
             QStringLiteral("Texto del mensaje; esta o --cuerpo-archivo, una de las dos."), {}, {}},
            Fichero(QStringLiteral("--cuerpo-archivo"),
                    QStringLiteral("Texto del mensaje leído de un fichero normal de 1 MB como mucho.")),
            {QStringLiteral("FICHERO..."), {}, {}, QStringLiteral("Ficheros adjuntos, uno al menos."), {}, {}},
        },
        QStringLiteral("planificador enviar --perfil 1 --para obrador@example.com --asunto Hoja --cuerpo-archivo hoja.txt hoja.pdf"),
    }));
    // Only the shared profile option and help.
    o.push_back(Orden({
        QStringLiteral("probar-smtp"), QStringLiteral("--perfil ID"),
        QStringLiteral("Prueba la cuenta de correo de un perfil de envío."),
        QStringLiteral("Prueba la cuenta como el botón «Probar Conexión SMTP» del editor de perfiles y escribe su mensaje. "
                       "Un perfil sin servidor o un acceso rechazado terminan con 1."),
        {perfil},
        QStringLiteral("planificador probar-smtp --perfil 1"),
    }));
    // The three starting points are alternatives in the synopsis. --pdf and --xlsx come from
    // Fichero.
    o.push_back(Orden({
        QStringLiteral("trazar"),
        QStringLiteral("(--lote CODIGO | --materia-prima LOTE | --entrada ID) [--pdf FICHERO] [--xlsx FICHERO]"),
        QStringLiteral("Sigue la trazabilidad de un lote o de una materia prima."),
        QStringLiteral("Desde un lote, hacia atrás, hasta las entradas de materia prima pesadas en sus órdenes; desde una "
                       "materia prima, hacia delante, hasta las órdenes, lotes, stock y albaranes que la recibieron. "
                       "Escribe una línea por objeto alcanzado, separada por tabuladores. Sin resultados termina con 1."),
        {
            {QStringLiteral("--lote"), {}, QStringLiteral("CODIGO"),
             QStringLiteral("Código impreso del lote, o su número; con --fecha, solo los lotes de ese día."), {}, {}},
            {QStringLiteral("--materia-prima"), {}, QStringLiteral("LOTE"),
             QStringLiteral("Lote del proveedor: todas sus entradas."), {}, {}},
            {QStringLiteral("--entrada"), {}, QStringLiteral("ID"),
             QStringLiteral("Una entrada de materia prima, también una borrada."), {}, {}},
            Fichero(QStringLiteral("--pdf"), QStringLiteral("Escribe el informe para el inspector en PDF.")),
            Fichero(QStringLiteral("--xlsx"), QStringLiteral("Escribe las líneas como hoja de cálculo.")),
        },
        QStringLiteral("planificador trazar --lote C1120122 --pdf traza.pdf"),
    }));
    // --formato offers a4 and rollo in Valores, with a4 as its default.
    o.push_back(Orden({
        QStringLiteral("etiquetas"), QStringLiteral("--orden ID [--formato a4|rollo] --pdf FICHERO"),
        QStringLiteral("Imprime a PDF las etiquetas del stock de una orden."),
        QStringLiteral("Imprime una etiqueta por unidad del stock envasado de los lotes de la orden. Los artículos sin vida "
                       "útil se nombran en la salida de errores y sus etiquetas van sin fecha; una orden sin stock "
                       "envasado termina con 1."),
        {
            {QStringLiteral("--orden"), {}, QStringLiteral("ID"), QStringLiteral("Número de la orden. Obligatoria."), {}, {}},
            {QStringLiteral("--formato"), {}, QStringLiteral("a4|rollo"),
             QStringLiteral("a4: hoja A4 de 3 × 8 etiquetas de 70 × 37 mm; rollo: una etiqueta de 100 × 50 mm por página."),
             QStringLiteral("a4"), {QStringLiteral("a4"), QStringLiteral("rollo")}},
            Fichero(QStringLiteral("--pdf"), QStringLiteral("El PDF de las etiquetas. Obligatoria.")),
        },
        QStringLiteral("planificador etiquetas --orden 2 --formato a4 --pdf etiquetas.pdf"),
    }));
    // Called only from OrdenesPlanificador, once.
    return o;
}

}  // namespace

// QStringLiteral needs a string literal, so PASTELERIAS_VERSION must expand to one.
QString VersionPlanificador() { return QStringLiteral(PASTELERIAS_VERSION); }

QString DescripcionPlanificador()
{
    // The environment variable names appear here only as help text.
    return QStringLiteral(
        "Trabaja sin ventanas con las pantallas de planificación de masas y producción, para tareas nocturnas y "
        "guiones: planifica recetas, calcula el déficit de los pedidos, crea lotes, consulta y anula órdenes de "
        "fabricación, sigue la trazabilidad, imprime etiquetas y envía documentos por correo. La información sale "
        "por la salida estándar; los avisos y errores, por la salida de errores. La conexión se toma de dmg_Main.ini "
        "junto al programa; las variables PASTELERIAS_DB_HOST, PASTELERIAS_DB_PORT, PASTELERIAS_DB_NAME, "
        "PASTELERIAS_DB_USER y PASTELERIAS_DB_PASSWORD mandan sobre él.");
}

const std::vector<TDescOpcion>& OpcionesGlobales()
{
    // Built on the first call and kept; C++ makes the initialization of a function-local static
    // run once even when several threads call at the same time.
    static const std::vector<TDescOpcion> opciones = {
        {QStringLiteral("--fecha"), {}, QStringLiteral("AAAA-MM-DD"),
         QStringLiteral("Fecha de los lotes y del plan, de 2000-01-01 a 2099-12-31; el día del monitor; con trazar --lote, "
                        "solo los lotes de ese día."),
         QStringLiteral("hoy"), {}},
        {QStringLiteral("--almacen"), {}, QStringLiteral("ID"),
         QStringLiteral("Almacén de la planificación, cuyo stock cubre el déficit."),
         QStringLiteral("el primero de la lista de la pantalla"), {}},
        {QStringLiteral("--obrador"), {}, QStringLiteral("ID"),
         QStringLiteral("Obrador de la planificación; también el de ordenes y monitor cuando no dan el suyo."),
         QStringLiteral("el primero de la lista de la pantalla"), {}},
        {QStringLiteral("--config"), {}, {},
         QStringLiteral("Lee antes db_config.ini junto al programa; las variables PASTELERIAS_DB_* siguen mandando."), {}, {}},
        Ayuda(QStringLiteral("del programa")),
        {QStringLiteral("--version"), {}, {}, QStringLiteral("Muestra la versión y termina."), {}, {}},
    };
    return opciones;
}

const std::vector<TDescOrden>& OrdenesPlanificador()
{
    // Ordenes runs only on the first call; later calls return the same vector.
    static const std::vector<TDescOrden> ordenes = Ordenes();
    return ordenes;
}

const TDescOrden* BuscarOrden(const QString& nombre)
{
    // Exact, case-sensitive comparison, first match wins: "Recetas" finds nothing, while "recetas"
    // finds the first order.
    for (const TDescOrden& o : OrdenesPlanificador())
        if (o.Nombre == nombre) return &o;
    return nullptr;
}

QStringList EstadosDeSalida()
{
    // One line per status: the number, two blanks and its meaning.
    return {QStringLiteral("0  la orden terminó bien, o se pidió la ayuda o la versión"),
            QStringLiteral("1  la pantalla mostró un aviso o un error, o algo falló (ERROR: ...)"),
            QStringLiteral("2  uso incorrecto: una orden, una opción o un valor que no se admiten")};
}
