/*
 * A screen that asks one search text two questions at once: as a batch code, going backward, and
 * as a supplier lot, going forward. Both questions go through a TTrazabilidad built on the first
 * search and kept. The nonempty answers are stored in FResultados. MostrarResultados rebuilds from
 * them the tree, the question label, the totals label and the mtLineas table that the grid and the
 * spreadsheet export read. Printing uses the same FResultados and is enabled only when it holds
 * something. A double click opens the order editor for the nearest order at or above the clicked
 * node, and the screen searches again with the same text when the editor returns mrOk.
 */
#include "frm_TrazabilidadLotes.h"

#include "dmg_Main.h"
#include "frm_OrdenesFabricacionEditor.h"
#include "frm_PrintOptions.h"
#include "uAppTheme.h"
#include "uControls.h"
#include "uDataSetGrid.h"
#include "uInformeTrazabilidad.h"
#include "uInstanciaAplicacion.h"
#include "uUserInteraction.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Item data: the node's kind and id.
constexpr int RolTipo = Qt::UserRole;
// RolId is 0 for nodes that were not found, so the climb in OrdenDelNodo gets 0 for a deleted
// order and the double click opens nothing.
constexpr int RolId = Qt::UserRole + 1;

// Builds the tree recursively under the given parent. Each item joins its parent's tree when
// created, which is why treeWidget() is already set when the probable nodes are greyed with the
// placeholder colour.
void AnadirNodos(QTreeWidgetItem* APadre, const std::vector<TNodoTraza>& ANodos)
{
    for (const TNodoTraza& n : ANodos) {
        const QString texto = TextoNodoTraza(n);
        auto* item = new QTreeWidgetItem(APadre, QStringList{texto});
        item->setToolTip(0, texto);
        item->setData(0, RolTipo, static_cast<int>(n.Tipo));
        item->setData(0, RolId, QVariant::fromValue(n.Encontrado() ? n.Id : qint64(0)));
        if (n.Probable) item->setForeground(0, item->treeWidget()->palette().color(QPalette::PlaceholderText));
        AnadirNodos(item, n.Hijos);
    }
}

}  // namespace

// Without an owner the screen is its own top-level window; inside a tab it is a plain child
// widget.
TfrmTrazabilidadLotes::TfrmTrazabilidadLotes(QWidget* AOwner) : QWidget(AOwner, AOwner ? Qt::Widget : Qt::Window)
{
    setObjectName(QStringLiteral("frmTrazabilidadLotes"));
    setWindowTitle(Caption());
    CreateComponents();
    ConnectHandlers();
    TAppTheme::ApplyToForm(this);
}

// The grid is unbound in the destructor body while mtLineas still exists, since members are
// destroyed only after the body runs.
TfrmTrazabilidadLotes::~TfrmTrazabilidadLotes() { UnbindGrid(dbgLineas); }

