/*
 * Builds the planner's help text from the shared descriptions of its options and orders: a short
 * usage, the full help, one order's help, a roff manual page and a bash completion script. Plain
 * text passes through Envolver, which wraps words at Ancho columns and aligns meanings at Sangria.
 * The manual page escapes every text through Roff. The completion script turns each option's kind
 * of value into a case arm. All five outputs read the same description lists, so a new option or
 * order shows up in each of them.
 */
#include "uAyudaPlanificador.h"

#include "uDescripcionPlanificador.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr int Ancho = 79;
constexpr int Sangria = 24;   // where the meaning of an option starts

// `text` in lines of at most Ancho characters, the first one after `primera` (padded to
// `sangria`, or on a line of its own when wider), the rest indented by `sangria`.
QString Envolver(const QString& primera, const QString& text, int sangria)
{
    // The text starts at column sangria. A label longer than sangria - 2 would leave less than two
    // spaces, so the text moves to its own line. Example with 24: a 19-character label gets 5
    // spaces of padding, and a 23-character one pushes the text down. An empty or blank label is
    // only padded.
    QString out = primera;
    int columna = int(primera.size());
    if (columna > sangria - 2 && !primera.trimmed().isEmpty()) {
        out += QLatin1Char('\n') + QString(sangria, QLatin1Char(' '));
        columna = sangria;
    } else {
        out += QString(sangria - columna, QLatin1Char(' '));
        columna = sangria;
    }
    bool primeraPalabra = true;
    for (const QString& palabra : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word that would end past column 79 starts a new indented line. Example: at column 75,
        // a 4-letter word would reach 80, so it moves down. The first word never wraps, so a word
        // wider than the line overflows instead.
        if (!primeraPalabra && columna + 1 + palabra.size() > Ancho) {
            out += QLatin1Char('\n') + QString(sangria, QLatin1Char(' '));
            columna = sangria;
        } else if (!primeraPalabra) {
            out += QLatin1Char(' ');
            ++columna;
        }
        out += palabra;
        columna += int(palabra.size());
        primeraPalabra = false;
    }
    return out + QLatin1Char('\n');
}

// An empty label and no indent give a paragraph wrapped at Ancho and flush left.
QString Parrafo(const QString& text) { return Envolver(QString(), text, 0); }

// A long command line: its continuation lines indented by `sangria`.
QString Linea(const QString& text, int sangria) { return Envolver(QString(sangria, QLatin1Char(' ')), text, sangria).mid(sangria); }

QString Etiqueta(const TDescOpcion& o)
{
    // Gives "-f, --fecha FECHA" when there is a short form and a value, and just the long name
    // when there is neither.
    QString e = o.Corta.isEmpty() ? o.Nombre : o.Corta + QStringLiteral(", ") + o.Nombre;
    if (!o.Valor.isEmpty()) e += QLatin1Char(' ') + o.Valor;
    return e;
}

QString Explicacion(const TDescOpcion& o)
{
    // Any default is added as its own closing sentence.
    return o.PorDefecto.isEmpty() ? o.Significado : o.Significado + QStringLiteral(" Por defecto: %1.").arg(o.PorDefecto);
}

QString ListaDeOpciones(const std::vector<TDescOpcion>& opciones)
{
    QString out;
    for (const TDescOpcion& o : opciones) out += Envolver(QStringLiteral("  ") + Etiqueta(o), Explicacion(o), Sangria);
    return out;
}

QString Sinopsis(const TDescOrden& o) { return o.Sinopsis.isEmpty() ? o.Nombre : o.Nombre + QLatin1Char(' ') + o.Sinopsis; }

}  // namespace

QString UsoPlanificador()
{
    QString out = QStringLiteral("Uso: planificador");
    for (const TDescOpcion& o : OpcionesGlobales())   // those that go with an order
        if (o.Nombre != QLatin1String("--help") && o.Nombre != QLatin1String("--version")) out += QStringLiteral(" [%1]").arg(Etiqueta(o));
    out += QStringLiteral(" ORDEN [ARGUMENTOS]\nÓrdenes:\n");
    for (const TDescOrden& o : OrdenesPlanificador()) out += QStringLiteral("  ") + Sinopsis(o) + QLatin1Char('\n');
    return out + QStringLiteral("Más ayuda: planificador --help, planificador ORDEN --help\n");
}

