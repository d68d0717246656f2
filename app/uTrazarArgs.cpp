#include "uTrazarArgs.h"

#include "uPlanificadorArgs.h"

QString TrazarUsage()
{
    return QStringLiteral("  trazar (--lote CODIGO | --materia-prima LOTE | --entrada ID) [--pdf FICHERO] [--xlsx FICHERO]\n");
}

bool ParseTrazarArgs(const QString& orden, const QStringList& args, TTrazarArgs& a)
{
    if (orden != QLatin1String("trazar")) return false;
    a.Activa = true;
    int preguntas = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString& option = args[i];
        // The next option is never taken for a missing value.
        if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--")) || args[i + 1].trimmed().isEmpty())
            throw TUsageError(option.startsWith(QLatin1String("--")) ? QStringLiteral("trazar: falta el valor de %1").arg(option)
                                                                    : QStringLiteral("trazar: sobra '%1'").arg(option));
        const QString value = args[++i];
        if (option == QLatin1String("--lote")) {
            a.Lote = value;
            ++preguntas;
        } else if (option == QLatin1String("--materia-prima")) {
            a.MateriaPrima = value;
            ++preguntas;
        } else if (option == QLatin1String("--entrada")) {
            bool ok = false;
            const qint64 id = value.toLongLong(&ok);
            if (!ok || id <= 0) throw TUsageError(QStringLiteral("trazar: entrada no válida: '%1'").arg(value));
            a.Entrada = id;
            ++preguntas;
        } else if (option == QLatin1String("--pdf")) {
            a.Pdf = value;
        } else if (option == QLatin1String("--xlsx")) {
            a.Xlsx = value;
        } else {
            throw TUsageError(QStringLiteral("trazar: opción desconocida: %1").arg(option));
        }
    }
    if (preguntas != 1) throw TUsageError(QStringLiteral("trazar: indique una sola de --lote, --materia-prima o --entrada"));
    return true;
}
