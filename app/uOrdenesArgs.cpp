/*
 * Parses the arguments of the manufacturing-order, monitor, e-mail and label orders into one
 * TOrdenesArgs. ParseOrdenesArgs picks the parser by the order's name and records which order it
 * was, and each parser walks its arguments once through TLectorArgs. Id and Perfil stay 0 until
 * they are read, since LeerId never returns 0. This is how the required-option checks after each
 * loop tell them apart.
 */
#include "uOrdenesArgs.h"

#include "uLectorArgs.h"

namespace {

using TOrden = TOrdenesArgs::TOrden;

void ParseLista(TLectorArgs& in, TOrdenesArgs& a, bool conBusqueda)
{
    // ordenes and monitor take options only. A repeated option keeps its last value, and any bare
    // word ends up reported as an unknown option. --buscar and --xlsx are read only when
    // conBusqueda is set, so monitor rejects them.
    while (!in.AtEnd()) {
        const QString option = in.Take();
        if (option == QLatin1String("--obrador")) a.Obrador = LeerId(in.Value(option), QStringLiteral("obrador"));
        else if (conBusqueda && option == QLatin1String("--buscar")) a.Buscar = in.Value(option);
        else if (conBusqueda && option == QLatin1String("--xlsx")) a.Xlsx = in.Value(option);
        else in.Unknown(option);
    }
}

void ParseUnaOrden(TLectorArgs& in, TOrdenesArgs& a)
{
    in.Missing(in.AtEnd(), QStringLiteral("el número de la orden"));
    a.Id = LeerId(in.Take(), QStringLiteral("número de orden"));
    // Exactly one id: anything after it is reported as an unknown option.
    if (!in.AtEnd()) in.Unknown(in.Take());
}

void ParseEnviar(TLectorArgs& in, TOrdenesArgs& a)
{
    bool cuerpo = false;
    while (!in.AtEnd()) {
        const QString option = in.Take();
        // Any argument not starting with "--" is a file to attach, wherever it stands among the
        // options, and the files keep their order.
        if (!EsOpcion(option)) {
            a.Archivos << option;
        } else if (option == QLatin1String("--perfil")) {
            a.Perfil = LeerId(in.Value(option), QStringLiteral("perfil"));
        } else if (option == QLatin1String("--para")) {
            a.Para = in.Value(option);
        } else if (option == QLatin1String("--cc")) {
            a.Cc = in.Value(option);
        } else if (option == QLatin1String("--asunto")) {
            a.Asunto = in.Value(option);
        } else if (option == QLatin1String("--cuerpo") || option == QLatin1String("--cuerpo-archivo")) {
            // The flag covers either body option, so a second one is refused, even the same option
            // repeated.
            if (cuerpo) throw TUsageError(QStringLiteral("enviar: un solo cuerpo, --cuerpo o --cuerpo-archivo"));
            cuerpo = true;
            (option == QLatin1String("--cuerpo") ? a.Cuerpo : a.CuerpoArchivo) = in.Value(option);
        } else {
            in.Unknown(option);
        }
    }
    // Missing throws on the first failure, so when several are absent only the first in this order
    // is reported. --para must hold more than blanks, and --cc is optional.
    in.Missing(a.Perfil == 0, QStringLiteral("--perfil"));
    in.Missing(a.Para.trimmed().isEmpty(), QStringLiteral("--para"));
    in.Missing(a.Asunto.isEmpty(), QStringLiteral("--asunto"));
    in.Missing(!cuerpo, QStringLiteral("--cuerpo o --cuerpo-archivo"));
    in.Missing(a.Archivos.isEmpty(), QStringLiteral("algún fichero que adjuntar"));
}

void ParseProbarSmtp(TLectorArgs& in, TOrdenesArgs& a)
{
    while (!in.AtEnd()) {
        const QString option = in.Take();
        if (option == QLatin1String("--perfil")) a.Perfil = LeerId(in.Value(option), QStringLiteral("perfil"));
        else in.Unknown(option);
    }
    in.Missing(a.Perfil == 0, QStringLiteral("--perfil"));
}

void ParseEtiquetas(TLectorArgs& in, TOrdenesArgs& a)
{
    while (!in.AtEnd()) {
        const QString option = in.Take();
        if (option == QLatin1String("--orden")) a.Id = LeerId(in.Value(option), QStringLiteral("número de orden"));
        else if (option == QLatin1String("--formato")) a.Formato = in.Value(option);
        else if (option == QLatin1String("--pdf")) a.Pdf = in.Value(option);
        else in.Unknown(option);
    }
    in.Missing(a.Id == 0, QStringLiteral("--orden"));
    in.Missing(a.Pdf.isEmpty(), QStringLiteral("--pdf"));
    // Formato starts as "a4", so this fails only on a value given on the command line. The
    // comparison is case-sensitive, so "A4" is refused.
    if (a.Formato != QLatin1String("a4") && a.Formato != QLatin1String("rollo"))
        throw TUsageError(QStringLiteral("etiquetas: formato no válido: '%1' (a4 o rollo)").arg(a.Formato));
}

}  // namespace

bool ParseOrdenesArgs(const QString& orden, const QStringList& args, TOrdenesArgs& a)
{
    TLectorArgs in(orden, args);
    if (orden == QLatin1String("ordenes")) {
        a.Orden = TOrden::Ordenes;
        ParseLista(in, a, true);
    } else if (orden == QLatin1String("orden")) {
        a.Orden = TOrden::Orden;
        ParseUnaOrden(in, a);
    } else if (orden == QLatin1String("anular-orden")) {
        a.Orden = TOrden::AnularOrden;
        ParseUnaOrden(in, a);
    } else if (orden == QLatin1String("monitor")) {
        a.Orden = TOrden::Monitor;
        ParseLista(in, a, false);
    } else if (orden == QLatin1String("enviar")) {
        a.Orden = TOrden::Enviar;
        ParseEnviar(in, a);
    } else if (orden == QLatin1String("probar-smtp")) {
        a.Orden = TOrden::ProbarSmtp;
        ParseProbarSmtp(in, a);
    } else if (orden == QLatin1String("etiquetas")) {
        a.Orden = TOrden::Etiquetas;
        ParseEtiquetas(in, a);
    } else {
        return false;
    }
    return true;
}