void TfrmTrazabilidadLotes::CreateComponents()
{
    resize(1000, 650);
    auto* root = new QVBoxLayout(this);

    pnlTop = Named<QWidget>(this, QStringLiteral("pnlTop"));
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    lblTitle = Named<QLabel>(pnlTop, QStringLiteral("lblTitle"), Caption());
    QFont titulo = lblTitle->font();
    titulo.setPointSizeF(titulo.pointSizeF() * 1.4);
    titulo.setBold(true);
    lblTitle->setFont(titulo);
    top->addWidget(lblTitle);
    top->addSpacing(20);
    lblBuscar = Named<QLabel>(pnlTop, QStringLiteral("lblBuscar"), QStringLiteral("Lote o lote de proveedor:"));
    top->addWidget(lblBuscar);
    edtBuscar = Named<QLineEdit>(pnlTop, QStringLiteral("edtBuscar"));
    edtBuscar->setPlaceholderText(QStringLiteral("Código de lote (impreso o número) o lote de la materia prima"));
    edtBuscar->setClearButtonEnabled(true);
    edtBuscar->setMinimumWidth(260);
    top->addWidget(edtBuscar, 1);
    btnBuscar = Named<QPushButton>(pnlTop, QStringLiteral("btnBuscar"), QStringLiteral("Buscar"));
    btnBuscar->setDefault(true);
    top->addWidget(btnBuscar);
    btnPrint = Named<QPushButton>(pnlTop, QStringLiteral("btnPrint"), QStringLiteral("Imp./Exp"));
    btnPrint->setToolTip(QStringLiteral("Vista previa, imprimir, PDF, Excel o enviar por correo"));
    btnPrint->setEnabled(false);
    top->addWidget(btnPrint);
    root->addWidget(pnlTop);

    lblPregunta = Named<QLabel>(this, QStringLiteral("lblPregunta"),
                                QStringLiteral("Escriba un código de lote para ver de dónde viene, o un lote de proveedor para ver "
                                               "adónde fue, y pulse Buscar."));
    lblPregunta->setWordWrap(true);
    lblPregunta->setTextInteractionFlags(Qt::TextSelectableByMouse);
    root->addWidget(lblPregunta);

    pgcResultado = Named<QTabWidget>(this, QStringLiteral("pgcResultado"));
    tsArbol = Named<QWidget>(pgcResultado, QStringLiteral("tsArbol"));
    auto* arbol = new QVBoxLayout(tsArbol);
    tvTraza = Named<QTreeWidget>(tsArbol, QStringLiteral("tvTraza"));
    tvTraza->setHeaderHidden(true);
    tvTraza->setUniformRowHeights(true);
    // Whole texts: the column grows with them and the tree scrolls sideways.
    tvTraza->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvTraza->header()->setStretchLastSection(false);
    tvTraza->setToolTip(QStringLiteral("Doble clic: abre la orden de fabricación del nodo"));
    arbol->addWidget(tvTraza);
    pgcResultado->addTab(tsArbol, QStringLiteral("Árbol"));
    tsTabla = Named<QWidget>(pgcResultado, QStringLiteral("tsTabla"));
    auto* tabla = new QVBoxLayout(tsTabla);
    dbgLineas = Named<QTableView>(tsTabla, QStringLiteral("dbgLineas"));
    tabla->addWidget(dbgLineas);
    pgcResultado->addTab(tsTabla, QStringLiteral("Tabla"));
    root->addWidget(pgcResultado, 1);

    lblTotales = Named<QLabel>(this, QStringLiteral("lblTotales"));
    lblTotales->setWordWrap(true);
    lblTotales->setTextInteractionFlags(Qt::TextSelectableByMouse);
    root->addWidget(lblTotales);

    // The table the spreadsheet export reads: the command's columns.
    const QStringList campos = CabeceraLineasTraza();
    for (const QString& campo : campos) {
        const TFieldType tipo = campo == QLatin1String("id")         ? TFieldType::Integer
                                : campo == QLatin1String("fecha")    ? TFieldType::Date
                                : campo == QLatin1String("cantidad") ? TFieldType::Float
                                                                     : TFieldType::String;
        mtLineas.AddFieldDef(campo, tipo, tipo == TFieldType::String ? 300 : 0);
    }
    mtLineas.CreateDataSet();
    std::vector<TGridColumn> columnas;
    for (const QString& campo : campos) {
        TGridColumn c;
        c.FieldName = campo;
        c.Title = campo;
        // The two long-text columns, descripcion and enlace, get wider columns than the rest.
        c.Width = campo == QLatin1String("descripcion") || campo == QLatin1String("enlace") ? 260 : 90;
        columnas.push_back(c);
    }
    TDataSetTableModel* modelo = BindGrid(dbgLineas, &mtLineas, std::move(columnas));
    // Column 3 is fecha in the command's column order (tipo, id, origen, fecha).
    modelo->SetColumnDisplayFormat(3, QStringLiteral("dd/MM/yyyy"));
}

void TfrmTrazabilidadLotes::ConnectHandlers()
{
    using T = TfrmTrazabilidadLotes;
    // Turns a member handler into a slot that runs it through RunHandler, so every button, Return
    // and double click goes the same way.
    const auto on = [this](void (T::*handler)()) { return [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); }; };
    connect(btnBuscar, &QPushButton::clicked, this, on(&T::btnBuscarClick));
    connect(edtBuscar, &QLineEdit::returnPressed, this, on(&T::btnBuscarClick));
    connect(btnPrint, &QPushButton::clicked, this, on(&T::btnPrintClick));
    connect(tvTraza, &QTreeWidget::itemDoubleClicked, this, on(&T::tvTrazaDblClick));
}

void TfrmTrazabilidadLotes::btnBuscarClick()
{
    // Surrounding spaces are ignored. A blank box raises the warning, puts the focus back, and
    // leaves the previous results shown.
    const QString texto = edtBuscar->text().trimmed();
    if (texto.isEmpty()) {
        UI().ShowWarning(QStringLiteral("Escriba un código de lote o un lote de proveedor."), Caption());
        edtBuscar->setFocus();
        return;
    }
    // The busy cursor lasts for the whole search and redraw, until this scope ends.
    const TBusyCursor busy;
    Buscar(texto);
}

void TfrmTrazabilidadLotes::Buscar(const QString& ATexto)
{
    FTexto = ATexto.trimmed();
    FResultados.clear();
    // Built lazily on the first search and reused for later ones, so its statements answer
    // question after question.
    if (!FTrazabilidad) FTrazabilidad = std::make_unique<TTrazabilidad>(*dmgMain->dbConn);
    // Both questions use the same text. Empty answers are dropped, and the backward answer always
    // comes before the forward one in the tree and the totals.
    TResultadoTraza atras = FTrazabilidad->Lote(FTexto);
    TResultadoTraza adelante = FTrazabilidad->MateriaPrima(FTexto);
    if (!atras.Vacio()) FResultados.push_back(std::move(atras));
    if (!adelante.Vacio()) FResultados.push_back(std::move(adelante));
    MostrarResultados();
}

