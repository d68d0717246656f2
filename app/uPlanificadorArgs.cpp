#include "uPlanificadorArgs.h"

#include "uPlanRules.h"

#include <QRegularExpression>
#include <cmath>

namespace {

class TArgs {
public:
    explicit TArgs(const QStringList& a) : FArgs(a) {}
    bool AtEnd() const { return FPos >= FArgs.size(); }
    const QString& Peek() const { return FArgs[FPos]; }
    QString Take() { return FArgs[FPos++]; }
    QStringList Rest() const { return FArgs.mid(FPos); }
    QString Value(const QString& option)
    {
        if (AtEnd()) throw TUsageError(QStringLiteral("falta el valor de %1").arg(option));
        return Take();
    }

private:
    const QStringList& FArgs;
    int FPos = 0;
};

int PositiveId(const QString& text, const QString& what)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v <= 0) throw TUsageError(QStringLiteral("%1 no válido: '%2'").arg(what, text));
    return v;
}

QString Digits(const QString& text, const QString& option)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!digits.match(text).hasMatch()) throw TUsageError(QStringLiteral("%1 espera un número entero: '%2'").arg(option, text));
    return text;
}

QString Masas(const QString& text, const QString& option)
{
    Digits(text, option);
    if (MasasFueraDeLimite(text)) throw TUsageError(QStringLiteral("%1: %2").arg(option, MensajeLimiteMasas(text)));
    return text;
}

QString FileName(const QString& text, const QString& option)
{
    // "--pdf --guardar" lost its file: the next option is no file name.
    if (text.trimmed().isEmpty() || text.startsWith(QLatin1String("--"))) throw TUsageError(QStringLiteral("%1: falta el fichero").arg(option));
    return text;
}

}  // namespace

QString PlanificadorUsage()
{
    return QStringLiteral(
        "Uso: planificador [--fecha AAAA-MM-DD] [--almacen ID] [--obrador ID] [--config] ORDEN [ARGUMENTOS]\n"
        "Órdenes:\n"
        "  recetas\n"
        "  plan RECETA [--masas N] [--manana N] [--extra KG] [--plantilla 100|5050|7525|4x25] [--sabores ID,ID,...]\n"
        "       [--guardar] [--informe FICHERO] [--pdf FICHERO]\n"
        "  deficit [--todas] [--csv FICHERO]\n"
        "  generar-lotes (RECETA | --todas)\n") +
           OrdenesUsage() + TrazarUsage();
}