QString AyudaPlanificador()
{
    QString out = QStringLiteral("Uso: planificador [OPCIONES GLOBALES] ORDEN [ARGUMENTOS]\n\n") + Parrafo(DescripcionPlanificador()) +
                  QStringLiteral("\nOpciones globales (antes de la orden):\n") + ListaDeOpciones(OpcionesGlobales()) +
                  QStringLiteral("\nÓrdenes:\n");
    for (const TDescOrden& o : OrdenesPlanificador()) out += Envolver(QStringLiteral("  ") + o.Nombre, o.Resumen, Sangria);
    out += QStringLiteral("\nEstado de salida:\n");
    for (const QString& e : EstadosDeSalida()) out += QStringLiteral("  ") + e + QLatin1Char('\n');
    return out + QStringLiteral("\nEjemplo:\n  planificador --fecha 2026-03-10 --obrador 1 plan 5 --masas 4 --plantilla 5050 --guardar --pdf hoja.pdf\n\n"
                                "«planificador ORDEN --help» explica cada orden.\n");
}

QString AyudaOrden(const TDescOrden& orden)
{
    // Linea keeps the long usage line flush left and indents its continuation lines by 6.
    return Linea(QStringLiteral("Uso: planificador [OPCIONES GLOBALES] %1").arg(Sinopsis(orden)), 6) + QLatin1Char('\n') +
           Parrafo(orden.Descripcion) +
           QStringLiteral("\nArgumentos y opciones:\n") + ListaDeOpciones(orden.Opciones) +
           QStringLiteral("\nEjemplo:\n  %1\n\n«planificador --help» explica las opciones globales.\n").arg(orden.Ejemplo);
}

namespace {

// Text as roff reads it: no request at the start of a line, backslashes and dashes as such.
QString Roff(QString text)
{
    // Backslashes are escaped first. Done the other way round, the backslash that "\-" adds would
    // itself become "\e".
    text.replace(QLatin1Char('\\'), QStringLiteral("\\e")).replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // A line starting with a dot or an apostrophe would be read as a roff request; the zero-width
    // \& in front stops that.
    if (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char('\''))) text.prepend(QStringLiteral("\\&"));
    return text;
}

QString EtiquetaRoff(const TDescOpcion& o)
{
    // Positional arguments are set in italics, named options in bold.
    QString e = o.EsPosicional() ? QStringLiteral("\\fI%1\\fR").arg(Roff(o.Nombre)) : QStringLiteral("\\fB%1\\fR").arg(Roff(o.Nombre));
    if (!o.Corta.isEmpty()) e = QStringLiteral("\\fB%1\\fR, ").arg(Roff(o.Corta)) + e;
    if (!o.Valor.isEmpty()) e += QStringLiteral(" \\fI%1\\fR").arg(Roff(o.Valor));
    return e;
}

QString OpcionesRoff(const std::vector<TDescOpcion>& opciones)
{
    QString out;
    for (const TDescOpcion& o : opciones) out += QStringLiteral(".TP\n%1\n%2\n").arg(EtiquetaRoff(o), Roff(Explicacion(o)));
    return out;
}

QString EjemploRoff(const QString& linea) { return QStringLiteral(".PP\nEjemplo:\n.PP\n.RS\n.nf\n%1\n.fi\n.RE\n").arg(Roff(linea)); }

}  // namespace

QString PaginaManual()
{
    QString out = QStringLiteral("'\\\" -*- coding: UTF-8 -*-\n"
                                 ".TH PLANIFICADOR 1 \"\" \"planificador %1\" \"Órdenes de usuario\"\n"
                                 ".nh\n"   // Spanish words cut by English hyphenation rules read badly
                                 ".SH NOMBRE\nplanificador \\- planificación de masas y producción desde la línea de órdenes\n"
                                 ".SH SINOPSIS\n.B planificador\n[\\fIOPCIONES GLOBALES\\fR] \\fIORDEN\\fR [\\fIARGUMENTOS\\fR]\n"
                                 ".SH DESCRIPCIÓN\n%2\n.SH \"OPCIONES GLOBALES\"\nVan antes de la orden.\n")
                      .arg(Roff(VersionPlanificador()), Roff(DescripcionPlanificador())) +
                  OpcionesRoff(OpcionesGlobales()) + QStringLiteral(".SH ÓRDENES\n");
    for (const TDescOrden& o : OrdenesPlanificador()) {
        out += QStringLiteral(".SS %1\n.B planificador\n[\\fIOPCIONES GLOBALES\\fR] %2\n.PP\n%3\n")
                   .arg(Roff(o.Nombre), Roff(Sinopsis(o)), Roff(o.Descripcion));
        out += OpcionesRoff(o.Opciones) + EjemploRoff(o.Ejemplo);
    }
    out += QStringLiteral(".SH \"ESTADO DE SALIDA\"\n");
    for (const QString& e : EstadosDeSalida())
        out += QStringLiteral(".TP\n.B %1\n%2\n").arg(e.section(QLatin1Char(' '), 0, 0), Roff(e.section(QLatin1Char(' '), 1).trimmed()));
    return out;
}