void TfrmTrazabilidadLotes::MostrarResultados()
{
    // Repaints are suspended while the tree is cleared and refilled, and expandAll runs before
    // they resume.
    tvTraza->setUpdatesEnabled(false);
    tvTraza->clear();
    QStringList preguntas, totales;
    for (const TResultadoTraza& r : FResultados) {
        auto* raiz = new QTreeWidgetItem(tvTraza, QStringList{r.Pregunta});
        raiz->setToolTip(0, r.Pregunta);
        QFont negrita = raiz->font(0);
        negrita.setBold(true);
        raiz->setFont(0, negrita);
        AnadirNodos(raiz, r.Raices);
        preguntas << r.Pregunta;
        // The label shows rich text, so the question and the totals are HTML-escaped before being
        // wrapped in bold and joined with " · ".
        totales << QStringLiteral("<b>%1</b> %2").arg(r.Pregunta.toHtmlEscaped(),
                                                      TextoTotalesTraza(r).join(QStringLiteral(" · ")).toHtmlEscaped());
    }
    // With no results the tree gets one information item with no kind or id, so double-clicking it
    // opens nothing.
    if (FResultados.empty())
        new QTreeWidgetItem(tvTraza, QStringList{QStringLiteral("ℹ️ Ningún lote ni lote de proveedor con el código «%1»").arg(FTexto)});
    tvTraza->expandAll();
    tvTraza->setUpdatesEnabled(true);
    const QString momento = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    lblPregunta->setText(FResultados.empty() ? QStringLiteral("Sin resultados para «%1» (%2).").arg(FTexto, momento)
                                             : QStringLiteral("%1 (respondida el %2)").arg(preguntas.join(QStringLiteral(" · ")), momento));
    lblTotales->setText(totales.join(QStringLiteral("<br>")));

    // Controls are disabled while the table is emptied and refilled, and the cursor returns to the
    // first record before they are enabled again.
    mtLineas.DisableControls();
    mtLineas.EmptyDataSet();
    for (const TResultadoTraza& r : FResultados)
        for (const QVariantList& linea : LineasTraza(r)) mtLineas.AppendRecord(linea);
    mtLineas.First();
    mtLineas.EnableControls();
    btnPrint->setEnabled(!FResultados.empty());
}

void TfrmTrazabilidadLotes::btnPrintClick()
{
    // Nothing is printed until a search has results, even if the handler is reached with the
    // button disabled.
    if (FResultados.empty()) return;
    PrepararInformeTrazabilidad(&FInforme, FResultados);
    // The report is prepared from every stored answer, and the dialog also gets the grid for the
    // spreadsheet export. The file name is derived from the caption.
    TfrmPrintOptions::ShowOptions(this, &FInforme, dbgLineas, TfrmPrintOptions::LimpiarNombreArchivo(Caption()), QString(),
                                  QString(), 1, nullptr, nullptr, QString(), dmgMain->CurrentCompanyId.toInt(), 0, nullptr);
}

qint64 TfrmTrazabilidadLotes::OrdenDelNodo(const QTreeWidgetItem* AItem)
{
    // Climbs from the node through its parents and returns the id of the first order met. Question
    // roots and the information item have no kind, so they are skipped. The result is 0 when no
    // order is above the node or when that order was not found.
    for (const QTreeWidgetItem* i = AItem; i; i = i->parent())
        if (i->data(0, RolTipo).isValid() && i->data(0, RolTipo).toInt() == static_cast<int>(TTipoTraza::Orden))
            return i->data(0, RolId).toLongLong();
    return 0;
}

void TfrmTrazabilidadLotes::tvTrazaDblClick()
{
    const qint64 orden = OrdenDelNodo(tvTraza->currentItem());
    if (orden <= 0) return;
    // The order editor of the whole run, as the monitor and the orders list open it.
    if (!frmOrdenesFabricacionEditor) {
        frmOrdenesFabricacionEditor = new TfrmOrdenesFabricacionEditor(nullptr);
        LiberarAlSalir(frmOrdenesFabricacionEditor);
    }
    TfrmOrdenesFabricacionEditor& editor = *frmOrdenesFabricacionEditor;
    editor.FElaboracionId = QString::number(orden);
    // The modal result is reset so that an OK from an earlier opening cannot be mistaken for this
    // one.
    editor.SetModalResult(mrNone);
    // Only an OK triggers a new search, with the last text, so the tree reflects what was saved.
    if (UI().ShowModal(&editor) == mrOk) Buscar(FTexto);
}
