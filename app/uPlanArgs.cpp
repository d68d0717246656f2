/*
 * Parses the planning-screen orders into a TPlanArgs, with ParsePlanArgs choosing the parser by
 * name. The helpers check each value's shape before the limits in uPlanRules judge its size.
 * Values are kept as the text typed, so later code receives exactly what was validated.
 */
#include "uPlanArgs.h"

#include "uLectorArgs.h"
#include "uPlanRules.h"

#include <QRegularExpression>
#include <cmath>

namespace {

using TOrden = TPlanArgs::TOrden;

QString Masas(const QString& text, const QString& option)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    // Digits only: "-1", "1.5" and "" fail here before the limit check sees them.
    if (!digits.match(text).hasMatch()) throw TUsageError(QStringLiteral("%1 espera un número entero: '%2'").arg(option, text));
    if (MasasFueraDeLimite(text)) throw TUsageError(QStringLiteral("%1: %2").arg(option, MensajeLimiteMasas(text)));
    return text;
}

QString Extra(const QString& text, const QString& option)
{
    QString normal = text;
    // A decimal comma is accepted, so "1,5" parses as 1.5. The original text is still what is
    // checked against the limit and returned.
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = normal.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0) throw TUsageError(QStringLiteral("--extra espera kilos: '%1'").arg(text));
    if (ExtraFueraDeLimite(text)) throw TUsageError(QStringLiteral("%1: %2").arg(option, MensajeLimiteExtra(text)));
    return text;
}

void AddSabores(const QString& text, QList<TSaborArg>& sabores)
{
    // The limit holds for all the --sabores together: the screen has four slots.
    const QStringList items = text.split(QLatin1Char(','));
    // Counted against the flavours already read: "--sabores 1,2 --sabores 3,4,5" gives 2 + 3 = 5
    // and fails, and nothing from the second option is added.
    if (sabores.size() + items.size() > 4) throw TUsageError(QStringLiteral("--sabores admite cuatro sabores como mucho"));
    for (const QString& item : items) {
        TSaborArg s;
        s.EsReceta = item.startsWith(QLatin1Char('r'));
        // A leading "r" marks a recipe and is cut off before the id is read. A bare "r", or an
        // empty item as in "1,,2", fails in LeerId.
        s.Id = LeerId(s.EsReceta ? item.mid(1) : item, QStringLiteral("sabor"));
        sabores << s;
    }
}

void ParsePlan(TLectorArgs& in, TPlanArgs& a)
{
    // The recipe is the first, positional argument. Options may follow in any order, and a
    // repeated one overwrites the earlier value, except --sabores, which accumulates.
    in.Missing(in.AtEnd(), QStringLiteral("la receta"));
    a.Receta = LeerId(in.Take(), QStringLiteral("receta"));
    while (!in.AtEnd()) {
        const QString option = in.Take();
        if (option == QLatin1String("--masas")) {
            a.Masas = Masas(in.Value(option), option);
        } else if (option == QLatin1String("--manana")) {
            a.Manana = Masas(in.Value(option), option);
        } else if (option == QLatin1String("--extra")) {
            a.Extra = Extra(in.Value(option), option);
        } else if (option == QLatin1String("--plantilla")) {
            a.Plantilla = in.Value(option);
            static const QStringList valid = {QStringLiteral("100"), QStringLiteral("5050"), QStringLiteral("7525"), QStringLiteral("4x25")};
            if (!valid.contains(a.Plantilla)) throw TUsageError(QStringLiteral("plantilla no válida: '%1'").arg(a.Plantilla));
        } else if (option == QLatin1String("--sabores")) {
            AddSabores(in.Value(option), a.Sabores);
        } else if (option == QLatin1String("--guardar")) {
            a.Guardar = true;
        } else if (option == QLatin1String("--informe")) {
            a.Informe = in.Fichero(option);
        } else if (option == QLatin1String("--pdf")) {
            a.Pdf = in.Fichero(option);
        } else {
            in.Unknown(option);
        }
    }
}

void ParseDeficit(TLectorArgs& in, TPlanArgs& a)
{
    while (!in.AtEnd()) {
        const QString option = in.Take();
        if (option == QLatin1String("--todas")) a.Todas = true;
        else if (option == QLatin1String("--csv")) a.Csv = in.Fichero(option);
        else in.Unknown(option);
    }
}

void ParseGenerarLotes(TLectorArgs& in, TPlanArgs& a)
{
    in.Missing(in.AtEnd(), QStringLiteral("la receta o --todas"));
    const QString what = in.Take();
    if (what == QLatin1String("--todas")) a.Todas = true;
    else a.Receta = LeerId(what, QStringLiteral("receta"));
    // Peek, not Take: the first extra argument is named in the message, as in "sobra '5'" for
    // "--todas 5".
    if (!in.AtEnd()) in.Sobra(in.Peek());
}

}  // namespace

bool ParsePlanArgs(const QString& orden, const QStringList& args, TPlanArgs& a)
{
    TLectorArgs in(orden, args);
    if (orden == QLatin1String("recetas")) {
        a.Orden = TOrden::Recetas;
        // recetas takes no arguments; the first one given is reported as unknown.
        if (!in.AtEnd()) in.Unknown(in.Peek());
    } else if (orden == QLatin1String("plan")) {
        a.Orden = TOrden::Plan;
        ParsePlan(in, a);
    } else if (orden == QLatin1String("deficit")) {
        a.Orden = TOrden::Deficit;
        ParseDeficit(in, a);
    } else if (orden == QLatin1String("generar-lotes")) {
        a.Orden = TOrden::GenerarLotes;
        ParseGenerarLotes(in, a);
    } else {
        // false leaves the name to the other parsers.
        return false;
    }
    return true;
}