TPlanificadorArgs ParsePlanificadorArgs(const QStringList& list)
{
    TPlanificadorArgs a;
    TArgs args(list);
    while (!args.AtEnd() && args.Peek().startsWith(QLatin1String("--"))) {
        const QString option = args.Take();
        if (option == QLatin1String("--fecha")) {
            const QString text = args.Value(option);
            const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid()) throw TUsageError(QStringLiteral("fecha no válida: '%1'").arg(text));
            // The screen's date control would silently move such a date to its nearest bound.
            if (!FechaLoteValida(d))
                throw TUsageError(QStringLiteral("fecha fuera del rango admitido (%1 a %2): '%3'")
                                      .arg(FechaLoteMinima().toString(Qt::ISODate), FechaLoteMaxima().toString(Qt::ISODate), text));
            a.Fecha = d;
        } else if (option == QLatin1String("--almacen")) {
            a.Almacen = PositiveId(args.Value(option), QStringLiteral("almacén"));
        } else if (option == QLatin1String("--obrador")) {
            a.Obrador = PositiveId(args.Value(option), QStringLiteral("obrador"));
        } else if (option == QLatin1String("--config")) {
            a.Config = true;
        } else {
            throw TUsageError(QStringLiteral("opción desconocida: %1").arg(option));
        }
    }
    if (args.AtEnd()) throw TUsageError(QStringLiteral("falta la orden"));
    const QString orden = args.Take();
    if (orden == QLatin1String("recetas")) {
        a.Orden = TPlanificadorArgs::TOrden::Recetas;
    } else if (orden == QLatin1String("plan")) {
        a.Orden = TPlanificadorArgs::TOrden::Plan;
        if (args.AtEnd()) throw TUsageError(QStringLiteral("plan: falta la receta"));
        a.Receta = PositiveId(args.Take(), QStringLiteral("receta"));
        while (!args.AtEnd()) {
            const QString option = args.Take();
            if (option == QLatin1String("--masas")) {
                a.Masas = Masas(args.Value(option), option);
            } else if (option == QLatin1String("--manana")) {
                a.Manana = Masas(args.Value(option), option);
            } else if (option == QLatin1String("--extra")) {
                const QString text = args.Value(option);
                QString normal = text;
                normal.replace(QLatin1Char(','), QLatin1Char('.'));
                bool ok = false;
                const double v = normal.toDouble(&ok);
                if (!ok || !std::isfinite(v) || v < 0) throw TUsageError(QStringLiteral("--extra espera kilos: '%1'").arg(text));
                if (ExtraFueraDeLimite(text)) throw TUsageError(QStringLiteral("%1: %2").arg(option, MensajeLimiteExtra(text)));
                a.Extra = text;
            } else if (option == QLatin1String("--plantilla")) {
                a.Plantilla = args.Value(option);
                static const QStringList valid = {QStringLiteral("100"), QStringLiteral("5050"), QStringLiteral("7525"), QStringLiteral("4x25")};
                if (!valid.contains(a.Plantilla)) throw TUsageError(QStringLiteral("plantilla no válida: '%1'").arg(a.Plantilla));
            } else if (option == QLatin1String("--sabores")) {
                // The limit holds for all the --sabores together: the screen has four slots.
                const QStringList items = args.Value(option).split(QLatin1Char(','));
                if (a.Sabores.size() + items.size() > 4) throw TUsageError(QStringLiteral("--sabores admite cuatro sabores como mucho"));
                for (const QString& item : items) {
                    TSaborArg s;
                    s.EsReceta = item.startsWith(QLatin1Char('r'));
                    s.Id = PositiveId(s.EsReceta ? item.mid(1) : item, QStringLiteral("sabor"));
                    a.Sabores << s;
                }
            } else if (option == QLatin1String("--guardar")) {
                a.Guardar = true;
            } else if (option == QLatin1String("--informe")) {
                a.Informe = FileName(args.Value(option), option);
            } else if (option == QLatin1String("--pdf")) {
                a.Pdf = FileName(args.Value(option), option);
            } else {
                throw TUsageError(QStringLiteral("plan: opción desconocida: %1").arg(option));
            }
        }
    } else if (orden == QLatin1String("deficit")) {
        a.Orden = TPlanificadorArgs::TOrden::Deficit;
        while (!args.AtEnd()) {
            const QString option = args.Take();
            if (option == QLatin1String("--todas")) a.Todas = true;
            else if (option == QLatin1String("--csv")) a.Csv = args.Value(option);
            else throw TUsageError(QStringLiteral("deficit: opción desconocida: %1").arg(option));
        }
        if (a.Csv.isEmpty() && list.contains(QStringLiteral("--csv"))) throw TUsageError(QStringLiteral("--csv: falta el fichero"));
    } else if (orden == QLatin1String("generar-lotes")) {
        a.Orden = TPlanificadorArgs::TOrden::GenerarLotes;
        if (args.AtEnd()) throw TUsageError(QStringLiteral("generar-lotes: falta la receta o --todas"));
        const QString what = args.Take();
        if (what == QLatin1String("--todas")) a.Todas = true;
        else a.Receta = PositiveId(what, QStringLiteral("receta"));
        if (!args.AtEnd()) throw TUsageError(QStringLiteral("generar-lotes: sobra '%1'").arg(args.Peek()));
    } else if (!ParseOrdenesArgs(orden, args.Rest(), a.Ordenes) && !ParseTrazarArgs(orden, args.Rest(), a.Trazar)) {
        throw TUsageError(QStringLiteral("orden desconocida: %1").arg(orden));
    }
    return a;
}

QStringList ArchivosDeSalida(const TPlanificadorArgs& a)
{
    QStringList archivos;
    for (const QString& ruta : {a.Informe, a.Pdf, a.Csv, a.Ordenes.Xlsx, a.Ordenes.Pdf})
        if (!ruta.isEmpty()) archivos << ruta;
    return archivos;
}
