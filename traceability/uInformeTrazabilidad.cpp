/*
 * Builds the printed traceability answer as plain text. For each result it writes the question,
 * when it was answered, the tree indented by level and the totals, then a closing note on probable
 * links that names both rules. PrepararInformeTrazabilidad passes that text, the title and a
 * footer that joins the questions to PrepararReporteImpresion.
 */
#include "uInformeTrazabilidad.h"

#include "uReporteTexto.h"

namespace {

// Depth first, with each node written before its children, so a child line sits right under its
// parent. Level 0 gets no indent and level 2 gets four spaces. Texts are asked for without icons.
void AnadirNodos(QStringList& ALineas, const std::vector<TNodoTraza>& ANodos, int ANivel)
{
    for (const TNodoTraza& n : ANodos) {
        ALineas << QString(2 * ANivel, QLatin1Char(' ')) + QStringLiteral("- ") + TextoNodoTraza(n, false);
        AnadirNodos(ALineas, n.Hijos, ANivel + 1);
    }
}

QString Respondida(const QDateTime& AMomento)
{
    return QStringLiteral("Respondida el %1 a las %2")
        .arg(AMomento.toString(QStringLiteral("dd/MM/yyyy")), AMomento.toString(QStringLiteral("hh:mm")));
}

}  // namespace

QString TituloInformeTrazabilidad() { return QStringLiteral("Trazabilidad de lotes"); }

QString TextoInformeTrazabilidad(const std::vector<TResultadoTraza>& AResultados)
{
    QStringList l;
    for (const TResultadoTraza& R : AResultados) {
        l << QStringLiteral("Pregunta: ") + R.Pregunta << Respondida(R.Momento) << QString();
        // An empty result still prints its question and time, so the page shows that the question
        // was asked.
        if (R.Vacio()) l << QStringLiteral("No se ha encontrado nada.");
        AnadirNodos(l, R.Raices, 0);
        l << QString() << QStringLiteral("Totales");
        for (const QString& t : TextoTotalesTraza(R)) l << QStringLiteral("  ") + t;
        l << QString();
    }
    l << QStringLiteral("Enlaces probables")
      << QStringLiteral("  Lo marcado PROBABLE no consta como enlace en los datos: se deduce por la regla indicada,")
      << QStringLiteral("  y lo que cuelga de ello es probable también. Reglas:")
      << QStringLiteral("  - ") + ReglaMasaMadre() << QStringLiteral("  - ") + ReglaAlbaran();
    return l.join(QStringLiteral("\r\n"));
}

void PrepararInformeTrazabilidad(TReport* AReport, const std::vector<TResultadoTraza>& AResultados)
{
    QStringList preguntas;
    for (const TResultadoTraza& R : AResultados) preguntas << R.Pregunta;
    // With no results there is no answer time, so the footer uses the current time. Otherwise the
    // first result's time stands for all.
    const QDateTime momento = AResultados.empty() ? QDateTime::currentDateTime() : AResultados.front().Momento;
    PrepararReporteImpresion(AReport, TituloInformeTrazabilidad(), TextoInformeTrazabilidad(AResultados),
                             preguntas.join(QStringLiteral(" · ")) + QStringLiteral(" · ") + Respondida(momento));
}
