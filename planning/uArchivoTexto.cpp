#include "uArchivoTexto.h"
#include "uExceptions.h"

#include <QSaveFile>

void EscribirArchivoTexto(const QString& ARuta, const QString& ATexto)
{
    QSaveFile file(ARuta);
    const QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF") + ATexto.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("No se puede escribir el archivo '%1': %2").arg(ARuta, file.errorString()));
}