namespace {

// The words are joined inside single quotes so that compgen -W gets them as one list argument.
QString Palabras(const QStringList& palabras) { return QLatin1Char('\'') + palabras.join(QLatin1Char(' ')) + QLatin1Char('\''); }

QStringList NombresDeOpciones(const std::vector<TDescOpcion>& opciones)
{
    QStringList nombres;
    for (const TDescOpcion& o : opciones) {
        // Positional arguments are not typed as words, so their names are never offered.
        if (o.EsPosicional()) continue;
        if (!o.Corta.isEmpty()) nombres << o.Corta;
        nombres << o.Nombre;
    }
    return nombres;
}

// The case arm that completes the value of the option before the cursor; empty when no
// option of these takes a value.
QString ValoresBash(const std::vector<TDescOpcion>& opciones, const QString& sangria)
{
    QStringList ficheros, libres;
    QString elegir;
    for (const TDescOpcion& o : opciones) {
        // Options that take a value fall into three kinds. File options complete file names,
        // options with a fixed set of values offer those values, and free values get an arm that
        // returns with no reply, so option names are not offered where a value goes.
        if (o.EsPosicional() || o.Valor.isEmpty()) continue;
        if (o.EsFichero()) ficheros << o.Nombre;
        else if (!o.Valores.isEmpty())
            elegir += sangria + QStringLiteral("    %1) COMPREPLY=($(compgen -W %2 -- \"$cur\")); return ;;\n").arg(o.Nombre, Palabras(o.Valores));
        else libres << o.Nombre;
    }
    QString arms = elegir;
    if (!ficheros.isEmpty()) arms += sangria + QStringLiteral("    %1) _planificador_ficheros; return ;;\n").arg(ficheros.join(QLatin1Char('|')));
    if (!libres.isEmpty()) arms += sangria + QStringLiteral("    %1) return ;;\n").arg(libres.join(QLatin1Char('|')));
    // Without any arm, no case block is written at all.
    return arms.isEmpty() ? QString() : sangria + QStringLiteral("case $prev in\n") + arms + sangria + QStringLiteral("esac\n");
}

}  // namespace

QString CompletadoBash()
{
    QStringList conValor, ordenes;
    for (const TDescOpcion& o : OpcionesGlobales())
        if (!o.Valor.isEmpty()) conValor << o.Nombre;
    for (const TDescOrden& o : OrdenesPlanificador()) ordenes << o.Nombre;

    // In the loop, a global option that takes a value also skips the next word, so its value is
    // not taken for the order.
    QString out = QStringLiteral(
        "# bash completion of planificador: its orders, their options and the values there are to choose.\n"
        "_planificador_ficheros()\n{\n"
        "    compopt -o filenames 2>/dev/null\n"
        "    COMPREPLY=($(compgen -f -- \"$cur\"))\n}\n\n"
        "_planificador()\n{\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev= orden= i\n"
        "    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    COMPREPLY=()\n"
        "    # The order is the first word that is neither a global option nor its value.\n"
        "    for (( i = 1; i < COMP_CWORD; i++ )); do\n"
        "        case ${COMP_WORDS[i]} in\n"
        "            %1) (( i++ )) ;;\n"
        "            -*) ;;\n"
        "            *) orden=${COMP_WORDS[i]}; break ;;\n"
        "        esac\n"
        "    done\n"
        "    case $orden in\n"
        "    \"\")\n")
                      .arg(conValor.join(QLatin1Char('|')));
    out += ValoresBash(OpcionesGlobales(), QStringLiteral("        "));
    out += QStringLiteral("        if [[ $cur == -* ]]; then\n"
                          "            COMPREPLY=($(compgen -W %1 -- \"$cur\"))\n"
                          "        else\n"
                          "            COMPREPLY=($(compgen -W %2 -- \"$cur\"))\n"
                          "        fi ;;\n")
               .arg(Palabras(NombresDeOpciones(OpcionesGlobales())), Palabras(ordenes));
    for (const TDescOrden& o : OrdenesPlanificador()) {
        out += QStringLiteral("    %1)\n").arg(o.Nombre) + ValoresBash(o.Opciones, QStringLiteral("        "));
        // An order with a positional whose name starts with FICHERO completes file names for any
        // word that does not start with a dash; other orders offer only their option names.
        const bool adjuntos = std::any_of(o.Opciones.begin(), o.Opciones.end(), [](const TDescOpcion& d) {
            return d.EsPosicional() && d.Nombre.startsWith(QLatin1String("FICHERO"));
        });
        const QString opciones = QStringLiteral("COMPREPLY=($(compgen -W %1 -- \"$cur\"))").arg(Palabras(NombresDeOpciones(o.Opciones)));
        if (adjuntos)
            out += QStringLiteral("        if [[ $cur == -* ]]; then %1; else _planificador_ficheros; fi ;;\n").arg(opciones);
        else
            out += QStringLiteral("        %1 ;;\n").arg(opciones);
    }
    // The function is registered for the planificador command.
    return out + QStringLiteral("    esac\n}\n\ncomplete -F _planificador planificador\n");
}
