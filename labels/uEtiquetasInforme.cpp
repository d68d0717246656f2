/*
 * Lays the label entries out on a report. Geometria gives each format's label size, columns, top
 * margin, padding and scale. ConstruirInformeEtiquetas clears the report and builds one page whose
 * bands each hold one row of labels, and AnadirEtiqueta stacks a label's texts and barcode
 * downwards inside its cell. Heights and font sizes are those of the A4 label multiplied by the
 * scale, and millimetres become report units through ReportUnitsPerMm. The same format names fill
 * the dialog's list and are read back by FormatoEtiquetaDeNombre.
 */
#include "uEtiquetasInforme.h"

#include "uFormat.h"
#include "uReportModel.h"

#include <cmath>

namespace {

// Sizes of one label in millimetres, and how many sit side by side on a page.
struct TGeometria {
    double Ancho, Alto;
    int Columnas;
    double MargenSuperior;   // the sheet's top margin; the roll has none
    double Relleno;          // room between the label's edge and its content
    double Escala;           // fonts and line heights against the A4 label's
};

TGeometria Geometria(TFormatoEtiqueta f)
{
    // 3 × 37 mm = 297 mm leaves no margin: the common sheets put the labels 0.5 mm below the edge.
    if (f == TFormatoEtiqueta::A4) return {70, 37, 3, 0.5, 2.0, 1.0};
    // The roll has one label per band, no top margin, more padding and every text 1.3 times the A4
    // size.
    return {100, 50, 1, 0, 3.0, 1.3};
}

QString Fecha(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

QString Unidades(double u)
{
    // A whole number prints with 0 decimals and anything else with 2, so 12 stays 12 while 2.5
    // takes two decimals.
    const bool entera = std::abs(u - std::round(u)) < 1e-9;
    return FormatFixed(u, entera ? 0 : 2);
}

// One label's texts and barcode in a band, from `left` (screen units).
void AnadirEtiqueta(TReportBand& band, int n, double left, const TGeometria& g, const TEtiquetaStock& e,
                    const QString& empresa)
{
    // The content is inset by pad on the left, right and top, so the usable width is the label
    // width less two pads.
    const double pad = g.Relleno * ReportUnitsPerMm, k = g.Escala;
    const double x = left + pad, w = g.Ancho * ReportUnitsPerMm - 2 * pad;
    double y = pad;
    // Each text is named by its kind and label number, such as Empresa3, so names stay unique in
    // the band. Each call moves y down by the scaled height, so the call order is the
    // top-to-bottom order.
    const auto texto = [&](const QString& name, double height, double size, bool bold, const QString& text,
                           TReportAlign align = TReportAlign::Left) {
        TReportText& t = band.AddText(QStringLiteral("%1%2").arg(name).arg(n), x, y, w, height * k, text);
        t.Font.Size = size * k;
        t.Font.Bold = bold;
        t.HAlign = align;
        t.ShrinkToFit = true;
        y += height * k;
    };
    texto(QStringLiteral("Empresa"), 11, 6.5, true, empresa);
    texto(QStringLiteral("Articulo"), 24, 9, true, e.ArticuloDesc);
    texto(QStringLiteral("Lote"), 12, 7.5, true,
          QStringLiteral("Lote: %1     Unidades: %2").arg(e.LoteCodigo, Unidades(e.Unidades)));
    texto(QStringLiteral("Fabricacion"), 11, 7, false, QStringLiteral("Fecha de fabricación: ") + Fecha(e.FechaProduccion));
    const TTipoFechaVida tipo = e.TipoFecha();
    texto(QStringLiteral("FechaVida"), 11, 7, tipo != TTipoFechaVida::Ninguna,
          tipo == TTipoFechaVida::Ninguna ? QString() : TextoTipoFecha(tipo) + QStringLiteral(": ") + Fecha(e.FechaVida()));
    const QString datos = DatosGs1(e);
    // The barcode starts 1 unit below the texts, and y then moves past it so the readable GS1 text
    // sits under it.
    band.AddBarcode(QStringLiteral("CodigoBarras%1").arg(n), x, y + 1, w, 40 * k, datos);
    y += 41 * k;
    texto(QStringLiteral("DatosGs1"), 11, 6, false, datos, TReportAlign::Center);
}

}  // namespace

QStringList NombresFormatosEtiqueta()
{
    return {NombreFormatoEtiqueta(TFormatoEtiqueta::A4), NombreFormatoEtiqueta(TFormatoEtiqueta::Rollo)};
}

QString NombreFormatoEtiqueta(TFormatoEtiqueta AFormato)
{
    return AFormato == TFormatoEtiqueta::A4 ? QStringLiteral("Hoja A4 de 24 etiquetas (3 × 8, 70 × 37 mm)")
                                            : QStringLiteral("Rollo térmico, una etiqueta (100 × 50 mm)");
}

std::optional<TFormatoEtiqueta> FormatoEtiquetaDeNombre(const QString& ANombre)
{
    const QString n = ANombre.trimmed();
    if (n.compare(QLatin1String("a4"), Qt::CaseInsensitive) == 0 || n == NombreFormatoEtiqueta(TFormatoEtiqueta::A4))
        return TFormatoEtiqueta::A4;
    if (n.compare(QLatin1String("rollo"), Qt::CaseInsensitive) == 0 || n == NombreFormatoEtiqueta(TFormatoEtiqueta::Rollo))
        return TFormatoEtiqueta::Rollo;
    return std::nullopt;
}

void ConstruirInformeEtiquetas(TReport& AReport, const std::vector<TEtiquetaStock>& AEtiquetas,
                               const QString& AEmpresa, TFormatoEtiqueta AFormato)
{
    // The report name is carried across Clear so that a rebuild on a format change keeps it.
    const QString nombre = AReport.ReportOptions.Name;
    AReport.Clear();
    AReport.ReportOptions.Name = nombre;
    const TGeometria g = Geometria(AFormato);
    TReportPage& page = AReport.AddPage(QStringLiteral("Etiquetas"));
    // A4 is a portrait sheet; a roll page is exactly one label, in landscape.
    if (AFormato == TFormatoEtiqueta::A4) {
        page.PaperWidth = 210;
        page.PaperHeight = 297;
    } else {
        page.PaperWidth = g.Ancho;
        page.PaperHeight = g.Alto;
        page.PaperSize = 256;   // custom
        page.Orientation = TReportOrientation::Landscape;
    }
    page.LeftMargin = page.RightMargin = page.BottomMargin = 0;
    page.TopMargin = g.MargenSuperior;
    // One band per row of labels; a row never splits across pages.
    for (size_t i = 0; i < AEtiquetas.size(); i += g.Columnas) {
        TReportBand& band = page.AddBand(TReportBandKind::MasterData, QStringLiteral("Fila%1").arg(i / g.Columnas + 1),
                                         g.Alto * ReportUnitsPerMm);
        // Labels are numbered from 1 across the whole report, and column c starts c label widths
        // from the left edge.
        for (int c = 0; c < g.Columnas && i + c < AEtiquetas.size(); ++c)
            AnadirEtiqueta(band, static_cast<int>(i + c) + 1, c * g.Ancho * ReportUnitsPerMm, g, AEtiquetas[i + c], AEmpresa);
    }
}
