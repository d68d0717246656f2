#pragma once
// The one way the program writes a file (production sheet, CSV, PDF, spreadsheet, settings,
// labels): the whole new content or the previous file, never a mix and never a success after
// a failure.
//
//     TArchivoSalida salida(ruta);   // checks the target, opens a temporary file beside it
//     salida.Escribir(bytes);        // as often as needed, or:
//                                    //   QPdfWriter pdf(&salida.Dispositivo());  a writer of devices
//                                    //   workbook_new(salida.RutaTemporal())     a library writing by name
//     salida.Confirmar();            // syncs it and renames it over the target
//
// - Only a regular file or a new one is written. A FIFO, device, socket or folder at the
//   target is refused at once: the target is only looked at, never opened, so nothing blocks.
// - Every write, the sync and the close are checked. Destroyed without a successful
//   Confirmar() (an error, an exception on the way), the temporary file is removed and the
//   previous file is left as it was.
// - Errors raise EArchivoSalida: "No se puede escribir el archivo '<ruta>': <motivo>", the
//   reason in Spanish (no space left, permission denied, missing folder...).
// - A symbolic link at the target is followed: the file it points to is replaced, the link stays.
// - An existing file keeps its permission bits (and, where allowed, its owner); a new one gets
//   the usual ones (0666 less the umask), or, with SoloPropietario, read and write for its
//   owner only (an existing file then loses any access by others).

#include "uExceptions.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;

class EArchivoSalida : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EArchivoSalida"); }
};

class TArchivoSalida {
public:
    enum class TAcceso { Normal, SoloPropietario };

    explicit TArchivoSalida(const QString& ARuta, TAcceso AAcceso = TAcceso::Normal);
    ~TArchivoSalida();
    TArchivoSalida(const TArchivoSalida&) = delete;
    TArchivoSalida& operator=(const TArchivoSalida&) = delete;

    const QString& Ruta() const { return FRuta; }
    // For a library that opens the file by name; it must write in place (not delete and
    // recreate it). Confirmar() still syncs and renames it.
    const QString& RutaTemporal() const { return FTemporal; }
    // A write-only device over the temporary file; a failed write is remembered and makes
    // Confirmar() raise.
    QIODevice& Dispositivo();
    void Escribir(const QByteArray& ABytes);
    void Confirmar();

private:
    [[noreturn]] void Fallo(int AErrno) const;

    QString FRuta;       // as the caller named it, for messages
    QString FDestino;    // the file actually replaced (a link's target)
    QString FTemporal;
    int FFd = -1;
    bool FConfirmado = false;
    std::unique_ptr<QIODevice> FDispositivo;
};

// The whole file in one call.
void EscribirArchivo(const QString& ARuta, const QByteArray& AContenido,
                     TArchivoSalida::TAcceso AAcceso = TArchivoSalida::TAcceso::Normal);

// Checks, without creating or opening anything, that a file could be written at ARuta: its
// folder exists and is writable, and the path is not a folder or a special file. Raises
// EArchivoSalida with the same texts as the writer. For commands that must refuse a bad
// output path before they change anything.
void ComprobarRutaSalida(const QString& ARuta);

// A system error number as a short Spanish reason ("no queda espacio en el disco").
QString MotivoSistema(int AErrno);
