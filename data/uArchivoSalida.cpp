#include "uArchivoSalida.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QByteArray Nativo(const QString& ARuta) { return QFile::encodeName(ARuta); }

EArchivoSalida Error(const QString& ARuta, const QString& AMotivo)
{
    return EArchivoSalida(QStringLiteral("No se puede escribir el archivo '%1': %2").arg(ARuta, AMotivo));
}

QString TipoEspecial(mode_t AModo)
{
    if (S_ISDIR(AModo)) return QStringLiteral("es una carpeta");
    if (S_ISFIFO(AModo)) return QStringLiteral("no es un archivo normal, es una tubería (FIFO)");
    if (S_ISCHR(AModo) || S_ISBLK(AModo)) return QStringLiteral("no es un archivo normal, es un dispositivo");
    if (S_ISSOCK(AModo)) return QStringLiteral("no es un archivo normal, es un socket");
    return QStringLiteral("no es un archivo normal");
}

struct TDestino {
    QString Ruta;       // the file to replace (a link's target)
    bool Existe = false;
    struct stat Estado {};
};

// Looks at the target and its folder with stat() only: opening a FIFO or a device could block
// or have effects of its own.
TDestino Examinar(const QString& ARuta)
{
    if (ARuta.trimmed().isEmpty()) throw Error(ARuta, QStringLiteral("no se ha indicado el nombre del archivo"));
    TDestino d{ARuta};
    if (struct stat enlace {}; ::lstat(Nativo(ARuta).constData(), &enlace) == 0 && S_ISLNK(enlace.st_mode)) {
        d.Ruta = QFileInfo(ARuta).canonicalFilePath();
        if (d.Ruta.isEmpty()) throw Error(ARuta, QStringLiteral("es un enlace simbólico a un archivo que no existe"));
    }
    if (::stat(Nativo(d.Ruta).constData(), &d.Estado) == 0) {
        d.Existe = true;
        if (!S_ISREG(d.Estado.st_mode)) throw Error(ARuta, TipoEspecial(d.Estado.st_mode));
    } else if (errno != ENOENT) {
        throw Error(ARuta, MotivoSistema(errno));
    }
    const QString carpeta = QFileInfo(d.Ruta).absolutePath();
    struct stat c {};
    if (::stat(Nativo(carpeta).constData(), &c) != 0)
        throw Error(ARuta, errno == ENOENT ? QStringLiteral("la carpeta '%1' no existe").arg(carpeta) : MotivoSistema(errno));
    if (!S_ISDIR(c.st_mode)) throw Error(ARuta, QStringLiteral("'%1' no es una carpeta").arg(carpeta));
    if (::access(Nativo(carpeta).constData(), W_OK | X_OK) != 0)
        throw Error(ARuta, QStringLiteral("no se puede escribir en la carpeta '%1': %2").arg(carpeta, MotivoSistema(errno)));
    return d;
}

// The process's umask. Linux shows it in /proc; setting and restoring it, the portable way,
// would briefly change it for every other thread.
mode_t MascaraDeCreacion()
{
    QFile estado(QStringLiteral("/proc/self/status"));
    if (estado.open(QIODevice::ReadOnly))
        for (const QByteArray& linea : estado.readAll().split('\n'))
            if (linea.startsWith("Umask:")) {
                bool ok = false;
                const uint mascara = linea.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return static_cast<mode_t>(mascara);
            }
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    return mascara;
}

mode_t ModoNuevo(const TDestino& ADestino, TArchivoSalida::TAcceso AAcceso)
{
    constexpr mode_t propietario = S_IRUSR | S_IWUSR;
    const bool soloPropietario = AAcceso == TArchivoSalida::TAcceso::SoloPropietario;
    if (ADestino.Existe) {
        const mode_t actual = ADestino.Estado.st_mode & 07777;
        return soloPropietario ? (actual & propietario) : actual;
    }
    if (soloPropietario) return propietario;
    return 0666 & ~MascaraDeCreacion();
}

// Writes straight to the temporary file's descriptor in blocks; the first failure is kept
// with its error number, and every later write fails too.
class TDispositivoFd : public QIODevice {
public:
    explicit TDispositivoFd(int AFd) : FFd(AFd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    int Errno() const { return FErrno; }

    bool Vaciar()
    {
        qsizetype hecho = 0;
        while (FErrno == 0 && hecho < FPendiente.size()) {
            const ssize_t n = ::write(FFd, FPendiente.constData() + hecho, static_cast<size_t>(FPendiente.size() - hecho));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) Recordar(errno);
            else hecho += n;
        }
        FPendiente.clear();
        return FErrno == 0;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* AData, qint64 ALen) override
    {
        if (FErrno != 0) return -1;
        FPendiente.append(AData, static_cast<qsizetype>(ALen));
        if (FPendiente.size() >= 64 * 1024 && !Vaciar()) return -1;
        return ALen;
    }

private:
    void Recordar(int AErrno)
    {
        FErrno = AErrno;
        setErrorString(MotivoSistema(AErrno));
    }

