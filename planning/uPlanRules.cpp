#include "uPlanRules.h"

#include <cstdlib>

QString FormatearCodigoLote(const QString& APrefijo, int ANumeroMasa, const QDate& AFecha, const QString& ALoteBase)
{
    const QString dd = QStringLiteral("%1").arg(AFecha.day(), 2, 10, QLatin1Char('0'));
    QString p = APrefijo.trimmed().toUpper();
    if (p.isEmpty()) p = QStringLiteral("P");
    const QString base = ALoteBase.trimmed();
    bool isInteger = false;
    const qlonglong v = base.toLongLong(&isInteger);
    QString s;
    if (!base.isEmpty() && isInteger) s = QStringLiteral("%1").arg(std::llabs(v) % 1000, 3, 10, QLatin1Char('0'));
    else if (base.size() < 3) s = QStringLiteral("%1").arg(std::abs(ANumeroMasa % 1000), 3, 10, QLatin1Char('0'));
    else s = base.right(3);
    const QString code = p.size() == 1 ? p + dd + QStringLiteral("A0") + s : p.left(2) + dd + QStringLiteral("A") + s;
    return code.left(8);
}

QString PrefijoDeSabor(const QString& prefijoProducto, const QString& recetaDesc)
{
    if (!prefijoProducto.isEmpty()) return prefijoProducto;
    const QString atEleven = recetaDesc.mid(10, 1);
    return atEleven.isEmpty() ? QStringLiteral("P") : atEleven;
}

double KgDesdeIngrediente(double cantidad, const QString& unidad)
{
    const QString u = unidad.trimmed().toLower();
    if (u == QLatin1String("g") || u == QLatin1String("gr") || u == QLatin1String("gramos")) return cantidad / 1000.0;
    return cantidad > 50 ? cantidad / 1000.0 : cantidad;
}

double ParseDecimalComma(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}
