#pragma once
// What the labels of packaged stock print: the stock rows of an order's (or a plan's) flavour
// batches with their article, batch code, production date and the date the article's shelf
// life gives, and the GS1-128 data of each label's barcode.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

enum class TTipoFechaVida { Ninguna, ConsumoPreferente, Caducidad };

// One row of ge_stock_envasado as its label prints it.
struct TEtiquetaStock {
    int StockId = 0;
    int ArticuloId = 0;
    QString ArticuloCodigo;
    QString ArticuloDesc;
    int LoteId = 0;
    QString LoteCodigo;        // the printed batch code
    QDate FechaProduccion;     // the batch's date
    double Unidades = 0;
    std::optional<int> VidaUtilDias;
    bool Caducidad = false;    // use-by rather than best-before

    TTipoFechaVida TipoFecha() const;
    // Invalid when the article has no shelf life.
    QDate FechaVida() const;
};

// The date a shelf life of `ADias` days gives for a production date (calendar days, so a
// month end or 29 February fall where the calendar puts them). Invalid without a shelf life.
QDate FechaVidaUtil(const QDate& AProduccion, std::optional<int> ADias);

// "Consumir preferentemente antes del" or "Fecha de caducidad"; empty without a date.
QString TextoTipoFecha(TTipoFechaVida ATipo);

// GS1-128 element string with its application identifiers in parentheses: (11) production
// date, (15) best-before or (17) use-by when there is one, and (10) the batch last, since
// only the last field may be of variable length without a separator.
QString DatosGs1(const TEtiquetaStock& AEtiqueta);

// Stock rows of the flavour batches of the given manufacturing orders (each row once, in the
// order's share order), cancelled stock left out.
std::vector<TEtiquetaStock> CargarEtiquetasOrdenes(const QList<int>& AOrdenes);
// Stock rows of the batches with the given printed codes, batch date and workshop (those a
// plan has just saved), cancelled stock left out.
std::vector<TEtiquetaStock> CargarEtiquetasLotes(const QStringList& ACodigos, const QDate& AFecha, int AObradorId);

// Descriptions of the articles without a shelf life among the rows, each once.
QStringList ArticulosSinVidaUtil(const std::vector<TEtiquetaStock>& AFilas);
// What the planner is told about them; empty when every article has one.
QString AvisoSinVidaUtil(const std::vector<TEtiquetaStock>& AFilas);

// One label per unit of each row (a part unit counts as one, a row with none still gets one)
// when `APorFila` is 0; else `APorFila` labels for every row.
std::vector<TEtiquetaStock> EtiquetasAImprimir(const std::vector<TEtiquetaStock>& AFilas, int APorFila);
// How many labels EtiquetasAImprimir gives, without building them.
qint64 NumeroEtiquetas(const std::vector<TEtiquetaStock>& AFilas, int APorFila);

// The company named on the labels: the one the program works for, else the first active one.
QString NombreEmpresaEtiquetas();
