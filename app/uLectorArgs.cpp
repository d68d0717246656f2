/*
 * Reads one order's arguments through a cursor over the list and turns each missing, unknown or
 * malformed argument into a TUsageError. Messages raised through Fail carry the order's prefix.
 */
#include "uLectorArgs.h"

TLectorArgs::TLectorArgs(const QString& orden, const QStringList& args)
    : FPrefijo(orden.isEmpty() ? QString() : orden + QStringLiteral(": ")), FArgs(args)
{
}

bool EsOpcion(const QString& argumento) { return argumento.startsWith(QLatin1String("--")); }

QString TLectorArgs::Value(const QString& option, bool blancoEsFalta)
{
    // A value that starts with "--" counts as missing, so "--masas --guardar" is an error rather
    // than taking "--guardar" as the value.
    if (AtEnd() || EsOpcion(Peek()) || (blancoEsFalta && Peek().trimmed().isEmpty()))
        Fail(QStringLiteral("falta el valor de %1").arg(option));
    return Take();
}

QString TLectorArgs::Fichero(const QString& option)
{
    const QString text = Value(option);
    if (text.trimmed().isEmpty()) throw TUsageError(QStringLiteral("%1: falta el fichero").arg(option));
    return text;
}

void TLectorArgs::Unknown(const QString& option) const { Fail(QStringLiteral("opción desconocida: %1").arg(option)); }

void TLectorArgs::Sobra(const QString& argumento) const { Fail(QStringLiteral("sobra '%1'").arg(argumento)); }

void TLectorArgs::Missing(bool missing, const QString& what) const
{
    if (missing) Fail(QStringLiteral("falta %1").arg(what));
}

void TLectorArgs::Fail(const QString& text) const { throw TUsageError(FPrefijo + text); }

int LeerId(const QString& text, const QString& what)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    // Both a failed toInt ("12a") and a zero or negative id are refused, so callers can use 0 to
    // mean "not given".
    if (!ok || v <= 0) throw TUsageError(QStringLiteral("%1 no válido: '%2'").arg(what, text));
    return v;
}
