#include "uOrdenesArgs.h"

#include "uPlanificadorArgs.h"

namespace {

using TOrden = TOrdenesArgs::TOrden;

int Id(const QString& text, const QString& what)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v <= 0) throw TUsageError(QStringLiteral("%1 no válido: '%2'").arg(what, text));
    return v;
}

// Option values; the next option is never taken for a missing value.
class TLector {
public:
    TLector(const QString& orden, const QStringList& args) : FOrden(orden), FArgs(args) {}
    bool AtEnd() const { return FPos >= FArgs.size(); }
    QString Take() { return FArgs[FPos++]; }
    QString Value(const QString& option)
    {
        if (AtEnd() || FArgs[FPos].startsWith(QLatin1String("--")))
            throw TUsageError(QStringLiteral("%1: falta el valor de %2").arg(FOrden, option));
        return Take();
    }
    [[noreturn]] void Unknown(const QString& option) const
    {
        throw TUsageError(QStringLiteral("%1: opción desconocida: %2").arg(FOrden, option));
    }
    void Missing(bool missing, const QString& what) const
    {
        if (missing) throw TUsageError(QStringLiteral("%1: falta %2").arg(FOrden, what));
    }

private:
    QString FOrden;
    const QStringList& FArgs;
    int FPos = 0;
};

void ParseLista(TLector& in, TOrdenesArgs& a, bool conBusqueda)
{
    while (!in.AtEnd()) {
        const QString option = in.Take();
        if (option == QLatin1String("--obrador")) a.Obrador = Id(in.Value(option), QStringLiteral("obrador"));
        else if (conBusqueda && option == QLatin1String("--buscar")) a.Buscar = in.Value(option);
        else if (conBusqueda && option == QLatin1String("--xlsx")) a.Xlsx = in.Value(option);
        else in.Unknown(option);
    }
}

void ParseUnaOrden(TLector& in, TOrdenesArgs& a)
{
    in.Missing(in.AtEnd(), QStringLiteral("el número de la orden"));
    a.Id = Id(in.Take(), QStringLiteral("número de orden"));
    if (!in.AtEnd()) in.Unknown(in.Take());
}

void ParseEnviar(TLector& in, TOrdenesArgs& a)
{
    bool cuerpo = false;
    while (!in.AtEnd()) {
        const QString option = in.Take();
        if (!option.startsWith(QLatin1String("--"))) {
            a.Archivos << option;
        } else if (option == QLatin1String("--perfil")) {
            a.Perfil = Id(in.Value(option), QStringLiteral("perfil"));
        } else if (option == QLatin1String("--para")) {
            a.Para = in.Value(option);
        } else if (option == QLatin1String("--cc")) {
            a.Cc = in.Value(option);
        } else if (option == QLatin1String("--asunto")) {
            a.Asunto = in.Value(option);
        } else if (option == QLatin1String("--cuerpo") || option == QLatin1String("--cuerpo-archivo")) {
            if (cuerpo) throw TUsageError(QStringLiteral("enviar: un solo cuerpo, --cuerpo o --cuerpo-archivo"));
            cuerpo = true;
            (option == QLatin1String("--cuerpo") ? a.Cuerpo : a.CuerpoArchivo) = in.Value(option);
        } else {
            in.Unknown(option);
        }
    }
    in.Missing(a.Perfil == 0, QStringLiteral("--perfil"));
    in.Missing(a.Para.trimmed().isEmpty(), QStringLiteral("--para"));
    in.Missing(a.Asunto.isEmpty(), QStringLiteral("--asunto"));
    in.Missing(!cuerpo, QStringLiteral("--cuerpo o --cuerpo-archivo"));
    in.Missing(a.Archivos.isEmpty(), QStringLiteral("algún fichero que adjuntar"));
}

void ParseProbarSmtp(TLector& in, TOrdenesArgs& a)
{
    while (!in.AtEnd()) {
        const QString option = in.Take();
        if (option == QLatin1String("--perfil")) a.Perfil = Id(in.Value(option), QStringLiteral("perfil"));
        else in.Unknown(option);
    }
    in.Missing(a.Perfil == 0, QStringLiteral("--perfil"));
}

void ParseEtiquetas(TLector& in, TOrdenesArgs& a)
{
    while (!in.AtEnd()) {
        const QString option = in.Take();
        if (option == QLatin1String("--orden")) a.Id = Id(in.Value(option), QStringLiteral("número de orden"));
        else if (option == QLatin1String("--formato")) a.Formato = in.Value(option);
        else if (option == QLatin1String("--pdf")) a.Pdf = in.Value(option);
        else in.Unknown(option);
    }
    in.Missing(a.Id == 0, QStringLiteral("--orden"));
    in.Missing(a.Pdf.isEmpty(), QStringLiteral("--pdf"));
    if (a.Formato != QLatin1String("a4") && a.Formato != QLatin1String("rollo"))
        throw TUsageError(QStringLiteral("etiquetas: formato no válido: '%1' (a4 o rollo)").arg(a.Formato));
}

}  // namespace

QString OrdenesUsage()
{
    return QStringLiteral(
        "  ordenes [--buscar TEXTO] [--obrador ID] [--xlsx FICHERO]\n"
        "  orden ID\n"
        "  anular-orden ID\n"
        "  monitor [--obrador ID]\n"
        "  enviar --perfil ID --para DIRECCIONES [--cc DIRECCIONES] --asunto TEXTO (--cuerpo TEXTO | --cuerpo-archivo FICHERO) FICHERO...\n"
        "  probar-smtp --perfil ID\n"
        "  etiquetas --orden ID [--formato a4|rollo] --pdf FICHERO\n");
}

bool ParseOrdenesArgs(const QString& orden, const QStringList& args, TOrdenesArgs& a)
{
    TLector in(orden, args);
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