    int FFd;
    int FErrno = 0;
    QByteArray FPendiente;
};

}  // namespace

QString MotivoSistema(int AErrno)
{
    switch (AErrno) {
    case ENOSPC: return QStringLiteral("no queda espacio en el disco");
    case EDQUOT: return QStringLiteral("se ha agotado la cuota de disco");
    case EACCES:
    case EPERM: return QStringLiteral("permiso denegado");
    case ENOENT: return QStringLiteral("no existe");
    case EROFS: return QStringLiteral("el sistema de archivos es de solo lectura");
    case EISDIR: return QStringLiteral("es una carpeta");
    case ENOTDIR: return QStringLiteral("una parte de la ruta no es una carpeta");
    case ENAMETOOLONG: return QStringLiteral("el nombre es demasiado largo");
    case ELOOP: return QStringLiteral("demasiados enlaces simbólicos en la ruta");
    case EFBIG: return QStringLiteral("el archivo supera el tamaño máximo permitido");
    case EIO: return QStringLiteral("error de entrada/salida en el disco");
    case EMFILE:
    case ENFILE: return QStringLiteral("hay demasiados archivos abiertos");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("el archivo está en uso");
    default: return QStringLiteral("error del sistema %1 (%2)").arg(AErrno).arg(QString::fromLocal8Bit(std::strerror(AErrno)));
    }
}

TArchivoSalida::TArchivoSalida(const QString& ARuta, TAcceso AAcceso) : FRuta(ARuta)
{
    const TDestino destino = Examinar(ARuta);
    FDestino = destino.Ruta;
    const QFileInfo info(FDestino);
    // A hidden name in the same folder, so that the rename stays on one file system; short
    // enough for any name the target may have.
    QByteArray plantilla = Nativo(info.absolutePath() + QStringLiteral("/.") + info.fileName().left(48) + QStringLiteral(".XXXXXX"));
    FFd = ::mkostemp(plantilla.data(), O_CLOEXEC);
    if (FFd < 0) Fallo(errno);
    FTemporal = QFile::decodeName(plantilla);
    // Owner first (a change of owner may clear mode bits), then the mode, both before any content.
    if (destino.Existe && ::fchown(FFd, destino.Estado.st_uid, destino.Estado.st_gid) != 0) {
        // Only root may give a file away: a file rewritten by someone else becomes theirs.
    }
    if (::fchmod(FFd, ModoNuevo(destino, AAcceso)) != 0) Fallo(errno);
}

TArchivoSalida::~TArchivoSalida()
{
    FDispositivo.reset();
    if (FFd >= 0) ::close(FFd);
    if (!FConfirmado && !FTemporal.isEmpty()) ::unlink(Nativo(FTemporal).constData());
}

void TArchivoSalida::Fallo(int AErrno) const { throw Error(FRuta, MotivoSistema(AErrno)); }

QIODevice& TArchivoSalida::Dispositivo()
{
    if (!FDispositivo) FDispositivo = std::make_unique<TDispositivoFd>(FFd);
    return *FDispositivo;
}

void TArchivoSalida::Escribir(const QByteArray& ABytes)
{
    auto& dispositivo = static_cast<TDispositivoFd&>(Dispositivo());
    if (dispositivo.write(ABytes) != ABytes.size()) Fallo(dispositivo.Errno());
}

void TArchivoSalida::Confirmar()
{
    if (FFd < 0) throw Error(FRuta, QStringLiteral("el archivo ya se ha cerrado"));
    if (auto* dispositivo = static_cast<TDispositivoFd*>(FDispositivo.get()); dispositivo && !dispositivo->Vaciar())
        Fallo(dispositivo->Errno());
    if (::fsync(FFd) != 0) Fallo(errno);
    if (::close(std::exchange(FFd, -1)) != 0) Fallo(errno);
    if (::rename(Nativo(FTemporal).constData(), Nativo(FDestino).constData()) != 0) Fallo(errno);
    FConfirmado = true;
    // The rename itself reaches the disk with the folder; the content is already there, so a
    // folder that cannot be synced is not worth failing over.
    const int carpeta = ::open(Nativo(QFileInfo(FDestino).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (carpeta >= 0) {
        ::fsync(carpeta);
        ::close(carpeta);
    }
}

void EscribirArchivo(const QString& ARuta, const QByteArray& AContenido, TArchivoSalida::TAcceso AAcceso)
{
    TArchivoSalida salida(ARuta, AAcceso);
    salida.Escribir(AContenido);
    salida.Confirmar();
}

void ComprobarRutaSalida(const QString& ARuta) { Examinar(ARuta); }
