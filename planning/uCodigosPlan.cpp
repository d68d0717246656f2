/*
 * Checks the batch codes a plan proposes against ge_lotes and against each other, and renumbers
 * the taken ones. The expected order is to take a TCopiaCodigosPlan first, then call
 * BuscarCodigosOcupados inside the save's transaction, then pass its Numericos list to
 * RenumerarCodigosOcupados. If the save does not commit, the copy's Restaurar puts every code
 * back, including flavour codes that a renumbering rederived.
 */
#include "uCodigosPlan.h"
#include "uDbQuery.h"
#include "uPlanRules.h"

#include <QSet>
#include <algorithm>

namespace {

// The codes that become batches of their own, in the order the save writes them.
std::vector<const QString*> CodigosPropios(const TPlanFabricacion& p)
{
    std::vector<const QString*> codigos;
    // A plan that is neither a base dough nor a mother dough creates no batches of its own.
    if (!p.EsMasaBase && !p.EsMasaMadre) return codigos;
    codigos.push_back(&p.LoteMasaMadreCodigo);
    // A mother-dough-only plan has a single code of its own.
    if (!p.EsMasaBase) return codigos;
    codigos.push_back(&p.Lote1erEmpasteCodigo);
    for (const auto& masa : p.Masas) codigos.push_back(&masa->LoteCodigo);
    return codigos;
}

bool EsNumero(const QString& codigo, int* valor = nullptr)
{
    bool ok = false;
    // Surrounding spaces are ignored, and anything toInt rejects counts as text. For example, "
    // 0042 " is the number 42, while "42a" is text.
    const int v = codigo.trimmed().toInt(&ok);
    if (valor) *valor = v;
    return ok;
}

// Runs `sql` with one parameter per value in its "(%1)" and returns the first column's texts.
QSet<QString> Existentes(TDbConnection& conn, const QString& sql, const QStringList& valores, bool numeros)
{
    QSet<QString> encontrados;
    // An empty list runs no query, so the SQL never gets an empty "IN ()".
    if (valores.isEmpty()) return encontrados;
    QStringList nombres;
    for (int i = 0; i < valores.size(); ++i) nombres << QStringLiteral(":c%1").arg(i);
    TDbQuery q(&conn, QStringLiteral("qryCodigosOcupados"));
    q.SetSQL(sql.arg(nombres.join(QStringLiteral(", "))));
    for (int i = 0; i < valores.size(); ++i) {
        TParam& param = q.ParamByName(QStringLiteral("c%1").arg(i));
        // Numbers are bound as integers because they are compared with the numeric `codigo`
        // column.
        numeros ? param.SetAsInteger(valores[i].trimmed().toInt()) : param.SetAsString(valores[i].trimmed());
    }
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) encontrados.insert(q.Fields(0).AsString());
    return encontrados;
}

}  // namespace

TCopiaCodigosPlan::TCopiaCodigosPlan(TPlanFabricacion& APlan) : FPlan(APlan)
{
    // The first paste and every flavour are saved whatever the plan type. The pointers refer into
    // the plan and its mass and flavour objects, so those objects must stay in place until
    // Restaurar.
    FCodigos.emplace_back(&APlan.LoteMasaMadreCodigo, APlan.LoteMasaMadreCodigo);
    FCodigos.emplace_back(&APlan.Lote1erEmpasteCodigo, APlan.Lote1erEmpasteCodigo);
    for (const auto& masa : APlan.Masas) {
        FCodigos.emplace_back(&masa->LoteCodigo, masa->LoteCodigo);
        for (const auto& s : masa->Sabores) FCodigos.emplace_back(&s->LoteCodigo, s->LoteCodigo);
    }
}

void TCopiaCodigosPlan::Restaurar()
{
    for (auto& [codigo, antes] : FCodigos) *codigo = antes;
}

TCodigosOcupados BuscarCodigosOcupados(TDbConnection& AConn, const TPlanFabricacion& APlan)
{
    QStringList numericos, textos, repetidos;
    QSet<QString> vistos;
    for (const QString* codigo : CodigosPropios(APlan)) {
        const QString c = codigo->trimmed();
        if (c.isEmpty()) continue;   // takes a fresh number when saved
        int valor = 0;
        // The key is the normalised number, so "007" and "7" are the same code and the second one
        // is recorded as repeated.
        const QString clave = EsNumero(c, &valor) ? QString::number(valor) : c;
        if (vistos.contains(clave)) repetidos << clave;
        vistos.insert(clave);
        (EsNumero(c) ? numericos : textos) << clave;
    }
    const QSet<QString> numerosTomados =
        Existentes(AConn, QStringLiteral("SELECT DISTINCT codigo FROM ge_lotes WHERE codigo IN (%1)"), numericos, true);
    const QSet<QString> textosTomados =
        Existentes(AConn, QStringLiteral("SELECT DISTINCT codigo_antiguo FROM ge_lotes WHERE codigo_antiguo IN (%1)"), textos, false);

    TCodigosOcupados ocupados;
    for (const QString& c : numericos)
        if ((numerosTomados.contains(c) || repetidos.contains(c)) && !ocupados.Numericos.contains(c)) ocupados.Numericos << c;
    for (const QString& c : textos)
        if ((textosTomados.contains(c) || repetidos.contains(c)) && !ocupados.Textos.contains(c)) ocupados.Textos << c;
    return ocupados;
}

QStringList RenumerarCodigosOcupados(TPlanFabricacion& APlan, const QStringList& AOcupados, int ASiguiente, const QDate& AFecha)
{
    // The start is raised above every numeric code in the plan. For example, with ASiguiente 100
    // and codes 95 and 120, new numbers start at 121 and cannot collide with the plan's own codes.
    int siguiente = ASiguiente;
    for (const QString* codigo : CodigosPropios(APlan)) {
        int valor = 0;
        if (EsNumero(*codigo, &valor)) siguiente = std::max(siguiente, valor + 1);
    }
    QSet<QString> pendientes(AOcupados.begin(), AOcupados.end());
    QStringList cambios;
    const auto renumerar = [&](QString& codigo, TMasaBaseItem* masa) {
        int valor = 0;
        // The code is matched by its normalised number, the same form BuscarCodigosOcupados
        // reports.
        if (!EsNumero(codigo, &valor) || !pendientes.contains(QString::number(valor))) return;
        const QString antes = codigo;
        codigo = QString::number(siguiente++);
        cambios << QStringLiteral("%1 → %2").arg(antes.trimmed(), codigo);
        if (!masa) return;
        // A flavour is renumbered only if its code equals the derivation from the mass's old code;
        // a flavour code the planner typed differently is left as it is.
        for (const auto& s : masa->Sabores)
            if (s->LoteCodigo == FormatearCodigoLote(s->PrefijoLote, masa->NumeroMasa, AFecha, antes))
                s->LoteCodigo = FormatearCodigoLote(s->PrefijoLote, masa->NumeroMasa, AFecha, codigo);
    };
    // The codes are visited in the same order as CodigosPropios, so repeated codes get increasing
    // numbers in plan order.
    if (APlan.EsMasaBase || APlan.EsMasaMadre) renumerar(APlan.LoteMasaMadreCodigo, nullptr);
    if (APlan.EsMasaBase) {
        renumerar(APlan.Lote1erEmpasteCodigo, nullptr);
        for (const auto& masa : APlan.Masas) renumerar(masa->LoteCodigo, masa.get());
    }
    return cambios;
}
