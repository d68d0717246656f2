/*
 * Builds a read-only dialog that shows a production sheet's text in a monospaced memo, with a dark
 * title band above and a row of buttons below. MostrarInforme creates the window on the stack,
 * CargarInforme writes the date and workshop into the subtitle and loads the text, and the dialog
 * is then shown modally. Each button handler reads the memo back through Lineas or Texto: copying
 * puts the text on the clipboard, saving writes it to a file the user picks, and printing hands
 * the lines to dmgMain's shared report. All four handlers are connected through RunHandler.
 */
#include "frm_InformePlanificacionProduccion.h"
#include "dmg_Main.h"
#include "frm_PrintOptions.h"
#include "uAppTheme.h"
#include "uArchivoTexto.h"
#include "uControls.h"
#include "uExceptions.h"
#include "uInformeProduccion.h"
#include "uReporteTexto.h"
#include "uUserInteraction.h"

#include <QClipboard>
#include <QDateTime>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmInformePlanificacionProduccion::TfrmInformePlanificacionProduccion(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmInformePlanificacionProduccion"));
    setWindowTitle(QStringLiteral("Informe de Producción y Necesidades de Materias Primas"));
    CreateComponents();
    ConnectHandlers();
    TAppTheme::ApplyToForm(this);
    // Centring subtracts half of the window's own rect from the centre of the available screen
    // area, so it relies on CreateComponents having already resized the window to 920x720.
    if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

TfrmInformePlanificacionProduccion::~TfrmInformePlanificacionProduccion() = default;

