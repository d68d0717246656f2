#include "uEnvioConsola.h"

#include "dmg_Main.h"
#include "frm_ConfigEnvioEditor.h"
#include "uConsola.h"
#include "uDbQuery.h"
#include "uEmailWhatsApp.h"
#include "uExceptions.h"
#include "uOrdenesArgs.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// A profile that is not there would otherwise read as one without a server.
void ComprobarPerfil(int id)
{
    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryPerfil"));
    q.SetSQL(QStringLiteral("SELECT COUNT(*) AS n FROM ge_config_envio WHERE id = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(id);
    q.Open();
    if (q.FieldByName(QStringLiteral("n")).AsInteger() == 0)
        throw Exception(QStringLiteral("No hay perfil de envío con id %1").arg(id));
}

// A message body is a page or two of text: anything beyond this is a mistake (a log, an image,
// /dev/zero) that would only be read into memory to be refused by the server.
constexpr qint64 MaximoCuerpo = 1024 * 1024;

QString LeerCuerpo(const QString& path)
{
    // Looked at before it is opened: a FIFO or a device could block or never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw Exception(QStringLiteral("No se pudo leer el cuerpo del mensaje \"%1\": no es un archivo normal").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("No se pudo leer el cuerpo del mensaje \"%1\": %2").arg(path, f.errorString()));
    QByteArray bytes = f.read(MaximoCuerpo + 1);   // the limit holds even if the file grows meanwhile
    if (bytes.size() > MaximoCuerpo)
        throw Exception(QStringLiteral("El cuerpo del mensaje \"%1\" ocupa más de 1 MB, el máximo para el texto de un "
                                       "correo; envíelo como archivo adjunto.").arg(path));
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

}  // namespace

int RunEnviar(const TOrdenesArgs& a)
{
    ComprobarPerfil(a.Perfil);
    // As the send-document dialog: a file that is not there stops the send.
    for (const QString& path : a.Archivos)
        if (!QFileInfo(path).isFile()) {
            Err(QStringLiteral("El archivo adjunto no existe:\n") + path);
            return 1;
        }
    const QString cuerpo = a.CuerpoArchivo.isEmpty() ? a.Cuerpo : LeerCuerpo(a.CuerpoArchivo);
    QString error;
    if (!EnviarEmailHTML(QString::number(a.Perfil), a.Para.trimmed(), a.Asunto, cuerpo, a.Archivos, a.Cc.trimmed(), error)) {
        Err(ConsoleText(error));
        return 1;
    }
    Out(QStringLiteral("Email enviado correctamente."));
    return 0;
}

int RunProbarSmtp(const TOrdenesArgs& a, TConsoleInteraction& ui)
{
    ComprobarPerfil(a.Perfil);
    TfrmConfigEnvioEditor editor;
    editor.SetConfigEnvioId(a.Perfil);
    editor.CargarConfiguracion();
    const bool sinServidor = editor.edtSmtpHost->text().trimmed().isEmpty();
    editor.btnProbarSmtpClick();
    if (sinServidor) {
        // The editor only asks for a server: for a script that is a failed test.
        for (const QString& text : ui.Information) Err(text);
        ui.Information.clear();
        return 1;
    }
    return 0;   // a failed test shows an error: the console makes it status 1
}
