/*
 * Reads the arguments of `trazar` once through a TLectorArgs reader into a TTrazarArgs. It counts
 * how many of the three questions (batch, supplier lot, receipt) were asked, so that exactly one
 * of them is answered.
 */
#include "uTrazarArgs.h"

#include "uLectorArgs.h"

bool ParseTrazarArgs(const QString& orden, const QStringList& args, TTrazarArgs& a)
{
    if (orden != QLatin1String("trazar")) return false;
    a.Activa = true;
    TLectorArgs in(orden, args);
    int preguntas = 0;
    while (!in.AtEnd()) {
        const QString option = in.Take();
        if (!EsOpcion(option)) in.Sobra(option);
        if (option == QLatin1String("--lote")) {
            a.Lote = in.Value(option, true);
            ++preguntas;
        } else if (option == QLatin1String("--materia-prima")) {
            a.MateriaPrima = in.Value(option, true);
            ++preguntas;
        } else if (option == QLatin1String("--entrada")) {
            const QString value = in.Value(option, true);
            bool ok = false;
            const qint64 id = value.toLongLong(&ok);
            // toLongLong must parse the whole value and the id must be positive, so '0', '-3' and
            // '12a' are all rejected.
            if (!ok || id <= 0) in.Fail(QStringLiteral("entrada no válida: '%1'").arg(value));
            a.Entrada = id;
            ++preguntas;
        } else if (option == QLatin1String("--pdf")) {
            a.Pdf = in.Value(option, true);
        } else if (option == QLatin1String("--xlsx")) {
            a.Xlsx = in.Value(option, true);
        } else {
            in.Unknown(option);
        }
    }
    // Every occurrence counts, so giving --lote twice also fails; --pdf and --xlsx are outputs,
    // not questions, and are not counted.
    if (preguntas != 1) in.Fail(QStringLiteral("indique una sola de --lote, --materia-prima o --entrada"));
    return true;
}