void TfrmInformePlanificacionProduccion::CreateComponents()
{
    // This size must be set before the constructor centres the window, because the centring reads
    // rect().
    resize(920, 720);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    pnlTop = Named<QWidget>(this, QStringLiteral("pnlTop"));
    pnlTop->setAutoFillBackground(true);
    pnlTop->setStyleSheet(QStringLiteral("#pnlTop { background-color: #2C2C2C; }"));
    auto* top = new QVBoxLayout(pnlTop);
    top->setContentsMargins(16, 10, 16, 10);
    lblTitle = Named<QLabel>(pnlTop, QStringLiteral("lblTitle"), QStringLiteral("HOJA DE FABRICACIÓN Y CONSUMO DE MATERIAS PRIMAS"));
    lblTitle->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 13pt;"));
    lblSubtitle = Named<QLabel>(pnlTop, QStringLiteral("lblSubtitle"),
                                QStringLiteral("Desglose de órdenes, masas, sabores, lotes y suma consolidada de ingredientes a preparar"));
    lblSubtitle->setStyleSheet(QStringLiteral("color: #DDDDDD;"));
    lblSubtitle->setWordWrap(true);
    top->addWidget(lblTitle);
    top->addWidget(lblSubtitle);
    root->addWidget(pnlTop);

    mmoInforme = Named<QPlainTextEdit>(this, QStringLiteral("mmoInforme"));
    mmoInforme->setReadOnly(true);
    mmoInforme->setLineWrapMode(QPlainTextEdit::NoWrap);   // fixed-width columns stay aligned; scroll instead
    mmoInforme->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Consolas may be missing, and the TypeWriter hint lets Qt fall back to another fixed-pitch
    // font so the report's columns still line up.
    QFont mono(QStringLiteral("Consolas"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSize(9);
    mmoInforme->setFont(mono);
    // Stretch factor 1 gives the memo all the height left over by the two bands.
    root->addWidget(mmoInforme, 1);

    pnlBottom = Named<QWidget>(this, QStringLiteral("pnlBottom"));
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(10, 8, 10, 8);
    btnCopiar = Named<QPushButton>(pnlBottom, QStringLiteral("btnCopiar"), QStringLiteral(" Copiar Informe"));
    btnGuardarArchivo = Named<QPushButton>(pnlBottom, QStringLiteral("btnGuardarArchivo"), QStringLiteral(" Guardar como Texto"));
    btnImprimir = Named<QPushButton>(pnlBottom, QStringLiteral("btnImprimir"), QStringLiteral(" Imprimir Hoja"));
    btnCerrar = Named<QPushButton>(pnlBottom, QStringLiteral("btnCerrar"), QStringLiteral(" Cerrar"));
    bottom->addWidget(btnCopiar);
    bottom->addWidget(btnGuardarArchivo);
    bottom->addWidget(btnImprimir);
    // The stretch pushes Cerrar to the right edge, apart from the three output buttons.
    bottom->addStretch(1);
    bottom->addWidget(btnCerrar);
    root->addWidget(pnlBottom);
}

void TfrmInformePlanificacionProduccion::ConnectHandlers()
{
    using T = TfrmInformePlanificacionProduccion;
    // `on` turns a member-function pointer into a slot, so every click runs its handler through
    // RunHandler rather than calling it straight from the signal.
    const auto on = [this](void (T::*handler)()) { return [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); }; };
    connect(btnCopiar, &QPushButton::clicked, this, on(&T::btnCopiarClick));
    connect(btnGuardarArchivo, &QPushButton::clicked, this, on(&T::btnGuardarArchivoClick));
    connect(btnImprimir, &QPushButton::clicked, this, on(&T::btnImprimirClick));
    connect(btnCerrar, &QPushButton::clicked, this, on(&T::btnCerrarClick));
}

void TfrmInformePlanificacionProduccion::MostrarInforme(QWidget* AOwner, const QString& ATextoInforme, const QDate& AFecha,
                                                        const QString& AObrador)
{
    // The window lives on the stack and is destroyed when this function returns after the modal
    // show, so a new window is built for every report.
    TfrmInformePlanificacionProduccion window(AOwner);
    window.CargarInforme(ATextoInforme, AFecha, AObrador);
    UI().ShowModal(&window);
}

void TfrmInformePlanificacionProduccion::CargarInforme(const QString& ATextoInforme, const QDate& AFecha, const QString& AObrador)
{
    lblSubtitle->setText(QStringLiteral("Fecha de Producción: %1 | Obrador: %2 | Consolidado de fabricación y materias primas")
                             .arg(AFecha.toString(QStringLiteral("dd/MM/yyyy")), AObrador));
    // LineasDeTexto splits the incoming text and the lines are joined with LF only; Texto rebuilds
    // the file line endings later through TextoDeLineas.
    mmoInforme->setPlainText(LineasDeTexto(ATextoInforme).join(QLatin1Char('\n')));
}

QStringList TfrmInformePlanificacionProduccion::Lineas() const
{
    const QString texto = mmoInforme->toPlainText();
    // An empty memo gives an empty list, not the single empty line that split would return.
    return texto.isEmpty() ? QStringList() : texto.split(QLatin1Char('\n'));
}

QString TfrmInformePlanificacionProduccion::Texto() const { return TextoDeLineas(Lineas()); }

void TfrmInformePlanificacionProduccion::btnCopiarClick()
{
    QGuiApplication::clipboard()->setText(Texto());
    UI().ShowInformation(QStringLiteral("Informe copiado al portapapeles con éxito."));
}

void TfrmInformePlanificacionProduccion::btnGuardarArchivoClick()
{
    // The timestamp runs to the second, so two saves in the same minute still propose different
    // file names.
    const QString propuesto = QStringLiteral("Informe_Fabricacion_") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".txt");
    const QString ruta = UI().SaveFile(QString(), QStringLiteral("Archivos de texto (*.txt)|*.txt|Todos los archivos (*.*)|*.*"),
                                       QStringLiteral("txt"), propuesto);
    // An empty path stops here, before anything is written or the confirmation is shown.
    if (ruta.isEmpty()) return;
    EscribirArchivoTexto(ruta, Texto());
    UI().ShowInformation(QStringLiteral("Informe guardado correctamente en:\r\n") + ruta);
}

void TfrmInformePlanificacionProduccion::btnImprimirClick()
{
    try {
        // The print report lives in dmgMain, so nothing can be prepared without it.
        if (!dmgMain) throw Exception(QStringLiteral("El módulo de datos dmgMain no está creado"));
        const QString nombre = QStringLiteral("Informe_Planificacion_Produccion_") +
                               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmm"));
        // The report object stays owned by dmgMain and is only borrowed here.
        TReport* informe = dmgMain->frxInforme.get();
        // The print gets the same title and subtitle as the window, with the memo's lines joined
        // by LF.
        PrepararReporteImpresion(informe, lblTitle->text(), Lineas().join(QLatin1Char('\n')), lblSubtitle->text());
        TfrmPrintOptions::ShowOptions(this, informe, nullptr, nombre, QString(), QString(), 1, nullptr, nullptr,
                                      QStringLiteral("PLANIFICACION_PRODUCCION"), 1, 0, nullptr);
    } catch (const std::exception& e) {
        // The application's Exception supplies its own Message; any other std::exception falls
        // back to what(), decoded in the local 8-bit encoding.
        const auto* ex = dynamic_cast<const Exception*>(&e);
        UI().ShowError(QStringLiteral("Error al abrir el diálogo de impresión: ") + (ex ? ex->Message() : QString::fromLocal8Bit(e.what())));
    }
}

// Closing the dialog ends the modal show started in MostrarInforme.
void TfrmInformePlanificacionProduccion::btnCerrarClick() { close(); }
